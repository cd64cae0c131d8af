// The replacement of a table's pair on the shapes a shared base directory
// takes: upper-case names, a table linked in from elsewhere, things planted
// at the side names, and two librarians (two users) sharing a base.
#include "ChildProcess.h"
#include "DbError.h"
#include "DbfTable.h"
#include "FileUtil.h"
#include "Leftover.h"
#include "TableCreator.h"
#include "TableReplace.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dbase;

namespace {

// All tables here share these columns, so pairs differ only in the number of records and in the
// numbers they hold.
const std::vector<FieldDef> kFields = {{"TITRE", 'C', 20, 0}, {"NUMERO", 'N', 5, 0}};

// Record i holds the number first + i, so pairs built with different starts differ in content.
// Each fourth record, from the first on, is marked deleted: 20 records hold 5 deleted ones, 30
// hold 8 and 40 hold 10. The record counts expected after a pack rest on this.
void MakeTable(const std::string& path, int records, int first = 0)
{
    TableCreator c(path, kFields, 0x03, {{"NUMERO", "NUMERO"}, {"TITRE", "UPPER(TITRE)"}});
    for (int i = 0; i < records; ++i)
        c.Append({"Titre " + std::to_string(first + i), std::to_string(first + i)}, i % 4 == 0);
    c.Finish();
}

struct Pair {
    std::vector<std::uint8_t> table, index;
    bool operator==(const Pair&) const = default;
};

// Builds a pair in a scratch directory of its own and keeps just the bytes, so a test can place
// them under any name. The files are read before the directory goes at the end of the function.
Pair Made(int records, int first)
{
    TempDir d;
    MakeTable(d.File("t.dbf"), records, first);
    return {ReadFileBytes(d.File("t.dbf")), ReadFileBytes(d.File("t.mdx"))};
}

Pair Read(const std::string& table, const std::string& index)
{
    return {ReadFileBytes(table), ReadFileBytes(index)};
}

// A restore's replacement: the new pair written into its new files, then
// committed with the safety copies.
void Restore(const std::string& table, const Pair& pair)
{
    // The two extensions name the safety copies: for t.dbf the old files end up as t.db_ and
    // t.md_. Both new files must be complete before Commit, which puts them in place.
    TableReplacement r(table, {"db_", "md_"});
    WriteFileBytes(r.NewTablePath(), pair.table);
    WriteFileBytes(r.NewIndexPath(), pair.index);
    r.Commit();
}

bool IsLink(const std::string& path)
{
    // lstat looks at the link itself; stat would follow it and report on the file it leads to.
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

TEST(TableReplace, UpperCaseNamesReplaceAndKeepTheIndexThatIsThere)
{
    TempDir dir;
    const Pair old = Made(20, 0), fresh = Made(30, 100);
    WriteFileBytes(dir.File("LIVRES.DBF"), old.table);
    WriteFileBytes(dir.File("LIVRES.MDX"), old.index);
    {
        TableReplacement r(dir.File("LIVRES.DBF"), {"db_", "md_"});
        // The index keeps the case it has on disk. A new LIVRES.mdx beside LIVRES.MDX would leave
        // the table with two indexes.
        EXPECT_EQ(r.IndexPath(), dir.File("LIVRES.MDX"));
        WriteFileBytes(r.NewTablePath(), fresh.table);
        WriteFileBytes(r.NewIndexPath(), fresh.index);
        r.Commit();
    }
    EXPECT_EQ(DirectoryEntries(dir.Path()),
              (std::vector<std::string>{"LIVRES.DBF", "LIVRES.MDX", "LIVRES.db_", "LIVRES.md_"}));
    EXPECT_EQ(Read(dir.File("LIVRES.DBF"), dir.File("LIVRES.MDX")), fresh);
    EXPECT_EQ(Read(dir.File("LIVRES.db_"), dir.File("LIVRES.md_")), old);
    // A tag lists deleted records too, hence 30 entries and not 22.
    EXPECT_EQ(DbfTable::Open(dir.File("LIVRES.DBF"), true)->TagOrder(0).size(), 30u);
}

TEST(TableReplace, ALinkedTableIsReplacedWhereItLiesAndStaysALink)
{
    TempDir top;
    ASSERT_EQ(::mkdir(top.File("base").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(top.File("elsewhere").c_str(), 0755), 0);
    const Pair old = Made(20, 0), fresh = Made(30, 100);
    WriteFileBytes(top.File("elsewhere/livres.dbf"), old.table);
    WriteFileBytes(top.File("elsewhere/livres.mdx"), old.index);
    // A relative target is resolved from the directory of the link, here base, and not from the
    // current directory of the process.
    ASSERT_EQ(::symlink("../elsewhere/livres.dbf", top.File("base/livres.dbf").c_str()), 0);
    ASSERT_EQ(::symlink("../elsewhere/livres.mdx", top.File("base/livres.mdx").c_str()), 0);

    Restore(top.File("base/livres.dbf"), fresh);
    EXPECT_TRUE(IsLink(top.File("base/livres.dbf")));
    EXPECT_TRUE(IsLink(top.File("base/livres.mdx")));
    EXPECT_EQ(DirectoryEntries(top.File("base")), (std::vector<std::string>{"livres.dbf", "livres.mdx"}));
    EXPECT_EQ(Read(top.File("elsewhere/livres.dbf"), top.File("elsewhere/livres.mdx")), fresh);
    EXPECT_EQ(Read(top.File("elsewhere/livres.db_"), top.File("elsewhere/livres.md_")), old);

    // A pack through the link packs the file it leads to.
    {
        auto t = DbfTable::Open(top.File("base/livres.dbf"), true);
        t->Pack();
        // 30 records less the 8 marked deleted (0, 4 and so on up to 28) leave 22, and the rebuilt
        // tag checked below shrinks with them.
        EXPECT_EQ(t->RecordCount(), 22u);
    }
    EXPECT_TRUE(IsLink(top.File("base/livres.dbf")));
    EXPECT_EQ(DbfTable::Open(top.File("base/livres.dbf"), true)->TagOrder(1).size(), 22u);

    // An index beside the link alone would stay the old one: refused.
    ::unlink(top.File("base/livres.mdx").c_str());
    // The link had to go first, since its name would still lead to the index in elsewhere. Now
    // base holds a plain index file while the table beside it is a link.
    WriteFileBytes(top.File("base/livres.mdx"), old.index);
    const auto before = TreeContents(top.Path());
    try {
        Restore(top.File("base/livres.dbf"), fresh);
        ADD_FAILURE() << "replaced";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Code(), rc::SideFileForeign);
        EXPECT_EQ(std::string(e.what()), "Table " + top.File("elsewhere/livres.dbf") + " cannot be changed: its index " +
                                             top.File("base/livres.mdx") + " is not beside the file the link " +
                                             top.File("base/livres.dbf") + " leads to; move it there");
    }
    EXPECT_EQ(TreeContents(top.Path()), before);
}

TEST(TableReplace, WhatIsPlantedAtASideNameIsLeftAloneAndNamed)
{
    const Pair pair = Made(20, 0), fresh = Made(30, 100);
    enum Shape { LinkToDirectory, LinkToFile, Fifo, Directory, StrayFile, SubDirectory };
    // Each row plants one thing at a name the replacement needs and gives the words the error must
    // use for it.
    const struct {
        const char* name; // beside the table, or inside the new pair's directory
        Shape shape;
        const char* what;
    } cases[] = {
        {"t.dbf.replacement", LinkToDirectory, "a symbolic link"},
        {"t.dbf.replacement", StrayFile, "a file"},
        {"t.dbf.replacement", Fifo, "a named pipe"},
        {"t.dbf.replacing", LinkToFile, "a symbolic link"},
        {"t.dbf.replacing", Fifo, "a named pipe"},
        {"t.dbf.replacing", Directory, "a directory"},
        {"t.dbf.replacement/t.dbf", LinkToFile, "a symbolic link"},
        {"t.dbf.replacement/sub", SubDirectory, "a directory"},
        {"t.dbf.replacement/other.txt", StrayFile, "a file"},
        {"t.db_", LinkToFile, "a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.what);
        TempDir top;
        ASSERT_EQ(::mkdir(top.File("base").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(top.File("outside").c_str(), 0755), 0);
        WriteFileBytes(top.File("outside/precious.dbf"), pair.table);
        WriteFileBytes(top.File("outside/notes.txt"), leftover::Bytes("do not touch"));
        const std::string table = top.File("base/t.dbf");
        WriteFileBytes(table, pair.table);
        WriteFileBytes(top.File("base/t.mdx"), pair.index);
        const std::string planted = top.File("base/") + c.name;
        // The new pair's directory must exist before something can be planted in it. A plain
        // directory at that name is acceptable by itself, so the error has to name the entry
        // inside it.
        if (std::string(c.name).find('/') != std::string::npos) {
            ASSERT_EQ(::mkdir(ReplaceAsidePath(table).c_str(), 0755), 0);
        }
        switch (c.shape) {
        case LinkToDirectory: ASSERT_EQ(::symlink(top.File("outside").c_str(), planted.c_str()), 0); break;
        case LinkToFile: ASSERT_EQ(::symlink(top.File("outside/precious.dbf").c_str(), planted.c_str()), 0); break;
        case Fifo: ASSERT_EQ(::mkfifo(planted.c_str(), 0644), 0); break;
        case Directory:
        case SubDirectory: ASSERT_EQ(::mkdir(planted.c_str(), 0755), 0); break;
        case StrayFile: WriteFileBytes(planted, leftover::Bytes("stray")); break;
        }
        const auto before = TreeContents(top.Path());
        const std::string named = "Table " + table + " cannot be changed: " + planted + " is " + c.what +
                                  ", not one the engine made; move it away";
        // The table still opens for reading; no change goes through it.
        {
            auto t = DbfTable::Open(table, true);
            EXPECT_EQ(t->TagOrder(0).size(), 20u);
            for (const auto& change : std::vector<std::function<void()>>{[&] { t->MarkDeleted(2); }, [&] { t->Pack(); }})
                try {
                    change();
                    if (std::string(c.name) != "t.db_") // a pack keeps no safety copy
                        ADD_FAILURE() << "changed";
                } catch (const DbError& e) {
                    EXPECT_EQ(std::string(e.what()), named);
                }
        }
        // With t.db_ planted, the deletion and the pack go through and change the table, so the
        // tree is compared for the other rows only.
        if (std::string(c.name) != "t.db_") {
            EXPECT_EQ(TreeContents(top.Path()), before);
        }
        // Unlike a pack, the restore needs the name t.db_ for its safety copy, so it must be
        // refused in every row.
        try {
            Restore(table, fresh);
            ADD_FAILURE() << "replaced";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Code(), rc::SideFileForeign);
            EXPECT_EQ(std::string(e.what()), named);
        }
        // Nothing outside the base was read through, written or removed.
        EXPECT_EQ(ReadFileBytes(top.File("outside/precious.dbf")), pair.table);
        EXPECT_EQ(ReadFileBytes(top.File("outside/notes.txt")), leftover::Bytes("do not touch"));
        EXPECT_EQ(DirectoryEntries(top.File("outside")), (std::vector<std::string>{"notes.txt", "precious.dbf"}));
    }
}

// Two librarians, two users of one group, share a base: a directory whose
// files take its group, tables writable by the group.
TEST(TableReplace, TwoUsersOfASharedBaseKeepUsingItsTables)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two users";
    constexpr int kA = 4101, kB = 4102, kGroup = 4100;
    TempDir top;
    // The two users have to pass through the scratch directory to reach the base.
    ASSERT_EQ(::chmod(top.Path().c_str(), 0755), 0);
    const std::string base = top.File("base"), table = base + "/t.dbf", index = base + "/t.mdx";
    ASSERT_EQ(::mkdir(base.c_str(), 0775), 0);
    ASSERT_EQ(::chown(base.c_str(), kA, kGroup), 0);
    // The mode given to mkdir is cut by the umask, so it is set again here. The set-group-ID bit
    // (02000) makes new entries take the directory's group instead of their creator's.
    ASSERT_EQ(::chmod(base.c_str(), 02775), 0);
    MakeTable(table, 40);
    for (const std::string& f : {table, index}) {
        ASSERT_EQ(::chown(f.c_str(), kA, kGroup), 0);
        ASSERT_EQ(::chmod(f.c_str(), 0664), 0);
    }
    // Runs the helper as one of the two users and folds both ways it can end into one number: its
    // exit code, or the signal that killed it with a minus sign. A SIGKILL gives -9, which cannot
    // be mistaken for an exit code.
    const auto as = [&](int uid, std::vector<std::string> args) {
        args.insert(args.begin(), {PACK_CRASH_HELPER, "as", std::to_string(uid), std::to_string(kGroup)});
        int sig = 0;
        const int rc = RunChild(args, &sig);
        return rc < 0 ? -sig : rc;
    };
    const auto modeAndGroup = [](const std::string& f) {
        struct stat st{};
        ::stat(f.c_str(), &st);
        return std::make_pair(st.st_mode & 07777, st.st_gid);
    };
    // A packs: the new pair keeps the group's access.
    ASSERT_EQ(as(kA, {table, "99"}), 0);
    // The packed files were put there by A. Were the group or its write permission lost, B could
    // no longer change the table.
    for (const std::string& f : {table, index})
        EXPECT_EQ(modeAndGroup(f), std::make_pair(mode_t(0664), gid_t(kGroup))) << f;
    // B packs after A.
    ASSERT_EQ(as(kB, {table, "99"}), 0);
    // A's pack killed once its new table is in; B's next open finishes it.
    ASSERT_EQ(as(kA, {table, std::to_string(int(ReplaceStep::TableMoved))}), -SIGKILL);
    struct stat aside{};
    ASSERT_EQ(::stat(ReplaceAsidePath(table).c_str(), &aside), 0);
    // B has to move files out of the directory A's killed pack left behind, and that takes write
    // permission on the directory itself, which 02775 gives to the group.
    EXPECT_EQ(aside.st_mode & 07777, mode_t(02775));
    ASSERT_EQ(as(kB, {"open", table, "-1"}), 0);
    EXPECT_EQ(DirectoryEntries(base), (std::vector<std::string>{"t.dbf", "t.mdx"}));
    auto t = DbfTable::Open(table, true);
    // 40 records less 10 deleted leave 30; the later packs find nothing more to drop.
    EXPECT_EQ(t->RecordCount(), 30u);
    EXPECT_EQ(t->TagOrder(1).size(), 30u);
}

// A restore that died after moving the old table to its copy, whose marker
// a user then deleted: the table's name holds nothing, and the new pair is
// never thrown away: the next open finishes it.
TEST(TableReplace, AMarkerDeletedAfterTheSwapBeganLosesNothing)
{
    TempDir dir;
    const Pair old = Made(20, 0), fresh = Made(30, 100);
    const std::string table = dir.File("t.dbf");
    WriteFileBytes(dir.File("t.db_"), old.table); // the old table's copy, made by the dead run
    WriteFileBytes(dir.File("t.mdx"), old.index);
    // This completes the state of a run that stopped halfway: the old table is already at its
    // copy's name, the old index is still at its own, and both new files wait at the side. Nothing
    // is called t.dbf.
    leftover::Plant(table, {{"t.dbf", fresh.table}, {"t.mdx", fresh.index}},
                    leftover::Plan("t.dbf", "t.mdx", "t.db_", "t.md_"), false);
    EXPECT_EQ(DbfTable::Open(table, true)->TagOrder(0).size(), 30u);
    // t.md_ was not there before: the open also did the step the dead run never reached, keeping
    // the old index as a copy.
    EXPECT_EQ(DirectoryEntries(dir.Path()), (std::vector<std::string>{"t.db_", "t.dbf", "t.md_", "t.mdx"}));
    EXPECT_EQ(Read(table, dir.File("t.mdx")), fresh);
    EXPECT_EQ(Read(dir.File("t.db_"), dir.File("t.md_")), old);
}
