// Random and mutated inputs for every decoder, a bounded number of rounds:
// each ends in a result or an ELzrw1Exception, never outside its buffers
// (the sanitizers watch).
#include "component_helpers.h"

#include <gtest/gtest.h>

namespace {

// Applies one to four edits: overwrite a byte, flip a bit, cut the tail off, or insert a byte. The
// position is always below the size, so a cut removes at least one byte; a cut at 0 empties the
// input and ends the loop, which also keeps the remainder by b.size() from dividing by zero.
Bytes Mutate(Bytes b, std::mt19937& gen)
{
    const int edits = 1 + static_cast<int>(gen() % 4);
    for (int e = 0; e < edits && !b.empty(); ++e) {
        const std::size_t at = gen() % b.size();
        switch (gen() % 4) {
        case 0: b[at] = static_cast<std::uint8_t>(gen()); break;
        case 1: b[at] ^= static_cast<std::uint8_t>(1u << (gen() % 8)); break;
        case 2: b.resize(at); break;
        default: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(gen())); break;
        }
    }
    return b;
}

TEST(Fuzz, BlockDecoderOnRandomImages)
{
    TLZR coder;
    std::mt19937 gen(1);
    std::vector<std::uint8_t> block(BufferMaxSize);
    for (int round = 0; round < 3000; ++round) {
        // Every tenth image has up to 32769 bytes, one more than a full block; the others stay
        // below 300.
        const std::size_t n = round % 10 == 0 ? gen() % 32770 : gen() % 300;
        Bytes image = RandomBytes(n, static_cast<std::uint32_t>(round));
        // Odd rounds force the compressed form, which a random first byte would select only about
        // once in 256 images. The long images fall on even rounds and keep their random byte.
        if (!image.empty() && round % 2)
            image[0] = FLAG_Compress;
        try {
            const unsigned got = coder.Decompression(image.data(), block.data(), static_cast<unsigned>(n));
            EXPECT_LE(got, BufferMaxSize);
        } catch (const ELzrw1Exception&) {
        }
    }
}

TEST(Fuzz, BlockDecoderOnMutatedImages)
{
    TLZR coder;
    std::mt19937 gen(2);
    std::vector<std::uint8_t> block(BufferMaxSize);
    for (int round = 0; round < 2000; ++round) {
        const Bytes source = round % 3 ? WordySample(gen() % 2000, round) : Filled(gen() % 6000, 'q');
        Bytes image(source.size() + 6);
        // The coded length becomes the image's size, so the edits hit coded bytes and not the
        // unused room behind them.
        image.resize(coder.Compression(source.data(), image.data(), static_cast<BufferSize>(source.size())));
        image = Mutate(image, gen);
        try {
            coder.Decompression(image.data(), block.data(), static_cast<unsigned>(image.size()));
        } catch (const ELzrw1Exception&) {
        }
    }
}

TEST(Fuzz, LzhDecoderOnRandomAndMutatedStreams)
{
    std::mt19937 gen(3);
    for (int round = 0; round < 600; ++round) {
        Bytes stream;
        std::int32_t size;
        if (round % 2) {
            stream = RandomBytes(gen() % 400, static_cast<std::uint32_t>(round));
            size = static_cast<std::int32_t>(gen() % 5000);
        } else {
            const Bytes source = WordySample(gen() % 3000, static_cast<std::uint32_t>(round));
            stream = Mutate(LZHPackBytes(source), gen);
            // The claimed size is off by -2 to +2; for an empty source it can be negative, hence
            // the max below.
            size = static_cast<std::int32_t>(source.size()) + static_cast<std::int32_t>(gen() % 5) - 2;
        }
        try {
            // A match is at most 60 bytes and starts below the size: with size 100, one started at
            // 99 gives 159, still under 160.
            const Bytes out = LZHUnpackBytes(stream, size);
            // Only the last match may pass the size.
            EXPECT_LT(out.size(), static_cast<std::size_t>(std::max(size, 0)) + 60);
        } catch (const ELzrw1Exception&) {
        }
    }
}

TEST(Fuzz, ComponentOnMutatedFiles)
{
    Tlzrw1 z;
    z.SetVisible(false);
    std::mt19937 gen(4);
    const Bytes sources[] = {WordySample(5000, 1), RandomBytes(40000, 2), Filled(70000, 0), Bytes{}};
    std::vector<Bytes> files;
    for (const Bytes& s : sources) {
        files.push_back(CompressInMemory(z, s, Good));
        files.push_back(CompressInMemory(z, s, Fast));
    }
    for (int round = 0; round < 400; ++round) {
        const Bytes damaged = Mutate(files[round % files.size()], gen);
        try {
            const Bytes out = DecompressInMemory(z, damaged);
            // Accepted output always has the size the header states.
            ASSERT_GE(damaged.size(), 8u);
            // The size lies low byte first at offset 4. The top byte is widened before its shift,
            // as 128 or more shifted by 24 would not fit a signed int.
            const std::uint32_t stated = damaged[4] | (damaged[5] << 8) | (damaged[6] << 16) |
                                         (static_cast<std::uint32_t>(damaged[7]) << 24);
            EXPECT_EQ(out.size(), stated);
        } catch (const ELzrw1Exception&) {
        }
    }
}

} // namespace
