// TTable, TStringField and TDataSource on real table files.
#include "DataSource.h"
#include "DatabaseError.h"
#include "Dbi.h"
#include "DbfTable.h"
#include "Field.h"
#include "Table.h"
#include "TableCreator.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace dbase;

namespace {

// One record takes 51 bytes: a deletion flag, then 20 + 12 + 12 + 6 for the columns. TableRefresh
// computes a byte offset from this layout, so adding or reordering columns here moves the byte it
// patches.
const std::vector<FieldDef> kBookFields = {
    {"TITRE", 'C', 20, 0}, {"AUTEUR", 'C', 12, 0}, {"EDITEUR", 'C', 12, 0}, {"NUMERO", 'N', 6, 0}};

// Books in record order; NUMERO gives another order.
struct Book {
    const char* titre;
    // Text, since it goes into the numeric column as written; the NUMERO tag then sorts on it.
    const char* numero;
    bool deleted;
};

// Writes a table with a single index tag, NUMERO, keyed on the column of that name, so "NUMERO" is
// the one value of IndexFieldNames that opens these files in index order. AUTEUR and EDITEUR are
// the same in each record, so only TITRE, NUMERO and the deletion flag tell records apart.
void MakeBooks(const std::string& path, const std::vector<Book>& books, std::uint8_t driver = 0x03)
{
    TableCreator c(path, kBookFields, driver, {{"NUMERO", "NUMERO"}});
    for (const Book& b : books)
        c.Append({b.titre, "Auteur", "Editeur", b.numero}, b.deleted);
    // Tests read or open the file only after this call, once the creator has been told that no
    // more records follow.
    c.Finish();
}

// A small form wired as an application would do it: a table, one persistent field on TITRE and a
// data source. The form member must stay first, because members are initialised in declaration
// order and the other three are constructed with its address.
struct BookForm {
    TComponent form;
    TTable* table = new TTable(&form);
    TStringField* titre = new TStringField(&form);
    TDataSource* source = new TDataSource(&form);

    // Leaves the table closed, so a test can still change a property, such as turning Exclusive
    // off, before it calls Open. An empty index gives record order.
    explicit BookForm(const std::string& path, const std::string& index = "")
    {
        table->SetTableName(path);
        table->SetTableType(ttDBase);
        table->SetExclusive(true);
        table->SetIndexFieldNames(index);
        titre->SetFieldName("TITRE");
        titre->SetSize(20);
        titre->SetDataSet(table);
        source->SetDataSet(table);
    }
};

// Collects the field's text for each live record in the table's current order. It moves the table:
// afterwards Eof is true and the last record is still the current one, which the navigation test
// relies on.
std::vector<std::string> Scan(TTable& t, TField& f)
{
    std::vector<std::string> out;
    for (t.First(); !t.Eof(); t.Next())
        out.push_back(f.AsString());
    return out;
}

// Turns the outcome of Open into a string that can be compared in one expectation. On "opened" the
// table stays open, and an exception of another type passes through and fails the test.
std::string OpenError(TTable& t)
{
    try {
        t.Open();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return "opened";
}

} // namespace

TEST(TableName, SetOnlyWhileClosedAndKeptWhole)
{
    TTable t;
    // The path mixes 70 plain characters with UTF-8 bytes. A hex escape in a literal runs on for
    // as long as hex digits follow, so the letter after each escape must not be one of a to f.
    const std::string longName = std::string(70, 'a') + "/\xC3\xA9l\xC3\xA8ves/livres.dbf";
    t.SetTableName(longName);
    EXPECT_EQ(t.TableName(), longName) << "a cut path would name another file";
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"A", "1", false}});
    t.SetTableName(dir.File("livres.dbf"));
    t.Open();
    try {
        // The refused change must leave the old name in place, which is checked after the handler.
        t.SetTableName("other.dbf");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot change the name of table " + dir.File("livres.dbf") + " while it is open");
    }
    EXPECT_EQ(t.TableName(), dir.File("livres.dbf"));
    t.Close();
    t.SetTableName(dir.File("livres")); // no extension: the .dbf file
    EXPECT_NO_THROW(t.Open());
}

