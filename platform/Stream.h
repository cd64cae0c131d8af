#pragma once
// TStream: a byte stream with a position. Counts are signed; a negative
// result means the stream cannot be used.
#include <cstdint>
#include <string>
#include <vector>

#include "Exception.h"

enum TSeekOrigin : int {
    soFromBeginning = 0,
    soFromCurrent = 1,
    soFromEnd = 2,
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class TStream {
public:
    virtual ~TStream() = default;

    // Bytes read (0 at the end, fewer only at the end), negative on failure.
    virtual std::int32_t Read(void* Buffer, std::int32_t Count) = 0;
    // Bytes written, fewer (or negative) on failure.
    virtual std::int32_t Write(const void* Buffer, std::int32_t Count) = 0;
    // The resulting position, negative when the stream cannot seek.
    virtual std::int64_t Seek(std::int64_t Offset, int Origin) = 0;

    std::int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(std::int64_t value) { Seek(value, soFromBeginning); }
    // The whole length; negative when it cannot be had.
    virtual std::int64_t Size();
};

// A stream over a byte vector it owns; writing past the end grows it.
class TMemoryStream : public TStream {
public:
    std::int32_t Read(void* Buffer, std::int32_t Count) override;
    std::int32_t Write(const void* Buffer, std::int32_t Count) override;
    std::int64_t Seek(std::int64_t Offset, int Origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }

    void SetSize(std::int64_t value);
    void Clear();
    const std::uint8_t* Memory() const { return FData.data(); }
    const std::vector<std::uint8_t>& Bytes() const { return FData; }
    void Assign(std::vector<std::uint8_t> bytes);

private:
    std::vector<std::uint8_t> FData;
    std::int64_t FPosition = 0;
};

constexpr unsigned short fmCreate = 0xFFFF;
constexpr unsigned short fmOpenRead = 0x0000;
constexpr unsigned short fmOpenWrite = 0x0001;
constexpr unsigned short fmOpenReadWrite = 0x0002;

// A stream over a file handle it owns.
class TFileStream : public TStream {
public:
    // fmCreate creates or empties the file; the others open an existing one.
    // Raises EFOpenError when the file cannot be opened.
    TFileStream(const std::string& FileName, unsigned short Mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::int32_t Read(void* Buffer, std::int32_t Count) override;
    std::int32_t Write(const void* Buffer, std::int32_t Count) override;
    std::int64_t Seek(std::int64_t Offset, int Origin) override;
    int Handle() const { return FHandle; }

private:
    int FHandle = -1;
};
