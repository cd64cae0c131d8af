#include "lzrw1kh_coder.h"

#include "exceptions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

constexpr unsigned HashSlot(unsigned b0, unsigned b1, unsigned b2)
{
    const unsigned v = ((b0 << 8) ^ (b1 << 4) ^ b2) & 0xFFFF;
    return ((v * 40543u) & 0xFFFF) >> 4;
}
static_assert(HashSlot(0x61, 0x62, 0x63) == 2749);

inline std::uint64_t Load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Number of equal leading bytes of a and b, at most limit.
inline unsigned CommonLength(const std::uint8_t* a, const std::uint8_t* b, unsigned limit)
{
    unsigned length = 0;
    while (length + 8 <= limit) {
        if (const std::uint64_t d = Load64(a + length) ^ Load64(b + length))
            return length + (static_cast<unsigned>(std::countr_zero(d)) >> 3);
        length += 8;
    }
    while (length < limit && a[length] == b[length])
        ++length;
    return length;
}

// Length of the run of bytes equal to p[0] from p on, at most limit.
inline unsigned RunLength(const std::uint8_t* p, unsigned limit)
{
    const std::uint64_t pattern = 0x0101010101010101ull * p[0];
    unsigned length = 1;
    while (length + 8 <= limit) {
        if (const std::uint64_t d = Load64(p + length) ^ pattern)
            return length + (static_cast<unsigned>(std::countr_zero(d)) >> 3);
        length += 8;
    }
    while (length < limit && p[length] == p[0])
        ++length;
    return length;
}

[[noreturn]] void Damaged(const char* what)
{
    throw ELzrw1Exception(std::string("Lzrw1 (decompression LZRW1/KH) : ") + what);
}

} // namespace

TLZR::TLZR()
{
    Hash = new (std::nothrow) std::int16_t[4096];
    if (!Hash)
        throw ELzrw1KHCompressor("LZRW1KH : no memory for HASH table");
}

TLZR::~TLZR()
{
    delete[] Hash;
}

[[gnu::always_inline]] inline bool TLZR::GetMatch(const std::uint8_t* Source, BufferIndex X, BufferSize SourceSize, HashTabPtr HashTab,
                    std::uint16_t& Size, BufferIndex& Pos)
{
    // The two bytes past the block's end never decide a match: take them as 0.
    const unsigned b1 = X + 1u < SourceSize ? Source[X + 1] : 0;
    const unsigned b2 = X + 2u < SourceSize ? Source[X + 2] : 0;
    const unsigned slot = HashSlot(Source[X], b1, b2);
    // The table holds positions plus 4096 (0 for an empty slot), so that an
    // empty slot and one too far back both show as a distance of 4096 or
    // more: one test instead of two, on a condition that depends on the data
    // and is guessed wrong about half the time.
    const unsigned distance = X + 4096u - static_cast<std::uint16_t>(HashTab[slot]);
    HashTab[slot] = static_cast<std::int16_t>(X + 4096u);
    const bool near = distance < 4096;
    const unsigned from = X - distance;   // a position only when near
    Pos = static_cast<BufferIndex>(from);
    unsigned limit = SourceSize - X;
    if (limit > 18)
        limit = 18;
    // The stretch may overlap X: it is all source bytes, read as they stand.
    const unsigned length = near ? CommonLength(Source + from, Source + X, limit) : 0;
    Size = static_cast<std::uint16_t>(length);
    return length >= 3;
}

