#pragma once
// POSIX file helpers of the engine: whole reads and writes that retry, and
// flushing a directory so that renames in it are durable.
#include <cstdint>
#include <string>

namespace dbase {

// Reads exactly size bytes at offset; false on a short read (errno 0) or an error.
bool ReadAt(int fd, void* buf, std::size_t size, std::uint64_t offset);
// Writes all bytes at offset; throws DbError(WriteFailed) naming path.
void WriteAt(int fd, const void* buf, std::size_t size, std::uint64_t offset, const std::string& path);
void SyncFile(int fd, const std::string& path);
void SyncDirectoryOf(const std::string& path);
bool FileExists(const std::string& path);
std::uint64_t FileSizeOf(int fd, const std::string& path);
std::string DirectoryOf(const std::string& path);
std::string FileNameOf(const std::string& path);

} // namespace dbase
