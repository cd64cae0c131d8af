// The key check of a table against its production index: sound pairs of
// every kind of tag pass (before and after a pack), and an index that does
// not hold what a rebuild would give is refused naming the tag.
#include "DbError.h"
#include "DbfTable.h"
#include "IndexCheck.h"
#include "TableCreator.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

using namespace dbase;

namespace {

const std::vector<FieldDef> kFields = {
    {"TITRE", 'C', 10, 0}, {"NUMERO", 'N', 6, 0}, {"PARU", 'D', 8, 0}, {"AUTEUR", 'C', 8, 0}};

struct Row {
    std::string titre, numero, paru, auteur;
    // The default lets rows be written as four texts in braces, for records that are not deleted.
    bool deleted = false;
};

// Writes the table and, when tags are given, its index beside it. Calling it again for the same
// path replaces both, so a test that wants to keep an earlier index has to read its bytes first.
void MakeTable(const std::string& path, const std::vector<TagSpec>& tags, const std::vector<Row>& rows)
{
    TableCreator c(path, kFields, 0x03, tags);
    for (const Row& r : rows)
        c.Append({r.titre, r.numero, r.paru, r.auteur}, r.deleted);
    c.Finish();
}

// Repeated authors and numbers, deleted records, blank dates and numbers.
std::vector<Row> Mixed()
{
    std::vector<Row> rows;
    const char* authors[] = {"Hugo", "Zola", "Sand", "hugo"};
    for (int i = 0; i < 60; ++i) {
        Row r;
        r.titre = "T" + std::to_string((i * 37) % 23);
        r.numero = i % 11 == 0 ? "" : std::to_string((i * 53) % 7 * 50); // 0, 50 ... 300, 100 among them
        // For i = 1 this gives 20110211. The month is a single digit after a 0 and the day lies
        // between 10 and 19, so the text is a valid date.
        r.paru = i % 9 == 0 ? "" : "20" + std::to_string(10 + i % 13) + "0" + std::to_string(1 + i % 9) + "1" + std::to_string(i % 10);
        r.auteur = authors[i % 4];
        // Deletes rows 1, 5, 9 and so on, 15 of the 60. They are exactly the rows of Zola, so a
        // pack also removes one author's key altogether.
        r.deleted = i % 4 == 1;
        rows.push_back(r);
    }
    return rows;
}

// Turns the outcome into one text, so that a single comparison covers the code, the wording and
// the case where nothing is thrown. Exceptions other than DbError pass through and fail the test.
std::string Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return std::to_string(e.Code()) + " " + e.what();
    }
    return "passed";
}

} // namespace

