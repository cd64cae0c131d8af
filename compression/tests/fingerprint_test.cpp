// Whole outputs of both coders on larger mixed inputs, pinned by fingerprint:
// any change to a single output byte of either coder shows here.
#include "lzh_coder.h"
#include "lzrw1kh_coder.h"
#include "test_bytes.h"

#include <gtest/gtest.h>

namespace {

// What one input must code to, as length and fingerprint for each coder. A length that differs
// tells by how much the output moved; a fingerprint only tells that it did.
struct Pinned {
    const char* name;
    Bytes input;
    std::size_t lzhSize;
    std::uint64_t lzhPrint;
    std::size_t fastSize;
    std::uint64_t fastPrint;
};

class Fingerprints : public ::testing::TestWithParam<Pinned> {};

TEST_P(Fingerprints, OutputsStayByteForByteTheSame)
{
    const Pinned& c = GetParam();
    const Bytes lzh = LZHPackBytes(c.input);
    EXPECT_EQ(lzh.size(), c.lzhSize);
    EXPECT_EQ(Fingerprint(lzh), c.lzhPrint);
    EXPECT_EQ(LZHUnpackBytes(lzh, static_cast<std::int32_t>(c.input.size())), c.input);

    TLZR coder;
    // image has six bytes more than a block because a block that does not shrink codes to more
    // bytes than it holds.
    Bytes fast, image(BufferMaxSize + 6), block(BufferMaxSize), restored;
    // Blocks are coded one by one and joined without header or length words. Random70k splits into
    // 32768, 32768 and 4464 bytes; each is stored with one extra byte, which gives the 70003
    // pinned below.
    for (std::size_t at = 0; at < c.input.size(); at += BufferMaxSize) {
        const auto n = static_cast<BufferSize>(std::min<std::size_t>(BufferMaxSize, c.input.size() - at));
        const BufferSize m = coder.Compression(c.input.data() + at, image.data(), n);
        fast.insert(fast.end(), image.begin(), image.begin() + m);
        // Decoded at once, since the next round overwrites image.
        const unsigned back = coder.Decompression(image.data(), block.data(), m);
        restored.insert(restored.end(), block.begin(), block.begin() + back);
    }
    EXPECT_EQ(fast.size(), c.fastSize);
    EXPECT_EQ(Fingerprint(fast), c.fastPrint);
    EXPECT_EQ(restored, c.input);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Fingerprints,
    ::testing::Values(
        Pinned{"Mixed400k", MixedSample(400000, 1), 78259, 0xdb52ae03ce265cadull, 101859, 0x3ba9b9f3d0b3a99bull},
        Pinned{"Mixed100k", MixedSample(100000, 2), 19242, 0xfedfb3b61e0dabe8ull, 25796, 0x3dd92964ce8d4e7full},
        Pinned{"Wordy300k", WordySample(300000, 3), 36187, 0x5ef1f3f1a2a6557eull, 84038, 0x6539c2fca08decb6ull},
        Pinned{"Random70k", RandomBytes(70000, 4), 70161, 0x582260e6c5bd33f0ull, 70003, 0xe9836f128b6e2581ull}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
