#include "SysUtils.h"

#include "Exception.h"

#include <charconv>

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

int StrToInt(std::string_view text)
{
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (text.empty() || ec != std::errc() || ptr != last)
        throw Exception("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

std::size_t CharCount(std::string_view text)
{
    std::size_t n = 0;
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
