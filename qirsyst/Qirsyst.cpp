#include "Qirsyst.h"

#include "Dialogs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kDemoName = "Base de démonstration";
// The product's version and name: the caption of both programs' windows.
const char* const kVersion = "QIR11";
const char* const kSettingsFile = "qirsyst.ini";

using Section = std::map<std::string, std::string>;

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Keys of one section of an INI file, names compared without case.
Section ReadSection(const std::string& path, const std::string& section)
{
    Section keys;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            inside = close != std::string::npos && Lower(Trim(line.substr(1, close - 1))) == Lower(section);
            continue;
        }
        const auto eq = line.find('=');
        if (inside && eq != std::string::npos)
            keys[Lower(Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
    }
    return keys;
}

std::string SettingsPath() { return qirsyst::SettingsDir() + kSettingsFile; }

struct Base {
    std::string dir; // with a trailing "/"
    std::string name;
};

std::string WithSlash(std::string dir)
{
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

Base CurrentBase()
{
    const Section s = ReadSection(SettingsPath(), "General");
    const auto dir = s.find("base");
    if (dir != s.end() && !dir->second.empty()) {
        const auto name = s.find("nom");
        return {WithSlash(dir->second), name != s.end() ? name->second : fs::path(dir->second).filename().string()};
    }
    return {qirsyst::SettingsDir() + "demo/", kDemoName};
}

void Put(const std::string& text, TQirText& out) { ToQirText(text, out); }

// A path too long for the area is given as an empty text, which names no
// file: cut, it would name another one.
void PutPath(const std::string& path, TQirText& out) { ToQirText(path.size() <= 255 ? path : std::string(), out); }

// A colour of the settings file named by the caller, in the settings directory.
TColor Colour(const TQirText& iniName, const char* key, TColor fallback)
{
    const Section s = ReadSection(qirsyst::SettingsDir() + FromQirText(iniName), "General");
    const auto it = s.find(key);
    if (it == s.end())
        return fallback;
    try {
        return static_cast<TColor>(std::stol(it->second));
    } catch (...) {
        return fallback;
    }
}

} // namespace

void ToQirText(const std::string& text, TQirText& out)
{
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    out[0] = static_cast<std::uint8_t>(n);
    std::copy_n(text.data(), n, reinterpret_cast<char*>(out + 1));
}

std::string FromQirText(const TQirText& text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

namespace qirsyst {

std::string SettingsDir()
{
    if (const char* home = std::getenv("QIRSYST_HOME"); home && *home)
        return WithSlash(home);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return WithSlash(data) + "qirsyst/";
    const char* user = std::getenv("HOME");
    return WithSlash(user ? user : ".") + ".local/share/qirsyst/";
}

void SetCurrentBase(const std::string& dir, const std::string& name)
{
    std::error_code ec;
    fs::create_directories(SettingsDir(), ec);
    // Other sections and keys of the file stay as they were.
    std::vector<std::string> lines;
    {
        std::ifstream in(SettingsPath(), std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
    }
    std::vector<std::string> out;
    bool inGeneral = false, written = false;
    auto writeKeys = [&] {
        out.push_back("base=" + dir);
        out.push_back("nom=" + name);
        written = true;
    };
    for (const std::string& raw : lines) {
        const std::string line = Trim(raw);
        if (!line.empty() && line.front() == '[') {
            if (inGeneral && !written)
                writeKeys();
            inGeneral = Lower(line) == "[general]";
            out.push_back(raw);
            continue;
        }
        const std::string key = Lower(Trim(line.substr(0, line.find('='))));
        if (inGeneral && (key == "base" || key == "nom"))
            continue;
        out.push_back(raw);
    }
    if (inGeneral && !written)
        writeKeys();
    if (!written) {
        out.push_back("[General]");
        writeKeys();
    }
    const std::string tmp = SettingsPath() + ".new";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        for (const std::string& l : out)
            f << l << '\n';
        if (!f.flush())
            return;
    }
    fs::rename(tmp, SettingsPath(), ec);
}

} // namespace qirsyst

void VERSIONETNOM(TQirText& result) { Put(kVersion, result); }
void NOMBASE(TQirText& result) { Put(CurrentBase().name, result); }
void QUELDIR(TQirText& result) { PutPath(qirsyst::SettingsDir(), result); }
void BASELIVR(TQirText& result) { PutPath(CurrentBase().dir + "livres.dbf", result); }
void BASEDOC(TQirText& result) { PutPath(CurrentBase().dir + "document.dbf", result); }
void BASEELEV(TQirText& result) { PutPath(CurrentBase().dir + "eleves.dbf", result); }
void BASELECTEUR(TQirText& result) { PutPath(CurrentBase().dir + "lecteurs.dbf", result); }

// The keys KORVALEN gives the same roles: couleur1 text, couleur2 window,
// couleur3 LED body and unlit, couleur4 panel. Without a key, colours that
// keep the text readable on its background.
TColor COULTEXTE(const TQirText& iniName) { return Colour(iniName, "couleur1", clBlack); }
TColor COULFOND(const TQirText& iniName) { return Colour(iniName, "couleur2", 10930928); }
TColor COULBOITE(const TQirText& iniName) { return Colour(iniName, "couleur4", 15007485); }
TColor COULGRILLE(const TQirText& iniName) { return Colour(iniName, "couleur3", clGray); }

void AFFCHOIX()
{
    std::vector<Base> bases;
    std::error_code ec;
    for (fs::directory_iterator it(qirsyst::SettingsDir(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec) || !fs::exists(it->path() / "livres.dbf", ec))
            continue;
        const std::string leaf = it->path().filename().string();
        bases.push_back({WithSlash(it->path().string()), leaf == "demo" ? kDemoName : leaf});
    }
    std::sort(bases.begin(), bases.end(), [](const Base& a, const Base& b) { return a.name < b.name; });
    std::vector<std::string> names;
    for (const Base& b : bases)
        names.push_back(b.name);
    const int chosen = ChooseFromList("Choix de la base", names);
    if (chosen >= 0 && chosen < static_cast<int>(bases.size()))
        qirsyst::SetCurrentBase(bases[static_cast<std::size_t>(chosen)].dir, bases[static_cast<std::size_t>(chosen)].name);
}

void AFFMESSA(const TQirText& heading, const TQirText& line1, const TQirText& line2)
{
    MessageDlg(FromQirText(heading) + "\n" + FromQirText(line1) + "\n" + FromQirText(line2), mtInformation, {mbOK}, 0);
}
