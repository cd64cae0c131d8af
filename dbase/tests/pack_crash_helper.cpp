// Child process of the engine tests.
//   pack_crash_helper TABLE STEP
//     opens a table and packs it, killing itself (SIGKILL, no clean-up of any
//     kind) right after the given step; with STEP -1 it just holds the table
//     open until its input closes.
//   pack_crash_helper hold KIND FILE
//     another program: takes a lock of that kind on the file, says "held"
//     (or "busy" when it cannot) and keeps it until its input closes.
//   pack_crash_helper try KIND FILE
//     says "free" when a lock of that kind could be taken on the file, "busy"
//     when it is held elsewhere.
// KIND: flock-ex, flock-sh, ofd-wr, ofd-rd, posix-wr, posix-rd.
#include "DbfTable.h"
#include "TablePack.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

// 1 taken, 0 held elsewhere, -1 unknown kind or failure.
int TakeLock(int fd, const std::string& kind)
{
    if (kind == "flock-ex" || kind == "flock-sh") {
        if (::flock(fd, (kind == "flock-ex" ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return 1;
        return errno == EWOULDBLOCK ? 0 : -1;
    }
    struct flock fl{};
    fl.l_whence = SEEK_SET;
    int cmd = F_OFD_SETLK;
    if (kind == "ofd-wr" || kind == "ofd-rd") {
        fl.l_type = kind == "ofd-wr" ? F_WRLCK : F_RDLCK; // whole file
    } else if (kind == "posix-wr" || kind == "posix-rd") {
        // What record-locking programs take: one byte far past the end of
        // the file, standing for a record.
        cmd = F_SETLK;
        fl.l_type = kind == "posix-wr" ? F_WRLCK : F_RDLCK;
        fl.l_start = 1000000000;
        fl.l_len = 1;
    } else {
        return -1;
    }
    if (::fcntl(fd, cmd, &fl) == 0)
        return 1;
    return errno == EAGAIN || errno == EACCES ? 0 : -1;
}

int RunLockMode(const char* mode, const std::string& kind, const char* path)
{
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::perror(path);
        return 2;
    }
    const int r = TakeLock(fd, kind);
    if (r < 0) {
        std::fprintf(stderr, "cannot lock %s as %s: %s\n", path, kind.c_str(), std::strerror(errno));
        return 2;
    }
    if (std::strcmp(mode, "try") == 0) {
        std::puts(r ? "free" : "busy");
        return 0;
    }
    std::puts(r ? "held" : "busy");
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && (std::strcmp(argv[1], "hold") == 0 || std::strcmp(argv[1], "try") == 0))
        return RunLockMode(argv[1], argv[2], argv[3]);
    if (argc != 3)
        return 2;
    const int step = std::atoi(argv[2]);
    try {
        auto table = dbase::DbfTable::Open(argv[1], true);
        if (step < 0) {
            std::puts("open");
            std::fflush(stdout);
            char c;
            while (::read(0, &c, 1) > 0) {
            }
            return 0;
        }
        dbase::SetPackFaultHook([step](dbase::PackStep s) {
            if (static_cast<int>(s) == step)
                ::kill(::getpid(), SIGKILL);
        });
        table->Pack();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
