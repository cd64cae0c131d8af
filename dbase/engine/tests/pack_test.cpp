// Exclusive opening, deletion flags on disk, and packing: the files after a
// pack checked field by field, and packs stopped after each step (by an
// injected failure and by a killed process) leaving old or new files whole.
#include "DbError.h"
#include "DbfTable.h"
#include "FileUtil.h"
#include "IndexKey.h"
#include "KeyExpression.h"
#include "Leftover.h"
#include "TableReplace.h"
#include "ChildProcess.h"
#include "TableCreator.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbase;

namespace {

// Widths 30 + 20 + 10 plus the one-byte deletion flag make a record of 61 bytes. The byte offsets
// and file sizes expected by the tests below rest on this, so changing a width means changing them
// too.
const std::vector<FieldDef> kFields = {{"TITRE", 'C', 30, 0}, {"AUTEUR", 'C', 20, 0}, {"NUMERO", 'N', 10, 0}};
// NUMERO has to stay the first tag: the refusal cases edit the first tag header and expect
// messages that name NUMERO. TITRE is the one tag whose key is an expression and not the plain
// field, which shows in the field flags checked after a pack.
const std::vector<TagSpec> kTags = {{"NUMERO", "NUMERO"}, {"TITRE", "UPPER(TITRE)"}, {"AUTEUR", "AUTEUR", "", true}};

// One row to be written by MakeBooks. The number is held as text because the creator is handed
// every value as a string.
struct Book {
    std::string titre, auteur, numero;
    bool deleted;
};

// Gives the same rows for the same n, so tests can count on them. Row i = 1 of 300 is "Titre 37",
// "Auteur", "53" and live. Every third row from i = 0 is deleted, which gives 100 of 300, 50 of
// 150 and 4 of 10. Row i becomes record i + 1, so record 1 is deleted and record 2 is the first
// live one.
std::vector<Book> Books(int n)
{
    std::vector<Book> b;
    // Multiplying by 37 and 53 shuffles titles and numbers, so that key order differs from record
    // order. Authors take two values, and numbers repeat after 101 rows, so tags also meet equal
    // keys.
    for (int i = 0; i < n; ++i)
        b.push_back({"Titre " + std::to_string((i * 37) % n), i % 4 ? "Auteur" : "Zola", std::to_string((i * 53) % 101),
                     i % 3 == 0});
    return b;
}

// Without an index the creator gets an empty tag list. Deleted rows are written too, with their
// flag set, so the table starts with something for a pack to remove.
void MakeBooks(const std::string& path, const std::vector<Book>& books, bool withIndex = true)
{
    TableCreator c(path, kFields, 0x03, withIndex ? kTags : std::vector<TagSpec>{});
    for (const Book& b : books)
        c.Append({b.titre, b.auteur, b.numero}, b.deleted);
    c.Finish();
}

// What the table and its index hold, read back through the engine and
// checked for consistency: each tag's walk equals a sort of the keys.
struct Content {
    // Two contents are equal only if the same raw records stand in the same order, so a record
    // that is moved, lost or changed by a byte shows up.
    std::vector<std::string> records; // raw records, deletion flag first
    bool operator==(const Content&) const = default;
};

// The open is exclusive, so the caller must have closed its own table first. Opening also finishes
// or undoes an interrupted replacement, so a test that wants the state left by a dead pack must
// look at the files before calling this. Index mismatches are reported as test failures and do not
// stop the reading.
Content ReadChecked(const std::string& path)
{
    auto t = DbfTable::Open(path, true);
    Content c;
    std::vector<std::uint8_t> rec(t->RecordLength());
    std::vector<std::vector<std::uint8_t>> raw;
    // Record numbers start at 1, while raw and records start at 0: record r is found at r - 1.
    for (std::uint32_t r = 1; r <= t->RecordCount(); ++r) {
        t->ReadRecord(r, rec.data());
        c.records.emplace_back(rec.begin(), rec.end());
        raw.push_back(rec);
    }
    if (t->HasIndex()) {
        const MdxLayout& L = t->Index();
        for (std::size_t ti = 0; ti < L.Tags.size(); ++ti) {
            const MdxTag& tag = L.Tags[ti];
            KeyExpression e(tag.Expression, t->Header().Fields, t->TextCodePage());
            std::vector<std::pair<std::vector<std::uint8_t>, std::uint32_t>> keys;
            // Deleted records get a key as well, so a tag is expected to list every record in the
            // table and not just the live ones.
            for (std::uint32_t r = 0; r < raw.size(); ++r) {
                std::vector<std::uint8_t> k(tag.KeyLength);
                // The expression is handed the whole raw record, with the deletion flag at byte 0,
                // just as ReadRecord delivered it.
                e.EvaluateKey(raw[r].data(), k.size(), k.data());
                keys.emplace_back(k, r + 1);
            }
            // The sort must be stable: records with equal keys then stay in ascending record
            // number, for a descending tag too. For Books(5) the numbers are 0, 53, 5, 58, 10, so
            // an ascending NUMERO tag has to give records 1, 3, 5, 2, 4.
            std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
                const int cmp = CompareKeys(tag.KeyType, a.first.data(), b.first.data(), tag.KeyLength);
                return tag.Descending ? cmp > 0 : cmp < 0;
            });
            std::vector<std::uint32_t> want;
            for (const auto& k : keys)
                want.push_back(k.second);
            EXPECT_EQ(t->TagOrder(static_cast<int>(ti)), want) << "tag " << tag.Name << " of " << path;
        }
    }
    return c;
}