BufferSize TLZR::Compression(const std::uint8_t* Source, BufferPtr Dest, BufferSize SourceSize)
{
    std::memset(Hash, 0, sizeof(HashTable));
    Dest[0] = FLAG_Compress;
    const unsigned n = SourceSize;
    unsigned x = 0;
    unsigned y = 3;
    unsigned z = 1;
    unsigned bitCount = 0;
    unsigned command = 0;
    // While 34 bytes or more remain, the look-ahead of the run test and the
    // hash's two bytes lie inside the block and a match may take its full
    // 18 bytes: the same decisions, without the tests for the block's end.
    while (x + 34 <= n && y <= n) {
        if (bitCount >= 16) {
            Dest[z] = static_cast<std::uint8_t>(command >> 8);
            Dest[z + 1] = static_cast<std::uint8_t>(command);
            z = y;
            y += 2;
            bitCount = 0;
        }
        const std::uint8_t c = Source[x];
        const std::uint64_t pattern = 0x0101010101010101ull * c;
        unsigned bit;
        if (((Load64(Source + x + 1) ^ pattern) | (Load64(Source + x + 8) ^ pattern)) == 0) {
            const unsigned run = RunLength(Source + x, std::min(4095u, n - x));
            const unsigned stored = run - 16;
            Dest[y] = 0;
            Dest[y + 1] = static_cast<std::uint8_t>(stored >> 8);
            Dest[y + 2] = static_cast<std::uint8_t>(stored);
            Dest[y + 3] = c;
            y += 4;
            x += run;
            bit = 1;
        } else {
            const unsigned slot = HashSlot(c, Source[x + 1], Source[x + 2]);
            const unsigned distance = x + 4096u - static_cast<std::uint16_t>(Hash[slot]);
            Hash[slot] = static_cast<std::int16_t>(x + 4096u);
            const unsigned size = distance < 4096 ? CommonLength(Source + x - distance, Source + x, 18) : 0;
            if (size >= 3) {
                const unsigned k = (distance << 4) + (size - 3u);
                Dest[y] = static_cast<std::uint8_t>(k >> 8);
                Dest[y + 1] = static_cast<std::uint8_t>(k);
                y += 2;
                x += size;
                bit = 1;
            } else {
                Dest[y] = c;
                ++y;
                ++x;
                bit = 0;
            }
        }
        command = ((command << 1) + bit) & 0xFFFF;
        ++bitCount;
    }
    while (x < n && y <= n) {
        if (bitCount >= 16) {
            Dest[z] = static_cast<std::uint8_t>(command >> 8);
            Dest[z + 1] = static_cast<std::uint8_t>(command);
            z = y;
            y += 2;
            bitCount = 0;
        }
        const std::uint8_t c = Source[x];
        // Only a run of 16 or more matters; most positions are told apart
        // by two word compares without a branch on each byte.
        unsigned run = 1;
        if (x + 16 <= n) {
            const std::uint64_t pattern = 0x0101010101010101ull * c;
            if (((Load64(Source + x + 1) ^ pattern) | (Load64(Source + x + 8) ^ pattern)) == 0)
                run = RunLength(Source + x, std::min(4095u, n - x));
        } else if (x + 1 < n && Source[x + 1] == c) {
            run = RunLength(Source + x, std::min(4095u, n - x));
        }
        unsigned bit;
        if (run >= 16) {
            const unsigned stored = run - 16;
            Dest[y] = 0;
            Dest[y + 1] = static_cast<std::uint8_t>(stored >> 8);
            Dest[y + 2] = static_cast<std::uint8_t>(stored);
            Dest[y + 3] = c;
            y += 4;
            x += run;
            bit = 1;
        } else {
            std::uint16_t size = 0;
            BufferIndex pos = 0;
            if (GetMatch(Source, static_cast<BufferIndex>(x), SourceSize, Hash, size, pos)) {
                const unsigned k = ((x - pos) << 4) + (size - 3u);
                Dest[y] = static_cast<std::uint8_t>(k >> 8);
                Dest[y + 1] = static_cast<std::uint8_t>(k);
                y += 2;
                x += size;
                bit = 1;
            } else {
                Dest[y] = c;
                ++y;
                ++x;
                bit = 0;
            }
        }
        command = ((command << 1) + bit) & 0xFFFF;
        ++bitCount;
    }
    command = (command << (16 - bitCount)) & 0xFFFF;
    Dest[z] = static_cast<std::uint8_t>(command >> 8);
    Dest[z + 1] = static_cast<std::uint8_t>(command);
    if (y > n) {
        Dest[0] = FLAG_Copied;
        if (n > 0)
            std::memmove(Dest + 1, Source, n);
        y = n + 1;
    }
    return static_cast<BufferSize>(y);
}

