/*
 * Checks TIniFile by writing known text to a real file, acting on it and comparing the file byte
 * for byte. Names match without regard to case and the first matching key wins. A write starts
 * from the file as it is on disk at that moment, changes the lines concerned and puts a new file
 * under the old name. If that cannot be done it throws, leaving the file, the values in memory and
 * the directory as they were.
 */
#include "IniFiles.h"

#include "Exception.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Binary mode keeps "\r\n" visible to the comparisons. A file that cannot be opened reads as an
// empty string.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& text)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a TIniFile looks at the file.
    std::ofstream(path, std::ios::binary) << text;
}

struct IniFile : ::testing::Test {
    QTemporaryDir dir;
    // Uses dir, so it has to be declared after it.
    std::string file = dir.filePath("QIR2.INI").toStdString();
    // What else lies in the directory besides the file.
    QStringList Others() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        names.removeAll("QIR2.INI");
        return names;
    }
};

TEST_F(IniFile, ReadsTheFirstOfEqualKeysWithoutRegardToCase)
{
    Write(file, "; remarque\r\nk=avant\r\n[General]\r\n  Couleur1 = 12 \r\ncouleur1=13\r\ntexte=a b\r\nmot=x1\r\n"
                "[Autre]\r\ncouleur2=5\r\n[GENERAL]\r\ncouleur2=6\r\n");
    const TIniFile ini(file);
    EXPECT_EQ(ini.FileName(), file);
    // The line reads "  Couleur1 = 12 ": blanks around name and value are dropped, and the later
    // couleur1=13 is ignored.
    EXPECT_EQ(ini.ReadInteger("general", "COULEUR1", 0), 12);
    // Sections of the same name are read as one. The key stands only in the second one, [GENERAL],
    // and the 5 under [Autre] must not be taken for it.
    EXPECT_EQ(ini.ReadInteger("General", "couleur2", 0), 6);
    EXPECT_EQ(ini.ReadInteger("Autre", "couleur2", 0), 5);
    EXPECT_EQ(ini.ReadString("General", "texte", "?"), "a b");
    EXPECT_EQ(ini.ReadInteger("General", "mot", -1), -1); // not an integer
    EXPECT_EQ(ini.ReadString("General", "absent", "?"), "?");
    EXPECT_EQ(ini.ReadString("Absente", "texte", "?"), "?");
    // A file that does not exist is no error when reading; the default comes back.
    EXPECT_EQ(TIniFile(dir.filePath("none.ini").toStdString()).ReadInteger("General", "couleur1", 7), 7);
}

TEST_F(IniFile, WriteChangesOnlyTheKeysLine)
{
    struct Case {
        const char* before; // nullptr: no file
        const char* section;
        const char* key;
        const char* after;
    };
    const Case cases[] = {
        {nullptr, "General", "base", "[General]\nbase=v\n"},
        {"", "General", "base", "[General]\nbase=v\n"},
        // In place, whatever the case of the names and the blanks around them.
        {"; c\n[GENERAL]\n  BASE = old \nnom=n\n", "General", "base", "; c\n[GENERAL]\nbase=v\nnom=n\n"},
        // The first of two equal keys, the one that is read.
        {"[General]\nbase=1\nbase=2\n", "General", "base", "[General]\nbase=v\nbase=2\n"},
        {"[General]\na=1\n[Autre]\n[General]\nbase=1\n", "General", "base", "[General]\na=1\n[Autre]\n[General]\nbase=v\n"},
        // A new key after the section's last line, before the blank lines.
        {"[General]\na=1\n; fin\n\n[Autre]\nb=2\n", "General", "base", "[General]\na=1\n; fin\nbase=v\n\n[Autre]\nb=2\n"},
        {"[General]\na=1\n[Autre]\n[General]\nb=1\n", "General", "base", "[General]\na=1\nbase=v\n[Autre]\n[General]\nb=1\n"},
        {"[General]", "General", "base", "[General]\nbase=v\n"},
        {"[General]\na=1", "General", "base", "[General]\na=1\nbase=v\n"},
        // A new section at the end; the same key elsewhere is another one.
        {"[Autre]\nbase=1", "General", "base", "[Autre]\nbase=1\n[General]\nbase=v\n"},
        // New lines end like the file's first line.
        {"[Autre]\r\nb=2\r\n", "General", "base", "[Autre]\r\nb=2\r\n[General]\r\nbase=v\r\n"},
        {"[General]\r\na=1\r\nbase=0\r\n", "General", "base", "[General]\r\na=1\r\nbase=v\r\n"},
    };
    for (const Case& c : cases) {
        if (c.before)
            Write(file, c.before);
        else
            ::unlink(file.c_str());
        TIniFile ini(file);
        ini.WriteString(c.section, c.key, "v");
        EXPECT_EQ(Read(file), c.after) << (c.before ? c.before : "(no file)");
        // The same object must see its own write, and a second object, built afresh, shows that
        // the value reached the disk.
        EXPECT_EQ(ini.ReadString(c.section, c.key, "?"), "v");
        EXPECT_EQ(TIniFile(file).ReadString(c.section, c.key, "?"), "v");
        EXPECT_TRUE(Others().isEmpty()) << Others().join(" ").toStdString();
    }
}

