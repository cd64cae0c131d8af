// Child process of the tests on tables: another program beside the test.
//   pack_crash_helper TABLE STEP
//     opens a table and packs it, killing itself (SIGKILL, no clean-up of any
//     kind) right after the given step of the replacement; with STEP -1 it
//     just holds the table open until its input closes.
//   pack_crash_helper as UID GID ARGS...
//     runs the rest of the command as that user, with GID as its only group
//     (the test runs as root).
//   pack_crash_helper open TABLE STEP
//     opens a table, so finishing or undoing what a replacement left, and
//     kills itself right after the given step of that recovery.
//   pack_crash_helper hold KIND FILE
//     another program: takes a lock of that kind on the file, says "held"
//     (or "busy" when it cannot) and keeps it until its input closes.
//   pack_crash_helper try KIND FILE
//     says "free" when a lock of that kind could be taken on the file, "busy"
//     when it is held elsewhere.
// KIND: flock-ex, flock-sh, ofd-wr, ofd-rd, posix-wr, posix-rd.
//   pack_crash_helper media MEDIUM TABLE
//     opens the table for exclusive use on a medium that cannot be written,
//     says how many records it counts and walks in its first tag, then tries
//     to delete record 1 and to pack, one line each. MEDIUM: "read-only" (the
//     table's directory mounted read-only, seen by this process alone) or
//     "no-override" (no capability overrides the files' permissions, so a
//     directory without write permission cannot be written even by root).
//     Says "skip: ..." when the system does not allow it.
#include "DbfTable.h"
#include "FileUtil.h"
#include "TableReplace.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <sched.h>
#include <string>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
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

// Mounts dir read-only in a mount namespace of this process's own.
bool MountReadOnly(const std::string& dir)
{
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // A remount must keep the flags the mount already has.
    unsigned long keep = 0;
    struct statvfs sv;
    if (::statvfs(dir.c_str(), &sv) == 0) {
        const std::pair<unsigned long, unsigned long> flags[] = {
            {ST_NOSUID, MS_NOSUID}, {ST_NODEV, MS_NODEV},         {ST_NOEXEC, MS_NOEXEC},
            {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
        for (const auto& [st, ms] : flags)
            if (sv.f_flag & st)
                keep |= ms;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY | keep, nullptr) == 0;
}

bool DropCapabilities()
{
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    return ::syscall(SYS_capset, &head, data) == 0;
}

void Say(const char* what, const std::function<std::string()>& f)
{
    try {
        std::printf("%s%s\n", what, f().c_str());
    } catch (const std::exception& e) {
        std::printf("%s: %s\n", what, e.what());
    }
}

int RunOnMedium(const std::string& medium, const char* table)
{
    const bool ready = medium == "read-only" ? MountReadOnly(dbase::DirectoryOf(table))
                       : medium == "no-override" ? DropCapabilities()
                                                 : false;
    if (!ready) {
        std::printf("skip: %s\n", std::strerror(errno));
    } else {
        try {
            auto t = dbase::DbfTable::Open(table, true);
            std::printf("records %u\n", t->RecordCount());
            Say("order", [&] { return " " + std::to_string(t->TagOrder(0).size()); });
            Say("delete", [&] { return t->MarkDeleted(1), std::string(": ok"); });
            Say("pack", [&] { return t->Pack(), std::string(": ok"); });
        } catch (const std::exception& e) {
            std::printf("open: %s\n", e.what());
        }
    }
    std::fflush(stdout);
    // No exit handlers: the leak checker cannot work inside a namespace.
    ::_exit(0);
}

} // namespace

int Run(int argc, char** argv)
{
    if (argc > 4 && std::strcmp(argv[1], "as") == 0) {
        const gid_t gid = static_cast<gid_t>(std::atoi(argv[3]));
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(static_cast<uid_t>(std::atoi(argv[2]))) != 0) {
            std::perror("as");
            return 3;
        }
        argv[3] = argv[0];
        return Run(argc - 3, argv + 3);
    }
    if (argc == 4 && (std::strcmp(argv[1], "hold") == 0 || std::strcmp(argv[1], "try") == 0))
        return RunLockMode(argv[1], argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "media") == 0)
        return RunOnMedium(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "open") == 0) {
        const int step = std::atoi(argv[3]);
        dbase::SetReplaceFaultHook([step](dbase::ReplaceStep s) {
            if (static_cast<int>(s) == step)
                ::kill(::getpid(), SIGKILL);
        });
        try {
            dbase::DbfTable::Open(argv[2], true);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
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
        dbase::SetReplaceFaultHook([step](dbase::ReplaceStep s) {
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

int main(int argc, char** argv)
{
    return Run(argc, argv);
}
