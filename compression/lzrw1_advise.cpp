// The automatic method choice: the fast coder tries two samples of the input;
// when it already shrinks them below Threshold percent, Fast is enough.
#include "lzrw1.h"

#include "Application.h"
#include "Files.h"
#include "SysUtils.h"

#include <new>

// The input is left as it was found: two scope guards give a stream its entry position back or
// close the file, then release the buffers, on a normal return as well as on a throw.
TCompressMode Tlzrw1::GetBestMode()
{
    TCompressMode result = Good;
    std::int64_t entryPosition = 0;
    if (FUseStream) {
        SetCaption("Guessing the best compression mode for the inputstream");
        if (FInputStream)
            entryPosition = FInputStream->Position();
    } else {
        SetCaption(ShortConcat("Guessing the best compression mode for : ", FIn));
    }

    SRCBuf = new (std::nothrow) std::uint8_t[IOBufSize];
    DSTBuf = SRCBuf ? new (std::nothrow) std::uint8_t[IOBufSize] : nullptr;
    // Declared before the null test, so that a failed second allocation still hands the first
    // buffer to ReleaseBuffers.
    struct Buffers {
        Tlzrw1* c;
        ~Buffers() { c->ReleaseBuffers(); }
    } buffers{this};
    if (!SRCBuf || !DSTBuf)
        throw ELzrw1Exception("Lzrw1 advise : Error getting I/O buffers");

    SrcFh = 0;
    std::int64_t length = -1;
    if (FUseStream) {
        // A missing stream counts as length -1 and ends in the throw below, so the code after it
        // may use FInputStream without a test.
        length = FInputStream ? FInputStream->Size() : -1;
        if (length < 0 || length > INT32_MAX)
            throw ELzrw1Exception("Lzrw1 advise : can not get size of inputstream !");
    } else {
        length = FileLengthByName(FIn);
        if (length < 0 || length > INT32_MAX)
            throw ELzrw1Exception(ShortConcat("Lzrw1 advise : can not get the size of : ", FIn));
    }
    Size = static_cast<std::int32_t>(length);

    if (FUseStream) {
        if (FInputStream->Seek(0, soFromBeginning) < 0)
            throw ELzrw1Exception("Lzrw1 edvise : can not initialize the input stream!");
    } else {
        SrcFh = FileOpen(FIn, fmOpenRead);
        if (SrcFh < 0)
            throw ELzrw1Exception(ShortConcat("Lzrw1 advise : can open input file : ", FIn));
    }
    // Set up only once the input is open or rewound, so its destructor can rely on FInputStream or
    // SrcFh. Being declared after the buffers guard, it runs first.
    struct Restore {
        Tlzrw1* c;
        std::int64_t position;
        ~Restore()
        {
            if (c->FUseStream)
                c->FInputStream->Seek(position, soFromBeginning);
            else if (c->SrcFh > 0)
                _lclose(c->SrcFh);
        }
    } restore{this, entryPosition};

    // From 98304 bytes on, both samples fit wholly inside the input: at exactly that size they
    // start at 32768 and 65536, and the second ends with the last byte.
    if (Size < 3 * ChunkSize) {
        FCompressMode = Good;
        SetCaption("Lzrw1 recommends GOOD compression :  small file !!");
        return Good;
    }

    std::int32_t sampled = 0;
    std::int32_t coded = 0;
    // Two samples, a third and two thirds into the input, on 32768-byte bounds.
    const std::int64_t positions[2] = {(static_cast<std::int64_t>(Size) / 3) & 0x7FFF8000,
                                       (static_cast<std::int64_t>(Size) * 2 / 3) & 0x7FFF8000};
    // For a Size of 200000 the thirds 66666 and 133333 are rounded down to 65536 and 131072.
    for (std::int64_t position : positions) {
        if (FUseStream) {
            FInputStream->Seek(position, soFromBeginning);
            SRCSize = FInputStream->Read(SRCBuf, ChunkSize);
        } else {
            _llseek(SrcFh, static_cast<std::int32_t>(position), 0);
            SRCSize = _hread(SrcFh, SRCBuf, ChunkSize);
        }
        if (SRCSize < 0) {
            if (FUseStream)
                throw ELzrw1Exception("Lzrw1 advise : input stream read error !");
            throw ELzrw1Exception(ShortConcat("Lzrw1 advise : read error on input file : ", FIn));
        }
        sampled += SRCSize;
        Application->ProcessMessages();
        // Compression clears its hash table for each block, so the samples do not influence each
        // other. A full sample that will not shrink comes back stored and counts as 32769 bytes.
        coded += FLZR->Compression(SRCBuf, DSTBuf, static_cast<BufferSize>(SRCSize));
    }

    const std::string percent = sampled > 0 ? IntToStr(static_cast<std::int64_t>(coded) * 100 / sampled) : "0";
    // With a Threshold of 40 and two full samples the limit is 40 * 65536 / 100 = 26214: 26213
    // coded bytes choose Fast, 26214 choose Good. The caption shows 39% for both, as its division
    // drops the fraction.
    if (static_cast<std::int64_t>(FThreshold) * sampled / 100 > coded) {
        result = Fast;
        SetCaption("Lzrw1 recommends FAST compression : " + percent + "%.");
    } else {
        result = Good;
        SetCaption("Lzrw1 recommends GOOD compression : " + percent + "%.");
    }
    return result;
}
