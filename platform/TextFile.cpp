/*
 * Wraps one C stream per object and moves text through it a line at a time. A Reset or Rewrite
 * must succeed before Readln, Writeln or Close, which otherwise raise 103. Opening reports failure
 * by its result, while later errors go through Fail as exceptions. The end-of-file mark outlives a
 * single Readln, so later calls return empty lines without touching the stream.
 */
#include "TextFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Run-time error numbers of the classic text-file operations.
constexpr int ErrRead = 100, ErrWrite = 101, ErrNotOpen = 103;
} // namespace

TTextFile::~TTextFile()
{
    if (FFile)
        std::fclose(FFile);
}

bool TTextFile::Rewrite(const std::string& fileName)
{
    if (FFile)
        return false;
    FFile = std::fopen(fileName.c_str(), "wb");
    FName = fileName;
    return FFile != nullptr;
}

bool TTextFile::Reset(const std::string& fileName)
{
    if (FFile || fileName.empty())
        return false;
    FFile = std::fopen(fileName.c_str(), "rb");
    FName = fileName;
    FAtEnd = false;
    return FFile != nullptr;
}

bool TTextFile::Reset(int handle, const std::string& fileName)
{
    // An object already open keeps its file; the new handle is then closed by the branch below, so
    // the caller never has to.
    if (FFile || handle < 0 || !(FFile = ::fdopen(handle, "rb"))) {
        if (handle >= 0)
            ::close(handle);
        return false;
    }
    FName = fileName;
    FAtEnd = false;
    return true;
}

bool TTextFile::Rewrite(int handle, const std::string& fileName)
{
    if (FFile || handle < 0 || !(FFile = ::fdopen(handle, "wb"))) {
        if (handle >= 0)
            ::close(handle);
        return false;
    }
    FName = fileName;
    return true;
}

void TTextFile::Fail(int code)
{
    throw EInOutError("I/O error " + std::to_string(code), code);
}

void TTextFile::Writeln(const std::string& text)
{
    if (!FFile)
        Fail(ErrNotOpen);
    const std::string line = text + "\r\n";
    if (std::fwrite(line.data(), 1, line.size(), FFile) != line.size())
        Fail(ErrWrite);
}

std::string TTextFile::Readln()
{
    if (!FFile)
        Fail(ErrNotOpen);
    std::string line;
    while (!FAtEnd) {
        const int c = std::fgetc(FFile);
        if (c == EOF) {
            if (std::ferror(FFile))
                Fail(ErrRead);
            FAtEnd = true;
            break;
        }
        if (c == 26) {
            FAtEnd = true;
            break;
        }
        // The byte after CR is looked at and pushed back unless it is LF: "a\rb" gives "a", then
        // "b".
        if (c == '\r') {
            const int next = std::fgetc(FFile);
            if (next != '\n' && next != EOF)
                std::ungetc(next, FFile);
            break;
        }
        if (line.size() < 255)
            line += static_cast<char>(c);
    }
    return line;
}

void TTextFile::Close()
{
    if (!FFile)
        Fail(ErrNotOpen);
    std::FILE* f = FFile;
    // Cleared before fclose, so a failure raised below leaves the object closed and the destructor
    // does not close the stream twice.
    FFile = nullptr;
    if (std::fclose(f) != 0)
        Fail(ErrWrite);
}

bool FilePresent(const std::string& fileName)
{
    if (fileName.empty())
        return false;
    const int fd = ::open(fileName.c_str(), O_RDWR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
