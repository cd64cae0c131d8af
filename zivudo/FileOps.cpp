#include "FileOps.h"

#include "FileUtil.h"
#include "TextFile.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backupset {

void RaiseIO(int err)
{
    const int code = err == ENOENT ? 2 : err == EACCES || err == EPERM ? 5 : err;
    throw EInOutError("I/O error " + std::to_string(code), code);
}

bool Exists(const std::string& path)
{
    struct stat st;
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        RaiseIO(errno);
    const int r = ::fsync(fd);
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

bool MakeDirectory(const std::string& path)
{
    return ::mkdir(path.c_str(), 0777) == 0;
}

void RemoveDirectory(const std::string& path)
{
    DIR* d = ::opendir(path.c_str());
    if (!d) {
        if (errno == ENOENT)
            return;
        RaiseIO(errno);
    }
    int err = 0;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != ".." && ::unlink((path + "/" + n).c_str()) != 0 && errno != ENOENT)
            err = errno;
    }
    ::closedir(d);
    if (err)
        RaiseIO(err);
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT)
        RaiseIO(errno);
}

} // namespace backupset
