// Byte layouts of the table file and the index, against worked examples.
#include "CodePage.h"
#include "DbError.h"
#include "DbfFormat.h"
#include "DbfTable.h"
#include "IndexKey.h"
#include "TableCreator.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dbase;

namespace {

// A fixed date keeps the files the same on any day. It is stored as year - 1900, month and day:
// 2024 gives 124, so the bytes to look for below are 7C 03 0F.
const Date kDate{2024, 3, 15};

// With the delete flag a record takes 1 + 10 + 100 = 111 bytes, the 0x6F in the expected header.
std::vector<FieldDef> LivresFields()
{
    return {{"NUMERO", 'N', 10, 0}, {"TITRE", 'C', 100, 0}};
}

// Bytes are compared as text so that a mismatch prints readable hex. The buffer needs three
// characters at a time: two digits and the closing zero.
std::string Hex(const std::uint8_t* p, std::size_t n)
{
    std::string s;
    char b[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", p[i]);
        if (i)
            s += ' ';
        s += b;
    }
    return s;
}

// Takes ints so that hex values and characters such as 'N' can stand in one list without casts;
// only the low eight bits of a value are kept.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v)
{
    std::vector<std::uint8_t> out;
    for (int x : v)
        out.push_back(static_cast<std::uint8_t>(x));
    return out;
}

// The length check keeps the comparison from reading past a file that came out too short. Its
// ASSERT leaves only this helper, so the calling test goes on.
void ExpectBytesAt(const std::vector<std::uint8_t>& file, std::size_t offset, const std::vector<std::uint8_t>& want)
{
    ASSERT_LE(offset + want.size(), file.size());
    EXPECT_EQ(Hex(file.data() + offset, want.size()), Hex(want.data(), want.size())) << "at offset " << offset;
}

} // namespace

