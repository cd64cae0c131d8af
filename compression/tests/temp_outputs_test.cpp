// The temporary outputs of killed runs: removed by the next operation that
// writes the same output name; nothing else is touched, not the temporary
// file of a run still going, not an input that bears such a name.
#include "component_helpers.h"
#include "temp_outputs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct NameCase {
    const char* entry;
    bool temp;
};

TEST(TempOutputs, NamesOfTheOutputsOwnPattern)
{
    const NameCase cases[] = {
        {"livres.dbf.tmp-Ab3xZ9", true},
        {"livres.dbf.tmp-000000", true},
        {"livres.dbf.tmp-Ab3xZ", false},     // five letters
        {"livres.dbf.tmp-Ab3xZ99", false},   // seven
        {"livres.dbf.tmp-Ab_xZ9", false},
        {"livres.dbf.tmp-Ab.xZ9", false},
        {"livres.dbf.TMP-Ab3xZ9", false},
        {"livres.dbf-tmp-Ab3xZ9", false},
        {"livres.db.tmp-Ab3xZ9", false},     // another output's
        {"xlivres.dbf.tmp-Ab3xZ9", false},
        {"livres.dbf", false},
        {"livres.dbf.tmp-", false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(IsTempOutputName(c.entry, "livres.dbf"), c.temp) << c.entry;
    EXPECT_FALSE(IsTempOutputName(".tmp-Ab3xZ9", ""));
}

class TempOutputFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Tlzrw1 z;
    const Bytes table = WordySample(100000, 6);

    std::string Path(const std::string& name) { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    std::vector<std::string> Entries() { return DirectoryEntries(dir.path().toStdString()); }
    // livres.fbd, the compressed table, ready to restore.
    void WriteSet()
    {
        z.SetVisible(false);
        WriteFileBytes(Path("livres.fbd"), CompressInMemory(z, table, Good));
        z.SetUseStream(false);
    }
    void Restore(const std::string& in = "livres.fbd", const std::string& out = "livres.dbf")
    {
        z.SetInputFile(Path(in));
        z.SetOutputFile(Path(out));
        z.Decompress();
    }
};

TEST_F(TempOutputFiles, LeftoversOfTheSameOutputGoOthersStay)
{
    WriteSet();
    const std::vector<std::string> stale = {"livres.dbf.tmp-Ab3xZ9", "livres.dbf.tmp-q0q0q0"};
    const std::vector<std::string> others = {"eleves.dbf.tmp-Ab3xZ9", "livres.dbf.tmp-short", "livres.dbf.tmp-Ab3xZ99",
                                             "livres.dbf.bak", "livres.mdx.tmp-Ab3xZ9"};
    for (const std::string& n : stale)
        WriteFileBytes(Path(n), Bytes(5000, 1));
    for (const std::string& n : others)
        WriteFileBytes(Path(n), Bytes{2});
    // Of the pattern, but no file of ours: a directory, a link and a pipe.
    ASSERT_TRUE(QDir(dir.path()).mkdir("livres.dbf.tmp-dir000"));
    ASSERT_EQ(::symlink(Path("livres.dbf.bak").c_str(), Path("livres.dbf.tmp-link00").c_str()), 0);
    ASSERT_EQ(::mkfifo(Path("livres.dbf.tmp-pipe00").c_str(), 0600), 0);
    Restore();
    EXPECT_EQ(ReadFileBytes(Path("livres.dbf")), table);
    std::vector<std::string> expected = others;
    expected.insert(expected.end(), {"livres.dbf", "livres.dbf.tmp-dir000", "livres.dbf.tmp-link00",
                                     "livres.dbf.tmp-pipe00", "livres.fbd"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(ReadFileBytes(Path("livres.dbf.bak")), Bytes{2});

    // A compression clears its own output's leftovers the same way.
    WriteFileBytes(Path("livres.fbd.tmp-zzzzzz"), Bytes(300, 3));
    z.SetInputFile(Path("livres.dbf"));
    z.SetOutputFile(Path("livres.fbd"));
    z.Compress();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("livres.fbd.tmp-zzzzzz"))));
}

TEST_F(TempOutputFiles, AnOperationThatWritesNothingRemovesNothing)
{
    WriteFileBytes(Path("livres.dbf.tmp-Ab3xZ9"), Bytes{4});
    z.SetInputFile(Path("missing.fbd"));
    z.SetOutputFile(Path("livres.dbf"));
    EXPECT_THROW(z.Decompress(), ELzrw1Exception);
    EXPECT_EQ(Entries(), std::vector<std::string>{"livres.dbf.tmp-Ab3xZ9"});
}

TEST_F(TempOutputFiles, AnInputBearingSuchANameIsRead)
{
    WriteSet();
    ASSERT_EQ(::rename(Path("livres.fbd").c_str(), Path("livres.dbf.tmp-Ab3xZ9").c_str()), 0);
    const Bytes set = ReadFileBytes(Path("livres.dbf.tmp-Ab3xZ9"));
    Restore("livres.dbf.tmp-Ab3xZ9");
    EXPECT_EQ(ReadFileBytes(Path("livres.dbf")), table);
    EXPECT_EQ(ReadFileBytes(Path("livres.dbf.tmp-Ab3xZ9")), set);
}

TEST_F(TempOutputFiles, AHeldTemporaryFileStays)
{
    // Another program's run still writing its output under that name.
    WriteSet();
    WriteFileBytes(Path("livres.dbf.tmp-held00"), Bytes{5});
    const int fd = ::open(Path("livres.dbf.tmp-held00").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    Restore();
    ::close(fd);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"livres.dbf", "livres.dbf.tmp-held00", "livres.fbd"}));
    Restore();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"livres.dbf", "livres.fbd"}));
}

