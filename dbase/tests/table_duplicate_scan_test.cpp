// The duplicate remover's walk, driven through TTable as the window drives
// it: from the first record, each record's three keys compared with every
// later record, equal ones deleted, then back to the record by its bookmark.
#include "Field.h"
#include "Table.h"
#include "TableCreator.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>

using namespace dbase;

namespace {

struct Page {
    TComponent form;
    TTable* table = new TTable(&form);
    TStringField* keys[3] = {new TStringField(&form), new TStringField(&form), new TStringField(&form)};
    TField* id = new TField(&form); // not a key: tells the records apart

    Page(const std::string& path, const std::string& index, const char* const (&names)[3], const char* idName)
    {
        table->SetTableName(path);
        table->SetTableType(ttDBase);
        table->SetExclusive(true);
        table->SetIndexFieldNames(index);
        for (int i = 0; i < 3; ++i) {
            keys[i]->SetFieldName(names[i]);
            keys[i]->SetDataSet(table);
        }
        id->SetFieldName(idName);
        id->SetDataSet(table);
        table->Open();
    }

    // One press of "Supprimer". ask == nullptr: automatic; otherwise the
    // answer to each question. Returns the number of questions asked.
    int Run(const std::function<bool()>& ask = nullptr)
    {
        int questions = 0;
        TTable& t = *table;
        for (t.First(); !t.Eof(); t.Next()) {
            const std::string k1 = keys[0]->AsString(), k2 = keys[1]->AsString(), k3 = keys[2]->AsString();
            TBookmark mark = t.GetBookmark();
            t.Next();
            while (!t.Eof()) {
                if (keys[0]->AsString() == k1 && keys[1]->AsString() == k2 && keys[2]->AsString() == k3) {
                    if (!ask) {
                        t.Delete();
                    } else {
                        ++questions;
                        if (ask())
                            t.Delete();
                    }
                }
                t.Next();
            }
            t.GotoBookmark(mark);
            t.FreeBookmark(mark);
        }
        return questions;
    }

    std::vector<std::string> Ids()
    {
        std::vector<std::string> out;
        for (table->First(); !table->Eof(); table->Next())
            out.push_back(id->AsString());
        return out;
    }

    std::string Row() const { return keys[0]->AsString() + "|" + keys[1]->AsString() + "|" + keys[2]->AsString(); }
};

const char* const kBookKeys[3] = {"TITRE", "AUTEUR", "EDITEUR"};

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
    for (auto b = books.rbegin(); b != books.rend(); ++b)
        c.Append({b->titre, b->auteur, b->editeur, std::to_string(b->numero)});
    c.Finish();
}

using Ids = std::vector<std::string>;

// Array model of one run: after a deletion the following record is passed
// over; a deleted last record ends the inner walk.
std::vector<bool> ModelRun(const std::vector<std::string>& rows, std::vector<bool> alive)
{
    const std::size_t n = rows.size();
    auto next = [&](std::size_t p) {
        for (++p; p < n && !alive[p]; ++p) {
        }
        return p;
    };
    std::size_t i = 0;
    while (i < n && !alive[i])
        ++i;
    for (; i < n; i = next(i))
        for (std::size_t j = next(i); j < n;) {
            if (rows[j] == rows[i]) {
                alive[j] = false;
                const std::size_t f = next(j);
                j = f < n ? next(f) : n;
            } else {
                j = next(j);
            }
        }
    return alive;
}

} // namespace

