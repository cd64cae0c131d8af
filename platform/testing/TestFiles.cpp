/*
 * Gives tests a scratch directory that lives as long as its TempDir object, plus helpers to write
 * files and to read back files, listings and whole trees. Listings are sorted, since the file
 * system returns entries in no fixed order, so results can be compared directly. TreeContents
 * reads regular files through ReadFileBytes and stands short texts in for other entries.
 */
#include "TestFiles.h"

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/dbase-test-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer with its own
    // closing zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!::mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    FPath = buf.data();
}

TempDir::~TempDir()
{
    // Links are removed, not followed.
    std::error_code ec;
    // The error_code form does not throw on file system errors, which matters in a destructor.
    std::filesystem::remove_all(FPath, ec);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> DirectoryEntries(const std::string& dir)
{
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list, the same as an empty one.
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> TreeContents(const std::string& dir)
{
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
    namespace fs = std::filesystem;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = fs::relative(e.path(), dir).string();
        // symlink_status describes the link itself; plain status would report its target, and the
        // link branch would never be taken.
        const auto st = e.symlink_status();
        std::string text;
        if (fs::is_symlink(st))
            text = "-> " + fs::read_symlink(e.path()).string();
        else if (fs::is_directory(st))
            text = "<dir>";
        else if (fs::is_regular_file(st)) {
            out.emplace_back(rel, ReadFileBytes(e.path().string()));
            continue;
        } else
            text = "<other>";
        out.emplace_back(rel, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // Pairs sort by path first, then by bytes.
    std::sort(out.begin(), out.end());
    return out;
}
