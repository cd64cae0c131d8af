/*
 * Builds the tables and scratch library the tests work on, and moves whole files between disk and
 * memory so that states compare byte by byte. A test makes a table, reads it with its index as a
 * Pair, and later writes that Pair back or compares it with a fresh read. Home keeps its
 * environment variable set for its own lifetime, so it has to outlive the work done on its
 * directories.
 */
#include "TestBase.h"

#include "Unit1.h"

#include "TableCreator.h"
#include "TableReplace.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace testbase {

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteAll(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

void MakeBooks(const std::string& path, int n, unsigned seed)
{
    dbase::TableCreator t(path, {{"TITRE", 'C', 40, 0}, {"AUTEUR", 'C', 20, 0}, {"NUMERO", 'N', 8, 0}}, 0x03,
                          {{"NUMERO", "NUMERO"}, {"TITRE", "UPPER(TITRE)"}});
    std::mt19937 rng(seed);
    // The generator's sequence is fixed by the C++ standard, so a seed gives the same values on
    // each run; the braces draw the title's number before NUMERO's.
    for (int i = 0; i < n; ++i)
        t.Append({"Titre " + std::to_string(rng() % 1000), "Auteur " + std::to_string(seed),
                  std::to_string(rng() % 100000)},
                 i % 17 == 3);
    t.Finish();
}

void MakePupils(const std::string& path, int n)
{
    dbase::TableCreator t(path, {{"NOM", 'C', 20, 0}, {"PRENOM", 'C', 20, 0}, {"CLASSE", 'C', 5, 0}}, 0x03,
                          {{"NOM", "UPPER(NOM)"}});
    // With n = 10 the names are numbered 0, 7, 4, 1, 8 and so on, unsorted but without repeats; an
    // n divisible by 7 repeats names.
    for (int i = 0; i < n; ++i)
        t.Append({"Nom " + std::to_string(i * 7 % n), "Prenom", "6e A"});
    t.Finish();
}

Pair ReadPair(const fs::path& table, const fs::path& index)
{
    return {fs::exists(table) ? ReadAll(table) : std::string(), fs::exists(index) ? ReadAll(index) : std::string()};
}

void WritePair(const fs::path& table, const fs::path& index, const Pair& pair)
{
    // Both files go first, so an empty text leaves its file absent instead of keeping the earlier
    // one.
    fs::remove(table);
    fs::remove(index);
    if (!pair.table.empty())
        WriteAll(table, pair.table);
    if (!pair.index.empty())
        WriteAll(index, pair.index);
}

std::vector<std::string> Leftovers(const fs::path& dir)
{
    std::vector<std::string> found;
    // The ends of the engine's side names of any table.
    const std::string replaceMarker = dbase::ReplaceMarkerPath(""), aside = dbase::ReplaceAsidePath("");
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.find(".zivmark") != std::string::npos || n.find(".zivnew") != std::string::npos ||
            n.find(".tmp-") != std::string::npos || n.find(replaceMarker) != std::string::npos ||
            n.find(aside) != std::string::npos)
            found.push_back(n);
    }
    return found;
}

Home::Home()
{
    home = FDir.Path();
    base = home / "demo";
    sets = home / "sauve";
    fs::create_directories(base);
    fs::create_directories(sets);
    setenv("QIRSYST_HOME", home.c_str(), 1);
}

Home::~Home()
{
    unsetenv("QIRSYST_HOME");
    // The scratch directory's own clean-up removes files only.
    fs::remove_all(home);
}

void DestroyForm1()
{
    // Both pointers end up null, so a second call with no window open does nothing.
    delete Form1;
    Form1 = nullptr;
    delete fond;
    fond = nullptr;
}

} // namespace testbase
