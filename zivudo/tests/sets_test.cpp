// Backup sets as a hostile user or a crash leaves them: descriptors that
// share their compressed files, a set reached through a link, directory
// names that are not UTF-8, pipes where set files should be, and things
// planted at the names the program keeps beside a set. Whatever is found,
// a restore never brings back another table than the one its set saved,
// and nothing outside the set is deleted or written.
#include "Application.h"
#include "ChildProcess.h"
#include "Dialogs.h"
#include "OperationSteps.h"
#include "Qirsyst.h"
#include "Refusal.h"
#include "SetGuard.h"
#include "TestBase.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testbase;
using backupset::TStep;

namespace {

const std::string LFCR = "\n\r";
const std::string kSaveRefused = "Sauvegarde impossible" + LFCR;
const std::string kRestoreRefused = "Récupération impossible" + LFCR;

const TStep kBackupSteps[] = {TStep::SetDescriptorWritten, TStep::SetTableCompressed, TStep::SetIndexCompressed,
                              TStep::SetMarkerWritten,     TStep::SetTableRenamed,    TStep::SetIndexRenamed,
                              TStep::SetDescriptorRenamed, TStep::SetMarkerRemoved};

class Sets : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<Home>();
        MakeBooks(Lib("livres.dbf"), 300, 1);
        books = Pair(Lib("livres.dbf"));
        MakePupils(Lib("eleves.dbf"), 40);
        pupils = Pair(Lib("eleves.dbf"));
        SetDialogScript(&script);
        Application->SetTitle("Didevar");
        CreateForm1();
    }
    void TearDown() override
    {
        backupset::SetFaultHook(nullptr);
        DestroyForm1();
        SetDialogScript(nullptr);
        scratch.reset();
    }

    std::string Lib(const std::string& leaf) const { return (scratch->base / leaf).string(); }
    std::string Set(const std::string& leaf) const { return (scratch->sets / leaf).string(); }
    static testbase::Pair Pair(const std::string& table)
    {
        return ReadPair(table, table.substr(0, table.size() - 3) + "mdx");
    }

    // The text of the last box of a backup of that table into the descriptor.
    std::string Backup(const std::string& qir, TLEDRadioButton* led = nullptr)
    {
        script.Boxes.clear();
        script.FileNames = {qir};
        (led ? led : Form1->ledlivre)->SetChecked(true);
        Form1->sauvegarde->Click();
        return script.Boxes.empty() ? "" : script.Boxes.back().Text;
    }
    // The same of a restore, answering Yes.
    std::string Restore(const std::string& qir)
    {
        script.Boxes.clear();
        script.FileNames = {qir};
        script.Buttons = {mrYes};
        Form1->recuperation->Click();
        return script.Boxes.empty() ? "" : script.Boxes.back().Text;
    }
    // A backup in another process, killed right after the step.
    void KillBackup(const char* mode, const std::string& qir, TStep step)
    {
        int sig = 0;
        RunChild({ZIVUDO_CRASH_HELPER, mode, qir, std::to_string(static_cast<int>(step))}, &sig);
        ASSERT_EQ(sig, SIGKILL);
    }
    // What a restore of the books from the set brings back; the table as it was is put back.
    testbase::Pair RestoredBooks(const std::string& qir, std::string* said = nullptr)
    {
        const testbase::Pair before = Pair(Lib("livres.dbf"));
        const std::string text = Restore(qir);
        if (said)
            *said = text;
        const testbase::Pair got = Pair(Lib("livres.dbf"));
        WritePair(Lib("livres.dbf"), Lib("livres.mdx"), before);
        return got;
    }
    void ExpectNoLeftovers()
    {
        EXPECT_EQ(Leftovers(scratch->base), std::vector<std::string>{});
        EXPECT_EQ(Leftovers(scratch->sets), std::vector<std::string>{});
    }

    std::unique_ptr<Home> scratch;
    testbase::Pair books, pupils;
    TDialogScript script;
};

