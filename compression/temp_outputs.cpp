/*
 * Recognises temporary output files by name, claims one for the run that writes it, and deletes
 * those left behind. An exclusive flock marks a file as in use, so the writer must keep its handle
 * open for as long as the claim should last. Claiming and clean-up both compare inodes after
 * locking, because a name can vanish or change hands between open and lock.
 */
#include "temp_outputs.h"

#include "Files.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool SameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool IsTempOutputName(std::string_view entry, std::string_view outputName)
{
    // The exact length is settled first, which keeps the substr calls below in range.
    if (outputName.empty() || entry.size() != outputName.size() + TempNameSuffix.size() + TempNameLetters)
        return false;
    if (entry.substr(0, outputName.size()) != outputName ||
        entry.substr(outputName.size(), TempNameSuffix.size()) != TempNameSuffix)
        return false;
    for (const char c : entry.substr(outputName.size() + TempNameSuffix.size()))
        if (!IsLetterOrDigit(c))
            return false;
    return true;
}

bool HoldTempOutput(int handle, const std::string& tempName)
{
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0)
        // Held: another run's clean-up is removing it. Any other failure (a
        // file system without locks) must not stop the output being written.
        return errno != EWOULDBLOCK;
    // A clean-up may have unlinked the file just before this lock was obtained; the lock then
    // covers a file without a name, and the result is false.
    struct stat held{}, named{};
    return ::fstat(handle, &held) == 0 && ::lstat(tempName.c_str(), &named) == 0 && SameInode(held, named);
}

void RemoveStaleTempOutputs(const std::string& outputFile, int keep)
{
    const std::size_t slash = outputFile.rfind('/');
    // "out.bin" gives ".", "/out.bin" gives "/", and "a/b/out.bin" gives "a/b".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : outputFile.substr(0, slash);
    const std::string base = slash == std::string::npos ? outputFile : outputFile.substr(slash + 1);
    if (base.empty())
        return;
    struct stat kept{};
    // The caller's own file is spared by inode, whether or not its lock was obtained; a keep of 0
    // or less means there is none.
    const bool keepKnown = keep > 0 && ::fstat(keep, &kept) == 0;
    DIR* const d = ::opendir(dir.c_str());
    if (!d)
        return;
    const int dfd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        if (!IsTempOutputName(e->d_name, base))
            continue;
        // Opened without following a link and without waiting on a pipe;
        // only a regular file that no run holds is stale.
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The order matters: the name is looked up again only under the lock, and the lock is held
        // until after the unlink.
        struct stat opened{}, named{};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && !(keepKnown && SameInode(opened, kept)) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dfd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(opened, named))
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}
