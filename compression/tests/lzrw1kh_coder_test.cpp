/*
 * Pins the byte format of TLZR block images and checks that blocks survive the way there and back.
 * Compress and Expand wrap the coder's raw buffer calls in Bytes, and the parameterised suites
 * feed them tables of cases: exact images for known blocks, hand-made images, and damaged ones
 * that must raise ELzrw1Exception with a given message. A round trip uses the same coder object in
 * both directions.
 */
#include "exceptions.h"
#include "lzrw1kh_coder.h"
#include "test_bytes.h"

#include <gtest/gtest.h>

namespace {

Bytes Compress(TLZR& coder, const Bytes& block)
{
    Bytes image(block.size() + 6);
    const BufferSize n = coder.Compression(block.data(), image.data(), static_cast<BufferSize>(block.size()));
    image.resize(n);
    return image;
}

Bytes Expand(TLZR& coder, const Bytes& image)
{
    // The image does not record the length of its block, so the buffer starts at the largest size
    // and is cut to the returned count.
    Bytes block(BufferMaxSize);
    const unsigned n = coder.Decompression(image.data(), block.data(), static_cast<unsigned>(image.size()));
    block.resize(n);
    return block;
}

// The second round lies 17 bytes behind the first, so its copy item can only come after the first
// 16 items, under a second control word.
Bytes SeventeenTwice()
{
    Bytes b;
    for (int round = 0; round < 2; ++round)
        for (int c = 0x41; c <= 0x51; ++c)
            b.push_back(static_cast<std::uint8_t>(c));
    return b;
}

// The image is compared as text with what Hex writes, so it needs upper-case digits and single
// spaces.
struct ImageCase {
    const char* name;
    Bytes block;
    const char* image;
};

class LzrVectors : public ::testing::TestWithParam<ImageCase> {};

TEST_P(LzrVectors, CompressesToTheKnownImageAndBack)
{
    TLZR coder;
    const ImageCase& c = GetParam();
    const Bytes image = Compress(coder, c.block);
    EXPECT_EQ(Hex(image), c.image);
    EXPECT_EQ(Expand(coder, image), c.block);
}

// After flag 40 comes a 16-bit control word, used from its top bit down: 0 for a literal, 1 for a
// copy item. A copy packs a 12-bit distance and a 4-bit length less 3: in Fifteen, 00 1B after the
// literal 61 is distance 1, length 11 + 3 = 14. Distance 0 marks a run, with its length less 16
// and then its byte: Run5000 is 0x0FEF + 16 = 4095 and 0x0379 + 16 = 905. SixAsLongAsBlock stays
// compressed at equal length, while ThreeBytes is stored.
INSTANTIATE_TEST_SUITE_P(
    Images, LzrVectors,
    ::testing::Values(
        ImageCase{"Empty", Bytes{}, "80"},
        ImageCase{"OneByte", Bytes{0x61}, "80 61"},
        ImageCase{"TwoBytes", Bytes{0x61, 0x62}, "80 61 62"},
        ImageCase{"ThreeBytes", Bytes{0x61, 0x62, 0x63}, "80 61 62 63"},
        ImageCase{"Run20", Filled(20, 0x61), "40 80 00 00 00 04 61"},
        ImageCase{"Run16", Filled(16, 0x61), "40 80 00 00 00 00 61"},
        ImageCase{"Fifteen", Filled(15, 0x61), "40 40 00 61 00 1B"},
        ImageCase{"SixAsLongAsBlock", Filled(6, 0x62), "40 40 00 62 00 12"},
        ImageCase{"AbcSevenTimes", Repeat("abc", 7), "40 10 00 61 62 63 00 3F"},
        ImageCase{"Run4095", Filled(4095, 0x61), "40 80 00 00 0F EF 61"},
        ImageCase{"Run4096", Filled(4096, 0x61), "40 80 00 00 0F EF 61 61"},
        ImageCase{"Run5000", Filled(5000, 0x61), "40 C0 00 00 0F EF 61 00 03 79 61"},
        ImageCase{"SecondGroup", SeventeenTwice(),
                  "40 00 00 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 40 00 51 01 1E"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LzrCoder, FullBlockThatDoesNotCompressIsStored)
{
    TLZR coder;
    const Bytes block = RandomBytes(32768, 9);
    const Bytes image = Compress(coder, block);
    // The stored form is the flag byte followed by the block: 1 + 32768.
    ASSERT_EQ(image.size(), 32769u);
    EXPECT_EQ(image[0], FLAG_Copied);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), image.begin() + 1));
    EXPECT_EQ(Expand(coder, image), block);
}

struct ExpandCase {
    const char* name;
    const char* image;
    const char* block;
};

class LzrExpand : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(LzrExpand, DecodesHandMadeImages)
{
    TLZR coder;
    EXPECT_EQ(Hex(Expand(coder, FromHex(GetParam().image))), GetParam().block);
}

