// Production index: key expressions, tag order against a sort of the keys,
// tag lookup for field names, and damaged index files.
#include "DbError.h"
#include "DbfTable.h"
#include "IndexKey.h"
#include "KeyExpression.h"
#include "TableCreator.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <cstring>
#include <functional>

using namespace dbase;

namespace {

// As raw bytes a record is the deletion flag followed by 20 + 12 + 8 + 8 + 1 bytes, 50 in all, so
// NUMERO starts at offset 33. DamagedValuesStillGiveKeys patches records at that offset, and the
// Append calls pass their values in this order, so a changed width or order here has to be
// followed there.
const std::vector<FieldDef> kFields = {
    {"TITRE", 'C', 20, 0}, {"AUTEUR", 'C', 12, 0}, {"NUMERO", 'N', 8, 2}, {"PARU", 'D', 8, 0}, {"PRET", 'L', 1, 0},
};

// Values go to fields by position, and a field without a value is formatted from an empty text.
// The leading blank is the flag of a record that is not deleted.
std::vector<std::uint8_t> Record(const std::vector<std::string>& values)
{
    std::string r = " ";
    for (std::size_t i = 0; i < kFields.size(); ++i)
        r += FormatFieldValue(kFields[i], i < values.size() ? values[i] : "");
    DbfHeader h = MakeDbfHeader(kFields, 3);
    (void)h;
    return std::vector<std::uint8_t>(r.begin(), r.end());
}

std::vector<FieldDef> Fields()
{
    return MakeDbfHeader(kFields, 3).Fields;
}

std::string CharKey(const std::string& expr, const std::vector<std::string>& values)
{
    KeyExpression e(expr, Fields(), CodePage::cp1252);
    // The buffer is exactly as long as the key, so the returned text shows its padding too. A
    // width of 0 still gets one byte, which keeps out.data() a usable pointer.
    std::vector<std::uint8_t> out(e.Width() ? e.Width() : 1);
    const auto rec = Record(values);
    EXPECT_TRUE(e.EvaluateKey(rec.data(), out.size(), out.data()));
    return std::string(out.begin(), out.end());
}

} // namespace

TEST(KeyExpressions, CharacterResults)
{
    const std::vector<std::string> rec = {"  Le Petit Prince", "Saint-Ex\xE9", "12.5", "19430406", "T"};
    const struct {
        const char* expr;
        // The width follows from the expression and the field lengths, not from the record's text.
        // TRIM(AUTEUR)+TITRE is 12 + 20 = 32 wide, though the trimmed author has only 9
        // characters: the 3 blanks taken out in the middle come back at the end of the key.
        std::size_t width;
        // Positions count from 1 and include leading blanks, so SUBSTR(TITRE,6,5) skips two
        // blanks, "Le" and a blank to reach "Petit". STR without decimals rounds: 12.5 gives 13,
        // and 7 + 12.5 = 19.5 gives 20.
        std::string key;
    } cases[] = {
        {"TITRE", 20, "  Le Petit Prince   "},
        {"upper(AUTEUR)", 12, "SAINT-EX\xC9   "},
        {"LOWER( AUTEUR )", 12, "saint-ex\xE9   "},
        {"LTRIM(TITRE)", 20, "Le Petit Prince     "},
        {"TRIM(AUTEUR)+TITRE", 32, "Saint-Ex\xE9  Le Petit Prince      "},
        {"RTRIM(AUTEUR)+\"/\"", 13, "Saint-Ex\xE9/   "},
        {"LEFT(AUTEUR,5)", 5, "Saint"},
        {"RIGHT(TITRE,6)", 6, "nce   "},
        {"SUBSTR(TITRE,6,5)", 5, "Petit"},
        {"SUBSTR(AUTEUR,7)", 6, "Ex\xE9   "},
        {"STR(NUMERO)", 10, "        13"},
        {"STR(NUMERO,6,2)", 6, " 12.50"},
        {"DTOS(PARU)", 8, "19430406"},
        {"UPPER(LEFT(AUTEUR,3))+STR(VAL('7')+NUMERO,4)", 7, "SAI  20"},
        {"(AUTEUR)", 12, "Saint-Ex\xE9   "},
    };
    for (const auto& c : cases) {
        KeyExpression e(c.expr, Fields(), CodePage::cp1252);
        EXPECT_EQ(e.Width(), c.width) << c.expr;
        EXPECT_EQ(CharKey(c.expr, rec), c.key) << c.expr;
    }
}

