/*
 * Turns the bytes of a bitmap file into 32-bit pixels in three stages: header fields, palette,
 * then pixel rows. The number readers assemble little-endian values and do no bounds check of
 * their own, so each read has to come after a length test that covers it. The first failed test
 * ends the decoding with an error result, and the pixel buffer is allocated only once the pixel
 * limit and the length of the pixel data have been checked.
 */
#include "BmpReader.h"

namespace {

std::uint32_t U16(std::span<const std::uint8_t> d, size_t at)
{
    return d[at] | (d[at + 1] << 8);
}

std::uint32_t U32(std::span<const std::uint8_t> d, size_t at)
{
    // The top byte is widened before its shift because 0x80 or more moved up by 24 bits does not
    // fit a signed int.
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

TBmpResult Fail(std::string message)
{
    TBmpResult r;
    r.Error = std::move(message);
    return r;
}

constexpr size_t FileHeaderSize = 14;

} // namespace

TBmpResult DecodeBmp(std::span<const std::uint8_t> data, std::uint64_t maxPixels)
{
    // The 4 extra bytes hold the header size read below, which decides how many more bytes the
    // fields need.
    if (data.size() < FileHeaderSize + 4)
        return Fail("Bitmap file too short");
    if (data[0] != 'B' || data[1] != 'M')
        return Fail("Not a bitmap file");
    const std::uint64_t pixelOffset = U32(data, 10);
    const std::uint32_t headerSize = U32(data, FileHeaderSize);

    // 64 bits wide, so that negating a height of -2147483648 below does not overflow.
    std::int64_t width = 0, height = 0;
    std::uint32_t planes = 0, bits = 0, compression = 0, colorsUsed = 0;
    size_t paletteEntrySize = 4;
    if (headerSize == 12) {
        if (data.size() < FileHeaderSize + 12)
            return Fail("Bitmap header truncated");
        width = U16(data, 18);
        height = U16(data, 20); // unsigned in this header: never top-down
        planes = U16(data, 22);
        bits = U16(data, 24);
        paletteEntrySize = 3;
    } else if (headerSize >= 40) {
        if (data.size() < FileHeaderSize + 40)
            return Fail("Bitmap header truncated");
        width = static_cast<std::int32_t>(U32(data, 18));
        height = static_cast<std::int32_t>(U32(data, 22));
        planes = U16(data, 26);
        bits = U16(data, 28);
        compression = U32(data, 30);
        colorsUsed = U32(data, 46);
    } else {
        return Fail("Unknown bitmap header");
    }
    if (planes != 1)
        return Fail("Bitmap with more than one plane");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return Fail("Unsupported bitmap colour depth: " + std::to_string(bits) + " bits");
    if (compression != 0)
        return Fail("Compressed bitmaps are not supported");
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0)
        return Fail("Bitmap with no pixels");
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxPixels)
        return Fail("Bitmap too large");

    // Palette: right after the header, colorsUsed entries or the full table.
    std::vector<std::uint32_t> palette;
    // With the 12-byte header colorsUsed stays 0 and the full table is expected: at 4 bits that is
    // 16 entries of 3 bytes, from offset 26 up to 74.
    if (bits <= 8) {
        const std::uint32_t full = 1u << bits;
        const std::uint32_t count = colorsUsed == 0 ? full : colorsUsed;
        if (count > full)
            return Fail("Bitmap palette too large");
        const std::uint64_t start = FileHeaderSize + static_cast<std::uint64_t>(headerSize);
        const std::uint64_t end = start + static_cast<std::uint64_t>(count) * paletteEntrySize;
        if (end > data.size())
            return Fail("Bitmap palette truncated");
        palette.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const size_t at = static_cast<size_t>(start) + i * paletteEntrySize;
            palette.push_back((static_cast<std::uint32_t>(data[at + 2]) << 16) | (data[at + 1] << 8) | data[at]);
        }
    }

    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, rounded up to 4
    // words, so 16 bytes for 15 used.
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    // The offset is tested first, otherwise the subtraction could wrap round to a huge length.
    if (pixelOffset > data.size() || rowBytes * static_cast<std::uint64_t>(height) > data.size() - pixelOffset)
        return Fail("Bitmap pixel data truncated");

    TBmpResult result;
    result.Image.Width = static_cast<int>(width);
    result.Image.Height = static_cast<int>(height);
    result.Image.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (std::int64_t row = 0; row < height; ++row) {
        const std::int64_t y = topDown ? row : height - 1 - row;
        const std::uint8_t* src = data.data() + pixelOffset + static_cast<size_t>(row) * rowBytes;
        std::uint32_t* dst = result.Image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (std::int64_t x = 0; x < width; ++x) {
            if (bits == 24) {
                const std::uint8_t* p = src + x * 3;
                dst[x] = (static_cast<std::uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
                continue;
            }
            std::uint32_t index;
            // Packed pixels start at the high bits: at 4 bits the byte 0xA3 gives index 10, then
            // 3.
            if (bits == 8)
                index = src[x];
            else if (bits == 4)
                index = (src[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
            else
                index = (src[x / 8] >> (7 - x % 8)) & 0x01;
            // A palette shorter than the full table makes this possible even at 1 bit. Fail builds
            // a new result, so the half-filled image is dropped.
            if (index >= palette.size())
                return Fail("Bitmap colour index outside its palette");
            dst[x] = palette[index];
        }
    }
    result.Ok = true;
    return result;
}