TEST(TableOpen, FailuresNameTheTableAndLeaveItClosed)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"A", "1", false}});
    {
        TableCreator c(dir.File("sansindex.dbf"), kBookFields, 0x03, {});
        c.Finish();
    }
    MakeBooks(dir.File("abime.dbf"), {{"A", "1", false}});
    auto mdx = ReadFileBytes(dir.File("abime.mdx"));
    // The first byte of the index file holds its version. Overwriting it makes the open fail on
    // the index while the table file itself stays intact.
    mdx[0] = 0x09;
    WriteFileBytes(dir.File("abime.mdx"), mdx);
    // Another program appended a record without adding its key.
    MakeBooks(dir.File("enretard.dbf"), {{"A", "1", false}, {"B", "2", false}});
    {
        // Builds the three-record table under another name and then copies it over enretard.dbf.
        // The index beside that file is left alone and still holds two keys, which gives the "2
        // keys for 3 records" of the expected message.
        TableCreator c(dir.File("trois.dbf"), kBookFields, 0x03, {});
        for (const char* t : {"A", "B", "C"})
            c.Append({t, "Auteur", "Editeur", "3"});
        c.Finish();
        auto dbf = ReadFileBytes(dir.File("trois.dbf"));
        // Byte 28 of a dBase header flags a table that has a production index file. This table was
        // made without tags, so the flag is set by hand to match the enretard.mdx it will sit
        // beside.
        dbf[28] = 0x01;
        WriteFileBytes(dir.File("enretard.dbf"), dbf);
    }
    // Each row changes one thing about an open that would otherwise work: the file, the column the
    // field is bound to, or the index asked for. The label is printed on failure, since the loop
    // carries on after a failed expectation.
    const struct {
        const char* what;
        std::string table, field, index;
        std::string message;
    } cases[] = {
        {"missing file", dir.File("absent.dbf"), "TITRE", "", "Table does not exist: " + dir.File("absent.dbf")},
        {"missing column", dir.File("livres.dbf"), "NOM", "", "Field 'NOM' not found in table " + dir.File("livres.dbf")},
        {"numeric column", dir.File("livres.dbf"), "NUMERO", "",
         "Type mismatch for field 'NUMERO' in table " + dir.File("livres.dbf")},
        {"no covering tag", dir.File("livres.dbf"), "TITRE", "TITRE",
         "No index for fields 'TITRE' in table " + dir.File("livres.dbf")},
        {"no index at all", dir.File("sansindex.dbf"), "TITRE", "NUMERO",
         "No index for fields 'NUMERO' in table " + dir.File("sansindex.dbf")},
        {"damaged index", dir.File("abime.dbf"), "TITRE", "NUMERO",
         "Index file " + dir.File("abime.mdx") + " is damaged: unknown version byte"},
        {"index behind the table", dir.File("enretard.dbf"), "TITRE", "NUMERO",
         "Index file " + dir.File("enretard.mdx") + " is damaged: tag NUMERO holds 2 keys for 3 records; compacting the table rebuilds it"},
    };
    for (const auto& c : cases) {
        // A new form for each row keeps a failed open from leaving state behind for the next one.
        TComponent form;
        auto* t = new TTable(&form);
        auto* f = new TStringField(&form);
        t->SetTableName(c.table);
        t->SetExclusive(true);
        t->SetIndexFieldNames(c.index);
        f->SetFieldName(c.field);
        // The field has to be attached before Open, because the column's existence and type are
        // checked against the attached fields during the open.
        f->SetDataSet(t);
        EXPECT_EQ(OpenError(*t), c.message) << c.what;
        EXPECT_FALSE(t->Active()) << c.what;
        EXPECT_EQ(t->Handle(), nullptr);
    }
    // The failed opens released the file.
    BookForm ok(dir.File("livres.dbf"), "NUMERO");
    // This is an exclusive open of a file that several failed rows also opened exclusively, so a
    // handle left behind by one of them would make it throw.
    EXPECT_NO_THROW(ok.table->Open());
}

