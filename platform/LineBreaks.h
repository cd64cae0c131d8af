#pragma once
// Line breaks of shown texts. The programs' messages break their lines with
// LF CR, their stored hints with CR LF, other texts with LF or CR alone:
// each of the four forms is one break, whatever the text came from.
#include <string>
#include <string_view>
#include <vector>

// The lines of a text, split at each break (LF CR, CR LF, LF or CR).
std::vector<std::string> TextLines(std::string_view text);

// The text with each break made one LF.
std::string NormalizeLineBreaks(std::string_view text);
