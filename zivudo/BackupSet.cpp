#include "BackupSet.h"

#include "CodePage.h"
#include "FileUtil.h"
#include "TableReplace.h"
#include "SysUtils.h"

#include <sys/stat.h>

namespace backupset {

std::string ReplaceLast3(const std::string& path, const char* three)
{
    const std::size_t n = CharCount(path);
    if (n <= 3)
        return three;
    // Cut three characters, not three bytes, off a UTF-8 text.
    std::size_t cut = path.size();
    // Each round steps back one byte, then on over continuation bytes (10xxxxxx) to the lead byte.
    // For "/b/élè", 8 bytes long, cut goes 8, 6, 5, 3 and leaves "/b/".
    for (int k = 0; k < 3; ++k) {
        do
            --cut;
        while (cut > 0 && (static_cast<unsigned char>(path[cut]) & 0xC0) == 0x80);
    }
    // A path: never cut, or it would name another file.
    return path.substr(0, cut) + three;
}

Lines DescriptorLines(const std::string& date, const std::string& baseName, const std::string& tablePath,
                      const std::string& descriptorPath)
{
    return {ShortConcat("Sauvegarde effectuée le:", date),
            ShortConcat("Base sauvegardée:", baseName),
            tablePath,
            ReplaceLast3(descriptorPath, "fbd"),
            ReplaceLast3(tablePath, "mdx"),
            ReplaceLast3(descriptorPath, "xdm")};
}

namespace {
// True only when something precedes the tail: "dbf" alone does not end with "dbf". With anyCase
// just the text is folded, so the tail must be given in lower case.
bool EndsWith(const std::string& s, const std::string& tail, bool anyCase)
{
    if (s.size() <= tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = s[s.size() - tail.size() + i];
        if (anyCase && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i])
            return false;
    }
    return true;
}
bool HasControl(const std::string& s)
{
    // Unsigned, because with a signed char the bytes of accented letters would be negative and
    // count as control characters.
    for (unsigned char c : s)
        if (c < 32)
            return true;
    return false;
}
} // namespace

bool LinesAreSound(const Lines& l)
{
    for (int i = 2; i < 6; ++i)
        if (HasControl(l[static_cast<std::size_t>(i)]))
            return false;
    return EndsWith(l[2], "dbf", true) && l[4] == ReplaceLast3(l[2], "mdx") && EndsWith(l[3], "fbd", false) &&
           EndsWith(l[5], "xdm", false);
}

bool DescriptorNameRefused(const std::string& path)
{
    std::string last = path.substr(path.size() < 3 ? 0 : path.size() - 3);
    for (char& c : last)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const char* taken : {"dbf", "mdx", "db_", "md_", "fbd", "xdm"})
        if (last == taken)
            return true;
    for (const char* own : {MarkerSuffix, AsideSuffix})
        if (EndsWith(path, own, false))
            return true;
    return dbase::IsSideFileName(path);
}

std::string ToDisk(const std::string& utf8)
{
    // Windows-1252 uses one byte per character, so cutting the encoded bytes cannot split a
    // character.
    const std::string bytes = dbase::EncodeText(dbase::CodePage::cp1252, ShortString(utf8));
    return bytes.substr(0, MaxLineBytes);
}

std::string FromDisk(const std::string& bytes)
{
    return dbase::DecodeText(dbase::CodePage::cp1252, bytes);
}

std::string PathToDisk(const std::string& path)
{
    return path;
}

std::string PathFromDisk(const std::string& bytes)
{
    if (IsValidUtf8(bytes))
        return bytes;
    // The table may be gone (that is what a restore is for): its directory
    // tells as well whether the line holds the file system's own bytes.
    struct stat st;
    // lstat also accepts a link whose target is gone. The directory is consulted only for a line
    // containing "/", so a bare word is not accepted on that ground.
    if (!bytes.empty() && (::lstat(bytes.c_str(), &st) == 0 || (bytes.find('/') != std::string::npos &&
                                                                 ::stat(dbase::DirectoryOf(bytes).c_str(), &st) == 0)))
        return bytes;
    return FromDisk(bytes);
}

std::string LineToDisk(std::size_t i, const std::string& text)
{
    return i < 2 ? ToDisk(text) : PathToDisk(text);
}

std::string LineFromDisk(std::size_t i, const std::string& bytes)
{
    return i < 2 ? FromDisk(bytes) : PathFromDisk(bytes);
}

// Strict check, on which PathFromDisk relies to tell old lines apart. In Windows-1252 "école"
// starts with E9, which announces three bytes, but the next byte, 63, is no continuation, so the
// answer is false. An empty text is valid.
bool IsValidUtf8(const std::string& bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        char32_t c, min;
        // The lead byte gives the length, its payload bits and the smallest value that needs that
        // length. C3 A9 gives (3 << 6) | 0x29 = 0xE9, which is accepted; C0 AF gives 0x2F, below
        // 0x80, and is refused as overlong.
        if ((b & 0xE0) == 0xC0) {
            len = 2, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, c = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + len > bytes.size())
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto n = static_cast<unsigned char>(bytes[i + k]);
            if ((n & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (n & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        if (c < min || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return false;
        i += len;
    }
    return true;
}

} // namespace backupset
