/*
 * Answers registry reads from a text file. RegOpenKey checks that a key's section exists and gives
 * out a number for its full path, RegistryQueryValueEx looks the path up again, and RegCloseKey
 * forgets it. ReadKey reads the file afresh at every open and query, so an edit shows at the next
 * query. The file name, the handle table and the counter are globals without a lock, so calls from
 * several threads must be serialised.
 */
#include "Registry.h"

#include <QDir>
#include <QStandardPaths>

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <strings.h>
#include <vector>

namespace {

std::string gFileName;
std::map<HKEY, std::string> gOpenKeys; // handle -> full key path
// Counts up from a low start, away from the roots at 0x80000000 and above, because RegOpenKey
// takes a root or an open handle in the same parameter.
HKEY gNextHandle = 0x100;

std::string RootName(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    default:
        return {};
    }
}

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

struct Value {
    std::uint32_t type = REG_SZ;
    std::vector<std::uint8_t> bytes;
};

// One or two digits make a byte, and commas or blanks separate them: "f5,0,1c" gives 0xF5, 0x00,
// 0x1C. Three digits in a row or a foreign character give nullopt, while empty text gives an empty
// list, which is a valid value.
std::optional<std::vector<std::uint8_t>> ParseHex(const std::string& text)
{
    std::vector<std::uint8_t> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ',' || std::isspace(static_cast<unsigned char>(text[i]))))
            ++i;
        if (i >= text.size())
            break;
        int v = 0, digits = 0;
        while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) && digits < 2) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            v = v * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
            ++i;
            ++digits;
        }
        if (digits == 0 || (i < text.size() && text[i] != ',' && !std::isspace(static_cast<unsigned char>(text[i]))))
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// Reads the section of one key; nullopt when the file or the key is missing.
std::optional<std::map<std::string, std::string>> ReadKey(const std::string& path)
{
    std::ifstream in(RegistryFileName());
    if (!in)
        return std::nullopt;
    std::optional<std::map<std::string, std::string>> found;
    bool inKey = false;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            inKey = strcasecmp(Trim(line.substr(1, line.size() - 2)).c_str(), path.c_str()) == 0;
            // Created at the header, so a key without values differs from a missing key. A second
            // section for the same key adds to the first.
            if (inKey && !found)
                found.emplace();
            continue;
        }
        const size_t eq = line.find('=');
        // Only the first equals sign splits the line, so a value may contain more of them. A name
        // repeated in the same spelling replaces the earlier value.
        if (inKey && eq != std::string::npos)
            (*found)[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return found;
}

} // namespace

std::string RegistryFileName()
{
    // Worked out at first use and then kept, unless SetRegistryFileName replaces it.
    if (gFileName.empty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        gFileName = QDir(dir).filePath("bibliotheque/registry.ini").toStdString();
    }
    return gFileName;
}

void SetRegistryFileName(const std::string& fileName)
{
    // Open handles hold only their key path, so their next query reads the new file.
    gFileName = fileName;
}

LONG RegOpenKey(HKEY root, const char* subKey, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_HANDLE;
    *result = 0;
    std::string path;
    // An open handle can serve as the root: one for HKEY_CURRENT_USER\Control Panel, opened with
    // Desktop, leads to HKEY_CURRENT_USER\Control Panel\Desktop.
    if (auto it = gOpenKeys.find(root); it != gOpenKeys.end())
        path = it->second;
    else
        path = RootName(root);
    if (path.empty())
        return ERROR_INVALID_HANDLE;
    if (subKey && *subKey) {
        path += '\\';
        path += subKey;
    }
    // A key needs a section header of its own; a section for one of its subkeys does not make it
    // exist.
    if (!ReadKey(path))
        return ERROR_FILE_NOT_FOUND;
    const HKEY handle = gNextHandle++;
    gOpenKeys[handle] = path;
    *result = handle;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    return gOpenKeys.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegistryQueryValueEx(HKEY key, const char* valueName, void*, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* size)
{
    auto it = gOpenKeys.find(key);
    if (it == gOpenKeys.end())
        return ERROR_INVALID_HANDLE;
    const auto values = ReadKey(it->second);
    if (!values)
        return ERROR_FILE_NOT_FOUND;
    std::optional<std::string> text;
    // The map tells upper and lower case apart but this comparison does not. If the file holds
    // both Name and name, the last in map order wins, here name.
    for (const auto& [name, v] : *values)
        if (strcasecmp(name.c_str(), valueName ? valueName : "") == 0)
            text = v;
    if (!text)
        return ERROR_FILE_NOT_FOUND;
    Value value;
    if (text->rfind("hex:", 0) == 0) {
        auto bytes = ParseHex(text->substr(4));
        if (!bytes)
            return ERROR_FILE_NOT_FOUND; // a damaged entry reads as absent
        value.type = REG_BINARY;
        value.bytes = std::move(*bytes);
    } else {
        value.bytes.assign(text->begin(), text->end());
        // The ending zero counts in the size, so the text abc needs 4 bytes.
        value.bytes.push_back(0);
    }
    if (type)
        *type = value.type;
    const auto needed = static_cast<std::uint32_t>(value.bytes.size());
    // Without size a caller can still ask for the type, but a buffer of unknown length is refused.
    if (!size)
        return data ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    // By now the type has been given back, and data stays untouched, so the caller can allocate
    // the reported size and ask again.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value.bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}
