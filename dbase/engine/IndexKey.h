#pragma once
// Key encodings of the production index: character keys compare as unsigned
// bytes, numeric keys are 12-byte BCD numbers compared by value, date keys
// are little-endian doubles holding the Julian day number.
#include <cstdint>
#include <string>
#include <string_view>

namespace dbase {

constexpr std::size_t kNumericKeyLength = 12;
constexpr std::size_t kDateKeyLength = 8;

// BCD key of a number written as text ("  -3.50", "10024"); blanks and an
// empty text give zero. Returns false when the text is not a number.
bool EncodeNumericKey(std::string_view text, std::uint8_t out[kNumericKeyLength]);
// Key of a computed number.
void EncodeNumericKey(double value, std::uint8_t out[kNumericKeyLength]);
int CompareNumericKeys(const std::uint8_t* a, const std::uint8_t* b);
// Value of a BCD key (for checks and display).
double DecodeNumericKey(const std::uint8_t* key);

long JulianDay(int year, int month, int day);
// Key of a date stored as YYYYMMDD; blanks (or zeros) give the blank-date key
// 1.0E100, which sorts after every date. False when the text is no date.
bool EncodeDateKey(std::string_view yyyymmdd, std::uint8_t out[kDateKeyLength]);
int CompareDateKeys(const std::uint8_t* a, const std::uint8_t* b);

// Compares two keys of a tag's key type ('C', 'N' or 'D').
int CompareKeys(char keyType, const std::uint8_t* a, const std::uint8_t* b, std::size_t keyLength);

} // namespace dbase