TEST(TableFormat, ThreeBooksWithANumberTagMatchTheWorkedExample)
{
    TempDir dir;
    {
        TableCreator c(dir.File("livres.dbf"), LivresFields(), 0x03, {{"NUMERO", "NUMERO"}}, kDate);
        // Appended out of order on purpose: the table must keep 3, 1, 2 while the index lists 1,
        // 2, 3.
        c.Append({"3", "TROIS"});
        c.Append({"1", "UN"});
        c.Append({"2", "DEUX"});
        c.Finish();
    }
    const auto dbf = ReadFileBytes(dir.File("livres.dbf"));
    // 32 bytes of head, two field descriptors of 32 and the closing 0x0D make 97; three records of
    // 111 and the end byte bring it to 431.
    ASSERT_EQ(dbf.size(), 431u);
    std::vector<std::uint8_t> want(431, 0);
    // Numbers are stored low byte first: 3 records, header length 0x61 = 97, record length 0x6F =
    // 111.
    const std::vector<std::uint8_t> head = Bytes({0x03, 0x7C, 0x03, 0x0F, 3, 0, 0, 0, 0x61, 0, 0x6F, 0});
    std::copy(head.begin(), head.end(), want.begin());
    // Byte 28 says that the table has a production index; byte 29 is the language driver, where
    // 0x03 selects cp1252.
    want[28] = 0x01;
    want[29] = 0x03;
    // Within a descriptor the name is at +0, the type at +11, the length at +16 and the mark for a
    // field with its own tag at +31. Only NUMERO has a tag, so byte 63 is 1 and byte 95, the same
    // place for TITRE, stays zero.
    std::memcpy(&want[32], "NUMERO", 6);
    want[43] = 'N';
    want[48] = 10;
    want[63] = 0x01;
    std::memcpy(&want[64], "TITRE", 5);
    want[75] = 'C';
    want[80] = 100;
    want[96] = 0x0D;
    const char* recs[3][2] = {{"         3", "TROIS"}, {"         1", "UN"}, {"         2", "DEUX"}};
    for (int r = 0; r < 3; ++r) {
        // The blank fill also sets the delete flag at p[0] to 'not deleted'. The number then
        // starts at p + 1, right-aligned in ten characters, and the title at p + 11.
        std::uint8_t* p = &want[97 + 111 * r];
        std::memset(p, ' ', 111);
        std::memcpy(p + 1, recs[r][0], 10);
        std::memcpy(p + 11, recs[r][1], std::strlen(recs[r][1]));
    }
    want[430] = 0x1A;
    EXPECT_EQ(Hex(dbf.data(), dbf.size()), Hex(want.data(), want.size()));

    const auto mdx = ReadFileBytes(dir.File("livres.mdx"));
    ASSERT_EQ(mdx.size(), 4096u);
    // The whole index: every byte the example does not list is zero.
    std::vector<std::uint8_t> idx(4096, 0);
    auto put = [&](std::size_t at, const std::vector<std::uint8_t>& b) { std::copy(b.begin(), b.end(), idx.begin() + at); };
    put(0x00, Bytes({0x02, 0x7C, 0x03, 0x0F, 'L', 'I', 'V', 'R', 'E', 'S'}));
    put(0x10, Bytes({0, 0, 0, 0, 0x02, 0, 0, 0x04, 0x01, 0x30, 0x20, 0, 0x01, 0, 0, 0x1B}));
    // The file's size in blocks of 512 bytes: 8 * 512 = 4096.
    put(0x20, Bytes({0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7C, 0x03, 0x0F, 0}));
    // Tag entries are 32 bytes long from 0x200 on. Entry 0 has no name; its link at +17 leads to
    // tag 1, where the search for a name starts.
    put(0x211, Bytes({0x01}));
    // Tag 1 begins with the block of its own header: 4 * 512 = 0x800.
    put(0x220, Bytes({0x04, 0, 0, 0, 'N', 'U', 'M', 'E', 'R', 'O', 0, 0, 0, 0, 0, 0x10}));
    put(0x230, Bytes({0, 0, 0, 0x02, 'N'}));
    // Starts with the root's block, 6, which puts the root at 0xC00. A key has 0x0C = 12 bytes and
    // a node takes up to 0x3F = 63 of them: with its 4-byte number an entry is 16 bytes long, and
    // 8 + 63 * 16 = 1016 still fits a node of 1024.
    put(0x800, Bytes({0x06, 0, 0, 0, 0x02, 0, 0, 0, 0x10, 'N', 0, 0x1B, 0x0C, 0, 0x3F, 0}));
    put(0x810, Bytes({0, 0, 0x10, 0, 0x01, 0, 0, 0, 'N', 'U', 'M', 'E', 'R', 'O'}));
    put(0x8F6, Bytes({0x01}));
    put(0x8F8, Bytes({0x06, 0, 0, 0, 0x06}));
    put(0x901, Bytes({0x7C, 0x03, 0x0F}));
    put(0x9E0, Bytes({0x01}));
    // The single leaf is also the root. After the key count its entries start at +8.
    put(0xC00, Bytes({3}));
    // An entry is the record number, then the key. Number 1 was appended second, so the first
    // entry names record 2; records 3 and 1 follow for the numbers 2 and 3.
    put(0xC08, Bytes({2, 0, 0, 0, 0x35, 0x05, 0x10}));
    put(0xC18, Bytes({3, 0, 0, 0, 0x35, 0x05, 0x20}));
    put(0xC28, Bytes({1, 0, 0, 0, 0x35, 0x05, 0x30}));
    // Goes through the file in rows of 16 bytes, so a failure names the row that differs instead
    // of printing 4096 bytes.
    for (std::size_t at = 0; at < 4096; at += 16)
        EXPECT_EQ(Hex(mdx.data() + at, 16), Hex(idx.data() + at, 16)) << "at offset " << at;
}

