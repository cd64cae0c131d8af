/*
 * Drives the whole component through its public calls, mostly on memory streams and otherwise on
 * files in a temporary directory that is removed with the test. The first groups pin the written
 * bytes, the round trips and the sizes of single reads and writes; later ones cover captions, the
 * choice of method, failures and calls made while an operation runs. Tests that need something to
 * happen in the middle of an operation queue it on the application object, and it runs when the
 * operation lets messages through. An application object must therefore exist before the tests
 * start.
 */
#include "Application.h"
#include "component_helpers.h"
#include "SysUtils.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>

namespace {

// The first four bytes of a file in hex, in the order they lie on disk; Decompress picks its
// decoder by them.
const char* LZHHeader = "21 48 5A 4C";
const char* FastHeader = "57 52 5A 4C";

// The size field is written low byte first: 40000, hex 9C40, gives 40 9C 00 00.
std::string SizeHex(std::uint32_t n)
{
    return Hex(Bytes{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
                     static_cast<std::uint8_t>(n >> 24)});
}

// ---------------------------------------------------------------- format

struct FileCase {
    const char* name;
    TCompressMode mode;
    Bytes input;
    // What follows the eight header bytes: for Fast one or more blocks, each a two-byte length and
    // its image; for Good the bare code stream.
    const char* body;
};

class CompressedFileFormat : public ::testing::TestWithParam<FileCase> {};

TEST_P(CompressedFileFormat, HeaderThenBody)
{
    const FileCase& c = GetParam();
    Tlzrw1 z;
    std::int32_t written = 0;
    const Bytes file = CompressInMemory(z, c.input, c.mode, &written);
    const std::string expected = std::string(c.mode == Fast ? FastHeader : LZHHeader) + " " +
                                 SizeHex(static_cast<std::uint32_t>(c.input.size())) + " " + c.body;
    EXPECT_EQ(Hex(file), expected);
    // Compress returns the length of the whole output, header included: GoodX makes 9 bytes with
    // its one-byte body. Decompress returns the restored length.
    EXPECT_EQ(written, static_cast<std::int32_t>(file.size()));
    std::int32_t restored = -1;
    EXPECT_EQ(DecompressInMemory(z, file, &restored), c.input);
    EXPECT_EQ(restored, static_cast<std::int32_t>(c.input.size()));
}

// A Fast length word counts the image with its flag byte: 02 00 covers 80 61. Flag 80 marks stored
// bytes and 40 a coded block. Empty input still gets one block, 01 00 80, because the decoder
// needs a short block to know where the data ends.
INSTANTIATE_TEST_SUITE_P(
    Vectors, CompressedFileFormat,
    ::testing::Values(
        FileCase{"FastEmpty", Fast, Bytes{}, "01 00 80"},
        FileCase{"FastOneByte", Fast, Bytes{0x61}, "02 00 80 61"},
        FileCase{"FastRun20", Fast, Filled(20, 0x61), "07 00 40 80 00 00 00 04 61"},
        FileCase{"FastAbcSeven", Fast, Repeat("abc", 7), "08 00 40 10 00 61 62 63 00 3F"},
        FileCase{"GoodA", Good, Bytes{0x41}, "E6 80"},
        FileCase{"GoodX", Good, Bytes{0x78}, "04"},
        FileCase{"GoodBlanks", Good, Filled(200, ' '), "C5 1D E2 80 30 80 27 40 00"},
        FileCase{"GoodAbcFive", Good, Repeat("abc", 5), "F6 FB BD F2 A0 20"},
        FileCase{"GoodXTimes200", Good, Filled(200, 0x78), "04 04 00 62 00 30 80 27 00 00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompressedFileFormat, FastBlocksAtTheEdges)
{
    Tlzrw1 z;
    TLZR coder;
    // Must hold a stored block, which is longer than its 32768 input bytes.
    Bytes image(32768 + 6);
    {
        // 32768 bytes: the full block, then the empty block.
        const Bytes input = RandomBytes(32768, 1);
        const Bytes file = CompressInMemory(z, input, Fast);
        // 8 header bytes, 2 for the length word, 32769 for the flag byte and the stored data, and
        // 3 for the empty block, 32782 in all.
        ASSERT_EQ(file.size(), 8u + 2 + 32769 + 3);
        // 32769 is hex 8001, so the length word reads 01 80; the next 80 is the flag.
        EXPECT_EQ(Hex(Bytes(file.begin() + 8, file.begin() + 11)), "01 80 80");   // stored full block
        EXPECT_EQ(Hex(Bytes(file.end() - 3, file.end())), "01 00 80");
    }
    {
        // 32769 bytes: a full block and a one-byte block.
        const Bytes input = WordySample(32769, 2);
        const Bytes file = CompressInMemory(z, input, Fast);
        // A separate coder gives the length expected for the first block, so the test needs no
        // pinned number for input that shrinks.
        const BufferSize n = coder.Compression(input.data(), image.data(), 32768);
        // The last 4 bytes are the one-byte block: length word 02 00, flag 80 and the byte itself.
        ASSERT_EQ(file.size(), 8u + 2 + n + 4);
        EXPECT_EQ(file[8] | (file[9] << 8), n);
        EXPECT_EQ(Hex(Bytes(file.end() - 4, file.end() - 1)), "02 00 80");
        EXPECT_EQ(file.back(), input.back());
        EXPECT_EQ(DecompressInMemory(z, file), input);
    }
}

// The first block that decodes to fewer than 32768 bytes ends the data:
// nothing after it is read.
struct FastEndCase {
    const char* name;
    // A function, so that the file is built when the test runs and not while the list of cases is
    // set up.
    std::function<Bytes()> file;
    Bytes restored;
    // Bytes that must remain behind the position where decoding stopped.
    std::size_t unread;
};

class FastEnd : public ::testing::TestWithParam<FastEndCase> {};

TEST_P(FastEnd, ShortBlockEndsTheData)
{
    const FastEndCase& c = GetParam();
    Tlzrw1 z;
    TMemoryStream src, dst;
    const Bytes file = c.file();
    src.Assign(file);
    z.SetUseStream(true);
    z.SetInputStream(&src);
    z.SetOutputStream(&dst);
    EXPECT_EQ(z.Decompress(), static_cast<std::int32_t>(c.restored.size()));
    EXPECT_EQ(dst.Bytes(), c.restored);
    // The first case has 16 bytes with 4 unread, so the stream stands at 12: header 8, length word
    // 2, block 2.
    EXPECT_EQ(src.Position(), static_cast<std::int64_t>(file.size() - c.unread));
}

// Gives a valid file of one full block with its closing empty block replaced by tail. The header
// still says 32768, so the tail must add no bytes if the sizes are to match.
Bytes FullBlockThen(const char* tail)
{
    Tlzrw1 z;
    Bytes file = CompressInMemory(z, RandomBytes(32768, 6), Fast);
    file.resize(file.size() - 3);   // the empty block 01 00 80
    const Bytes more = FromHex(tail);
    file.insert(file.end(), more.begin(), more.end());
    return file;
}

// A length word of 0 has no image behind it and ends the data like the empty block 01 00 80. After
// a full block, 00 00 77 leaves only the 77 unread.
INSTANTIATE_TEST_SUITE_P(
    Blocks, FastEnd,
    ::testing::Values(
        FastEndCase{"BytesAfterTheLastBlock", [] { return FromHex("57 52 5A 4C 01 00 00 00 02 00 80 61 DE AD BE EF"); },
                    Bytes{0x61}, 4},
        FastEndCase{"BlockAfterTheLastBlock",
                    [] { return FromHex("57 52 5A 4C 01 00 00 00 02 00 80 61 02 00 80 62"); }, Bytes{0x61}, 4},
        FastEndCase{"SizeWordZero", [] { return FromHex("57 52 5A 4C 00 00 00 00 00 00"); }, Bytes{}, 0},
        FastEndCase{"SizeWordZeroAfterAFullBlock", [] { return FullBlockThen("00 00 77"); }, RandomBytes(32768, 6),
                    1},
        FastEndCase{"EmptyBlockAfterAFullBlock", [] { return FullBlockThen("01 00 80 01 00 80"); },
                    RandomBytes(32768, 6), 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompressedFileFormat, LzhBodyEndsWhereTheCoderStops)
{
    Tlzrw1 z;
    const Bytes input = WordySample(100000, 4);
    const Bytes file = CompressInMemory(z, input, Good);
    const Bytes body = LZHPackBytes(input);
    // The LZH body has no length words and no end mark: the file is the 8 header bytes and the
    // coder's output.
    ASSERT_EQ(file.size(), body.size() + 8);
    EXPECT_TRUE(std::equal(body.begin(), body.end(), file.begin() + 8));
}

// ---------------------------------------------------------------- round trips

struct RoundCase {
    std::size_t size;
    int kind;   // 0 random (stored blocks), 1 wordy, 2 one repeated byte
};

class RoundTrip : public ::testing::TestWithParam<std::tuple<TCompressMode, RoundCase>> {};

// For random and wordy input the size serves as the seed too, so a case gets the same bytes in
// every run.
Bytes Sample(const RoundCase& c)
{
    switch (c.kind) {
    case 0: return RandomBytes(c.size, static_cast<std::uint32_t>(c.size));
    case 1: return WordySample(c.size, static_cast<std::uint32_t>(c.size));
    default: return Filled(c.size, 0x20);
    }
}

TEST_P(RoundTrip, InMemory)
{
    const auto& [mode, c] = GetParam();
    Tlzrw1 z;
    const Bytes input = Sample(c);
    std::int32_t written = 0;
    const Bytes file = CompressInMemory(z, input, mode, &written);
    EXPECT_EQ(written, static_cast<std::int32_t>(file.size()));
    std::int32_t restored = 0;
    EXPECT_EQ(DecompressInMemory(z, file, &restored), input);
    EXPECT_EQ(restored, static_cast<std::int32_t>(input.size()));
}

// The sizes sit on both sides of one and of three blocks. 98304, three times 32768, is also where
// Auto stops treating an input as small and starts to sample it, so 98303 and 98304 take different
// paths there.
INSTANTIATE_TEST_SUITE_P(
    Edges, RoundTrip,
    ::testing::Combine(::testing::Values(Good, Fast, Auto),
                       ::testing::Values(RoundCase{0, 0}, RoundCase{1, 0}, RoundCase{32767, 0}, RoundCase{32768, 0},
                                         RoundCase{32769, 0}, RoundCase{32767, 1}, RoundCase{32768, 1},
                                         RoundCase{32769, 1}, RoundCase{65536, 2}, RoundCase{98303, 1},
                                         RoundCase{98304, 0}, RoundCase{98304, 1}, RoundCase{98305, 2},
                                         RoundCase{200000, 1})));

class FileRoundTrip : public ::testing::TestWithParam<std::tuple<TCompressMode, std::size_t>> {};

TEST_P(FileRoundTrip, OnDisk)
{
    const auto& [mode, size] = GetParam();
    QTemporaryDir dir;
    const std::string in = dir.filePath("livres.dbf").toStdString();
    const std::string packed = dir.filePath("livres.fbd").toStdString();
    const std::string out = dir.filePath("restored.dbf").toStdString();
    const Bytes input = WordySample(size, 9);
    WriteFileBytes(in, input);
    Tlzrw1 z;
    z.SetInputFile(in);
    z.SetOutputFile(packed);
    z.SetCompressMode(mode);
    const std::int32_t written = z.Compress();
    EXPECT_EQ(written, static_cast<std::int32_t>(ReadFileBytes(packed).size()));
    z.SetInputFile(packed);
    z.SetOutputFile(out);
    // The mode set here must not matter, even for a file written with Fast.
    z.SetCompressMode(Good);
    EXPECT_EQ(z.Decompress(), static_cast<std::int32_t>(size));
    EXPECT_EQ(ReadFileBytes(out), input);
    EXPECT_EQ(ReadFileBytes(in), input);
    // Exactly these three names: both outputs have their final name and no temporary file is left
    // beside them.
    EXPECT_EQ(DirectoryEntries(dir.path().toStdString()),
              (std::vector<std::string>{"livres.dbf", "livres.fbd", "restored.dbf"}));
}

// A single name may have at most 255 bytes on common Linux file systems, so the length has to come
// from nested directories.
TEST(Tlzrw1Test, LongPathsAreUsedWhole)
{
    QTemporaryDir dir;
    // Two directories of 150 characters: each path is over 300 long.
    const QString deep = dir.path() + "/" + QString(150, 'a') + "/" + QString(150, 'b');
    ASSERT_TRUE(QDir().mkpath(deep));
    const std::string in = (deep + "/livres.dbf").toStdString();
    const std::string packed = (deep + "/LIVRES.fbd").toStdString();
    const std::string out = (deep + "/restored.dbf").toStdString();
    ASSERT_GT(in.size(), 300u);
    const Bytes input = WordySample(5000, 3);
    WriteFileBytes(in, input);
    Tlzrw1 z;
    z.SetInputFile(in);
    z.SetOutputFile(packed);
    EXPECT_EQ(z.InputFile(), in);
    EXPECT_EQ(z.OutputFile(), packed);
    z.Compress();
    z.SetInputFile(packed);
    z.SetOutputFile(out);
    EXPECT_EQ(z.Decompress(), 5000);
    EXPECT_EQ(ReadFileBytes(out), input);
    // The list is sorted by byte value, so upper case comes before lower case.
    EXPECT_EQ(DirectoryEntries(deep.toStdString()), (std::vector<std::string>{"LIVRES.fbd", "livres.dbf", "restored.dbf"}));
}

INSTANTIATE_TEST_SUITE_P(Edges, FileRoundTrip,
                         ::testing::Combine(::testing::Values(Good, Fast, Auto),
                                            ::testing::Values(0u, 1u, 32767u, 32768u, 32769u, 98304u)));

// ---------------------------------------------------------------- pieces

// Random bytes whose LZH body is exactly `body` bytes long. Random bytes
// take a little more than 8 bits each: 128 bytes fewer is the first guess.
Bytes InputWithLzhBody(std::size_t body)
{
    // Tries one pool of random bytes after another until some prefix codes to exactly the wanted
    // length. The loop has no upper limit, and body must be at least 128, as the first guess is
    // subtracted in unsigned arithmetic.
    for (std::uint32_t seed = 1;; ++seed) {
        const Bytes pool = RandomBytes(body, seed);
        auto bodyOf = [&pool](std::size_t n) { return LZHPackBytes({pool.data(), n}).size(); };
        std::size_t lo = body - 128;
        if (bodyOf(lo) != body) {
            lo = body / 2;
            std::size_t hi = body;
            // Finds the shortest prefix whose body has at least the wanted length, taking it that
            // a longer prefix does not code shorter.
            while (lo < hi) {
                const std::size_t mid = (lo + hi) / 2;
                if (bodyOf(mid) < body)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            // One more input byte can lengthen the body by two, which skips the wanted length; the
            // next seed then gets its turn.
            if (bodyOf(lo) != body)
                continue;
        }
        return Bytes(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(lo));
    }
}

struct PieceCase {
    const char* name;
    TCompressMode mode;
    std::function<Bytes()> input;
    // Counts of the reads of the input and of the writes of the output, in
    // order; empty: not looked at. The LZH coder asks again after the end of
    // its input, so past the listed reads an LZH run only reads 0 bytes.
    std::vector<std::int32_t> packReads;
    std::vector<std::int32_t> packWrites;
    std::vector<std::int32_t> unpackReads;
    std::vector<std::int32_t> unpackWrites;
};

class TransferPieces : public ::testing::TestWithParam<PieceCase> {};

// With zerosAfter the expected counts must match the start of what was seen, and each later count
// must be 0; without it the lists must be equal. An empty expected list means no check, so it
// cannot state that nothing was read.
void ExpectPieces(const std::vector<std::int32_t>& seen, const std::vector<std::int32_t>& expected, bool zerosAfter,
                  const char* what)
{
    if (expected.empty())
        return;
    if (!zerosAfter) {
        EXPECT_EQ(seen, expected) << what;
        return;
    }
    ASSERT_GE(seen.size(), expected.size()) << what;
    EXPECT_EQ(std::vector<std::int32_t>(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected)
        << what;
    for (std::size_t i = expected.size(); i < seen.size(); ++i)
        EXPECT_EQ(seen[i], 0) << what << " read " << i;
}

TEST_P(TransferPieces, MoveInPiecesOf32768Bytes)
{
    const PieceCase& c = GetParam();
    const Bytes input = c.input();
    Tlzrw1 z;
    z.SetUseStream(true);
    RecordingStream src, packed;
    src.Assign(input);
    z.SetInputStream(&src);
    z.SetOutputStream(&packed);
    z.SetCompressMode(c.mode);
    z.Compress();
    ExpectPieces(src.reads, c.packReads, c.mode == Good, "compression reads");
    ExpectPieces(packed.writes, c.packWrites, false, "compression writes");

    RecordingStream file, restored;
    // Decoding starts from a fresh stream with its own logs, so the counts of writing and of
    // reading the packed file are kept apart.
    file.Assign(packed.Bytes());
    z.SetInputStream(&file);
    z.SetOutputStream(&restored);
    EXPECT_EQ(z.Decompress(), static_cast<std::int32_t>(input.size()));
    EXPECT_EQ(restored.Bytes(), input);
    ExpectPieces(file.reads, c.unpackReads, c.mode == Good, "decompression reads");
    ExpectPieces(restored.writes, c.unpackWrites, false, "decompression writes");
}

// Fast writes 4 and 4 for the header, then a length word and an image per block. For 32768 bytes
// the input gives a full piece and then 0, which makes the closing block: 2, 32769, 2, 1. On the
// way back that block causes a write of 0 bytes. An LZH body is cut into pieces of 32768 whatever
// its content, so 32769 gives 32768 and 1.
INSTANTIATE_TEST_SUITE_P(
    Edges, TransferPieces,
    ::testing::Values(
        PieceCase{"FastEmpty", Fast, [] { return Bytes{}; }, {0}, {4, 4, 2, 1}, {4, 4, 2, 1}, {0}},
        PieceCase{"Fast32768", Fast, [] { return RandomBytes(32768, 1); }, {32768, 0}, {4, 4, 2, 32769, 2, 1},
                  {4, 4, 2, 32769, 2, 1}, {32768, 0}},
        PieceCase{"Fast32769", Fast, [] { return RandomBytes(32769, 1); }, {32768, 1}, {4, 4, 2, 32769, 2, 2},
                  {4, 4, 2, 32769, 2, 2}, {32768, 1}},
        PieceCase{"LzhEmpty", Good, [] { return Bytes{}; }, {0}, {4, 4, 2}, {4, 4}, {0}},
        PieceCase{"Lzh32768", Good, [] { return WordySample(32768, 1); }, {32768, 0}, {}, {}, {}},
        PieceCase{"Lzh32769", Good, [] { return WordySample(32769, 1); }, {32768, 1, 0}, {}, {}, {}},
        PieceCase{"LzhBody32768", Good, [] { return InputWithLzhBody(32768); }, {}, {4, 4, 32768},
                  {4, 4, 32768, 0}, {}},
        PieceCase{"LzhBody32769", Good, [] { return InputWithLzhBody(32769); }, {}, {4, 4, 32768, 1},
                  {4, 4, 32768, 1, 0}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tlzrw1Test, DecompressTakesTheMethodFromTheFile)
{
    Tlzrw1 z;
    const Bytes input = WordySample(40000, 1);
    const Bytes fast = CompressInMemory(z, input, Fast);
    const Bytes good = CompressInMemory(z, input, Good);
    // The mode is set against the file's method both times, so a decoder chosen from the mode
    // would fail.
    z.SetCompressMode(Good);
    EXPECT_EQ(DecompressInMemory(z, fast), input);
    z.SetCompressMode(Fast);
    EXPECT_EQ(DecompressInMemory(z, good), input);
}

TEST(Tlzrw1Test, StreamsAreReadAndWrittenFromWhereTheyStand)
{
    Tlzrw1 z;
    TMemoryStream src, dst;
    // 100 bytes of which 40 are skipped, against a destination that already holds 2 bytes.
    src.Assign(Repeat("0123456789", 10));
    src.Seek(40, soFromBeginning);
    dst.Write("XY", 2);
    z.SetUseStream(true);
    z.SetInputStream(&src);
    z.SetOutputStream(&dst);
    for (TCompressMode mode : {Fast, Good}) {
        // Cuts off what the round before wrote, since a failed compression leaves its partial
        // output in a stream.
        dst.SetSize(2);
        dst.Seek(2, soFromBeginning);
        src.Seek(40, soFromBeginning);
        z.SetCompressMode(mode);
        // The header would hold the stream's whole size and the body only
        // the 60 bytes from its position: such a file could not be restored.
        try {
            z.Compress();
            ADD_FAILURE();
        } catch (const ELzrw1Exception& e) {
            EXPECT_EQ(e.Message(), "Lzrw1 compression : Bytes read do not match the size of the input !");
        }
        const Bytes file = dst.Bytes();
        ASSERT_GT(file.size(), 10u);
        // XY is untouched, and the size behind the identifier says 64 00 00 00, which is 100.
        EXPECT_EQ(Hex(Bytes(file.begin(), file.begin() + 10)),
                  std::string("58 59 ") + (mode == Fast ? FastHeader : LZHHeader) + " 64 00 00 00");
        // The mismatch is reported only after the input was read to its end.
        EXPECT_EQ(src.Position(), 100);
    }
}

// ---------------------------------------------------------------- captions

TEST(Tlzrw1Test, LoadedNamesTheComponentOnlyAtDesignTime)
{
    Tlzrw1 z;
    // EndLoading replaces a caption set before: with an empty one at run time and with the
    // component's name when designing.
    z.SetCaption("x");
    z.BeginLoading();
    z.EndLoading();
    EXPECT_EQ(z.Caption(), "");
    z.SetDesigning(true);
    z.BeginLoading();
    z.EndLoading();
    EXPECT_EQ(z.Caption(), "LZRW1/KH Compressor / Decompressor");
}

// Loaded and the automatic choice set their captions without repainting at
// once; only progress and results are pushed to the screen.
TEST(Tlzrw1Test, LoadedAndAdviseForceNoRepaint)
{
    RecordingLzrw1 z;
    z.SetDesigning(true);
    z.BeginLoading();
    z.EndLoading();
    EXPECT_EQ(z.Caption(), "LZRW1/KH Compressor / Decompressor");
    TMemoryStream src;
    // 1000 bytes take the small-input answer and 200000 the sampled one, so both ways of setting
    // the advice caption are covered.
    for (std::size_t size : {std::size_t{1000}, std::size_t{200000}}) {
        src.Assign(Filled(size, 'a'));
        z.SetUseStream(true);
        z.SetInputStream(&src);
        z.Advise();
    }
    EXPECT_EQ(z.Caption(), "Lzrw1 recommends FAST compression : 0%.");
    EXPECT_TRUE(z.shown.empty());
}

TEST(Tlzrw1Test, LzhProgressAndResultCaptions)
{
    RecordingLzrw1 z;
    QTemporaryDir dir;
    const std::string in = dir.filePath("eleves.dbf").toStdString();
    WriteFileBytes(in, Bytes{});
    z.SetInputFile(in);
    z.SetOutputFile(dir.filePath("eleves.fbd").toStdString());
    // An empty input still makes 10 bytes, 8 of header and 2 of body. Its percentage is shown as
    // 0, as there is no input size to divide by.
    EXPECT_EQ(z.Compress(), 10);
    ASSERT_GE(z.shown.size(), 2u);
    // The first progress caption comes after the first read, when only the header is out: hence 0
    // in and 8 out.
    EXPECT_EQ(z.shown.front(), "(LZH) Bytes in : 0 Bytes out : 8");
    EXPECT_EQ(z.shown.back(), in + " : Lzrw1 : successfully compressed at 0%");

    z.shown.clear();
    const Bytes input = Filled(40000, 'z');
    WriteFileBytes(in, input);
    // The names are still set from the first run, so this call compresses the new content into the
    // same output file.
    const std::int32_t size = z.Compress();
    EXPECT_EQ(z.shown.front(), "(LZH) Bytes in : 32768 Bytes out : 8");
    // Integer division drops the fraction of the percentage.
    EXPECT_EQ(z.shown.back(), in + " : Lzrw1 : successfully compressed at " + IntToStr(size * 100 / 40000) + "%");

    z.shown.clear();
    z.SetInputFile(dir.filePath("eleves.fbd").toStdString());
    z.SetOutputFile(dir.filePath("back.dbf").toStdString());
    z.Decompress();
    // Here the restored size is divided by the packed size, so the figure is above 100 for a file
    // that had shrunk.
    EXPECT_EQ(z.shown.back(), dir.filePath("eleves.fbd").toStdString() + " : Lzrw1 : successfully decompressed at " +
                                  IntToStr(40000 * 100 / size) + "%");
}

TEST(Tlzrw1Test, FastProgressCountsBlocks)
{
    RecordingLzrw1 z;
    const Bytes input = WordySample(40000, 3);
    TLZR coder;
    Bytes image(32768 + 6);
    const BufferSize first = coder.Compression(input.data(), image.data(), 32768);
    const Bytes file = CompressInMemory(z, input, Fast);
    // Two blocks, 32768 and 7232 bytes, and the result make three captions. The 10 added to the
    // first block's length is the header and one length word.
    ASSERT_EQ(z.shown.size(), 3u);
    EXPECT_EQ(z.shown[0], "(LZRW1/KH) Bytes in : 32768 Bytes out : " + IntToStr(10 + first));
    EXPECT_EQ(z.shown[1], "(LZRW1/KH) Bytes in : 40000 Bytes out : " + IntToStr(static_cast<std::int64_t>(file.size())));
    EXPECT_EQ(z.shown[2], "Lzrw1 : inputstream successfully compressed at " +
                              IntToStr(static_cast<std::int64_t>(file.size()) * 100 / 40000) + "%");
    z.shown.clear();
    DecompressInMemory(z, file);
    EXPECT_EQ(z.shown.back(), "LZrw1 : inputstream successfully decompressed at " +
                                  IntToStr(40000 * 100 / static_cast<std::int64_t>(file.size())) + "%");
}

TEST(Tlzrw1Test, HiddenPanelShowsNoProgressButLetsMessagesRun)
{
    RecordingLzrw1 z;
    z.SetVisible(false);
    int ran = 0;
    // The call is queued, and this test runs no event loop itself, so ran becomes 1 only if
    // Compress lets messages through while the panel is hidden.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&ran] { ++ran; }, Qt::QueuedConnection);
    CompressInMemory(z, WordySample(70000, 1), Good);
    EXPECT_TRUE(z.shown.empty());
    EXPECT_EQ(z.Caption(), "");
    EXPECT_EQ(ran, 1);
}

TEST(Tlzrw1Test, PercentageOfLargeFilesDoesNotOverflow)
{
    RecordingLzrw1 z;
    // 30 MB of one byte value: OutSize x 100 leaves 32 bits on the way back.
    const Bytes input = Filled(30'000'000, 0);
    const Bytes file = CompressInMemory(z, input, Fast);
    z.shown.clear();
    DecompressInMemory(z, file);
    // The LL keeps the test's own product, 3,000,000,000, in 64 bits; a signed 32-bit number ends
    // at 2,147,483,647.
    EXPECT_EQ(z.shown.back(), "LZrw1 : inputstream successfully decompressed at " +
                                  IntToStr(30'000'000LL * 100 / static_cast<std::int64_t>(file.size())) + "%");
}

// ---------------------------------------------------------------- advise

struct AdviseCase {
    const char* name;
    Bytes input;
    // Percentage that the coded samples must stay below for Fast; it may lie outside 0 to 100.
    std::int16_t threshold;
    TCompressMode expected;
    const char* caption;
    TCompressMode modeAfter = Auto;   // only a small input sets Good
    std::int64_t claimedSize = -1;    // a size the stream reports beyond its bytes
};

// Random bytes with zeros over the blocks that start at the given offsets. An offset must leave
// 32768 bytes before the end, as the fill is not clipped.
Bytes RandomWithZeroBlocks(std::size_t size, std::vector<std::size_t> zeroBlocks)
{
    Bytes b = RandomBytes(size, 77);
    for (std::size_t at : zeroBlocks)
        std::fill(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 32768), 0);
    return b;
}

// 98304 bytes whose two samples (the blocks at 32768 and 65536) code into
// `coded` bytes together: each sample is random bytes followed by zeros.
Bytes SamplesCodedTo(std::size_t coded)
{
    TLZR coder;
    Bytes image(32768 + 6);
    const Bytes noise = RandomBytes(32768, 31);
    // k random bytes in front and zeros behind, so k steers how long the sample codes.
    auto sample = [&noise](std::size_t k) {
        Bytes b(32768, 0);
        std::copy(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(k), b.begin());
        return b;
    };
    auto length = [&](std::size_t k) {
        const Bytes b = sample(k);
        return static_cast<std::size_t>(coder.Compression(b.data(), image.data(), 32768));
    };
    // The first sample's length can step over the total wanted. Another k2 shifts the second
    // sample's length and gives the search a new chance.
    for (std::size_t k2 = 0; k2 < 64; ++k2) {
        const std::size_t second = length(k2);
        std::size_t lo = 0, hi = 32768;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (length(mid) + second < coded)
                lo = mid + 1;
            else
                hi = mid;
        }
        // The coded length need not rise with every added byte, so the values next to lo are tried
        // too, from lo - 4 to lo + 3. The comparison with 4 keeps the unsigned lower end from
        // wrapping.
        for (std::size_t k1 = lo > 4 ? lo - 4 : 0; k1 < lo + 4 && k1 <= 32768; ++k1)
            if (length(k1) + second == coded) {
                // The first block is noise that is not sampled; it brings the input to 98304
                // bytes, the smallest size that is sampled at all.
                Bytes input = RandomBytes(32768, 5);
                const Bytes a = sample(k1), b = sample(k2);
                input.insert(input.end(), a.begin(), a.end());
                input.insert(input.end(), b.begin(), b.end());
                return input;
            }
    }
    // Thrown where the list of cases is built, so a total that cannot be reached is reported
    // instead of tested with a wrong input.
    throw std::runtime_error("no samples code into " + std::to_string(coded) + " bytes");
}

class ClaimingStream : public TMemoryStream {
public:
    // Below 0 the true size is reported. Otherwise the size and the bytes that can be read may
    // disagree, as with an input that shrank after it was measured.
    std::int64_t claimed = -1;
    std::int64_t Size() override { return claimed >= 0 ? claimed : TMemoryStream::Size(); }
};

class AdviseCases : public ::testing::TestWithParam<AdviseCase> {};

// A million bytes are sampled at 327680 and 655360, 10 and 20 blocks in, a third and two thirds of
// the length rounded down to whole blocks. MillionBytesElsewhere zeroes only neighbouring blocks,
// so the samples stay random and give 100%: 2 x 32769 of 65536.
TEST_P(AdviseCases, RecommendsAndSays)
{
    const AdviseCase& c = GetParam();
    Tlzrw1 z;
    z.SetVisible(false);   // its captions show anyway
    ClaimingStream src;
    src.Assign(c.input);
    src.claimed = c.claimedSize;
    // Advise moves the stream to its samples and must put it back here, at a place that is neither
    // the start nor a block edge.
    src.Seek(17, soFromBeginning);
    z.SetUseStream(true);
    z.SetInputStream(&src);
    z.SetThreshold(c.threshold);
    z.SetCompressMode(Auto);
    // Coded26213 and Coded26214 both show 39%, since 2621300 and 2621400 div 65536 are both 39,
    // yet only the first is below the limit. The decision therefore rests on the byte counts and
    // not on the percentage shown.
    EXPECT_EQ(z.Advise(), c.expected);
    EXPECT_EQ(z.Caption(), c.caption);
    EXPECT_EQ(z.CompressMode(), c.modeAfter);
    EXPECT_EQ(src.Position(), 17);
}

// Each 32768-byte zero block codes into 45 bytes: two give 90 of 65536 (0%);
// one zero and one random block give 45 + 32769 (50%). With Threshold 40,
// (40 x 65536) div 100 = 26214 is the limit the coded total must stay below.
INSTANTIATE_TEST_SUITE_P(
    Samples, AdviseCases,
    ::testing::Values(
        AdviseCase{"Small", Filled(98303, 0), 40, Good, "Lzrw1 recommends GOOD compression :  small file !!", Good},
        AdviseCase{"SamplesAt32768And65536", RandomWithZeroBlocks(98304, {32768, 65536}), 40, Fast,
                   "Lzrw1 recommends FAST compression : 0%."},
        AdviseCase{"FirstBlockIsNotSampled", RandomWithZeroBlocks(98304, {0, 32768}), 40, Good,
                   "Lzrw1 recommends GOOD compression : 50%."},
        AdviseCase{"MillionBytes", RandomWithZeroBlocks(1000000, {327680, 655360}), 40, Fast,
                   "Lzrw1 recommends FAST compression : 0%."},
        AdviseCase{"MillionBytesElsewhere", RandomWithZeroBlocks(1000000, {327680 + 32768, 655360 - 32768}), 40,
                   Good, "Lzrw1 recommends GOOD compression : 100%."},
        AdviseCase{"Coded26213", SamplesCodedTo(26213), 40, Fast, "Lzrw1 recommends FAST compression : 39%."},
        AdviseCase{"Coded26214", SamplesCodedTo(26214), 40, Good, "Lzrw1 recommends GOOD compression : 39%."},
        AdviseCase{"PercentTruncated", SamplesCodedTo(30000), 40, Good, "Lzrw1 recommends GOOD compression : 45%."},
        AdviseCase{"ThresholdZero", Filled(100000, 0), 0, Good, "Lzrw1 recommends GOOD compression : 0%."},
        AdviseCase{"ThresholdNegative", Filled(100000, 0), -5, Good, "Lzrw1 recommends GOOD compression : 0%."},
        AdviseCase{"ThresholdAbove100", RandomBytes(100000, 5), 101, Fast, "Lzrw1 recommends FAST compression : 100%."},
        // The input shrank after its size was taken: no sampled byte, no ratio.
        AdviseCase{"SamplesEmpty", Bytes{}, 40, Good, "Lzrw1 recommends GOOD compression : 0%.", Auto, 200000},
        // Twice the length leaves 32 bits: the second position must not overflow.
        AdviseCase{"LongestInput", Bytes{}, 40, Good, "Lzrw1 recommends GOOD compression : 0%.", Auto, 0x7FFFFFFF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tlzrw1Test, AutoOnASmallInputWritesLzhAndStaysGood)
{
    Tlzrw1 z;
    const Bytes file = CompressInMemory(z, WordySample(5000, 1), Auto);
    EXPECT_EQ(Hex(Bytes(file.begin(), file.begin() + 4)), LZHHeader);
    // A component set to Auto that meets an input under 98304 bytes goes on with Good for later,
    // larger inputs until Auto is set again.
    EXPECT_EQ(z.CompressMode(), Good);
}

TEST(Tlzrw1Test, AutoOnCompressibleSamplesWritesFast)
{
    Tlzrw1 z;
    const Bytes file = CompressInMemory(z, Filled(200000, 'a'), Auto);
    EXPECT_EQ(Hex(Bytes(file.begin(), file.begin() + 4)), FastHeader);
    // The sampled choice holds for this run only, so the next input is judged afresh.
    EXPECT_EQ(z.CompressMode(), Auto);
}

// ---------------------------------------------------------------- failures

struct StreamFailure {
    const char* name;
    bool compress;
    // Runs after both streams are attached, so it can break them, replace them or change the mode.
    std::function<void(FaultyStream& in, FaultyStream& out, Tlzrw1& z)> setup;
    const char* message;
};

class StreamFailures : public ::testing::TestWithParam<StreamFailure> {};

TEST_P(StreamFailures, RaiseTheirMessage)
{
    const StreamFailure& c = GetParam();
    Tlzrw1 z;
    FaultyStream in, out;
    // A decompression gets a good LZH file, so the one fault is what setup adds. CompressInMemory
    // detaches its streams at the end, which is why the faulty ones are attached after it.
    in.Assign(c.compress ? WordySample(70000, 1) : CompressInMemory(z, WordySample(70000, 1), Good));
    z.SetUseStream(true);
    z.SetInputStream(&in);
    z.SetOutputStream(&out);
    c.setup(in, out, z);
    try {
        if (c.compress)
            z.Compress();
        else
            z.Decompress();
        ADD_FAILURE() << "no error";
    } catch (const ELzrw1Exception& e) {
        EXPECT_EQ(e.Message(), c.message);
    }
}

// The fault indexes follow the order of calls. Writes 0 and 1 are the identifier and the size, so
// failWriteAt 2 hits the body; reads 0 and 1 of a decompression are the same two fields, so
// failReadAt 2 hits the LZH body.
INSTANTIATE_TEST_SUITE_P(
    Steps, StreamFailures,
    ::testing::Values(
        StreamFailure{"NoInputStream", true, [](auto&, auto&, Tlzrw1& z) { z.SetInputStream(nullptr); },
                      "Lzrw1 compression : Failed to obtain the size of the input stream !"},
        StreamFailure{"SizeFails", true, [](FaultyStream& in, auto&, auto&) { in.failSize = true; },
                      "Lzrw1 compression : Failed to obtain the size of the input stream !"},
        StreamFailure{"InputSeekFails", false, [](FaultyStream& in, auto&, auto&) { in.failSeek = true; },
                      "Lzrw1 (de)compression : Failed to initialize input stream !"},
        StreamFailure{"NoOutputStream", true, [](auto&, auto&, Tlzrw1& z) { z.SetOutputStream(nullptr); },
                      "Lzrw1 (de)compression : Failed to initialize output stream !"},
        StreamFailure{"OutputIsTheInput", true, [](FaultyStream& in, auto&, Tlzrw1& z) { z.SetOutputStream(&in); },
                      "Lzrw1 (de)compression : Output stream is the input stream !"},
        StreamFailure{"OutputIsTheInputOfADecompression", false,
                      [](FaultyStream& in, auto&, Tlzrw1& z) { z.SetOutputStream(&in); },
                      "Lzrw1 (de)compression : Output stream is the input stream !"},
        StreamFailure{"HeaderWriteFails", true, [](auto&, FaultyStream& out, auto&) { out.failWriteAt = 0; },
                      "Lzrw1 : Error writing to output stream !"},
        StreamFailure{"LzhReadFails", true, [](FaultyStream& in, auto&, auto&) { in.failReadAt = 1; },
                      "Lzrw1 : Error reading from input stream ! (LZH)"},
        StreamFailure{"FastReadFails", true,
                      [](FaultyStream& in, auto&, Tlzrw1& z) {
                          // Read 0 delivers the first 32768 of the 70000 bytes and read 1 fails,
                          // in the middle of the work.
                          in.failReadAt = 1;
                          z.SetCompressMode(Fast);
                      },
                      "Lzrw1 : Error reading from input stream ! (LZRW1/KH)"},
        StreamFailure{"BodyWriteFails", true, [](auto&, FaultyStream& out, auto&) { out.failWriteAt = 2; },
                      "Lzrw1 : Error writing to output stream !"},
        StreamFailure{"IdentifierReadFails", false, [](FaultyStream& in, auto&, auto&) { in.failReadAt = 0; },
                      "Lzrw1 : Error reading from input stream !"},
        StreamFailure{"NoValidHeader", false, [](FaultyStream& in, auto&, auto&) { in.Assign(FromHex("21 48 5A 4D 00")); },
                      "Lzrw1 decompression : input stream contains no valid header !"},
        StreamFailure{"SizeFieldShort", false,
                      [](FaultyStream& in, auto&, auto&) { in.Assign(FromHex("21 48 5A 4C 00 00 00")); },
                      "Lzrw1 : Error reading from input stream !"},
        StreamFailure{"LzhBodyReadFails", false, [](FaultyStream& in, auto&, auto&) { in.failReadAt = 2; },
                      "Lzrw1 : Error reading from input stream ! (LZH)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tlzrw1Test, AdviseFailuresInStreamMode)
{
    Tlzrw1 z;
    z.SetUseStream(true);
    FaultyStream in;
    in.Assign(Filled(100000, 1));
    z.SetInputStream(nullptr);
    try {
        z.Advise();
        ADD_FAILURE();
    } catch (const ELzrw1Exception& e) {
        EXPECT_EQ(e.Message(), "Lzrw1 advise : can not get size of inputstream !");
    }
    z.SetInputStream(&in);
    in.Seek(5, soFromBeginning);
    in.failReadAt = 0;
    try {
        z.Advise();
        ADD_FAILURE();
    } catch (const ELzrw1Exception& e) {
        EXPECT_EQ(e.Message(), "Lzrw1 advise : input stream read error !");
    }
    // The position is put back although the sample could not be read.
    EXPECT_EQ(in.Position(), 5);
}

struct AdviseFailure {
    const char* name;
    std::function<void(FaultyStream& in, Tlzrw1& z)> setup;
    const char* message;
    bool positionKept;   // the stream was moved, so it is put back
};

class AdviseStreamFailures : public ::testing::TestWithParam<AdviseFailure> {};

TEST_P(AdviseStreamFailures, RaiseTheirMessage)
{
    const AdviseFailure& c = GetParam();
    Tlzrw1 z;
    FaultyStream in;
    in.Assign(RandomBytes(200000, 2));
    in.Seek(1234, soFromBeginning);
    z.SetUseStream(true);
    z.SetInputStream(&in);
    c.setup(in, z);
    try {
        z.Advise();
        ADD_FAILURE() << "no error";
    } catch (const ELzrw1Exception& e) {
        EXPECT_EQ(e.Message(), c.message);
    }
    // The switch is turned off before the position is asked for, so that the fault itself cannot
    // disturb this check.
    in.failSeek = false;
    if (c.positionKept) {
        EXPECT_EQ(in.Position(), 1234);
    }
}

// Advise reads two samples, so failReadAt 0 stops it at the first and 1 at the second.
INSTANTIATE_TEST_SUITE_P(
    Steps, AdviseStreamFailures,
    ::testing::Values(
        AdviseFailure{"NoStream", [](auto&, Tlzrw1& z) { z.SetInputStream(nullptr); },
                      "Lzrw1 advise : can not get size of inputstream !", false},
        AdviseFailure{"SizeFails", [](FaultyStream& in, auto&) { in.failSize = true; },
                      "Lzrw1 advise : can not get size of inputstream !", true},
        AdviseFailure{"SeekFails", [](FaultyStream& in, auto&) { in.failSeek = true; },
                      "Lzrw1 edvise : can not initialize the input stream!", true},
        AdviseFailure{"FirstSampleFails", [](FaultyStream& in, auto&) { in.failReadAt = 0; },
                      "Lzrw1 advise : input stream read error !", true},
        AdviseFailure{"SecondSampleFails", [](FaultyStream& in, auto&) { in.failReadAt = 1; },
                      "Lzrw1 advise : input stream read error !", true}),
    [](const auto& info) { return std::string(info.param.name); });

// gtest makes a new object of this class for each test, so a test starts with an empty directory
// and an untouched component.
class FileFailures : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Tlzrw1 z;
    std::string Path(const char* name) { return dir.filePath(name).toStdString(); }
    // Returns the exception's message so that a test can compare it directly. A run that succeeds
    // gives "no error", which matches no expected message; an exception of another type goes
    // through and fails the test.
    std::string Fails(bool compress)
    {
        try {
            if (compress)
                z.Compress();
            else
                z.Decompress();
        } catch (const ELzrw1Exception& e) {
            return e.Message();
        }
        return "no error";
    }
};

TEST_F(FileFailures, MissingInputToCompressCreatesNothing)
{
    z.SetInputFile(Path("missing.dbf"));
    z.SetOutputFile(Path("out.fbd"));
    EXPECT_EQ(Fails(true), "Lzrw1 compression : Failed to obtain the size of : " + Path("missing.dbf"));
    EXPECT_TRUE(DirectoryEntries(dir.path().toStdString()).empty());
    // Auto asks for advice first, so the same missing file is reported by Advise and not by the
    // size step of Compress.
    z.SetCompressMode(Auto);
    EXPECT_EQ(Fails(true), "Lzrw1 advise : can not get the size of : " + Path("missing.dbf"));
}

TEST_F(FileFailures, MissingInputToDecompress)
{
    z.SetInputFile(Path("missing.fbd"));
    z.SetOutputFile(Path("out.dbf"));
    // Here the open step reports the missing file; a compression already stops at the size.
    EXPECT_EQ(Fails(false), "Lzrw1 (de)compression : Failed to open input file : " + Path("missing.fbd"));
    EXPECT_TRUE(DirectoryEntries(dir.path().toStdString()).empty());
}

TEST_F(FileFailures, OutputDirectoryMissing)
{
    WriteFileBytes(Path("in.dbf"), Bytes{1, 2, 3});
    z.SetInputFile(Path("in.dbf"));
    z.SetOutputFile(Path("nowhere/out.fbd"));
    // The message gives the name the caller set, although the output is first created under a
    // temporary name beside it.
    EXPECT_EQ(Fails(true), "Lzrw1 (de)compression : Failed to open output file : " + Path("nowhere/out.fbd"));
}

TEST_F(FileFailures, ShortOrForeignInputKeepsTheOldOutputFile)
{
    // The old output stands until a complete new one replaces it.
    struct Case { Bytes input; std::string message; } cases[] = {
        {FromHex("21 48"), "Lzrw1 : Error reading from input file : " + Path("in.fbd")},
        {FromHex("50 4B 03 04 00 00"), Path("in.fbd") + " : Lzrw1 decompression : this file has no valid header !"},
        {FromHex("21 48 5A 4C 05 00"), "Lzrw1 : Error reading from input file : " + Path("in.fbd")},
    };
    // The three inputs stop at different points: inside the identifier, at an unknown identifier,
    // and inside the size field. out.dbf is written anew each round, so its three bytes show that
    // this round left it alone.
    for (const Case& c : cases) {
        WriteFileBytes(Path("in.fbd"), c.input);
        WriteFileBytes(Path("out.dbf"), Bytes{9, 9, 9});
        z.SetInputFile(Path("in.fbd"));
        z.SetOutputFile(Path("out.dbf"));
        EXPECT_EQ(Fails(false), c.message);
        EXPECT_EQ(ReadFileBytes(Path("out.dbf")), (Bytes{9, 9, 9}));
        EXPECT_EQ(ReadFileBytes(Path("in.fbd")), c.input);
        EXPECT_EQ(DirectoryEntries(dir.path().toStdString()), (std::vector<std::string>{"in.fbd", "out.dbf"}));
    }
}

TEST_F(FileFailures, DirectoryAsInputFailsAtTheSizeStep)
{
    // A directory has no length to store.
    QDir(dir.path()).mkdir("table.dbf");
    z.SetInputFile(Path("table.dbf"));
    z.SetOutputFile(Path("table.fbd"));
    // Opening a directory for reading succeeds on Linux, so it is the size step that turns it
    // away, before an output is made.
    EXPECT_EQ(Fails(true), "Lzrw1 compression : Failed to obtain the size of : " + Path("table.dbf"));
    EXPECT_EQ(DirectoryEntries(dir.path().toStdString()), (std::vector<std::string>{"table.dbf"}));
}

TEST_F(FileFailures, WriteFailureMidwayRemovesThePartialFile)
{
    const Bytes input = RandomBytes(200000, 3);
    WriteFileBytes(Path("in.dbf"), input);
    WriteFileBytes(Path("out.fbd"), Bytes{7});
    z.SetInputFile(Path("in.dbf"));
    z.SetOutputFile(Path("out.fbd"));
    // Files may grow to 50000 bytes only: the write of the second piece fails.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, which lets the old value be set again
    // below.
    small.rlim_cur = 50000;
    // Passing the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored, the write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    // The comma sets the mode first and then runs. With Fast, the header and the first stored
    // block take 10 + 32769 = 32779 bytes, which fit under 50000; the second block would pass it.
    const std::string fast = (z.SetCompressMode(Fast), Fails(true));
    const std::string good = (z.SetCompressMode(Good), Fails(true));
    // The limit holds for the whole process, so it is lifted before anything else may write a
    // file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(fast, "Lzrw1 : Error writing to output file : " + Path("out.fbd"));
    EXPECT_EQ(good, "Lzrw1 : Error writing to output file : " + Path("out.fbd"));
    // The old output stood through both failures, as the new bytes went to a temporary file.
    EXPECT_EQ(ReadFileBytes(Path("out.fbd")), Bytes{7});
    EXPECT_EQ(ReadFileBytes(Path("in.dbf")), input);
    EXPECT_EQ(DirectoryEntries(dir.path().toStdString()), (std::vector<std::string>{"in.dbf", "out.fbd"}));
}

TEST_F(FileFailures, InputGrowingDuringCompressionIsNoGoodFile)
{
    // Another program appends to the table while it is being saved.
    for (TCompressMode mode : {Good, Fast}) {
        // Written anew for each mode, so the second round does not start with the longer file.
        WriteFileBytes(Path("in.dbf"), WordySample(100000, 2));
        z.SetInputFile(Path("in.dbf"));
        z.SetOutputFile(Path("out.fbd"));
        z.SetCompressMode(mode);
        const std::string in = Path("in.dbf");
        // Queued before the run, the append happens once the operation lets messages through. By
        // then the size has been taken as 100000, and the 15 bytes added would make the count read
        // 100015.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [in] {
                std::ofstream f(in, std::ios::binary | std::ios::app);
                f << "one more record";
            },
            Qt::QueuedConnection);
        EXPECT_EQ(Fails(true), "Lzrw1 compression : Bytes read do not match the size of the input !");
        EXPECT_EQ(DirectoryEntries(dir.path().toStdString()), (std::vector<std::string>{"in.dbf"}));
    }
}

TEST_F(FileFailures, OutputNamingTheInputIsRefused)
{
    const Bytes input = WordySample(1000, 1);
    WriteFileBytes(Path("in.dbf"), input);
    z.SetInputFile(Path("in.dbf"));
    // The same file under another spelling, so comparing the two names as text would not find it.
    z.SetOutputFile(Path("./in.dbf"));
    EXPECT_EQ(Fails(true), "Lzrw1 (de)compression : Output file is the input file : " + Path("./in.dbf"));
    // An output opened and emptied before the check would have destroyed the input.
    EXPECT_EQ(ReadFileBytes(Path("in.dbf")), input);
}

// ---------------------------------------------------------------- one at a time

TEST(Tlzrw1Test, AnEventDuringAnOperationCannotStartAnother)
{
    Tlzrw1 z;
    QTemporaryDir dir;
    const std::string in = dir.filePath("in.dbf").toStdString();
    // Long enough for seven pieces of 32768 bytes, so that messages run while Compress is still at
    // work.
    const Bytes input = WordySample(200000, 8);
    WriteFileBytes(in, input);
    z.SetInputFile(in);
    z.SetOutputFile(dir.filePath("out.fbd").toStdString());
    std::vector<std::string> refusals;
    // Tries all three operations from inside the running one. Each must throw, and the texts
    // arrive in the order Compress, Decompress, Advise.
    auto tryAgain = [&] {
        for (auto op : {&Tlzrw1::Compress, &Tlzrw1::Decompress}) {
            try {
                (z.*op)();
                // Lands in the list only if the call came back, so the comparison below fails if
                // an operation is let in.
                refusals.push_back("started");
            } catch (const ELzrw1Exception& e) {
                refusals.push_back(e.Message());
            }
        }
        try {
            z.Advise();
            refusals.push_back("started");
        } catch (const ELzrw1Exception& e) {
            refusals.push_back(e.Message());
        }
    };
    // The lambda refers to locals of this test, so it has to run before the test returns; Compress
    // below is what runs it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), tryAgain, Qt::QueuedConnection);
    const std::int32_t written = z.Compress();
    const std::string busy = "Lzrw1 : Another operation is running on this component !";
    EXPECT_EQ(refusals, (std::vector<std::string>{busy, busy, busy}));
    EXPECT_EQ(written, static_cast<std::int32_t>(ReadFileBytes(dir.filePath("out.fbd").toStdString()).size()));
    // The first operation was not disturbed, and the component is free again.
    z.SetInputFile(dir.filePath("out.fbd").toStdString());
    z.SetOutputFile(dir.filePath("back.dbf").toStdString());
    EXPECT_EQ(z.Decompress(), 200000);
    EXPECT_EQ(ReadFileBytes(dir.filePath("back.dbf").toStdString()), input);
}

// An event during an operation that would swap its files or streams is
// refused the same way: the running operation ends where it was meant to.
struct SwapCase {
    const char* name;
    // Makes one setter call that would redirect the running operation; a case ignores the
    // arguments it does not need.
    std::function<void(Tlzrw1& z, TMemoryStream& other, const std::string& dir)> swap;
};

class SwapDuringAnOperation : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwapDuringAnOperation, IsRefused)
{
    QTemporaryDir dir;
    const std::string in = dir.filePath("livres.dbf").toStdString();
    const std::string out = dir.filePath("livres.fbd").toStdString();
    const Bytes input = WordySample(200000, 4);
    WriteFileBytes(in, input);
    Tlzrw1 z;
    z.SetInputFile(in);
    z.SetOutputFile(out);
    TMemoryStream other;
    // Three outcomes can be told apart: the event never ran, the setter was let through, or it
    // threw.
    std::string refusal = "not tried";
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                GetParam().swap(z, other, dir.path().toStdString());
                refusal = "accepted";
            } catch (const ELzrw1Exception& e) {
                refusal = e.Message();
            }
        },
        Qt::QueuedConnection);
    z.Compress();
    EXPECT_EQ(refusal, "Lzrw1 : Another operation is running on this component !");
    // A refusal must come before the value is stored, so all five settings still read as they did
    // before the run.
    EXPECT_EQ(z.InputFile(), in);
    EXPECT_EQ(z.OutputFile(), out);
    EXPECT_FALSE(z.UseStream());
    EXPECT_EQ(z.InputStream(), nullptr);
    EXPECT_EQ(z.OutputStream(), nullptr);
    EXPECT_EQ(DirectoryEntries(dir.path().toStdString()), (std::vector<std::string>{"livres.dbf", "livres.fbd"}));
    // The refusal lasts only as long as the operation: the file setters work again here, and the
    // round trip shows that the output is complete.
    z.SetInputFile(out);
    z.SetOutputFile(dir.filePath("back.dbf").toStdString());
    z.Decompress();
    EXPECT_EQ(ReadFileBytes(dir.filePath("back.dbf").toStdString()), input);
}

// The new paths lie in the test's own directory, so an output written under one of them would show
// up as an extra entry in the listing above.
INSTANTIATE_TEST_SUITE_P(
    Setters, SwapDuringAnOperation,
    ::testing::Values(
        SwapCase{"InputFile", [](Tlzrw1& z, auto&, const std::string& d) { z.SetInputFile(d + "/document.dbf"); }},
        SwapCase{"OutputFile", [](Tlzrw1& z, auto&, const std::string& d) { z.SetOutputFile(d + "/document.fbd"); }},
        SwapCase{"UseStream", [](Tlzrw1& z, auto&, auto&) { z.SetUseStream(true); }},
        SwapCase{"InputStream", [](Tlzrw1& z, TMemoryStream& s, auto&) { z.SetInputStream(&s); }},
        SwapCase{"OutputStream", [](Tlzrw1& z, TMemoryStream& s, auto&) { z.SetOutputStream(&s); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
