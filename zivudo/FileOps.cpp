/*
 * Wraps the POSIX file calls that a backup and a restore are made of, turning failures into
 * EInOutError through RaiseIO. The query functions and MakeDirectory answer with a value instead
 * of raising. The two mode functions derive permissions from the directory around a path, and TFd
 * closes a descriptor on scope exit.
 */
#include "FileOps.h"

#include "FileUtil.h"
#include "TextFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backupset {

void RaiseIO(int err)
{
    // ENOENT becomes 2, EACCES and EPERM both become 5, and other numbers pass unchanged.
    const int code = err == ENOENT ? 2 : err == EACCES || err == EPERM ? 5 : err;
    throw EInOutError("I/O error " + std::to_string(code), code);
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a dangling link still counts as present; IsPlainFile uses
    // stat and judges the target.
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsPlainFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Rename(const std::string& from, const std::string& to)
{
    if (std::rename(from.c_str(), to.c_str()) != 0)
        RaiseIO(errno);
}

void Remove(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        RaiseIO(errno);
}

void Flush(const std::string& path)
{
    // Never waits on a pipe put under the name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        RaiseIO(errno);
    const int r = ::fsync(fd);
    // Saved at once, since close may overwrite errno.
    const int err = errno;
    ::close(fd);
    // Some file systems cannot flush a directory; their entries are safe as they are.
    if (r != 0 && err != EINVAL)
        RaiseIO(err);
}

void FlushDirectoryOf(const std::string& path)
{
    Flush(dbase::DirectoryOf(path));
}

// An existing directory also gives false, so true means that this call created it.
bool MakeDirectory(const std::string& path)
{
    return ::mkdir(path.c_str(), 0777) == 0;
}

void RemoveDirectory(const std::string& path)
{
    // The listing and the deletions go through this one descriptor, so they stay in the directory
    // opened here even if the name is later given to another. A link under the name is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return;
        RaiseIO(errno == ELOOP ? ENOTDIR : errno);
    }
    // On success the stream owns fd, and closedir closes it; only the failure path closes it
    // directly.
    DIR* d = ::fdopendir(fd);
    if (!d) {
        const int err = errno;
        ::close(fd);
        RaiseIO(err);
    }
    // An error does not stop the loop: the remaining files are still removed, the last error is
    // reported, and rmdir is then not attempted.
    int err = 0;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        struct stat st;
        if (::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                err = errno;
            continue;
        }
        if (!S_ISREG(st.st_mode))
            err = ENOTEMPTY;
        else if (::unlinkat(fd, n.c_str(), 0) != 0 && errno != ENOENT)
            err = errno;
    }
    ::closedir(d);
    if (err)
        RaiseIO(err);
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT)
        RaiseIO(errno);
}

namespace {
unsigned DirectoryBits(const std::string& path)
{
    struct stat st;
    if (::stat(dbase::DirectoryOf(path).c_str(), &st) != 0)
        return 0755;
    return static_cast<unsigned>(st.st_mode);
}
} // namespace

unsigned SideFileMode(const std::string& path)
{
    // A directory of mode 0775 gives 0664, and 0750 gives 0640. The owner can read and write in
    // any case.
    return (DirectoryBits(path) & 0666) | 0600;
}

unsigned SideDirectoryMode(const std::string& path)
{
    const unsigned bits = DirectoryBits(path);
    return (bits & 0777) | (bits & S_ISGID) | 0700;
}

std::string ResolveLinks(const std::string& path)
{
    std::string p = path;
    // The limit ends a cycle of links, in which case the path comes back as it was given.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        // readlink adds no terminator and cuts silently, so a result that fills the buffer may be
        // incomplete and is not used.
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            return p;
        target.resize(static_cast<std::size_t>(n));
        if (target[0] != '/') {
            const std::size_t slash = p.rfind('/');
            // A relative target counts from the link's own directory: "../c" read from "/a/b/link"
            // becomes "/a/b/../c".
            target = slash == std::string::npos ? target : p.substr(0, slash + 1) + target;
        }
        p = target;
    }
    return path;
}

TFd::~TFd()
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace backupset