TEST(KeyExpressions, NumericAndDateKeys)
{
    const auto rec = Record({"X", "Y", "-3.50", "20240315", "F"});
    // One buffer serves both key kinds. A numeric key fills 12 bytes and a date key 8, so the date
    // comparison below stops at 8 and ignores what the numeric keys left behind.
    std::uint8_t key[12];
    KeyExpression n("NUMERO", Fields(), CodePage::cp1252);
    ASSERT_TRUE(n.EvaluateKey(rec.data(), 12, key));
    EXPECT_EQ(key[0], 0x35);
    EXPECT_EQ(key[1], 0x89);
    EXPECT_EQ(key[2], 0x35);
    // Checked by value rather than by bytes: -3.5 + 10 = 6.5. This also shows that the sign of the
    // stored number survives the arithmetic.
    KeyExpression sum("NUMERO+VAL(\"10\")", Fields(), CodePage::cp1252);
    ASSERT_TRUE(sum.EvaluateKey(rec.data(), 12, key));
    EXPECT_DOUBLE_EQ(DecodeNumericKey(key), 6.5);
    KeyExpression d("PARU", Fields(), CodePage::cp1252);
    ASSERT_TRUE(d.EvaluateKey(rec.data(), 8, key));
    std::uint8_t want[8];
    EncodeDateKey("20240315", want);
    EXPECT_EQ(std::memcmp(key, want, 8), 0);
    KeyExpression cond("PRET", Fields(), CodePage::cp1252);
    EXPECT_FALSE(cond.EvaluateCondition(rec.data()));
}

TEST(KeyExpressions, DamagedValuesStillGiveKeys)
{
    const auto rec = Record({"X", "Y", "", "2024AB15", "F"});
    auto stored = rec;
    // Written straight into the raw bytes, past FormatFieldValue, at offset 33 where NUMERO
    // starts. The text begins with no digit, so the key must be that of 0.
    std::memcpy(stored.data() + 1 + 20 + 12, "**12.5xx", 8); // a damaged number
    KeyExpression n("NUMERO", Fields(), CodePage::cp1252);
    std::uint8_t key[12], want[12];
    ASSERT_TRUE(n.EvaluateKey(stored.data(), 12, key));
    EncodeNumericKey("0", want);
    EXPECT_EQ(std::memcmp(key, want, 12), 0);
    // Here the number comes first: the leading blanks are skipped, 12.5 is read, and the letters
    // after it are ignored instead of turning the whole value into 0.
    std::memcpy(stored.data() + 1 + 20 + 12, "  12.5xx", 8);
    ASSERT_TRUE(n.EvaluateKey(stored.data(), 12, key));
    EncodeNumericKey("12.5", want);
    EXPECT_EQ(std::memcmp(key, want, 12), 0);
    KeyExpression d("PARU", Fields(), CodePage::cp1252);
    ASSERT_TRUE(d.EvaluateKey(rec.data(), 8, key));
    // A date with letters in it has to share the key of a blank date, so that the record still
    // gets a place in the index.
    EncodeDateKey("        ", want);
    EXPECT_EQ(std::memcmp(key, want, 8), 0);
}