TEST(TableOpen, ActiveStoredInAFormOpensOnceLoaded)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"A", "1", false}});
    TTable t;
    t.BeginLoading();
    t.SetTableName(dir.File("livres.dbf"));
    // While the component is loading, the request is only remembered. EndLoading carries it out,
    // when the properties stored with the form have all been set.
    t.SetActive(true);
    EXPECT_FALSE(t.Active());
    t.EndLoading();
    EXPECT_TRUE(t.Active());
    t.SetActive(false);
    EXPECT_FALSE(t.Active());
}

TEST(TableOpen, ExclusiveOpenKeepsOthersOut)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"A", "1", false}});
    BookForm a(dir.File("livres.dbf"));
    a.table->Open();
    BookForm b(dir.File("livres.dbf"));
    EXPECT_EQ(OpenError(*b.table),
              "Cannot open table " + dir.File("livres.dbf") + ": it is in use by another program or table");
    a.table->Close();
    // The same TTable that was refused before now opens, so a failed attempt leaves the component
    // usable.
    EXPECT_EQ(OpenError(*b.table), "opened");
}

TEST(TableNavigation, RecordOrderAndIndexOrderSkipDeletedRecords)
{
    TempDir dir;
    // The deleted records sit where skipping matters. X has the lowest key, 5, and D the highest,
    // 40, so in index order both First and Last have to step over one; in record order X lies in
    // the middle and D at the end.
    MakeBooks(dir.File("livres.dbf"),
              {{"C", "30", false}, {"A", "10", false}, {"X", "5", true}, {"B", "20", false}, {"D", "40", true}});
    BookForm natural(dir.File("livres.dbf"));
    natural.table->Open();
    EXPECT_EQ(Scan(*natural.table, *natural.titre), (std::vector<std::string>{"C", "A", "B"}));
    // Both forms open the file exclusively, so the first must close before the second can open.
    natural.table->Close();
    BookForm indexed(dir.File("livres.dbf"), "NUMERO");
    TTable& t = *indexed.table;
    t.Open();
    EXPECT_EQ(Scan(t, *indexed.titre), (std::vector<std::string>{"A", "B", "C"}));
    // Next at the end keeps the last record; Prior walks back to BOF.
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(indexed.titre->AsString(), "C");
    // Last sets Eof at once, whereas Next sets it only when there is no record left to move to.
    t.Last();
    EXPECT_TRUE(t.Eof());
    EXPECT_FALSE(t.Bof());
    t.Prior();
    EXPECT_EQ(indexed.titre->AsString(), "B");
    EXPECT_FALSE(t.Eof());
    // The first Prior goes from B to A. The second finds no live record before A, so it sets Bof
    // and keeps A current.
    t.Prior();
    t.Prior();
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(indexed.titre->AsString(), "A");
    t.First();
    EXPECT_TRUE(t.Bof());
    EXPECT_FALSE(t.Eof());
    // RecNo is the position in the file, not in the index: A comes first by key but was the second
    // record written.
    EXPECT_EQ(t.RecNo(), 2u);
}

TEST(TableNavigation, EmptyTable)
{
    TempDir dir;
    // The file holds one record, but it is deleted, so the table counts as empty although its
    // record count is not zero.
    MakeBooks(dir.File("livres.dbf"), {{"X", "1", true}});
    BookForm f(dir.File("livres.dbf"), "NUMERO");
    f.table->Open();
    EXPECT_TRUE(f.table->Eof());
    EXPECT_TRUE(f.table->Bof());
    EXPECT_TRUE(f.table->IsEmpty());
    EXPECT_EQ(f.titre->AsString(), "");
    // Moving in an empty table is harmless and leaves Eof set, while Delete throws because there
    // is no current record.
    f.table->Next();
    EXPECT_TRUE(f.table->Eof());
    EXPECT_THROW(f.table->Delete(), EDatabaseError);
    EXPECT_EQ(f.table->GetBookmark(), nullptr);
}

TEST(TableNavigation, ClosedTableRefusesToMove)
{
    TTable t;
    // The file need not exist, as the move is refused before any file is touched. The message
    // shows the name as it was set.
    t.SetTableName("livres.dbf");
    try {
        t.First();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot perform this operation on a closed table: livres.dbf");
    }
}

