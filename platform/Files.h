#pragma once
// Files by name and by handle, over POSIX file descriptors. Handles are
// always greater than 0 (0 means "not open" to the callers); counts are
// negative on failure.
#include <cstdint>
#include <string>
#include <string_view>

#include "Stream.h"   // fmOpenRead and the other open modes

// Opens an existing file; a handle, negative on failure.
int FileOpen(const std::string& FileName, unsigned short Mode);
// Creates the file or empties an existing one, for writing; negative on failure.
int FileCreate(const std::string& FileName);
bool DeleteFile(const std::string& FileName);
bool RenameFile(const std::string& OldName, const std::string& NewName);
bool FileExists(const std::string& FileName);
// Length in bytes of the named file; negative when it cannot be reached or
// is not a plain file.
std::int64_t FileLengthByName(const std::string& FileName);
// True when both names reach the same existing file.
bool SameFile(const std::string& A, const std::string& B);

// Creates a new empty file beside Near (same directory), named after it,
// with the permissions a created file gets; stores its name in TempName.
int FileCreateTemp(const std::string& Near, std::string& TempName);
// The name FileCreateTemp gives: Near, this suffix, then that many letters or digits.
constexpr std::string_view TempNameSuffix = ".tmp-";
constexpr std::size_t TempNameLetters = 6;
// Pushes written data to the disk; false on failure.
bool FileFlush(int Handle);

constexpr int HFILE_ERROR = -1;

// Reads Count bytes (fewer only at the end of the file); -1 on failure.
std::int32_t _hread(int Handle, void* Buffer, std::int32_t Count);
// Writes Count bytes; the count written, -1 on failure.
std::int32_t _hwrite(int Handle, const void* Buffer, std::int32_t Count);
// Moves to Offset from Origin (0 start, 1 current, 2 end); the new position, -1 on failure.
std::int32_t _llseek(int Handle, std::int32_t Offset, int Origin);
int _lclose(int Handle);
