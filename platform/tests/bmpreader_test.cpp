/*
 * Tests the bitmap decoder on files built in memory, and TBitmap on files from disk. MakeBmp lays
 * out a valid file through Put16 and Put32, and the tests then decode it as it stands or after
 * changing chosen bytes. Decoder results are checked as 0xRRGGBB values, top row first, whatever
 * order the file stores. The later tests cover TBitmap's pixel limit and change event. That limit
 * is shared state, so tests that lower it must put it back.
 */
#include "Bitmap.h"
#include "BmpReader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low byte first, as bitmap files do. The buffer must already reach past the field, as
// nothing is grown here.
void Put16(Bytes& b, size_t at, std::uint32_t v)
{
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(Bytes& b, size_t at, std::uint32_t v)
{
    // Each step takes the next higher byte: 0x00000428 becomes 28 04 00 00.
    for (int i = 0; i < 4; ++i)
        b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A Windows bitmap file: header, palette (B, G, R, 0 each) and rows as given.
Bytes MakeBmp(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
              const std::vector<Bytes>& rowsBottomUp)
{
    // Rows are padded to whole 4-byte units: 10 pixels of 1 bit need (10 + 31) / 32 = 1 unit, so 4
    // bytes; 3 pixels of 24 bits need 103 / 32 = 3 units, so 12 bytes.
    const size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    // File header, info header, then 4 bytes per palette entry: two colours put the pixels at 62.
    const size_t offset = 14 + 40 + palette.size() * 4;
    Bytes b(offset + rowBytes * rowsBottomUp.size(), 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, static_cast<std::uint32_t>(offset));
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(width));
    Put32(b, 22, static_cast<std::uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<std::uint32_t>(bits));
    // A count of 0 stands for the full palette of that depth. Two colours at 1 bit write 0, while
    // four colours at 8 bits write 4.
    Put32(b, 46, static_cast<std::uint32_t>(palette.size() == (1u << bits) ? 0 : palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) {
        // Entries are given as 0xRRGGBB, so the low byte is blue, which the file stores first.
        b[54 + i * 4] = palette[i] & 0xFF;
        b[54 + i * 4 + 1] = (palette[i] >> 8) & 0xFF;
        b[54 + i * 4 + 2] = (palette[i] >> 16) & 0xFF;
    }
    for (size_t r = 0; r < rowsBottomUp.size(); ++r)
        for (size_t i = 0; i < rowsBottomUp[r].size() && i < rowBytes; ++i)
            b[offset + r * rowBytes + i] = rowsBottomUp[r][i];
    return b;
}

std::vector<std::uint32_t> Gray(int n)
{
    std::vector<std::uint32_t> p;
    for (int i = 0; i < n; ++i) {
        // Spreads the levels evenly from 0 to 255: with n = 16 the step is 17, so entry 5 is 85,
        // or 0x555555. n must be at least 2, because n - 1 is the divisor.
        const std::uint32_t v = static_cast<std::uint32_t>(i * 255 / (n - 1));
        p.push_back((v << 16) | (v << 8) | v);
    }
    return p;
}

constexpr std::uint64_t Limit = 1u << 20;

} // namespace

TEST(BmpReader, ReadsOneBitRowsFromTheBottom)
{
    // The highest bit is the leftmost pixel. The first row sets pixels 0 and 9, the second sets 8
    // and 9, so the checks also cross a byte boundary.
    const Bytes b = MakeBmp(10, 2, 1, {0x000000, 0xFF0000}, {{0b10000000, 0b01000000}, {0b00000000, 0b11000000}});
    const TBmpResult r = DecodeBmp(b, Limit);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Image.Width, 10);
    EXPECT_EQ(r.Image.Height, 2);
    // file row 0 is the bottom row
    EXPECT_EQ(r.Image.Pixels[10 + 0], 0xFF0000u);
    EXPECT_EQ(r.Image.Pixels[10 + 9], 0xFF0000u);
    EXPECT_EQ(r.Image.Pixels[10 + 8], 0u);
    EXPECT_EQ(r.Image.Pixels[8], 0xFF0000u);
    EXPECT_EQ(r.Image.Pixels[9], 0xFF0000u);
    EXPECT_EQ(r.Image.Pixels[0], 0u);
}

