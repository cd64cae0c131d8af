// Backups over an existing set and restores stopped at each of their steps,
// by a killed process and by an injected failure (a full disk), then the
// next start and the next operation: every table with its own index, the
// old pair or the new one, never a mix, and nothing of the stopped run left
// behind. Locks held by another program keep both operations out.
#include "Application.h"
#include "ChildProcess.h"
#include "DbfTable.h"
#include "Dialogs.h"
#include "OperationSteps.h"
#include "Screen.h"
#include "TableReplace.h"
#include "TestBase.h"
#include "TextFile.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>

using namespace testbase;
using backupset::TStep;

namespace {

const char* const LFCR = "\n\r";

class Crash : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<Home>();
        MakeBooks(Lib("livres.dbf"), 400, 1);
        v1 = Books();
        fs::create_directories(scratch->home / "autres");
        MakeBooks((scratch->home / "autres" / "livres.dbf").string(), 250, 2);
        v2 = ReadPair(scratch->home / "autres" / "livres.dbf", scratch->home / "autres" / "livres.mdx");
        MakeBooks((scratch->home / "autres" / "livres.dbf").string(), 90, 3);
        v0 = ReadPair(scratch->home / "autres" / "livres.dbf", scratch->home / "autres" / "livres.mdx");
        SetDialogScript(&script);
        Application->SetTitle("Didevar");
    }
    void TearDown() override
    {
        backupset::SetFaultHook(nullptr);
        dbase::SetReplaceFaultHook(nullptr);
        Stop();
        SetDialogScript(nullptr);
        scratch.reset();
    }

    std::string Lib(const char* leaf) const { return (scratch->base / leaf).string(); }
    std::string Qir() const { return (scratch->sets / "LIVRES.qir").string(); }
    Pair Books() const { return ReadPair(Lib("livres.dbf"), Lib("livres.mdx")); }
    Pair Copies() const { return ReadPair(Lib("livres.db_"), Lib("livres.md_")); }
    bool PackLeftovers() const
    {
        return dbase::InspectReplacement(Lib("livres.dbf")).kind != dbase::ReplaceLeftover::rlNone;
    }
    // A pack of the base's books by another program, killed after the step.
    void KillPack(dbase::ReplaceStep step)
    {
        int sig = 0;
        RunChild({PACK_CRASH_HELPER, Lib("livres.dbf"), std::to_string(static_cast<int>(step))}, &sig);
        ASSERT_EQ(sig, SIGKILL);
        ASSERT_TRUE(PackLeftovers());
    }
    // What a whole pack makes of a pair.
    static Pair Packed(const Pair& pair)
    {
        TempDir dir;
        WritePair(dir.File("t.dbf"), dir.File("t.mdx"), pair);
        dbase::DbfTable::Open(dir.File("t.dbf"), true)->Pack();
        return ReadPair(dir.File("t.dbf"), dir.File("t.mdx"));
    }

    // A start of the program: its window, with what that does on the base.
    void Start()
    {
        Stop();
        CreateForm1();
    }
    void Stop()
    {
        DestroyForm1();
    }
    void Backup()
    {
        script.Boxes.clear();
        script.FileNames = {Qir()};
        Form1->ledlivre->SetChecked(true);
        Form1->sauvegarde->Click();
    }
    void Restore(TModalResult answer = mrYes)
    {
        script.Boxes.clear();
        script.FileNames = {Qir()};
        script.Buttons = {answer};
        Form1->recuperation->Click();
    }
    // The pair a restore from the set brings back.
    Pair SetContents()
    {
        const Pair before = Books();
        Restore();
        EXPECT_EQ(script.Boxes.size(), 2u);
        const Pair got = Books();
        WritePair(Lib("livres.dbf"), Lib("livres.mdx"), before);
        return got;
    }
    // The set holds v1; the base holds v2 (without its index when asked)
    // and the copies of an earlier restore, v0. Returns what the base holds.
    Pair PrepareRestore(bool indexMissing)
    {
        const Pair current = indexMissing ? Pair{v2.table, ""} : v2;
        WritePair(Lib("livres.dbf"), Lib("livres.mdx"), current);
        WritePair(Lib("livres.db_"), Lib("livres.md_"), v0);
        return current;
    }
    void ExpectNoLeftovers()
    {
        EXPECT_EQ(Leftovers(scratch->base), std::vector<std::string>{});
        EXPECT_EQ(Leftovers(scratch->sets), std::vector<std::string>{});
    }

    std::unique_ptr<Home> scratch;
    Pair v0, v1, v2;
    TDialogScript script;
};

