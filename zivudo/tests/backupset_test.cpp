#include "BackupSet.h"

#include <gtest/gtest.h>

using namespace backupset;

TEST(BackupSet, ReplaceLast3)
{
    struct Case {
        const char* path;
        const char* three;
        const char* expected;
    };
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
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceLast3(c.path, c.three), c.expected) << c.path;
}

TEST(BackupSet, DescriptorLinesHaveNoBlankAfterTheColons)
{
    const Lines l = DescriptorLines("26/12/2026", "Ecole", "/b/livres.dbf", "/s/LIVRES.qir");
    const Lines expected = {"Sauvegarde effectuée le:26/12/2026", "Base sauvegardée:Ecole", "/b/livres.dbf",
                            "/s/LIVRES.fbd", "/b/livres.mdx", "/s/LIVRES.xdm"};
    EXPECT_EQ(l, expected);
}

TEST(BackupSet, SoundLines)
{
    const Lines good = {"a", "b", "/b/livres.dbf", "/s/L.fbd", "/b/livres.mdx", "/s/L.xdm"};
    EXPECT_TRUE(LinesAreSound(good));
    Lines upper = good;
    upper[2] = "/B/LIVRES.DBF";
    upper[4] = "/B/LIVRES.mdx";
    EXPECT_TRUE(LinesAreSound(upper));
    struct Case {
        int line;
        const char* text;
    };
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
    EXPECT_EQ(ToDisk("Sauvegarde effectuée le:"), "Sauvegarde effectu\xE9" "e le:");
    EXPECT_EQ(FromDisk("Base sauvegard\xE9" "e:"), "Base sauvegardée:");
    EXPECT_EQ(ToDisk(std::string(300, 'x')).size(), 255u);
}