// 70 is past the 63 keys a leaf holds, which forces a split into 63 and 7. A node takes two
// blocks: leaves at 6 and 8, the root written after them at 10, and 12 blocks, or 6144 bytes, in
// the whole file.
TEST(TableFormat, SeventyNumbersGiveTwoLeavesUnderOneRoot)
{
    TempDir dir;
    {
        TableCreator c(dir.File("livres.dbf"), LivresFields(), 0x03, {{"NUMERO", "NUMERO"}}, kDate);
        for (int i = 1; i <= 70; ++i)
            c.Append({std::to_string(i), "T"});
        c.Finish();
    }
    const auto mdx = ReadFileBytes(dir.File("livres.mdx"));
    ASSERT_EQ(mdx.size(), 6144u);
    ExpectBytesAt(mdx, 0x20, Bytes({12, 0, 0, 0}));
    ExpectBytesAt(mdx, 0x800, Bytes({10, 0, 0, 0, 6, 0, 0, 0}));
    // The first and the last leaf of the tag; with a single leaf both would be block 6.
    ExpectBytesAt(mdx, 0x8F8, Bytes({6, 0, 0, 0, 8, 0, 0, 0}));
    ExpectBytesAt(mdx, 6 * 512, Bytes({63, 0, 0, 0}));
    ExpectBytesAt(mdx, 8 * 512, Bytes({7, 0, 0, 0}));
    // The root counts one key but has two children. Block 6 comes with 63, the highest key of that
    // leaf; block 8 follows with no key, as it takes whatever is greater.
    ExpectBytesAt(mdx, 10 * 512, Bytes({1, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0x36, 0x09, 0x63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0}));

    // Reads the tag back through the engine. The records were appended in number order, so the
    // order must be 1 to 70; sorted as text, 10 would come before 2.
    auto t = DbfTable::Open(dir.File("livres.dbf"), true);
    const auto order = t->TagOrder(t->FindTag({"NUMERO"}));
    ASSERT_EQ(order.size(), 70u);
    for (std::uint32_t i = 0; i < 70; ++i)
        EXPECT_EQ(order[i], i + 1);
}

// The three bytes at +16 of a tag's entry are the tag with a smaller name, the one with a greater
// name, and the parent. NUMERO, added first, gets AUTEUR (3) and TITRE (2) below it, and both
// point back to 1. No record is needed for this.
TEST(TableFormat, TagLinksFormANameTree)
{
    TempDir dir;
    {
        TableCreator c(dir.File("t.dbf"), {{"NUMERO", 'N', 5, 0}, {"TITRE", 'C', 10, 0}, {"AUTEUR", 'C', 10, 0}}, 0x03,
                       {{"NUMERO", "NUMERO"}, {"TITRE", "TITRE"}, {"AUTEUR", "AUTEUR"}}, kDate);
        c.Finish();
    }
    const auto mdx = ReadFileBytes(dir.File("t.mdx"));
    ExpectBytesAt(mdx, 544 + 16, Bytes({3, 2, 0}));
    ExpectBytesAt(mdx, 576 + 16, Bytes({0, 0, 1}));
    ExpectBytesAt(mdx, 608 + 16, Bytes({0, 0, 1}));
}

// The first byte is 0x34 plus the number of digits before the point, the second holds the digit
// count times 4 plus 1, with 0x80 added for a negative number, and the digits follow in pairs. So
// -3.50 gives 0x35, 0x80 + 2 * 4 + 1 = 0x89, 0x35. Zeros at the end are dropped, and a blank field
// encodes as zero.
TEST(IndexKeys, NumbersEncodeAsBcd)
{
    const struct {
        const char* text;
        std::vector<std::uint8_t> key;
    } cases[] = {
        {"0", Bytes({0x34, 0x01})},
        {"         1", Bytes({0x35, 0x05, 0x10})},
        {"42", Bytes({0x36, 0x09, 0x42})},
        {"10024", Bytes({0x39, 0x15, 0x10, 0x02, 0x40})},
        {"     -3.50", Bytes({0x35, 0x89, 0x35})},
        {"10.50", Bytes({0x36, 0x0D, 0x10, 0x50})},
        {"0.05", Bytes({0x33, 0x05, 0x50})},
        {"100", Bytes({0x37, 0x05, 0x10})},
        {"          ", Bytes({0x34, 0x01})},
    };
    for (const auto& c : cases) {
        std::uint8_t key[12];
        ASSERT_TRUE(EncodeNumericKey(c.text, key)) << c.text;
        std::vector<std::uint8_t> want = c.key;
        // The rows list only the leading bytes; the rest of a 12-byte key must be zero.
        want.resize(12, 0);
        EXPECT_EQ(Hex(key, 12), Hex(want.data(), 12)) << c.text;
    }
    std::uint8_t key[12];
    EXPECT_FALSE(EncodeNumericKey("12a", key));
    // Blanks before a number are accepted, blanks inside it are not.
    EXPECT_FALSE(EncodeNumericKey("1 2", key));
}

