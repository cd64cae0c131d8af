#pragma once
// TLZR: the LZRW1/KH block coder. One block of at most 32768 bytes becomes a
// self-contained image: groups of a 16-bit control word and up to 16 items
// (literal bytes, copies of 3..18 bytes at distances 1..4095, runs of 16..4095
// equal bytes), or the block stored as it is when coding would not shrink it.
#include <cstdint>

constexpr std::uint16_t BufferMaxSize = 32768;
constexpr std::uint16_t BufferMax = 32767;
constexpr std::uint8_t FLAG_Compress = 0x40;
constexpr std::uint8_t FLAG_Copied = 0x80;

using BufferIndex = std::uint16_t;   // 0 .. BufferMax + 15
using BufferSize = std::uint16_t;    // 0 .. BufferMaxSize
using BufferArray = std::uint8_t[BufferMax + 16];
using BufferPtr = std::uint8_t*;
using HashTable = std::int16_t[4096];
using HashTabPtr = std::int16_t*;

class TLZR {
public:
    // Raises ELzrw1KHCompressor when the hash table cannot be had.
    TLZR();
    ~TLZR();
    TLZR(const TLZR&) = delete;
    TLZR& operator=(const TLZR&) = delete;

    // Codes SourceSize (0..32768) bytes of Source into Dest, which must hold
    // SourceSize + 6 bytes. Returns the image length, 1..32769.
    BufferSize Compression(const std::uint8_t* Source, BufferPtr Dest, BufferSize SourceSize);
    // Restores the image of SourceSize bytes into Dest, which must hold
    // BufferMaxSize bytes. Returns the block length. Raises ELzrw1Exception
    // on an image that no coder writes (a copy before the block's start, an
    // item cut off, a block longer than BufferMaxSize) without reading or
    // writing outside the two areas.
    unsigned Decompression(const std::uint8_t* Source, BufferPtr Dest, unsigned SourceSize);

private:
    bool GetMatch(const std::uint8_t* Source, BufferIndex X, BufferSize SourceSize, HashTabPtr Hash,
                  std::uint16_t& Size, BufferIndex& Pos);

    HashTabPtr Hash = nullptr;
};
