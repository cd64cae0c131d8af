// Files that cannot be opened for writing, whatever the reason the system
// gives (here an immutable file, EPERM), open read-only: records, tags and
// the key check read them, and every change is refused.
#include "DbError.h"
#include "DbfTable.h"
#include "IndexCheck.h"
#include "TableCreator.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace dbase;

namespace {

// Sets or clears the immutable flag; false when the file system or our
// capabilities refuse it.
bool SetImmutable(const std::string& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Clears the flag again whatever the test does, so the scratch directory
// can be removed.
struct Immutable {
    std::vector<std::string> paths;
    ~Immutable()
    {
        for (const std::string& p : paths)
            SetImmutable(p, false);
    }
    bool Add(const std::string& path)
    {
        if (!SetImmutable(path, true))
            return false;
        paths.push_back(path);
        return true;
    }
};

std::string Outcome(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return e.what();
    }
    return "done";
}

} // namespace

TEST(ReadOnlyOpen, ATableOrIndexThatIsImmutableOpensReadOnly)
{
    // An immutable index alone also keeps the table from changes: a pack
    // could replace the table and then not the index.
    const struct {
        const char* what;
        bool table, index;
    } cases[] = {{"both", true, true}, {"table", true, false}, {"index", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string table = dir.File("t.dbf"), index = dir.File("t.mdx");
        {
            TableCreator tc(table, {{"TITRE", 'C', 10, 0}, {"NUMERO", 'N', 5, 0}}, 0x03, {{"NUMERO", "NUMERO"}});
            for (int i = 0; i < 20; ++i)
                tc.Append({"T" + std::to_string(i), std::to_string(20 - i)}, i % 3 == 0);
            tc.Finish();
        }
        const auto dbf = ReadFileBytes(table), mdx = ReadFileBytes(index);
        Immutable guard;
        if ((c.table && !guard.Add(table)) || (c.index && !guard.Add(index)))
            GTEST_SKIP() << "the file system or our capabilities refuse the immutable flag";
        ASSERT_LT(::open((c.table ? table : index).c_str(), O_RDWR), 0);
        ASSERT_EQ(errno, EPERM);
        for (const bool exclusive : {true, false}) {
            SCOPED_TRACE(exclusive ? "exclusive" : "shared");
            auto t = DbfTable::Open(table, exclusive);
            EXPECT_EQ(t->RecordCount(), 20u);
            std::vector<std::uint8_t> rec(t->RecordLength());
            t->ReadRecord(3, rec.data());
            EXPECT_EQ(std::string(rec.begin() + 1, rec.begin() + 3), "T2");
            EXPECT_EQ(t->TagOrder(0).front(), 20u);
            EXPECT_EQ(Outcome([&] { CheckIndexKeys(*t); }), "done");
            EXPECT_EQ(Outcome([&] { t->MarkDeleted(2); }), "Table " + table + " is read-only: the record cannot be deleted");
            if (exclusive) {
                EXPECT_EQ(Outcome([&] { t->Pack(); }), "Table " + table + " is read-only and cannot be packed");
            }
        }
        EXPECT_EQ(ReadFileBytes(table), dbf);
        EXPECT_EQ(ReadFileBytes(index), mdx);
        EXPECT_EQ(DirectoryEntries(dir.Path()), (std::vector<std::string>{"t.dbf", "t.mdx"}));
    }
}
