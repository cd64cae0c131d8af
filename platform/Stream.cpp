/*
 * Implements the streams over memory and over a file handle. Both keep a single position that
 * reads, writes and seeks share, so the order of calls decides which bytes are touched. The memory
 * stream does its own bounds and growth, while the file stream hands its calls to the system and
 * inherits a Size built on Seek.
 */
#include "Stream.h"

#include "Files.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::int64_t TStream::Size()
{
    // The length is found by seeking to the end, so the old position is noted first and restored
    // afterwards. If it cannot be restored the result is -1, even when the end was found.
    const std::int64_t here = Seek(0, soFromCurrent);
    if (here < 0)
        return -1;
    const std::int64_t end = Seek(0, soFromEnd);
    if (Seek(here, soFromBeginning) != here)
        return -1;
    return end;
}

std::int32_t TMemoryStream::Read(void* Buffer, std::int32_t Count)
{
    if (Count <= 0)
        return Count < 0 ? -1 : 0;
    const std::int64_t size = static_cast<std::int64_t>(FData.size());
    // Seek may leave the position beyond the data, which reads as the end.
    if (FPosition >= size)
        return 0;
    // With 12 bytes, position 8 and Count 10, this gives 4. The result never exceeds Count, so it
    // fits 32 bits.
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(Count, size - FPosition));
    std::memcpy(Buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

std::int32_t TMemoryStream::Write(const void* Buffer, std::int32_t Count)
{
    if (Count <= 0)
        return Count < 0 ? -1 : 0;
    const std::size_t end = static_cast<std::size_t>(FPosition) + static_cast<std::size_t>(Count);
    // Capacity at least doubles, so many small writes do not copy the whole buffer each time.
    if (end > FData.capacity())
        FData.reserve(std::max(end, FData.capacity() * 2));
    const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
    if (static_cast<std::size_t>(FPosition) == FData.size()) {
        // Appending: no zero fill of bytes about to be overwritten.
        FData.insert(FData.end(), bytes, bytes + Count);
    } else {
        // Resizing zero-fills any gap: 4 bytes, position 6 and Count 3 give 9 bytes, with bytes 4
        // and 5 zero.
        if (end > FData.size())
            FData.resize(end);
        std::memcpy(FData.data() + FPosition, Buffer, static_cast<std::size_t>(Count));
    }
    FPosition = static_cast<std::int64_t>(end);
    return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, int Origin)
{
    std::int64_t base = 0;
    switch (Origin) {
    case soFromBeginning: base = 0; break;
    case soFromCurrent: base = FPosition; break;
    case soFromEnd: base = static_cast<std::int64_t>(FData.size()); break;
    default: return -1;
    }
    // A refused seek leaves the position unchanged. There is no upper limit, and the data grows
    // only on a later write.
    if (base + Offset < 0)
        return -1;
    FPosition = base + Offset;
    return FPosition;
}

void TMemoryStream::SetSize(std::int64_t value)
{
    FData.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, value)));
    FPosition = std::min(FPosition, value);
}

void TMemoryStream::Clear()
{
    FData.clear();
    FPosition = 0;
}

void TMemoryStream::Assign(std::vector<std::uint8_t> bytes)
{
    FData = std::move(bytes);
    FPosition = 0;
}

TFileStream::TFileStream(const std::string& FileName, unsigned short Mode)
{
    if (Mode == fmCreate)
        FHandle = FileCreate(FileName);
    else
        FHandle = FileOpen(FileName, Mode);
    // The destructor does not run when a constructor throws, but at this point there is no open
    // handle to close.
    if (FHandle < 0)
        throw EFOpenError("Cannot open file " + FileName);
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        _lclose(FHandle);
}

std::int32_t TFileStream::Read(void* Buffer, std::int32_t Count)
{
    return _hread(FHandle, Buffer, Count);
}

std::int32_t TFileStream::Write(const void* Buffer, std::int32_t Count)
{
    return _hwrite(FHandle, Buffer, Count);
}

std::int64_t TFileStream::Seek(std::int64_t Offset, int Origin)
{
    const off_t r = ::lseek(FHandle, static_cast<off_t>(Offset), Origin == soFromBeginning ? SEEK_SET
                                                                  : Origin == soFromCurrent  ? SEEK_CUR
                                                                                             : SEEK_END);
    return r < 0 ? -1 : static_cast<std::int64_t>(r);
}
