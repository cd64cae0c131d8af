#pragma once
// Small run-time helpers of the class library: number texts and short strings.
#include <cstdint>
#include <string>
#include <string_view>

// A short string holds at most 255 characters (UTF-8 inside the program).
constexpr std::size_t ShortStringMax = 255;

// Decimal text of a signed number.
std::string IntToStr(std::int64_t value);

// Converts an integer text: an optional sign, then decimal digits, or "$"
// or "0x" and hexadecimal digits, within 32 bits. Throws on anything else.
int StrToInt(std::string_view text);

// Number of characters (code points) of a UTF-8 text.
std::size_t CharCount(std::string_view text);

// Cuts a text to at most 255 characters, never inside a character.
std::string ShortString(std::string_view text);

// Joins two texts as a short string: the result is cut at 255 characters.
std::string ShortConcat(std::string_view a, std::string_view b);

// Days since 1899-12-30, the fraction being the time of day.
using TDateTime = double;
// Today, at midnight, in local time.
TDateTime Date();
// The date in the short date format, "dd/mm/yyyy".
std::string DateToStr(TDateTime value);