struct Point {
    TStep step;
    bool indexMissing = false; // the current table's index is not there
};

const Point kBackupPoints[] = {{TStep::SetDescriptorWritten}, {TStep::SetTableCompressed}, {TStep::SetIndexCompressed},
                               {TStep::SetMarkerWritten},     {TStep::SetTableRenamed},    {TStep::SetIndexRenamed},
                               {TStep::SetDescriptorRenamed}, {TStep::SetMarkerRemoved}};

// A restore's points: the program's own steps (its decompressions), then the
// table engine's replacement.
struct RestorePoint {
    int own = -1;    // a TStep, or
    int engine = -1; // a dbase::ReplaceStep
    bool indexMissing = false;
    std::string Name() const
    {
        return std::string(own >= 0 ? backupset::StepName(TStep(own)) : dbase::ReplaceStepName(dbase::ReplaceStep(engine))) +
               (indexMissing ? ", index missing" : "");
    }
    std::string Arg() const { return own >= 0 ? std::to_string(own) : "e" + std::to_string(engine); }
    // Whether the run had made its first rename: from there it is finished.
    bool Renamed() const { return engine >= int(dbase::ReplaceStep::TableSaved); }
    // Whether its plan was written: from there a failure in the run is finished at once.
    bool Planned() const { return engine >= int(dbase::ReplaceStep::PlanWritten); }
};

constexpr int Own(TStep s) { return int(s); }
constexpr int Eng(dbase::ReplaceStep s) { return int(s); }
using RS = dbase::ReplaceStep;

const RestorePoint kRestorePoints[] = {
    {Own(TStep::RestoreTableDecompressed)}, {Own(TStep::RestoreIndexDecompressed)},
    {-1, Eng(RS::MarkerTaken)},             {-1, Eng(RS::NewFilesFlushed)},
    {-1, Eng(RS::PlanWritten)},             {-1, Eng(RS::TableSaved)},
    {-1, Eng(RS::IndexSaved)},              {-1, Eng(RS::TableMoved)},
    {-1, Eng(RS::IndexMoved)},              {-1, Eng(RS::AsideRemoved)},
    {-1, Eng(RS::MarkerRemoved)},
    {Own(TStep::RestoreTableDecompressed), -1, true}, {-1, Eng(RS::PlanWritten), true},
    {-1, Eng(RS::TableSaved), true},                  {-1, Eng(RS::IndexSaved), true},
    {-1, Eng(RS::TableMoved), true},                  {-1, Eng(RS::MarkerRemoved), true},
};

TEST_F(Crash, BackupOverAnExistingSetKilledAtEachStep)
{
    Start();
    Backup(); // the set holds v1
    ASSERT_EQ(script.Boxes.size(), 1u);
    Stop();
    for (const Point& p : kBackupPoints) {
        SCOPED_TRACE(backupset::StepName(p.step));
        WritePair(Lib("livres.dbf"), Lib("livres.mdx"), v2);
        int sig = 0;
        RunChild({ZIVUDO_CRASH_HELPER, "backup", Qir(), std::to_string(static_cast<int>(p.step))}, &sig);
        ASSERT_EQ(sig, SIGKILL);
        Start();
        const bool newSet = p.step >= TStep::SetMarkerWritten;
        EXPECT_EQ(SetContents(), newSet ? v2 : v1);
        ExpectNoLeftovers();
        // Back to the v1 set for the next point.
        WritePair(Lib("livres.dbf"), Lib("livres.mdx"), v1);
        Backup();
        Stop();
    }
}

