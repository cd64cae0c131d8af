#include "IniFiles.h"

#include "Exception.h"
#include "Files.h"
#include "SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

bool IsQuote(char c) { return c == '"' || c == '\''; }

// The system's reader drops one pair of quotes around a value, so that a
// value can begin or end with a blank.
std::string Unquoted(const std::string& v)
{
    if (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// What one line of the file is, as reading and writing both see it.
struct TIniLine {
    enum TKind { ilOther, ilSection, ilKey } Kind = ilOther;
    std::string Name;  // lower case: the section's or the key's
    std::string Value; // a key's
};

TIniLine Classify(const std::string& line)
{
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';')
        return {};
    if (t[0] == '[') {
        const auto close = t.find(']');
        return {TIniLine::ilSection, Lower(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1))), {}};
    }
    const auto eq = t.find('=');
    if (eq == std::string::npos)
        return {};
    return {TIniLine::ilKey, Lower(Trim(t.substr(0, eq))), Unquoted(Trim(t.substr(eq + 1)))};
}

// How a value is stored: in double quotes when reading would otherwise
// change it (blanks around it, or quotes of its own around it).
std::string Stored(const std::string& value)
{
    return Trim(value) == value && Unquoted(value) == value ? value : "\"" + value + "\"";
}

// The file's lines, each with its line end ("\n", "\r\n"; none for a last
// line without one).
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto nl = text.find('\n', start);
        const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string WithoutEnd(const std::string& line)
{
    std::size_t n = line.size();
    if (n > 0 && line[n - 1] == '\n')
        --n;
    if (n > 0 && line[n - 1] == '\r')
        --n;
    return line.substr(0, n);
}

// The file's whole text: empty when there is no file yet; false when it is
// there but cannot be read whole (not a plain file, no right to read, a read
// error), so that a write never replaces keys it could not read. A file that
// is there gives its permissions in mode.
bool ReadText(const std::string& fileName, std::string& text, std::optional<mode_t>& mode)
{
    text.clear();
    mode.reset();
    // Not blocking: a pipe under the name must not hang the program.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st{};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok)
        mode = st.st_mode & 07777;
    char buffer[4096];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

// Empty when the file cannot be read (missing, or not a plain file).
std::string ReadWhole(const std::string& fileName)
{
    std::string text;
    std::optional<mode_t> mode;
    return ReadText(fileName, text, mode) ? text : std::string();
}

bool Breaks(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Whether the lines written for the section and the key read back as them.
bool ReadsBack(const std::string& section, const std::string& key, const std::string& value)
{
    if (Breaks(section) || Breaks(key) || Breaks(value))
        return false;
    const TIniLine s = Classify("[" + section + "]");
    const TIniLine k = Classify(key + "=" + Stored(value));
    return s.Kind == TIniLine::ilSection && s.Name == Lower(Trim(section)) && !s.Name.empty() &&
           k.Kind == TIniLine::ilKey && k.Name == Lower(Trim(key)) && !k.Name.empty() && k.Value == value;
}

bool HasEnd(const std::string& line) { return !line.empty() && line.back() == '\n'; }

// Where a key of the section goes: on its line (the first one in a section
// of that name), else after the last line that is not blank of the first
// section of that name; npos with neither.
struct TPlace {
    std::size_t Line = std::string::npos;
    bool Replace = false;
};

TPlace PlaceOf(const std::vector<std::string>& lines, const std::string& section, const std::string& key)
{
    TPlace end;
    bool inside = false, first = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TIniLine l = Classify(lines[i]);
        if (l.Kind == TIniLine::ilSection) {
            inside = l.Name == section;
            first = inside && end.Line == std::string::npos;
            if (first)
                end.Line = i + 1;
        } else if (inside && l.Kind == TIniLine::ilKey && l.Name == key) {
            return {i, true};
        } else if (first && !Trim(lines[i]).empty()) {
            end.Line = i + 1;
        }
    }
    return end;
}

// The text with each key set in the section.
std::string WithValues(const std::string& text, const std::string& section,
                       const std::vector<std::pair<std::string, std::string>>& values)
{
    std::vector<std::string> lines = SplitLines(text);
    // New lines end the way the file's first line does.
    const std::string eol = !lines.empty() && WithoutEnd(lines[0]) + "\r\n" == lines[0] ? "\r\n" : "\n";
    for (const auto& [key, value] : values) {
        const std::string line = key + "=" + Stored(value);
        const TPlace place = PlaceOf(lines, Lower(Trim(section)), Lower(Trim(key)));
        if (place.Replace) {
            lines[place.Line] = line + lines[place.Line].substr(WithoutEnd(lines[place.Line]).size());
            continue;
        }
        const std::size_t at = place.Line == std::string::npos ? lines.size() : place.Line;
        if (at > 0 && !HasEnd(lines[at - 1]))
            lines[at - 1] += eol;
        std::vector<std::string> added;
        if (place.Line == std::string::npos)
            added.push_back("[" + section + "]" + eol);
        added.push_back(line + eol);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    }
    std::string out;
    for (const std::string& l : lines)
        out += l;
    return out;
}

} // namespace

TIniFile::TIniFile(const std::string& fileName) : FFileName(fileName)
{
    Parse(ReadWhole(fileName));
}

void TIniFile::Parse(const std::string& text)
{
    FValues.clear();
    std::string section;
    for (const std::string& line : SplitLines(text)) {
        const TIniLine l = Classify(line);
        if (l.Kind == TIniLine::ilSection)
            section = l.Name;
        else if (l.Kind == TIniLine::ilKey)
            // The first of two equal keys counts, as the system's reader does.
            FValues.emplace(section + '\n' + l.Name, l.Value);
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

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    WriteStrings(section, {{key, value}});
}

void TIniFile::WriteStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values)
{
    const std::string failure = "Cannot write the settings file " + FFileName;
    for (const auto& [key, value] : values)
        if (!ReadsBack(section, key, value))
            throw Exception(failure);
    // From the file as it is now, so that what others wrote since it was
    // read stays.
    std::string now;
    std::optional<mode_t> mode;
    if (!ReadText(FFileName, now, mode))
        throw Exception(failure);
    const std::string text = WithValues(now, section, values);
    std::string temp;
    const int h = FileCreateTemp(FFileName, temp);
    if (h < 0)
        throw Exception(failure);
    // A file that was there keeps its permissions.
    if (mode)
        ::fchmod(h, *mode);
    const bool written = _hwrite(h, text.data(), static_cast<std::int32_t>(text.size())) ==
                         static_cast<std::int32_t>(text.size());
    const bool flushed = written && FileFlush(h);
    const bool closed = _lclose(h) == 0;
    if (!flushed || !closed || !RenameFile(temp, FFileName)) {
        DeleteFile(temp);
        throw Exception(failure);
    }
    Parse(text);
}