unsigned TLZR::Decompression(const std::uint8_t* Source, BufferPtr Dest, unsigned SourceSize)
{
    const unsigned n = SourceSize;
    if (n <= 1)
        return 0;
    if (Source[0] == FLAG_Copied) {
        if (n - 1 > BufferMaxSize)
            Damaged("Block longer than 32768 bytes !");
        std::memcpy(Dest, Source + 1, n - 1);
        return n - 1;
    }
    if (n < 3)
        Damaged("Block image cut short !");
    unsigned command = (static_cast<unsigned>(Source[1]) << 8) | Source[2];
    unsigned bits = 16;
    unsigned x = 3;
    unsigned y = 0;
    // Far from both ends an item can neither be cut off nor run past the
    // block, so only the distance of a copy and the length of a run need a
    // test; literals and copies are moved in fixed widths. The loop below
    // takes over, with every test, for the last bytes.
    while (x + 20 <= n && y + 32 <= BufferMaxSize) {
        if (bits == 0) {
            command = (static_cast<unsigned>(Source[x]) << 8) | Source[x + 1];
            x += 2;
            bits = 16;
        }
        if ((command & 0x8000) == 0) {
            const unsigned count =
                std::min(static_cast<unsigned>(std::countl_zero(static_cast<std::uint16_t>(command))), bits);
            std::memcpy(Dest + y, Source + x, 16);
            x += count;
            y += count;
            command = (command << count) & 0xFFFF;
            bits -= count;
            continue;
        }
        const unsigned a = Source[x];
        const unsigned b = Source[x + 1];
        const unsigned distance = (a << 4) | (b >> 4);
        if (distance == 0) {
            const unsigned count = (b << 8) + Source[x + 2] + 16;
            if (count > BufferMaxSize - y)
                Damaged("Block longer than 32768 bytes !");
            std::memset(Dest + y, Source[x + 3], count);
            x += 4;
            y += count;
        } else {
            if (distance > y)
                Damaged("Copy item points before the start of the block !");
            const unsigned count = (b & 0x0F) + 3;
            std::uint8_t* to = Dest + y;
            const std::uint8_t* from = to - distance;
            if (distance >= 8) {
                std::memcpy(to, from, 8);
                std::memcpy(to + 8, from + 8, 8);
                std::memcpy(to + 16, from + 16, 8);
            } else {
                for (unsigned k = 0; k < count; ++k)
                    to[k] = from[k];
            }
            x += 2;
            y += count;
        }
        command = (command << 1) & 0xFFFF;
        --bits;
    }
    while (x < n) {
        if (bits == 0) {
            if (x + 2 > n)
                Damaged("Block image cut short !");
            command = (static_cast<unsigned>(Source[x]) << 8) | Source[x + 1];
            x += 2;
            bits = 16;
            if (x >= n)
                Damaged("Block image cut short !");
        }
        if ((command & 0x8000) == 0) {
            // A stretch of literals, as many as the leading zero bits say.
            unsigned count = command == 0 ? bits
                                          : static_cast<unsigned>(std::countl_zero(static_cast<std::uint16_t>(command)));
            count = std::min({count, bits, n - x});
            if (count > BufferMaxSize - y)
                Damaged("Block longer than 32768 bytes !");
            if (x + 16 <= n && y + 16 <= BufferMaxSize)
                std::memcpy(Dest + y, Source + x, 16);   // a fixed width needs no call
            else
                std::memcpy(Dest + y, Source + x, count);
            x += count;
            y += count;
            command = (command << count) & 0xFFFF;
            bits -= count;
            continue;
        } else {
            if (x + 2 > n)
                Damaged("Block image cut short !");
            const unsigned a = Source[x];
            const unsigned b = Source[x + 1];
            const unsigned distance = (a << 4) | (b >> 4);
            if (distance == 0) {
                if (x + 4 > n)
                    Damaged("Block image cut short !");
                const unsigned count = (b << 8) + Source[x + 2] + 16;
                if (count > BufferMaxSize - y)
                    Damaged("Block longer than 32768 bytes !");
                std::memset(Dest + y, Source[x + 3], count);
                x += 4;
                y += count;
            } else {
                const unsigned count = (b & 0x0F) + 3;
                if (distance > y)
                    Damaged("Copy item points before the start of the block !");
                if (count > BufferMaxSize - y)
                    Damaged("Block longer than 32768 bytes !");
                std::uint8_t* to = Dest + y;
                const std::uint8_t* from = to - distance;
                if (distance >= 8 && y + 24 <= BufferMaxSize) {
                    // Eight bytes at a time; the few written past the item
                    // are overwritten by what follows or lie past the block.
                    std::memcpy(to, from, 8);
                    std::memcpy(to + 8, from + 8, 8);
                    if (count > 16)
                        std::memcpy(to + 16, from + 16, 8);
                } else if (distance >= count) {
                    std::memcpy(to, from, count);
                } else {
                    for (unsigned k = 0; k < count; ++k)
                        to[k] = from[k];
                }
                x += 2;
                y += count;
            }
        }
        command = (command << 1) & 0xFFFF;
        --bits;
    }
    return y;
}
