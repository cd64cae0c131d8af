// The table's lock against other programs: each kind of lock another
// process may hold (flock, open-file-description and classic record locks,
// on the table or on its index) keeps opening, packing and the recovery of
// an interrupted pack out; and our own lock is seen by each kind. The
// restore's way of renaming new files in under a held lock.
#include "ChildProcess.h"
#include "DbError.h"
#include "DbfTable.h"
#include "Dbi.h"
#include "FileUtil.h"
#include "TableCreator.h"
#include "TableLock.h"
#include "Leftover.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace dbase;

namespace {

const std::vector<FieldDef> kFields = {{"TITRE", 'C', 20, 0}, {"NUMERO", 'N', 5, 0}};

void MakeTable(const std::string& path, int records)
{
    TableCreator c(path, kFields, 0x03, {{"NUMERO", "NUMERO"}});
    for (int i = 0; i < records; ++i)
        c.Append({"Titre " + std::to_string(i), std::to_string(records - i)}, i % 3 == 0);
    c.Finish();
}

struct Kind {
    const char* name;
    bool write; // conflicts with a shared lock too
};
const Kind kKinds[] = {{"flock-ex", true}, {"flock-sh", false}, {"ofd-wr", true},
                       {"ofd-rd", false},  {"posix-wr", true},  {"posix-rd", false}};

using Result = std::pair<ResultCode, std::string>;
const Result kFine{rc::None, ""};

// ResultCode and message of what f throws; code 0 when it throws nothing.
template <typename F>
Result Outcome(F&& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return {e.Code(), e.what()};
    }
    return {rc::None, ""};
}

std::string InUse(const std::string& table, const std::string& held)
{
    if (held == table)
        return "Cannot open table " + table + ": it is in use by another program or table";
    return "Cannot open table " + table + ": its index " + held + " is in use by another program or table";
}

// Packs a table by name through the call interface, as a restructure does.
DBIResult PackByName(const std::string& dir, const char* name)
{
    hDBIDb db = nullptr;
    EXPECT_EQ(DbiOpenDatabase(nullptr, "STANDARD", dbiREADWRITE, dbiOPENEXCL, nullptr, 0, nullptr, nullptr, &db),
              DBIERR_NONE);
    EXPECT_EQ(DbiSetDirectory(db, dir.c_str()), DBIERR_NONE);
    const DBIResult r = DbiPackTable(db, nullptr, name, "DBASE", true);
    DbiCloseDatabase(&db);
    return r;
}

// Every file of the directory with its bytes.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Snapshot(const TempDir& dir)
{
    return TreeContents(dir.Path());
}

} // namespace

TEST(TableLock, EveryKindOfLockHeldElsewhereKeepsOpenAndPackOut)
{
    for (const Kind& kind : kKinds)
        for (const char* held : {"t.dbf", "t.mdx"}) {
            SCOPED_TRACE(std::string(kind.name) + " on " + held);
            TempDir dir;
            MakeTable(dir.File("t.dbf"), 30);
            const auto before = Snapshot(dir);
            {
                LockHolder other(kind.name, dir.File(held));
                ASSERT_EQ(other.Said(), "held");
                const Result inUse{rc::TableInUse, InUse(dir.File("t.dbf"), dir.File(held))};
                EXPECT_EQ(Outcome([&] { DbfTable::Open(dir.File("t.dbf"), true); }), inUse);
                EXPECT_EQ(Outcome([&] { TableLock(dir.File("t.dbf"), LockMode::Exclusive); }), inUse);
                // A reader beside another reader is fine; beside a writer it is not.
                const auto shared = Outcome([&] { DbfTable::Open(dir.File("t.dbf"), false); });
                EXPECT_EQ(shared, kind.write ? inUse : kFine);
                EXPECT_EQ(PackByName(dir.Path(), "t.dbf"), rc::TableInUse);
                DBIErrInfo info{};
                DbiGetErrorInfo(false, &info);
                EXPECT_EQ(std::string(info.szContext1), inUse.second);
                EXPECT_EQ(Snapshot(dir), before);
            }
            // Once the other program is gone, the same pack goes through.
            EXPECT_EQ(PackByName(dir.Path(), "t.dbf"), DBIERR_NONE);
            EXPECT_EQ(DbfTable::Open(dir.File("t.dbf"), true)->RecordCount(), 20u);
        }
}

