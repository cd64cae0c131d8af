#pragma once
// TIniFile: reads values of a Windows INI text file ("[Section]" lines and
// "key=value" lines; names compared without regard to letter case). A
// missing file, section or key gives the default.
#include <map>
#include <string>

class TIniFile {
public:
    explicit TIniFile(const std::string& fileName);
    const std::string& FileName() const { return FFileName; }
    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // The value converted as a whole; the default when missing or not an integer.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;

private:
    std::string FFileName;
    std::map<std::string, std::string> FValues; // "section\nkey" in lower case
};