std::string Success(const std::string& table, const std::string& fbd)
{
    return "SAUVEGARDE DES FICHIERS" + LFCR + table + LFCR + "sauvé sous:" + LFCR + fbd;
}

// SET.abc and SET.qir share SET.fbd and SET.xdm. A books backup to SET.abc
// killed at each step, then a pupils backup to SET.qir: it finishes or
// undoes the killed one first, and is refused whenever SET.abc then names
// the files; the restore of SET.abc never gives the pupils table.
TEST_F(Sets, DescriptorsSharingCompressedFilesHoldOneSet)
{
    for (const bool earlierSet : {false, true})
        for (const TStep step : kBackupSteps) {
            SCOPED_TRACE(std::string(backupset::StepName(step)) + (earlierSet ? ", over an earlier set" : ""));
            for (const char* leaf : {"SET.abc", "SET.qir", "SET.fbd", "SET.xdm"})
                fs::remove(Set(leaf));
            testbase::Pair earlier;
            if (earlierSet) {
                MakeBooks(Lib("livres.dbf"), 120, 7);
                earlier = Pair(Lib("livres.dbf"));
                ASSERT_EQ(Backup(Set("SET.abc")), Success(Lib("livres.dbf"), Set("SET.fbd")));
                WritePair(Lib("livres.dbf"), Lib("livres.mdx"), books);
            }
            KillBackup("backup", Set("SET.abc"), step);
            const bool finished = step >= TStep::SetMarkerWritten;
            const std::string said = Backup(Set("SET.qir"), Form1->ledeleve);
            if (finished || earlierSet) {
                EXPECT_EQ(said, kSaveRefused + "nom déjà utilisé par une autre sauvegarde");
                EXPECT_FALSE(fs::exists(Set("SET.qir")));
                EXPECT_EQ(RestoredBooks(Set("SET.abc")), finished ? books : earlier);
            } else {
                EXPECT_EQ(said, Success(Lib("eleves.dbf"), Set("SET.fbd")));
                EXPECT_FALSE(fs::exists(Set("SET.abc")));
                EXPECT_EQ(Restore(Set("SET.abc")), kRestoreRefused + "fichier *.qir introuvable");
            }
            EXPECT_EQ(Pair(Lib("livres.dbf")), books);
            EXPECT_EQ(Pair(Lib("eleves.dbf")), pupils);
            ExpectNoLeftovers();
        }
}