TEST(TableDelete, TheFollowingRecordBecomesCurrent)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"A", "1", false}, {"B", "2", false}, {"C", "3", false}});
    BookForm f(dir.File("livres.dbf"), "NUMERO");
    TTable& t = *f.table;
    t.Open();
    t.Next(); // B
    t.Delete();
    EXPECT_EQ(f.titre->AsString(), "C");
    // C is the last record, yet Eof stays false: landing on a record through Delete does not count
    // as running past the end.
    EXPECT_FALSE(t.Eof());
    t.Delete(); // C was the last: A, before it, becomes current
    EXPECT_EQ(f.titre->AsString(), "A");
    t.Next();
    EXPECT_TRUE(t.Eof());
    t.Delete();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.Eof());
    // The exclusive open has to end before the file can be opened again below.
    t.Close();
    // The flags are in the file.
    auto raw = DbfTable::Open(dir.File("livres.dbf"), true);
    std::vector<std::uint8_t> rec(raw->RecordLength());
    for (std::uint32_t r = 1; r <= 3; ++r) {
        raw->ReadRecord(r, rec.data());
        // Deleting only marks a record: its first byte becomes '*' and the record keeps its place,
        // so all three can still be read by number.
        EXPECT_EQ(rec[0], '*');
    }
}

TEST(TableDelete, DuplicatePassOverRecordOrder)
{
    // Three equal records in a row, then another: one pass of "delete the
    // later equal ones" removes the second and passes over the third.
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"A", "1", false}, {"A", "2", false}, {"A", "3", false}, {"B", "4", false}});
    BookForm f(dir.File("livres.dbf"), "NUMERO");
    TTable& t = *f.table;
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) {
        const std::string key = f.titre->AsString();
        TBookmark mark = t.GetBookmark();
        t.Next();
        // On the first pass, deleting record 2 makes record 3 current, and the Next after it moves
        // on to B, so record 3 is never compared. When the outer loop reaches record 3, only B
        // follows it. Records 1, 3 and 4 remain, which gives A, A, B.
        while (!t.Eof()) {
            if (f.titre->AsString() == key)
                t.Delete();
            t.Next();
        }
        // The inner walk ends with Eof set. Returning to the bookmark clears it; otherwise the
        // outer loop would stop after its first key.
        t.GotoBookmark(mark);
        t.FreeBookmark(mark);
    }
    EXPECT_EQ(Scan(t, *f.titre), (std::vector<std::string>{"A", "A", "B"}));
}

TEST(TableBookmarks, ReturnAndRelease)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"A", "1", false}, {"B", "2", false}, {"C", "3", false}});
    BookForm f(dir.File("livres.dbf"), "NUMERO");
    TTable& t = *f.table;
    t.Open();
    t.Next();
    TBookmark b = t.GetBookmark();
    t.Last();
    t.GotoBookmark(b);
    EXPECT_EQ(f.titre->AsString(), "B");
    EXPECT_FALSE(t.Eof());
    // Deletes B, the bookmarked record, so the next jump has a target that is no longer live.
    t.Delete();
    try {
        t.GotoBookmark(b);
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Record deleted in table " + dir.File("livres.dbf"));
    }
    // A bookmark whose record is gone must still be released, and releasing a null one is allowed.
    t.FreeBookmark(b);
    t.FreeBookmark(nullptr);
}

TEST(StringFields, TextWithoutTrailingBlanksInTheTablesCodePage)
{
    // The driver byte in the table header selects the code page, so one letter has different
    // stored bytes: É is C9 under driver 0x03 and 90 under 0x01. The shown text is UTF-8. Leading
    // blanks belong to the value and stay; trailing ones are padding and go.
    const struct {
        std::uint8_t driver;
        std::string stored, shown;
    } cases[] = {
        {0x03, "  \xC9l\xE8ve  ", "  Élève"},
        {0x01, "\x90l\x8Ave", "Élève"},
        {0x02, "\xB7 la", "À la"},
        {0x03, "", ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        {
            TableCreator tc(dir.File("t.dbf"), kBookFields, c.driver, {});
            tc.Append({c.stored, "x", "y", "1"});
            tc.Finish();
        }
        BookForm f(dir.File("t.dbf"));
        f.table->Open();
        EXPECT_EQ(f.titre->AsString(), c.shown) << int(c.driver);
        // AsRaw returns the full column width, padding included, whatever the length of the text.
        EXPECT_EQ(f.titre->AsRaw().size(), 20u);
    }
}

TEST(StringFields, DefaultFieldsWhenNoneArePersistent)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"Titre", "  42", false}});
    TTable t;
    t.SetTableName(dir.File("livres.dbf"));
    t.Open();
    ASSERT_EQ(t.FieldCount(), 4);
    // Lookup by name ignores case: the column is stored as TITRE.
    EXPECT_EQ(t.FieldByName("titre")->AsString(), "Titre");
    // The number was stored with leading blanks, which its text form does not show.
    EXPECT_EQ(t.FieldByName("NUMERO")->AsString(), "42");
    EXPECT_EQ(dynamic_cast<TStringField*>(t.Fields(0))->Size(), 20);
    EXPECT_THROW(t.FieldByName("NOM"), EDatabaseError);
    t.Close();
    // Default fields live only as long as the table is open, so a pointer taken from Fields or
    // FieldByName must not be kept past Close.
    EXPECT_EQ(t.FieldCount(), 0);
}

