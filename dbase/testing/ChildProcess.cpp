/*
 * Starts programs with piped input and output, collects what they write and turns their end into
 * an exit code. Spawn hands its caller the pid and one end of each pipe; Finish then reads the
 * output end dry, closes it and reaps the child. The input end stays with the caller, who must
 * close it.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

pid_t Spawn(const std::vector<std::string>& args, int* stdinFd, int* stdoutFd)
{
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // Without this the child would hold a write end of its own input and never see it end.
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    *stdinFd = in[1];
    *stdoutFd = out[0];
    return pid;
}

namespace {

int Finish(pid_t pid, int out, std::string* said, int* signal)
{
    char buf[256];
    ssize_t n;
    // Reading to the end comes before waitpid, because a child blocked on a full pipe would never
    // exit.
    while ((n = ::read(out, buf, sizeof buf)) > 0)
        if (said)
            said->append(buf, static_cast<std::size_t>(n));
    ::close(out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (signal)
        *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int RunChild(const std::vector<std::string>& args, int* signal)
{
    int in, out;
    const pid_t pid = Spawn(args, &in, &out);
    ::close(in);
    return Finish(pid, out, nullptr, signal);
}

std::string ChildOutput(const std::vector<std::string>& args)
{
    int in, out;
    const pid_t pid = Spawn(args, &in, &out);
    ::close(in);
    std::string said;
    EXPECT_EQ(Finish(pid, out, &said, nullptr), 0) << args[1] << ": " << said;
    if (!said.empty() && said.back() == '\n')
        said.pop_back();
    return said;
}

LockHolder::LockHolder(const std::string& kind, const std::string& file)
{
    FPid = Spawn({PACK_CRASH_HELPER, "hold", kind, file}, &FIn, &FOut);
    // One line once the lock is taken (or refused).
    char c;
    // Waiting for the line means the lock attempt is over when the constructor returns.
    while (::read(FOut, &c, 1) == 1 && c != '\n')
        FSaid += c;
}

// Closing the input first ends the helper's wait; Finish would otherwise block for good.
LockHolder::~LockHolder()
{
    ::close(FIn);
    Finish(FPid, FOut, nullptr, nullptr);
}
