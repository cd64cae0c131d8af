#pragma once
// The lock of a table: its file and its production index (when there is
// one), each locked with flock and an open-file-description record lock over
// the whole file, so that other programs see it whichever kind they test.
// Taking it throws DbError TableInUse naming the file held elsewhere, or
// NoSuchTable when the table is missing. Released on destruction.
#include <string>
#include <sys/types.h>
#include <vector>

namespace dbase {

enum class LockMode { Shared, Exclusive };

class TableLock {
public:
    TableLock() = default; // holds nothing
    TableLock(const std::string& tablePath, LockMode mode);
    // A lock in that mode for a table whose name holds nothing yet: it
    // holds the files locked into it later.
    static TableLock Nothing(const std::string& tablePath, LockMode mode);
    ~TableLock();
    TableLock(TableLock&& other) noexcept;
    TableLock& operator=(TableLock&& other) noexcept;
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    bool Held() const { return !FFiles.empty(); }
    void Release();
    LockMode Mode() const { return FMode; }
    const std::string& TablePath() const { return FTablePath; }
    // The production index locked with the table, empty when there was none.
    const std::string& IndexPath() const { return FIndexPath; }

    // Descriptors of the files now under the table's and the index's names
    // (-1 when not held); owned by the lock.
    int TableFd() const;
    int IndexFd() const;
    // Whether that file could be opened for writing; the table counts as
    // writable only when its index (if any) is not immutable either. On
    // media that cannot be written, an exclusive lock takes the read form of
    // the record lock.
    bool TableWritable() const;
    bool IndexWritable() const;

    // Locks a further file in the same mode and keeps it while the lock is
    // held: a file about to be renamed in under the table's or the index's
    // name. A file already held is not locked again. Returns its descriptor.
    int LockFile(const std::string& path);
    // The same for a new file, created here (it must not exist).
    int CreateLockedFile(const std::string& path, mode_t mode);
    // The same for a file the caller opened (without following links);
    // the lock owns fd from here on, also when it throws.
    int LockOpenedFile(int fd, const std::string& path, bool writable, bool fixed = false);
    // Renames a held file; a held file it replaces is released. Afterwards
    // TableFd()/IndexFd() follow whatever file is under those names.
    void Rename(const std::string& from, const std::string& to);
    // Records a rename the caller made of a held file.
    void Moved(const std::string& from, const std::string& to);
    // Releases a further file (one whose creation is being undone).
    void UnlockFile(const std::string& path);

private:
    struct File {
        std::string path;
        int fd = -1;
        bool writable = false;
        bool fixed = false; // refused with EPERM: not renamed over either
    };
    const File* Find(const std::string& path) const;
    int Hold(int fd, const std::string& path, bool writable, bool fixed = false);

    LockMode FMode = LockMode::Shared;
    std::string FTablePath;
    std::string FIndexPath;
    std::vector<File> FFiles;
};

// The production index beside a table: same base name, extension .mdx in
// either letter case. Empty when there is none.
std::string FindProductionIndex(const std::string& tablePath);

} // namespace dbase
