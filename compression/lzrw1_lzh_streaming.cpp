// The LZH method inside the component: the coder reads and writes one byte at
// a time through GetBlock and PutBlock, which move the data in pieces of
// 32768 bytes. The bytes already buffered are lent to the coder as the
// callbacks' inline window, so the common path costs no call.
#include "lzrw1.h"

#include "Application.h"
#include "SysUtils.h"

#include <cstring>

// Must run before each pack or unpack, with both buffers allocated. PosnR and PosnW count from 1,
// so 1 means the first byte of a buffer.
void Tlzrw1::BindCallbacks()
{
    ReadProc.Object = this;
    ReadProc.Code = [](void* self, std::uint8_t* area, std::uint16_t count, std::uint16_t& outCount) {
        static_cast<Tlzrw1*>(self)->GetBlock(area, count, outCount);
    };
    WriteProc.Object = this;
    WriteProc.Code = [](void* self, const std::uint8_t* area, std::uint16_t count, std::uint16_t& outCount) {
        static_cast<Tlzrw1*>(self)->PutBlock(area, count, outCount);
    };
    Buf = 0;
    PosnR = 1;
    PosnW = 1;
    // An empty read window makes the coder's first request go to GetBlock, which fills the buffer;
    // the write window starts with the whole buffer free.
    ReadProc.Next = ReadProc.Limit = LZHInBuf;
    WriteProc.Next = LZHOutBuf;
    WriteProc.Limit = LZHOutBuf + ChunkSize;
}

void Tlzrw1::LZHProgress()
{
    if (!Visible())
        return;
    SetCaption("(LZH) Bytes in : " + IntToStr(InSize) + " Bytes out : " + IntToStr(OutSize));
    Update();
}

void Tlzrw1::LZHCompress()
{
    BindCallbacks();
    std::int32_t count = 0;
    FLZH->LZHPack(count, ReadProc, WriteProc);
    std::uint16_t taken;
    // A count of 0 is the flush signal. Without it, the last bytes, up to 32768 of them, would
    // stay in LZHOutBuf.
    PutBlock(nullptr, 0, taken);
}

void Tlzrw1::LZHDecompress()
{
    // The size field has to be taken before the coder starts, because GetBlock reads ahead by
    // whole buffers.
    const std::int32_t size = ReadSizeField();
    BindCallbacks();
    FLZH->LZHUnpack(size, ReadProc, WriteProc);
    std::uint16_t taken;
    PutBlock(nullptr, 0, taken);
    // OutSize grows only when a buffer is written out, so this test is meaningful only after the
    // flush.
    if (OutSize != size)
        throw ELzrw1Exception("Lzrw1 (LZH decompression) : Original and compressed sizes do not match !");
}

void Tlzrw1::GetBlock(std::uint8_t* area, std::uint16_t count, std::uint16_t& outCount)
{
    // The window's Next is the true position, since bytes taken through it never pass through
    // here. Next at LZHInBuf + 5 gives PosnR 6.
    PosnR = static_cast<std::uint16_t>(ReadProc.Next - LZHInBuf + 1);
    std::uint16_t delivered = 0;
    while (delivered < count) {
        if (PosnR > Buf) {
            Buf = ReadInput(LZHInBuf, ChunkSize);
            if (Buf < 0) {
                // The window is emptied before the throw, so no stale bytes stay on offer.
                Buf = 0;
                ReadProc.Next = ReadProc.Limit = LZHInBuf;
                if (FUseStream)
                    throw ELzrw1Exception("Lzrw1 : Error reading from input stream ! (LZH)");
                throw ELzrw1Exception(
                    ShortConcat(ShortConcat("Lzrw1 : Error reading from input file : ", FIn), " (LZH)"));
            }
            InSize += Buf;
            Application->ProcessMessages();
            LZHProgress();
            PosnR = 1;
            // End of input is no error: the caller sees an outCount smaller than count, possibly
            // 0.
            if (Buf == 0)
                break;
        }
        // With 3 bytes left in the buffer and 10 wanted, this pass copies 3 and the next one
        // refills and copies 7.
        const std::uint16_t n = static_cast<std::uint16_t>(
            std::min<std::int32_t>(count - delivered, Buf - PosnR + 1));
        std::memcpy(area + delivered, LZHInBuf + PosnR - 1, n);
        PosnR = static_cast<std::uint16_t>(PosnR + n);
        delivered = static_cast<std::uint16_t>(delivered + n);
    }
    outCount = delivered;
    ReadProc.Next = LZHInBuf + PosnR - 1;
    ReadProc.Limit = LZHInBuf + (Buf > 0 ? Buf : 0);
    if (ReadProc.Next > ReadProc.Limit)
        ReadProc.Next = ReadProc.Limit;
}

void Tlzrw1::PutBlock(const std::uint8_t* area, std::uint16_t count, std::uint16_t& outCount)
{
    PosnW = static_cast<std::uint16_t>(WriteProc.Next - LZHOutBuf + 1);
    // Neither Next nor outCount is changed here, so a second flush would write the same bytes
    // again: flush once, as the last call.
    if (count == 0) {
        Tmp = WriteOutput(LZHOutBuf, PosnW - 1);
        CheckWrite(Tmp, PosnW - 1);
        OutSize += Tmp;
        LZHProgress();
        return;
    }
    std::uint16_t taken = 0;
    while (taken < count) {
        // A full buffer (PosnW 32769) is written only when another byte arrives, so output of
        // exactly 32768 bytes waits for the flush.
        if (PosnW > ChunkSize) {
            Tmp = WriteOutput(LZHOutBuf, PosnW - 1);
            CheckWrite(Tmp, PosnW - 1);
            OutSize += Tmp;
            PosnW = 1;
            LZHProgress();
        }
        // With PosnW at 32767 and 5 bytes to store, 2 fill the buffer and the other 3 follow after
        // it is written.
        const std::uint16_t n =
            static_cast<std::uint16_t>(std::min<std::int32_t>(count - taken, ChunkSize - PosnW + 1));
        std::memcpy(LZHOutBuf + PosnW - 1, area + taken, n);
        PosnW = static_cast<std::uint16_t>(PosnW + n);
        taken = static_cast<std::uint16_t>(taken + n);
    }
    outCount = count;
    WriteProc.Next = LZHOutBuf + PosnW - 1;
}
