/*
 * Lets a test run a whole compression or decompression on byte vectors and then look at what came
 * out, what was read and written, and which files remain. The two memory helpers attach local
 * streams to the component, run it and detach them before the result is handed back. The stream
 * classes keep the memory stream's behaviour and add one thing, a log of the counts or a fault
 * switched on by a field, so a test sets them up before it starts the operation.
 */
#pragma once
// Helpers of the component tests: memory round trips, files, a stream that
// fails on request, and a component that records every caption it repaints.
#include "Files.h"
#include "Stream.h"
#include "lzrw1.h"
#include "test_bytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class RecordingLzrw1 : public Tlzrw1 {
public:
    std::vector<std::string> shown;
    void Update() override
    {
        // The caption is taken before the base class repaints, so shown holds the captions in the
        // order they were pushed; a caption set without Update leaves no entry.
        shown.push_back(Caption());
        Tlzrw1::Update();
    }
};

inline Bytes CompressInMemory(Tlzrw1& c, const Bytes& input, TCompressMode mode, std::int32_t* result = nullptr)
{
    TMemoryStream src, dst;
    src.Assign(input);
    c.SetUseStream(true);
    c.SetInputStream(&src);
    c.SetOutputStream(&dst);
    c.SetCompressMode(mode);
    const std::int32_t r = c.Compress();
    if (result)
        *result = r;
    // Both streams end with this function, so the component must not go on pointing at them.
    // Stream mode stays switched on.
    c.SetInputStream(nullptr);
    c.SetOutputStream(nullptr);
    return dst.Bytes();
}

inline Bytes DecompressInMemory(Tlzrw1& c, const Bytes& input, std::int32_t* result = nullptr)
{
    TMemoryStream src, dst;
    src.Assign(input);
    c.SetUseStream(true);
    c.SetInputStream(&src);
    c.SetOutputStream(&dst);
    const std::int32_t r = c.Decompress();
    if (result)
        *result = r;
    c.SetInputStream(nullptr);
    c.SetOutputStream(nullptr);
    return dst.Bytes();
}

inline void WriteFileBytes(const std::string& name, const Bytes& bytes)
{
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFileBytes(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> DirectoryEntries(const std::string& dir)
{
    std::vector<std::string> names;
    // A directory that cannot be opened gives the same empty list as an empty one.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    // readdir promises no order, and the callers compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// A memory stream that records the count of every read it answers and of
// every write it takes.
class RecordingStream : public TMemoryStream {
public:
    std::vector<std::int32_t> reads;
    std::vector<std::int32_t> writes;

    std::int32_t Read(void* buffer, std::int32_t count) override
    {
        reads.push_back(TMemoryStream::Read(buffer, count));
        return reads.back();
    }
    std::int32_t Write(const void* buffer, std::int32_t count) override
    {
        writes.push_back(TMemoryStream::Write(buffer, count));
        return writes.back();
    }
};

// A memory stream whose reads or writes fail from a given call on, or whose
// seeks and size fail.
class FaultyStream : public TMemoryStream {
public:
    int failReadAt = -1;    // index of the first failing Read
    int failWriteAt = -1;
    bool failSeek = false;
    bool failSize = false;
    int reads = 0;
    int writes = 0;

    std::int32_t Read(void* buffer, std::int32_t count) override
    {
        // Calls are counted only while failReadAt is set. With 1, the first call has index 0 and
        // is served, the second fails, and so do the later ones.
        if (failReadAt >= 0 && reads++ >= failReadAt)
            return -1;
        return TMemoryStream::Read(buffer, count);
    }
    std::int32_t Write(const void* buffer, std::int32_t count) override
    {
        // A failing write claims one byte fewer than asked and stores nothing; with a count of 0
        // it returns -1 instead.
        if (failWriteAt >= 0 && writes++ >= failWriteAt)
            return count > 0 ? count - 1 : -1;
        return TMemoryStream::Write(buffer, count);
    }
    std::int64_t Seek(std::int64_t offset, int origin) override
    {
        if (failSeek)
            return -1;
        return TMemoryStream::Seek(offset, origin);
    }
    std::int64_t Size() override { return failSize ? -1 : TMemoryStream::Size(); }
};
