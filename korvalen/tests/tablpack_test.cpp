// TTablePack against an engine whose results the test chooses, and against
// the real dBase engine.
#include "Dialogs.h"
#include "Field.h"
#include "SysUtils.h"
#include "TablPack.h"
#include "TableCreator.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <functional>
#include <map>
#include <stdexcept>
#include <typeinfo>

namespace {

// Collects the beeps of one scope. The script is declared before the old pointer, whose
// initialiser installs it; the destructor puts the earlier script back, so guards may be nested.
struct ScriptGuard {
    TDialogScript script;
    TDialogScript* old = SetDialogScript(&script);
    ~ScriptGuard() { SetDialogScript(old); }
};

// Records each call; results and texts are chosen by the test.
class FakeEngine : public IDbiEngine {
public:
    std::vector<std::string> calls;
    // Keyed by the call's name; a call without an entry succeeds, so a test names only the one
    // that is to fail.
    std::map<std::string, DBIResult> results;
    std::string tableType = "PARADOX";
    // Its code stays 0 unless a test sets it, so by default it matches no failing code and the
    // messages come from errorString.
    DBIErrInfo errorInfo{};
    std::string errorString = "Texte de l'erreur";
    // Left null by the tests that do not follow the table's state; activeAt then holds false
    // throughout.
    TTable* table = nullptr;
    // Filled by Result only. The two error calls add to calls but not here, so the two lists run
    // in step only as long as nothing fails.
    std::vector<bool> activeAt;  // table->Active() at each call
    CRTblDesc desc{};
    std::string directorySet;
    // Compared, not dereferenced. It must differ from null, the first value of closed, for a test
    // to tell whether the handle was closed.
    hDBIDb opened = reinterpret_cast<hDBIDb>(0x1234);
    hDBIDb closed = nullptr;

