#include "exceptions.h"
#include "lzh_coder.h"
#include "test_bytes.h"

#include <gtest/gtest.h>

namespace {

// A write callback that appends every byte to out.
TWriteProc AppendingWriter(Bytes& out)
{
    TWriteProc writer;
    writer.Object = &out;
    writer.Code = [](void* o, const std::uint8_t* a, std::uint16_t n, std::uint16_t& taken) {
        static_cast<Bytes*>(o)->insert(static_cast<Bytes*>(o)->end(), a, a + n);
        taken = n;
    };
    return writer;
}

struct PackCase {
    const char* name;
    Bytes input;
    const char* stream;
};

class LzhVectors : public ::testing::TestWithParam<PackCase> {};

TEST_P(LzhVectors, PacksToTheKnownStreamAndBack)
{
    const PackCase& c = GetParam();
    const Bytes stream = LZHPackBytes(c.input);
    EXPECT_EQ(Hex(stream), c.stream);
    EXPECT_EQ(LZHUnpackBytes(stream, static_cast<std::int32_t>(c.input.size())), c.input);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LzhVectors,
    ::testing::Values(
        PackCase{"OneLetterA", Bytes{0x41}, "E6 80"},
        PackCase{"OneLetterX", Bytes{0x78}, "04"},
        PackCase{"TwoHundredBlanks", Filled(200, ' '), "C5 1D E2 80 30 80 27 40 00"},
        PackCase{"AbcFiveTimes", Repeat("abc", 5), "F6 FB BD F2 A0 20"},
        PackCase{"TwoHundredX", Filled(200, 0x78), "04 04 00 62 00 30 80 27 00 00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LzhCoder, EmptyInputGivesOneItemAndCountsNothing)
{
    TLZH coder;
    TReadProc reader;
    reader.Code = [](void*, std::uint8_t*, std::uint16_t, std::uint16_t& out) { out = 0; };
    Bytes out;
    TWriteProc writer = AppendingWriter(out);
    std::int32_t count = -1;
    coder.LZHPack(count, reader, writer);
    EXPECT_EQ(count, 0);
    ASSERT_GE(out.size(), 1u);
    ASSERT_LE(out.size(), 2u);
    EXPECT_TRUE(LZHUnpackBytes(out, 0).empty());
    EXPECT_TRUE(LZHUnpackBytes({}, 0).empty());
}

TEST(LzhCoder, PositionTablesFollowTheCanonicalCode)
{
    // Left-aligned codes: u=0: 00; 1..3: 20 30 40; 4..11 step 8 from 50;
    // 12..23 step 4 from 90; 24..47 step 2 from C0; 48..63 step 1 from F0.
    struct Band { int first, last, length, code, step; };
    const Band bands[] = {{0, 0, 3, 0x00, 0}, {1, 3, 4, 0x20, 0x10}, {4, 11, 5, 0x50, 8},
                          {12, 23, 6, 0x90, 4}, {24, 47, 7, 0xC0, 2}, {48, 63, 8, 0xF0, 1}};
    for (const Band& b : bands)
        for (int u = b.first; u <= b.last; ++u) {
            EXPECT_EQ(p_len[u], b.length) << u;
            EXPECT_EQ(p_code[u], b.code + (u - b.first) * b.step) << u;
        }
    for (int byte = 0; byte < 256; ++byte) {
        const int u = d_code[byte];
        EXPECT_EQ(d_len[byte], p_len[u]);
        EXPECT_EQ(byte >> (8 - p_len[u]), p_code[u] >> (8 - p_len[u])) << byte;
    }
}

struct RoundCase {
    const char* name;
    Bytes input;
};

class LzhRoundTrip : public ::testing::TestWithParam<RoundCase> {};

TEST_P(LzhRoundTrip, RestoresEveryByte)
{
    const Bytes& input = GetParam().input;
    const Bytes stream = LZHPackBytes(input);
    EXPECT_EQ(LZHUnpackBytes(stream, static_cast<std::int32_t>(input.size())), input);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LzhRoundTrip,
    ::testing::Values(
        // Past the first rebuild of the tree (32454 symbols) on literals.
        RoundCase{"Random70000", RandomBytes(70000, 7)},
        RoundCase{"Wordy100000", WordySample(100000, 3)},
        RoundCase{"LongRuns", Filled(50000, 0)},
        RoundCase{"ShortInputs", Repeat("ab ", 40)},
        RoundCase{"Blanks119", Filled(119, ' ')},
        RoundCase{"FarMatches", [] {
            // Repeats 4000 bytes back exercise the longest position codes.
            Bytes b = RandomBytes(4000, 11);
            Bytes again = b;
            b.insert(b.end(), again.begin(), again.end());
            return b;
        }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LzhCoder, OperationsLeaveNoStateBehind)
{
    TLZH coder;
    const Bytes a = WordySample(5000, 1);
    const Bytes first = LZHPackBytes(a);
    // Same coder, another input first, then the same input again.
    auto packWith = [&coder](const Bytes& in) {
        TReadProc r;
        r.Code = [](void*, std::uint8_t*, std::uint16_t, std::uint16_t& out) { out = 0; };
        r.Next = in.data();
        r.Limit = in.data() + in.size();
        Bytes out;
        TWriteProc w;
        w.Object = &out;
        w.Code = [](void* o, const std::uint8_t* p, std::uint16_t n, std::uint16_t& taken) {
            static_cast<Bytes*>(o)->insert(static_cast<Bytes*>(o)->end(), p, p + n);
            taken = n;
        };
        std::int32_t count = 0;
        coder.LZHPack(count, r, w);
        return out;
    };
    packWith(RandomBytes(3000, 2));
    EXPECT_EQ(packWith(a), first);
}

// A stream cut short must not decode into guessed bytes.
TEST(LzhCoder, StreamCutShortRaisesInsteadOfGuessing)
{
    const Bytes input = WordySample(20000, 5);
    const Bytes stream = LZHPackBytes(input);
    for (std::size_t keep : {std::size_t{0}, std::size_t{1}, stream.size() / 2, stream.size() - 1}) {
        Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(keep));
        try {
            LZHUnpackBytes(cut, static_cast<std::int32_t>(input.size()));
            ADD_FAILURE() << "no error for a stream cut to " << keep << " bytes";
        } catch (const ELzrw1Exception& e) {
            EXPECT_EQ(e.Message(), "Lzrw1 (LZH decompression) : Unexpected end of compressed data !");
        }
    }
}

TEST(LzhCoder, ShortStreamsThatLookAheadPastTheirEndStillDecode)
{
    // The decoder reads up to eight bytes ahead of the bits it uses; at the end
    // of a good stream those bytes are missing and that is no error.
    for (std::size_t n = 0; n < 200; ++n) {
        Bytes input = RandomBytes(n, static_cast<std::uint32_t>(n));
        EXPECT_EQ(LZHUnpackBytes(LZHPackBytes(input), static_cast<std::int32_t>(n)), input) << n;
        Bytes runs = Filled(n, static_cast<std::uint8_t>(n));
        EXPECT_EQ(LZHUnpackBytes(LZHPackBytes(runs), static_cast<std::int32_t>(n)), runs) << n;
    }
}

TEST(LzhCoder, InputIsNotAskedAgainAfterItsEnd)
{
    // The one-byte stream 04 with size 1: one ask gives the byte, the second
    // reports the end, and the decoder asks no more.
    struct Source { Bytes data{0x04}; std::size_t pos = 0; int asks = 0; } src;
    TReadProc reader;
    reader.Object = &src;
    reader.Code = [](void* o, std::uint8_t* a, std::uint16_t n, std::uint16_t& out) {
        auto* s = static_cast<Source*>(o);
        ++s->asks;
        out = 0;
        while (out < n && s->pos < s->data.size())
            a[out++] = s->data[s->pos++];
    };
    Bytes out;
    TWriteProc writer = AppendingWriter(out);
    TLZH coder;
    coder.LZHUnpack(1, reader, writer);
    EXPECT_EQ(out, Bytes{0x78});
    EXPECT_EQ(src.asks, 2);
}

// What a stream of items restores, byte by byte through a 4096-byte ring that
// starts blank, writing at 4036; a match copies from position value + 1 bytes
// back, each byte read just before the next one is written.
Bytes RestoredByRing(const std::vector<LZHItem>& items)
{
    std::uint8_t ring[4096];
    std::fill(std::begin(ring), std::end(ring), ' ');
    unsigned r = 4036;
    Bytes out;
    for (const LZHItem& item : items) {
        if (item.symbol < 256) {
            out.push_back(static_cast<std::uint8_t>(item.symbol));
            ring[r] = static_cast<std::uint8_t>(item.symbol);
            r = (r + 1) & 0xFFF;
            continue;
        }
        const unsigned start = (r - item.position - 1) & 0xFFF;
        for (unsigned k = 0; k < item.symbol - 253u; ++k) {
            const std::uint8_t b = ring[(start + k) & 0xFFF];
            out.push_back(b);
            ring[r] = b;
            r = (r + 1) & 0xFFF;
        }
    }
    return out;
}

LZHItem Literal(std::uint8_t b) { return {b, 0}; }
LZHItem Match(int length, int distance) { return {static_cast<std::uint16_t>(253 + length), static_cast<std::uint16_t>(distance - 1)}; }

// The first byte where two restorations differ, as the index of the item
// that wrote it; -1 when they agree.
int FirstWrongItem(const std::vector<LZHItem>& items, const Bytes& got, const Bytes& expected)
{
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    if (at == got.size() && at == expected.size())
        return -1;
    std::size_t end = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        end += items[i].symbol < 256 ? 1 : items[i].symbol - 253u;
        if (end > at)
            return static_cast<int>(i);
    }
    return static_cast<int>(items.size());
}

Bytes Restored(const std::vector<LZHItem>& items, std::size_t size)
{
    return LZHUnpackBytes(LZHStreamOfItems(items), static_cast<std::int32_t>(size));
}

TEST(LzhCoder, FarMatchAheadOfTheWritePositionInTheRing)
{
    // 4093 literals, then 18 bytes from 4093 back: the source lies 3 bytes
    // ahead of the write position in the ring.
    std::vector<LZHItem> items;
    const Bytes text = RandomBytes(4093, 21);
    for (std::uint8_t b : text)
        items.push_back(Literal(b));
    items.push_back(Match(18, 4093));
    const Bytes expected = RestoredByRing(items);
    ASSERT_EQ(expected.size(), 4093u + 18u);
    EXPECT_EQ(Bytes(expected.end() - 18, expected.end()), Bytes(text.begin(), text.begin() + 18));
    EXPECT_EQ(Restored(items, expected.size()), expected);
}

// Every match length at the far end of the window, where the source lies
// up to a word ahead of the write position in the ring or on it (4096).
class LzhFarMatches : public ::testing::TestWithParam<int> {};

TEST_P(LzhFarMatches, RestoreAsTheRingDoesByteByByte)
{
    const int distance = GetParam();
    std::vector<LZHItem> items;
    // A full window of distinct text, then each length once, a few literals
    // between them so the write position meets every alignment and the ring's end.
    const Bytes text = RandomBytes(4096 + static_cast<std::size_t>(distance % 7) * 13, static_cast<std::uint32_t>(distance));
    for (std::uint8_t b : text)
        items.push_back(Literal(b));
    for (int length = 3; length <= 60; ++length) {
        items.push_back(Match(length, distance));
        for (int k = 0; k < length % 5; ++k)
            items.push_back(Literal(static_cast<std::uint8_t>(length * 7 + k)));
    }
    const Bytes expected = RestoredByRing(items);
    const Bytes got = Restored(items, expected.size());
    const int wrong = FirstWrongItem(items, got, expected);
    EXPECT_EQ(wrong, -1) << "distance " << distance << ", first wrong bytes from item " << wrong
                         << (wrong >= 0 && wrong < static_cast<int>(items.size()) && items[wrong].symbol >= 256
                                 ? ", a match of " + std::to_string(items[wrong].symbol - 253) + " bytes"
                                 : std::string());
}

INSTANTIATE_TEST_SUITE_P(Distances, LzhFarMatches, ::testing::Range(4085, 4097));

TEST(LzhCoder, RandomItemStreamsRestoreAsTheRingDoes)
{
    // Any mix of literals and matches of every length and distance, long
    // enough for the code tree to be rebuilt several times.
    std::mt19937 gen(31);
    for (int round = 0; round < 4; ++round) {
        std::vector<LZHItem> items;
        const int count = round < 2 ? 2000 : 70000;
        for (int i = 0; i < count; ++i) {
            const unsigned kind = gen() % 8;
            if (kind < 3)
                items.push_back(Literal(static_cast<std::uint8_t>(gen())));
            else if (kind < 5)
                items.push_back(Match(3 + static_cast<int>(gen() % 58), 1 + static_cast<int>(gen() % 16)));
            else
                items.push_back(Match(3 + static_cast<int>(gen() % 58), 1 + static_cast<int>(gen() % 4096)));
        }
        const Bytes expected = RestoredByRing(items);
        const Bytes got = Restored(items, expected.size());
        EXPECT_EQ(FirstWrongItem(items, got, expected), -1) << "round " << round;
    }
}

TEST(LzhCoder, ShiftingSymbolMixesRestoreAsTheRingDoes)
{
    // A few symbols at a time, the set moving on: the short codes change
    // hands again and again, so the top of the code tree keeps being
    // rearranged, and rebuilt when the counts are halved.
    std::mt19937 gen(32);
    for (const int band : {2, 5, 17}) {
        std::vector<LZHItem> items;
        for (int i = 0; i < 60000; ++i) {
            const int base = (i / 700 * 37) % (314 - band);
            const int symbol = base + static_cast<int>(gen() % static_cast<unsigned>(band));
            if (symbol < 256)
                items.push_back(Literal(static_cast<std::uint8_t>(symbol)));
            else
                items.push_back(Match(symbol - 253, 1 + static_cast<int>(gen() % 4096)));
        }
        const Bytes expected = RestoredByRing(items);
        const Bytes got = Restored(items, expected.size());
        EXPECT_EQ(FirstWrongItem(items, got, expected), -1) << "band " << band;
    }
}

TEST(LzhCoder, HugeClaimedSizeOnATinyStreamEndsWithAnError)
{
    const Bytes stream = LZHPackBytes(Bytes{0x41});
    EXPECT_THROW(LZHUnpackBytes(stream, 0x7FFFFFFF), ELzrw1Exception);
}

TEST(LzhCoder, AnItemOutsideTheCodeTreeIsRefused)
{
    const std::vector<LZHItem> items = {{'a', 0}, {static_cast<std::uint16_t>(TLZH::N_CHAR), 1}};
    EXPECT_THROW(LZHStreamOfItems(items), std::invalid_argument);
}

} // namespace
