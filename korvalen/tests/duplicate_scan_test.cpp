// The duplicate scan on real tables through TTable: the groups of equal keys,
// the order of the questions, what is deleted in one run, where the table
// stands afterwards, and what its data sources hear meanwhile.
#include "DataSource.h"
#include "DatabaseError.h"
#include "DuplicateGroups.h"
#include "DuplicateScan.h"
#include "Field.h"
#include "Table.h"
#include "TableCreator.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>

using namespace dbase;

namespace {

// One table with its three key fields, an identifying field and a data source, opened for
// exclusive use. The form is declared first because the initialisers of the later members take its
// address.
struct Page {
    TComponent form;
    TTable* table = new TTable(&form);
    TStringField* keys[3] = {new TStringField(&form), new TStringField(&form), new TStringField(&form)};
    TField* id = new TField(&form); // not a key: tells the records apart
    TDataSource* source = new TDataSource(&form);

    Page(const std::string& path, const std::string& index, const char* const (&names)[3], const char* idName)
    {
        table->SetTableName(path);
        table->SetTableType(ttDBase);
        table->SetExclusive(true);
        // An empty index name leaves the table in record order, as the document case of the demo
        // base uses it.
        table->SetIndexFieldNames(index);
        for (int i = 0; i < 3; ++i) {
            keys[i]->SetFieldName(names[i]);
            keys[i]->SetDataSet(table);
        }
        id->SetFieldName(idName);
        id->SetDataSet(table);
        source->SetDataSet(table);
        // Opened last, once the table's name, type and index are set and the fields and the source
        // are attached.
        table->Open();
    }

    // The scan keeps a reference to the table and pointers to the fields, so it must not outlive
    // this Page.
    TDuplicateScan Scan() { return TDuplicateScan(*table, {keys[0], keys[1], keys[2]}); }

    // One press of "Supprimer". answers empty: automatic; otherwise the
    // answers to the questions in turn. asked gets the record shown at each.
    std::size_t Run(std::vector<bool> answers = {}, std::vector<std::string>* asked = nullptr)
    {
        TDuplicateScan scan = Scan();
        // With neither answers nor asked, OnDuplicate stays unset and the scan deletes each
        // duplicate without a question.
        if (!answers.empty() || asked)
            scan.OnDuplicate = [&, answers, n = std::size_t(0)]() mutable {
                if (asked)
                    asked->push_back(id->AsString());
                // The index moves on only while answers are left; after the last one each further
                // question gets false, which keeps the record.
                return n < answers.size() && answers[n++];
            };
        return scan.Run();
    }

    std::vector<std::string> Ids()
    {
        // This walk moves the table to its end, so a test that checks where a scan left the table
        // does so before calling it.
        std::vector<std::string> out;
        for (table->First(); !table->Eof(); table->Next())
            out.push_back(id->AsString());
        return out;
    }

    std::string Row() const { return keys[0]->AsString() + "|" + keys[1]->AsString() + "|" + keys[2]->AsString(); }
};

const char* const kBookKeys[3] = {"TITRE", "AUTEUR", "EDITEUR"};

// The number serves both as the index key that sets the table order and as the id by which the
// expected results name a book.
struct Book {
    const char *titre, *auteur, *editeur;
    int numero;
};

// Books written in the reverse of their NUMERO order, so that the walk in
// index order differs from record order.
void MakeBooks(const std::string& path, const std::vector<Book>& books)
{
    TableCreator c(path, {{"TITRE", 'C', 20, 0}, {"AUTEUR", 'C', 12, 0}, {"EDITEUR", 'C', 12, 0}, {"NUMERO", 'N', 6, 0}},
                   0x03, {{"NUMERO", "NUMERO"}});
    // Books 1, 2, 3 are appended as 3, 2, 1, so a scan that ignored the index would keep book 3
    // instead of book 1.
    for (auto b = books.rbegin(); b != books.rend(); ++b)
        c.Append({b->titre, b->auteur, b->editeur, std::to_string(b->numero)});
    c.Finish();
}

using Ids = std::vector<std::string>;

// Three equal books, then a different one: the smallest set in which a duplicate can itself have a
// later equal.
const Book kTriple[] = {{"A", "x", "y", 1}, {"A", "x", "y", 2}, {"A", "x", "y", 3}, {"B", "x", "y", 4}};

} // namespace