    DBIResult Result(const std::string& name)
    {
        calls.push_back(name);
        activeAt.push_back(table && table->Active());
        // Looked up with find, so that asking for a result adds no entry to the map.
        const auto it = results.find(name);
        return it == results.end() ? DBIERR_NONE : it->second;
    }
    DBIResult GetCursorProps(hDBICur, CURProps* p) override
    {
        // The text is written even when the chosen result is a failure; the caller must go by the
        // result.
        DbiCopyText(p->szTableType, sizeof p->szTableType, tableType.c_str());
        return Result("GetCursorProps");
    }
    DBIResult PackTable(hDBIDb, hDBICur, const char*, const char*, bool) override { return Result("PackTable"); }
    DBIResult GetDirectory(hDBIDb, bool, char* dir) override
    {
        // The parameter is a plain pointer, so the buffer's size has to be spelled out instead of
        // taken with sizeof.
        DbiCopyText(dir, DBIMAXPATHLEN + 1, "/base/paradox");
        return Result("GetDirectory");
    }
    DBIResult OpenDatabase(const char* name, const char* type, DBIOpenMode open, DBIShareMode share, const char* pw,
                           std::uint16_t n, void* a, void* b, hDBIDb* db) override
    {
        // The fixed arguments are checked in the fake itself, so each test that reaches this call
        // checks them too.
        EXPECT_EQ(name, nullptr);
        EXPECT_STREQ(type, "STANDARD");
        EXPECT_EQ(open, dbiREADWRITE);
        EXPECT_EQ(share, dbiOPENEXCL);
        EXPECT_EQ(pw, nullptr);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
        // The result is fetched first because it decides the handle: a failed opening hands back
        // null, and there is then nothing to close.
        const DBIResult r = Result("OpenDatabase");
        *db = r == DBIERR_NONE ? opened : nullptr;
        return r;
    }
    DBIResult SetDirectory(hDBIDb db, const char* dir) override
    {
        // The directory must be set on the newly opened handle, not on the one the table uses.
        EXPECT_EQ(db, opened);
        directorySet = dir;
        return Result("SetDirectory");
    }
    DBIResult DoRestructure(hDBIDb db, std::uint16_t count, CRTblDesc* d, const char* saveAs, const char* kv,
                            const char* problems, bool analyze) override
    {
        EXPECT_EQ(db, opened);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(saveAs, nullptr);
        EXPECT_EQ(kv, nullptr);
        EXPECT_EQ(problems, nullptr);
        EXPECT_FALSE(analyze);
        // Copied, because the descriptor is a local of PackParadox and is gone when the test looks
        // at it.
        desc = *d;
        return Result("DoRestructure");
    }
    DBIResult CloseDatabase(hDBIDb* db) override
    {
        // Keeps the handle passed in, so that a test can compare it with the one handed out.
        closed = *db;
        return Result("CloseDatabase");
    }
    DBIResult GetErrorInfo(bool full, DBIErrInfo* info) override
    {
        EXPECT_FALSE(full);
        *info = errorInfo;
        // Logged directly rather than through Result, so this call succeeds whatever the results
        // map holds.
        calls.push_back("GetErrorInfo");
        return DBIERR_NONE;
    }
    DBIResult GetErrorString(DBIResult, char* msg) override
    {
        DbiCopyText(msg, DBIMAXMSGLEN + 1, errorString.c_str());
        calls.push_back("GetErrorString");
        return DBIERR_NONE;
    }
};

// Puts the fake in place of the engine for one scope. The fake is declared before the old pointer,
// whose initialiser installs it, and the earlier engine is back before the fake is destroyed.
struct EngineGuard {
    FakeEngine fake;
    IDbiEngine* old = DbiSetEngine(&fake);
    ~EngineGuard() { DbiSetEngine(old); }
};

// A record takes 1 + 20 + 5 = 26 bytes, the first being dBase's deletion mark; the file sizes
// expected below rest on this.
const std::vector<dbase::FieldDef> kFields = {{"TITRE", 'C', 20, 0}, {"NUMERO", 'N', 5, 0}};

// Each row is a title and whether it is written as already deleted. Deleted rows take a number
// too: A, B, C get 1, 2, 3 even when B is deleted.
void MakeTable(const std::string& path, const std::vector<std::pair<std::string, bool>>& rows)
{
    dbase::TableCreator c(path, kFields, 0x03, {{"NUMERO", "NUMERO"}});
    int n = 0;
    for (const auto& [titre, deleted] : rows)
        c.Append({titre, std::to_string(++n)}, deleted);
    c.Finish();
}

// The directory is declared before the table, so the table is destroyed first, while its files
// still exist.
struct OpenTable {
    TempDir dir;
    TTablePack table;
    explicit OpenTable(bool exclusive = true)
    {
        // B is deleted from the start, so a real pack has a record to drop.
        MakeTable(dir.File("livres.dbf"), {{"A", false}, {"B", true}, {"C", false}});
        table.SetTableName(dir.File("livres.dbf"));
        table.SetTableType(ttDBase);
        table.SetExclusive(exclusive);
        table.SetIndexFieldNames("NUMERO");
        table.Open();
    }
};

// Directories of at most 100 characters down to a livres.dbf whose path has
// the given length; removed with the scratch directory's other files.
struct LongPath {
    // top is the first directory created below the scratch one; removing it takes the whole chain
    // with it.
    std::string path, top;
    LongPath(const TempDir& dir, std::size_t length)
    {
        const std::string leaf = "/livres.dbf";
        path = dir.Path();
        // The 2 leaves room for the shortest possible directory, a slash and one letter.
        if (path.size() + leaf.size() + 2 > length)
            throw std::logic_error("scratch directory too deep for the path");
        // Counts the characters still to be filled by directories, their slashes included.
        std::size_t left = length - path.size() - leaf.size();
        while (left > 0) {
            std::size_t n = std::min<std::size_t>(left - 1, 100);
            // With 102 left, a name of 100 and its slash would leave 1, enough for a slash only.
            // The name is cut to 99, which leaves 2 for "/r".
            if (left - 1 - n == 1) // no room for a last directory of a slash alone
                --n;
            path += "/" + std::string(n, 'r');
            left -= n + 1;
            // Made level by level, since mkdir creates only the last directory of a path.
            if (::mkdir(path.c_str(), 0700) != 0)
                throw std::runtime_error("cannot create " + path);
            if (top.empty())
                top = path;
        }
        path += leaf;
    }
    ~LongPath() { std::filesystem::remove_all(top); }
};

// Runs the call and returns the exception's class name and message, or "none" when it returns
// normally. An exception outside the EPackError family is not caught here and fails the test.
template <typename F>
std::pair<std::string, std::string> Raised(F&& f)
{
    try {
        f();
    } catch (const EPackError& e) {
        // typeid on a reference to a class with virtual functions gives the class actually thrown,
        // so derived classes are told from EPackError itself.
        return {typeid(e).name(), e.Message()};
    }
    return {"none", ""};
}

} // namespace