// Works out what a pack should leave: records flagged '*' go, and the others keep their order,
// because remove_if does not reorder what it keeps.
Content LiveOnly(Content c)
{
    c.records.erase(std::remove_if(c.records.begin(), c.records.end(), [](const std::string& r) { return r[0] == '*'; }),
                    c.records.end());
    return c;
}

// Finds the marker and the aside files of a replacement by a piece of their names. Tests expect an
// empty list once a pack has been finished or undone.
std::vector<std::string> Leftovers(const TempDir& dir)
{
    std::vector<std::string> out;
    for (const std::string& n : DirectoryEntries(dir.Path()))
        if (n.find(".replac") != std::string::npos)
            out.push_back(n);
    return out;
}

} // namespace

TEST(TableLock, ASecondOpenOfTheSameFileFails)
{
    TempDir dir;
    MakeBooks(dir.File("t.dbf"), Books(5));
    // Two shared opens are the one pair that can live together; an exclusive open on either side
    // shuts the other out.
    const struct {
        bool first, second, opens;
    } cases[] = {{true, true, false}, {true, false, false}, {false, true, false}, {false, false, true}};
    for (const auto& c : cases) {
        // This table has to stay open through the try block, since its lock is what the second
        // open meets.
        auto a = DbfTable::Open(dir.File("t.dbf"), c.first);
        try {
            auto b = DbfTable::Open(dir.File("t.dbf"), c.second);
            // Reached only if the second open succeeded, so a row that expects a refusal fails
            // here; the catch block covers the opposite mistake.
            EXPECT_TRUE(c.opens);
        } catch (const DbError& e) {
            EXPECT_FALSE(c.opens);
            EXPECT_EQ(e.Code(), rc::TableInUse);
            EXPECT_EQ(std::string(e.what()),
                      "Cannot open table " + dir.File("t.dbf") + ": it is in use by another program or table");
        }
    }
    // Closing releases the lock.
    { auto a = DbfTable::Open(dir.File("t.dbf"), true); }
    EXPECT_NO_THROW(DbfTable::Open(dir.File("t.dbf"), true));
}

TEST(TableLock, AnotherProgramHoldingTheTableMakesOpeningFail)
{
    TempDir dir;
    MakeBooks(dir.File("t.dbf"), Books(5));
    int in, out;
    // The lock is taken in a separate process, which shows that it works between programs and not
    // just between two objects in this one.
    const pid_t pid = Spawn({PACK_CRASH_HELPER, dir.File("t.dbf"), "-1"}, &in, &out);
    char buf[8] = {};
    ASSERT_GT(::read(out, buf, 4), 0); // the child has the table open
    try {
        DbfTable::Open(dir.File("t.dbf"), true);
        ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Code(), rc::TableInUse);
    }
    ::close(in);
    ::close(out);
    // The child has to be gone before the next open, since its lock can last as long as the
    // process does. Waiting for it makes the final check independent of timing.
    int status;
    ::waitpid(pid, &status, 0);
    EXPECT_NO_THROW(DbfTable::Open(dir.File("t.dbf"), true));
}

TEST(TableDelete, TheFlagIsOnDiskAtOnce)
{
    TempDir dir;
    MakeBooks(dir.File("t.dbf"), Books(5));
    auto t = DbfTable::Open(dir.File("t.dbf"), true);
    t->MarkDeleted(2);
    const auto bytes = ReadFileBytes(dir.File("t.dbf")); // the table is still open
    // Start of record 2: 129 + 61 = 190. Records 2 and 3 are both live in Books(5), so the first
    // must turn to '*' while its neighbour, 61 bytes on, keeps its blank.
    const std::size_t at = t->Header().HeaderLength + t->RecordLength();
    EXPECT_EQ(bytes[at], '*');
    EXPECT_EQ(bytes[at + t->RecordLength()], ' ');
    const Date today = Today();
    EXPECT_EQ(GetDate(bytes.data() + 1), today);
    // The table has 5 records, so 6 and 0 are the nearest numbers outside the valid range on
    // either side.
    EXPECT_THROW(t->MarkDeleted(6), DbError);
    EXPECT_THROW(t->MarkDeleted(0), DbError);
}

