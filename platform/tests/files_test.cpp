/*
 * Drives the integer file handles and the name-based file calls against real files in a temporary
 * directory, which goes away with the QTemporaryDir object. Success shows as a handle above zero,
 * failure as a negative number or false. The last test walks through the order for replacing a
 * file: create a temporary one beside the target, flush, close, then rename.
 */
#include "Files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(Files, HandlesAndCounts)
{
    QTemporaryDir dir;
    const std::string name = dir.filePath("a.bin").toStdString();
    const int w = FileCreate(name);
    ASSERT_GT(w, 0);
    EXPECT_EQ(_hwrite(w, "hello world", 11), 11);
    EXPECT_EQ(_lclose(w), 0);
    EXPECT_EQ(FileLengthByName(name), 11);

    const int r = FileOpen(name, fmOpenRead);
    ASSERT_GT(r, 0);
    char buf[32] = {};
    // Skips the six bytes of "hello ", so the next read asks for 32 and gets the 5 that are left.
    EXPECT_EQ(_llseek(r, 6, 0), 6);
    EXPECT_EQ(_hread(r, buf, 32), 5);           // fewer only at the end
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(_hread(r, buf, 32), 0);
    EXPECT_EQ(_hwrite(r, "x", 1), -1);          // opened for reading only
    EXPECT_EQ(_lclose(r), 0);

    const int again = FileCreate(name);         // empties it
    EXPECT_EQ(FileLengthByName(name), 0);
    _lclose(again);
    EXPECT_TRUE(DeleteFile(name));
    EXPECT_FALSE(DeleteFile(name));
}

TEST(Files, FailuresAreNegative)
{
    QTemporaryDir dir;
    EXPECT_LT(FileOpen(dir.filePath("none").toStdString(), fmOpenRead), 0);
    EXPECT_LT(FileCreate(dir.filePath("no/such/dir").toStdString()), 0);
    EXPECT_LT(FileLengthByName(dir.filePath("none").toStdString()), 0);
    EXPECT_LT(FileLengthByName(dir.path().toStdString()), 0);   // a directory is no file
    char b;
    EXPECT_EQ(_hread(-5, &b, 1), -1);
    EXPECT_EQ(_hwrite(-5, &b, 1), -1);
}

TEST(Files, TemporaryFileBesideTheTargetThenRenamed)
{
    QTemporaryDir dir;
    const std::string target = dir.filePath("out.fbd").toStdString();
    std::string temp;
    const int h = FileCreateTemp(target, temp);
    ASSERT_GT(h, 0);
    EXPECT_EQ(temp.rfind(target + ".tmp-", 0), 0u);
    struct stat st;
    ASSERT_EQ(fstat(h, &st), 0);
    // umask can only be read by setting it, so the old value is put back at once. With a mask of
    // 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_TRUE(FileFlush(h));
    _lclose(h);
    EXPECT_TRUE(RenameFile(temp, target));
    EXPECT_TRUE(FileExists(target));
    EXPECT_FALSE(FileExists(temp));
    EXPECT_TRUE(SameFile(target, dir.filePath("./out.fbd").toStdString()));
}

} // namespace
