#include "BackupSet.h"
#include "TableReplace.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace backupset;

TEST(BackupSet, ReplaceLast3)
{
    struct Case {
        const char* path;
        const char* three;
        const char* expected;
    };
    // The last three characters go whatever they are, with no search for a dot: LUNDI.Q loses
    // "I.Q" and becomes LUNDfbd. A text of three characters or fewer is replaced whole. In "/é/àé"
    // the three are "/àé", five bytes in UTF-8, which leaves "/é".
    const Case cases[] = {
        {"C:\\SAUVE\\LIVRES.qir", "fbd", "C:\\SAUVE\\LIVRES.fbd"},
        {"C:\\SAUVE\\LIVRES.qir", "xdm", "C:\\SAUVE\\LIVRES.xdm"},
        {"C:\\SAUVE\\LUNDI.Q", "fbd", "C:\\SAUVE\\LUNDfbd"},
        {"C:\\BASE\\LIVRES.DBF", "mdx", "C:\\BASE\\LIVRES.mdx"},
        {"C:\\BASE\\LIVRES.DBF", "db_", "C:\\BASE\\LIVRES.db_"},
        {"C:\\BASE\\LIVRES.mdx", "md_", "C:\\BASE\\LIVRES.md_"},
        {"abc", "fbd", "fbd"},
        {"", "xdm", "xdm"},
        {"/é/àé", "fbd", "/éfbd"}, // characters, not bytes
    };
    // With its ending this path has 312 characters, well past the 255 bytes at which ToDisk cuts a
    // text.
    const std::string deep = "/" + std::string(300, 'r') + "/livres.";
    EXPECT_EQ(ReplaceLast3(deep + "dbf", "db_"), deep + "db_") << "a long path is never cut";
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceLast3(c.path, c.three), c.expected) << c.path;
}

TEST(BackupSet, DescriptorLinesHaveNoBlankAfterTheColons)
{
    const Lines l = DescriptorLines("26/12/2026", "Ecole", "/b/livres.dbf", "/s/LIVRES.qir");
    const Lines expected = {"Sauvegarde effectuée le:26/12/2026", "Base sauvegardée:Ecole", "/b/livres.dbf",
                            "/s/LIVRES.fbd", "/b/livres.mdx", "/s/LIVRES.xdm"};
    EXPECT_EQ(l, expected);
    const std::string table = "/" + std::string(300, 'b') + "/livres.dbf";
    const std::string set = "/" + std::string(300, 's') + "/LIVRES.qir";
    const Lines deep = DescriptorLines("26/12/2026", "Ecole", table, set);
    EXPECT_EQ(deep[2], table);
    EXPECT_EQ(deep[3], set.substr(0, set.size() - 3) + "fbd");
    EXPECT_EQ(deep[4], table.substr(0, table.size() - 3) + "mdx");
    EXPECT_EQ(deep[5], set.substr(0, set.size() - 3) + "xdm");
}

TEST(BackupSet, SoundLines)
{
    const Lines good = {"a", "b", "/b/livres.dbf", "/s/L.fbd", "/b/livres.mdx", "/s/L.xdm"};
    EXPECT_TRUE(LinesAreSound(good));
    Lines upper = good;
    // The table's ending may be in capitals, but the index line must still be the table's path
    // with its last three characters replaced by "mdx", so both stems change together here.
    upper[2] = "/B/LIVRES.DBF";
    upper[4] = "/B/LIVRES.mdx";
    EXPECT_TRUE(LinesAreSound(upper));
    struct Case {
        int line;
        const char* text;
    };
    // Each case spoils one line of the good six; "/b/autre.mdx" has the right ending and fails
    // because its stem is not the table's.
    const Case bad[] = {
        {2, "/etc/passwd"},   {2, ""},           {2, "dbf"},       {4, "/b/autre.mdx"},  {4, "/b/livres.dbf"},
        {3, "/s/L.dbf"},      {3, ""},           {5, "/s/L.mdx"},  {5, ""},              {2, "/b/li\nvres.dbf"},
    };
    for (const Case& c : bad) {
        Lines l = good;
        l[static_cast<std::size_t>(c.line)] = c.text;
        EXPECT_FALSE(LinesAreSound(l)) << c.line << " " << c.text;
    }
}

