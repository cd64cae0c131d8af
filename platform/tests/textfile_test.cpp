/*
 * Runs TTextFile and FilePresent against real files in the temporary directory. One test writes
 * raw bytes and reads them through Readln; the other writes through Writeln, compares the raw
 * bytes, then covers closed, absent and protected files.
 */
#include "TextFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
fs::path Temp(const char* leaf) { return fs::temp_directory_path() / (std::to_string(::getpid()) + leaf); }
} // namespace

TEST(TextFile, ReadsLinesAsTheRunTimeDoes)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines; // the first four lines read
    };
    // An LF alone does not end a line. Of the 300-character line the last 45 characters are
    // dropped: the next read gives "y", not the remainder. Reads past the end give empty strings.
    const Case cases[] = {
        {"a\r\nb\r\nc\r\n", {"a", "b", "c", ""}},
        {"a\rb\rc", {"a", "b", "c", ""}},            // CR alone
        {"a\r\nb\x1A" "c\r\n", {"a", "b", "", ""}}, // Ctrl-Z ends the file
        {"", {"", "", "", ""}},
        {std::string(300, 'x') + "\r\ny", {std::string(255, 'x'), "y", "", ""}},
        {"a\nb\r\n", {"a\nb", "", "", ""}},
    };
    const fs::path p = Temp("_text.txt");
    for (const Case& c : cases) {
        // The temporary stream is destroyed with this statement, which flushes the bytes before
        // Reset opens the file.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << c.bytes;
        TTextFile f;
        ASSERT_TRUE(f.Reset(p.string()));
        for (const std::string& want : c.lines)
            EXPECT_EQ(f.Readln(), want);
        f.Close();
    }
    fs::remove(p);
}

TEST(TextFile, WritesCrLfAndReportsErrors)
{
    const fs::path p = Temp("_w.txt");
    {
        TTextFile f;
        ASSERT_TRUE(f.Rewrite(p.string()));
        f.Writeln("un");
        f.Writeln("");
        f.Close();
        EXPECT_THROW(f.Close(), EInOutError);
        EXPECT_THROW(f.Writeln("x"), EInOutError);
    }
    std::ifstream in(p, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "un\r\n\r\n");
    TTextFile g;
    EXPECT_FALSE(g.Reset((p.string() + ".absent")));
    EXPECT_FALSE(g.Rewrite("/nonexistent-dir/x.qir"));
    EXPECT_TRUE(FilePresent(p.string()));
    fs::permissions(p, fs::perms::owner_read);
    // Root passes access checks whatever the mode bits say, so the read-only case holds for
    // ordinary users alone.
    if (::geteuid() != 0) {
        EXPECT_FALSE(FilePresent(p.string()));
    }
    EXPECT_FALSE(FilePresent(""));
    fs::remove(p);
}