TEST(KeyExpressions, WhatCannotBeEvaluatedIsNamed)
{
    const struct {
        const char* expr;
        const char* why;
    } cases[] = {
        {"SOUNDEX(TITRE)", "unknown function SOUNDEX"},
        {"EDITEUR", "no field named EDITEUR"},
        {"TITRE+NUMERO", "'+' needs two texts or two numbers"},
        {"UPPER(NUMERO)", "wrong argument type to UPPER"},
        {"LEFT(TITRE)", "wrong number of arguments to LEFT"},
        {"TITRE*AUTEUR", "operator '*' is not supported"},
        {"UPPER(TITRE", "')' missing after the arguments of UPPER"},
        {"'abc", "unterminated text"},
        {"", "expression ends too early"},
        {"DTOS(TITRE)", "wrong argument type to DTOS"},
        {"TITRE == 'A'", "operator '==' is not supported"},
    };
    for (const auto& c : cases) {
        try {
            // The constructor alone must throw, before there is any record to evaluate. Wrong
            // types are found this early because the field list tells that TITRE is text and
            // NUMERO a number.
            KeyExpression e(c.expr, Fields(), CodePage::cp1252);
            ADD_FAILURE() << c.expr << " compiled";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Code(), rc::KeyExpression);
            EXPECT_EQ(std::string(e.what()), std::string("Key expression '") + c.expr + "' cannot be evaluated: " + c.why);
        }
    }
}

namespace {

struct Row {
    std::string titre, auteur, numero, paru;
    bool deleted;
};

std::vector<Row> RandomRows(std::size_t n, unsigned seed)
{
    // A fixed seed repeats the same rows on every run. Several draws within one expression may be
    // taken in an order the compiler chooses, so a test should work out its expectation from the
    // rows or the table, not from remembered values.
    std::mt19937 rng(seed);
    // Two draws from 8 words give at most 64 different titles, so a large table is full of equal
    // keys. The words that differ only in case become equal under UPPER but stay apart without it.
    const char* words[] = {"ab", "Ab", "AB", "b", "\xE9t\xE9", "", "zz", "a b"};
    std::vector<Row> rows;
    for (std::size_t i = 0; i < n; ++i) {
        Row r;
        r.titre = std::string(words[rng() % 8]) + words[rng() % 8];
        r.auteur = words[rng() % 8];
        const int v = static_cast<int>(rng() % 2000) - 1000;
        r.numero = rng() % 10 == 0 ? "" : std::to_string(v / 100) + "." + std::to_string(std::abs(v) % 100 / 10) + "0";
        // v / 100 truncates toward zero and loses the sign between -99 and -1. For v = -57 the
        // line above gives "0.50", and the minus is put back here; for v = -257 it is already in
        // "-2.50".
        if (v < 0 && v > -100)
            r.numero = "-" + r.numero;
        // The years run from 2010 to 2024 and the months from 01 to 09, on the 15th, so the text
        // is a valid eight-digit date whenever it is not blank.
        r.paru = rng() % 7 == 0 ? "" : "20" + std::to_string(10 + rng() % 15) + "0" + std::to_string(1 + rng() % 9) + "15";
        r.deleted = rng() % 5 == 0;
        rows.push_back(r);
    }
    return rows;
}

} // namespace