namespace {

// Logs each notification as it arrives. The field is read inside the callback, so an entry shows
// which record was current at that moment and not just that something changed.
struct RecordingLink : TDataLink {
    std::vector<std::string> events;
    TField* field = nullptr;
    void ActiveChanged() override { events.push_back(Active() ? "open" : "closed"); }
    void DataSetChanged() override { events.push_back(field ? field->AsString() : "?"); }
};

} // namespace

TEST(DataSources, LinksHearOpeningClosingAndMoves)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"A", "1", false}, {"B", "2", false}});
    BookForm f(dir.File("livres.dbf"), "NUMERO");
    RecordingLink link;
    link.field = f.titre;
    // Attaching a link reports the current state straight away, which is the first "closed" in the
    // expected list.
    link.SetDataSource(f.source);
    int changes = 0;
    // Set after the link was attached, so it misses that first "closed" and counts the other seven
    // events. It fires for opening and closing as well as for data changes.
    f.source->OnDataChange = [&] { ++changes; };
    f.table->Open();
    f.table->Next();
    f.table->Next(); // at the end: no move, but EOF is news
    f.table->Next(); // nothing new at all
    f.table->Refresh();
    // B is the last record, so A becomes current and the links see "A".
    f.table->Delete();
    f.table->Close();
    EXPECT_EQ(link.events, (std::vector<std::string>{"closed", "open", "A", "B", "B", "B", "A", "closed"}));
    EXPECT_EQ(changes, 7);
}

TEST(DataSources, DisabledControlsHearOneChangeAtTheEnd)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"A", "1", false}, {"B", "2", false}, {"C", "3", false}});
    BookForm f(dir.File("livres.dbf"), "NUMERO");
    RecordingLink link;
    link.field = f.titre;
    link.SetDataSource(f.source);
    f.table->Open();
    // Drops the entries from attaching and opening, so that only what follows is compared.
    link.events.clear();
    // Nothing changed while disabled: nothing to tell.
    f.table->DisableControls();
    f.table->EnableControls();
    EXPECT_TRUE(link.events.empty());

    f.table->DisableControls();
    f.table->DisableControls();
    EXPECT_TRUE(f.table->ControlsDisabled());
    // Three changes follow, a move, a delete and a refresh, and they must reach the link as one
    // event that shows the final record, C.
    f.table->Next();
    f.table->Delete(); // B goes, C is current
    f.table->Refresh();
    f.table->EnableControls();
    EXPECT_TRUE(link.events.empty()); // still disabled once
    // The field reads the current record all the same.
    EXPECT_EQ(f.titre->AsString(), "C");
    // RawBytes is the unconverted column: one letter and 19 blanks make up the width of 20.
    EXPECT_EQ(f.titre->RawBytes(), "C" + std::string(19, ' '));
    f.table->EnableControls();
    EXPECT_FALSE(f.table->ControlsDisabled());
    EXPECT_EQ(link.events, (std::vector<std::string>{"C"}));
    // An extra call does not unbalance the count.
    f.table->EnableControls();
    f.table->Prior();
    EXPECT_EQ(link.events, (std::vector<std::string>{"C", "A"}));
}

