#pragma once
// The one-byte callbacks through which the LZH coder reads and writes.
//
// Each is a routine bound to an object. The coder asks for one byte at a
// time, so the owner may lend it a window of already-buffered bytes (Next ..
// Limit): those are handed over inline, and the bound routine runs only when
// the window is used up. An owner that lends no window sees every byte.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct TReadProc {
    // Puts up to count bytes into area and sets outCount to the number
    // delivered; 0 means the input is exhausted.
    using Routine = void (*)(void* object, std::uint8_t* area, std::uint16_t count, std::uint16_t& outCount);

    void* Object = nullptr;
    Routine Code = nullptr;
    const std::uint8_t* Next = nullptr;
    const std::uint8_t* Limit = nullptr;

    void operator()(std::uint8_t* area, std::uint16_t count, std::uint16_t& outCount)
    {
        if (static_cast<std::size_t>(Limit - Next) >= count) {
            std::memcpy(area, Next, count);
            Next += count;
            outCount = count;
            return;
        }
        Code(Object, area, count, outCount);
    }
};

struct TWriteProc {
    // Takes count bytes from area and sets outCount to the number taken.
    using Routine = void (*)(void* object, const std::uint8_t* area, std::uint16_t count, std::uint16_t& outCount);

    void* Object = nullptr;
    Routine Code = nullptr;
    std::uint8_t* Next = nullptr;
    std::uint8_t* Limit = nullptr;

    void operator()(const std::uint8_t* area, std::uint16_t count, std::uint16_t& outCount)
    {
        if (static_cast<std::size_t>(Limit - Next) >= count) {
            std::memcpy(Next, area, count);
            Next += count;
            outCount = count;
            return;
        }
        Code(Object, area, count, outCount);
    }
};

using GetBytesProc = TReadProc;
using PutBytesProc = TWriteProc;