TEST(TablePackErrors, EachCodeRaisesItsClassAfterABeep)
{
    // The last three codes have no class of their own and must fall to the base class.
    const struct {
        DBIResult code;
        const std::type_info& cls;
    } cases[] = {
        {0x2702, typeid(EPack_InvalidParam)},  {0x2706, typeid(EPack_InvalidHndl)},
        {0x3101, typeid(EPack_InvalidDBSpec)}, {0x2104, typeid(EPack_NoConfigFile)},
        {0x2728, typeid(EPack_NoSuchTable)},   {0x3001, typeid(EPack_NotSupported)},
        {0x2707, typeid(EPack_UnknownTblType)}, {0x271E, typeid(EPack_UnknownDB)},
        {0x280D, typeid(EPack_NeedExclAccess)}, {0x2511, typeid(EPack_DBLimit)},
        {0x2801, typeid(EPackError)},          {0x0001, typeid(EPackError)},
        {0xFFFF, typeid(EPackError)},
    };
    EngineGuard e;
    TTablePack t;
    for (const auto& c : cases) {
        // A new script for each code, so the beep list starts empty and must hold exactly one
        // entry.
        ScriptGuard g;
        const auto [cls, message] = Raised([&] { t.CheckPackResult(c.code); });
        EXPECT_EQ(cls, c.cls.name()) << c.code;
        // The code is shown in decimal: 0x2702 appears as 9986.
        EXPECT_EQ(message, "Table Pack Error: " + std::to_string(c.code) + ".  Texte de l'erreur") << c.code;
        EXPECT_EQ(g.script.Beeps, std::vector<unsigned>{0x30}) << c.code;
    }
    ScriptGuard g;
    // Success must leave no trace: no exception, no beep and, by the count below, no question to
    // the engine.
    EXPECT_NO_THROW(t.CheckPackResult(0));
    EXPECT_TRUE(g.script.Beeps.empty());
    EXPECT_TRUE(e.fake.calls.size() == 2 * std::size(cases)); // error info and string for each
}