TEST(DataSources, DestroyingTheTableFirstLeavesNoDanglingLinks)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"A", "1", false}});
    // Created on the heap without an owner so that it can be destroyed before the source and the
    // field that point to it. Its destructor has to clear both links, or their own destructors
    // would reach for a table that is gone.
    auto* table = new TTable;
    TDataSource source;
    TStringField field;
    field.SetFieldName("TITRE");
    field.SetDataSet(table);
    source.SetDataSet(table);
    table->SetTableName(dir.File("livres.dbf"));
    table->Open();
    delete table;
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(field.DataSet(), nullptr);
    EXPECT_EQ(field.AsString(), "");
}

TEST(TableRefresh, ShowsWhatIsOnDisk)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"A", "1", false}});
    BookForm f(dir.File("livres.dbf"));
    // Shared use lets the test rewrite the file while the table has it open.
    f.table->SetExclusive(false);
    f.table->Open();
    auto bytes = ReadFileBytes(dir.File("livres.dbf"));
    // The header takes 161 bytes: 32 for the file, 32 for each of the four columns and one
    // terminator. The record's deletion flag follows at offset 161, so offset 162 is the first
    // letter of TITRE.
    bytes[32 * 5 + 1 + 1] = 'Z';
    WriteFileBytes(dir.File("livres.dbf"), bytes);
    // The field reads from the record held in memory, so a change on disk shows only after
    // Refresh.
    EXPECT_EQ(f.titre->AsString(), "A");
    f.table->Refresh();
    EXPECT_EQ(f.titre->AsString(), "Z");
}

TEST(EngineCalls, CursorPropsPackAndDirectoryOfAnOpenTable)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"C", "3", false}, {"A", "1", true}, {"B", "2", false}});
    BookForm f(dir.File("livres.dbf"), "NUMERO");
    f.table->Open();
    CURProps props;
    ASSERT_EQ(DbiGetCursorProps(f.table->Handle(), &props), DBIERR_NONE);
    EXPECT_STREQ(props.szTableType, "DBASE");
    EXPECT_EQ(props.iFields, 4);
    EXPECT_EQ(props.iIndexes, 1);
    // The cursor counts the deleted record as well; packing brings this down to 2.
    EXPECT_EQ(props.iRecords, 3u);
    EXPECT_EQ(props.eShareMode, dbiOPENEXCL);
    DBIPATH path;
    ASSERT_EQ(DbiGetDirectory(f.table->DBHandle(), true, path), DBIERR_NONE);
    EXPECT_EQ(std::string(path), dir.Path());
    f.table->Last();
    // The cursor identifies the table, so name and type are null. The last argument asks for the
    // indexes to be rebuilt, and the scan below needs that: the file holds C before B, while the
    // tag gives B, C.
    ASSERT_EQ(DbiPackTable(f.table->DBHandle(), f.table->Handle(), nullptr, nullptr, true), DBIERR_NONE);
    // The table stays open on the packed file, from its first record.
    EXPECT_TRUE(f.table->Active());
    EXPECT_EQ(Scan(*f.table, *f.titre), (std::vector<std::string>{"B", "C"}));
    // Handle is asked for again after the pack instead of reusing a value saved before it.
    ASSERT_EQ(DbiGetCursorProps(f.table->Handle(), &props), DBIERR_NONE);
    EXPECT_EQ(props.iRecords, 2u);
}

