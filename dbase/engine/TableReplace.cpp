#include "TableReplace.h"

#include "DbError.h"
#include "FileUtil.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dbase {

namespace {

constexpr const char* kMarkerSuffix = ".replacing";
constexpr const char* kAsideSuffix = ".replacement";
constexpr const char* kPlanName = "plan";
constexpr const char* kPlanMagic = "DBF-REPLACE 1";
constexpr std::size_t kLongestPlan = 4096;

std::function<void(ReplaceStep)>& FaultHook()
{
    static std::function<void(ReplaceStep)> hook;
    return hook;
}

void Reached(ReplaceStep step, bool report)
{
    if (report && FaultHook())
        FaultHook()(step);
}

std::string Leaf(const std::string& path)
{
    return FileNameOf(path);
}

std::string Prefix(const std::string& path)
{
    return path.substr(0, path.size() - Leaf(path).size());
}

std::string BaseOf(const std::string& leaf)
{
    const std::size_t dot = leaf.rfind('.');
    return dot == std::string::npos ? leaf : leaf.substr(0, dot);
}

// The safety copy's name of a file: its last three characters replaced.
std::string CopyName(const std::string& leaf, const std::string& ext)
{
    if (ext.empty())
        return {};
    return leaf.size() <= 3 ? ext : leaf.substr(0, leaf.size() - 3) + ext;
}

bool SameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

const char* KindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "a file";
}

[[noreturn]] void Foreign(const std::string& table, const std::string& path, const std::string& what)
{
    throw DbError(rc::SideFileForeign, "Table " + table + " cannot be changed: " + path + " is " + what +
                                           ", not one the engine made; move it away");
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd(fd) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
    int fd;
};

void SyncFd(int fd, const std::string& path)
{
    // Some file systems cannot flush a directory; their entries are safe as they are.
    if (::fsync(fd) != 0 && errno != EINVAL)
        ThrowOsError(rc::WriteFailed, "Cannot flush", path, errno);
}

int OpenDirectory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        ThrowOsError(rc::WriteFailed, "Cannot open the directory", dir, errno);
    return fd;
}

// Modes of what the engine makes beside a table: whoever may write the
// table's directory may finish or undo it.
mode_t DirectoryMode(int dirFd)
{
    struct stat st{};
    if (::fstat(dirFd, &st) != 0)
        return 0755;
    return st.st_mode & 0777;
}

mode_t FileModeFor(mode_t dirMode)
{
    return (dirMode & 0666) | 0600;
}

// The names a replacement of a table deals with, all in the table's
// directory; the plan holds the ones it must move.
struct Names {
    std::string prefix;  // the table's directory, with its slash
    std::string table;   // file names
    std::string index;   // the index's file name
    std::string tableCopy, indexCopy; // empty: not kept
    bool newIndex = true; // the new pair has an index
    bool oldTable = false, oldIndex = false;

    // The names derived from the table's path alone.
    static Names Of(const std::string& tablePath)
    {
        Names n;
        n.prefix = Prefix(tablePath);
        n.table = Leaf(tablePath);
        return n;
    }
    std::string Path(const std::string& leaf) const { return prefix + leaf; }
    std::string Marker() const { return table + kMarkerSuffix; }
    std::string Aside() const { return table + kAsideSuffix; }
};

bool IsIndexNameOf(const std::string& name, const std::string& table)
{
    return ::strcasecmp(name.c_str(), (BaseOf(table) + ".mdx").c_str()) == 0;
}

bool IsCopyNameOf(const std::string& copy, const std::string& leaf)
{
    if (copy.size() != leaf.size() || leaf.size() <= 3 || copy.compare(0, leaf.size() - 3, leaf, 0, leaf.size() - 3) != 0)
        return false;
    const std::string ext = copy.substr(copy.size() - 3);
    return ::strcasecmp(ext.c_str(), "dbf") != 0 && ::strcasecmp(ext.c_str(), "mdx") != 0 &&
           copy.find('/') == std::string::npos;
}