TEST(TablePackErrors, MessageFromTheErrorInfoAboutThatCode)
{
    // Two blanks follow the error code text, and two more come before each context that is not
    // empty. So "CODE", "A" and "B" give four blanks before A and two before B; with all texts
    // empty, only the first two blanks remain. The last case holds info about another code, so the
    // general text is used.
    const struct {
        DBIResult infoCode;
        const char *errCode, *c1, *c2, *c3, *c4;
        std::string message;
    } cases[] = {
        {0x2728, "CODE", "", "A", "", "B", "Table Pack Error: 10024.  CODE    A  B"},
        {0x2728, "Table does not exist.", "livres.dbf", "", "", "", "Table Pack Error: 10024.  Table does not exist.    livres.dbf"},
        {0x2728, "", "", "", "", "", "Table Pack Error: 10024.    "},
        {0x2706, "Autre", "X", "", "", "", "Table Pack Error: 10024.  Texte de l'erreur"},
    };
    for (const auto& c : cases) {
        EngineGuard e;
        ScriptGuard g;
        e.fake.errorInfo.iError = c.infoCode;
        DbiCopyText(e.fake.errorInfo.szErrCode, sizeof(DBIMSG), c.errCode);
        DbiCopyText(e.fake.errorInfo.szContext1, sizeof(DBIMSG), c.c1);
        DbiCopyText(e.fake.errorInfo.szContext2, sizeof(DBIMSG), c.c2);
        DbiCopyText(e.fake.errorInfo.szContext3, sizeof(DBIMSG), c.c3);
        DbiCopyText(e.fake.errorInfo.szContext4, sizeof(DBIMSG), c.c4);
        TTablePack t;
        // The code is the same throughout; only the info's own code and texts vary.
        EXPECT_EQ(Raised([&] { t.CheckPackResult(0x2728); }).second, c.message);
    }
}

TEST(TablePackErrors, LongMessagesAreCutAt255Characters)
{
    EngineGuard e;
    ScriptGuard g;
    e.fake.errorInfo.iError = 0x2728;
    std::string ctx;
    // 63 characters in 126 bytes, so a cut counted in bytes would give a different length from one
    // counted in characters.
    for (int i = 0; i < 63; ++i)
        ctx += "\xC3\xA9"; // é, two bytes each
    DbiCopyText(e.fake.errorInfo.szErrCode, sizeof(DBIMSG), ctx.c_str());
    DbiCopyText(e.fake.errorInfo.szContext1, sizeof(DBIMSG), ctx.c_str());
    DbiCopyText(e.fake.errorInfo.szContext2, sizeof(DBIMSG), ctx.c_str());
    DbiCopyText(e.fake.errorInfo.szContext3, sizeof(DBIMSG), ctx.c_str());
    TTablePack t;
    // Uncut, the message would have 26 + 63 + 2 + 3 * 65 = 286 characters: the prefix, the error
    // text with its two blanks, and three contexts each after two blanks.
    const std::string m = Raised([&] { t.CheckPackResult(0x2728); }).second;
    EXPECT_EQ(CharCount(m), 255u);
    EXPECT_EQ(m.rfind("Table Pack Error: 10024.  ", 0), 0u);
    // The cut falls inside the last context; the final character must be whole, not the first of
    // its two bytes.
    EXPECT_EQ(m.substr(m.size() - 2), "\xC3\xA9");
}

TEST(TablePackCalls, AClosedTableIsRefusedWithoutAnEngineCall)
{
    EngineGuard e;
    ScriptGuard g;
    TTablePack t;
    const auto [cls, message] = Raised([&] { t.Pack(); });
    EXPECT_EQ(cls, typeid(EPackError).name());
    EXPECT_EQ(message, "Table must be opened to be packed");
    // Pack tests the table's state before it asks for the type, and raises directly instead of
    // through CheckPackResult, hence no beep either.
    EXPECT_TRUE(e.fake.calls.empty());
    EXPECT_TRUE(g.script.Beeps.empty());
}

TEST(TablePackCalls, OnlyTheExactTypeTextsAreAccepted)
{
    // One table serves all the cases: the fake's PackTable changes nothing, and a refused type
    // leaves the table open.
    OpenTable o;
    const struct {
        const char* type;
        std::vector<std::string> calls;
    } cases[] = {
        {"DBASE", {"GetCursorProps", "PackTable"}},
        {"dbase", {"GetCursorProps"}},
        {"Paradox", {"GetCursorProps"}},
        {"ASCIIDRV", {"GetCursorProps"}},
        {"", {"GetCursorProps"}},
    };
    for (const auto& c : cases) {
        EngineGuard e;
        ScriptGuard g;
        e.fake.tableType = c.type;
        const auto [cls, message] = Raised([&] { o.table.Pack(); });
        // The comparison of type texts is exact, so "dbase" is refused like an unknown type, after
        // the single question about the type.
        if (std::string(c.type) == "DBASE") {
            EXPECT_EQ(cls, "none");
        } else {
            EXPECT_EQ(cls, typeid(EPack_IncorrectTblType).name()) << c.type;
            EXPECT_EQ(message, std::string("Incorrect table type: ") + c.type);
        }
        EXPECT_EQ(e.fake.calls, c.calls) << c.type;
        EXPECT_TRUE(g.script.Beeps.empty());
        EXPECT_TRUE(o.table.Active());
    }
}