TEST(TableLock, AnInterruptedPackIsNotRecoveredWhileAnotherProgramHoldsTheTable)
{
    TempDir ref;
    MakeTable(ref.File("t.dbf"), 30);
    const auto oldDbf = ReadFileBytes(ref.File("t.dbf"));
    const auto oldMdx = ReadFileBytes(ref.File("t.mdx"));
    DbfTable::Open(ref.File("t.dbf"), true)->Pack();
    const auto newDbf = ReadFileBytes(ref.File("t.dbf"));
    const auto newMdx = ReadFileBytes(ref.File("t.mdx"));
    // What a pack killed after writing its marker leaves: both new files
    // waiting beside the old ones, undone once the table is free; killed
    // between its renames: the new table in, its index waiting, finished.
    const struct {
        const char* left;
        bool tableRenamed;
    } states[] = {{"both new files waiting", false}, {"new index waiting", true}};

    for (const auto& state : states)
        for (const Kind& kind : kKinds)
            for (const char* held : {"t.dbf", "t.mdx"}) {
                SCOPED_TRACE(std::string(state.left) + ", " + kind.name + " on " + held);
                TempDir dir;
                WriteFileBytes(dir.File("t.dbf"), state.tableRenamed ? newDbf : oldDbf);
                WriteFileBytes(dir.File("t.mdx"), oldMdx);
                if (state.tableRenamed)
                    leftover::Plant(dir.File("t.dbf"), {{"t.mdx", newMdx}}, leftover::Plan("t.dbf", "t.mdx"));
                else
                    leftover::Plant(dir.File("t.dbf"), {{"t.dbf", newDbf}, {"t.mdx", newMdx}}, leftover::Plan("t.dbf", "t.mdx"));
                const auto before = Snapshot(dir);
                {
                    LockHolder other(kind.name, dir.File(held));
                    ASSERT_EQ(other.Said(), "held");
                    const Result inUse{rc::TableInUse, InUse(dir.File("t.dbf"), dir.File(held))};
                    // Finishing the pack needs the table for ourselves, even to read it.
                    EXPECT_EQ(Outcome([&] { DbfTable::Open(dir.File("t.dbf"), true); }), inUse);
                    EXPECT_EQ(Outcome([&] { DbfTable::Open(dir.File("t.dbf"), false); }), inUse);
                    EXPECT_EQ(Snapshot(dir), before);
                }
                EXPECT_EQ(DbfTable::Open(dir.File("t.dbf"), false)->RecordCount(), state.tableRenamed ? 20u : 30u);
                EXPECT_EQ(ReadFileBytes(dir.File("t.dbf")), state.tableRenamed ? newDbf : oldDbf);
                EXPECT_EQ(ReadFileBytes(dir.File("t.mdx")), state.tableRenamed ? newMdx : oldMdx);
                EXPECT_EQ(DirectoryEntries(dir.Path()), (std::vector<std::string>{"t.dbf", "t.mdx"}));
            }
}

TEST(TableLock, OurLockIsSeenByEveryKindOfLock)
{
    TempDir dir;
    MakeTable(dir.File("t.dbf"), 5);
    for (const LockMode mode : {LockMode::Exclusive, LockMode::Shared}) {
        TableLock lock(dir.File("t.dbf"), mode);
        EXPECT_EQ(lock.IndexPath(), dir.File("t.mdx"));
        for (const Kind& kind : kKinds)
            for (const char* file : {"t.dbf", "t.mdx"}) {
                const bool busy = mode == LockMode::Exclusive || kind.write;
                EXPECT_EQ(ChildOutput({PACK_CRASH_HELPER, "try", kind.name, dir.File(file)}), busy ? "busy" : "free")
                    << kind.name << " on " << file << (mode == LockMode::Exclusive ? " under exclusive" : " under shared");
            }
    }
    // Released on destruction.
    for (const char* file : {"t.dbf", "t.mdx"})
        EXPECT_EQ(ChildOutput({PACK_CRASH_HELPER, "try", "ofd-wr", dir.File(file)}), "free") << file;
}