TEST(BackupSet, Windows1252OnDisk)
{
    // The literal is split after \xE9 because a hex escape takes in each hex digit that follows,
    // and "e" is one.
    EXPECT_EQ(ToDisk("Sauvegarde effectuée le:"), "Sauvegarde effectu\xE9" "e le:");
    EXPECT_EQ(FromDisk("Base sauvegard\xE9" "e:"), "Base sauvegardée:");
    EXPECT_EQ(ToDisk(std::string(300, 'x')).size(), 255u);
}

TEST(BackupSet, DescriptorNamesTakenByOtherFiles)
{
    struct Case {
        std::string path;
        bool refused;
    };
    // The table engine's files beside a table: removed, read or stopped at
    // by its next open.
    const std::string aside = dbase::ReplaceAsidePath("/b/livres.dbf");
    const std::string replaceMarker = dbase::ReplaceMarkerPath("/b/livres.dbf");
    std::string upperAside = aside;
    // Only the last four characters are raised, to show that the ending is matched without regard
    // to case. toupper needs the unsigned char cast, as a negative char is undefined there.
    for (std::size_t i = upperAside.size() - 4; i < upperAside.size(); ++i)
        upperAside[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upperAside[i])));
    // Only the end of the name counts, with or without a dot: "xdbf" and a bare "dbf" are refused,
    // while "x.dbf.qir" passes because it ends in "qir".
    const Case cases[] = {
        {"/s/LIVRES.qir", false},  {"/s/lundi", false},        {"/s/x.DBF", true},         {"/s/x.Mdx", true},
        {"/s/x.db_", true},        {"/s/x.MD_", true},         {"/s/x.fbd", true},         {"/s/x.XDM", true},
        {"/s/xdbf", true},         {"dbf", true},              {"/s/x.dbf.qir", false},    {"/s/x.qir.zivmark", true},
        {"/s/x.qir.zivnew", true}, {"/s/x.zivnewqir", false},  {"/s/Łódź.qir", false},
        {aside, true},             {replaceMarker, true},      {upperAside, true},         {aside + ".qir", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescriptorNameRefused(c.path), c.refused) << c.path;
}

TEST(BackupSet, PathsAreStoredAsTheFileSystemsBytes)
{
    struct Case {
        std::string disk;     // bytes of the line
        std::string path;     // the path read back
    };
    // A line that is valid UTF-8 is kept; otherwise the whole line is read as Windows-1252. In
    // "\xC3(" the second byte, 0x28, is no continuation byte, so 0xC3 becomes "Ã". Byte 0x80
    // becomes "€", and 0x90, which Windows-1252 leaves unassigned, becomes U+0090, written C2 90.
    const Case cases[] = {
        {"/b/livres.dbf", "/b/livres.dbf"},
        {"/b/\xC5\x81\xC3\xB3" "d\xC5\xBA/livres.dbf", "/b/Łódź/livres.dbf"},          // UTF-8 as it stands
        {"C:\\BASE\\\xC9L\xC8VES.DBF", "C:\\BASE\\ÉLÈVES.DBF"},                          // the old system's Windows-1252
        {"/b/\xC3(x.dbf", "/b/Ã(x.dbf"},                                                // cut sequence
        {"/b/\xC0\xAF.dbf", "/b/À¯.dbf"},                                               // overlong
        {"/b/\xED\xA0\x80.dbf", "/b/í\xC2\xA0€.dbf"},                                    // surrogate
        {"/b/\xF4\x90\x80\x80.dbf", "/b/ô\xC2\x90€€.dbf"},                               // past the last code point
        {"/b/\xF0\x9F\x93\x9A.dbf", "/b/\xF0\x9F\x93\x9A.dbf"},                          // four bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathFromDisk(c.disk), c.path) << c.disk;
        EXPECT_EQ(LineFromDisk(2, c.disk), c.path) << c.disk;
    }
    EXPECT_EQ(PathToDisk("/b/Łódź/livres.dbf"), "/b/\xC5\x81\xC3\xB3" "d\xC5\xBA/livres.dbf");
    // The program's own words stay Windows-1252, in both directions.
    EXPECT_EQ(LineToDisk(0, "Sauvegarde effectuée le:"), "Sauvegarde effectu\xE9" "e le:");
    EXPECT_EQ(LineToDisk(1, "Base sauvegardée:Łódź"), "Base sauvegard\xE9" "e:?\xF3" "d?");
    EXPECT_EQ(LineFromDisk(1, "Base sauvegard\xE9" "e:"), "Base sauvegardée:");
    EXPECT_EQ(LineToDisk(3, "/s/Łódź.fbd"), "/s/\xC5\x81\xC3\xB3" "d\xC5\xBA.fbd");
}