TEST(TablePack, PackedFilesHoldTheLiveRecordsAndAFreshIndex)
{
    TempDir dir;
    const auto books = Books(300);
    MakeBooks(dir.File("t.dbf"), books);
    // Taken before the pack, because the pack replaces this file and the index header is compared
    // with the old one at the end.
    const auto oldMdx = ReadFileBytes(dir.File("t.mdx"));
    {
        auto t = DbfTable::Open(dir.File("t.dbf"), true);
        // Record 300 is row 299, which Books left live (299 % 3 is 2), so this adds one deletion
        // to the 100 already there.
        t->MarkDeleted(300);
        const std::uint64_t gen = t->Generation();
        t->Pack();
        // Only a difference is asked for, so that someone holding the old generation can tell that
        // record numbers no longer mean the same records.
        EXPECT_NE(t->Generation(), gen);
        EXPECT_EQ(t->RecordCount(), 199u); // 100 deleted at creation, one just now
        std::vector<std::uint8_t> rec(t->RecordLength());
        t->ReadRecord(1, rec.data()); // the table stays usable on the new file
        // New record 1 is old record 2, books[1], since books[0] was deleted. Bytes 1 to 30 are
        // the title; byte 0 is the flag.
        EXPECT_EQ(std::string(rec.begin() + 1, rec.begin() + 31), FormatFieldValue(kFields[0], books[1].titre));
    }
    const auto dbf = ReadFileBytes(dir.File("t.dbf"));
    // The header is 32 bytes, then 32 for each of the three fields, then one terminator: 129. With
    // 199 records and the end mark the file must be 129 + 12139 + 1 = 12269 bytes.
    const std::size_t hl = 32 + 3 * 32 + 1, rl = 61;
    ASSERT_EQ(dbf.size(), hl + 199 * rl + 1);
    EXPECT_EQ(dbf[0], 0x03);
    EXPECT_EQ(GetDate(dbf.data() + 1), Today());
    EXPECT_EQ(GetU32(dbf.data() + 4), 199u);
    EXPECT_EQ(GetU16(dbf.data() + 8), hl);
    EXPECT_EQ(GetU16(dbf.data() + 10), rl);
    EXPECT_EQ(dbf[28], 0x01);
    EXPECT_EQ(dbf[29], 0x03);
    // Byte 31 of a field's descriptor tells whether the field has a tag of its own. TITRE stays 0
    // although a tag bears its name, because that tag's key is not the plain field.
    EXPECT_EQ(dbf[32 + 31], 0); // TITRE: its tag is UPPER(TITRE)
    EXPECT_EQ(dbf[64 + 31], 1); // AUTEUR
    EXPECT_EQ(dbf[96 + 31], 1); // NUMERO
    EXPECT_EQ(dbf.back(), 0x1A);
    std::size_t r = 0;
    // The last row is left out by the loop bound: it was deleted through the table, so books still
    // calls it live.
    for (std::size_t i = 0; i + 1 < books.size(); ++i) {
        if (books[i].deleted)
            continue;
        // r counts the live rows seen so far, which is also the zero-based place of the row in the
        // packed file.
        const std::uint8_t* p = dbf.data() + hl + r * rl;
        EXPECT_EQ(p[0], ' ');
        EXPECT_EQ(std::string(p + 1, p + 31), FormatFieldValue(kFields[0], books[i].titre)) << i;
        EXPECT_EQ(std::string(p + 31, p + 51), FormatFieldValue(kFields[1], books[i].auteur)) << i;
        EXPECT_EQ(std::string(p + 51, p + 61), FormatFieldValue(kFields[2], books[i].numero)) << i;
        ++r;
    }
    EXPECT_EQ(r, 199u);
    // Called for its checks alone: each tag of the new index must match a fresh sort of the packed
    // records.
    ReadChecked(dir.File("t.dbf"));
    // The index kept its header bytes but for the rebuilt fields.
    const auto mdx = ReadFileBytes(dir.File("t.mdx"));
    EXPECT_EQ(mdx[31], oldMdx[31]);
    EXPECT_EQ(mdx[0x800 + 20], oldMdx[0x800 + 20] + 1); // change counter
    // The header counts the file in blocks of 512 bytes, so the file must end exactly where its
    // last counted block does.
    EXPECT_EQ(GetU32(mdx.data() + 32) * 512u, mdx.size());
    EXPECT_TRUE(Leftovers(dir).empty());
}

TEST(TablePack, EmptyResultAndTableWithoutIndex)
{
    TempDir dir;
    // With all ten rows deleted, the pack has to produce a valid table of no records: header and
    // end mark, 129 + 1 bytes.
    std::vector<Book> all = Books(10);
    for (Book& b : all)
        b.deleted = true;
    MakeBooks(dir.File("a.dbf"), all);
    MakeBooks(dir.File("b.dbf"), Books(10), false);
    for (const char* name : {"a.dbf", "b.dbf"}) {
        auto t = DbfTable::Open(dir.File(name), true);
        t->Pack();
    }
    EXPECT_EQ(ReadFileBytes(dir.File("a.dbf")).size(), 32u + 96 + 1 + 1);
    EXPECT_TRUE(ReadChecked(dir.File("a.dbf")).records.empty());
    // Rows 0, 3, 6 and 9 of ten are deleted, so 6 remain. Packing a table that had no index must
    // not create one.
    EXPECT_EQ(ReadChecked(dir.File("b.dbf")).records.size(), 6u);
    EXPECT_FALSE(FileExists(dir.File("b.mdx")));
    // A table whose index file went missing: packed, and no longer claims one.
    MakeBooks(dir.File("c.dbf"), Books(10));
    ::unlink(dir.File("c.mdx").c_str());
    DbfTable::Open(dir.File("c.dbf"), true)->Pack();
    const auto c = ReadFileBytes(dir.File("c.dbf"));
    // Byte 28 says that the table has an index file. It and the three field flags have to be
    // cleared together, or the header would still point to tags that are nowhere.
    EXPECT_EQ(c[28], 0);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(c[32 + 32 * f + 31], 0) << f;
    EXPECT_EQ(ReadChecked(dir.File("c.dbf")).records.size(), 6u);
}

