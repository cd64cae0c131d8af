/*
 * Wraps the POSIX file calls the engine needs and splits a path into directory and name. Reads and
 * writes take an explicit offset, so the descriptor's file position is neither used nor moved.
 * ReadAt reports failure by returning false with errno as the reason, while the writing, flushing
 * and size functions go through ThrowOsError.
 */
#include "FileUtil.h"

#include "DbError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

bool ReadAt(int fd, void* buf, std::size_t size, std::uint64_t offset)
{
    auto* p = static_cast<std::uint8_t*>(buf);
    while (size > 0) {
        const ssize_t r = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0) {
            // End of file: no system error, so none may be left over for the caller to report.
            errno = 0;
            return false;
        }
        if (r < 0)
            return false;
        // A call may deliver less than asked: with 100 bytes wanted at offset 50 and 60 read, the
        // next round asks for 40 at 110.
        p += r;
        size -= static_cast<std::size_t>(r);
        offset += static_cast<std::uint64_t>(r);
    }
    return true;
}

void WriteAt(int fd, const void* buf, std::size_t size, std::uint64_t offset, const std::string& path)
{
    const auto* p = static_cast<const std::uint8_t*>(buf);
    while (size > 0) {
        const ssize_t w = ::pwrite(fd, p, size, static_cast<off_t>(offset));
        if (w < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so ENOSPC is reported; retrying it could loop forever.
        if (w <= 0)
            ThrowOsError(rc::WriteFailed, "Cannot write", path, w < 0 ? errno : ENOSPC);
        p += w;
        size -= static_cast<std::size_t>(w);
        offset += static_cast<std::uint64_t>(w);
    }
}

void SyncFile(int fd, const std::string& path)
{
    if (::fsync(fd) != 0)
        ThrowOsError(rc::WriteFailed, "Cannot flush", path, errno);
}

void SyncDirectoryOf(const std::string& path)
{
    const std::string dir = DirectoryOf(path);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        ThrowOsError(rc::WriteFailed, "Cannot open the directory", dir, errno);
    const int r = ::fsync(fd);
    // Saved before close, which may overwrite errno.
    const int err = errno;
    ::close(fd);
    // EINVAL means the file system cannot flush a directory, which is accepted.
    if (r != 0 && err != EINVAL)
        ThrowOsError(rc::WriteFailed, "Cannot flush the directory", dir, err);
}

bool FileExists(const std::string& path)
{
    // Any failure of stat counts as absent, and so does a symbolic link whose target is gone.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::uint64_t FileSizeOf(int fd, const std::string& path)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        ThrowOsError(rc::ReadFailed, "Cannot read", path, errno);
    return static_cast<std::uint64_t>(st.st_size);
}

// "a.dbf" gives ".", "/a.dbf" gives "/" and "/x/a.dbf" gives "/x".
std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace dbase