TEST(IndexOrder, EveryTagWalksInTheOrderOfItsSortedKeys)
{
    // Enough records for three-level trees in the longer keys.
    const std::vector<TagSpec> tags = {
        {"TITRE", "TITRE"},
        {"NUMERO", "NUMERO"},
        {"PARU", "PARU"},
        {"UAUT", "UPPER(AUTEUR)+TITRE"},
        {"NUMDESC", "NUMERO", "", true},
        {"AUTUNIQ", "AUTEUR", "", false, true},
        {"PRETS", "TITRE", "PRET"},
    };
    const auto rows = RandomRows(1500, 7);
    TempDir dir;
    {
        TableCreator c(dir.File("t.dbf"), kFields, 0x03, tags);
        // PRET follows the row number: rows 0, 3, 6 and so on get F, which leaves 1000 of the 1500
        // records for the PRETS tag.
        for (std::size_t i = 0; i < rows.size(); ++i)
            c.Append({rows[i].titre, rows[i].auteur, rows[i].numero, rows[i].paru, i % 3 ? "T" : "F"}, rows[i].deleted);
        c.Finish();
    }
    auto t = DbfTable::Open(dir.File("t.dbf"), true);
    ASSERT_EQ(t->Index().Tags.size(), tags.size());
    const auto fields = t->Header().Fields;
    std::vector<std::uint8_t> rec(t->RecordLength());
    for (std::size_t ti = 0; ti < tags.size(); ++ti) {
        // The expression and the condition come from the tag as read back from the file, so the
        // reference also depends on the tag headers having been written correctly.
        const MdxTag& tag = t->Index().Tags[ti];
        KeyExpression e(tag.Expression, fields, CodePage::cp1252);
        std::unique_ptr<KeyExpression> cond;
        if (tag.HasFor)
            cond = std::make_unique<KeyExpression>(tag.ForExpression, fields, CodePage::cp1252);
        // The reference: every record's key, sorted stably by value.
        struct Entry {
            std::vector<std::uint8_t> key;
            std::uint32_t recno;
        };
        std::vector<Entry> want;
        for (std::uint32_t r = 1; r <= t->RecordCount(); ++r) {
            // Deleted records are read and given keys like the others; only the tag's condition
            // leaves a record out.
            t->ReadRecord(r, rec.data());
            if (cond && !cond->EvaluateCondition(rec.data()))
                continue;
            Entry en{std::vector<std::uint8_t>(tag.KeyLength), r};
            ASSERT_TRUE(e.EvaluateKey(rec.data(), tag.KeyLength, en.key.data()));
            want.push_back(en);
        }
        // The entries arrive in record order and the sort is stable, so equal keys stay in
        // ascending record order. That holds for a descending tag too, since its comparison also
        // treats equal keys as equal; sorting ascending and reversing would turn the ties around.
        std::stable_sort(want.begin(), want.end(), [&](const Entry& a, const Entry& b) {
            const int c = CompareKeys(tag.KeyType, a.key.data(), b.key.data(), tag.KeyLength);
            return tag.Descending ? c > 0 : c < 0;
        });
        // Equal keys are neighbours after the sort, and std::unique keeps the first of each run,
        // which is the one with the lowest record number.
        if (tag.Unique)
            want.erase(std::unique(want.begin(), want.end(),
                                   [&](const Entry& a, const Entry& b) {
                                       return CompareKeys(tag.KeyType, a.key.data(), b.key.data(), tag.KeyLength) == 0;
                                   }),
                       want.end());
        std::vector<std::uint32_t> wantOrder;
        for (const Entry& en : want)
            wantOrder.push_back(en.recno);
        EXPECT_EQ(t->TagOrder(static_cast<int>(ti)), wantOrder) << tag.Name;
    }
    // Case does not matter in the field name. TITRE is the key of tags 0 and 6, and the full tag
    // is expected rather than PRETS, which holds just the records its condition selects.
    EXPECT_EQ(t->FindTag({"titre"}), 0);
    EXPECT_EQ(t->FindTag({"NUMERO"}), 1);
    EXPECT_EQ(t->FindTag({"AUTEUR"}), 5); // unique, but the only one
    EXPECT_EQ(t->FindTag({"numero"}), 1); // ascending before descending
    // PRET appears in the condition of a tag but is the key of none, so it finds nothing.
    EXPECT_EQ(t->FindTag({"PRET"}), -1);
    EXPECT_EQ(t->FindTag({"EDITEUR"}), -1);
    // Descriptor byte 31 marks the fields that have a bare-field tag.
    EXPECT_EQ(fields[0].MdxFlag, 1);
    // AUTEUR counts through its unique tag; the expression UPPER(AUTEUR)+TITRE would not be a bare
    // field.
    EXPECT_EQ(fields[1].MdxFlag, 1);
    EXPECT_EQ(fields[2].MdxFlag, 1);
    EXPECT_EQ(fields[3].MdxFlag, 1);
    EXPECT_EQ(fields[4].MdxFlag, 0);
}

