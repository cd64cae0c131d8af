// The face picture of the four shadow buttons, 80 x 56 in 256 colours: a
// blue book cloth, 2-pixel threads in a plain weave, each thread a shade of
// its own. Every shade lies in a narrow band of middle lightness, so that a
// caption stays readable on it whether the settings give a dark or a light
// text colour.
#include "Doubles.h"

#include <algorithm>
#include <cstdint>

namespace {

std::uint32_t Hash(std::uint32_t n)
{
    n ^= n >> 16;
    n *= 0x7FEB352Du;
    n ^= n >> 15;
    n *= 0x846CA68Bu;
    n ^= n >> 16;
    return n;
}

// An even spread of -range .. range from a number.
int Spread(std::uint32_t n, int range)
{
    return static_cast<int>(Hash(n) % static_cast<std::uint32_t>(2 * range + 1)) - range;
}

// Entry i of the picture's 256 colours, from the darkest to the lightest.
TColor Shade(int i)
{
    constexpr int dark[3] = {60, 100, 128}, light[3] = {98, 142, 166}; // red, green, blue
    int c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = dark[k] + (light[k] - dark[k]) * i / 255;
    return c[0] | c[1] << 8 | c[2] << 16;
}

} // namespace

void DrawFacePicture(TBitmap& bitmap)
{
    constexpr int W = 80, H = 56; // both multiples of the 4-pixel weave: the picture tiles seamlessly
    bitmap.SetSize(W, H);
    TCanvas& k = bitmap.Canvas();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int warp = x / 2, weft = y / 2;
            const bool warpOnTop = (warp + weft) % 2 == 0;
            // The thread on top, lit on its first pixel and shaded on its second.
            const int thread = warpOnTop ? Spread(warp, 36) : Spread(1000 + weft, 36);
            const int along = warpOnTop ? x % 2 : y % 2;
            const int light = along == 0 ? 16 : -16;
            const int grain = Spread(5000 + y * W + x, 8);
            k.SetPixels(x, y, Shade(std::clamp(128 + thread + light + grain, 0, 255)));
        }
}
