#include "lzrw1.h"

#include "Application.h"
#include "Files.h"
#include "SysUtils.h"
#include "temp_outputs.h"

#include <new>

// Marks the component busy for one operation and refuses a second one that
// the message pump would otherwise start over the first.
class Tlzrw1Busy {
public:
    explicit Tlzrw1Busy(Tlzrw1& c) : FComponent(c)
    {
        c.RefuseWhileBusy();
        c.FBusy = true;
    }
    ~Tlzrw1Busy() { FComponent.FBusy = false; }
    Tlzrw1Busy(const Tlzrw1Busy&) = delete;
    Tlzrw1Busy& operator=(const Tlzrw1Busy&) = delete;

private:
    Tlzrw1& FComponent;
};

namespace {

void PutLE32(std::uint8_t* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    p[2] = static_cast<std::uint8_t>(u >> 16);
    p[3] = static_cast<std::uint8_t>(u >> 24);
}

std::int32_t GetLE32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

// OutSize x 100 / InSize without leaving 32 bits; an empty input has no ratio.
std::string Percent(std::int32_t part, std::int32_t whole)
{
    if (whole <= 0)
        return "0";
    return IntToStr(static_cast<std::int64_t>(part) * 100 / whole);
}

} // namespace

Tlzrw1::Tlzrw1(TComponent* AOwner) : TCustomPanel(AOwner)
{
    FCompressMode = Good;
    FUseStream = false;
    FThreshold = 40;
    FLZH = std::make_unique<TLZH>();
    FLZR = std::make_unique<TLZR>();
}

Tlzrw1::~Tlzrw1() = default;

void Tlzrw1::Loaded()
{
    TCustomPanel::Loaded();
    SetCaption(HasState(csDesigning) ? "LZRW1/KH Compressor / Decompressor" : "");
}

void Tlzrw1::RefuseWhileBusy() const
{
    if (FBusy)
        throw ELzrw1Exception("Lzrw1 : Another operation is running on this component !");
}

// An event let through by a running operation must not swap its files or
// streams: the output would be renamed to a name given for another call, or
// read and written through a stream that is not there.
void Tlzrw1::SetInputFile(const std::string& value)
{
    RefuseWhileBusy();
    // Kept whole: a path cut short names another file.
    FIn = value;
}

void Tlzrw1::SetOutputFile(const std::string& value)
{
    RefuseWhileBusy();
    FOut = value;
}

void Tlzrw1::SetInputStream(TStream* value)
{
    RefuseWhileBusy();
    FInputStream = value;
}

void Tlzrw1::SetOutputStream(TStream* value)
{
    RefuseWhileBusy();
    FOutputStream = value;
}

void Tlzrw1::SetUseStream(bool value)
{
    RefuseWhileBusy();
    FUseStream = value;
}

std::int32_t Tlzrw1::Compress()
{
    Tlzrw1Busy busy(*this);
    return CompressFile();
}

std::int32_t Tlzrw1::Decompress()
{
    Tlzrw1Busy busy(*this);
    return DeCompressFile();
}

TCompressMode Tlzrw1::Advise()
{
    Tlzrw1Busy busy(*this);
    return GetBestMode();
}

void Tlzrw1::CheckWrite(std::int32_t written, std::int32_t wanted)
{
    if (written != wanted) {
        if (FUseStream)
            throw ELzrw1Exception("Lzrw1 : Error writing to output stream !");
        throw ELzrw1Exception(ShortConcat("Lzrw1 : Error writing to output file : ", FOut));
    }
    Application->ProcessMessages();
}

void Tlzrw1::CheckRead(std::int32_t read, std::int32_t wanted)
{
    if (read != wanted) {
        if (FUseStream)
            throw ELzrw1Exception("Lzrw1 : Error reading from input stream !");
        throw ELzrw1Exception(ShortConcat("Lzrw1 : Error reading from input file : ", FIn));
    }
    Application->ProcessMessages();
}

std::int32_t Tlzrw1::ReadInput(void* buffer, std::int32_t count)
{
    return FUseStream ? FInputStream->Read(buffer, count) : _hread(SrcFh, buffer, count);
}

