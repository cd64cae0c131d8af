/*
 * Wraps POSIX file calls so that failures come back as return values. The functions that open or
 * create a file pass their descriptor through AboveStandardHandles, and every handle is closed on
 * exec. Opening, reading and writing by handle start again when a signal interrupts them.
 */
#include "Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps descriptors 0..2 for the standard streams: a handle of 0 would read
// as "not open" to the callers.
int AboveStandardHandles(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    // Takes the lowest free descriptor from 3 up; the copy shares the file offset and status
    // flags, so the original can be closed. If duplication fails, the caller gets -1 and nothing
    // stays open.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

mode_t CreationMode()
{
    // The mask can only be read by setting it, hence the second call that restores it. A mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

int FileOpen(const std::string& FileName, unsigned short Mode)
{
    int flags = O_RDONLY;
    if ((Mode & 3) == fmOpenWrite)
        flags = O_WRONLY;
    else if ((Mode & 3) == fmOpenReadWrite)
        flags = O_RDWR;
    int fd;
    // Opening a pipe put under the name never waits for its other end, and
    // reading one never waits for data: only files are read and written.
    do
        fd = ::open(FileName.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    // O_NONBLOCK stays on for pipes and sockets and is taken off everything else once the open is
    // done.
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return AboveStandardHandles(fd);
}

int FileCreate(const std::string& FileName)
{
    int fd;
    do
        fd = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return AboveStandardHandles(fd);
}

bool DeleteFile(const std::string& FileName)
{
    return ::unlink(FileName.c_str()) == 0;
}

bool RenameFile(const std::string& OldName, const std::string& NewName)
{
    return std::rename(OldName.c_str(), NewName.c_str()) == 0;
}

bool FileExists(const std::string& FileName)
{
    struct stat st;
    return ::stat(FileName.c_str(), &st) == 0;
}

std::int64_t FileLengthByName(const std::string& FileName)
{
    struct stat st;
    // Directories and devices are refused, as their st_size is no file length.
    if (::stat(FileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool SameFile(const std::string& A, const std::string& B)
{
    struct stat a, b;
    if (::stat(A.c_str(), &a) != 0 || ::stat(B.c_str(), &b) != 0)
        return false;
    // An inode number is unique only within its device, so both must match. As stat follows links,
    // a symbolic or hard link counts as the same file.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int FileCreateTemp(const std::string& Near, std::string& TempName)
{
    // For "a.dbf" the pattern is "a.dbf.tmp-XXXXXX". mkostemp overwrites the X's in place, so the
    // string then holds the real name. It creates the file for its owner only, which is why the
    // mode is set afterwards.
    std::string pattern = Near + std::string(TempNameSuffix) + std::string(TempNameLetters, 'X');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    ::fchmod(fd, CreationMode());
    TempName = pattern;
    return AboveStandardHandles(fd);
}

bool FileFlush(int Handle)
{
    return ::fsync(Handle) == 0;
}

std::int32_t _hread(int Handle, void* Buffer, std::int32_t Count)
{
    if (Count < 0)
        return -1;
    auto* p = static_cast<char*>(Buffer);
    std::int32_t done = 0;
    // One read may return less than asked, so the loop goes on until Count is reached or a read of
    // 0 marks the end.
    while (done < Count) {
        const ssize_t n = ::read(Handle, p + done, static_cast<size_t>(Count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::int32_t>(n);
    }
    return done;
}

std::int32_t _hwrite(int Handle, const void* Buffer, std::int32_t Count)
{
    if (Count < 0)
        return -1;
    const auto* p = static_cast<const char*>(Buffer);
    std::int32_t done = 0;
    while (done < Count) {
        const ssize_t n = ::write(Handle, p + done, static_cast<size_t>(Count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // An error after some bytes went out reports those bytes, so callers must compare the
            // result with Count; _hread instead drops a partial count and returns -1.
            return done > 0 ? done : -1;
        }
        done += static_cast<std::int32_t>(n);
    }
    return done;
}

std::int32_t _llseek(int Handle, std::int32_t Offset, int Origin)
{
    // Any origin other than 0 or 1 counts from the end.
    const int whence = Origin == 0 ? SEEK_SET : Origin == 1 ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(Handle, static_cast<off_t>(Offset), whence);
    // A position above 2147483647 does not fit the 32-bit result and is reported as -1.
    if (r < 0 || r > INT32_MAX)
        return -1;
    return static_cast<std::int32_t>(r);
}

int _lclose(int Handle)
{
    return ::close(Handle) == 0 ? 0 : -1;
}
