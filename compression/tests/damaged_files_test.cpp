// Damaged compressed files: each ends in an ELzrw1Exception with its message;
// none leaves an output file, and the input stays as it was.
#include "component_helpers.h"

#include <gtest/gtest.h>

namespace {

struct DamagedFile {
    const char* file;
    const char* message;   // "@" stands for the input file's name
};

// Replaces the first "@" only; a text without one comes back unchanged, which is how the messages
// without a file name pass through.
std::string WithName(std::string text, const std::string& name)
{
    const auto at = text.find('@');
    if (at != std::string::npos)
        text.replace(at, 1, name);
    return text;
}

class DamagedFiles : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedFiles, FailWithoutLeavingOutput)
{
    const DamagedFile& c = GetParam();
    const Bytes damaged = ReadFileBytes(qEnvironmentVariable("TEST_DATA_DIR").toStdString() + "/" + c.file);
    // ReadFileBytes gives an empty result for a file it cannot open, so a missing sample stops
    // here instead of passing for a damaged one.
    ASSERT_FALSE(damaged.empty()) << c.file;
    QTemporaryDir dir;
    const std::string in = dir.filePath(c.file).toStdString();
    WriteFileBytes(in, damaged);
    Tlzrw1 z;
    z.SetInputFile(in);
    z.SetOutputFile(dir.filePath("restored.dbf").toStdString());
    try {
        z.Decompress();
        // Reached only when no exception came, so a decoder that accepts the damage fails the
        // test.
        ADD_FAILURE() << "no error for " << c.file;
    } catch (const ELzrw1Exception& e) {
        EXPECT_EQ(e.Message(), WithName(c.message, in));
    }
    // The directory held only the input before the call, so one entry means that neither
    // restored.dbf nor a temporary name beside it is left.
    EXPECT_EQ(DirectoryEntries(dir.path().toStdString()), std::vector<std::string>{c.file});
    EXPECT_EQ(ReadFileBytes(in), damaged);

    // The same bytes from a stream fail alike.
    try {
        // The component that just failed is used again, so this also shows that a failure leaves
        // it able to start a new operation. Only the type is checked, as messages that name the
        // input file read differently for a stream.
        DecompressInMemory(z, damaged);
        ADD_FAILURE() << "no error for " << c.file << " in a stream";
    } catch (const ELzrw1Exception&) {
    }
}

const char* ReadError = "Lzrw1 : Error reading from input file : @";
const char* LzhCut = "Lzrw1 (LZH decompression) : Unexpected end of compressed data !";

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFiles,
    ::testing::Values(
        DamagedFile{"lzh_identifier_cut.fbd", ReadError},
        DamagedFile{"not_compressed.fbd", "@ : Lzrw1 decompression : this file has no valid header !"},
        DamagedFile{"lzh_header_only.fbd", LzhCut},
        DamagedFile{"lzh_cut_short.fbd", LzhCut},
        DamagedFile{"lzh_text_cut_in_half.fbd", LzhCut},
        DamagedFile{"lzh_size_too_big.fbd", LzhCut},
        DamagedFile{"lzh_last_match_past_size.fbd",
                    "Lzrw1 (LZH decompression) : Original and compressed sizes do not match !"},
        DamagedFile{"lzh_size_negative.fbd",
                    "Lzrw1 (LZH decompression) : Original and compressed sizes do not match !"},
        DamagedFile{"fast_cut_in_block.fbd", ReadError},
        DamagedFile{"fast_missing_last_block.fbd", ReadError},
        DamagedFile{"fast_size_word_too_big.fbd", "Lzrw1 (decompression LZRW1/KH) : Block size out of range !"},
        DamagedFile{"fast_copy_before_start.fbd",
                    "Lzrw1 (decompression LZRW1/KH) : Copy item points before the start of the block !"},
        DamagedFile{"fast_block_too_long.fbd", "Lzrw1 (decompression LZRW1/KH) : Block longer than 32768 bytes !"},
        DamagedFile{"fast_item_cut_off.fbd", "Lzrw1 (decompression LZRW1/KH) : Block image cut short !"},
        DamagedFile{"fast_total_mismatch.fbd",
                    "Lzrw1 (decompression LZRW1/KH) : Original and compressed sizes do not match !"}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in a test name, so the name stops
        // before the dot: fast_cut_in_block.fbd gives fast_cut_in_block.
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

} // namespace
