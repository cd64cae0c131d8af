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

using Lines = std::array<std::string, 6>;

// The six lines of a set of the given table, saved on the given day.
Lines DescriptorLines(const std::string& date, const std::string& baseName, const std::string& tablePath,
                      const std::string& descriptorPath);

// Whether the lines name a table file, its own index and the two compressed
// files of a set: a restore writes nowhere else.
bool LinesAreSound(const Lines& lines);

// Windows-1252 on disk, UTF-8 inside; a line is cut at 255 characters.
std::string ToDisk(const std::string& utf8);
std::string FromDisk(const std::string& bytes);

} // namespace backupset
