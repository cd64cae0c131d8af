#include "Qirsyst.h"

#include "Dialogs.h"
#include "Exception.h"
#include "IniFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kDemoName = "Base de démonstration";
// The product's version and name: the caption of both programs' windows.
const char* const kVersion = "QIR11";
const char* const kSettingsFile = "qirsyst.ini";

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
    const TIniFile ini(SettingsPath());
    const std::string dir = ini.ReadString("General", "base", "");
    if (!dir.empty())
        return {WithSlash(dir), ini.ReadString("General", "nom", fs::path(dir).filename().string())};
    return {qirsyst::SettingsDir() + "demo/", kDemoName};
}

void Put(const std::string& text, TQirText& out) { ToQirText(text, out); }

// A path too long for the area is given as an empty text, which names no
// file: cut, it would name another one.
void PutPath(const std::string& path, TQirText& out) { ToQirText(path.size() <= 255 ? path : std::string(), out); }

// A colour of the settings file named by the caller, in the settings directory.
TColor Colour(const TQirText& iniName, const char* key, TColor fallback)
{
    return static_cast<TColor>(TIniFile(qirsyst::SettingsDir() + FromQirText(iniName)).ReadInteger("General", key, fallback));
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

std::string Qir(void (*function)(TQirText& result))
{
    TQirText area{};
    function(area);
    return FromQirText(area);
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
    // Both keys in one write: the base and its name never disagree. Other
    // sections and keys of the file stay as they were. A file that cannot
    // be written keeps the current base, and the library tells no caller.
    try {
        TIniFile(SettingsPath()).WriteStrings("General", {{"base", dir}, {"nom", name}});
    } catch (const Exception&) {
    }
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