TEST(BmpReader, ReadsFourEightAndTwentyFourBits)
{
    {
        // The high half of a byte comes first: 0x0F, 0x50 reads as 0, 15, 5, and the last half is
        // padding beyond the width of 3.
        const Bytes b = MakeBmp(3, 1, 4, Gray(16), {{0x0F, 0x50}});
        const TBmpResult r = DecodeBmp(b, Limit);
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Image.Pixels, (std::vector<std::uint32_t>{0x000000, 0xFFFFFF, 0x555555}));
    }
    {
        // a 256-colour picture
        std::vector<std::uint32_t> pal(256);
        // Entry i holds i in green only, so a mix-up of colour channels would show in the result.
        for (int i = 0; i < 256; ++i)
            pal[i] = static_cast<std::uint32_t>(i) << 8;
        const Bytes b = MakeBmp(2, 1, 8, pal, {{0x01, 0xFE}});
        const TBmpResult r = DecodeBmp(b, Limit);
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Image.Pixels, (std::vector<std::uint32_t>{0x000100, 0x00FE00}));
    }
    {
        // Pixels are stored blue, green, red: 01 02 03 must come out as 0x030201.
        const Bytes b = MakeBmp(2, 1, 24, {}, {{0x01, 0x02, 0x03, 0xFF, 0xFE, 0xFD}});
        const TBmpResult r = DecodeBmp(b, Limit);
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Image.Pixels, (std::vector<std::uint32_t>{0x030201, 0xFDFEFF}));
    }
}

TEST(BmpReader, ReadsTopDownAndTheOldShortHeader)
{
    Bytes b = MakeBmp(1, 2, 24, {}, {{1, 1, 1}, {2, 2, 2}});
    // A negative height marks rows stored from the top, so the row of ones, first in the file,
    // must also be first in the result.
    Put32(b, 22, static_cast<std::uint32_t>(-2));
    TBmpResult r = DecodeBmp(b, Limit);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Image.Pixels, (std::vector<std::uint32_t>{0x010101, 0x020202}));

    // 12-byte header with a palette of 3-byte entries
    Bytes old = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, // file header, pixels at 32
                 12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0,               // 2 x 1, 1 plane, 1 bit
                 0, 0, 0, 0xFF, 0xFF, 0xFF,                         // black, white
                 0x40, 0, 0, 0};
    // The pixels start at 14 + 12 + 2 * 3 = 32. The byte 0x40 is 01 in its top two bits, giving
    // black and then white.
    r = DecodeBmp(old, Limit);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Image.Pixels, (std::vector<std::uint32_t>{0x000000, 0xFFFFFF}));
}

