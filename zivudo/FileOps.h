#pragma once
// The file steps of a backup and a restore. Each failure raises the
// platform's I/O exception with the classic error number (2 not found,
// 5 access denied, else the system's own number).
#include <string>

namespace backupset {

[[noreturn]] void RaiseIO(int err);

// Whether anything stands under the name (a file, a directory, a link).
bool Exists(const std::string& path);
// Whether it is a plain file.
bool IsPlainFile(const std::string& path);
// Renames over whatever file holds the new name.
void Rename(const std::string& from, const std::string& to);
// Removes a file; nothing to do when it is not there.
void Remove(const std::string& path);
// Pushes a written file, or the entries of a directory, to the disk.
void Flush(const std::string& path);
void FlushDirectoryOf(const std::string& path);
// Creates a directory of the program's own; false when the place cannot hold one.
bool MakeDirectory(const std::string& path);
// Removes a directory of the program's own with every file in it; nothing
// to do when it is not there. Never followed through a link, and only
// regular files in it are removed.
void RemoveDirectory(const std::string& path);

// The modes of what the program makes beside a file, from the read, write
// (and search, and set-group) bits of the file's directory: whoever may
// write there may finish or undo what it holds.
unsigned SideFileMode(const std::string& path);
unsigned SideDirectoryMode(const std::string& path);

// The path with the links of its last part followed to the file they name
// (the directories on the way are left as written).
std::string ResolveLinks(const std::string& path);

// A descriptor closed when it goes.
struct TFd {
    explicit TFd(int f = -1) : fd(f) {}
    ~TFd();
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int fd;
};

} // namespace backupset
