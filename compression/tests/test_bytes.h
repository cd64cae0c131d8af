#pragma once
// Byte helpers shared by the compression tests.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes Repeat(const std::string& piece, std::size_t times)
{
    Bytes out;
    for (std::size_t i = 0; i < times; ++i)
        out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

inline Bytes Filled(std::size_t n, std::uint8_t value) { return Bytes(n, value); }

inline Bytes RandomBytes(std::size_t n, std::uint32_t seed)
{
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(gen() >> 24);
    return out;
}

// Text-like data: words from a small vocabulary, so that both coders find matches.
inline Bytes WordySample(std::size_t n, std::uint32_t seed)
{
    static const char* words[] = {"livre ", "auteur ", "editeur ", "BIBLIOTHEQUE ", "1998 ", "Dupont ",
                                  "roman ", "    ", "classe ", "eleve\r\n"};
    std::mt19937 gen(seed);
    Bytes out;
    while (out.size() < n) {
        const char* w = words[gen() % 10];
        while (*w && out.size() < n)
            out.push_back(static_cast<std::uint8_t>(*w++));
    }
    return out;
}

inline std::string Hex(const Bytes& b)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i)
            s += ' ';
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

inline Bytes FromHex(const std::string& text)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size() + 1;) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i >= text.size())
            break;
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}