TEST(IndexCheck, SoundPairsPassBeforeAndAfterAPack)
{
    // A tag is marked unique in two places of its header. The first two edits each clear one of
    // them, and the tag must still be read as unique from the other alone.
    enum class Edit { None, OnlyUniqueFlag, OnlyFormatBit, WiderDigitCount };
    const struct {
        const char* what;
        TagSpec tag;
        Edit edit;
    } cases[] = {
        {"character", {"TITRE", "TITRE"}, Edit::None},
        {"numeric", {"NUMERO", "NUMERO"}, Edit::None},
        {"date", {"PARU", "PARU"}, Edit::None},
        {"expression", {"AUTPARU", "UPPER(AUTEUR)+DTOS(PARU)"}, Edit::None},
        {"descending", {"NUMDESC", "NUMERO", "", true}, Edit::None},
        {"condition with a comparison", {"GRANDS", "TITRE", "NUMERO > 100"}, Edit::None},
        {"condition on the deletion flag", {"VIVANTS", "NUMERO", ".NOT. DELETED()"}, Edit::None},
        {"unique by its flag", {"AUTEUR", "AUTEUR", "", false, true}, Edit::OnlyUniqueFlag},
        {"unique by the key format bit", {"AUTEUR", "AUTEUR", "", false, true}, Edit::OnlyFormatBit},
        {"unique descending", {"AUTEUR", "AUTEUR", "", true, true}, Edit::None},
        // Another writer stores 100 with three digits: equal by value.
        {"numeric keys of another digit count", {"NUMERO", "NUMERO"}, Edit::WiderDigitCount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        MakeTable(dir.File("t.dbf"), {c.tag}, Mixed());
        auto mdx = ReadFileBytes(dir.File("t.mdx"));
        // The only tag's header block is at 0x800: byte 8 key format, 23 unique flag.
        if (c.edit == Edit::OnlyUniqueFlag)
            mdx[0x808] &= static_cast<std::uint8_t>(~0x40);
        if (c.edit == Edit::OnlyFormatBit)
            mdx[0x817] = 0;
        if (c.edit == Edit::WiderDigitCount) {
            // The nine bytes not listed are zero, so the comparison below covers a whole 12-byte
            // key and not just its start.
            const std::uint8_t hundred[12] = {0x37, 0x05, 0x10};
            int changed = 0;
            // The search starts behind the tag's header and moves byte by byte, so it needs no
            // knowledge of where entries begin.
            for (std::size_t at = 0xC00; at + 12 <= mdx.size(); ++at)
                if (std::memcmp(mdx.data() + at, hundred, 12) == 0) {
                    mdx[at + 1] = 0x0D;
                    ++changed;
                }
            // Without a match the case would pass without testing anything. Mixed gives the number
            // 100 for i = 4, 18, 25 and a few more.
            ASSERT_GT(changed, 0);
        }
        WriteFileBytes(dir.File("t.mdx"), mdx);
        {
            // The check runs on a table opened for reading. The block closes it again, since the
            // pack below needs the table to itself.
            auto t = DbfTable::Open(dir.File("t.dbf"), false);
            EXPECT_EQ(t->Index().Tags[0].Unique, c.tag.Unique);
            EXPECT_EQ(Message([&] { CheckIndexKeys(*t); }), "passed");
            EXPECT_EQ(Message([&] { t->TagOrder(0); }), "passed");
        }
        auto t = DbfTable::Open(dir.File("t.dbf"), true);
        t->Pack();
        // The 60 rows of Mixed less the 15 deleted ones.
        EXPECT_EQ(t->RecordCount(), 45u);
        EXPECT_EQ(Message([&] { CheckIndexKeys(*t); }), "passed");
        // The pack keeps the tag's key format byte as it was read.
        EXPECT_EQ(ReadFileBytes(dir.File("t.mdx"))[0x808], mdx[0x808]);
        // mdx still holds the bytes from before the pack, with the edit in them, so a tag that was
        // unique by one mark alone must come out with that same mark alone.
        EXPECT_EQ(ReadFileBytes(dir.File("t.mdx"))[0x817], mdx[0x817]);
    }
}

TEST(IndexCheck, RecordsReadInChunksKeepTheirNumbers)
{
    // Records of about 1 KB: the check reads them in several chunks.
    TempDir dir;
    const std::vector<FieldDef> wide = {{"A", 'C', 254, 0}, {"B", 'C', 254, 0}, {"C", 'C', 254, 0},
                                        {"D", 'C', 254, 0}, {"NUMERO", 'N', 6, 0}};
    {
        TableCreator c(dir.File("t.dbf"), wide, 0x03, {{"NUMERO", "NUMERO"}, {"A", "LEFT(A,20)"}});
        // 7 and 2500 have no common factor, so each number from 0 to 2499 occurs once, in an order
        // unlike that of the records. A record number that started again with a new chunk would
        // therefore show as a mismatch. The text tag adds many equal keys, 97 values for 2500
        // records.
        for (int i = 0; i < 2500; ++i)
            c.Append({"a" + std::to_string(i % 97), "b", "c", "d", std::to_string((i * 7) % 2500)});
        c.Finish();
    }
    auto t = DbfTable::Open(dir.File("t.dbf"), false);
    EXPECT_EQ(Message([&] { CheckIndexKeys(*t); }), "passed");
}

TEST(IndexCheck, AnIndexThatDoesNotMatchItsTableIsRefusedNamingTheTag)
{
    // Titles A..F, numbers 1..6; tag NUMERO first, TITRE second.
    const std::vector<TagSpec> tags = {{"NUMERO", "NUMERO"}, {"TITRE", "TITRE"}};
    // The step changes the numbers and nothing else: rows(1) gives 1 to 6 and rows(10) gives 10 to
    // 60, with the same titles and the same record count.
    auto rows = [](int numberStep) {
        std::vector<Row> r;
        for (int i = 0; i < 6; ++i)
            r.push_back({std::string(1, char('A' + i)), std::to_string((i + 1) * numberStep), "20240315", "X"});
        return r;
    };
    enum class Change { OlderIndex, OtherTable, Appended, Swapped };
    const struct {
        const char* what;
        Change change;
        // Tags are compared in file order, so NUMERO is named unless it matches. With entries 2
        // and 3 swapped, position 2 holds record 3, and the message names the record found in the
        // index.
        const char* message;
    } cases[] = {
        // Record 5 retitled after the index was written: same records, one key differs.
        {"older index of the same table", Change::OlderIndex, "tag TITRE does not match the table at key 5 (record 5)"},
        {"index of another table", Change::OtherTable, "tag NUMERO does not match the table at key 1 (record 1)"},
        {"record appended behind the index", Change::Appended, "tag NUMERO holds 6 keys where the table gives 7"},
        {"keys in the wrong order", Change::Swapped, "tag NUMERO does not match the table at key 2 (record 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        MakeTable(dir.File("t.dbf"), tags, rows(1));
        switch (c.change) {
        case Change::OlderIndex: {
            // The index is saved before the table is written anew with "EE" in record 5, then put
            // back over the new one. "EE" still sorts between D and F, so the order stays right
            // and only the key differs.
            const auto mdx = ReadFileBytes(dir.File("t.mdx"));
            auto changed = rows(1);
            changed[4].titre = "EE";
            MakeTable(dir.File("t.dbf"), tags, changed);
            WriteFileBytes(dir.File("t.mdx"), mdx);
            break;
        }
        case Change::OtherTable: {
            TempDir other;
            // The other table has as many records, so a count alone could not tell the two apart;
            // the first key, 10 instead of 1, does.
            MakeTable(other.File("t.dbf"), tags, rows(10));
            WriteFileBytes(dir.File("t.mdx"), ReadFileBytes(other.File("t.mdx")));
            break;
        }
        case Change::Appended: {
            // Over the end mark: one more record, then the mark again.
            auto dbf = ReadFileBytes(dir.File("t.dbf"));
            const auto fields = MakeDbfHeader(kFields, 3).Fields;
            std::string rec = " ";
            const char* values[] = {"G", "99", "20240315", "X"};
            for (std::size_t i = 0; i < fields.size(); ++i)
                rec += FormatFieldValue(fields[i], values[i]);
            dbf.pop_back();
            dbf.insert(dbf.end(), rec.begin(), rec.end());
            dbf.push_back(kEndOfFile);
            PutU32(dbf.data() + 4, 7);
            WriteFileBytes(dir.File("t.dbf"), dbf);
            break;
        }
        case Change::Swapped: {
            // The NUMERO tag's root is its only leaf; entries of 16 bytes.
            auto mdx = ReadFileBytes(dir.File("t.mdx"));
            const std::size_t leaf = std::size_t(GetU32(mdx.data() + 0x800)) * 512;
            // Swaps the second and third entries whole, record number and key together, so each
            // entry is right in itself and only the order is wrong.
            std::swap_ranges(mdx.begin() + std::ptrdiff_t(leaf + 8 + 16), mdx.begin() + std::ptrdiff_t(leaf + 8 + 32),
                             mdx.begin() + std::ptrdiff_t(leaf + 8 + 32));
            WriteFileBytes(dir.File("t.mdx"), mdx);
            break;
        }
        }
        // Read before the table is opened, so that the comparison at the end shows that neither
        // opening nor checking wrote to the files.
        const auto dbf = ReadFileBytes(dir.File("t.dbf"));
        const auto mdx = ReadFileBytes(dir.File("t.mdx"));
        auto t = DbfTable::Open(dir.File("t.dbf"), false);
        const std::string message = Message([&] { CheckIndexKeys(*t); });
        EXPECT_EQ(message, std::to_string(rc::IndexDamaged) + " Index file " + dir.File("t.mdx") + " is damaged: " +
                               c.message);
        EXPECT_EQ(ReadFileBytes(dir.File("t.dbf")), dbf);
        EXPECT_EQ(ReadFileBytes(dir.File("t.mdx")), mdx);
    }
}

TEST(IndexCheck, TablesWithoutTheirIndex)
{
    TempDir dir;
    MakeTable(dir.File("plain.dbf"), {}, {{"A", "1", "", ""}});
    auto plain = DbfTable::Open(dir.File("plain.dbf"), false);
    EXPECT_EQ(Message([&] { CheckIndexKeys(*plain); }), "passed");

    // The header says there is an index, and there is none.
    MakeTable(dir.File("t.dbf"), {{"TITRE", "TITRE"}}, {{"A", "1", "", ""}});
    ASSERT_EQ(::unlink(dir.File("t.mdx").c_str()), 0);
    // Opening has to succeed without the index file; it is the check that reports it missing.
    auto t = DbfTable::Open(dir.File("t.dbf"), false);
    EXPECT_EQ(Message([&] { CheckIndexKeys(*t); }),
              std::to_string(rc::IndexDamaged) + " The production index of table " + dir.File("t.dbf") + " is missing");
}