TEST_F(Crash, RestoreKilledAtEachStep)
{
    Start();
    Backup(); // the set holds v1
    Stop();
    for (const RestorePoint& p : kRestorePoints) {
        SCOPED_TRACE(p.Name());
        const Pair current = PrepareRestore(p.indexMissing);
        int sig = 0;
        RunChild({ZIVUDO_CRASH_HELPER, "restore", Qir(), p.Arg()}, &sig);
        ASSERT_EQ(sig, SIGKILL);
        // Whoever opens the table next, whatever the current base, finishes
        // (once the dead run had made its first rename) or undoes it.
        dbase::DbfTable::Open(Lib("livres.dbf"), true).reset();
        if (!p.Renamed()) {
            EXPECT_EQ(Books(), current);
            EXPECT_EQ(Copies(), v0);
        } else {
            EXPECT_EQ(Books(), v1);
            // The safety copies are the pair the restore replaced.
            EXPECT_EQ(Copies(), current);
        }
        EXPECT_EQ(Leftovers(scratch->base), std::vector<std::string>{});
        // The set's marker of the killed run goes with the next operation on the set.
        Start();
        Restore(mrNo);
        ExpectNoLeftovers();
        Stop();
    }
}

// A full disk, or any failure, at each step: before the new files are all
// on disk nothing changes; after, the swap is finished by the next operation.
TEST_F(Crash, FailureAtEachStepOfABackup)
{
    Start();
    Backup();
    for (const Point& p : kBackupPoints) {
        SCOPED_TRACE(backupset::StepName(p.step));
        WritePair(Lib("livres.dbf"), Lib("livres.mdx"), v2);
        backupset::SetFaultHook([&](TStep s) {
            if (s == p.step)
                throw EInOutError("I/O error 112", 112);
        });
        Backup();
        backupset::SetFaultHook(nullptr);
        ASSERT_EQ(script.Boxes.size(), 1u);
        EXPECT_EQ(script.Boxes[0].Title, "Didevar");
        EXPECT_EQ(script.Boxes[0].Text, "I/O error 112");
        EXPECT_EQ(SetContents(), p.step >= TStep::SetMarkerWritten ? v2 : v1);
        ExpectNoLeftovers();
        WritePair(Lib("livres.dbf"), Lib("livres.mdx"), v1);
        Backup();
    }
}

TEST_F(Crash, FailureAtEachStepOfARestore)
{
    Start();
    Backup();
    for (const RestorePoint& p : kRestorePoints) {
        SCOPED_TRACE(p.Name());
        const Pair current = PrepareRestore(p.indexMissing);
        backupset::SetFaultHook([&](TStep s) {
            if (int(s) == p.own)
                throw EInOutError("I/O error 112", 112);
        });
        dbase::SetReplaceFaultHook([&](dbase::ReplaceStep s) {
            if (int(s) == p.engine)
                throw EInOutError("I/O error 112", 112);
        });
        Restore();
        backupset::SetFaultHook(nullptr);
        dbase::SetReplaceFaultHook(nullptr);
        ASSERT_EQ(script.Boxes.size(), 2u);
        // Before its plan nothing changes; once planned the restore is finished.
        EXPECT_EQ(script.Boxes[1].Text.substr(0, 13), p.Planned() ? "RECUPERATION " : "I/O error 112");
        EXPECT_EQ(Screen->Cursor(), crDefault);
        EXPECT_EQ(Books(), p.Planned() ? v1 : current);
        EXPECT_EQ(Copies(), p.Planned() ? current : v0);
        ExpectNoLeftovers();
    }
}