TEST_F(TempOutputFiles, ARunStartedDuringAnotherLeavesItsOutputAlone)
{
    // An event during one restore starts another component's restore of
    // another set to the same name: the first run's temporary file is held,
    // both complete, and the one that ends last gives the file its content.
    WriteSet();
    const Bytes other = RandomBytes(3000, 9);
    Tlzrw1 second;
    second.SetVisible(false);
    WriteFileBytes(Path("eleves.fbd"), CompressInMemory(second, other, Fast));
    second.SetUseStream(false);
    second.SetInputFile(Path("eleves.fbd"));
    second.SetOutputFile(Path("livres.dbf"));
    std::string during = "not run";
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                second.Decompress();
                during = "restored";
            } catch (const ELzrw1Exception& e) {
                during = e.Message();
            }
        },
        Qt::QueuedConnection);
    Restore();
    EXPECT_EQ(during, "restored");
    EXPECT_EQ(ReadFileBytes(Path("livres.dbf")), table);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"eleves.fbd", "livres.dbf", "livres.fbd"}));
}

// Runs the helper on IN and OUT; it kills itself in the middle of the restore.
int KilledRestore(const std::string& in, const std::string& out)
{
    std::vector<std::string> args = {UNPACK_KILL_HELPER, in, out};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

TEST_F(TempOutputFiles, AKilledRestoreLeavesATemporaryFileTheNextRestoreRemoves)
{
    WriteSet();
    WriteFileBytes(Path("livres.dbf"), Bytes{8, 8});
    ASSERT_EQ(KilledRestore(Path("livres.fbd"), Path("livres.dbf")), SIGKILL);
    // The old table stands; the killed run's output lies beside it.
    EXPECT_EQ(ReadFileBytes(Path("livres.dbf")), (Bytes{8, 8}));
    const std::vector<std::string> left = Entries();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_TRUE(IsTempOutputName(left[1], "livres.dbf")) << left[1];
    Restore();
    EXPECT_EQ(ReadFileBytes(Path("livres.dbf")), table);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"livres.dbf", "livres.fbd"}));
}

} // namespace
