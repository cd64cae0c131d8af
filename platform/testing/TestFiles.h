#pragma once
// Scratch directories and whole-file reads and writes for the tests.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }

private:
    std::string FPath;
};

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::string> DirectoryEntries(const std::string& dir);
// Everything under a directory, by path relative to it, without following
// links: a file's bytes, a link's target after "-> ", a directory's "<dir>".
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> TreeContents(const std::string& dir);