// A pack of the table killed before the backup or restore: stopped before
// its table's rename the old pair is whole and the pack is undone; stopped
// between its renames the new table is in and the pack is finished. Either
// way the operation works on a whole pair, and no pack is left to be
// finished later over what a restore brought back.
TEST_F(Crash, APackKilledOnTheTableIsFinishedOrUndoneFirst)
{
    Start();
    Backup(); // the set holds v1
    const Pair packed = Packed(v2);
    ASSERT_NE(packed, v2);
    const struct {
        dbase::ReplaceStep step;
        bool backup;
    } cases[] = {{dbase::ReplaceStep::PlanWritten, true},
                 {dbase::ReplaceStep::TableMoved, true},
                 {dbase::ReplaceStep::PlanWritten, false},
                 {dbase::ReplaceStep::TableMoved, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(dbase::ReplaceStepName(c.step)) + (c.backup ? ", backup" : ", restore"));
        WritePair(Lib("livres.dbf"), Lib("livres.mdx"), v2);
        KillPack(c.step);
        const Pair current = c.step == dbase::ReplaceStep::TableMoved ? packed : v2;
        if (c.backup) {
            Backup();
            ASSERT_EQ(script.Boxes.size(), 1u);
            EXPECT_EQ(script.Boxes[0].Text.substr(0, 23), "SAUVEGARDE DES FICHIERS");
            EXPECT_FALSE(PackLeftovers());
            EXPECT_EQ(Books(), current);
            EXPECT_EQ(SetContents(), current);
            WritePair(Lib("livres.dbf"), Lib("livres.mdx"), v1);
            Backup();
        } else {
            Restore();
            ASSERT_EQ(script.Boxes.size(), 2u);
            EXPECT_EQ(script.Boxes[1].Text.substr(0, 25), "RECUPERATION DES FICHIERS");
            EXPECT_FALSE(PackLeftovers());
            EXPECT_EQ(Copies(), current);
            // The engine's next open finds nothing to finish over it.
            dbase::DbfTable::Open(Lib("livres.dbf"), true).reset();
            EXPECT_EQ(Books(), v1);
        }
        ExpectNoLeftovers();
    }
}

// A killed pack's files that cannot be dealt with: the operation is refused
// and nothing changes.
TEST_F(Crash, APackLeftoverThatCannotBeFinishedIsRefused)
{
    Start();
    Backup(); // the set holds v1
    const std::string qir = ReadAll(Qir()), fbd = ReadAll(scratch->sets / "LIVRES.fbd");
    const std::string marker = dbase::ReplaceMarkerPath(Lib("livres.dbf"));
    const std::string plan = dbase::ReplaceAsidePath(Lib("livres.dbf")) + "/plan";
    const std::string newIndex = dbase::ReplaceAsidePath(Lib("livres.dbf")) + "/livres.mdx";
    const struct {
        const char* name;
        bool damagedMarker;  // the marker names another table's file
        bool indexHeld;      // another program holds the new index waiting
        const char* reason;
    } cases[] = {
        {"plan naming another file", true, false, nullptr},
        {"new index held elsewhere", false, true, "table utilisée par un autre programme"},
    };
    for (const auto& c : cases)
        for (const bool backup : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (backup ? ", backup" : ", restore"));
            WritePair(Lib("livres.dbf"), Lib("livres.mdx"), v2);
            KillPack(dbase::ReplaceStep::TableMoved);
            if (c.damagedMarker)
                WriteAll(plan, "DBF-REPLACE 1\ntable autre.dbf\nindex livres.mdx\ntable-copy -\nindex-copy -\n"
                               "old-table present\nold-index present\nEND\n");
            std::unique_ptr<LockHolder> other;
            if (c.indexHeld) {
                other = std::make_unique<LockHolder>("flock-ex", newIndex);
                ASSERT_EQ(other->Said(), "held");
            }
            const Pair before = Books();
            const std::string planText = ReadAll(plan);
            if (backup)
                Backup();
            else
                Restore();
            ASSERT_EQ(script.Boxes.size(), backup ? 1u : 2u);
            const std::string refused = std::string(backup ? "Sauvegarde impossible" : "Récupération impossible") + LFCR;
            if (c.reason)
                EXPECT_EQ(script.Boxes.back().Text, refused + c.reason);
            else
                EXPECT_EQ(script.Boxes.back().Text.substr(0, refused.size()), refused) << script.Boxes.back().Text;
            EXPECT_EQ(Books(), before);
            EXPECT_EQ(ReadAll(plan), planText);
            EXPECT_TRUE(fs::exists(newIndex));
            EXPECT_EQ(ReadAll(Qir()), qir);
            EXPECT_EQ(ReadAll(scratch->sets / "LIVRES.fbd"), fbd);
            // What cannot be finished stays as it was, beside the table alone.
            EXPECT_EQ(Leftovers(scratch->sets), std::vector<std::string>{});
            other.reset();
            fs::remove(marker);
            fs::remove_all(dbase::ReplaceAsidePath(Lib("livres.dbf")));
        }
}

