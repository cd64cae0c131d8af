#include "OperationMarker.h"

#include "BackupSet.h"
#include "FileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backupset {

namespace {

constexpr const char* kHead = "ZIVUDO 1\n";
constexpr const char* kEnd = "\nEND\n";
// No marker of ours is longer.
constexpr off_t kLongest = 1024;

// Whether the name still holds the file we have open, not followed.
bool SameFile(int fd, const std::string& path)
{
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the text is one a marker of ours holds: nothing yet, its head,
// or its head cut short by a power cut (a zero-filled tail included).
bool OwnText(std::string text)
{
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    const std::string head = kHead;
    if (text.size() <= head.size())
        return head.compare(0, text.size(), text) == 0;
    return text.compare(0, head.size(), head) == 0;
}

std::string ReadText(int fd)
{
    char buf[kLongest];
    ssize_t n;
    do
        n = ::pread(fd, buf, sizeof buf, 0);
    while (n < 0 && errno == EINTR);
    return n <= 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

int OpenMarker(const std::string& path, bool& made, int round = 0)
{
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    made = false;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0600);
    if (fd >= 0) {
        made = true;
        return fd;
    }
    const int createErr = errno;
    if (createErr != EEXIST && createErr != EACCES && createErr != EROFS && createErr != EPERM)
        return -1;
    fd = ::open(path.c_str(), O_RDWR | kFlags);
    // A marker of a run that may still be going, in a place we cannot
    // write to: its lock can still be tested.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0 && errno == ENOENT) {
        // Removed since our attempt to make it: once more.
        if (createErr == EEXIST && round < 3)
            return OpenMarker(path, made, round + 1);
        errno = createErr;
    }
    return fd;
}

} // namespace

TOperationMarker::TOperationMarker(const std::string& markerPath) : FPath(markerPath)
{
    // The run that held it may have removed it between our open and our
    // lock: then the lock is on a file no longer there, and we start again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        bool made = false;
        int fd = OpenMarker(FPath, made);
        if (fd < 0) {
            const int err = errno;
            // A link (not followed), a directory or a socket at the name.
            if (err == ELOOP || err == EISDIR || err == ENXIO || err == EMLINK) {
                FState = msForeign;
                return;
            }
            // A place we cannot write to (a read-only medium, a directory
            // that is not there) holds no operation of ours.
            FError = err;
            return;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size > kLongest) {
            ::close(fd);
            FState = msForeign;
            return;
        }
        if (made)
            ::fchmod(fd, SideFileMode(FPath));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) {
                FState = msInUse;
                return;
            }
            RaiseIO(err);
        }
        if (SameFile(fd, FPath)) {
            // Ours now: what it holds tells whether it is a marker at all.
            if (!OwnText(ReadText(fd))) {
                ::close(fd);
                FState = msForeign;
                return;
            }
            FFd = fd;
            FState = msHeld;
            return;
        }
        ::close(fd);
    }
    FState = msInUse;
}

TOperationMarker::~TOperationMarker()
{
    if (FFd >= 0)
        ::close(FFd);
}

std::string TOperationMarker::Record() const
{
    if (FFd < 0)
        return {};
    const std::string text = ReadText(FFd);
    const std::string head = kHead, end = kEnd;
    if (text.size() < head.size() + end.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - end.size(), end.size(), end) != 0)
        return {};
    return text.substr(head.size(), text.size() - head.size() - end.size());
}

void TOperationMarker::Commit(const std::string& record)
{
    if (FFd < 0)
        RaiseIO(EBADF);
    const std::string text = kHead + record + kEnd;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t w = ::pwrite(FFd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            RaiseIO(w < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(w);
    }
    if (::ftruncate(FFd, static_cast<off_t>(text.size())) != 0 || ::fsync(FFd) != 0)
        RaiseIO(errno);
    FlushDirectoryOf(FPath);
}

void TOperationMarker::Release()
{
    if (FFd < 0)
        return;
    // Removed while still locked, so no other run takes it half-gone; only
    // while the name still holds our file.
    if (SameFile(FFd, FPath))
        Remove(FPath);
    ::close(FFd);
    FFd = -1;
    FState = msUnwritable;
    FlushDirectoryOf(FPath);
}

} // namespace backupset