// Tries every pair both ways, and each number against itself. The results must be exactly -1, 0
// and 1. Comparing raw bytes would not do: the key of -100 starts with 0x37 and that of 1 with
// 0x35.
TEST(IndexKeys, NumbersCompareByValue)
{
    const char* ordered[] = {"-100", "-3.5", "-0.05", "0", "0.001", "0.05", "1", "2", "10", "10.5", "100", "10024"};
    for (std::size_t i = 0; i < std::size(ordered); ++i)
        for (std::size_t j = 0; j < std::size(ordered); ++j) {
            std::uint8_t a[12], b[12];
            ASSERT_TRUE(EncodeNumericKey(ordered[i], a));
            ASSERT_TRUE(EncodeNumericKey(ordered[j], b));
            const int want = i < j ? -1 : i > j ? 1 : 0;
            EXPECT_EQ(CompareNumericKeys(a, b), want) << ordered[i] << " vs " << ordered[j];
        }
    // 100 written with three digits (another writer's form) equals 100.
    std::uint8_t a[12], b[12] = {0x37, 0x0D, 0x10};
    // Gives 0x05 as second byte, for one digit, where b has 0x0D, for three.
    EncodeNumericKey("100", a);
    EXPECT_EQ(CompareNumericKeys(a, b), 0);
}

// A date's key is its Julian day as a double, low byte first. The blank date has a key of its own,
// far greater than that of a present-day date, so blank dates sort last among these.
TEST(IndexKeys, DatesAreJulianDayDoubles)
{
    const struct {
        const char* text;
        std::vector<std::uint8_t> key;
    } cases[] = {
        {"19810101", Bytes({0, 0, 0, 0, 0x9F, 0xA6, 0x42, 0x41})},
        {"20000101", Bytes({0, 0, 0, 0x80, 0x2C, 0xB4, 0x42, 0x41})},
        {"20240315", Bytes({0, 0, 0, 0x80, 0x70, 0xC5, 0x42, 0x41})},
        {"        ", Bytes({0x7D, 0xC3, 0x94, 0x25, 0xAD, 0x49, 0xB2, 0x54})},
    };
    for (const auto& c : cases) {
        std::uint8_t key[8];
        ASSERT_TRUE(EncodeDateKey(c.text, key));
        EXPECT_EQ(Hex(key, 8), Hex(c.key.data(), 8)) << c.text;
    }
    // The day number behind the first row's key.
    EXPECT_EQ(JulianDay(1981, 1, 1), 2444606);
    std::uint8_t key[8];
    EXPECT_FALSE(EncodeDateKey("2024AB15", key));
}

// Checks both directions for a driver byte. Driver 0x00, a table that names none, is expected to
// read as cp1252: there 0xE7 is 'ç'.
TEST(CodePages, DriversDecodeTheirCodePage)
{
    const struct {
        std::uint8_t driver;
        std::string bytes, text;
    } cases[] = {
        {0x03, "\xE9l\xE8ve \x80", "élève €"},
        {0x57, "\xC7\xE0", "Çà"},
        {0x01, "\x82l\x8Ave", "élève"},
        {0x02, "\x90\xB7\xD2", "ÉÀÊ"},
        {0x1B, "\x9B", "¢"},
        {0x00, "\xE7", "ç"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeText(CodePageOfDriver(c.driver), c.bytes), c.text) << int(c.driver);
        EXPECT_EQ(EncodeText(CodePageOfDriver(c.driver), c.text), c.bytes) << int(c.driver);
    }
    // A character the page does not have becomes one '?', not one for each of its UTF-8 bytes.
    EXPECT_EQ(EncodeText(CodePage::cp1252, "日"), "?");
    // Every byte decodes to its own character.
    for (CodePage cp : {CodePage::cp1252, CodePage::cp437, CodePage::cp850})
        for (int b = 0; b < 256; ++b) {
            // Takes in byte 0 and the bytes cp1252 assigns no character to: these too must decode
            // to something that encodes back to the same byte, or text would change when it is
            // read and written again.
            const std::string one(1, static_cast<char>(b));
            EXPECT_EQ(EncodeText(cp, DecodeText(cp, one)), one) << b;
        }
}

namespace {

// A valid two-field table's bytes, to be damaged by the cases below.
std::vector<std::uint8_t> SmallTable()
{
    // The header is again 97 bytes; a record is 1 + 5 + 3 = 9, so the file has 97 + 18 + 1 = 116.
    // The offsets in the tests below depend on this layout. The bytes are read before the
    // directory goes out of scope.
    TempDir dir;
    TableCreator c(dir.File("t.dbf"), {{"NOM", 'C', 5, 0}, {"N", 'N', 3, 0}}, 0x03, {}, kDate);
    c.Append({"AB", "1"});
    c.Append({"CD", "2"});
    c.Finish();
    return ReadFileBytes(dir.File("t.dbf"));
}

} // namespace

