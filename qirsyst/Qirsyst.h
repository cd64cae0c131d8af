#pragma once
// The product library's functions as both programs call them. A text result
// is written into the caller's 256-byte area as a length byte followed by
// the characters (at most 255); arguments come in the same form. A path
// longer than that is given as an empty text, never cut.
//
// State lives in the settings directory: $QIRSYST_HOME when set, else
// ~/.local/share/qirsyst. Its "qirsyst.ini" (section General) holds the
// current base (keys "base" = directory, "nom" = name); with no base set,
// the current base is the demo base in <settings>/demo. The colour
// functions read the settings file the caller names (QIR2.INI), in the same
// directory: section General, keys couleur1..couleur4, decimal, each
// function with its own default when the key is missing.
#include "Graphics.h"

#include <cstdint>
#include <string>

using TQirText = std::uint8_t[256];

void VERSIONETNOM(TQirText& result);
void NOMBASE(TQirText& result);
void QUELDIR(TQirText& result);
void BASELIVR(TQirText& result);
void BASEDOC(TQirText& result);
void BASEELEV(TQirText& result);
void BASELECTEUR(TQirText& result);
TColor COULTEXTE(const TQirText& iniName);
TColor COULFOND(const TQirText& iniName);
TColor COULBOITE(const TQirText& iniName);
TColor COULGRILLE(const TQirText& iniName);
void AFFCHOIX();
void AFFMESSA(const TQirText& heading, const TQirText& line1, const TQirText& line2);

// Helpers of the callers: a text into the length-prefixed form (cut at 255), and back.
void ToQirText(const std::string& text, TQirText& out);
std::string FromQirText(const TQirText& text);
// What a text function gives, as a string: Qir(NOMBASE).
std::string Qir(void (*function)(TQirText& result));

namespace qirsyst {
// The settings directory, with a trailing "/".
std::string SettingsDir();
// Makes the given base current (written into the settings).
void SetCurrentBase(const std::string& dir, const std::string& name);
} // namespace qirsyst