INSTANTIATE_TEST_SUITE_P(
    Images, LzrExpand,
    ::testing::Values(
        ExpandCase{"StoredThree", "80 01 02 03", "01 02 03"},
        ExpandCase{"EmptyImage", "", ""},
        ExpandCase{"OneByteImage", "40", ""},
        // Any first byte but 80 reads as a compressed image.
        ExpandCase{"OtherFlag", "00 40 00 62 00 12", "62 62 62 62 62 62"},
        ExpandCase{"ControlWordOnly", "40 00 00", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LzrCoder, EveryBlockLengthRoundTrips)
{
    TLZR coder;
    // The lengths sit around the format's limits: 18 is the longest copy (15 + 3), 4095 the
    // longest run, 32768 the largest block. One coder serves all of them, so anything it keeps
    // from one block must not disturb the next.
    for (std::size_t n : {0u, 1u, 2u, 3u, 17u, 18u, 19u, 4095u, 4096u, 4097u, 32767u, 32768u}) {
        for (const Bytes& block : {RandomBytes(n, 1), WordySample(n, 2), Filled(n, 7)}) {
            const Bytes image = Compress(coder, block);
            ASSERT_LE(image.size(), n + 1);
            EXPECT_EQ(Expand(coder, image), block) << n;
        }
    }
}

struct DamageCase {
    const char* name;
    Bytes image;
    const char* message;
};

class LzrDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(LzrDamaged, RaisesInsteadOfReadingOrWritingOutOfBounds)
{
    TLZR coder;
    const DamageCase& c = GetParam();
    // Only ELzrw1Exception is caught; an exception of another type leaves the body and fails the
    // test.
    try {
        Expand(coder, c.image);
        ADD_FAILURE() << "no error";
    } catch (const ELzrw1Exception& e) {
        EXPECT_EQ(e.Message(), std::string("Lzrw1 (decompression LZRW1/KH) : ") + c.message);
    }
}

Bytes ManyRuns(int runs)
{
    // Runs of 4095 bytes: nine of them pass the 32768-byte block.
    Bytes image{0x40};
    for (int g = 0; g < runs; g += 16) {
        const int items = std::min(16, runs - g);
        // Sets one top bit for each item of this group, marking them all as copy items: 9 items
        // give 0xFF80, a full group 0xFFFF.
        const unsigned word = (0xFFFFu << (16 - items)) & 0xFFFF;
        image.push_back(static_cast<std::uint8_t>(word >> 8));
        image.push_back(static_cast<std::uint8_t>(word));
        for (int i = 0; i < items; ++i) {
            const Bytes run = {0x00, 0x0F, 0xEF, 0x61};
            image.insert(image.end(), run.begin(), run.end());
        }
    }
    return image;
}

// In CopyBeforeStart, 00 2B asks for distance 2 when one byte has been written.
// SecondControlWordAlone promises a literal that never comes and must raise, whereas a first
// control word with nothing after it expands to an empty block. StoredTooLong carries 32769 bytes
// after its flag, one too many.
INSTANTIATE_TEST_SUITE_P(
    Images, LzrDamaged,
    ::testing::Values(
        DamageCase{"CopyBeforeStart", FromHex("40 40 00 61 00 2B"), "Copy item points before the start of the block !"},
        // The same fault with the image going on well past it.
        DamageCase{"CopyBeforeStartFarFromTheEnd",
                   FromHex("40 40 00 61 00 2B 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54"),
                   "Copy item points before the start of the block !"},
        DamageCase{"CopyAsFirstItem", FromHex("40 80 00 00 1F"), "Copy item points before the start of the block !"},
        DamageCase{"CopyCutOff", FromHex("40 40 00 61 00"), "Block image cut short !"},
        DamageCase{"RunCutOff", FromHex("40 80 00 00 00 04"), "Block image cut short !"},
        DamageCase{"ControlWordCutOff", FromHex("40 00"), "Block image cut short !"},
        DamageCase{"SecondControlWordCutOff",
                   FromHex("40 00 00 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 40"), "Block image cut short !"},
        DamageCase{"SecondControlWordAlone",
                   FromHex("40 00 00 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 40 00"), "Block image cut short !"},
        DamageCase{"RunsPastTheBlock", ManyRuns(9), "Block longer than 32768 bytes !"},
        DamageCase{"StoredTooLong", [] { Bytes b(32770, 1); b[0] = 0x80; return b; }(),
                   "Block longer than 32768 bytes !"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LzrCoder, EightRunsStillFitTheBlock)
{
    TLZR coder;
    // 8 x 4095 = 32760, eight bytes under the limit.
    EXPECT_EQ(Expand(coder, ManyRuns(8)), Filled(8 * 4095, 0x61));
}

} // namespace