// Both at once: while one backup of the shared files runs, the other is
// refused; once it is over, the name is taken.
TEST_F(Sets, TwoBackupsOfSharedCompressedFilesAtOnce)
{
    int in = -1, out = -1;
    const pid_t pid = Spawn({ZIVUDO_CRASH_HELPER, "backup", Set("SET.abc"),
                             std::to_string(static_cast<int>(TStep::SetTableCompressed)), "wait"},
                            &in, &out);
    char said[8] = {};
    ASSERT_EQ(::read(out, said, 7), 7);
    ASSERT_EQ(std::string(said), "stopped");
    EXPECT_EQ(Backup(Set("SET.qir"), Form1->ledeleve), kSaveRefused + "fichier *.qir utilisé par un autre programme");
    EXPECT_EQ(Restore(Set("SET.qir")), kRestoreRefused + "fichier *.qir utilisé par un autre programme");
    ::close(in);
    std::string rest;
    char c;
    while (::read(out, &c, 1) > 0)
        rest += c;
    ::close(out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_NE(rest.find("SAUVEGARDE DES FICHIERS"), std::string::npos) << rest;
    EXPECT_EQ(Backup(Set("SET.qir"), Form1->ledeleve), kSaveRefused + "nom déjà utilisé par une autre sauvegarde");
    EXPECT_EQ(RestoredBooks(Set("SET.abc")), books);
    EXPECT_EQ(Pair(Lib("eleves.dbf")), pupils);
    ExpectNoLeftovers();
}

// LATEST.qir -> SET.qir: a backup of SET.qir killed at each step is
// finished or undone by a restore through the link, which never gives a
// new table with an old index; a backup through the link writes the set
// the link names and leaves the link a link.
TEST_F(Sets, ASetReachedThroughALinkIsTheSameSet)
{
    ASSERT_EQ(Backup(Set("SET.qir")), Success(Lib("livres.dbf"), Set("SET.fbd")));
    fs::create_symlink("SET.qir", scratch->sets / "LATEST.qir");
    MakeBooks(Lib("livres.dbf"), 500, 2);
    const testbase::Pair newer = Pair(Lib("livres.dbf"));
    for (const TStep step : kBackupSteps) {
        SCOPED_TRACE(backupset::StepName(step));
        WritePair(Lib("livres.dbf"), Lib("livres.mdx"), newer);
        KillBackup("backup", Set("SET.qir"), step);
        WritePair(Lib("livres.dbf"), Lib("livres.mdx"), {"table perdue", ""});
        std::string said;
        EXPECT_EQ(RestoredBooks(Set("LATEST.qir"), &said), step >= TStep::SetMarkerWritten ? newer : books);
        EXPECT_EQ(said.substr(0, 25), "RECUPERATION DES FICHIERS");
        ExpectNoLeftovers();
        // Back to the older set, through the link.
        WritePair(Lib("livres.dbf"), Lib("livres.mdx"), books);
        EXPECT_EQ(Backup(Set("LATEST.qir")), Success(Lib("livres.dbf"), Set("SET.fbd")));
        EXPECT_TRUE(fs::is_symlink(scratch->sets / "LATEST.qir"));
        EXPECT_FALSE(fs::exists(Set("LATEST.fbd")));
    }
}

// A base and a set directory named in Latin-1, as old archives unpack: the
// lines hold the file system's bytes and read back as the same paths.
TEST_F(Sets, DirectoriesNamedInLatin1)
{
    const fs::path base = scratch->home / "biblioth\xE8que";
    const fs::path saves = scratch->home / "sauvegard\xE9" "es";
    fs::create_directories(base);
    fs::create_directories(saves);
    MakeBooks((base / "livres.dbf").string(), 60, 5);
    const testbase::Pair saved = Pair((base / "livres.dbf").string());
    qirsyst::SetCurrentBase(base.string() + "/", "Biblioth\xC3\xA8que");
    const std::string qir = (saves / "LIVRES.qir").string();
    ASSERT_EQ(Backup(qir), Success((base / "livres.dbf").string(), (saves / "LIVRES.fbd").string()));
    const std::string lines = ReadAll(qir);
    EXPECT_NE(lines.find("\r\n" + (base / "livres.dbf").string() + "\r\n" + (saves / "LIVRES.fbd").string() + "\r\n" +
                         (base / "livres.mdx").string() + "\r\n" + (saves / "LIVRES.xdm").string() + "\r\n"),
              std::string::npos);
    // The table lost: its directory still tells which bytes the line holds.
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "table lost" : "table changed");
        WritePair(base / "livres.dbf", base / "livres.mdx", lost ? testbase::Pair{} : testbase::Pair{"changed", ""});
        EXPECT_EQ(Restore(qir), "RECUPERATION DES FICHIERS" + LFCR + (base / "livres.dbf").string() + LFCR +
                                    "effectuée avec succès.");
        EXPECT_EQ(Pair((base / "livres.dbf").string()), saved);
    }
}

