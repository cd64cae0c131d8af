#pragma once
// The texts of a backup set: names derived from a path, the descriptor's
// lines and the checks a restore makes before it trusts them.
#include <array>
#include <string>

namespace backupset {

// The path without its last three characters, then the three given ones;
// a path of three characters or fewer gives the three alone.
std::string ReplaceLast3(const std::string& path, const char* three);

// The message line break (LF then CR) and the descriptor's line end (CR LF).
inline constexpr const char* MsgBreak = "\n\r";

// Why a table that the library gives no path for is not saved.
inline constexpr const char* PathTooLong = "Chemin de la table trop long (plus de 255 caractères)";

using Lines = std::array<std::string, 6>;

// The six lines of a set of the given table, saved on the given day.
Lines DescriptorLines(const std::string& date, const std::string& baseName, const std::string& tablePath,
                      const std::string& descriptorPath);

// Whether the lines name a table file, its own index and the two compressed
// files of a set: a restore writes nowhere else.
bool LinesAreSound(const Lines& lines);

// What the program keeps beside the files of a running operation: its
// marker (the file's path followed by this) and the directory where the new
// files are written first.
inline constexpr const char* MarkerSuffix = ".zivmark";
inline constexpr const char* AsideSuffix = ".zivnew";

// Whether a backup may not take this name for its descriptor: one that ends
// like a table, an index, a safety copy or a compressed file of a set, like
// the files the program keeps beside an operation while it runs, or like
// the table engine's own files beside a table.
bool DescriptorNameRefused(const std::string& path);

// The longest line a descriptor holds, in bytes: a longer path could not be
// read back whole.
inline constexpr std::size_t MaxLineBytes = 255;

// The descriptor's own words are Windows-1252 on disk, UTF-8 inside; a line
// is cut at 255 characters.
std::string ToDisk(const std::string& utf8);
std::string FromDisk(const std::string& bytes);

// A path is stored as the file system's bytes. Read back, a line that is
// valid UTF-8 is taken as it stands, and so is one that names a file or a
// directory that is there (a directory named in another character set);
// any other is a descriptor of the old system, in Windows-1252.
std::string PathToDisk(const std::string& path);
std::string PathFromDisk(const std::string& bytes);

// The descriptor line i (0 to 5) as stored, and back.
std::string LineToDisk(std::size_t i, const std::string& text);
std::string LineFromDisk(std::size_t i, const std::string& bytes);

bool IsValidUtf8(const std::string& bytes);

} // namespace backupset
