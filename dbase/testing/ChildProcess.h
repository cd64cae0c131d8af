#pragma once
// Child processes of the tests: helper programs (pack_crash_helper, a
// program's own crash helper) run as another program beside the test.
#include <string>
#include <sys/types.h>
#include <vector>

// Starts args[0] with pipes on its input and output.
pid_t Spawn(const std::vector<std::string>& args, int* stdinFd, int* stdoutFd);
// Runs a child to its end with its input closed; its exit code, or -1 when
// a signal (stored in *signal) ended it.
int RunChild(const std::vector<std::string>& args, int* signal);
// Runs a child to its end and returns what it wrote, without the last newline.
std::string ChildOutput(const std::vector<std::string>& args);

// Another program holding a lock of a kind the helper knows (flock-ex,
// ofd-wr, posix-rd...) on a file until this object is destroyed.
class LockHolder {
public:
    LockHolder(const std::string& kind, const std::string& file);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    // "held", or "busy" when the lock was held already.
    const std::string& Said() const { return FSaid; }

private:
    pid_t FPid = -1;
    int FIn = -1, FOut = -1;
    std::string FSaid;
};
