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

bool SameFile(int fd, const std::string& path)
{
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

TOperationMarker::TOperationMarker(const std::string& markerPath) : FPath(markerPath)
{
    // The run that held it may have removed it between our open and our
    // lock: then the lock is on a file no longer there, and we start again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            FError = errno;
            // A place we cannot write to (a read-only medium, a directory
            // that is not there) holds no operation of ours, unless a marker
            // of one is there already.
            fd = ::open(FPath.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return;
        }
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
    char buf[1024];
    ssize_t n;
    do
        n = ::pread(FFd, buf, sizeof buf, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return {};
    const std::string text(buf, static_cast<std::size_t>(n));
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
    // Removed while still locked, so no other run takes it half-gone.
    Remove(FPath);
    ::close(FFd);
    FFd = -1;
    FState = msUnwritable;
    FlushDirectoryOf(FPath);
}

} // namespace backupset