std::string PlanText(const Names& n)
{
    const auto name = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    return std::string(kPlanMagic) + "\ntable " + n.table + "\nindex " + (n.newIndex ? n.index : "-") + "\ntable-copy " +
           name(n.tableCopy) + "\nindex-copy " + name(n.indexCopy) + "\nold-table " +
           (n.oldTable ? "present" : "absent") + "\nold-index " + (n.oldIndex ? "present" : "absent") + "\nEND\n";
}

// Reads the plan from the directory of the new pair. False when there is
// none or it was cut short (never complete: the swap had not begun). Every
// name must be one this table's replacement makes.
bool ReadPlan(int asideFd, const std::string& tablePath, Names& n)
{
    Fd f(::openat(asideFd, kPlanName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (f.fd < 0)
        return false;
    char buf[kLongestPlan];
    std::size_t got = 0;
    while (got < sizeof buf) {
        const ssize_t r = ::read(f.fd, buf + got, sizeof buf - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < got; ++i) {
        if (buf[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += buf[i];
        }
    }
    if (lines.size() < 8 || lines[7] != "END")
        return false;
    const auto value = [&](std::size_t i, const char* key) {
        const std::string k = std::string(key) + " ";
        if (lines[i].compare(0, k.size(), k) != 0)
            throw DbError(rc::ReplaceLeftDamaged,
                          "The plan of an interrupted replacement of table " + tablePath + " cannot be read");
        const std::string v = lines[i].substr(k.size());
        return v == "-" ? std::string() : v;
    };
    if (lines[0] != kPlanMagic)
        throw DbError(rc::ReplaceLeftDamaged,
                      "The plan of an interrupted replacement of table " + tablePath + " cannot be read");
    const std::string table = value(1, "table"), index = value(2, "index");
    const std::string tableCopy = value(3, "table-copy"), indexCopy = value(4, "index-copy");
    const std::string oldTable = value(5, "old-table"), oldIndex = value(6, "old-index");
    // Names only, and only the ones this table's replacement makes.
    const auto refuse = [&](const std::string& name) {
        throw DbError(rc::ReplaceLeftDamaged, "The plan of an interrupted replacement of table " + tablePath +
                                                  " names " + name + ", which is not a file of the table");
    };
    if (table != n.table)
        refuse(table);
    if (!index.empty() && !IsIndexNameOf(index, n.table))
        refuse(index);
    if (!tableCopy.empty() && !IsCopyNameOf(tableCopy, table))
        refuse(tableCopy);
    if (!indexCopy.empty() && (index.empty() || !IsCopyNameOf(indexCopy, index)))
        refuse(indexCopy);
    n.newIndex = !index.empty();
    if (n.newIndex)
        n.index = index;
    n.tableCopy = tableCopy;
    n.indexCopy = indexCopy;
    n.oldTable = oldTable == "present";
    n.oldIndex = oldIndex == "present";
    return true;
}

bool EntryMode(int dirFd, const std::string& leaf, mode_t& mode)
{
    struct stat st{};
    if (::fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    mode = st.st_mode;
    return true;
}

bool Present(int dirFd, const std::string& leaf)
{
    mode_t m;
    return EntryMode(dirFd, leaf, m);
}

// What stands in the directory of the new pair must be what the engine puts
// there: the table, an index of it, the plan, each a regular file.
void CheckAside(int asideFd, const std::string& table, const std::string& tablePath, const std::string& asidePath)
{
    DIR* d = ::fdopendir(::dup(asideFd));
    if (!d)
        ThrowOsError(rc::ReadFailed, "Cannot read the directory", asidePath, errno);
    ::rewinddir(d); // the copy shares its place in the directory with asideFd
    std::string bad;
    mode_t badMode = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        mode_t mode = 0;
        const bool known = name == table || name == kPlanName || IsIndexNameOf(name, table);
        if (!EntryMode(asideFd, name, mode))
            continue;
        if (!known || !S_ISREG(mode)) {
            bad = name;
            badMode = known ? mode : (S_ISREG(mode) ? S_IFREG : mode);
            break;
        }
    }
    ::closedir(d);
    if (!bad.empty())
        Foreign(tablePath, asidePath + "/" + bad, badMode == S_IFREG ? "a file" : KindOf(badMode));
}

// Opens the directory of the new pair without following a link.
int OpenAside(int dirFd, const Names& n)
{
    const int fd = ::openat(dirFd, n.Aside().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        mode_t mode = 0;
        if (errno == ENOENT)
            return -1;
        if (EntryMode(dirFd, n.Aside(), mode))
            Foreign(n.Path(n.table), n.Path(n.Aside()), KindOf(mode));
        ThrowOsError(rc::ReadFailed, "Cannot open", n.Path(n.Aside()), errno);
    }
    return fd;
}

// Takes the marker, made when it is not there; a live run's is refused.
int TakeMarker(int dirFd, const Names& n, mode_t fileMode)
{
    const std::string path = n.Path(n.Marker());
    for (int attempt = 0; attempt < 50; ++attempt) {
        Fd f(::openat(dirFd, n.Marker().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, fileMode));
        // Another user's marker that we may not write still takes our lock.
        if (f.fd < 0 && errno == EACCES)
            f.fd = ::openat(dirFd, n.Marker().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (f.fd < 0) {
            mode_t mode = 0;
            if (EntryMode(dirFd, n.Marker(), mode) && !S_ISREG(mode))
                Foreign(n.Path(n.table), path, KindOf(mode));
            ThrowOsError(rc::WriteFailed, "Cannot create", path, errno);
        }
        struct stat st{}, now{};
        if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
            Foreign(n.Path(n.table), path, KindOf(st.st_mode));
        if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                ThrowOsError(rc::WriteFailed, "Cannot lock", path, errno);
            // Another program may be only looking at it: a live run holds it longer.
            ::usleep(10000);
            continue;
        }
        // Removed by its owner between our open and our lock: start again.
        if (::fstatat(dirFd, n.Marker().c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameInode(st, now))
            continue;
        if (st.st_uid == ::geteuid())
            ::fchmod(f.fd, fileMode);
        return f.Release();
    }
    throw DbError(rc::TableInUse, "Cannot change table " + n.Path(n.table) + ": it is being replaced by another program");
}

void DropMarker(int dirFd, const Names& n, int& markerFd)
{
    if (markerFd < 0)
        return;
    // Removed while still locked, so no other program takes it half-gone.
    if (::unlinkat(dirFd, n.Marker().c_str(), 0) != 0 && errno != ENOENT)
        ThrowOsError(rc::WriteFailed, "Cannot remove", n.Path(n.Marker()), errno);
    ::close(markerFd);
    markerFd = -1;
}

void RemoveAside(int dirFd, int& asideFd, const Names& n)
{
    if (asideFd < 0)
        return;
    const std::string aside = n.Path(n.Aside());
    DIR* d = ::fdopendir(::dup(asideFd));
    if (!d)
        ThrowOsError(rc::WriteFailed, "Cannot read the directory", aside, errno);
    ::rewinddir(d);
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    ::closedir(d);
    // Only the files the engine writes there; anything else keeps the
    // directory, and is named.
    for (const std::string& name : names) {
        mode_t mode = 0;
        if (!EntryMode(asideFd, name, mode))
            continue;
        if (!S_ISREG(mode) || !(name == n.table || name == kPlanName || IsIndexNameOf(name, n.table)))
            Foreign(n.Path(n.table), aside + "/" + name, KindOf(mode));
        if (::unlinkat(asideFd, name.c_str(), 0) != 0 && errno != ENOENT)
            ThrowOsError(rc::WriteFailed, "Cannot remove", aside + "/" + name, errno);
    }
    ::close(asideFd);
    asideFd = -1;
    if (::unlinkat(dirFd, n.Aside().c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        ThrowOsError(rc::WriteFailed, "Cannot remove", aside, errno);
}

void Move(int fromDir, const std::string& fromLeaf, const std::string& fromPath, int toDir, const std::string& toLeaf,
          const std::string& toPath, TableLock& lock)
{
    if (::renameat(fromDir, fromLeaf.c_str(), toDir, toLeaf.c_str()) != 0)
        ThrowOsError(rc::WriteFailed, "Cannot rename " + fromPath + " to", toPath, errno);
    lock.Moved(fromPath, toPath);
}

// Locks a file that is about to move, opened without following a link.
int HoldForMove(int dirFd, const std::string& leaf, const std::string& path, const Names& n, TableLock& lock)
{
    int fd = ::openat(dirFd, leaf.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    bool writable = true;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY || errno == EPERM)) {
        fd = ::openat(dirFd, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        writable = false;
    }
    if (fd < 0) {
        if (errno == ENOENT)
            return -1;
        mode_t mode = 0;
        if (EntryMode(dirFd, leaf, mode) && !S_ISREG(mode))
            Foreign(n.Path(n.table), path, KindOf(mode));
        ThrowOsError(rc::ReadFailed, "Cannot open", path, errno);
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Foreign(n.Path(n.table), path, KindOf(st.st_mode));
    }
    return lock.LockOpenedFile(fd, path, writable);
}

// Carries out a complete plan. Each step tests what is on disk, so a run
// that stopped anywhere in it is finished by running it again: the old
// table is in place exactly as long as the new one waits aside, and the
// same for the index.
void RollForward(int dirFd, int asideFd, const Names& n, TableLock& lock, bool report)
{
    const std::string aside = n.Path(n.Aside()) + "/";
    const bool newTable = Present(asideFd, n.table);
    const bool newIndex = n.newIndex && Present(asideFd, n.index);
    // Every file that moves is held first: no other program opens the new
    // table before its index is in place.
    HoldForMove(asideFd, n.table, aside + n.table, n, lock);
    if (n.newIndex)
        HoldForMove(asideFd, n.index, aside + n.index, n, lock);
    for (const std::string& leaf : {n.table, n.index, n.tableCopy, n.indexCopy})
        if (!leaf.empty())
            HoldForMove(dirFd, leaf, n.Path(leaf), n, lock);

    const bool keep = n.oldTable && !n.tableCopy.empty();
    if (keep && newTable && Present(dirFd, n.table))
        Move(dirFd, n.table, n.Path(n.table), dirFd, n.tableCopy, n.Path(n.tableCopy), lock);
    SyncFd(dirFd, n.prefix);
    Reached(ReplaceStep::TableSaved, report);
    if (keep && !n.indexCopy.empty()) {
        if (n.oldIndex && newIndex && Present(dirFd, n.index))
            Move(dirFd, n.index, n.Path(n.index), dirFd, n.indexCopy, n.Path(n.indexCopy), lock);
        // The copies stay a pair: a table that had no index leaves no
        // older index copy beside its own.
        else if (!n.oldIndex && ::unlinkat(dirFd, n.indexCopy.c_str(), 0) != 0 && errno != ENOENT)
            ThrowOsError(rc::WriteFailed, "Cannot remove", n.Path(n.indexCopy), errno);
    }
    SyncFd(dirFd, n.prefix);
    Reached(ReplaceStep::IndexSaved, report);
    if (newTable)
        Move(asideFd, n.table, aside + n.table, dirFd, n.table, n.Path(n.table), lock);
    SyncFd(dirFd, n.prefix);
    Reached(ReplaceStep::TableMoved, report);
    if (newIndex)
        Move(asideFd, n.index, aside + n.index, dirFd, n.index, n.Path(n.index), lock);
    SyncFd(dirFd, n.prefix);
    Reached(ReplaceStep::IndexMoved, report);
}

// The names of a table's replacement, from its real path and its lock.
Names NamesOf(const std::string& realTable, const TableLock& lock)
{
    Names n = Names::Of(realTable);
    const std::string index = lock.IndexPath().empty() ? FindProductionIndex(realTable) : lock.IndexPath();
    n.index = index.empty() ? BaseOf(n.table) + ".mdx" : Leaf(index);
    return n;
}

// Finishes or undoes, with the marker held; the caller then removes the
// directory of the new pair. Without a complete plan nothing was moved. With
// one, the run is finished once its first rename was made; until then the
// old table is whole under its name, and another program may have changed
// it since the run died (a dead run holds no lock), so the new pair goes.
void Recover(int dirFd, int asideFd, Names n, TableLock& lock, bool report)
{
    if (!ReadPlan(asideFd, n.Path(n.table), n))
        return;
    CheckAside(asideFd, n.table, n.Path(n.table), n.Path(n.Aside()));
    if (Present(dirFd, n.table) && Present(asideFd, n.table))
        return;
    RollForward(dirFd, asideFd, n, lock, report);
}

} // namespace

const char* ReplaceStepName(ReplaceStep step)
{
    switch (step) {
    case ReplaceStep::MarkerTaken: return "marker taken";
    case ReplaceStep::NewFilesFlushed: return "new files flushed";
    case ReplaceStep::PlanWritten: return "plan written";
    case ReplaceStep::TableSaved: return "table's safety copy made";
    case ReplaceStep::IndexSaved: return "index's safety copy made";
    case ReplaceStep::TableMoved: return "new table in place";
    case ReplaceStep::IndexMoved: return "new index in place";
    case ReplaceStep::AsideRemoved: return "new files' directory removed";
    case ReplaceStep::MarkerRemoved: return "marker removed";
    }
    return "?";
}

void SetReplaceFaultHook(std::function<void(ReplaceStep)> hook)
{
    FaultHook() = std::move(hook);
}

std::string ReplaceMarkerPath(const std::string& tablePath)
{
    return tablePath + kMarkerSuffix;
}

std::string ReplaceAsidePath(const std::string& tablePath)
{
    return tablePath + kAsideSuffix;
}

bool IsSideFileName(const std::string& path)
{
    for (const std::string suffix : {kMarkerSuffix, kAsideSuffix})
        if (path.size() > suffix.size() &&
            ::strcasecmp(path.c_str() + path.size() - suffix.size(), suffix.c_str()) == 0)
            return true;
    return false;
}

std::string RealTablePath(const std::string& path)
{
    // Only a link in the table's own place moves it elsewhere: a linked
    // directory leads to the same directory, and its side names with it.
    struct stat st{};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

ReplaceLeftover InspectReplacement(const std::string& realTablePath)
{
    ReplaceLeftover left;
    Names n = Names::Of(realTablePath);
    const std::string marker = n.Path(n.Marker()), aside = n.Path(n.Aside());
    struct stat ms{}, as{};
    const bool hasMarker = ::lstat(marker.c_str(), &ms) == 0;
    const bool hasAside = ::lstat(aside.c_str(), &as) == 0;
    if (!hasMarker && !hasAside)
        return left;
    try {
        if (hasMarker && !S_ISREG(ms.st_mode))
            Foreign(realTablePath, marker, KindOf(ms.st_mode));
        if (hasAside && !S_ISDIR(as.st_mode))
            Foreign(realTablePath, aside, KindOf(as.st_mode));
        if (hasMarker) {
            Fd f(::open(marker.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (f.fd >= 0 && ::flock(f.fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
                left.kind = ReplaceLeftover::rlInUse;
                return left;
            }
        }
        if (hasAside) {
            Fd a(::open(aside.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (a.fd >= 0) {
                CheckAside(a.fd, n.table, realTablePath, aside);
                Names plan = n;
                if (ReadPlan(a.fd, realTablePath, plan) && !plan.index.empty())
                    left.indexPending = !Present(a.fd, n.table) && Present(a.fd, plan.index);
            }
        }
    } catch (const DbError& e) {
        left.kind = ReplaceLeftover::rlForeign;
        left.reason = e.what();
        return left;
    }
    left.kind = ReplaceLeftover::rlStale;
    return left;
}

bool RecoverReplacement(TableLock& lock)
{
    if (lock.Mode() != LockMode::Exclusive)
        throw DbError(rc::NeedExclAccess, "An interrupted replacement of table " + lock.TablePath() +
                                              " can only be finished with the table for exclusive use");
    const std::string real = lock.TablePath();
    const Names n = NamesOf(real, lock);
    Fd dir(OpenDirectory(DirectoryOf(real)));
    mode_t mode = 0;
    const bool hasMarker = EntryMode(dir.fd, n.Marker(), mode);
    if (hasMarker && !S_ISREG(mode))
        Foreign(real, n.Path(n.Marker()), KindOf(mode));
    int asideFd = OpenAside(dir.fd, n);
    if (!hasMarker && asideFd < 0)
        return false;
    Fd aside(asideFd);
    int markerFd = TakeMarker(dir.fd, n, FileModeFor(DirectoryMode(dir.fd)));
    Fd marker(markerFd);
    if (aside.fd >= 0) {
        Recover(dir.fd, aside.fd, n, lock, true);
        int a = aside.Release();
        RemoveAside(dir.fd, a, n);
        SyncFd(dir.fd, n.prefix);
        Reached(ReplaceStep::AsideRemoved, true);
    }
    markerFd = marker.Release();
    DropMarker(dir.fd, n, markerFd);
    SyncFd(dir.fd, n.prefix);
    Reached(ReplaceStep::MarkerRemoved, true);
    return true;
}

TableLock ExclusiveTableLock(const std::string& realTablePath)
{
    try {
        return TableLock(realTablePath, LockMode::Exclusive);
    } catch (const DbError& e) {
        if (e.Code() != rc::NoSuchTable)
            throw;
        return TableLock::Nothing(realTablePath, LockMode::Exclusive);
    }
}

void FinishLeftReplacement(const std::string& tablePath) noexcept
{
    if (tablePath.empty())
        return;
    try {
        const std::string real = RealTablePath(tablePath);
        if (InspectReplacement(real).kind != ReplaceLeftover::rlStale)
            return;
        TableLock lock = ExclusiveTableLock(real);
        RecoverReplacement(lock);
    } catch (...) {
    }
}

TableReplacement::TableReplacement(TableLock& lock, Options options) : FLock(&lock), FOptions(std::move(options))
{
    if (lock.Mode() != LockMode::Exclusive || !lock.Held())
        throw DbError(rc::NeedExclAccess, "Table " + lock.TablePath() + " must be open for exclusive use to be replaced");
    Begin(false);
}

TableReplacement::TableReplacement(const std::string& tablePath, Options options) : FOptions(std::move(options))
{
    const std::string real = RealTablePath(tablePath);
    FOwnLock = ExclusiveTableLock(real);
    FLock = &FOwnLock;
    // A linked table is replaced where it lies, with the index beside it:
    // an index beside the link alone would stay the old one.
    if (tablePath != real) {
        const std::string beside = FindProductionIndex(tablePath), there = FindProductionIndex(real);
        struct stat a{}, b{};
        if (!beside.empty() && (there.empty() || ::stat(beside.c_str(), &a) != 0 || ::stat(there.c_str(), &b) != 0 ||
                                !SameInode(a, b)))
            throw DbError(rc::SideFileForeign, "Table " + real + " cannot be changed: its index " + beside +
                                                   " is not beside the file the link " + tablePath +
                                                   " leads to; move it there");
    }
    Begin(true);
}

void TableReplacement::Begin(bool mayRecover)
{
    const std::string real = FLock->TablePath();
    Names n = NamesOf(real, *FLock);
    FTable = n.Path(n.table);
    FIndex = n.Path(n.index);
    try {
        FDirFd = OpenDirectory(DirectoryOf(real));
        // Nothing is made while something the engine did not make stands at
        // a side name, or a live run holds the marker.
        const ReplaceLeftover left = InspectReplacement(real);
        if (left.kind == ReplaceLeftover::rlForeign)
            throw DbError(rc::SideFileForeign, left.reason);
        if (left.kind == ReplaceLeftover::rlInUse || (left.kind == ReplaceLeftover::rlStale && !mayRecover))
            throw DbError(rc::TableInUse, "Cannot change table " + FTable + ": it is being replaced by another program");
        // A file that cannot be written (an immutable one) cannot be renamed
        // over either: refused before anything is made.
        if (FLock->Held() && !FLock->TableWritable())
            throw DbError(rc::WriteFailed, "Table " + FTable + " cannot be replaced: it cannot be written");
        // The index that is there must lie where it is replaced.
        mode_t mode = 0;
        if (EntryMode(FDirFd, n.index, mode) && !S_ISREG(mode))
            Foreign(FTable, FIndex, KindOf(mode));
        for (const std::string& ext : {FOptions.tableCopyExt, FOptions.indexCopyExt})
            if (!ext.empty() && (ext.size() != 3 || ext.find('/') != std::string::npos))
                throw DbError(rc::InvalidParam, "Safety copies of table " + FTable + " need three characters");
        // Replacing a copy that another program has open would leave it
        // working on a file no name leads to any more.
        for (const std::string& copy : {CopyName(n.table, FOptions.tableCopyExt), CopyName(n.index, FOptions.indexCopyExt)})
            if (!copy.empty())
                HoldForMove(FDirFd, copy, n.Path(copy), n, *FLock);

        const mode_t dirMode = DirectoryMode(FDirFd);
        FKeepMarker = left.kind == ReplaceLeftover::rlStale;
        FMarkerFd = TakeMarker(FDirFd, n, FileModeFor(dirMode));
        if (left.kind == ReplaceLeftover::rlStale) {
            // A run that died: finished or undone under our marker. Until
            // that is done, a failure leaves its files as they are.
            int asideFd = OpenAside(FDirFd, n);
            if (asideFd >= 0) {
                Fd aside(asideFd);
                Recover(FDirFd, aside.fd, n, *FLock, true);
                asideFd = aside.Release();
                RemoveAside(FDirFd, asideFd, n);
                SyncFd(FDirFd, n.prefix);
            }
            FKeepMarker = false;
        }
        if (::mkdirat(FDirFd, n.Aside().c_str(), 0700) != 0)
            ThrowOsError(rc::WriteFailed, "Cannot create the directory", n.Path(n.Aside()), errno);
        FAsideFd = OpenAside(FDirFd, n);
        if (FAsideFd < 0)
            ThrowOsError(rc::WriteFailed, "Cannot open the directory", n.Path(n.Aside()), ENOENT);
        // With the directory's set-group bit too: the new files then take its group.
        struct stat dirSt{};
        ::fchmod(FAsideFd, dirMode | (::fstat(FDirFd, &dirSt) == 0 ? dirSt.st_mode & S_ISGID : 0));
        Reached(ReplaceStep::MarkerTaken, true);
    } catch (...) {
        Clean();
        throw;
    }
}

TableReplacement::~TableReplacement()
{
    Clean();
}

void TableReplacement::Clean() noexcept
{
    Names n = Names::Of(FTable);
    if (!FCommitted) {
        // Not committed: the new files go; the old pair was never touched.
        for (const std::string& p : {NewTablePath(), NewIndexPath()})
            FLock->UnlockFile(p);
        try {
            if (FAsideFd >= 0)
                RemoveAside(FDirFd, FAsideFd, n);
            // The marker of a dead run we could not deal with stays with its files.
            if (FMarkerFd >= 0 && !FKeepMarker)
                DropMarker(FDirFd, n, FMarkerFd);
        } catch (...) {
        }
    }
    // A committed run that could not end leaves its plan for the next opener.
    for (int* fd : {&FAsideFd, &FMarkerFd, &FDirFd})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

std::string TableReplacement::AsidePathOf(const std::string& leaf) const
{
    return FTable + kAsideSuffix + "/" + leaf;
}

std::string TableReplacement::NewTablePath() const
{
    return AsidePathOf(Leaf(FTable));
}

std::string TableReplacement::NewIndexPath() const
{
    return AsidePathOf(Leaf(FIndex));
}

int TableReplacement::CreateNew(const std::string& leaf)
{
    const std::string path = AsidePathOf(leaf);
    const int fd = ::openat(FAsideFd, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        ThrowOsError(rc::WriteFailed, "Cannot create", path, errno);
    return FLock->LockOpenedFile(fd, path, true);
}

int TableReplacement::CreateNewTable()
{
    return CreateNew(Leaf(FTable));
}

int TableReplacement::CreateNewIndex()
{
    return CreateNew(Leaf(FIndex));
}

// Opens and locks a new file that the caller wrote by its path.
int TableReplacement::HoldNew(const std::string& leaf)
{
    const std::string path = AsidePathOf(leaf);
    Names n = Names::Of(FTable);
    const int fd = HoldForMove(FAsideFd, leaf, path, n, *FLock);
    if (fd < 0)
        throw DbError(rc::InvalidParam, "The new file " + path + " is missing");
    return fd;
}

void TableReplacement::Commit(bool withIndex)
{
    Names n = Names::Of(FTable);
    n.index = Leaf(FIndex);
    n.newIndex = withIndex;
    n.oldTable = Present(FDirFd, n.table);
    n.oldIndex = Present(FDirFd, n.index);
    if (n.oldTable) {
        n.tableCopy = CopyName(n.table, FOptions.tableCopyExt);
        n.indexCopy = withIndex ? CopyName(n.index, FOptions.indexCopyExt) : std::string();
    }

    // The new pair takes the replaced files' mode, group and, where the
    // system permits, owner: another user of the base keeps using them.
    const auto takeOver = [](int newFd, int oldFd) {
        struct stat st{};
        if (oldFd < 0 || ::fstat(oldFd, &st) != 0)
            return;
        if (::fchown(newFd, st.st_uid, st.st_gid) != 0)
            (void)::fchown(newFd, static_cast<uid_t>(-1), st.st_gid);
        ::fchmod(newFd, st.st_mode & 07777); // after the owner: a change of owner clears set-id bits
    };
    const int oldTableFd = FLock->TableFd();
    const int oldIndexFd = FLock->IndexFd() >= 0 ? FLock->IndexFd() : oldTableFd;
    const int tableFd = HoldNew(n.table);
    takeOver(tableFd, oldTableFd);
    SyncFd(tableFd, NewTablePath());
    if (withIndex) {
        const int indexFd = HoldNew(n.index);
        takeOver(indexFd, oldIndexFd);
        SyncFd(indexFd, NewIndexPath());
    }
    SyncFd(FAsideFd, FTable + kAsideSuffix);
    Reached(ReplaceStep::NewFilesFlushed, true);

    const std::string plan = PlanText(n), planPath = AsidePathOf(kPlanName);
    {
        Fd f(::openat(FAsideFd, kPlanName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      FileModeFor(DirectoryMode(FDirFd))));
        if (f.fd < 0)
            ThrowOsError(rc::WriteFailed, "Cannot create", planPath, errno);
        WriteAt(f.fd, plan.data(), plan.size(), 0, planPath);
        SyncFd(f.fd, planPath);
    }
    SyncFd(FAsideFd, FTable + kAsideSuffix);
    FCommitted = true;

    try {
        Reached(ReplaceStep::PlanWritten, true);
        RollForward(FDirFd, FAsideFd, n, *FLock, true);
        RemoveAside(FDirFd, FAsideFd, n);
        SyncFd(FDirFd, n.prefix);
        Reached(ReplaceStep::AsideRemoved, true);
        DropMarker(FDirFd, n, FMarkerFd);
        SyncFd(FDirFd, n.prefix);
        Reached(ReplaceStep::MarkerRemoved, true);
    } catch (...) {
        // Once planned, the replacement is finished: once more, now, and
        // else by whoever opens the table next.
        if (FAsideFd >= 0) {
            RollForward(FDirFd, FAsideFd, n, *FLock, false);
            RemoveAside(FDirFd, FAsideFd, n);
        }
        DropMarker(FDirFd, n, FMarkerFd);
        SyncFd(FDirFd, n.prefix);
    }
}

} // namespace dbase