TEST(TablePack, RefusalsLeaveTheFilesUntouched)
{
    // Tag header edits: at 24 the key expression, at 9 the key type, at
    // 245/762 the FOR condition (first tag, header block at 0x800).
    const struct {
        const char* what;
        // A null expression also makes the test open the table shared. The transaction row
        // therefore names "NUMERO", the expression already there: it changes nothing in the tag
        // but gets the exclusive open that the check needs.
        const char* expression;
        char keyType;
        const char* condition;
        ResultCode code;
        std::string message;
        bool inTransaction = false; // table header byte 14
    } cases[] = {
        {"shared open", nullptr, 0, nullptr, rc::NeedExclAccess, "must be open for exclusive use to be packed"},
        {"open transaction", "NUMERO", 0, nullptr, rc::NotSupported, "is in an unfinished dBase transaction", true},
        {"unknown function", "SOUNDEX(TITRE)", 0, nullptr, rc::KeyExpression,
         "Key expression 'SOUNDEX(TITRE)' cannot be evaluated: unknown function SOUNDEX (tag NUMERO of "},
        {"key type differs", "TITRE", 'N', nullptr, rc::KeyExpression,
         "Key expression 'TITRE' cannot be evaluated: its type differs from the tag's keys (tag NUMERO of "},
        {"condition not logical", "NUMERO", 0, "TITRE", rc::KeyExpression,
         "Condition 'TITRE' cannot be evaluated: it is not logical (tag NUMERO of "},
        {"condition with an operator not supported", "NUMERO", 0, "NUMERO * 2 > 5", rc::KeyExpression,
         "Key expression 'NUMERO * 2 > 5' cannot be evaluated: operator '*' is not supported (tag NUMERO of "},
    };
    for (const auto& c : cases) {
        TempDir dir;
        MakeBooks(dir.File("t.dbf"), Books(20));
        auto mdx = ReadFileBytes(dir.File("t.mdx"));
        if (c.expression) {
            // Clears bytes 24 to 244, right up to the condition flag at 245. The copy that follows
            // writes no terminator, so over the old "NUMERO" a shorter "TITRE" would read as
            // "TITREO".
            std::memset(mdx.data() + 0x800 + 24, 0, 221);
            std::memcpy(mdx.data() + 0x800 + 24, c.expression, std::strlen(c.expression));
        }
        if (c.keyType)
            mdx[0x800 + 9] = static_cast<std::uint8_t>(c.keyType);
        if (c.condition) {
            // The flag at 245 switches the condition on; the text at 762 alone would not say that
            // the tag has one.
            mdx[0x800 + 245] = 1;
            std::memcpy(mdx.data() + 0x800 + 762, c.condition, std::strlen(c.condition));
        }
        WriteFileBytes(dir.File("t.mdx"), mdx);
        if (c.inTransaction) {
            auto raw = ReadFileBytes(dir.File("t.dbf"));
            raw[14] = 0x01;
            WriteFileBytes(dir.File("t.dbf"), raw);
        }
        // Both reference copies are taken after the edits, so the comparison below is with the
        // files as the pack found them.
        const auto dbf = ReadFileBytes(dir.File("t.dbf"));
        auto t = DbfTable::Open(dir.File("t.dbf"), c.expression != nullptr);
        try {
            t->Pack();
            ADD_FAILURE() << c.what;
        } catch (const DbError& e) {
            EXPECT_EQ(e.Code(), c.code) << c.what;
            // The messages also contain the path of the temporary directory, so only the fixed
            // part is looked for.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
        // Compared while the table is still open: the refusal itself must leave the files alone,
        // without help from closing or reopening.
        EXPECT_EQ(ReadFileBytes(dir.File("t.dbf")), dbf) << c.what;
        EXPECT_EQ(ReadFileBytes(dir.File("t.mdx")), mdx) << c.what;
        EXPECT_TRUE(Leftovers(dir).empty()) << c.what;
    }
}

TEST(TablePack, ADamagedIndexIsNotRebuiltOverTheOldOne)
{
    TempDir dir;
    MakeBooks(dir.File("t.dbf"), Books(20));
    auto mdx = ReadFileBytes(dir.File("t.mdx"));
    mdx[22] = 0x07; // block size
    WriteFileBytes(dir.File("t.mdx"), mdx);
    const auto dbf = ReadFileBytes(dir.File("t.dbf"));
    // Opening stands outside the try block, so it has to succeed despite the damaged index; the
    // damage is reported by the pack.
    auto t = DbfTable::Open(dir.File("t.dbf"), true);
    try {
        t->Pack();
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(e.Code(), rc::IndexDamaged);
        EXPECT_EQ(std::string(e.what()), "Index file " + dir.File("t.mdx") + " is damaged: bad block size");
    }
    EXPECT_EQ(ReadFileBytes(dir.File("t.dbf")), dbf);
    EXPECT_EQ(ReadFileBytes(dir.File("t.mdx")), mdx);
}

namespace {

// A table with its index, and what a clean pack makes of the same bytes. Tests compare the files
// with both states, so an interrupted pack has to end in one of them exactly, never in a mixture.
// It holds 150 records, 50 of them deleted, hence the counts 150 and 100 in the tests.
struct PackFixture {
    TempDir dir;
    Content before, after; // before: all records; after: a clean pack's result
    std::vector<std::uint8_t> dbf, mdx, packedDbf, packedMdx;

    PackFixture()
    {
        MakeBooks(dir.File("t.dbf"), Books(150));
        dbf = ReadFileBytes(dir.File("t.dbf"));
        mdx = ReadFileBytes(dir.File("t.mdx"));
        before = ReadChecked(dir.File("t.dbf"));
        // The reference pack runs on a copy in its own directory, so the fixture's files stay
        // unpacked for the test. The copy goes away with the constructor; only its bytes and
        // records are kept.
        TempDir ref;
        WriteFileBytes(ref.File("t.dbf"), dbf);
        WriteFileBytes(ref.File("t.mdx"), mdx);
        DbfTable::Open(ref.File("t.dbf"), true)->Pack();
        packedDbf = ReadFileBytes(ref.File("t.dbf"));
        packedMdx = ReadFileBytes(ref.File("t.mdx"));
        after = ReadChecked(ref.File("t.dbf"));
        // Ties the reference to an independent expectation, since a pack compared only with
        // another pack could be wrong both times. It is an EXPECT because a constructor cannot use
        // ASSERT, which returns from the function.
        EXPECT_EQ(after, LiveOnly(before));
    }
    // Compares with the stored bytes, so a test that changes the old table on purpose must change
    // dbf as well.
    bool OldOnDisk() { return ReadFileBytes(dir.File("t.dbf")) == dbf && ReadFileBytes(dir.File("t.mdx")) == mdx; }
    bool NewOnDisk()
    {
        return ReadFileBytes(dir.File("t.dbf")) == packedDbf && ReadFileBytes(dir.File("t.mdx")) == packedMdx;
    }
};

} // namespace

TEST(TablePack, AFailureAfterEachStepLeavesOldOrNewFilesWhole)
{
    for (int s = 0; s < kReplaceStepCount; ++s) {
        const ReplaceStep step = static_cast<ReplaceStep>(s);
        SCOPED_TRACE(ReplaceStepName(step));
        PackFixture f;
        // The plan is the dividing line for a pack whose process lives on. A failure before it is
        // undone and reported; from it on, Pack swallows the injected failure and completes the
        // work.
        const bool beforePlan = step < ReplaceStep::PlanWritten;
        {
            auto t = DbfTable::Open(f.dir.File("t.dbf"), true);
            // The step is captured by value and only that one step throws, so the steps that clean
            // up or finish after it can run.
            SetReplaceFaultHook([step](ReplaceStep at) {
                if (at == step)
                    throw DbError(rc::WriteFailed, std::string("injected after ") + ReplaceStepName(at));
            });
            bool failed = false;
            try {
                t->Pack();
            } catch (const DbError& e) {
                failed = true;
                EXPECT_EQ(std::string(e.what()), std::string("injected after ") + ReplaceStepName(step));
            }
            // Removed before anything else is opened: the hook is not tied to this table, and an
            // open that runs replacement steps would set it off.
            SetReplaceFaultHook({});
            // Before the plan the pack fails and changes nothing; from the
            // plan on, the new files are complete and the pack is finished.
            EXPECT_EQ(failed, beforePlan);
            EXPECT_TRUE(Leftovers(f.dir).empty());
            EXPECT_TRUE(beforePlan ? f.OldOnDisk() : f.NewOnDisk());
            // The open object must follow the files: it goes on with the old table after a failed
            // pack and with the new one after a finished pack.
            EXPECT_EQ(t->RecordCount(), beforePlan ? 150u : 100u);
        }
        // The table was closed by the end of the block above, as this exclusive open requires.
        EXPECT_EQ(ReadChecked(f.dir.File("t.dbf")), beforePlan ? f.before : f.after);
    }
}

TEST(TablePack, AKilledPackIsFinishedOrUndoneByTheNextOpen)
{
    for (int s = 0; s < kReplaceStepCount; ++s) {
        const ReplaceStep step = static_cast<ReplaceStep>(s);
        SCOPED_TRACE(ReplaceStepName(step));
        PackFixture f;
        int sig = 0;
        RunChild({PACK_CRASH_HELPER, f.dir.File("t.dbf"), std::to_string(s)}, &sig);
        // Proves that the helper died at the chosen step; had it finished or failed in another
        // way, the checks below would test nothing.
        ASSERT_EQ(sig, SIGKILL);
        // On disk, before any recovery: the marker of a dead run.
        EXPECT_EQ(FileExists(ReplaceMarkerPath(f.dir.File("t.dbf"))), step < ReplaceStep::MarkerRemoved);
        // Until the table is renamed in, the old files are whole and the dead
        // pack holds no lock: another program changes the old table (record
        // 5 deleted, written straight into the file), and the recovery keeps
        // that change.
        const bool oldInPlace = step < ReplaceStep::TableMoved;
        Content want = oldInPlace ? f.before : f.after;
        if (oldInPlace) {
            EXPECT_TRUE(f.OldOnDisk());
            // Flag of record 5: 129 + 4 * 61 = 373. Row 4 is live, as the assertion confirms, so
            // setting the flag is a real change that the recovery could lose.
            const std::size_t at = GetU16(f.dbf.data() + 8) + 4u * GetU16(f.dbf.data() + 10);
            ASSERT_EQ(f.dbf[at], ' ');
            f.dbf[at] = '*';
            // f.dbf is changed along with the file, so OldOnDisk below means the old table with
            // this change in it.
            WriteFileBytes(f.dir.File("t.dbf"), f.dbf);
            want.records[4][0] = '*';
        }
        // The one mixed state on disk: the new table is in place while its index still waits in
        // the aside directory. The next open has to move it in.
        if (step == ReplaceStep::TableMoved) {
            EXPECT_EQ(ReadFileBytes(f.dir.File("t.dbf")), f.packedDbf);
            EXPECT_TRUE(FileExists(ReplaceAsidePath(f.dir.File("t.dbf")) + "/t.mdx"));
        }
        // This open does the recovery, so the checks of the files must come after it.
        const Content got = ReadChecked(f.dir.File("t.dbf"));
        EXPECT_EQ(got, want);
        EXPECT_TRUE(oldInPlace ? f.OldOnDisk() : f.NewOnDisk());
        EXPECT_TRUE(Leftovers(f.dir).empty());
    }
}

TEST(TablePack, AKilledRecoveryIsFinishedByTheOpenAfterIt)
{
    // The pack killed once its new table is in; the open that finishes it
    // killed at each of its own steps; the next open still ends the work.
    for (const ReplaceStep at : {ReplaceStep::IndexMoved, ReplaceStep::AsideRemoved, ReplaceStep::MarkerRemoved}) {
        SCOPED_TRACE(ReplaceStepName(at));
        PackFixture f;
        int sig = 0;
        // Stopping here leaves work that can only go forward: the old table is no longer in place,
        // so the later opens must finish the pack and cannot undo it.
        RunChild({PACK_CRASH_HELPER, f.dir.File("t.dbf"), std::to_string(int(ReplaceStep::TableMoved))}, &sig);
        ASSERT_EQ(sig, SIGKILL);
        // This run only opens the table; it is the recovery inside the open that is killed at the
        // given step.
        RunChild({PACK_CRASH_HELPER, "open", f.dir.File("t.dbf"), std::to_string(int(at))}, &sig);
        ASSERT_EQ(sig, SIGKILL);
        EXPECT_EQ(ReadChecked(f.dir.File("t.dbf")), f.after);
        EXPECT_TRUE(f.NewOnDisk());
        EXPECT_TRUE(Leftovers(f.dir).empty());
    }
}

TEST(TablePack, APlanCutShortIsUndoneAndOneNamingOtherFilesStopsOnlyChanges)
{
    const std::string whole = leftover::Plan("t.dbf", "t.mdx");
    // Cut inside its last line, or with a zero-filled tail, as a power cut
    // leaves it: the renames never began.
    for (const std::string& cut : {whole.substr(0, whole.size() - 4), whole.substr(0, whole.size() - 3),
                                   whole.substr(0, whole.size() - 2), whole.substr(0, 40) + std::string(30, '\0'),
                                   std::string("DBF-REPLACE 1\ntable t.dbf\n")}) {
        PackFixture f;
        // Sets up the files of a dead pack with complete new files but a plan that cannot be read
        // to its end. The new files must not be used, however good they are: without a whole plan
        // the old ones count.
        leftover::Plant(f.dir.File("t.dbf"), {{"t.dbf", f.packedDbf}, {"t.mdx", f.packedMdx}}, cut);
        EXPECT_EQ(ReadChecked(f.dir.File("t.dbf")), f.before);
        EXPECT_TRUE(f.OldOnDisk());
        EXPECT_TRUE(Leftovers(f.dir).empty());
    }
    // Each row has a single name that does not belong to the table, and the message must give that
    // name. They cover a path out of the directory, another table, the table standing in as its
    // own index, a foreign copy, and a name that differs in case alone.
    const struct {
        const char* table;
        const char* index;
        const char* copy;
        const char* named;
    } cases[] = {{"../x.dbf", "t.mdx", "-", "../x.dbf"},
                 {"other.dbf", "t.mdx", "-", "other.dbf"},
                 {"t.dbf", "other.mdx", "-", "other.mdx"},
                 {"t.dbf", "t.dbf", "-", "t.dbf"},
                 {"t.dbf", "t.mdx", "other.dbf", "other.dbf"},
                 {"T.DBF", "t.mdx", "-", "T.DBF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.index + " " + c.copy);
        PackFixture f;
        // Another table beside it, with files that a recovery would rename.
        MakeBooks(f.dir.File("other.dbf"), Books(10));
        const std::string table = f.dir.File("t.dbf");
        leftover::Plant(table, {{"t.dbf", f.packedDbf}}, leftover::Plan(c.table, c.index, c.copy));
        std::vector<std::vector<std::uint8_t>> before;
        const auto names = DirectoryEntries(f.dir.Path());
        for (const std::string& n : names) {
            // Entries of the replacement are not read, only listed by name. The loop at the end
            // uses the same filter over the same list, which keeps i in step with before.
            if (n.find(".replacement") == std::string::npos)
                before.push_back(ReadFileBytes(f.dir.File(n)));
        }
        // The table still opens for reading; every change names the plan.
        auto t = DbfTable::Open(table, true);
        // The count is that of the old table, so the planted new one was not moved in.
        EXPECT_EQ(t->RecordCount(), 150u);
        try {
            t->Pack();
            ADD_FAILURE() << "packed";
        } catch (const DbError& e) {
            EXPECT_EQ(std::string(e.what()), "The plan of an interrupted replacement of table " + table + " names " +
                                                 c.named + ", which is not a file of the table");
        }
        // Closed before the comparison, so that closing is also shown to leave the directory as it
        // was.
        t.reset();
        EXPECT_EQ(DirectoryEntries(f.dir.Path()), names);
        std::size_t i = 0;
        for (const std::string& n : names) {
            if (n.find(".replacement") == std::string::npos) {
                EXPECT_EQ(ReadFileBytes(f.dir.File(n)), before[i++]) << n;
            }
        }
    }
}

// Another program replacing the table holds its marker: the table is
// neither opened nor packed meanwhile. A marker nobody holds is a dead run's.
TEST(TablePack, ATableBeingReplacedIsNeitherOpenedNorPacked)
{
    for (const bool tableMoved : {false, true}) {
        SCOPED_TRACE(tableMoved ? "table moved aside" : "table in place");
        PackFixture f;
        const std::string table = f.dir.File("t.dbf");
        // An empty marker is enough for this test; what counts is whether another process holds a
        // lock on it.
        WriteFileBytes(ReplaceMarkerPath(table), {});
        if (tableMoved) {
            // The state in which the table has no file under its own name. The open must still say
            // that it is being replaced, not that it does not exist.
            ASSERT_EQ(::rename(table.c_str(), f.dir.File("t.db_").c_str()), 0);
        }
        const auto names = DirectoryEntries(f.dir.Path());
        {
            LockHolder other("flock-ex", ReplaceMarkerPath(table));
            // Waits until the other process reports its lock; an open before that would take the
            // marker for a dead run's.
            ASSERT_EQ(other.Said(), "held");
            for (const bool exclusive : {true, false})
                try {
                    DbfTable::Open(table, exclusive);
                    ADD_FAILURE() << "opened";
                } catch (const DbError& e) {
                    EXPECT_EQ(e.Code(), rc::TableInUse);
                    EXPECT_EQ(std::string(e.what()),
                              "Cannot open table " + table + ": it is being replaced by another program");
                }
            EXPECT_EQ(DirectoryEntries(f.dir.Path()), names);
        }
        if (!tableMoved) {
            // The holder is gone, so the marker is now a leftover, and even a shared open clears
            // it away. With the table renamed away there is nothing to open, hence the condition.
            EXPECT_EQ(DbfTable::Open(table, false)->RecordCount(), 150u);
            EXPECT_TRUE(Leftovers(f.dir).empty());
        }
    }
    // Opened before the other program began.
    PackFixture f;
    const std::string table = f.dir.File("t.dbf");
    // Opened while no marker existed, so the check made by the open cannot help here: the pack has
    // to look for the marker itself.
    auto t = DbfTable::Open(table, true);
    WriteFileBytes(ReplaceMarkerPath(table), {});
    {
        LockHolder other("flock-ex", ReplaceMarkerPath(table));
        try {
            t->Pack();
            ADD_FAILURE() << "packed";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Code(), rc::TableInUse);
            EXPECT_EQ(std::string(e.what()), "Cannot change table " + table + ": it is being replaced by another program");
        }
        EXPECT_TRUE(f.OldOnDisk());
    }
    ::unlink(ReplaceMarkerPath(table).c_str());
    // The refused pack left the object usable, and it succeeds as soon as the marker is gone.
    t->Pack();
    t.reset();
    EXPECT_TRUE(f.NewOnDisk());
}

TEST(TableRecordCount, RecordsPastTheHeadersCountAreNeverCut)
{
    // Another program's append stopped after writing its records and before
    // counting them: the file holds 150 records, the header says fewer.
    const struct {
        std::uint32_t count;
        bool withIndex;
    } cases[] = {{0, true}, {100, true}, {149, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.withIndex ? " with index" : " without index"));
        TempDir dir;
        MakeBooks(dir.File("t.dbf"), Books(150), c.withIndex);
        auto dbf = ReadFileBytes(dir.File("t.dbf"));
        // Only the count at byte 4 is changed; the records stay in the file. Packing by a count of
        // 100 would drop the last 50 without a word, so the pack must refuse.
        PutU32(dbf.data() + 4, c.count);
        WriteFileBytes(dir.File("t.dbf"), dbf);
        const auto before = DirectoryEntries(dir.Path());
        {
            // The counted records can still be read.
            auto t = DbfTable::Open(dir.File("t.dbf"), true);
            EXPECT_EQ(t->RecordCount(), c.count);
            const auto refused = [&](const std::string& action) {
                return "Table file " + dir.File("t.dbf") + " cannot be " + action + ": its header counts " +
                       std::to_string(c.count) + " records but the file holds 150";
            };
            try {
                t->Pack();
                ADD_FAILURE() << "packed";
            } catch (const DbError& e) {
                EXPECT_EQ(e.Code(), rc::TableDamaged);
                EXPECT_EQ(std::string(e.what()), refused("packed"));
            }
            // With a count of 0, record 1 is out of range, so MarkDeleted could not show the
            // refusal that is meant here.
            if (c.count > 0) {
                try {
                    t->MarkDeleted(1);
                    ADD_FAILURE() << "deleted";
                } catch (const DbError& e) {
                    EXPECT_EQ(e.Code(), rc::TableDamaged);
                    EXPECT_EQ(std::string(e.what()), refused("changed"));
                }
            }
        }
        // Compared after the table was closed, so closing must not correct the count or cut the
        // file either.
        EXPECT_EQ(ReadFileBytes(dir.File("t.dbf")), dbf);
        EXPECT_EQ(DirectoryEntries(dir.Path()), before);
    }
    // Bytes after the end mark that make no whole record are no record.
    TempDir dir;
    MakeBooks(dir.File("t.dbf"), Books(150), false);
    auto dbf = ReadFileBytes(dir.File("t.dbf"));
    dbf.insert(dbf.end(), 59, 0x1A); // 60 bytes after the records, a record is 61
    WriteFileBytes(dir.File("t.dbf"), dbf);
    auto t = DbfTable::Open(dir.File("t.dbf"), true);
    t->Pack();
    EXPECT_EQ(t->RecordCount(), 100u);
}