TEST(IndexOrder, EmptyTableHasAnEmptyLeaf)
{
    TempDir dir;
    {
        TableCreator c(dir.File("t.dbf"), kFields, 0x03, {{"TITRE", "TITRE"}});
        c.Finish();
    }
    auto t = DbfTable::Open(dir.File("t.dbf"), true);
    EXPECT_TRUE(t->TagOrder(0).empty());
    // The tag's header starts at 0x800 and takes 1024 bytes, and one empty leaf of 1024 follows:
    // 2048 + 1024 + 1024 = 4096. An empty tag still has a root to point to.
    EXPECT_EQ(ReadFileBytes(dir.File("t.mdx")).size(), 8u * 512);
}

namespace {

// A table with a two-level tag, for damaging its index.
void MakeIndexedTable(const TempDir& dir)
{
    TableCreator c(dir.File("t.dbf"), kFields, 0x03, {{"TITRE", "TITRE"}, {"NUMERO", "NUMERO"}});
    // An entry of the TITRE tag is a 4-byte number and a 20-byte key, so a node of 1024 bytes with
    // 8 bytes in front holds 42. The 200 titles therefore need several leaves under a root, which
    // the damage cases rely on.
    for (int i = 0; i < 200; ++i)
        c.Append({std::string("T").append(std::to_string(i)), "A", std::to_string(i)});
    c.Finish();
}

} // namespace

TEST(IndexOrder, DamagedIndexFilesGiveAClearError)
{
    TempDir probe;
    MakeIndexedTable(probe);
    const auto good = ReadFileBytes(probe.File("t.mdx"));
    // Links are page numbers in units of 512 bytes, low byte first. Two of the four bytes are
    // enough for a file this small.
    const std::uint32_t root = good[0x800] | (good[0x801] << 8);
    const std::size_t rootAt = std::size_t(root) * 512;
    const std::uint32_t firstChild = good[rootAt + 8] | (good[rootAt + 9] << 8);
    const struct {
        const char* what;
        // Offsets from 0x800 lie in the header of the TITRE tag. In a node the key count comes
        // first and the entries start at byte 8, each with its page or record number ahead of the
        // key; the second leaf entry is thus at 8 + 24.
        std::size_t offset;
        std::vector<std::uint8_t> bytes; // empty: cut the file at offset
        // A part of the message is enough here. For "record twice" the second entry is renumbered
        // to 1, the record that the first entry, T0, already names.
        const char* message;
    } cases[] = {
        {"short file", 1000, {}, "file too short"},
        {"version", 0, {0x07}, "unknown version byte"},
        {"block size", 22, {0x00, 0x03}, "bad block size"},
        {"tag count", 28, {48, 0}, "too many tags"},
        {"tag header outside", 544, {0xFF, 0xFF, 0, 0}, "header outside the file"},
        {"tag name empty", 548, {0}, "bad tag name"},
        {"key type", 0x809, {'X'}, "unknown key type"},
        {"key length", 0x80C, {0, 0}, "bad key length"},
        {"keys per node", 0x80E, {0xFF, 0x00}, "bad number of keys per node"},
        {"root outside", 0x800, {0x00, 0x10, 0, 0}, "tag TITRE links to a page outside the file"},
        {"node too full", rootAt, {0xFF, 0, 0, 0}, "holds too many keys"},
        {"child outside", rootAt + 8, {0xFF, 0xFF, 0, 0}, "outside the file"},
        {"loop to root", rootAt + 8, {static_cast<std::uint8_t>(root), static_cast<std::uint8_t>(root >> 8), 0, 0},
         "linked twice"},
        {"record beyond", std::size_t(firstChild) * 512 + 8, {0xE8, 0x03, 0, 0}, "names record 1000"},
        {"record twice", std::size_t(firstChild) * 512 + 8 + 24, {1, 0, 0, 0}, "names record 1 twice"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        MakeIndexedTable(dir);
        auto bytes = good;
        if (c.bytes.empty())
            bytes.resize(c.offset);
        else
            std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
        WriteFileBytes(dir.File("t.mdx"), bytes);
        try {
            // Some damage may show on opening and some only when the tag is walked, so both calls
            // share one try block and either may throw.
            auto t = DbfTable::Open(dir.File("t.dbf"), true);
            t->TagOrder(0);
            ADD_FAILURE() << c.what << ": walked";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Code(), rc::IndexDamaged) << c.what;
            const std::string msg = e.what();
            EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << ": " << msg;
            EXPECT_NE(msg.find(dir.File("t.mdx")), std::string::npos) << c.what << ": " << msg;
        }
    }
}