std::int32_t Tlzrw1::WriteOutput(const void* buffer, std::int32_t count)
{
    return FUseStream ? FOutputStream->Write(buffer, count) : _hwrite(DstFh, buffer, count);
}

void Tlzrw1::AllocateBuffers()
{
    SRCBuf = new (std::nothrow) std::uint8_t[IOBufSize];
    DSTBuf = SRCBuf ? new (std::nothrow) std::uint8_t[IOBufSize] : nullptr;
    if (!SRCBuf || !DSTBuf) {
        ReleaseBuffers();
        throw ELzrw1Exception("Lzrw1 (de)compression : Failed to get memory for I/O buffers !");
    }
    LZHInBuf = SRCBuf;
    LZHOutBuf = DSTBuf;
}

void Tlzrw1::ReleaseBuffers()
{
    delete[] SRCBuf;
    delete[] DSTBuf;
    SRCBuf = DSTBuf = nullptr;
    LZHInBuf = LZHOutBuf = nullptr;
}

// The open step. In file mode the output goes to a new file beside
// OutputFile, so that whatever stood under that name survives a failure.
void Tlzrw1::OpenForTransfer()
{
    if (FUseStream) {
        if (!FInputStream || FInputStream->Seek(0, soFromCurrent) < 0)
            throw ELzrw1Exception("Lzrw1 (de)compression : Failed to initialize input stream !");
        if (!FOutputStream || FOutputStream->Seek(0, soFromCurrent) < 0)
            throw ELzrw1Exception("Lzrw1 (de)compression : Failed to initialize output stream !");
        // Writing into the input would overwrite what is still to be read.
        if (FOutputStream == FInputStream)
            throw ELzrw1Exception("Lzrw1 (de)compression : Output stream is the input stream !");
        return;
    }
    SrcFh = FileOpen(FIn, fmOpenRead);
    if (SrcFh < 0)
        throw ELzrw1Exception(ShortConcat("Lzrw1 (de)compression : Failed to open input file : ", FIn));
    if (FOut.empty())
        throw ELzrw1Exception(ShortConcat("Lzrw1 (de)compression : Failed to open output file : ", FOut));
    // Writing over the input would destroy it before it is read.
    if (SameFile(FIn, FOut))
        throw ELzrw1Exception(ShortConcat("Lzrw1 (de)compression : Output file is the input file : ", FOut));
    // What a killed run left under this output's temporary names goes first.
    RemoveStaleTempOutputs(FOut, SrcFh);
    for (int attempt = 0;; ++attempt) {
        DstFh = FileCreateTemp(FOut, FTempOut);
        if (DstFh < 0)
            throw ELzrw1Exception(ShortConcat("Lzrw1 (de)compression : Failed to open output file : ", FOut));
        // Held until renamed, so that another run's clean-up leaves it alone.
        if (HoldTempOutput(DstFh, FTempOut))
            return;
        // Taken away by another run's clean-up before it was held.
        _lclose(DstFh);
        DstFh = 0;
        FTempOut.clear();
        if (attempt == 2)
            throw ELzrw1Exception(ShortConcat("Lzrw1 (de)compression : Failed to open output file : ", FOut));
    }
}

// A complete output takes the name OutputFile; only now is an older file of
// that name replaced.
void Tlzrw1::CommitOutput()
{
    if (FUseStream || DstFh <= 0)
        return;
    // Renamed before it is closed: the temporary file stays held against
    // another run's clean-up up to the moment it takes its final name.
    if (!FileFlush(DstFh) || !RenameFile(FTempOut, FOut)) {
        _lclose(DstFh);
        DstFh = 0;
        DeleteFile(FTempOut);
        FTempOut.clear();
        throw ELzrw1Exception(ShortConcat("Lzrw1 : Error writing to output file : ", FOut));
    }
    // Once flushed, closing has nothing left to report.
    _lclose(DstFh);
    DstFh = 0;
    FTempOut.clear();
}

void Tlzrw1::CloseAll(bool failed)
{
    if (FUseStream)
        return;
    if (DstFh > 0) {
        _lclose(DstFh);
        DstFh = 0;
    }
    if (failed && !FTempOut.empty()) {
        DeleteFile(FTempOut);
        FTempOut.clear();
    }
    if (SrcFh > 0)
        _lclose(SrcFh);
}