TEST(EngineCalls, FailuresAreDescribedByTheErrorInfo)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"A", "1", false}});
    BookForm f(dir.File("livres.dbf"));
    // The first case needs a table opened for shared use, since packing is refused without
    // exclusive access.
    f.table->SetExclusive(false);
    f.table->Open();
    TTable* t = f.table;
    hDBIDb db = nullptr;
    const struct {
        const char* what;
        std::function<DBIResult()> call;
        DBIResult want;
        const char* context;
    } cases[] = {
        {"shared pack", [&] { return DbiPackTable(t->DBHandle(), t->Handle(), nullptr, nullptr, true); },
         DBIERR_NEEDEXCLACCESS, "must be open for exclusive use"},
        {"no cursor", [] { return DbiGetCursorProps(nullptr, nullptr); }, DBIERR_INVALIDHNDL, "No open table"},
        {"alias", [&] { return DbiOpenDatabase("BIBLIO", "STANDARD", dbiREADWRITE, dbiOPENEXCL, nullptr, 0, nullptr, nullptr, &db); },
         DBIERR_UNKNOWNDB, "No database is named BIBLIO"},
        {"db type", [&] { return DbiOpenDatabase(nullptr, "SQL", dbiREADWRITE, dbiOPENEXCL, nullptr, 0, nullptr, nullptr, &db); },
         DBIERR_INVALIDDBSPEC, "Unknown database type SQL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), c.want) << c.what;
        DBIErrInfo info;
        // Must directly follow the failing call, because it describes the most recent error. The
        // text it gives has to match what DbiGetErrorString returns for the same code.
        DbiGetErrorInfo(false, &info);
        EXPECT_EQ(info.iError, c.want) << c.what;
        DBIMSG text;
        DbiGetErrorString(c.want, text);
        EXPECT_STREQ(info.szErrCode, text) << c.what;
        EXPECT_NE(std::string(info.szContext1).find(c.context), std::string::npos) << c.what << ": " << info.szContext1;
        EXPECT_STREQ(info.szContext2, "");
    }
}

TEST(EngineCalls, RestructureWithPackOnAStandardDatabase)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {{"A", "1", true}, {"B", "2", false}});
    hDBIDb db = nullptr;
    ASSERT_EQ(DbiOpenDatabase(nullptr, "STANDARD", dbiREADWRITE, dbiOPENEXCL, nullptr, 0, nullptr, nullptr, &db),
              DBIERR_NONE);
    // Sets the directory in which the bare file names below are looked up.
    ASSERT_EQ(DbiSetDirectory(db, dir.Path().c_str()), DBIERR_NONE);
    CRTblDesc desc{};
    DbiCopyText(desc.szTblName, sizeof desc.szTblName, "livres.dbf");
    DbiCopyText(desc.szTblType, sizeof desc.szTblType, "DBASE");
    desc.bPack = true;
    EXPECT_EQ(DbiDoRestructure(db, 1, &desc, nullptr, nullptr, nullptr, false), DBIERR_NONE);
    DbiCopyText(desc.szTblName, sizeof desc.szTblName, "absent.dbf");
    EXPECT_EQ(DbiDoRestructure(db, 1, &desc, nullptr, nullptr, nullptr, false), DBIERR_NOSUCHTABLE);
    DbiCopyText(desc.szTblType, sizeof desc.szTblType, "PARADOX");
    // The name is still absent.dbf, yet the error concerns the type, so the table type is checked
    // before the file is looked for.
    EXPECT_EQ(DbiDoRestructure(db, 1, &desc, nullptr, nullptr, nullptr, false), DBIERR_UNKNOWNTBLTYPE);
    EXPECT_EQ(DbiSetDirectory(db, dir.File("nowhere").c_str()), DBIERR_INVALIDPARAM);
    EXPECT_EQ(DbiCloseDatabase(&db), DBIERR_NONE);
    EXPECT_EQ(db, nullptr);
    // The first close set the handle to null, so closing twice is reported as an invalid handle.
    EXPECT_EQ(DbiCloseDatabase(&db), DBIERR_INVALIDHNDL);
    BookForm f(dir.File("livres.dbf"));
    f.table->Open();
    EXPECT_EQ(Scan(*f.table, *f.titre), (std::vector<std::string>{"B"}));
}

TEST(EngineCalls, CopiedTextsNeverCutACharacter)
{
    // Room for four bytes and the terminator. The first text has six bytes: "ab" and the first
    // accented letter fill the four, and the second letter is dropped.
    char buf[5];
    DbiCopyText(buf, sizeof buf, "ab\xC3\xA9\xC3\xA8");
    EXPECT_STREQ(buf, "ab\xC3\xA9");
    // Three letters leave one free byte, but the accented letter needs two, so it is left out
    // whole and the result is shorter than the buffer allows.
    DbiCopyText(buf, sizeof buf, "abc\xC3\xA9");
    EXPECT_STREQ(buf, "abc");
    DbiCopyText(buf, sizeof buf, nullptr);
    EXPECT_STREQ(buf, "");
}
