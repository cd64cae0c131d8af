/*
 * Builds test blocks and turns bytes to and from hex text. The generators draw straight from
 * std::mt19937, whose sequence the standard fixes, so the same length and seed give the same bytes
 * on each run. MixedSample builds on the other two generators, passing them seeds drawn from its
 * own.
 */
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
        // The 10 must match the number of words. The last word is cut where the block reaches n.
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

// Spaces between pairs are optional and may trail; text that is not hex makes std::stoi throw.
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

// A mix of what real files hold: text, random stretches, long and short
// runs, and repeats from near and far back.
inline Bytes MixedSample(std::size_t n, std::uint32_t seed)
{
    std::mt19937 gen(seed);
    Bytes out;
    while (out.size() < n) {
        // Each draw stands in a statement of its own. Two draws among the arguments of one call
        // would have no fixed order, and the sample could differ between compilers.
        const std::size_t piece = 1 + gen() % 3000;
        switch (gen() % 5) {
        case 0: {
            const Bytes w = WordySample(piece, gen());
            out.insert(out.end(), w.begin(), w.end());
            break;
        }
        case 1: {
            const Bytes r = RandomBytes(piece % 700, gen());
            out.insert(out.end(), r.begin(), r.end());
            break;
        }
        case 2: out.insert(out.end(), piece % 5000, static_cast<std::uint8_t>(gen())); break;
        default:
            // With nothing written yet there is nothing to repeat, so the loop just draws again.
            if (!out.empty()) {
                const std::size_t back = 1 + gen() % std::min<std::size_t>(out.size(), 5000);
                const std::size_t len = 1 + gen() % 80;
                // The size grows with each push, so the distance stays at back and a copy may run
                // into its own output: back 3 and len 7 after "abc" add "abcabca".
                for (std::size_t i = 0; i < len; ++i)
                    out.push_back(out[out.size() - back]);
            }
        }
    }
    // The last piece may overshoot; this only ever cuts.
    out.resize(n);
    return out;
}

// FNV-1a: a fingerprint of a coder's whole output.
inline std::uint64_t Fingerprint(const Bytes& b)
{
    // The product wraps modulo 2^64, as the hash intends. An empty input returns this start value.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t c : b)
        h = (h ^ c) * 0x100000001b3ull;
    return h;
}
