#pragma once
// Decoder of Windows BMP files: 1, 4, 8 and 24 bits per pixel, uncompressed,
// with the Windows (40-byte and later) or the OS/2 (12-byte) header. Pure
// code over a byte span; any damage gives an error text, never a read
// outside the input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TBmpImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // 0x00RRGGBB, rows from the top
};

struct TBmpResult {
    bool Ok = false;
    std::string Error; // set when not Ok
    TBmpImage Image;
};

// maxPixels bounds width * height, so that a damaged header cannot ask for
// an image of any size.
TBmpResult DecodeBmp(std::span<const std::uint8_t> data, std::uint64_t maxPixels);