TEST_F(IniFile, WriteTakesTheFileAsItIsNowAndReplacesItWhole)
{
    Write(file, "[General]\na=1\n");
    // This object has read the file before "b=2" was added. Writing back what it remembers would
    // lose that line.
    TIniFile ini(file);
    Write(file, "[General]\na=1\nb=2\n"); // written by another program meanwhile
    const std::string before = dir.filePath("before").toStdString();
    // A hard link is a second name for the same file. Had the write changed the file in place,
    // "before" would show the new text too.
    ASSERT_EQ(::link(file.c_str(), before.c_str()), 0);
    // Both keys go out in one call and are added in the order given.
    ini.WriteStrings("General", {{"base", "/x"}, {"nom", "X"}});
    EXPECT_EQ(Read(file), "[General]\na=1\nb=2\nbase=/x\nnom=X\n");
    // A new file took the name: the old one stayed whole until then.
    EXPECT_EQ(Read(before), "[General]\na=1\nb=2\n");
    // After the write the object also knows the line the other program added.
    EXPECT_EQ(ini.ReadString("General", "b", "?"), "2");
    EXPECT_EQ(ini.ReadString("General", "nom", "?"), "X");
}

TEST_F(IniFile, QuotesKeepTheBlanksAndQuotesAroundAValue)
{
    struct Case {
        const char* value;
        const char* line; // as written
    };
    // Quotes are added when reading would otherwise strip something: a blank at either end, or a
    // matching pair of quotes around the value. Inner quotes as in a "b" c, or one lone quote, are
    // safe from that and are written bare.
    const Case cases[] = {
        {"/base/Bibliotheque ", "k=\"/base/Bibliotheque \""},
        {" a", "k=\" a\""},
        {"\"a\"", "k=\"\"a\"\""},
        {"'a'", "k=\"'a'\""},
        {"a \"b\" c", "k=a \"b\" c"},
        {"\"", "k=\""},
        {"", "k="},
    };
    for (const Case& c : cases) {
        ::unlink(file.c_str());
        TIniFile(file).WriteString("General", "k", c.value);
        EXPECT_EQ(Read(file), "[General]\n" + std::string(c.line) + "\n")
            << c.value;
        EXPECT_EQ(TIniFile(file).ReadString("General", "k", "?"), c.value);
    }
    // One pair of quotes, double or single, is dropped on reading.
    Write(file, "[General]\na=\"x \"\nb='y'\nc=\"z'\n");
    // The value of c opens with a double quote and closes with a single one. That is no pair, so
    // both stay.
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("General", "a", "?"), "x ");
    EXPECT_EQ(ini.ReadString("General", "b", "?"), "y");
    EXPECT_EQ(ini.ReadString("General", "c", "?"), "\"z'");
}

TEST_F(IniFile, WhatWouldNotReadBackIsRefusedAndTheFileKept)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each case would be read back as something else. "/a\nnom=b" would add a second key, "a=b"
    // would be cut at its first equals sign, ";k" would become a remark and "[k]" a section
    // header, and "Gen]eral" would end at the bracket.
    const Case cases[] = {
        {"General", "base", "/a\nnom=b"}, {"General", "base", "a\r"}, {"General", "a=b", "v"},
        {"General", " ", "v"},            {"General", ";k", "v"},     {"General", "[k]", "v"},
        {"Gen]eral", "k", "v"},           {"", "k", "v"},             {"Gen\neral", "k", "v"},
    };
    Write(file, "[General]\nbase=1\n");
    for (const Case& c : cases) {
        TIniFile ini(file);
        try {
            ini.WriteString(c.section, c.key, c.value);
            // Reached only when the write did not throw. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << c.section << " " << c.key << " " << c.value;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Cannot write the settings file " + file);
        }
        EXPECT_EQ(Read(file), "[General]\nbase=1\n");
        // The refused value must not linger in memory either.
        EXPECT_EQ(ini.ReadString("General", "base", "?"), "1");
    }
    EXPECT_TRUE(Others().isEmpty());
}

TEST_F(IniFile, AFileThatCannotBeReadWholeIsNeverReplaced)
{
    // A pipe under the name: neither reading nor writing waits on it, and a
    // write must not put a file of the one new key in its place.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("General", "base", "?"), "?");
    try {
        ini.WriteString("General", "base", "v");
        ADD_FAILURE() << "written";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot write the settings file " + file);
    }
    struct stat st{};
    // lstat looks at the name itself, so the check shows that the pipe is still there and no
    // regular file has taken its place.
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(Others().isEmpty()) << Others().join(" ").toStdString();
}

TEST_F(IniFile, AWriteKeepsTheFilesPermissions)
{
    Write(file, "[General]\na=1\n");
    // 0640 differs from the 0644 that a new file usually gets under a mask of 022. The write makes
    // a new file, so the mode survives only if it is carried over.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    TIniFile(file).WriteString("General", "b", "2");
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Read(file), "[General]\na=1\nb=2\n");
}

TEST_F(IniFile, AFileThatCannotBeReplacedRaisesAndLeavesNothingBeside)
{
    // A directory holds the name; another file's directory is missing.
    ASSERT_TRUE(QDir(dir.path()).mkdir("QIR2.INI"));
    // The two names fail in different ways: the first is taken by a directory, the second lies in
    // a directory that does not exist.
    for (const std::string& name : {file, dir.filePath("none/QIR2.INI").toStdString()}) {
        TIniFile ini(name);
        try {
            ini.WriteString("General", "base", "v");
            ADD_FAILURE() << name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Cannot write the settings file " + name);
        }
        // The value that could not be written is not kept in memory, so the default comes back.
        EXPECT_EQ(ini.ReadString("General", "base", "?"), "?");
    }
    // Directories are listed too, so this also shows that the missing "none" was not created on
    // the way.
    EXPECT_TRUE(Others().isEmpty()) << Others().join(" ").toStdString();
}

} // namespace
