#include "Stream.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Stream, MemoryStreamReadsWritesAndSeeks)
{
    TMemoryStream m;
    EXPECT_EQ(m.Write("abcdef", 6), 6);
    EXPECT_EQ(m.Position(), 6);
    EXPECT_EQ(m.Size(), 6);
    EXPECT_EQ(m.Seek(-2, soFromEnd), 4);
    char buf[8] = {};
    EXPECT_EQ(m.Read(buf, 8), 2);
    EXPECT_EQ(std::string(buf, 2), "ef");
    EXPECT_EQ(m.Read(buf, 8), 0);
    EXPECT_EQ(m.Seek(1, soFromBeginning), 1);
    EXPECT_EQ(m.Seek(2, soFromCurrent), 3);
    EXPECT_EQ(m.Seek(-10, soFromCurrent), -1);   // before the start
    EXPECT_EQ(m.Position(), 3);
    EXPECT_EQ(m.Write("XYZW", 4), 4);            // overwrites and grows
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Memory()), 7), "abcXYZW");
}

TEST(Stream, FileStream)
{
    QTemporaryDir dir;
    const std::string name = dir.filePath("s.bin").toStdString();
    {
        TFileStream f(name, fmCreate);
        EXPECT_EQ(f.Write("0123456789", 10), 10);
        EXPECT_EQ(f.Size(), 10);
        EXPECT_EQ(f.Position(), 10);
    }
    TFileStream f(name, fmOpenRead);
    EXPECT_EQ(f.Seek(3, soFromBeginning), 3);
    char buf[4];
    EXPECT_EQ(f.Read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "3456");
    EXPECT_EQ(f.Size(), 10);
    EXPECT_EQ(f.Position(), 7);
    EXPECT_THROW(TFileStream(dir.filePath("none").toStdString(), fmOpenRead), EFOpenError);
}

} // namespace