TEST(TablePackCalls, ParadoxPackRunsItsWholeCallSequence)
{
    OpenTable o;
    EngineGuard e;
    ScriptGuard g;
    // Lets the fake record whether the table is open at each engine call.
    e.fake.table = &o.table;
    o.table.Pack();
    // The cursor is asked twice: first by Pack to choose the path, then by PackParadox for the
    // type text of the descriptor.
    EXPECT_EQ(e.fake.calls, (std::vector<std::string>{"GetCursorProps", "GetCursorProps", "GetDirectory", "OpenDatabase",
                                                      "SetDirectory", "DoRestructure", "CloseDatabase"}));
    // Open until the directory is known, closed from then on, open again after.
    EXPECT_EQ(e.fake.activeAt, (std::vector<bool>{true, true, true, false, false, false, false}));
    EXPECT_TRUE(o.table.Active());
    EXPECT_EQ(e.fake.directorySet, "/base/paradox");
    EXPECT_EQ(e.fake.closed, e.fake.opened);
    EXPECT_STREQ(e.fake.desc.szTblName, o.table.TableName().c_str());
    EXPECT_STREQ(e.fake.desc.szTblType, "PARADOX");
    EXPECT_TRUE(e.fake.desc.bPack);
    // Built from zero with the three fields a pack needs. The comparison of all the bytes then
    // shows that the other fields of the descriptor were left at zero.
    CRTblDesc zero{};
    DbiCopyText(zero.szTblName, sizeof zero.szTblName, o.table.TableName().c_str());
    DbiCopyText(zero.szTblType, sizeof zero.szTblType, "PARADOX");
    zero.bPack = true;
    EXPECT_EQ(std::memcmp(&zero, &e.fake.desc, sizeof zero), 0);
    EXPECT_TRUE(g.script.Beeps.empty());
}