TEST(BmpReader, DamagedFilesGiveAClearError)
{
    // The file is 86 bytes: 54 of headers, 16 of palette and 16 of pixels. Only 4 of 256 possible
    // colours are present, which lets the last case use index 9 as one outside the palette.
    const Bytes good = MakeBmp(4, 4, 8, Gray(4), {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}});
    // Proves the undamaged file decodes, so a refusal below comes from the damage alone.
    ASSERT_TRUE(DecodeBmp(good, Limit).Ok);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* error;
    };
    // Each case breaks one thing and names the exact message expected. Offsets are those MakeBmp
    // writes: 14 header size, 18 width, 22 height, 26 planes, 28 depth, 46 palette count. A header
    // size of 1000, for example, moves the palette past the end of the file.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, "Bitmap file too short"},
        {"signature", [](Bytes& b) { b[0] = 'X'; }, "Not a bitmap file"},
        {"header cut", [](Bytes& b) { b.resize(30); }, "Bitmap header truncated"},
        {"header size", [](Bytes& b) { Put32(b, 14, 20); }, "Unknown bitmap header"},
        {"planes", [](Bytes& b) { Put16(b, 26, 2); }, "Bitmap with more than one plane"},
        {"depth", [](Bytes& b) { Put16(b, 28, 16); }, "Unsupported bitmap colour depth: 16 bits"},
        {"compressed", [](Bytes& b) { Put32(b, 30, 1); }, "Compressed bitmaps are not supported"},
        {"no width", [](Bytes& b) { Put32(b, 18, 0); }, "Bitmap with no pixels"},
        {"negative width", [](Bytes& b) { Put32(b, 18, 0xFFFFFFF0u); }, "Bitmap with no pixels"},
        {"huge", [](Bytes& b) { Put32(b, 18, 0x7FFFFFFF); Put32(b, 22, 0x7FFFFFFF); }, "Bitmap too large"},
        {"palette count", [](Bytes& b) { Put32(b, 46, 300); }, "Bitmap palette too large"},
        {"palette cut", [](Bytes& b) { Put32(b, 14, 1000); }, "Bitmap palette truncated"},
        {"pixels cut", [](Bytes& b) { b.resize(b.size() - 1); }, "Bitmap pixel data truncated"},
        {"offset", [](Bytes& b) { Put32(b, 10, 0xFFFFFFF0u); }, "Bitmap pixel data truncated"},
        {"index", [](Bytes& b) { b.back() = 9; }, "Bitmap colour index outside its palette"},
    };
    for (const Case& c : cases) {
        // A fresh copy each time keeps one case's damage out of the next.
        Bytes b = good;
        c.damage(b);
        const TBmpResult r = DecodeBmp(b, Limit);
        EXPECT_FALSE(r.Ok) << c.name;
        EXPECT_EQ(r.Error, c.error) << c.name;
    }
    // every shorter prefix of a good file is refused, never read past
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(DecodeBmp(std::span(good.data(), n), Limit).Ok) << n;
}

TEST(BmpReader, DamagedFilesOnDiskAreRefusedByTheBitmap)
{
    const std::string dir = std::getenv("TEST_DATA_DIR") ? std::getenv("TEST_DATA_DIR") : "data";
    const struct {
        const char* file;
        const char* error;
    } cases[] = {
        {"truncated-8bit.bmp", "Bitmap pixel data truncated"},
        {"bad-palette-index.bmp", "Bitmap colour index outside its palette"},
        {"rle8.bmp", "Compressed bitmaps are not supported"},
    };
    for (const auto& c : cases) {
        TBitmap bmp;
        // Gives the bitmap a known size first, so the width check after the failed load can show
        // that the old picture survived.
        bmp.SetSize(3, 3);
        try {
            bmp.LoadFromFile(dir + "/" + c.file);
            ADD_FAILURE() << c.file << " was read";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), c.error) << c.file;
        }
        EXPECT_EQ(bmp.Width(), 3) << "picture kept";
    }
    TBitmap bmp;
    EXPECT_THROW(bmp.LoadFromFile(dir + "/missing.bmp"), EInvalidGraphic);
    const std::uint64_t saved = BitmapPixelLimit();
    SetBitmapPixelLimit(10);
    QTemporaryDir tmp;
    const std::string big = tmp.filePath("big.bmp").toStdString();
    // The content is no valid bitmap either, so the message expected below also shows that the
    // size is judged before the signature.
    std::ofstream(big, std::ios::binary) << std::string(5000, 'B'); // more than 10 pixels can need
    try {
        bmp.LoadFromFile(big);
        ADD_FAILURE() << "read";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Bitmap file too large");
    }
    // Must come before the next load, since 16 x 8 = 128 pixels would exceed the limit of 10.
    SetBitmapPixelLimit(saved);
    bmp.LoadFromFile(dir + "/books-16colour.bmp");
    EXPECT_EQ(bmp.Width(), 16);
    EXPECT_EQ(bmp.Height(), 8);
    // Canvas colours keep red in the low byte, unlike the decoder's 0xRRGGBB, so maroon is
    // 0x000080 here.
    EXPECT_EQ(bmp.Canvas().Pixels(0, 0), 0x000080);  // top-left: maroon
    EXPECT_EQ(bmp.Canvas().Pixels(15, 7), 0xC0C0C0); // bottom-right: silver
}