TEST(DuplicateScan, EdgeCasesInAutomaticMode)
{
    const struct {
        const char* what;
        std::vector<Book> books; // in NUMERO order
        Ids afterFirst, afterSecond;
    } cases[] = {
        {"three equal in a row, then another",
         {{"A", "x", "y", 1}, {"A", "x", "y", 2}, {"A", "x", "y", 3}, {"B", "x", "y", 4}},
         {"1", "3", "4"},
         {"1", "4"}},
        {"equal but apart", {{"A", "x", "y", 1}, {"B", "x", "y", 2}, {"A", "x", "y", 3}}, {"1", "2"}, {"1", "2"}},
        {"all-blank keys", {{"", "", "", 1}, {"B", "", "", 2}, {"", "", "", 3}}, {"1", "2"}, {"1", "2"}},
        {"letter case counts", {{"A", "x", "y", 1}, {"a", "x", "y", 2}, {"A", "X", "y", 3}}, {"1", "2", "3"},
         {"1", "2", "3"}},
        {"two keys equal, the third not", {{"A", "x", "y", 1}, {"A", "x", "z", 2}}, {"1", "2"}, {"1", "2"}},
        {"the last record a duplicate", {{"A", "x", "y", 1}, {"A", "x", "y", 2}}, {"1"}, {"1"}},
        {"four equal", {{"A", "x", "y", 1}, {"A", "x", "y", 2}, {"A", "x", "y", 3}, {"A", "x", "y", 4}}, {"1", "3"},
         {"1"}},
        {"one record", {{"A", "x", "y", 1}}, {"1"}, {"1"}},
        {"empty table", {}, {}, {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        MakeBooks(dir.File("livres.dbf"), c.books);
        Page p(dir.File("livres.dbf"), "NUMERO", kBookKeys, "NUMERO");
        EXPECT_EQ(p.Run(), 0) << c.what;
        // The command ends at the table's end, its last record current.
        EXPECT_TRUE(p.table->Eof()) << c.what;
        EXPECT_EQ(p.id->AsString(), c.afterFirst.empty() ? "" : c.afterFirst.back()) << c.what;
        EXPECT_EQ(p.Ids(), c.afterFirst) << c.what;
        p.Run();
        EXPECT_EQ(p.Ids(), c.afterSecond) << c.what;
    }
}

TEST(DuplicateScan, ManualModeAsksOncePerEqualPair)
{
    const struct {
        const char* what;
        bool answer;
        int questions;
        Ids after;
    } cases[] = {
        {"No every time", false, 3, {"1", "2", "3", "4"}},
        {"Yes every time", true, 1, {"1", "3", "4"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        MakeBooks(dir.File("livres.dbf"), {{"A", "x", "y", 1}, {"A", "x", "y", 2}, {"A", "x", "y", 3}, {"B", "x", "y", 4}});
        Page p(dir.File("livres.dbf"), "NUMERO", kBookKeys, "NUMERO");
        EXPECT_EQ(p.Run([&] { return c.answer; }), c.questions) << c.what;
        EXPECT_EQ(p.Ids(), c.after) << c.what;
    }
}

TEST(DuplicateScan, DemoBaseLosesThePlantedDuplicatesOnly)
{
    TempDir dir;
    ASSERT_EQ(std::system((std::string(MAKE_DEMO_BASE) + " " + dir.Path() + " > /dev/null").c_str()), 0);
    const struct {
        const char* file;
        const char* index;
        const char* keys[3];
        const char* id;
        // Ids deleted by the first run among the planted ones, and kept.
        std::set<std::string> deleted, kept;
        // Deleted by the second run.
        std::set<std::string> deletedSecond;
    } cases[] = {
        // Books by NUMERO: a triple 2001-2003, apart 1500/2500, letter case
        // 2510, blanks 3000/3005, a different publisher 2700/2701.
        {"livres.dbf", "NUMERO", {"TITRE", "AUTEUR", "EDITEUR"}, "NUMERO",
         {"2002", "2500", "3005"}, {"1500", "2001", "2003", "2510", "3000", "2700", "2701"}, {"2003"}},
        // Documents in record order (ids are record numbers): a triple
        // 13-15, apart 31/191, letter case 121, blanks 71, 72 and 201.
        {"document.dbf", "", {"SUJET", "DOCUMENT", "NUMERO"}, "",
         {"14", "191", "72", "201"}, {"13", "15", "31", "121", "71"}, {"15"}},
    };
    for (const auto& c : cases) {
        Page p(dir.File(c.file), c.index, c.keys, *c.id ? c.id : c.keys[0]);
        auto id = [&] { return *c.id ? p.id->AsString() : std::to_string(p.table->RecNo()); };
        std::vector<std::string> rows, ids;
        for (p.table->First(); !p.table->Eof(); p.table->Next()) {
            rows.push_back(p.Row());
            ids.push_back(id());
        }
        std::vector<bool> alive(rows.size(), true);
        for (int run = 0; run < 2; ++run) {
            alive = ModelRun(rows, alive);
            p.Run();
            std::vector<std::string> want, got;
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (alive[i])
                    want.push_back(ids[i]);
            for (p.table->First(); !p.table->Eof(); p.table->Next())
                got.push_back(id());
            EXPECT_EQ(got, want) << c.file << " run " << run + 1;
            const std::set<std::string> have(got.begin(), got.end());
            for (const std::string& d : run == 0 ? c.deleted : c.deletedSecond)
                EXPECT_EQ(have.count(d), 0u) << c.file << " run " << run + 1 << ": " << d;
            if (run == 0) {
                for (const std::string& k : c.kept)
                    EXPECT_EQ(have.count(k), 1u) << c.file << ": " << k;
            }
        }
    }
}
