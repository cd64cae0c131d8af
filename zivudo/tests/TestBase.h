#pragma once
// What the program's tests share: a scratch home for the product library
// with a base and a set directory in it, small real tables, whole-file reads
// and writes, and the names a run leaves behind.
#include "TestFiles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testbase {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p);
void WriteAll(const fs::path& p, const std::string& bytes);

// A books table of n records (NUMERO and UPPER(TITRE) tags) with its
// index; different seeds give different records.
void MakeBooks(const std::string& path, int n, unsigned seed);
// A pupils table with an index of its own fields (UPPER(NOM)).
void MakePupils(const std::string& path, int n);

// A table file and its index as they stand on disk; empty texts for a
// missing file, so that "absent" compares too.
struct Pair {
    std::string table, index;
    bool operator==(const Pair&) const = default;
};
Pair ReadPair(const fs::path& table, const fs::path& index);
void WritePair(const fs::path& table, const fs::path& index, const Pair& pair);

// Names that a killed or failed run of the program leaves in a directory:
// markers, aside directories, the compression component's temporary files.
std::vector<std::string> Leftovers(const fs::path& dir);

// Ends the program's window as the program's end does: Form1 and the
// background picture go.
void DestroyForm1();

// The library's home in a scratch directory (QIRSYST_HOME), with the
// demo base directory and a directory for the sets.
class Home {
public:
    Home();
    ~Home();
    fs::path home, base, sets;

private:
    TempDir FDir;
};

} // namespace testbase
