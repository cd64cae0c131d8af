/*
 * Converts between numbers, dates and text, and measures or cuts UTF-8 text by characters rather
 * than bytes. The date functions count whole days and shift between the 1970 and 1899 starting
 * points, and DateToStr undoes the arithmetic of DaysFromCivil.
 */
#include "SysUtils.h"

#include "Exception.h"

#include <cstdio>
#include <ctime>

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

int StrToInt(std::string_view text)
{
    // Leading blanks, an optional sign, then decimal digits, or "$" or "0x"
    // and hexadecimal digits; a hexadecimal value is a 32-bit pattern
    // ("$FFFFFFFF" is -1).
    const auto fail = [&]() -> int {
        throw Exception("'" + std::string(text) + "' is not a valid integer value");
    };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    unsigned base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Rejects text with no digits, such as an empty one, a lone sign or a bare "0x".
    if (i == text.size())
        return fail();
    // A negative decimal may reach 2147483648, one more than a positive one, so that the lowest
    // int can be read.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return fail();
        magnitude = magnitude * base + digit;
        // Testing after every digit keeps the magnitude small enough that the next multiplication
        // cannot overflow 64 bits, however long the text is.
        if (magnitude > limit)
            return fail();
    }
    auto pattern = static_cast<std::uint32_t>(magnitude);
    // Negating the unsigned pattern avoids signed overflow for the lowest int; "-5" becomes
    // 0xFFFFFFFB, which is -5.
    if (negative)
        pattern = 0u - pattern;
    return static_cast<std::int32_t>(pattern);
}

std::size_t CharCount(std::string_view text)
{
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the others counts each
    // character once.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string ShortString(std::string_view text)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) {
            // Reached at the first byte of character 256, so the cut keeps all bytes of character
            // 255.
            if (chars == ShortStringMax)
                return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

std::string ShortConcat(std::string_view a, std::string_view b)
{
    std::string joined(a);
    joined.append(b);
    return ShortString(joined);
}

namespace {
// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before. For 1970-01-01 that gives year 1969, era 4, yoe 369, doy 306 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}
constexpr long long UnixEpochSerial = 25569; // 1970-01-01
} // namespace

TDateTime Date()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    return static_cast<TDateTime>(
        DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday)) +
        UnixEpochSerial);
}

std::string DateToStr(TDateTime value)
{
    // The cast drops the time of day. Serial 25569 gives z 719468, and from it era 4 and doe
    // 135080.
    long long z = static_cast<long long>(value) - UnixEpochSerial + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Month index 0 is March, so 10 and 11 are January and February, which the next line moves
    // into the following year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u/%04lld", d, m, y);
    return text;
}