TEST(IndexOrder, EveryOneByteDamageOfTheIndexIsSafe)
{
    TempDir dir;
    MakeIndexedTable(dir);
    const auto good = ReadFileBytes(dir.File("t.mdx"));
    std::mt19937 rng(3);
    for (int round = 0; round < 400; ++round) {
        // Starts from the intact bytes each time, so damage does not pile up over the rounds.
        auto bytes = good;
        for (int k = 0; k < 3; ++k)
            bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
        WriteFileBytes(dir.File("t.mdx"), bytes);
        // A random change may hit a byte that does not matter, so a completed walk and a DbError
        // are both accepted. Any other exception leaves the block and fails the test.
        try {
            auto t = DbfTable::Open(dir.File("t.dbf"), true);
            for (std::size_t tag = 0; tag < t->Index().Tags.size(); ++tag)
                t->TagOrder(static_cast<int>(tag));
        } catch (const DbError&) {
        }
    }
}

TEST(IndexOrder, ADamagedTagIsRefusedWhenBrowsedAndRebuiltByAPack)
{
    // Another program's changes the index did not follow: a root that lost
    // its keys, a record appended (and counted) without a key; and a tag
    // node zeroed on disk. The tags' headers still read.
    TempDir probe;
    MakeIndexedTable(probe);
    const auto goodMdx = ReadFileBytes(probe.File("t.mdx"));
    const auto goodDbf = ReadFileBytes(probe.File("t.dbf"));
    const std::uint32_t root = goodMdx[0x800] | (goodMdx[0x801] << 8);
    const std::uint32_t secondRoot = goodMdx[0xC00] | (goodMdx[0xC01] << 8);
    const struct {
        const char* what;
        std::uint32_t zeroedPage; // 0: none
        bool emptyRoot, appended;
        int tag;
        const char* holds;
    } cases[] = {
        {"root without keys", 0, true, false, 0, "tag TITRE holds 42 keys for 200 records"},
        {"record appended behind the index", 0, false, true, 0, "tag TITRE holds 200 keys for 201 records"},
        {"node of the second tag zeroed", secondRoot, false, false, 1, "tag NUMERO holds 0 keys for 200 records"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto mdx = goodMdx;
        auto dbf = goodDbf;
        // Clearing the count leaves the links in place. An inner node has one child more than it
        // has keys, so with 0 keys the walk still goes down the first link and finds that leaf's
        // 42 keys.
        if (c.emptyRoot)
            std::fill_n(mdx.begin() + std::ptrdiff_t(root) * 512, 4, 0);
        // A node of nothing but zeros reads as a leaf without keys, which is why the walk ends
        // normally and only the comparison with the record count gives it away.
        if (c.zeroedPage)
            std::fill_n(mdx.begin() + std::ptrdiff_t(c.zeroedPage) * 512, 1024, 0);
        std::uint32_t records = 200;
        if (c.appended) {
            // Over the end mark: one more live record, then the mark again.
            const std::uint16_t len = GetU16(dbf.data() + 10);
            dbf.pop_back();
            std::vector<std::uint8_t> rec(len, ' ');
            std::memcpy(rec.data() + 1, "Late", 4);
            dbf.insert(dbf.end(), rec.begin(), rec.end());
            dbf.push_back(kEndOfFile);
            PutU32(dbf.data() + 4, 201);
            records = 201;
        }
        WriteFileBytes(dir.File("t.dbf"), dbf);
        WriteFileBytes(dir.File("t.mdx"), mdx);
        // Outside the try block on purpose: opening has to succeed, as Pack below needs an open
        // table to repair.
        auto t = DbfTable::Open(dir.File("t.dbf"), true);
        // Browsing through the tag is refused, and says what repairs it.
        try {
            t->TagOrder(c.tag);
            ADD_FAILURE() << "went through the tag";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Code(), rc::IndexDamaged);
            EXPECT_EQ(std::string(e.what()), "Index file " + dir.File("t.mdx") + " is damaged: " + c.holds +
                                                 "; compacting the table rebuilds it");
        }
        // Damage to one tag must not block the other. An appended record is missing from both
        // tags, so that case has no intact tag to try.
        if (!c.appended) {
            EXPECT_EQ(t->TagOrder(1 - c.tag).size(), records);
        }
        // The pack rebuilds every tag from its header: each then agrees with
        // the table, key for key.
        for (std::uint32_t r = 1; r <= t->RecordCount(); r += 7)
            t->MarkDeleted(r);
        t->Pack();
        const std::uint32_t live = t->RecordCount();
        // Records 1, 8, 15 and so on were marked, which is the count divided by 7 and rounded up:
        // 29 for 200 as for 201, leaving 171 or 172.
        EXPECT_EQ(live, records - (records + 6) / 7);
        const MdxLayout& L = t->Index();
        std::vector<std::uint8_t> rec(t->RecordLength());
        for (std::size_t tag = 0; tag < L.Tags.size(); ++tag) {
            KeyExpression e(L.Tags[tag].Expression, t->Header().Fields, t->TextCodePage());
            std::vector<std::vector<std::uint8_t>> keys;
            for (std::uint32_t recno : t->TagOrder(static_cast<int>(tag))) {
                t->ReadRecord(recno, rec.data());
                keys.emplace_back(L.Tags[tag].KeyLength);
                e.EvaluateKey(rec.data(), keys.back().size(), keys.back().data());
            }
            // TagOrder refuses a record named twice, so as many keys as live records means that
            // each record is present exactly once.
            EXPECT_EQ(keys.size(), live) << L.Tags[tag].Name;
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
                return CompareKeys(L.Tags[tag].KeyType, a.data(), b.data(), a.size()) < 0;
            })) << L.Tags[tag].Name;
        }
        EXPECT_EQ(DirectoryEntries(dir.Path()), (std::vector<std::string>{"t.dbf", "t.mdx"}));
    }
}

TEST(IndexOrder, TagsThatLeaveRecordsOutByDefinitionAreWalkedWhole)
{
    // A unique tag keeps the first of equal keys, a FOR tag only the records
    // it selects: fewer keys than records is their normal state.
    TempDir dir;
    {
        TableCreator c(dir.File("t.dbf"), kFields, 0x03,
                       {{"AUTEUR", "AUTEUR", "", false, true}, {"PRETS", "TITRE", "PRET"}});
        for (int i = 0; i < 10; ++i)
            c.Append({"T" + std::to_string(i), i % 2 ? "Hugo" : "Zola", "1", "20240315", i < 3 ? "T" : "F"});
        c.Finish();
    }
    auto t = DbfTable::Open(dir.File("t.dbf"), true);
    // Hugo sorts first and occurs first in record 2, Zola in record 1. Two keys for ten records
    // must not be taken for a damaged tag.
    EXPECT_EQ(t->TagOrder(0), (std::vector<std::uint32_t>{2, 1}));
    EXPECT_EQ(t->TagOrder(1), (std::vector<std::uint32_t>{1, 2, 3}));
}