TEST(TableFormat, DamagedHeadersAreRefusedClearly)
{
    const struct {
        const char* what;
        // Counted from the start of the file. Bytes 8 and 9 are the header length, so 0xFF at 9
        // turns 97 into 0xFF61; 0x01 at 6 turns the count of 2 into 65538. Bytes 32, 43 and 48 are
        // the first field's name, type and length.
        std::size_t offset;
        int value; // -1: cut the file at offset
        ResultCode code;
        // Only a part of the message, looked for anywhere in it.
        const char* message;
    } cases[] = {
        {"empty file", 0, -1, rc::TableDamaged, "header too short"},
        {"cut header", 40, -1, rc::TableDamaged, "bad header length"},
        {"level 7", 0, 0x04, rc::NotSupported, "level-7"},
        {"foreign version", 0, 0x30, rc::NotSupported, "not a dBase III/IV table"},
        {"encrypted", 15, 0x01, rc::NotSupported, "is encrypted"},
        {"header length huge", 9, 0xFF, rc::TableDamaged, "bad header length"},
        {"header length tiny", 8, 0x10, rc::TableDamaged, "bad header length"},
        {"record length wrong", 10, 0x30, rc::TableDamaged, "record length does not match"},
        {"count too big", 6, 0x01, rc::TableDamaged, "file shorter than"},
        {"bad type", 43, 'X', rc::TableDamaged, "unknown type"},
        {"zero length", 48, 0, rc::TableDamaged, "length out of 1..254"},
        {"date field length", 43, 'D', rc::TableDamaged, "date field not 8"},
        {"empty name", 32, 0, rc::TableDamaged, "bad field name"},
        {"control in name", 33, 0x07, rc::TableDamaged, "bad field name"},
        {"records cut", 100, -1, rc::TableDamaged, "file shorter than"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // A fresh copy for each row, so that one damage never adds to another.
        auto bytes = SmallTable();
        if (c.value < 0)
            bytes.resize(c.offset);
        else
            bytes[c.offset] = static_cast<std::uint8_t>(c.value);
        WriteFileBytes(dir.File("t.dbf"), bytes);
        try {
            DbfTable::Open(dir.File("t.dbf"), true);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Code(), c.code) << c.what;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
            // The message must also give the full path, so that a user with many tables knows
            // which one is meant.
            EXPECT_NE(std::string(e.what()).find(dir.File("t.dbf")), std::string::npos) << c.what;
        }
    }
}

TEST(TableFormat, EveryOneByteDamageIsSafe)
{
    // Any byte of the header changed to any value either opens or fails
    // with an engine error; the sanitizers catch out-of-bounds reads.
    const auto good = SmallTable();
    TempDir dir;
    const std::string path = dir.File("t.dbf");
    // Offsets 0 to 65 cover the 32 bytes of the head, the first field's descriptor and the start
    // of the second field's name. Six values at each make 396 files.
    for (std::size_t off = 0; off < 66; ++off)
        for (int v : {0x00, 0x01, 0x0D, 0x20, 0x7F, 0xFF}) {
            auto bytes = good;
            bytes[off] = static_cast<std::uint8_t>(v);
            WriteFileBytes(path, bytes);
            try {
                auto t = DbfTable::Open(path, true);
                // Sized from the header just read, not from the good table: a damaged header that
                // still opens may state another record length.
                std::vector<std::uint8_t> rec(t->RecordLength());
                // Opening alone would not touch the records; reading them uses the offsets and
                // lengths taken from the damaged header. Record numbers start at 1.
                for (std::uint32_t r = 1; r <= t->RecordCount(); ++r)
                    t->ReadRecord(r, rec.data());
            } catch (const DbError&) {
            }
        }
}

// A missing file has its own code, apart from a damaged one, and here the whole message is fixed,
// path included.
TEST(TableFormat, MissingTableIsNamed)
{
    TempDir dir;
    try {
        DbfTable::Open(dir.File("absent.dbf"), true);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.Code(), rc::NoSuchTable);
        EXPECT_EQ(std::string(e.what()), "Table does not exist: " + dir.File("absent.dbf"));
    }
}