TEST(TableLock, MissingTableAndTableWithoutIndex)
{
    TempDir dir;
    EXPECT_EQ(Outcome([&] { TableLock(dir.File("none.dbf"), LockMode::Shared); }),
              (Result{rc::NoSuchTable, "Table does not exist: " + dir.File("none.dbf")}));
    TableCreator c(dir.File("plain.dbf"), kFields, 0x03, {});
    c.Finish();
    TableLock lock(dir.File("plain.dbf"), LockMode::Exclusive);
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(lock.IndexPath().empty());
    EXPECT_EQ(lock.IndexFd(), -1);
    EXPECT_GE(lock.TableFd(), 0);
    EXPECT_TRUE(lock.TableWritable());
    // Moved, the lock stays held by its new owner only.
    TableLock moved = std::move(lock);
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(ChildOutput({PACK_CRASH_HELPER, "try", "flock-sh", dir.File("plain.dbf")}), "busy");
    moved.Release();
    EXPECT_EQ(ChildOutput({PACK_CRASH_HELPER, "try", "flock-ex", dir.File("plain.dbf")}), "free");
    // A table whose name is that of its own index: one file, locked once.
    TableCreator odd(dir.File("odd.mdx"), kFields, 0x03, {});
    odd.Finish();
    TableLock oddLock(dir.File("odd.mdx"), LockMode::Exclusive);
    EXPECT_TRUE(oddLock.IndexPath().empty());
}

TEST(TableLock, FilesRenamedInUnderAHeldLockAreHeldToo)
{
    // A restore: the current files become safety copies and new ones take
    // their names, all under one exclusive lock.
    TempDir dir;
    MakeTable(dir.File("t.dbf"), 30);
    MakeTable(dir.File("new.dbf"), 3);
    const auto fresh = ReadFileBytes(dir.File("new.dbf"));
    const auto current = ReadFileBytes(dir.File("t.dbf"));
    {
        TableLock lock(dir.File("t.dbf"), LockMode::Exclusive);
        const int oldTable = lock.TableFd();
        // The same file is never locked twice by us, under any name.
        EXPECT_EQ(lock.LockFile(dir.File("t.dbf")), oldTable);
        ASSERT_EQ(::link(dir.File("t.dbf").c_str(), dir.File("alias.dbf").c_str()), 0);
        EXPECT_EQ(lock.LockFile(dir.File("alias.dbf")), oldTable);
        ::unlink(dir.File("alias.dbf").c_str());

        const int newTable = lock.LockFile(dir.File("new.dbf"));
        lock.LockFile(dir.File("new.mdx"));
        lock.Rename(dir.File("t.dbf"), dir.File("t.db_"));
        EXPECT_EQ(lock.TableFd(), -1);
        lock.Rename(dir.File("t.mdx"), dir.File("t.md_"));
        lock.Rename(dir.File("new.dbf"), dir.File("t.dbf"));
        EXPECT_EQ(lock.TableFd(), newTable);
        // Between the renames, an opener finds the new table held.
        EXPECT_EQ(ChildOutput({PACK_CRASH_HELPER, "try", "posix-rd", dir.File("t.dbf")}), "busy");
        lock.Rename(dir.File("new.mdx"), dir.File("t.mdx"));
        for (const char* file : {"t.dbf", "t.mdx", "t.db_", "t.md_"})
            EXPECT_EQ(ChildOutput({PACK_CRASH_HELPER, "try", "flock-sh", dir.File(file)}), "busy") << file;
        EXPECT_EQ(Outcome([&] { DbfTable::Open(dir.File("t.dbf"), false); }).first, rc::TableInUse);
        EXPECT_EQ(Outcome([&] { lock.Rename(dir.File("other"), dir.File("t.dbf")); }),
                  (Result{rc::InvalidParam, "Cannot rename " + dir.File("other") +
                                                                            ": it is not locked with table " +
                                                                            dir.File("t.dbf")}));
    }
    EXPECT_EQ(ReadFileBytes(dir.File("t.dbf")), fresh);
    auto t = DbfTable::Open(dir.File("t.dbf"), true);
    EXPECT_EQ(t->RecordCount(), 3u);
    EXPECT_EQ(t->TagOrder(0), (std::vector<std::uint32_t>{3, 2, 1}));
    EXPECT_EQ(ReadFileBytes(dir.File("t.db_")), current);
}
