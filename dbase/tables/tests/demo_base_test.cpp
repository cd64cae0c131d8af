// The demo base: the tables open as the duplicate remover opens them, and
// hold the planted duplicates.
#include "Field.h"
#include "Table.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/wait.h>

namespace {

// Keys reads the first three entries of fields, so the list needs at least three; index may be
// empty, as it is for document.dbf and eleves.dbf.
struct Page {
    const char* file;
    const char* index;
    std::vector<std::pair<const char*, int>> fields;
};

// Rows of the three key texts in table order.
std::vector<std::string> Keys(const std::string& dir, const Page& p)
{
    TComponent form;
    auto* t = new TTable(&form);
    t->SetTableName(dir + "/" + p.file);
    t->SetTableType(ttDBase);
    t->SetExclusive(true);
    t->SetIndexFieldNames(p.index);
    std::vector<TStringField*> fields;
    for (const auto& [name, size] : p.fields) {
        auto* f = new TStringField(&form);
        f->SetFieldName(name);
        f->SetSize(size);
        f->SetDataSet(t);
        fields.push_back(f);
    }
    t->Open();
    std::vector<std::string> rows;
    for (t->First(); !t->Eof(); t->Next())
        rows.push_back(fields[0]->AsString() + "|" + fields[1]->AsString() + "|" + fields[2]->AsString());
    return rows;
}

} // namespace

TEST(DemoBase, TablesOpenLikeThePagesAndHoldThePlantedDuplicates)
{
    TempDir dir;
    // A fatal check, since everything below reads the files this run writes.
    ASSERT_EQ(std::system((std::string(MAKE_DEMO_BASE) + " " + dir.Path() + " > /dev/null").c_str()), 0);
    // The whole listing is compared, so an extra file beside the tables fails the test just as a
    // missing one does.
    EXPECT_EQ(DirectoryEntries(dir.Path()),
              (std::vector<std::string>{"document.dbf", "document.mdx", "eleves.dbf", "eleves.mdx", "lecteurs.dbf",
                                        "lecteurs.mdx", "livres.dbf", "livres.mdx"}));
    const auto books = Keys(dir.Path(), {"livres.dbf", "NUMERO", {{"TITRE", 100}, {"AUTEUR", 30}, {"EDITEUR", 30}}});
    const auto docs = Keys(dir.Path(), {"document.dbf", "", {{"SUJET", 50}, {"DOCUMENT", 5}, {"NUMERO", 10}}});
    const auto pupils = Keys(dir.Path(), {"eleves.dbf", "", {{"NOM", 30}, {"PRENOM", 30}, {"CLASSE", 10}}});
    const auto readers = Keys(dir.Path(), {"lecteurs.dbf", "NUMERO", {{"NOM", 30}, {"PRENOM", 30}, {"VILLE", 30}}});
    EXPECT_GE(books.size(), 300u);
    EXPECT_GE(docs.size(), 200u);
    EXPECT_GE(pupils.size(), 200u);
    EXPECT_GE(readers.size(), 100u);
    // Only books and documents are searched for duplicates; pupils and readers are checked for
    // their row counts alone.
    for (const auto* rows : {&books, &docs}) {
        // Three equal in a row, equal but apart, and all-blank keys.
        bool triple = false, apart = false, blanks = false;
        // Maps each key to the row where it was last seen. For rows A, B, A the third row finds
        // last[A] = 0, and 2 - 0 > 1 sets apart; for A, A the distance is 1 and does not count.
        std::map<std::string, std::size_t> last;
        for (std::size_t i = 0; i < rows->size(); ++i) {
            const std::string& k = (*rows)[i];
            if (i >= 2 && k == (*rows)[i - 1] && k == (*rows)[i - 2])
                triple = true;
            if (last.count(k) && i - last[k] > 1)
                apart = true;
            // Keys joins three empty texts as two bars. A second such row is needed, as one blank
            // row duplicates nothing.
            if (k == "||" && last.count(k))
                blanks = true;
            // Stored after the checks: if done earlier, a single blank row would find itself and
            // set blanks.
            last[k] = i;
        }
        EXPECT_TRUE(triple);
        EXPECT_TRUE(apart);
        EXPECT_TRUE(blanks);
    }
    // Equal but for letter case, with accents decoded from Windows-1252.
    auto has = [](const std::vector<std::string>& rows, const std::string& k) {
        return std::find(rows.begin(), rows.end(), k) != rows.end();
    };
    // The match is exact, so the two spellings must come from two separate rows.
    EXPECT_TRUE(has(books, "Les Misérables|Victor Hugo|Gallimard"));
    EXPECT_TRUE(has(books, "les misérables|victor hugo|gallimard"));
    EXPECT_TRUE(has(docs, "Les châteaux de la Loire|Carte|C-0100"));
    EXPECT_TRUE(has(docs, "LES CHÂTEAUX DE LA LOIRE|Carte|C-0100"));
}

namespace {

// Runs the tool; its exit code, its standard error in err.
int RunTool(const std::string& dir, const std::string& errFile)
{
    // The quotes keep a path with spaces in one argument. The result is a wait status: on Linux,
    // exit code 1 arrives as 256 and is unpacked below, while -1 stands for a run that did not
    // exit normally.
    const int rc = std::system((std::string(MAKE_DEMO_BASE) + " '" + dir + "' > /dev/null 2> '" + errFile + "'").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string Text(const std::string& file)
{
    const auto bytes = ReadFileBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(DemoBase, TheToolCreatesItsDirectoryWhenMissing)
{
    TempDir scratch;
    const std::string err = scratch.File("err.txt");
    // Two levels are missing here, so the parent must be created too, and the last name holds
    // spaces and an accent.
    const std::string dir = scratch.File("nouvelle") + "/base de démonstration";
    ASSERT_EQ(RunTool(dir, err), 0) << Text(err);
    EXPECT_EQ(Text(err), "");
    EXPECT_EQ(DirectoryEntries(dir),
              (std::vector<std::string>{"document.dbf", "document.mdx", "eleves.dbf", "eleves.mdx", "lecteurs.dbf",
                                        "lecteurs.mdx", "livres.dbf", "livres.mdx"}));
    EXPECT_GE(Keys(dir, {"livres.dbf", "NUMERO", {{"TITRE", 100}, {"AUTEUR", 30}, {"EDITEUR", 30}}}).size(), 300u);
    std::filesystem::remove_all(scratch.File("nouvelle"));

    // A directory that cannot be made: a file stands in its way.
    WriteFileBytes(scratch.File("fichier"), {'x'});
    const std::string blocked = scratch.File("fichier") + "/base";
    // The shell truncates the error file on each run, so it then holds this run's message alone.
    EXPECT_EQ(RunTool(blocked, err), 1);
    EXPECT_EQ(Text(err), "make_demo_base: Cannot create directory: " + blocked + " (Not a directory)\n");
}