// Each step is made to fail in turn. The table is closed after the directory is known, so the
// first two failures leave it open and the next three leave it closed.
TEST(TablePackCalls, ParadoxFailuresStopAtTheFirstAndCloseTheHandle)
{
    const struct {
        const char* failing;
        DBIResult code;
        // typeid(void) marks the case in which no exception is expected.
        const std::type_info& cls;
        std::vector<std::string> calls;
        bool tableOpen;
        bool handleClosed;
    } cases[] = {
        {"GetCursorProps", 0x2706, typeid(EPack_InvalidHndl), {"GetCursorProps", "GetErrorInfo", "GetErrorString"}, true, false},
        {"GetDirectory", 0x2702, typeid(EPack_InvalidParam),
         {"GetCursorProps", "GetCursorProps", "GetDirectory", "GetErrorInfo", "GetErrorString"}, true, false},
        {"OpenDatabase", 0x271E, typeid(EPack_UnknownDB),
         {"GetCursorProps", "GetCursorProps", "GetDirectory", "OpenDatabase", "GetErrorInfo", "GetErrorString"}, false, false},
        {"SetDirectory", 0x3101, typeid(EPack_InvalidDBSpec),
         {"GetCursorProps", "GetCursorProps", "GetDirectory", "OpenDatabase", "SetDirectory", "GetErrorInfo",
          "GetErrorString", "CloseDatabase"}, false, true},
        {"DoRestructure", 0x280D, typeid(EPack_NeedExclAccess),
         {"GetCursorProps", "GetCursorProps", "GetDirectory", "OpenDatabase", "SetDirectory", "DoRestructure",
          "GetErrorInfo", "GetErrorString", "CloseDatabase"}, false, true},
        {"CloseDatabase", 0x2706, typeid(void),
         {"GetCursorProps", "GetCursorProps", "GetDirectory", "OpenDatabase", "SetDirectory", "DoRestructure",
          "CloseDatabase"}, true, true},
    };
    for (const auto& c : cases) {
        OpenTable o;
        EngineGuard e;
        ScriptGuard g;
        // A single failing call for each case; the others keep their default success.
        e.fake.results[c.failing] = c.code;
        const auto [cls, message] = Raised([&] { o.table.Pack(); });
        if (c.cls == typeid(void)) {
            EXPECT_EQ(cls, "none") << c.failing; // its result is not examined
            EXPECT_TRUE(g.script.Beeps.empty());
        } else {
            EXPECT_EQ(cls, c.cls.name()) << c.failing;
            EXPECT_EQ(message, "Table Pack Error: " + std::to_string(c.code) + ".  Texte de l'erreur");
            EXPECT_EQ(g.script.Beeps, std::vector<unsigned>{0x30});
        }
        EXPECT_EQ(e.fake.calls, c.calls) << c.failing;
        EXPECT_EQ(o.table.Active(), c.tableOpen) << c.failing;
        // closed stays null when CloseDatabase is not called, so this is false for the failures up
        // to OpenDatabase.
        EXPECT_EQ(e.fake.closed == e.fake.opened, c.handleClosed) << c.failing;
    }
}

TEST(TablePackDBase, PacksTheOpenTableInPlace)
{
    // No engine guard here, so the pack works on the file itself.
    OpenTable o;
    ScriptGuard g;
    o.table.Pack();
    EXPECT_TRUE(o.table.Active());
    std::vector<std::string> seen;
    for (o.table.First(); !o.table.Eof(); o.table.Next())
        seen.push_back(o.table.FieldByName("TITRE")->AsString());
    // The order is that of the NUMERO index, which must still work after the pack.
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "C"}));
    // The dBase file layout: a 32-byte header, two field descriptors of 32 bytes, a terminator,
    // two records of 26 bytes and the end mark, 150 bytes together.
    EXPECT_EQ(ReadFileBytes(o.dir.File("livres.dbf")).size(), 32u + 64 + 1 + 2 * 26 + 1);
    EXPECT_TRUE(g.script.Beeps.empty());
}

TEST(TablePackDBase, LongPathsAreOpenedAndPackedWhole)
{
    for (const std::size_t length : {87u, 300u}) {
        TempDir dir;
        // A scratch directory (TMPDIR) deeper than the path wanted leaves
        // nothing to show at that length.
        if (dir.Path().size() + std::string("/livres.dbf").size() + 2 > length)
            continue;
        const LongPath deep(dir, length);
        const std::string& path = deep.path;
        // The path built must have exactly the wanted length, or the case would show nothing about
        // it.
        ASSERT_EQ(path.size(), length);
        MakeTable(path, {{"A", false}, {"B", true}, {"C", false}});
        {
            // The inner scope destroys the table before the file's size is read, so what is
            // measured is what reached the disk.
            TTablePack table;
            table.SetTableName(path);
            table.SetTableType(ttDBase);
            table.SetExclusive(true);
            table.SetIndexFieldNames("NUMERO");
            EXPECT_EQ(table.TableName(), path);
            ASSERT_NO_THROW(table.Open()) << length;
            ScriptGuard g;
            ASSERT_NO_THROW(table.Pack()) << length;
            std::vector<std::string> seen;
            for (table.First(); !table.Eof(); table.Next())
                seen.push_back(table.FieldByName("TITRE")->AsString());
            EXPECT_EQ(seen, (std::vector<std::string>{"A", "C"})) << length;
            EXPECT_TRUE(g.script.Beeps.empty());
        }
        EXPECT_EQ(ReadFileBytes(path).size(), 32u + 64 + 1 + 2 * 26 + 1) << "packed on disk";
    }
}