void Tlzrw1::ShowResult(const char* streamText, const char* fileText)
{
    if (!Visible())
        return;
    const std::string p = Percent(OutSize, InSize);
    if (FUseStream)
        SetCaption(ShortConcat(ShortConcat(streamText, p), "%"));
    else
        SetCaption(ShortConcat(ShortConcat(ShortConcat(FIn, fileText), p), "%"));
    Update();
}

namespace {
// Runs the clean-up of an operation however it ends.
template <class F>
struct Finally {
    F fn;
    ~Finally() { fn(); }
};
template <class F>
Finally(F) -> Finally<F>;
} // namespace

std::int32_t Tlzrw1::CompressFile()
{
    const TCompressMode mode = FCompressMode == Auto ? GetBestMode() : FCompressMode;
    AllocateBuffers();
    Finally releaseBuffers{[this] { ReleaseBuffers(); }};
    CompIdentifier = mode == Fast ? LZRWIdentifier : LZHIdentifier;
    SrcFh = 0;
    DstFh = 0;
    if (FUseStream) {
        const std::int64_t length = FInputStream ? FInputStream->Size() : -1;
        if (length < 0 || length > INT32_MAX)
            throw ELzrw1Exception("Lzrw1 compression : Failed to obtain the size of the input stream !");
        Size = static_cast<std::int32_t>(length);
    } else {
        // The header holds a signed 32-bit size: a longer file cannot be stored.
        const std::int64_t length = FileLengthByName(FIn);
        if (length < 0 || length > INT32_MAX)
            throw ELzrw1Exception(ShortConcat("Lzrw1 compression : Failed to obtain the size of : ", FIn));
        Size = static_cast<std::int32_t>(length);
    }
    bool failed = true;
    Finally close{[this, &failed] { CloseAll(failed); }};
    OpenForTransfer();
    std::uint8_t header[4];
    PutLE32(header, CompIdentifier);
    Tmp = WriteOutput(header, 4);
    CheckWrite(Tmp, 4);
    OutSize = 4;
    InSize = 0;
    PutLE32(header, Size);
    Tmp = WriteOutput(header, 4);
    CheckWrite(Tmp, 4);
    OutSize += 4;
    if (mode == Fast)
        LZrw1Compress();
    else
        LZHCompress();
    // The header promises Size bytes: a file written with another count
    // could never be restored, so it must not pass for a good one.
    if (InSize != Size)
        throw ELzrw1Exception("Lzrw1 compression : Bytes read do not match the size of the input !");
    CommitOutput();
    failed = false;
    ShowResult("Lzrw1 : inputstream successfully compressed at ", " : Lzrw1 : successfully compressed at ");
    return OutSize;
}

std::int32_t Tlzrw1::DeCompressFile()
{
    AllocateBuffers();
    Finally releaseBuffers{[this] { ReleaseBuffers(); }};
    SrcFh = 0;
    DstFh = 0;
    bool failed = true;
    Finally close{[this, &failed] { CloseAll(failed); }};
    OpenForTransfer();
    std::uint8_t id[4];
    Tmp = ReadInput(id, 4);
    CheckRead(Tmp, 4);
    Identifier = GetLE32(id);
    if (Identifier != LZRWIdentifier && Identifier != LZHIdentifier) {
        if (FUseStream)
            throw ELzrw1Exception("Lzrw1 decompression : input stream contains no valid header !");
        throw ELzrw1Exception(ShortConcat(FIn, " : Lzrw1 decompression : this file has no valid header !"));
    }
    DSTSize = ChunkSize;
    InSize = 4;
    OutSize = 0;
    if (Identifier == LZRWIdentifier)
        LZrw1Decompress();
    else
        LZHDecompress();
    CommitOutput();
    failed = false;
    ShowResult("LZrw1 : inputstream successfully decompressed at ", " : Lzrw1 : successfully decompressed at ");
    return OutSize;
}

std::int32_t Tlzrw1::ReadSizeField()
{
    std::uint8_t field[4];
    Tmp = ReadInput(field, 4);
    CheckRead(Tmp, 4);
    InSize += 4;
    return GetLE32(field);
}
