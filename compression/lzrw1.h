#pragma once
// Tlzrw1: the compression component. A panel that compresses one file or one
// stream into the compressed-file format and restores it, showing progress
// in its caption and reporting failures as exceptions.
//
// Compressed file: 4-byte method identifier, 4-byte uncompressed size
// (little-endian), then one LZH bit stream (Good) or LZRW1/KH blocks framed
// by 16-bit little-endian size words (Fast).
#include "CustomPanel.h"
#include "Stream.h"
#include "byte_callbacks.h"
#include "exceptions.h"
#include "lzh_coder.h"
#include "lzrw1kh_coder.h"

#include <cstdint>
#include <memory>
#include <string>

constexpr std::int32_t ChunkSize = 32768;
constexpr std::int32_t IOBufSize = 32784;
constexpr std::int32_t LZRWIdentifier = 0x4C5A5257;   // bytes 57 52 5A 4C
constexpr std::int32_t LZHIdentifier = 0x4C5A4821;    // bytes 21 48 5A 4C

enum TCompressMode : std::uint8_t { Good = 0, Fast = 1, Auto = 2 };

using LZHBuf = std::uint8_t[ChunkSize];
using PLZHBuf = std::uint8_t*;

class Tlzrw1 : public TCustomPanel {
public:
    // Raises ELzrw1KHCompressor when the block coder cannot get its table.
    explicit Tlzrw1(TComponent* AOwner = nullptr);
    ~Tlzrw1() override;

    void Loaded() override;

    // Each returns the bytes written to the output. A call made while an
    // operation of this component runs (from an event the operation let
    // through) is refused with an ELzrw1Exception.
    std::int32_t Compress();
    std::int32_t Decompress();
    TCompressMode Advise();

    // The source, the destination and the mode cannot change under a running
    // operation: their setters raise the same refusal as a second operation.
    TStream* InputStream() const { return FInputStream; }
    void SetInputStream(TStream* value);
    TStream* OutputStream() const { return FOutputStream; }
    void SetOutputStream(TStream* value);
    bool UseStream() const { return FUseStream; }
    void SetUseStream(bool value);
    const std::string& InputFile() const { return FIn; }
    void SetInputFile(const std::string& value);
    const std::string& OutputFile() const { return FOut; }
    void SetOutputFile(const std::string& value);
    TCompressMode CompressMode() const { return FCompressMode; }
    void SetCompressMode(TCompressMode value) { FCompressMode = value; }
    std::int16_t Threshold() const { return FThreshold; }
    void SetThreshold(std::int16_t value) { FThreshold = value; }

private:
    void RefuseWhileBusy() const;
    std::int32_t CompressFile();
    std::int32_t DeCompressFile();
    void CheckWrite(std::int32_t written, std::int32_t wanted);
    void CheckRead(std::int32_t read, std::int32_t wanted);

    // LZH method streaming
    void LZHCompress();
    void LZHDecompress();
    void GetBlock(std::uint8_t* area, std::uint16_t count, std::uint16_t& outCount);
    void PutBlock(const std::uint8_t* area, std::uint16_t count, std::uint16_t& outCount);
    void BindCallbacks();
    void LZHProgress();

    // Fast method block streaming
    void LZrw1Compress();
    void LZrw1Decompress();
    void FastProgress();

    // Automatic method choice
    TCompressMode GetBestMode();

    // Input and output of the running operation, file or stream.
    std::int32_t ReadInput(void* buffer, std::int32_t count);
    std::int32_t WriteOutput(const void* buffer, std::int32_t count);
    void AllocateBuffers();
    void ReleaseBuffers();
    void OpenForTransfer();
    void CommitOutput();
    void CloseAll(bool failed);
    void ShowResult(const char* streamText, const char* fileText);
    std::int32_t ReadSizeField();

    std::unique_ptr<TLZH> FLZH;
    std::unique_ptr<TLZR> FLZR;
    std::string FIn;
    std::string FOut;
    TCompressMode FCompressMode = Good;
    bool FUseStream = false;
    TStream* FInputStream = nullptr;
    TStream* FOutputStream = nullptr;
    std::int16_t FThreshold = 40;

public:
    // Working fields, kept between operations as they were left.
    PLZHBuf LZHInBuf = nullptr;
    PLZHBuf LZHOutBuf = nullptr;
    BufferPtr SRCBuf = nullptr;
    BufferPtr DSTBuf = nullptr;
    int SrcFh = 0;
    int DstFh = 0;
    std::int32_t SRCSize = 0;
    std::int32_t DSTSize = 0;
    std::int32_t Tmp = 0;
    std::int32_t Identifier = 0;
    std::int32_t CompIdentifier = 0;
    std::int32_t InSize = 0;
    std::int32_t OutSize = 0;
    std::int32_t Size = 0;
    std::int32_t Buf = 0;
    std::uint16_t PosnR = 0;
    std::uint16_t PosnW = 0;

private:
    TReadProc ReadProc;
    TWriteProc WriteProc;
    bool FBusy = false;
    // The output file is written under this name and renamed over
    // OutputFile only once it is complete.
    std::string FTempOut;

    friend class Tlzrw1Busy;
};