// A file system that refuses record locks: the table cannot be locked, so
// neither operation goes on without its lock.
TEST_F(Crash, ALockTheSystemRefusesIsRefusedBeforeAnythingChanges)
{
    Start();
    Backup(); // the set holds v1
    Stop();
    const std::string qir = ReadAll(Qir()), fbd = ReadAll(scratch->sets / "LIVRES.fbd");
    const Pair current = PrepareRestore(false);
    const struct {
        const char* use;
        const char* said;
    } cases[] = {
        {"backup", "Sauvegarde impossible\n\rtable impossible à verrouiller (No locks available)"},
        {"restore", "Récupération impossible\n\rtable impossible à verrouiller (No locks available)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        const std::string said = ChildOutput({ZIVUDO_CRASH_HELPER, c.use, Qir(), "-1", "no-locks"});
        if (said.rfind("skip: ", 0) == 0)
            GTEST_SKIP() << "no system call filter here: " << said;
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(Books(), current);
        EXPECT_EQ(Copies(), v0);
        EXPECT_EQ(ReadAll(Qir()), qir);
        EXPECT_EQ(ReadAll(scratch->sets / "LIVRES.fbd"), fbd);
        ExpectNoLeftovers();
    }
}

TEST_F(Crash, TableHeldByAnotherProgramIsRefusedBeforeAnythingChanges)
{
    Start();
    Backup();
    const std::string qir = ReadAll(Qir()), fbd = ReadAll(scratch->sets / "LIVRES.fbd"),
                      xdm = ReadAll(scratch->sets / "LIVRES.xdm");
    WritePair(Lib("livres.dbf"), Lib("livres.mdx"), v2);
    WritePair(Lib("livres.db_"), Lib("livres.md_"), v0);
    struct Case {
        const char* kind;  // lock taken by the other program
        const char* leaf;  // on this file
        bool backupRefused;
    };
    const Case cases[] = {
        {"flock-ex", "livres.dbf", true}, {"ofd-wr", "livres.dbf", true}, {"posix-wr", "livres.mdx", true},
        {"flock-sh", "livres.dbf", false}, {"flock-ex", "livres.db_", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.leaf);
        LockHolder other(c.kind, Lib(c.leaf));
        ASSERT_EQ(other.Said(), "held");
        Backup();
        ASSERT_EQ(script.Boxes.size(), 1u);
        if (c.backupRefused)
            EXPECT_EQ(script.Boxes[0].Text, std::string("Sauvegarde impossible") + LFCR +
                                                "table utilisée par un autre programme");
        else
            EXPECT_EQ(script.Boxes[0].Text.substr(0, 23), "SAUVEGARDE DES FICHIERS");
        WriteAll(Qir(), qir);
        WriteAll(scratch->sets / "LIVRES.fbd", fbd);
        WriteAll(scratch->sets / "LIVRES.xdm", xdm);
        Restore();
        ASSERT_EQ(script.Boxes.size(), 2u);
        EXPECT_EQ(script.Boxes[1].Text, std::string("Récupération impossible") + LFCR +
                                            "table utilisée par un autre programme");
        EXPECT_EQ(Books(), v2);
        EXPECT_EQ(Copies(), v0);
        ExpectNoLeftovers();
    }
    // The program of the base itself, with the table open.
    int in, out;
    const pid_t pid = Spawn({PACK_CRASH_HELPER, Lib("livres.dbf"), "-1"}, &in, &out);
    char said[8] = {};
    ASSERT_GT(::read(out, said, 4), 0);
    Restore();
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(script.Boxes[1].Text, std::string("Récupération impossible") + LFCR + "table utilisée par un autre programme");
    ::close(in);
    ::close(out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Restore();
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(Books(), v1);
}

} // namespace
