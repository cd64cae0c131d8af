// The Fast method inside the component: blocks of 32768 source bytes, each
// coded on its own and framed by a 16-bit little-endian size word.
#include "lzrw1.h"

#include "Application.h"
#include "SysUtils.h"

void Tlzrw1::FastProgress()
{
    if (!Visible())
        return;
    SetCaption("(LZRW1/KH) Bytes in : " + IntToStr(InSize) + " Bytes out : " + IntToStr(OutSize));
    Update();
}

void Tlzrw1::LZrw1Compress()
{
    SRCSize = ChunkSize;
    InSize = 0;
    while (SRCSize == ChunkSize) {
        SRCSize = ReadInput(SRCBuf, ChunkSize);
        if (SRCSize < 0) {
            if (FUseStream)
                throw ELzrw1Exception("Lzrw1 : Error reading from input stream ! (LZRW1/KH)");
            throw ELzrw1Exception(
                ShortConcat(ShortConcat("Lzrw1 : Error reading from input file : ", FIn), " (LZRW1/KH)"));
        }
        Application->ProcessMessages();
        InSize += SRCSize;
        DSTSize = FLZR->Compression(SRCBuf, DSTBuf, static_cast<BufferSize>(SRCSize));
        const std::uint8_t word[2] = {static_cast<std::uint8_t>(DSTSize), static_cast<std::uint8_t>(DSTSize >> 8)};
        Tmp = WriteOutput(word, 2);
        CheckWrite(Tmp, 2);
        OutSize += Tmp;
        Tmp = WriteOutput(DSTBuf, DSTSize);
        CheckWrite(Tmp, DSTSize);
        OutSize += Tmp;
        FastProgress();
    }
}

void Tlzrw1::LZrw1Decompress()
{
    const std::int32_t size = ReadSizeField();
    while (DSTSize == ChunkSize) {
        std::uint8_t word[2];
        Tmp = ReadInput(word, 2);
        CheckRead(Tmp, 2);
        SRCSize = word[0] | (word[1] << 8);
        // No writer makes an image longer than a stored full block; a larger
        // word would read past the buffer.
        if (SRCSize > ChunkSize + 1)
            throw ELzrw1Exception("Lzrw1 (decompression LZRW1/KH) : Block size out of range !");
        Tmp = ReadInput(SRCBuf, SRCSize);
        CheckRead(Tmp, SRCSize);
        InSize += Tmp + 2;
        DSTSize = static_cast<std::int32_t>(FLZR->Decompression(SRCBuf, DSTBuf, static_cast<unsigned>(SRCSize)));
        Tmp = WriteOutput(DSTBuf, DSTSize);
        CheckWrite(Tmp, DSTSize);
        OutSize += Tmp;
        FastProgress();
    }
    if (OutSize != size)
        throw ELzrw1Exception("Lzrw1 (decompression LZRW1/KH) : Original and compressed sizes do not match !");
}