// A pipe where a set file should be: refused before it is opened, and
// nothing waits (the alarm ends a test that would hang).
TEST_F(Sets, APipeAsASetFileIsRefusedWithoutWaiting)
{
    ASSERT_EQ(Backup(Set("SET.qir")), Success(Lib("livres.dbf"), Set("SET.fbd")));
    const std::string qir = ReadAll(Set("SET.qir")), fbd = ReadAll(Set("SET.fbd")), xdm = ReadAll(Set("SET.xdm"));
    const struct {
        const char* leaf;
        const char* reason;
    } cases[] = {{"SET.qir", "fichier *.qir invalide"},
                 {"SET.fbd", "fichier *.fbd invalide"},
                 {"SET.xdm", "fichier *.xdm invalide"}};
    WriteAll(Lib("livres.dbf"), "current");
    ::alarm(60);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leaf);
        fs::remove(Set(c.leaf));
        ASSERT_EQ(::mkfifo(Set(c.leaf).c_str(), 0644), 0);
        EXPECT_EQ(Restore(Set("SET.qir")), kRestoreRefused + c.reason);
        EXPECT_EQ(ReadAll(Lib("livres.dbf")), "current");
        EXPECT_FALSE(fs::exists(Lib("livres.db_")));
        fs::remove(Set(c.leaf));
        WriteAll(Set("SET.qir"), qir);
        WriteAll(Set("SET.fbd"), fbd);
        WriteAll(Set("SET.xdm"), xdm);
    }
    // A pipe named like another descriptor of the same files is no set.
    ASSERT_EQ(::mkfifo(Set("SET.abc").c_str(), 0644), 0);
    WritePair(Lib("livres.dbf"), Lib("livres.mdx"), books);
    EXPECT_EQ(Backup(Set("SET.qir")), Success(Lib("livres.dbf"), Set("SET.fbd")));
    ::alarm(0);
    ExpectNoLeftovers();
}

// Things the program did not make, planted at the names it keeps beside
// the set: each is refused by name, left as it is, and nothing outside
// the set changes; the names of an older build are no longer touched.
TEST_F(Sets, ThingsPlantedAtTheSetsSideNamesAreRefusedAndLeftAlone)
{
    ASSERT_EQ(Backup(Set("SET.qir")), Success(Lib("livres.dbf"), Set("SET.fbd")));
    const std::string qir = ReadAll(Set("SET.qir")), fbd = ReadAll(Set("SET.fbd")), xdm = ReadAll(Set("SET.xdm"));
    const fs::path outside = scratch->home / "a moi";
    fs::create_directories(outside);
    WriteAll(outside / "lettre.txt", "Chère collègue");
    WriteAll(outside / "SET.fbd", "not a set");
    const std::string marker = backupset::TSetGuard::MarkerOf(Set("SET.qir"));
    const std::string aside = backupset::TSetGuard::AsideOf(Set("SET.qir"));
    enum Kind { kLinkToFile, kLinkToDirectory, kFifo, kDirectory, kForeignFile, kInsideFile, kInsideDirectory,
                kInsideLink };
    const struct {
        const char* name;
        std::string at;
        Kind kind;
        std::string named;  // what the message names
        bool directory;     // and calls a directory
    } cases[] = {
        {"marker linked to a file", marker, kLinkToFile, marker, false},
        {"marker linked to a directory", marker, kLinkToDirectory, marker, false},
        {"marker a pipe", marker, kFifo, marker, false},
        {"marker a directory", marker, kDirectory, marker, true},
        {"marker a file of someone's", marker, kForeignFile, marker, false},
        {"aside linked to a directory", aside, kLinkToDirectory, aside, false},
        {"aside linked to a file", aside, kLinkToFile, aside, false},
        {"aside a pipe", aside, kFifo, aside, false},
        {"aside a file", aside, kForeignFile, aside, false},
        {"aside holding a foreign file", aside, kInsideFile, aside + "/notes.txt", false},
        {"aside holding a directory", aside, kInsideDirectory, aside + "/SET.xdm", true},
        {"aside holding a link", aside, kInsideLink, aside + "/SET.fbd", false},
    };
    for (const auto& c : cases)
        for (const bool backup : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (backup ? ", backup" : ", restore"));
            switch (c.kind) {
            case kLinkToFile: fs::create_symlink(outside / "lettre.txt", c.at); break;
            case kLinkToDirectory: fs::create_symlink(outside, c.at); break;
            case kFifo: ASSERT_EQ(::mkfifo(c.at.c_str(), 0644), 0); break;
            case kDirectory: fs::create_directory(c.at); WriteAll(fs::path(c.at) / "SET.fbd", "x"); break;
            case kForeignFile: WriteAll(c.at, "mes notes\n"); break;
            case kInsideFile: fs::create_directory(c.at); WriteAll(fs::path(c.at) / "notes.txt", "x"); break;
            case kInsideDirectory: fs::create_directories(fs::path(c.at) / "SET.xdm"); break;
            case kInsideLink:
                fs::create_directory(c.at);
                fs::create_symlink(outside / "SET.fbd", fs::path(c.at) / "SET.fbd");
                break;
            }
            WriteAll(Lib("livres.dbf"), "current");
            ::alarm(60);
            const std::string said = backup ? Backup(Set("SET.qir")) : Restore(Set("SET.qir"));
            ::alarm(0);
            EXPECT_EQ(said, (backup ? kSaveRefused : kRestoreRefused) + backupset::NotOursReason(c.named, c.directory));
            EXPECT_EQ(ReadAll(outside / "lettre.txt"), "Chère collègue");
            EXPECT_EQ(ReadAll(outside / "SET.fbd"), "not a set");
            EXPECT_TRUE(fs::exists(fs::symlink_status(c.at)));
            EXPECT_EQ(ReadAll(Set("SET.qir")), qir);
            EXPECT_EQ(ReadAll(Set("SET.fbd")), fbd);
            EXPECT_EQ(ReadAll(Set("SET.xdm")), xdm);
            EXPECT_EQ(ReadAll(Lib("livres.dbf")), "current");
            if (c.at == aside) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(marker)));
            }
            fs::remove_all(c.at);
            WritePair(Lib("livres.dbf"), Lib("livres.mdx"), books);
        }
    // The descriptor's own names of an older build are nothing to us now.
    fs::create_symlink(outside, Set("SET.qir.zivnew"));
    fs::create_symlink(outside / "lettre.txt", Set("SET.qir.zivmark"));
    EXPECT_EQ(Backup(Set("SET.qir")), Success(Lib("livres.dbf"), Set("SET.fbd")));
    EXPECT_EQ(ReadAll(outside / "lettre.txt"), "Chère collègue");
    EXPECT_EQ(ReadAll(outside / "SET.fbd"), "not a set");
}

