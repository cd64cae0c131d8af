/*
 * Takes an operation on a file from locking its marker to swapping in the new files. Take settles
 * a leftover and gets the lock, MakeAside and CreateAside prepare the new files, and Commit
 * flushes them, records the swap and runs it. FTaken, FPrepared and FCommitted tell the destructor
 * whether to undo the work or leave it for the next run. Take must come before Commit, which uses
 * the marker it creates.
 */
#include "OperationSite.h"

#include "BackupSet.h"
#include "FileOps.h"
#include "FileUtil.h"
#include "Refusal.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backupset {

namespace {

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file of our own pushed to the disk, opened without following a link.
void FlushOwn(const std::string& path)
{
    TFd f(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (f.fd < 0)
        RaiseIO(errno);
    // Some file systems cannot flush a directory; their entries are safe as they are.
    if (::fsync(f.fd) != 0 && errno != EINVAL)
        RaiseIO(errno);
}

} // namespace

TOperationSite::TOperationSite(const std::string& path, const std::string& markerPath)
    : FPath(path), FMarkerPath(markerPath), FAside(path + AsideSuffix)
{
}

void TOperationSite::Take(const char* inUse, const std::function<void(const std::string& record)>& finish)
{
    // Two rounds at most: round 0 may settle a leftover and release its marker, and round 1 takes
    // a new one and stops. A marker that cannot be made also ends the loop without an error, so
    // Held, not a normal return, tells whether we have the lock.
    for (int round = 0;; ++round) {
        FMarker = std::make_unique<TOperationMarker>(FMarkerPath);
        if (FMarker->State() == TOperationMarker::msInUse)
            throw ERefused(inUse);
        if (FMarker->State() == TOperationMarker::msForeign)
            throw ERefused(NotOursReason(FMarkerPath, IsDirectory(FMarkerPath)));
        if (FMarker->State() != TOperationMarker::msHeld || round > 0)
            break;
        const std::string record = FMarker->Record();
        if (record.empty() && !Exists(FAside))
            break;
        try {
            CheckAside();
            if (record.empty())
                RemoveAside();
            else
                finish(record);
        } catch (...) {
            // A marker that records nothing to finish is no leftover of
            // ours: it does not stay behind a refusal.
            if (record.empty())
                FMarker->Release();
            // With a record, the marker file stays: FTaken is still false, so destruction only
            // closes its descriptor and the next run finds the record again.
            throw;
        }
        // Our own operation starts from a fresh marker.
        FMarker->Release();
    }
    FTaken = true;
}

TOperationSite::~TOperationSite()
{
    // Not taken: a leftover we could not deal with stays as it was.
    if (!FTaken || FCommitted)
        return;
    // The directory goes while the marker is still locked, so that no other run takes the site in
    // between. Exceptions stop here because a destructor must not throw.
    try {
        if (FPrepared)
            RemoveAside();
        FMarker->Release();
    } catch (...) {
    }
}

void TOperationSite::ReleaseMarker()
{
    if (FMarker)
        FMarker->Release();
}

bool TOperationSite::MakeAside()
{
    if (::mkdir(FAside.c_str(), 0700) != 0)
        return false;
    // Set as soon as the directory exists, so that the destructor removes it even when the open or
    // the mode change below fails.
    FPrepared = true;
    TFd d(::open(FAside.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (d.fd < 0 || ::fchmod(d.fd, SideDirectoryMode(FAside)) != 0)
        return false;
    return true;
}

std::string TOperationSite::Aside(const std::string& finalPath) const
{
    return FAside + "/" + dbase::FileNameOf(finalPath);
}

int TOperationSite::CreateAside(const std::string& finalPath) const
{
    return ::open(Aside(finalPath).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int TOperationSite::OpenAside() const
{
    struct stat st;
    if (::lstat(FAside.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return -1;
        RaiseIO(errno);
    }
    if (!S_ISDIR(st.st_mode))
        throw ERefused(NotOursReason(FAside, false));
    const int fd = ::open(FAside.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return -1;
        if (errno == ELOOP || errno == ENOTDIR)
            throw ERefused(NotOursReason(FAside, false));
        RaiseIO(errno);
    }
    return fd;
}

bool TOperationSite::CheckAside() const
{
    const int fd = OpenAside();
    if (fd < 0)
        return false;
    // On success the stream owns fd and closedir closes it; only a failed fdopendir leaves it to
    // be closed by hand.
    DIR* d = ::fdopendir(fd);
    if (!d) {
        const int err = errno;
        ::close(fd);
        RaiseIO(err);
    }
    std::string foreign;
    bool foreignDirectory = false;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        struct stat st;
        if (::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(st.st_mode) || (FOwnName && !FOwnName(n))) {
            foreign = FAside + "/" + n;
            foreignDirectory = S_ISDIR(st.st_mode);
            break;
        }
    }
    ::closedir(d);
    if (!foreign.empty())
        throw ERefused(NotOursReason(foreign, foreignDirectory));
    return true;
}

void TOperationSite::RemoveAside() const
{
    if (CheckAside())
        RemoveDirectory(FAside);
}

void TOperationSite::MoveIn(const std::string& finalPath) const
{
    const std::string from = Aside(finalPath);
    struct stat st;
    // A file no longer aside has been moved already: after a crash between two renames, the next
    // pass skips the first file and moves the rest.
    if (::lstat(from.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return;
        RaiseIO(errno);
    }
    if (!S_ISREG(st.st_mode))
        throw ERefused(NotOursReason(from, S_ISDIR(st.st_mode)));
    Rename(from, finalPath);
}

void TOperationSite::Commit(const std::vector<std::string>& newFiles, const std::string& record, TStep written,
                            TStep removed, const std::function<void()>& swap)
{
    // The files and the directory entries leading to them are flushed before the record that
    // promises them. An exception before FCommitted is set lets the destructor undo the operation;
    // one from Reached(written) or from swap leaves the marker and the files still aside for the
    // next Take to finish.
    CheckAside();
    for (const std::string& f : newFiles)
        FlushOwn(f);
    FlushOwn(FAside);
    FlushDirectoryOf(FAside);
    FMarker->Commit(record);
    FCommitted = true;
    Reached(written);
    swap();
    FMarker->Release();
    Reached(removed);
}

} // namespace backupset
