#include "BackupSet.h"

#include "CodePage.h"
#include "SysUtils.h"

namespace backupset {

std::string ReplaceLast3(const std::string& path, const char* three)
{
    const std::size_t n = CharCount(path);
    if (n <= 3)
        return three;
    // Cut three characters, not three bytes, off a UTF-8 text.
    std::size_t cut = path.size();
    for (int k = 0; k < 3; ++k) {
        do
            --cut;
        while (cut > 0 && (static_cast<unsigned char>(path[cut]) & 0xC0) == 0x80);
    }
    return ShortConcat(path.substr(0, cut), three);
}

Lines DescriptorLines(const std::string& date, const std::string& baseName, const std::string& tablePath,
                      const std::string& descriptorPath)
{
    return {ShortConcat("Sauvegarde effectuée le:", date),
            ShortConcat("Base sauvegardée:", baseName),
            ShortString(tablePath),
            ReplaceLast3(descriptorPath, "fbd"),
            ReplaceLast3(tablePath, "mdx"),
            ReplaceLast3(descriptorPath, "xdm")};
}

namespace {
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

std::string ToDisk(const std::string& utf8)
{
    const std::string bytes = dbase::EncodeText(dbase::CodePage::cp1252, ShortString(utf8));
    return bytes.substr(0, 255);
}

std::string FromDisk(const std::string& bytes)
{
    return dbase::DecodeText(dbase::CodePage::cp1252, bytes);
}

} // namespace backupset