TEST(DuplicateGroups, PairsByTheEarlierRecordThenTheLater)
{
    using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
    // For a, b, a, a, b the groups are records 0, 2, 3 and records 1, 4. When all are kept, record
    // 2 still meets 3, which gives the fourth pair; when each is removed, 2 is gone before its
    // turn, so that pair disappears.
    const struct {
        const char* what;
        std::vector<std::string> keys;
        bool removeAll;
        std::size_t firstCount;
        Pairs pairs;
    } cases[] = {
        {"kept: every equal pair", {"a", "b", "a", "a", "b"}, false, SIZE_MAX, {{0, 2}, {0, 3}, {1, 4}, {2, 3}}},
        {"removed: only the first of each group compares", {"a", "b", "a", "a", "b"}, true, SIZE_MAX,
         {{0, 2}, {0, 3}, {1, 4}}},
        {"only the first record", {"a", "b", "a", "a", "b"}, false, 1, {{0, 2}, {0, 3}}},
        {"no equal keys", {"a", "b", "c"}, true, SIZE_MAX, {}},
        {"empty keys are equal", {"", "x", ""}, true, SIZE_MAX, {{0, 2}}},
        {"no records", {}, true, SIZE_MAX, {}},
    };
    for (const auto& c : cases) {
        DuplicateGroups g;
        std::vector<bool> seen;
        for (const std::string& k : c.keys)
            seen.push_back(g.Add(k));
        Pairs got;
        // The returned flag plays the part of the deletion, so the order of the pairs is checked
        // without a table.
        g.Walk([&](std::size_t r, std::size_t s) {
            got.emplace_back(r, s);
            return c.removeAll;
        }, c.firstCount);
        EXPECT_EQ(got, c.pairs) << c.what;
        // Add tells a repeated key from a new one.
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            EXPECT_EQ(seen[i], std::find(c.keys.begin(), c.keys.begin() + long(i), c.keys[i]) != c.keys.begin() + long(i))
                << c.what << " " << i;
    }
}

TEST(DuplicateScan, OneAutomaticRunKeepsTheFirstOfEachGroup)
{
    // The scan's key puts each text's length before the text. All-blank keys therefore give three
    // zero bytes, equal for books 1 and 3, while "B" with two blanks gives 1, 'B', 0, 0 and stands
    // apart.
    const struct {
        const char* what;
        std::vector<Book> books; // in NUMERO order
        Ids after;
    } cases[] = {
        {"three equal in a row, then another", {std::begin(kTriple), std::end(kTriple)}, {"1", "4"}},
        {"four equal", {{"A", "x", "y", 1}, {"A", "x", "y", 2}, {"A", "x", "y", 3}, {"A", "x", "y", 4}}, {"1"}},
        {"two pairs in a row", {{"A", "x", "y", 1}, {"A", "x", "y", 2}, {"B", "x", "y", 3}, {"B", "x", "y", 4}},
         {"1", "3"}},
        {"interleaved", {{"A", "x", "y", 1}, {"B", "x", "y", 2}, {"A", "x", "y", 3}, {"B", "x", "y", 4}}, {"1", "2"}},
        {"equal but apart", {{"A", "x", "y", 1}, {"B", "x", "y", 2}, {"A", "x", "y", 3}}, {"1", "2"}},
        {"all-blank keys", {{"", "", "", 1}, {"B", "", "", 2}, {"", "", "", 3}}, {"1", "2"}},
        {"letter case counts", {{"A", "x", "y", 1}, {"a", "x", "y", 2}, {"A", "X", "y", 3}}, {"1", "2", "3"}},
        {"two keys equal, the third not", {{"A", "x", "y", 1}, {"A", "x", "z", 2}}, {"1", "2"}},
        {"blanks inside count, trailing ones not", {{"A B", "x", "y", 1}, {"AB", "x", "y", 2}, {"A B  ", "x", "y", 3}},
         {"1", "2"}},
        {"the last record a duplicate", {{"A", "x", "y", 1}, {"A", "x", "y", 2}}, {"1"}},
        {"one record", {{"A", "x", "y", 1}}, {"1"}},
        {"empty table", {}, {}},
    };
    for (const auto& c : cases) {
        // Each case gets a directory and a table of its own, because the run deletes records.
        TempDir dir;
        MakeBooks(dir.File("livres.dbf"), c.books);
        Page p(dir.File("livres.dbf"), "NUMERO", kBookKeys, "NUMERO");
        // The return value must match the records lost: four equal books with one left give 3, the
        // empty table gives 0.
        EXPECT_EQ(p.Run(), c.books.size() - c.after.size()) << c.what;
        // The command ends at the table's end, its last record current.
        EXPECT_TRUE(p.table->Eof()) << c.what;
        // Read before Ids moves the table. On the empty table there is no current record and the
        // field's text is empty.
        EXPECT_EQ(p.id->AsString(), c.after.empty() ? "" : c.after.back()) << c.what;
        EXPECT_EQ(p.Ids(), c.after) << c.what;
        // Nothing is left for a second run.
        EXPECT_EQ(p.Run(), 0u) << c.what;
        EXPECT_EQ(p.Ids(), c.after) << c.what;
    }
}

