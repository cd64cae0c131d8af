/*
 * Holds a set of open descriptors, each locked in one mode, and tracks the path under which each
 * file is now known. The constructor opens and locks the table, then its index, and starts over
 * when a name turns out to lead to another file than the one locked. Further files join the set
 * through LockFile, CreateLockedFile or LockOpenedFile, and Rename or Moved relabels them, so that
 * the table and index lookups, which go by path, find the new files. Closing a descriptor is what
 * gives up its locks.
 */
#include "TableLock.h"

#include "DbError.h"
#include "FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dbase {

namespace {

constexpr int kHeldElsewhere = -1;

// Takes both locks on fd; 0, kHeldElsewhere, or the errno of a failure.
// Both kinds, because other programs test one or the other: flock, or
// record locks (which also see the classic fcntl locks of other processes).
int LockDescriptor(int fd, LockMode mode, bool writable)
{
    // LOCK_NB makes a conflict fail at once instead of waiting for the other holder.
    if (::flock(fd, (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? kHeldElsewhere : errno;
    // Zeroed as a whole because F_OFD_SETLK demands that l_pid is 0.
    struct flock fl{};
    // A write lock needs a descriptor open for writing; on media that
    // cannot be written, the read lock still keeps every writer out.
    fl.l_type = mode == LockMode::Exclusive && writable ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // the whole file, however far it grows
    // This lock belongs to the open file description, not the process: a second open of the file
    // in this same process conflicts too, and closing some other descriptor of the file does not
    // drop it. On failure the flock taken above stays until the caller closes fd.
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0)
        return errno == EAGAIN || errno == EACCES ? kHeldElsewhere : errno;
    return 0;
}

// Opens for reading and writing, or for reading only when the file or the
// medium cannot be written (no permission, a read-only medium, a running
// program's file, an immutable or append-only file). fixed tells the last
// case (EPERM): such a file cannot be renamed over either.
int OpenForLock(const std::string& path, bool& writable, bool& fixed)
{
    writable = true;
    fixed = false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY || errno == EPERM)) {
        // Read before the second open can overwrite errno. When that open fails as well, its errno
        // is the one callers report.
        fixed = errno == EPERM;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        writable = false;
    }
    return fd;
}

bool IsRegular(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Device and inode identify a file whatever its name. A path that no longer exists counts as a
// different file.
bool SameFile(int fd, const std::string& path)
{
    struct stat a, b;
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameFile(int fd1, int fd2)
{
    struct stat a, b;
    return ::fstat(fd1, &a) == 0 && ::fstat(fd2, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string InUse(const std::string& table)
{
    return "Cannot open table " + table + ": it is in use by another program or table";
}

} // namespace

// Tries the likely spelling first and scans the directory only when that is absent. For
// "data/STOCK.DBF" it tries "data/STOCK.MDX", then takes the first entry equal to "STOCK.mdx"
// without regard to case, so "stock.mdx" matches too. A directory that cannot be opened counts as
// having no index.
std::string FindProductionIndex(const std::string& tablePath)
{
    const std::string dir = DirectoryOf(tablePath);
    std::string name = FileNameOf(tablePath);
    const std::size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string prefix = tablePath.substr(0, tablePath.size() - name.size());
    const bool upper = dot != std::string::npos && name.compare(dot, 4, ".DBF") == 0;
    const std::string first = prefix + base + (upper ? ".MDX" : ".mdx");
    if (FileExists(first))
        return first;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return {};
    std::string found;
    const std::string want = base + ".mdx";
    while (dirent* e = ::readdir(d))
        if (::strcasecmp(e->d_name, want.c_str()) == 0) {
            // Built on the caller's own prefix, so a relative table path gives a relative index
            // path.
            found = prefix + e->d_name;
            break;
        }
    ::closedir(d);
    return found;
}

TableLock::TableLock(const std::string& tablePath, LockMode mode) : FMode(mode), FTablePath(tablePath)
{
    // Nothing stays locked when taking the lock fails.
    struct Undo {
        // A constructor that throws does not run the class's destructor, so without this guard the
        // descriptors already in FFiles would stay open and locked.
        TableLock& lock;
        bool keep = false;
        ~Undo()
        {
            if (!keep)
                lock.Release();
        }
    } undo{*this};

    // At most four rounds: attempts 0 to 2 may start over, attempt 3 has to settle. Each round
    // begins by dropping everything, so a table from one round is not paired with an index from
    // another.
    for (int attempt = 0;; ++attempt) {
        Release();
        bool writable = false, fixed = false;
        const int fd = OpenForLock(tablePath, writable, fixed);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                throw DbError(rc::NoSuchTable, "Table does not exist: " + tablePath);
            ThrowOsError(rc::ReadFailed, "Cannot open table", tablePath, errno);
        }
        // Recorded before any check, so that every throw below closes it through the guard.
        Hold(fd, tablePath, writable, fixed);
        if (!IsRegular(fd))
            throw DbError(rc::NoSuchTable, "Table is not a file: " + tablePath);
        if (const int err = LockDescriptor(fd, mode, writable)) {
            if (err == kHeldElsewhere)
                throw DbError(rc::TableInUse, InUse(tablePath));
            ThrowOsError(rc::ReadFailed, "Cannot lock table", tablePath, err);
        }
        // A pack elsewhere may have renamed a new file over the one we locked.
        if (!SameFile(fd, tablePath)) {
            if (attempt < 3)
                continue;
            throw DbError(rc::TableInUse, "Cannot open table " + tablePath + ": it is being replaced by another program");
        }

        const std::string index = FindProductionIndex(tablePath);
        if (index.empty())
            break;
        const int ifd = OpenForLock(index, writable, fixed);
        if (ifd < 0) {
            if (errno == ENOENT && attempt < 3)
                continue; // gone since it was found: look again
            // Still missing on the last attempt: the table is held without an index.
            if (errno == ENOENT)
                break;
            ThrowOsError(rc::ReadFailed, "Cannot open the index file", index, errno);
        }
        // Locking the file again through ifd would conflict with an exclusive lock held through
        // fd. Closing ifd leaves the locks of fd alone, since each open has its own.
        if (SameFile(ifd, fd)) {
            // A table named like its own index: one file, locked once.
            ::close(ifd);
            break;
        }
        Hold(ifd, index, writable, fixed);
        if (!IsRegular(ifd))
            throw DbError(rc::IndexDamaged, "Index file " + index + " is damaged: it is not a file");
        if (const int err = LockDescriptor(ifd, mode, writable)) {
            if (err == kHeldElsewhere)
                throw DbError(rc::TableInUse, "Cannot open table " + tablePath + ": its index " + index +
                                                  " is in use by another program or table");
            ThrowOsError(rc::ReadFailed, "Cannot lock the index file", index, err);
        }
        // The same check as for the table: a lock on a file that has lost its name would keep
        // nobody away from the new one.
        if (!SameFile(ifd, index)) {
            if (attempt < 3)
                continue;
            throw DbError(rc::TableInUse, "Cannot open table " + tablePath + ": its index " + index +
                                              " is being replaced by another program");
        }
        // Set only once the index is locked and confirmed; until then IndexFd() gives -1.
        FIndexPath = index;
        break;
    }
    undo.keep = true;
}

TableLock TableLock::Nothing(const std::string& tablePath, LockMode mode)
{
    TableLock lock;
    lock.FMode = mode;
    lock.FTablePath = tablePath;
    return lock;
}

TableLock::~TableLock()
{
    Release();
}

TableLock::TableLock(TableLock&& other) noexcept
    : FMode(other.FMode), FTablePath(std::move(other.FTablePath)), FIndexPath(std::move(other.FIndexPath)),
      FFiles(std::move(other.FFiles))
{
    // The source must own nothing, or its destructor would close descriptors that now belong here.
    other.FFiles.clear();
}

TableLock& TableLock::operator=(TableLock&& other) noexcept
{
    if (this != &other) {
        // The files held so far are closed first; overwriting FFiles would only forget their
        // descriptors.
        Release();
        FMode = other.FMode;
        FTablePath = std::move(other.FTablePath);
        FIndexPath = std::move(other.FIndexPath);
        FFiles = std::move(other.FFiles);
        other.FFiles.clear();
    }
    return *this;
}

// Mode and table path survive, so the object can still lock files afterwards. Calling it again
// does nothing.
void TableLock::Release()
{
    for (const File& f : FFiles)
        ::close(f.fd); // closing the last descriptor drops both locks
    FFiles.clear();
    FIndexPath.clear();
}

// Compares the text of the paths: "a.dbf" and "./a.dbf" do not match. The pointer is valid only
// until FFiles changes.
const TableLock::File* TableLock::Find(const std::string& path) const
{
    for (const File& f : FFiles)
        if (f.path == path)
            return &f;
    return nullptr;
}

int TableLock::Hold(int fd, const std::string& path, bool writable, bool fixed)
{
    FFiles.push_back({path, fd, writable, fixed});
    return fd;
}

int TableLock::TableFd() const
{
    const File* f = Find(FTablePath);
    return f ? f->fd : -1;
}

int TableLock::IndexFd() const
{
    const File* f = FIndexPath.empty() ? nullptr : Find(FIndexPath);
    return f ? f->fd : -1;
}

bool TableLock::TableWritable() const
{
    // An index that cannot be renamed over (immutable) makes the pair
    // read-only: a pack would replace the table and then fail on the index.
    const File* f = Find(FTablePath);
    const File* i = FIndexPath.empty() ? nullptr : Find(FIndexPath);
    return f && f->writable && !(i && i->fixed);
}

bool TableLock::IndexWritable() const
{
    const File* f = FIndexPath.empty() ? nullptr : Find(FIndexPath);
    return f && f->writable;
}

int TableLock::LockFile(const std::string& path)
{
    if (const File* f = Find(path))
        return f->fd;
    bool writable = false, fixed = false;
    const int fd = OpenForLock(path, writable, fixed);
    if (fd < 0)
        ThrowOsError(rc::ReadFailed, "Cannot open", path, errno);
    return LockOpenedFile(fd, path, writable, fixed);
}

int TableLock::CreateLockedFile(const std::string& path, mode_t mode)
{
    // O_EXCL makes an existing file an error, so the unlink below can only concern a file made by
    // this call.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        ThrowOsError(rc::WriteFailed, "Cannot create", path, errno);
    // The error is kept in err because close and unlink may change errno.
    if (const int err = LockDescriptor(fd, FMode, true)) {
        ::close(fd);
        ::unlink(path.c_str());
        if (err == kHeldElsewhere)
            throw DbError(rc::TableInUse, "Cannot lock " + path + ": it is in use by another program");
        ThrowOsError(rc::WriteFailed, "Cannot lock", path, err);
    }
    return Hold(fd, path, true);
}

int TableLock::LockOpenedFile(int fd, const std::string& path, bool writable, bool fixed)
{
    // Looks for the file itself, not its path, so one already held under another name is
    // recognised. The caller's fd is then closed and the older descriptor returned, still listed
    // under its older path; callers must go on with the returned value.
    for (const File& f : FFiles)
        if (SameFile(fd, f.fd)) {
            ::close(fd);
            return f.fd;
        }
    if (const int err = LockDescriptor(fd, FMode, writable)) {
        ::close(fd);
        if (err == kHeldElsewhere)
            throw DbError(rc::TableInUse, "Cannot lock " + path + ": it is in use by another program");
        ThrowOsError(rc::ReadFailed, "Cannot lock", path, err);
    }
    return Hold(fd, path, writable, fixed);
}

void TableLock::Rename(const std::string& from, const std::string& to)
{
    if (!Find(from))
        throw DbError(rc::InvalidParam, "Cannot rename " + from + ": it is not locked with table " + FTablePath);
    if (from == to)
        return;
    if (::rename(from.c_str(), to.c_str()) != 0)
        ThrowOsError(rc::WriteFailed, "Cannot rename " + from + " to", to, errno);
    Moved(from, to);
}

void TableLock::Moved(const std::string& from, const std::string& to)
{
    if (from == to)
        return;
    // The replaced file has to go before the relabelling below, which would otherwise give both
    // entries the same path. With "t.dbf" on descriptor 3 and "t.new" on 5, a move of "t.new" to
    // "t.dbf" closes 3 and leaves 5 as "t.dbf", which TableFd() then returns.
    for (std::size_t i = 0; i < FFiles.size();) {
        if (FFiles[i].path == to) {
            // Replaced: no name leads to it any more.
            ::close(FFiles[i].fd);
            FFiles.erase(FFiles.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Advances only when nothing was erased, since erasing shifts the next entry into position
        // i.
        ++i;
    }
    for (File& f : FFiles)
        if (f.path == from)
            f.path = to;
}

// Gives up the lock but leaves the file on disk; a path that is not held is ignored.
void TableLock::UnlockFile(const std::string& path)
{
    for (std::size_t i = 0; i < FFiles.size(); ++i)
        if (FFiles[i].path == path) {
            ::close(FFiles[i].fd);
            FFiles.erase(FFiles.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

} // namespace dbase
