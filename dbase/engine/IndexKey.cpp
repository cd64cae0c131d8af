/*
 * Encodes numbers and dates as index keys and compares such keys by value. A number becomes a
 * decimal exponent, a sign and digit count, and up to 20 packed digits; a date becomes its day
 * number as a double. The encoders normalise what they write, and CompareNumericKeys relies on
 * that.
 */
#include "IndexKey.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace dbase {

// The value is 0.DIGITS times ten to the power (byte 0 - 52). Byte 1 holds the sign in its top
// bit, the digit count in bits 2 to 6 and a constant low bit. "-3.50" has one integer digit, hence
// exponent 53, and the digits 35, so the key starts 53, 0x89, 0x35.
bool EncodeNumericKey(std::string_view text, std::uint8_t out[kNumericKeyLength])
{
    std::memset(out, 0, kNumericKeyLength);
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Collect the digits: before the point, then after it.
    std::string intDigits, fracDigits;
    bool point = false, any = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            (point ? fracDigits : intDigits) += c;
            any = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c == ' ') {
            break;
        } else {
            return false;
        }
    }
    // After the first blank only blanks may follow: "12 " is accepted, "12 3" is refused.
    for (; i < n; ++i)
        if (text[i] != ' ')
            return false;
    (void)any;
    std::size_t lead = 0;
    while (lead < intDigits.size() && intDigits[lead] == '0')
        ++lead;
    intDigits.erase(0, lead);
    int exponent;
    std::string digits;
    if (!intDigits.empty()) {
        exponent = 52 + static_cast<int>(intDigits.size());
        digits = intDigits + fracDigits;
    } else {
        std::size_t zeros = 0;
        while (zeros < fracDigits.size() && fracDigits[zeros] == '0')
            ++zeros;
        // Zeros right after the point lower the exponent instead of taking up digits: "0.05" gives
        // exponent 51 and the single digit 5.
        exponent = 52 - static_cast<int>(zeros);
        digits = fracDigits.substr(zeros);
    }
    // Digits beyond the twentieth are cut off, not rounded, since ten bytes hold no more.
    if (digits.size() > 20)
        digits.resize(20);
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    // Zero has one form without a sign, so "-0" and "0.00" give the same key as "0".
    if (digits.empty()) {
        out[0] = 0x34;
        out[1] = 0x01;
        return true;
    }
    if (exponent < 0 || exponent > 255)
        return false;
    out[0] = static_cast<std::uint8_t>(exponent);
    out[1] = static_cast<std::uint8_t>((negative ? 0x80 : 0) | (digits.size() << 2) | 0x01);
    for (std::size_t k = 0; k < digits.size(); ++k) {
        const std::uint8_t d = static_cast<std::uint8_t>(digits[k] - '0');
        out[2 + k / 2] |= (k % 2 == 0) ? static_cast<std::uint8_t>(d << 4) : d;
    }
    return true;
}

void EncodeNumericKey(double value, std::uint8_t out[kNumericKeyLength])
{
    // Ten decimals are kept, so one third becomes 0.3333333333. Infinities and NaN are stored as
    // zero.
    char buf[64];
    if (!std::isfinite(value))
        value = 0;
    std::snprintf(buf, sizeof buf, "%.10f", value);
    EncodeNumericKey(buf, out);
}

double DecodeNumericKey(const std::uint8_t* key)
{
    const int count = (key[1] >> 2) & 0x1F;
    double v = 0;
    for (int k = 0; k < count && k < 20; ++k) {
        const int d = (k % 2 == 0) ? key[2 + k / 2] >> 4 : key[2 + k / 2] & 0x0F;
        v = v * 10 + d;
    }
    // The digits were read as a whole number, so their count is taken off the exponent: 35 with
    // exponent 53 is 35 * 10^(1-2) = 3.5.
    v *= std::pow(10.0, (key[0] - 52) - count);
    return (key[1] & 0x80) ? -v : v;
}

int CompareNumericKeys(const std::uint8_t* a, const std::uint8_t* b)
{
    const bool na = (a[1] & 0x80) != 0, nb = (b[1] & 0x80) != 0;
    if (na != nb)
        return na ? -1 : 1;
    const int ca = (a[1] >> 2) & 0x1F, cb = (b[1] >> 2) & 0x1F;
    // Zero is stored with exponent 52, which would place it above 0.05 with its 51. Counting it as
    // 0 here keeps it below the positive numbers.
    const int ea = ca == 0 ? 0 : a[0], eb = cb == 0 ? 0 : b[0];
    int r = 0;
    if (ea != eb) {
        r = ea < eb ? -1 : 1;
    } else {
        // Missing digits are zeros, so compare the digit bytes in full.
        r = std::memcmp(a + 2, b + 2, 10);
        r = r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    // Of two negative numbers the one with the larger magnitude is the smaller.
    return na ? -r : r;
}

// Counts years from March, so that a leap day comes last and month lengths follow one formula. 1
// January 2000 is month 10 of the year before and gives 2451545.
long JulianDay(int y, int m, int d)
{
    const long a = (14 - m) / 12;
    const long Y = y + 4800 - a;
    const long M = m + 12 * a - 3;
    return d + (153 * M + 2) / 5 + 365 * Y + Y / 4 - Y / 100 + Y / 400 - 32045;
}

namespace {
// Shifting out the bits gives little-endian bytes whatever the byte order of the machine.
void PutDouble(double v, std::uint8_t* out)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
double GetDouble(const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= std::uint64_t(p[i]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
} // namespace

bool EncodeDateKey(std::string_view s, std::uint8_t out[kDateKeyLength])
{
    if (s.size() != 8)
        return false;
    if (s == "        " || s == "00000000") {
        PutDouble(1.0e100, out);
        return true;
    }
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v[i] = s[i] - '0';
    }
    const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int m = v[4] * 10 + v[5];
    const int d = v[6] * 10 + v[7];
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    PutDouble(static_cast<double>(JulianDay(y, m, d)), out);
    return true;
}

int CompareDateKeys(const std::uint8_t* a, const std::uint8_t* b)
{
    const double x = GetDouble(a), y = GetDouble(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Returns exactly -1, 0 or 1, so callers may negate it. A numeric or date key shorter than its
// encoding is compared as plain bytes, which avoids reading past its end.
int CompareKeys(char keyType, const std::uint8_t* a, const std::uint8_t* b, std::size_t keyLength)
{
    if (keyType == 'N' && keyLength >= kNumericKeyLength)
        return CompareNumericKeys(a, b);
    if (keyType == 'D' && keyLength >= kDateKeyLength)
        return CompareDateKeys(a, b);
    const int r = std::memcmp(a, b, keyLength);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

} // namespace dbase