TEST(Bitmap, SizeBeyondTheResourceLimitRaisesOutOfResources)
{
    const std::uint64_t saved = BitmapPixelLimit();
    SetBitmapPixelLimit(100);
    TBitmap b;
    // 10 x 10 is exactly the limit and is allowed; 11 x 10 = 110 raises and must leave the old
    // width in place.
    b.SetSize(10, 10);
    EXPECT_THROW(b.SetSize(11, 10), EOutOfResources);
    EXPECT_EQ(b.Width(), 10);
    SetBitmapPixelLimit(saved);
    b.SetSize(11, 10);
    EXPECT_EQ(b.Width(), 11);
}

TEST(Bitmap, AssignAndSizeChangesFireTheChangeEvent)
{
    TBitmap a, b;
    int changes = 0;
    TGraphic* sender = nullptr;
    a.OnChange = [&](TGraphic* s) {
        ++changes;
        sender = s;
    };
    // Changes to b are not counted, because only a has the handler.
    b.SetSize(4, 3);
    b.Canvas().SetPixels(1, 1, clRed);
    a.Assign(&b);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sender, &a);
    EXPECT_EQ(a.Canvas().Pixels(1, 1), clRed);
    b.Canvas().SetPixels(1, 1, clBlue); // a copy, not a share
    EXPECT_EQ(a.Canvas().Pixels(1, 1), clRed);
    // Setting the size it already has must not fire the event, so the count stays at 1.
    a.SetSize(4, 3);
    EXPECT_EQ(changes, 1);
    // Assigning null empties the bitmap and counts as a change.
    a.Assign(nullptr);
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(changes, 2);
}

TEST(BmpReader, RandomDamageNeverReadsOutsideTheInput)
{
    // Under the address sanitizer any read past the input fails the run.
    std::vector<std::uint32_t> pal = Gray(16);
    // One small valid file for each of three depths. The row data is shorter than or equal to the
    // padded row, and MakeBmp fills the rest with zeros.
    const Bytes seeds[] = {
        MakeBmp(7, 5, 4, pal, std::vector<Bytes>(5, Bytes{0x12, 0x34, 0x56, 0x78})),
        MakeBmp(9, 3, 1, {0, 0xFFFFFF}, std::vector<Bytes>(3, Bytes{0xAA, 0x55})),
        MakeBmp(3, 3, 24, {}, std::vector<Bytes>(3, Bytes(9, 0x40))),
    };
    // A fixed start value makes each run produce the same damage, so a failure can be repeated.
    std::uint32_t rng = 12345;
    auto next = [&] {
        rng = rng * 1103515245u + 12345u;
        // The low bits of such a generator repeat in short cycles, so they are dropped before the
        // remainders are taken.
        return rng >> 8;
    };
    int decoded = 0;
    for (const Bytes& seed : seeds)
        for (int round = 0; round < 700; ++round) {
            Bytes b = seed;
            const int edits = 1 + static_cast<int>(next() % 4);
            for (int e = 0; e < edits; ++e)
                b[next() % b.size()] = static_cast<std::uint8_t>(next());
            // About one input in four is also cut short; the new length may be 0 but is always
            // below the old one.
            if (next() % 4 == 0)
                b.resize(next() % b.size());
            const TBmpResult r = DecodeBmp(b, Limit);
            if (r.Ok) {
                ++decoded;
                // Damage may still leave a readable file, perhaps of another size, so only the
                // match between pixel count and dimensions is required. The cast makes the product
                // size_t instead of int.
                ASSERT_EQ(r.Image.Pixels.size(), static_cast<size_t>(r.Image.Width) * r.Image.Height);
            } else {
                ASSERT_FALSE(r.Error.empty());
            }
        }
    // Guards against a decoder that refuses everything, which would pass the loop without the
    // success branch ever running.
    EXPECT_GT(decoded, 0);
}