// The answers decide which records still stand, and so which questions follow; both the sequence
// asked and the records left are compared.
TEST(DuplicateScan, ManualModeAsksInTheOrderOfTheComparison)
{
    // With No every time, book 1 meets 2 and 3, then book 2 meets 3 again. With Yes then No, book
    // 2 is gone and asks nothing, so 3 comes up once. With No then Yes, book 3 is gone when book 2
    // looks for it.
    const struct {
        const char* what;
        std::vector<Book> books;
        std::vector<bool> answers;
        Ids asked, after;
    } cases[] = {
        {"No every time: three questions for three equal records", {std::begin(kTriple), std::end(kTriple)},
         {false, false, false}, {"2", "3", "3"}, {"1", "2", "3", "4"}},
        {"Yes every time", {std::begin(kTriple), std::end(kTriple)}, {true, true}, {"2", "3"}, {"1", "4"}},
        {"Yes, then No", {std::begin(kTriple), std::end(kTriple)}, {true, false}, {"2", "3"}, {"1", "3", "4"}},
        {"No, then Yes", {std::begin(kTriple), std::end(kTriple)}, {false, true}, {"2", "3"}, {"1", "2", "4"}},
        // A's pair first, since A1 comes before B1, though B2 comes before A2.
        {"groups in the order of their first records",
         {{"A", "x", "y", 1}, {"B", "x", "y", 2}, {"B", "x", "y", 3}, {"A", "x", "y", 4}},
         {false, true}, {"4", "3"}, {"1", "2", "4"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        MakeBooks(dir.File("livres.dbf"), c.books);
        Page p(dir.File("livres.dbf"), "NUMERO", kBookKeys, "NUMERO");
        Ids asked;
        // The count returned is not looked at here; the remaining ids below show which deletions
        // took place.
        p.Run(c.answers, &asked);
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(p.Ids(), c.after) << c.what;
    }
}

// Only the records from the current one on are read, so an equal record before it is neither met
// nor deleted.
TEST(DuplicateScan, FromTheCurrentRecordOnlyItsLaterEquals)
{
    // The books are A1, A2, B3, A4. Started on A2, the scan deletes A4 and leaves A1 alone;
    // started on A4, the last record, it finds nothing.
    const struct {
        int start; // records to move on from the first
        Ids after;
        const char* current;
    } cases[] = {
        {0, {"1", "3"}, "1"}, // A1 takes A2 and A4, though A4 follows a deleted one
        {1, {"1", "2", "3"}, "2"},
        {3, {"1", "2", "3", "4"}, "4"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        MakeBooks(dir.File("livres.dbf"), {{"A", "x", "y", 1}, {"A", "x", "y", 2}, {"B", "x", "y", 3}, {"A", "x", "y", 4}});
        Page p(dir.File("livres.dbf"), "NUMERO", kBookKeys, "NUMERO");
        for (int i = 0; i < c.start; ++i)
            p.table->Next();
        p.Scan().RunFromCurrent();
        EXPECT_EQ(p.id->AsString(), c.current) << c.start;
        // Reading the keys runs the table to its end, so this holds only because the scan goes
        // back to its bookmark afterwards, even when it started on the last record.
        EXPECT_FALSE(p.table->Eof()) << c.start;
        EXPECT_EQ(p.Ids(), c.after) << c.start;
    }
}

TEST(DuplicateScan, DataSourcesHearOnlyTheEndProgressComesFromTheScan)
{
    TempDir dir;
    std::vector<Book> books;
    // Multiples of 3 give 100 "Double", the rest 200 "Unique". The first of each, books 3 and 1,
    // stay, so 99 + 199 = 298 are deleted.
    for (int i = 1; i <= 300; ++i)
        books.push_back({i % 3 == 0 ? "Double" : "Unique", "x", "y", i});
    MakeBooks(dir.File("livres.dbf"), books);
    Page p(dir.File("livres.dbf"), "NUMERO", kBookKeys, "NUMERO");
    int changes = 0;
    // Attached after the table was opened, so the count covers the scan alone.
    p.source->OnDataChange = [&] { ++changes; };
    TDuplicateScan scan = p.Scan();
    std::vector<std::string> progress;
    // No elapsed time is below zero, so no progress call is held back and the calls can be counted
    // exactly.
    scan.ProgressInterval = std::chrono::milliseconds(0);
    scan.OnProgress = [&] { progress.push_back(p.id->AsString()); };
    // "Unique" and "Double" are each one group: all but two records go.
    EXPECT_EQ(scan.Run(), 298u);
    // The moves and deletions happen with the controls disabled; the one change comes when they
    // are enabled again.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(p.table->ControlsDisabled());
    // Each record read, then each deleted one.
    ASSERT_EQ(progress.size(), 300u + 298u);
    // Progress is reported before the move to the next record, so the first call stands on book 1
    // and the 300th on book 300.
    EXPECT_EQ(progress[0], "1");
    EXPECT_EQ(progress[299], "300");
    EXPECT_EQ(p.Ids(), (Ids{"1", "3"}));
}

// Both entry points disable the controls before they touch the records, so the exception passes
// through the guard that enables them again.
TEST(DuplicateScan, AClosedTableFailsAtOnce)
{
    TempDir dir;
    MakeBooks(dir.File("livres.dbf"), {std::begin(kTriple), std::end(kTriple)});
    Page p(dir.File("livres.dbf"), "NUMERO", kBookKeys, "NUMERO");
    p.table->Close();
    for (int from = 0; from < 2; ++from) {
        TDuplicateScan scan = p.Scan();
        try {
            from ? scan.RunFromCurrent() : scan.Run();
            // Reached only when no exception came; the loop then goes on with the other entry
            // point.
            ADD_FAILURE() << from;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Cannot perform this operation on a closed table: " + dir.File("livres.dbf"));
        }
        // A count left unbalanced by the exception would keep the data sources silent for good.
        EXPECT_FALSE(p.table->ControlsDisabled());
    }
}

TEST(DuplicateScan, DemoBaseLosesEveryPlantedDuplicateInOneRun)
{
    TempDir dir;
    // The table files come from a separate program; a nonzero exit status ends the test here, as
    // there would be nothing to open.
    ASSERT_EQ(std::system((std::string(MAKE_DEMO_BASE) + " " + dir.Path() + " > /dev/null").c_str()), 0);
    // An empty id means that records are told apart by record number. The two sets name only the
    // planted records; the others are covered by the comparison of the whole order.
    const struct {
        const char* file;
        const char* index;
        const char* keys[3];
        const char* id;
        std::set<std::string> deleted, kept; // among the planted ones
    } cases[] = {
        // Books by NUMERO: a triple 2001-2003, apart 1500/2500, letter case
        // 2510, blanks 3000/3005, a different publisher 2700/2701.
        {"livres.dbf", "NUMERO", {"TITRE", "AUTEUR", "EDITEUR"}, "NUMERO",
         {"2002", "2003", "2500", "3005"}, {"1500", "2001", "2510", "3000", "2700", "2701"}},
        // Documents in record order (ids are record numbers): a triple
        // 13-15, apart 31/191, letter case 121, blanks 71, 72 and 201.
        {"document.dbf", "", {"SUJET", "DOCUMENT", "NUMERO"}, "",
         {"14", "15", "191", "72", "201"}, {"13", "31", "121", "71"}},
    };
    for (const auto& c : cases) {
        // The id field needs an existing column even when record numbers are used, so the first
        // key column is given and its text is not read as an id.
        Page p(dir.File(c.file), c.index, c.keys, *c.id ? c.id : c.keys[0]);
        // Record numbers serve as ids across the run because a dBase deletion marks the record and
        // does not renumber those after it.
        auto id = [&] { return *c.id ? p.id->AsString() : std::to_string(p.table->RecNo()); };
        // What must stay: the first record of each key, in table order.
        std::vector<std::string> want;
        std::set<std::string> rows;
        // The expected survivors come from a plain set of whole rows, independent of the scan's
        // own grouping: insert reports true only for the first record of each row text.
        for (p.table->First(); !p.table->Eof(); p.table->Next())
            if (rows.insert(p.Row()).second)
                want.push_back(id());
        p.Run();
        std::vector<std::string> got;
        for (p.table->First(); !p.table->Eof(); p.table->Next())
            got.push_back(id());
        EXPECT_EQ(got, want) << c.file;
        const std::set<std::string> have(got.begin(), got.end());
        // The comparison above would also hold for a base without duplicates; these named records
        // make sure that the planted ones were there to be told apart.
        for (const std::string& d : c.deleted)
            EXPECT_EQ(have.count(d), 0u) << c.file << ": " << d;
        for (const std::string& k : c.kept)
            EXPECT_EQ(have.count(k), 1u) << c.file << ": " << k;
        EXPECT_EQ(p.Run(), 0u) << c.file;
    }
}
