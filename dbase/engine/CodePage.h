#pragma once
// Code pages of the table texts: the language-driver byte names one; field
// texts are decoded with it for display only (comparisons use stored bytes).
#include <cstdint>
#include <string>
#include <string_view>

namespace dbase {

enum class CodePage { cp1252, cp437, cp850 };

// Code page for a language-driver byte. Drivers of other code pages are
// shown as Windows-1252, the program's own code page.
CodePage CodePageOfDriver(std::uint8_t driver);

// Stored bytes to UTF-8. Every byte maps to one character, so equal texts
// decode equal and different ones differently.
std::string DecodeText(CodePage cp, std::string_view bytes);

// UTF-8 to stored bytes; a character the code page lacks becomes '?'.
std::string EncodeText(CodePage cp, std::string_view utf8);

} // namespace dbase
