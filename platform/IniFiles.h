#pragma once
// TIniFile: values of a Windows INI text file ("[Section]" lines and
// "key=value" lines; names compared without regard to letter case). A
// missing file, section or key gives the default when read. A write goes
// to the file at once, every other line of it staying as it was, and
// replaces the file whole: a reader sees the old file or the new one.
#include <map>
#include <string>
#include <utility>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(const std::string& fileName);
    const std::string& FileName() const { return FFileName; }
    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // The value converted as a whole; the default when missing or not an integer.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;

    // Sets the key's value: on its line where the key stands (the first
    // one, which is the one read), else on a new line at the end of the
    // section, else in a new section at the end of the file. A value that
    // begins or ends with a blank or a quote is written in double quotes,
    // which reading drops. Raises Exception when the file cannot be
    // written, or when the section or key would read back as something else
    // (a line break, "=" in the key, an empty name) or the value holds a
    // line break; the file is then as it was.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Several keys of one section, in one replacement of the file: a
    // reader never sees some of them changed and not the others.
    void WriteStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values);

private:
    void Parse(const std::string& text);
    std::string FFileName;
    std::map<std::string, std::string> FValues; // "section\nkey" in lower case
};