TEST(TablePackCalls, AParadoxTableNameTooLongForTheEngineIsRefusedNotCut)
{
    TempDir dir;
    // One character over the limit, the shortest name that must be refused.
    const LongPath deep(dir, DBIMAXTBLNAMELEN + 1);
    MakeTable(deep.path, {{"A", false}});
    TTablePack table;
    table.SetTableName(deep.path);
    table.SetTableType(ttDBase);
    table.SetExclusive(true);
    table.Open();
    EngineGuard e; // reports the open table as a Paradox one
    ScriptGuard g;
    const auto [cls, message] = Raised([&] { table.Pack(); });
    EXPECT_EQ(cls, typeid(EPack_DBLimit).name());
    EXPECT_EQ(message, ShortConcat("Table Pack Error: table name too long for the engine: ", deep.path));
    EXPECT_EQ(g.script.Beeps, std::vector<unsigned>{0x30});
    // The one call is Pack's question about the type. The length is tested before the descriptor,
    // the directory and the Close, so the table also stays open.
    EXPECT_EQ(e.fake.calls, std::vector<std::string>{"GetCursorProps"}) << "nothing restructured";
    EXPECT_TRUE(table.Active());
}

TEST(TablePackDBase, EngineRefusalsBecomePackErrors)
{
    {
        // Opened without exclusive use, which the engine demands for a pack; the refusal must
        // leave the table open.
        OpenTable shared(false);
        ScriptGuard g;
        const auto [cls, message] = Raised([&] { shared.table.Pack(); });
        EXPECT_EQ(cls, typeid(EPack_NeedExclAccess).name());
        // 10253 is 0x280D, the code of EPack_NeedExclAccess. The four blanks are the two after the
        // error text and the two before the context.
        EXPECT_EQ(message, "Table Pack Error: 10253.  Table cannot be packed: it is not open for exclusive use.    Table " +
                               shared.dir.File("livres.dbf") + " must be open for exclusive use to be packed");
        EXPECT_EQ(g.script.Beeps, std::vector<unsigned>{0x30});
        EXPECT_TRUE(shared.table.Active());
    }
    {
        OpenTable o;
        auto mdx = ReadFileBytes(o.dir.File("livres.mdx"));
        o.table.Close();
        // Overwrites the key expression in the index file. The area is zeroed first so that
        // nothing of the former text follows the ten new characters.
        std::memset(mdx.data() + 0x800 + 24, 0, 221);
        std::memcpy(mdx.data() + 0x800 + 24, "NUMERO*1-2", 10);
        WriteFileBytes(o.dir.File("livres.mdx"), mdx);
        // Both files are kept as they stand before the pack, to be compared byte for byte after
        // its failure.
        const auto dbf = ReadFileBytes(o.dir.File("livres.dbf"));
        // Without an index name the table opens in record order and does not ask for the altered
        // index.
        o.table.SetIndexFieldNames("");
        o.table.Open();
        ScriptGuard g;
        const auto [cls, message] = Raised([&] { o.table.Pack(); });
        // 10048 has no class of its own, so the base class is raised.
        EXPECT_EQ(cls, typeid(EPackError).name());
        // rfind from position 0 tests only how the message begins; what the engine adds after the
        // expression is left open.
        EXPECT_EQ(message.rfind("Table Pack Error: 10048.  Index key expression cannot be evaluated.    Key expression 'NUMERO*1-2'", 0), 0u)
            << message;
        // The refusal must come before anything is written: neither the records nor the index may
        // have changed.
        EXPECT_EQ(ReadFileBytes(o.dir.File("livres.dbf")), dbf);
        EXPECT_EQ(ReadFileBytes(o.dir.File("livres.mdx")), mdx);
    }
}