// Left by a killed backup in a directory that others may write: its marker
// and aside directory take the directory's bits, and whoever runs next
// undoes it.
TEST_F(Sets, AKilledBackupsSideFilesTakeTheDirectorysBits)
{
    const mode_t mask = ::umask(022);
    fs::permissions(scratch->sets, static_cast<fs::perms>(0775));
    KillBackup("backup", Set("SET.qir"), TStep::SetIndexCompressed);
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::lstat(backupset::TSetGuard::MarkerOf(Set("SET.qir")).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    ASSERT_EQ(::lstat(backupset::TSetGuard::AsideOf(Set("SET.qir")).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0775u);
    EXPECT_EQ(Restore(Set("SET.qir")), kRestoreRefused + "fichier *.qir introuvable");
    ExpectNoLeftovers();
}

// A base deep enough that its table paths do not fit the library's area.
TEST_F(Sets, ATablePathTooLongForTheLibraryIsSaidSo)
{
    fs::path deep = scratch->home;
    while ((deep / "livres.dbf").string().size() < 260)
        deep /= std::string(40, 'd');
    fs::create_directories(deep);
    MakeBooks((deep / "livres.dbf").string(), 10, 3);
    qirsyst::SetCurrentBase(deep.string() + "/", "Profonde");
    EXPECT_EQ(Backup(Set("SET.qir")), kSaveRefused + "Chemin de la table trop long (plus de 255 caractères)");
    EXPECT_TRUE(fs::is_empty(scratch->sets));
}

} // namespace