TEST(TablePack, AFullDiskWhileTheNewIndexIsWrittenNamesThatFile)
{
    PackFixture f;
    auto t = DbfTable::Open(f.dir.File("t.dbf"), true);
    // Files may grow to 8192 bytes: the new table (6230) fits, its index does not.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the limit again
    // afterwards without privileges.
    small.rlim_cur = 8192;
    // By default this signal ends the process. When it is ignored, the write fails with an error
    // instead, which is what the pack has to report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    std::string message;
    try {
        t->Pack();
    } catch (const DbError& e) {
        message = e.what();
    }
    // Restored before the first check, so the limit cannot get in the way of the test's own output
    // or of the second pack. If the pack had succeeded, message would be empty and the comparison
    // would fail.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "Cannot write the index file: " + ReplaceAsidePath(f.dir.File("t.dbf")) + "/t.mdx (File too large)");
    EXPECT_TRUE(f.OldOnDisk());
    EXPECT_TRUE(Leftovers(f.dir).empty());
    // Nothing half-done stays behind: the same object packs once there is room.
    t->Pack();
    t.reset();
    EXPECT_TRUE(f.NewOnDisk());
}

TEST(TablePack, LeftoversOnMediaThatCannotBeWrittenStopOnlyWhatWouldWrite)
{
    // What the helper says, with T.dbf and T.mdx for the table's files.
    const std::string readOnlyDelete = "delete: Table T.dbf is read-only: the record cannot be deleted";
    const std::string readOnlyPack = "pack: Table T.dbf is read-only and cannot be packed";
    const std::string left = "Table T.dbf cannot be changed: an interrupted replacement left files beside it that "
                             "cannot be finished or undone (Permission denied)";
    const std::string leftDelete = "delete: " + left;
    const std::string leftPack = "pack: " + left;
    const std::string stale =
        "order: Index file T.mdx does not belong to table T.dbf: an interrupted replacement has still to replace it";
    // What a dead pack left: nothing, a new table without a marker, both new files under a marker
    // with its plan, or just the new index, the new table being already in place.
    enum Leftover { None, StrayTable, MarkerAndBoth, MarkerAndIndex };
    const struct {
        const char* medium;
        Leftover left;
        // A directory of mode 0555 allows no file to be created, renamed or removed in it, so
        // leftovers there can be neither finished nor undone. An index of mode 0444 can still be
        // replaced, since a rename needs write permission on the directory and not on the file.
        mode_t dirMode, mdxMode;
        std::vector<std::string> said;
    } cases[] = {
        {"read-only", StrayTable, 0700, 0644, {"records 150", "order 150", readOnlyDelete, readOnlyPack}},
        {"read-only", MarkerAndBoth, 0700, 0644, {"records 150", "order 150", readOnlyDelete, readOnlyPack}},
        // Stopped between the renames: the new table is read, its index is not there yet.
        {"read-only", MarkerAndIndex, 0700, 0644, {"records 100", stale, readOnlyDelete, readOnlyPack}},
        {"no-override", StrayTable, 0555, 0644, {"records 150", "order 150", leftDelete, leftPack}},
        {"no-override", MarkerAndIndex, 0555, 0644, {"records 100", stale, leftDelete, leftPack}},
        // An index file that cannot be written is read, and replaced by a pack.
        {"no-override", None, 0700, 0444, {"records 150", "order 150", "delete: ok", "pack: ok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.medium) + " " + std::to_string(c.left));
        PackFixture f;
        const std::string table = f.dir.File("t.dbf"), index = f.dir.File("t.mdx");
        if (c.left == StrayTable)
            leftover::Plant(table, {{"t.dbf", f.packedDbf}}, "", false);
        if (c.left == MarkerAndBoth)
            leftover::Plant(table, {{"t.dbf", f.packedDbf}, {"t.mdx", f.packedMdx}}, leftover::Plan("t.dbf", "t.mdx"));
        if (c.left == MarkerAndIndex) {
            // The new table stands beside the old index, whose record numbers belong to the 150
            // old records. Reading 100 records is right, but walking that index would give wrong
            // ones, hence the refusal of "order".
            WriteFileBytes(table, f.packedDbf);
            leftover::Plant(table, {{"t.mdx", f.packedMdx}}, leftover::Plan("t.dbf", "t.mdx"));
        }
        ::chmod(index.c_str(), c.mdxMode);
        // Taken before the directory's mode is changed, and compared after the mode is set back.
        const auto before = TreeContents(f.dir.Path());
        ::chmod(f.dir.Path().c_str(), c.dirMode);
        // A separate process does the work, since the read-only medium and the loss of override
        // rights must not affect the test itself. A privileged process would ignore the modes set
        // above.
        const std::string said = ChildOutput({PACK_CRASH_HELPER, "media", c.medium, table});
        ::chmod(f.dir.Path().c_str(), 0700);
        // The directory is writable again by now, which matters because GTEST_SKIP returns from
        // the test and the temporary directory must be removable.
        if (said.rfind("skip: ", 0) == 0)
            GTEST_SKIP() << "no namespace or capability change here: " << said;

        std::string want;
        // Each line is taken by copy, so the table of cases keeps its placeholders. Only the first
        // match of each is replaced, and the real names are in lower case, so an inserted file
        // name is not matched again.
        for (std::string line : c.said) {
            for (const auto& [from, to] : {std::pair<std::string, std::string>{"T.mdx", index}, {"T.dbf", table}})
                if (const std::size_t at = line.find(from); at != std::string::npos)
                    line.replace(at, from.size(), to);
            want += (want.empty() ? "" : "\n") + line;
        }
        EXPECT_EQ(said, want);
        if (c.left == None) {
            // This equals a plain pack although the helper deleted a record first, so that record
            // must be one already flagged. A helper that deletes a live record would leave fewer
            // than 100.
            EXPECT_EQ(ReadChecked(table), f.after);
            struct stat st{};
            ::stat(index.c_str(), &st);
            // The new index has to take over the mode of the file it replaces. The mask drops the
            // file type and keeps the permission bits.
            EXPECT_EQ(st.st_mode & 07777, 0444u);
            continue;
        }
        // Nothing was finished, undone or written.
        EXPECT_EQ(TreeContents(f.dir.Path()), before);
    }
}
