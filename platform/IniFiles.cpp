#include "IniFiles.h"

#include "Exception.h"
#include "SysUtils.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

} // namespace

TIniFile::TIniFile(const std::string& fileName) : FFileName(fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    std::string line, section;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';')
            continue;
        if (t[0] == '[') {
            const auto close = t.find(']');
            section = Lower(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            continue;
        }
        const auto eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string k = section + '\n' + Lower(Trim(t.substr(0, eq)));
        // The first of two equal keys counts, as the system's reader does.
        FValues.emplace(k, Trim(t.substr(eq + 1)));
    }
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    const auto it = FValues.find(Lower(section) + '\n' + Lower(key));
    return it == FValues.end() ? defaultValue : it->second;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const
{
    const auto it = FValues.find(Lower(section) + '\n' + Lower(key));
    if (it == FValues.end())
        return defaultValue;
    try {
        return StrToInt(it->second);
    } catch (const Exception&) {
        return defaultValue;
    }
}
