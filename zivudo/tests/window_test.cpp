#include "Unit1.h"

#include "BalloonScene.h"

#include "Application.h"
#include "Icon.h"
#include "OperationMarker.h"
#include "SetGuard.h"
#include "Qirsyst.h"
#include "RenderTest.h"
#include "Screen.h"
#include "SysUtils.h"
#include "DbfTable.h"
#include "TableReplace.h"
#include "TestBase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMetaObject>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace testbase;

namespace {

const char* const LFCR = "\n\r";

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<Home>();
        home = scratch->home;
        base = scratch->base;
        sets = scratch->sets;
        MakeBooks(Lib("livres.dbf"), 700, 1);
        table = ReadAll(base / "livres.dbf");
        index = ReadAll(base / "livres.mdx");
        SetDialogScript(&script);
        Application->SetTitle("Didevar");
        CreateForm1();
        form = Form1;
    }
    void TearDown() override
    {
        DestroyForm1();
        SetDialogScript(nullptr);
        scratch.reset();
    }
    std::string Lib(const char* leaf) const { return (base / leaf).string(); }
    std::string Set(const char* leaf) const { return (sets / leaf).string(); }

    // Saves the books table into sauve/LIVRES.qir.
    void Backup()
    {
        form->ledlivre->SetChecked(true);
        script.FileNames = {Set("LIVRES")};
        form->sauvegarde->Click();
    }

    // Restores from the descriptor, answering the question.
    void Restore(const std::string& qir, TModalResult answer = mrYes)
    {
        script.Boxes.clear();
        script.FileNames = {qir};
        script.Buttons = {answer};
        form->recuperation->Click();
    }
    void Compress(const fs::path& in, const fs::path& out)
    {
        form->compresseur->SetInputFile(in.string());
        form->compresseur->SetOutputFile(out.string());
        form->compresseur->Compress();
    }

    std::unique_ptr<Home> scratch;
    fs::path home, base, sets;
    std::string table, index;
    TDialogScript script;
    TForm1* form = nullptr;
};

TEST_F(WindowTest, CreationTakesCaptionNameAndColoursFromTheLibrary)
{
    TQirText t{}, ini{};
    VERSIONETNOM(t);
    EXPECT_EQ(form->Caption(), FromQirText(t));
    EXPECT_EQ(form->Caption(), "QIR11");
    EXPECT_NE(form->Caption(), "Form1");
    EXPECT_EQ(form->nombas->Caption(), "Base de démonstration");
    ToQirText("QIR2.INI", ini);
    EXPECT_EQ(form->Color(), COULFOND(ini));
    EXPECT_EQ(form->Panel1->Color(), COULBOITE(ini));
    EXPECT_EQ(form->ledlivre->LitColor(), COULFOND(ini));
    EXPECT_EQ(form->ledlivre->UnlitColor(), COULGRILLE(ini));
    EXPECT_EQ(form->sauvegarde->FaceColor(), COULBOITE(ini));
    EXPECT_EQ(form->sauvegarde->ShadowColor(), COULGRILLE(ini));
    EXPECT_EQ(form->compresseur->Color(), COULGRILLE(ini));
    EXPECT_EQ(form->compresseur->Font().Color(), COULTEXTE(ini));
    EXPECT_TRUE(form->ledeleve->Checked());
    EXPECT_EQ(fond, nullptr);
    // Stored layout: outer 397 x 329, panel on top, status bar at the bottom.
    EXPECT_EQ(form->Width(), 397);
    EXPECT_EQ(form->Height(), 329);
    EXPECT_EQ(form->Panel1->geometry(), QRect(0, 0, 389, 41));
    EXPECT_EQ(form->compresseur->geometry(), QRect(0, 261, 389, 41));
    EXPECT_EQ(form->btnchangebase->Hint(), "Ouvrir une autre\r\nBASE de QIR11");
    EXPECT_EQ(form->btnquitte->Glyph().Width(), 32);
    EXPECT_EQ(form->btnquitte->Glyph().Height(), 16);
    EXPECT_EQ(form->SaveDialogue->Filter(), "Sauvegarde QIR11|*.qir");
    EXPECT_TRUE(script.Boxes.empty());

    form->show();
    QImage shot = form->grab().toImage();
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR")) {
        fs::create_directories(dir);
        shot.save(QString::fromStdString(std::string(dir) + "/zivudo_window.png"));
    }
    const QColor bg = shot.pixelColor(300, 70);
    EXPECT_EQ(bg.red() | bg.green() << 8 | bg.blue() << 16, COULFOND(ini));
}

TEST_F(WindowTest, RadioGroupChoosesTheTable)
{
    struct Case {
        TLEDRadioButton* TForm1::*led;
        const char* leaf;
    };
    const Case cases[] = {{&TForm1::ledlivre, "livres.dbf"},
                          {&TForm1::leddocument, "document.dbf"},
                          {&TForm1::ledlecteur, "lecteurs.dbf"},
                          {&TForm1::ledeleve, "eleves.dbf"}};
    for (const Case& c : cases) {
        (form->*c.led)->SetChecked(true);
        EXPECT_EQ(form->quelnom(), Lib(c.leaf));
        int checked = form->ledeleve->Checked() + form->ledlivre->Checked() + form->leddocument->Checked() +
                      form->ledlecteur->Checked();
        EXPECT_EQ(checked, 1);
    }
}

TEST_F(WindowTest, ShownWindowFocusesTheCheckedTableAndTheArrowKeysMoveTheCheck)
{
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_EQ(QApplication::focusWidget(), form->ledeleve) << "the first control in tab order";
    EXPECT_TRUE(form->ledeleve->Focused());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(form->ledlivre->Focused());
    EXPECT_TRUE(form->ledlivre->Checked());
    EXPECT_FALSE(form->ledeleve->Checked());
    EXPECT_EQ(form->Left(), 123) << "the stored place: no position is stored";
    EXPECT_EQ(form->Top(), 145);
}

TEST_F(WindowTest, BackupThenRestoreRoundTrip)
{
    Backup();
    const std::string date = DateToStr(Date());
    const std::string descriptor = "Sauvegarde effectu\xE9" "e le:" + date + "\r\n" +
                                   "Base sauvegard\xE9" "e:Base de d\xE9monstration\r\n" + Lib("livres.dbf") +
                                   "\r\n" + Set("LIVRES.fbd") + "\r\n" + Lib("livres.mdx") + "\r\n" +
                                   Set("LIVRES.xdm") + "\r\n";
    EXPECT_EQ(ReadAll(sets / "LIVRES.qir"), descriptor);
    ASSERT_TRUE(fs::exists(sets / "LIVRES.fbd"));
    ASSERT_TRUE(fs::exists(sets / "LIVRES.xdm"));
    EXPECT_EQ(ReadAll(sets / "LIVRES.fbd").substr(0, 4), "!HZL");
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_TRUE(script.Boxes[0].Plain);
    EXPECT_EQ(script.Boxes[0].Text, std::string("SAUVEGARDE DES FICHIERS") + LFCR + Lib("livres.dbf") + LFCR +
                                        "sauvé sous:" + LFCR + Set("LIVRES.fbd"));
    ASSERT_EQ(script.FileDialogs.size(), 1u);
    EXPECT_TRUE(script.FileDialogs[0].Save);
    EXPECT_EQ(Screen->Cursor(), crDefault);

    // The table changes after the backup; the restore brings the saved one back.
    WriteAll(base / "livres.dbf", "changed table");
    WriteAll(base / "livres.mdx", "changed index");
    Restore(Set("LIVRES.qir"));
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(script.Boxes[0].Title, "Information");
    EXPECT_EQ(script.Boxes[0].Buttons, (std::vector<std::string>{"&Oui", "&Non"}));
    EXPECT_EQ(script.Boxes[0].Text, "Sauvegarde effectuée le:" + date + LFCR + "Base sauvegardée:Base de démonstration" +
                                        LFCR + "Récupération des fichiers" + LFCR + Lib("livres.dbf"));
    EXPECT_EQ(script.Boxes[1].Text,
              std::string("RECUPERATION DES FICHIERS") + LFCR + Lib("livres.dbf") + LFCR + "effectuée avec succès.");
    EXPECT_EQ(ReadAll(base / "livres.dbf"), table);
    EXPECT_EQ(ReadAll(base / "livres.mdx"), index);
    EXPECT_EQ(ReadAll(base / "livres.db_"), "changed table");
    EXPECT_EQ(ReadAll(base / "livres.md_"), "changed index");
    EXPECT_EQ(Screen->Cursor(), crDefault);

    // A second restore replaces the safety copies with what the first wrote.
    Restore(Set("LIVRES.qir"));
    EXPECT_EQ(ReadAll(base / "livres.db_"), table);
    EXPECT_EQ(ReadAll(base / "livres.md_"), index);
    EXPECT_EQ(ReadAll(base / "livres.dbf"), table);
}

TEST_F(WindowTest, ADescriptorPathTooLongToBeReadBackIsRefusedNotCut)
{
    const fs::path deep = sets / std::string(150, 'a') / std::string(150, 'b');
    fs::create_directories(deep);
    form->ledlivre->SetChecked(true);
    script.FileNames = {(deep / "LIVRES").string()};
    form->sauvegarde->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text, std::string("Sauvegarde impossible") + LFCR + "nom de fichier *.qir invalide");
    EXPECT_TRUE(fs::is_empty(deep)) << "nothing written under the long path";
    // Nor under the path cut at 255 characters.
    for (const auto& e : fs::recursive_directory_iterator(sets))
        EXPECT_TRUE(e.is_directory()) << e.path();
    EXPECT_EQ(ReadAll(base / "livres.dbf"), table);
}

TEST_F(WindowTest, RestoreWithoutTableMakesNoSafetyCopies)
{
    Backup();
    fs::remove(base / "livres.dbf");
    fs::remove(base / "livres.mdx");
    Restore(Set("LIVRES.qir"));
    EXPECT_EQ(ReadAll(base / "livres.dbf"), table);
    EXPECT_EQ(ReadAll(base / "livres.mdx"), index);
    EXPECT_FALSE(fs::exists(base / "livres.db_"));
    EXPECT_FALSE(fs::exists(base / "livres.md_"));
}

TEST_F(WindowTest, CancelPathsChangeNothing)
{
    script.FileNames = {""};
    form->sauvegarde->Click();
    EXPECT_TRUE(fs::is_empty(sets));
    script.FileNames = {""};
    form->recuperation->Click();
    EXPECT_TRUE(script.Boxes.empty());

    Backup();
    WriteAll(base / "livres.dbf", "current");
    Restore(Set("LIVRES.qir"), mrNo);
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(ReadAll(base / "livres.dbf"), "current");
    EXPECT_FALSE(fs::exists(base / "livres.db_"));
}

TEST_F(WindowTest, MissingDescriptorIsReported)
{
    for (const std::string& name : {Set("absent.qir"), Set("nulle/part/absent.qir")}) {
        script.Boxes.clear();
        script.FileNames = {name};
        form->recuperation->Click();
        ASSERT_EQ(script.Boxes.size(), 1u);
        EXPECT_TRUE(script.Boxes[0].Plain);
        EXPECT_EQ(script.Boxes[0].Text, std::string("Récupération impossible") + LFCR + "fichier *.qir introuvable");
    }
    EXPECT_TRUE(fs::is_empty(sets));
}

TEST_F(WindowTest, DescriptorThatCannotBeCreatedEndsTheBackupWithoutAMessage)
{
    form->ledlivre->SetChecked(true);
    script.FileNames = {Set("nulle/part/LIVRES.qir")};
    form->sauvegarde->Click();
    EXPECT_TRUE(script.Boxes.empty());
    EXPECT_TRUE(fs::is_empty(sets));
    EXPECT_TRUE(Leftovers(base).empty());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(WindowTest, RestoreIntoADirectoryThatIsGoneChangesNothing)
{
    Backup();
    std::string qir = ReadAll(sets / "LIVRES.qir");
    const std::string from = base.string() + "/livres.", to = (home / "partie").string() + "/livres.";
    for (std::size_t at; (at = qir.find(from)) != std::string::npos;)
        qir.replace(at, from.size(), to);
    WriteAll(sets / "LIVRES.qir", qir);
    Restore(Set("LIVRES.qir"));
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(script.Boxes[1].Title, "Didevar");
    EXPECT_EQ(script.Boxes[1].Text, "I/O error 2");
    EXPECT_FALSE(fs::exists(home / "partie"));
    EXPECT_TRUE(Leftovers(sets).empty());
}

TEST_F(WindowTest, FailedDecompressionPutsTheTableBack)
{
    Backup();
    // The index's compressed file is damaged: the second decompression fails.
    std::string xdm = ReadAll(sets / "LIVRES.xdm");
    WriteAll(sets / "LIVRES.xdm", xdm.substr(0, 12));
    WriteAll(base / "livres.dbf", "current table");
    WriteAll(base / "livres.mdx", "current index");
    Restore(Set("LIVRES.qir"));
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(script.Boxes[1].Title, "Didevar");
    EXPECT_EQ(script.Boxes[1].Type, mtError);
    EXPECT_EQ(ReadAll(base / "livres.dbf"), "current table");
    EXPECT_EQ(ReadAll(base / "livres.mdx"), "current index");
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(form->Busy());
}

TEST_F(WindowTest, TableWithoutItsIndexIsRestoredToo)
{
    Backup();
    fs::remove(base / "livres.mdx");
    WriteAll(base / "livres.dbf", "current table");
    WriteAll(base / "livres.db_", "older table copy");
    WriteAll(base / "livres.md_", "older index copy");
    Restore(Set("LIVRES.qir"));
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(script.Boxes[1].Text,
              std::string("RECUPERATION DES FICHIERS") + LFCR + Lib("livres.dbf") + LFCR + "effectuée avec succès.");
    EXPECT_EQ(ReadAll(base / "livres.dbf"), table);
    EXPECT_EQ(ReadAll(base / "livres.mdx"), index);
    // The safety copies stay a pair: the table without the index it had not.
    EXPECT_EQ(ReadAll(base / "livres.db_"), "current table");
    EXPECT_FALSE(fs::exists(base / "livres.md_"));
    EXPECT_TRUE(Leftovers(base).empty());

    // And the next restore goes through as well.
    Restore(Set("LIVRES.qir"));
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(ReadAll(base / "livres.db_"), table);
    EXPECT_EQ(ReadAll(base / "livres.md_"), index);
}

TEST_F(WindowTest, MissingOldIndexCopyDoesNotStopTheRestore)
{
    Backup();
    WriteAll(base / "livres.db_", "old copy");
    WriteAll(base / "livres.dbf", "current table");
    Restore(Set("LIVRES.qir"));
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(ReadAll(base / "livres.db_"), "current table");
    EXPECT_EQ(ReadAll(base / "livres.dbf"), table);
}

TEST_F(WindowTest, CraftedDescriptorIsRefusedBeforeTheQuestion)
{
    struct Case {
        std::string target, index;
    };
    const Case cases[] = {{(home / "evil.txt").string(), (home / "evil.mdx").string()},
                          {Lib("livres.dbf"), (home / "ailleurs.mdx").string()},
                          {"", ""}};
    for (const Case& c : cases) {
        WriteAll(sets / "x.qir", "a\r\nb\r\n" + c.target + "\r\n" + Set("x.fbd") + "\r\n" + c.index + "\r\n" +
                                     Set("x.xdm") + "\r\n");
        script.Boxes.clear();
        script.FileNames = {Set("x.qir")};
        form->recuperation->Click();
        ASSERT_EQ(script.Boxes.size(), 1u);
        EXPECT_EQ(script.Boxes[0].Text, std::string("Récupération impossible") + LFCR + "fichier *.qir invalide");
    }
    EXPECT_FALSE(fs::exists(home / "evil.txt"));
    EXPECT_EQ(ReadAll(base / "livres.dbf"), table);
}

TEST_F(WindowTest, DescriptorNamedLikeTheTableIsRefused)
{
    form->ledlivre->SetChecked(true);
    for (const char* leaf : {"livres.dbf", "livres.mdx"}) {
        script.Boxes.clear();
        script.FileNames = {Lib(leaf)};
        form->sauvegarde->Click();
        ASSERT_EQ(script.Boxes.size(), 1u);
        EXPECT_EQ(script.Boxes[0].Text, std::string("Sauvegarde impossible") + LFCR + "nom de fichier *.qir invalide");
    }
    EXPECT_EQ(ReadAll(base / "livres.dbf"), table);
    EXPECT_EQ(ReadAll(base / "livres.mdx"), index);
}

TEST_F(WindowTest, FailedCompressionShowsTheErrorAndNoSuccess)
{
    form->leddocument->SetChecked(true); // document.dbf does not exist
    script.FileNames = {Set("DOC.qir")};
    form->sauvegarde->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Title, "Didevar");
    EXPECT_FALSE(fs::exists(sets / "DOC.qir"));
    EXPECT_FALSE(fs::exists(sets / "DOC.fbd"));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(form->Busy());
}

TEST_F(WindowTest, FailedBackupLeavesTheOlderSetWholeAndRestorable)
{
    Backup();
    const std::string oldQir = ReadAll(sets / "LIVRES.qir"), oldFbd = ReadAll(sets / "LIVRES.fbd"),
                      oldXdm = ReadAll(sets / "LIVRES.xdm");
    // The index cannot be read: the second compression fails.
    fs::remove(base / "livres.mdx");
    WriteAll(base / "livres.dbf", "newer table");
    script.Boxes.clear();
    Backup();
    // A table the engine cannot read is not saved.
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text, std::string("Sauvegarde impossible") + LFCR + "table " + Lib("livres.dbf") + " endommagée");
    EXPECT_EQ(ReadAll(sets / "LIVRES.qir"), oldQir);
    EXPECT_EQ(ReadAll(sets / "LIVRES.fbd"), oldFbd);
    EXPECT_EQ(ReadAll(sets / "LIVRES.xdm"), oldXdm);
    EXPECT_TRUE(Leftovers(sets).empty());
    EXPECT_EQ(Screen->Cursor(), crDefault);

    Restore(Set("LIVRES.qir"));
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(ReadAll(base / "livres.dbf"), table);
    EXPECT_EQ(ReadAll(base / "livres.mdx"), index);
}

// Every set a backup says it saved, its restore takes back: a pair whose
// index no longer matches its table is not saved, and a set whose index is
// not its table's own is not restored.
TEST_F(WindowTest, APairWhoseIndexDoesNotMatchItsTableIsNeitherSavedNorRestored)
{
    const auto packBooks = [&] { dbase::DbfTable::Open(Lib("livres.dbf"), true)->Pack(); };
    packBooks(); // no deleted records: a change of one title keeps the count
    Backup();
    const std::string qir = ReadAll(sets / "LIVRES.qir"), fbd = ReadAll(sets / "LIVRES.fbd"),
                      xdm = ReadAll(sets / "LIVRES.xdm");
    const std::string packed = ReadAll(base / "livres.dbf");
    const auto headerLength = [](const std::string& dbf) {
        return std::size_t(static_cast<unsigned char>(dbf[8]) | (static_cast<unsigned char>(dbf[9]) << 8));
    };
    const std::size_t recordLength =
        std::size_t(static_cast<unsigned char>(packed[10]) | (static_cast<unsigned char>(packed[11]) << 8));

    // Another dBase writer appended a record and left the index alone.
    std::string appended = packed;
    appended.pop_back();
    appended += " Titre en plus" + std::string(recordLength - 15, ' ') + "\x1A";
    const std::uint32_t count = (static_cast<unsigned char>(packed[4]) | (static_cast<unsigned char>(packed[5]) << 8)) + 1;
    appended[4] = static_cast<char>(count & 0xFF);
    appended[5] = static_cast<char>(count >> 8);
    WriteAll(base / "livres.dbf", appended);
    script.Boxes.clear();
    Backup();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text, std::string("Sauvegarde impossible") + LFCR +
                                        "index de la table à reconstruire : compactez la table avec KORVALEN");
    EXPECT_EQ(ReadAll(sets / "LIVRES.qir"), qir);
    EXPECT_EQ(ReadAll(sets / "LIVRES.fbd"), fbd);
    EXPECT_EQ(ReadAll(sets / "LIVRES.xdm"), xdm);
    // A compaction rebuilds the index: the pair is saved again.
    packBooks();
    script.Boxes.clear();
    Backup();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text.substr(0, 23), "SAUVEGARDE DES FICHIERS");

    // A newer table (one title changed, same count) saved with its own
    // index, then a set made of it and the older index.
    std::string newer = packed;
    newer[headerLength(packed) + 1] = 'Z';
    WriteAll(base / "livres.dbf", newer);
    packBooks();
    script.Boxes.clear();
    script.FileNames = {Set("NEUF")};
    form->sauvegarde->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text.substr(0, 23), "SAUVEGARDE DES FICHIERS");
    fs::copy_file(sets / "NEUF.fbd", sets / "MIX.fbd");
    WriteAll(sets / "MIX.xdm", xdm);
    std::string mix = ReadAll(sets / "NEUF.qir");
    for (const std::string ext : {".fbd", ".xdm"})
        mix.replace(mix.find("NEUF" + ext), 4 + ext.size(), "MIX" + ext);
    WriteAll(sets / "MIX.qir", mix);
    const Pair before = ReadPair(base / "livres.dbf", base / "livres.mdx");
    Restore(Set("MIX.qir"));
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(script.Boxes[1].Text, std::string("Récupération impossible") + LFCR + "fichier *.xdm invalide");
    EXPECT_EQ(ReadPair(base / "livres.dbf", base / "livres.mdx"), before);
    EXPECT_FALSE(fs::exists(base / "livres.db_"));
    EXPECT_TRUE(Leftovers(base).empty());
}

TEST_F(WindowTest, ChangingTheBaseChangesOnlyTheLabel)
{
    fs::create_directories(home / "ecole");
    WriteAll(home / "ecole" / "livres.dbf", "x");
    form->ledlivre->SetChecked(true);
    script.Choices = {"ecole"};
    form->btnchangebase->Click();
    EXPECT_EQ(form->nombas->Caption(), "ecole");
    EXPECT_TRUE(form->ledlivre->Checked());
    EXPECT_EQ(form->quelnom(), (home / "ecole" / "livres.dbf").string());
}

TEST_F(WindowTest, BackgroundTilesCoverTheOuterSize)
{
    // 99 x 40 tiles over the 397 x 329 window (client 389 x 302): over the
    // outer size columns 0..4 and rows 0..8, 495 x 360 pixels; over the
    // client size it would be columns 0..3 and rows 0..7, 396 x 320 pixels.
    ASSERT_EQ(form->Width(), 397);
    ASSERT_EQ(form->Height(), 329);
    ASSERT_EQ(form->ClientWidth(), 389);
    ASSERT_EQ(form->ClientHeight(), 302);
    fond = new TBitmap;
    fond->SetSize(99, 40);
    fond->Canvas().Brush().SetColor(clRed);
    fond->Canvas().FillRect(Rect(0, 0, 99, 40));
    // The window clips at its client area, so the handler paints into a
    // larger picture that shows where every tile went.
    TBitmap sheet;
    sheet.SetSize(600, 400);
    auto& canvas = static_cast<TPainterCanvas&>(form->Canvas());
    canvas.Bind(sheet.Canvas().Painter());
    form->FormPaint(form);
    canvas.Bind(nullptr);
    SaveRendering(sheet.Image(), "zivudo_window_tiles_past_the_client");
    const struct {
        int x, y;
        TColor colour;
    } pixels[] = {
        {0, 0, clRed},        {494, 359, clRed},    // the last tile's far corner
        {450, 340, clRed},                          // only the outer size's tiles reach here
        {495, 359, clWhite},  {494, 360, clWhite},  // past the last column and row
    };
    for (const auto& px : pixels)
        EXPECT_EQ(sheet.Canvas().Pixels(px.x, px.y), px.colour) << px.x << "," << px.y;
    form->show();
    QImage shot = form->grab().toImage();
    const QColor c = shot.pixelColor(380, 250);
    EXPECT_EQ(c, QColor(255, 0, 0));
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR"))
        shot.save(QString::fromStdString(std::string(dir) + "/zivudo_window_tiled.png"));
}

TEST_F(WindowTest, TheProgramsIconIsTheApplicationsAndTheWindows)
{
    DrawMainIcon(Application->Icon()); // as the program block does when it starts
    const TIcon& icon = Application->Icon();
    ASSERT_EQ(icon.Width(), 32);
    ASSERT_EQ(icon.Height(), 32);
    SaveRendering(icon.Image(), "zivudo_icon");
    SaveRendering(icon.Image().scaled(256, 256), "zivudo_icon_x8");
    for (const QIcon& shown : {form->windowIcon(), QGuiApplication::windowIcon()}) {
        EXPECT_TRUE(shown.availableSizes().contains(QSize(32, 32)));
        EXPECT_EQ(shown.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), icon.Image());
    }
    // 16 colours, the see-through key among none of them; above the books and
    // below the shelf's board nothing is drawn, the shelf spans the width.
    for (TColor c : DrawnColours(icon.Image())) {
        EXPECT_TRUE(InClassicPalette(c)) << std::hex << c;
        EXPECT_NE(c, clFuchsia);
    }
    for (int x = 0; x < 32; ++x) {
        EXPECT_FALSE(icon.Opaque(x, 0)) << x;
        EXPECT_TRUE(icon.Opaque(x, 27)) << x;
    }
    EXPECT_FALSE(icon.Opaque(0, 31));
    EXPECT_FALSE(icon.Opaque(31, 31));
}

TEST_F(WindowTest, NoSecondOperationWhileOneRuns)
{
    bool ran = false;
    // Runs from inside the compression, which lets posted events through.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            ran = true;
            EXPECT_TRUE(form->Busy());
            form->recuperation->Click();
            form->sauvegarde->Click();
        },
        Qt::QueuedConnection);
    Backup();
    EXPECT_TRUE(ran);
    EXPECT_EQ(script.FileDialogs.size(), 1u);
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_FALSE(form->Busy());
}

TEST_F(WindowTest, RoundTripOfEveryTableOfTheDemoBase)
{
    fs::remove_all(base);
    fs::create_directories(base);
    ASSERT_EQ(std::system((std::string(MAKE_DEMO_BASE) + " " + base.string() + " >/dev/null").c_str()), 0);
    struct Case {
        TLEDRadioButton* TForm1::*led;
        const char* table;
        const char* index;
    };
    const Case cases[] = {{&TForm1::ledeleve, "eleves.dbf", "eleves.mdx"},
                          {&TForm1::ledlivre, "livres.dbf", "livres.mdx"},
                          {&TForm1::leddocument, "document.dbf", "document.mdx"},
                          {&TForm1::ledlecteur, "lecteurs.dbf", "lecteurs.mdx"}};
    for (const Case& c : cases) {
        const std::string t = ReadAll(base / c.table), i = ReadAll(base / c.index);
        ASSERT_FALSE(t.empty()) << c.table;
        (form->*c.led)->SetChecked(true);
        script.Boxes.clear();
        script.FileNames = {Set(c.table) + ".qir"};
        form->sauvegarde->Click();
        ASSERT_EQ(script.Boxes.size(), 1u) << script.Boxes[0].Text;
        fs::remove(base / c.table);
        WriteAll(base / c.index, "abimé");
        script.FileNames = {Set(c.table) + ".qir"};
        script.Buttons = {mrYes};
        form->recuperation->Click();
        ASSERT_EQ(script.Boxes.size(), 3u);
        EXPECT_EQ(ReadAll(base / c.table), t) << c.table;
        EXPECT_EQ(ReadAll(base / c.index), i) << c.index;
    }
}

TEST_F(WindowTest, TableThatCannotBeWrittenIsNotReplaced)
{
    Backup();
    fs::remove(base / "livres.dbf");
    fs::create_directories(base / "livres.dbf"); // there, but not a writable file
    Restore(Set("LIVRES.qir"));
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(script.Boxes[1].Title, "Didevar");
    EXPECT_EQ(script.Boxes[1].Text, "I/O error 5");
    EXPECT_TRUE(fs::is_directory(base / "livres.dbf"));
    EXPECT_EQ(ReadAll(base / "livres.mdx"), index);
}

TEST_F(WindowTest, DescriptorNamedLikeAFileOfTheBaseOrOfASetIsRefused)
{
    MakePupils(Lib("eleves.dbf"), 20);
    const std::string eleves = ReadAll(base / "eleves.dbf");
    form->ledlivre->SetChecked(true);
    // Set directories whose names a descriptor line cannot hold: a line end,
    // the end-of-file mark.
    const fs::path oddDirs[] = {home / "a\rb", home / "a\x1A" "b"};
    for (const fs::path& dir : oddDirs)
        fs::create_directories(dir);
    const std::string names[] = {Lib("eleves.dbf"), Lib("eleves.mdx"), Lib("lecteurs.dbf"), Set("x.DBF"),
                                 Set("x.Mdx"),      Set("x.db_"),      Set("x.MD_"),        Set("x.fbd"),
                                 Set("x.XDM"),      Set("x.qir.zivmark"), Set("x.qir.zivnew"),
                                 Set("") + std::string(260, 'n') + ".qir",
                                 dbase::ReplaceAsidePath(Lib("livres.dbf")),
                                 dbase::ReplaceMarkerPath(Lib("livres.dbf")),
                                 (oddDirs[0] / "LIVRES.qir").string(), (oddDirs[1] / "LIVRES.qir").string()};
    for (const std::string& name : names) {
        script.Boxes.clear();
        script.FileNames = {name};
        form->sauvegarde->Click();
        ASSERT_EQ(script.Boxes.size(), 1u) << name;
        EXPECT_EQ(script.Boxes[0].Text, std::string("Sauvegarde impossible") + LFCR + "nom de fichier *.qir invalide")
            << name;
    }
    EXPECT_TRUE(fs::is_empty(sets));
    for (const fs::path& dir : oddDirs)
        EXPECT_TRUE(fs::is_empty(dir)) << dir;
    EXPECT_EQ(ReadAll(base / "eleves.dbf"), eleves);
    EXPECT_EQ(ReadAll(base / "livres.dbf"), table);
    EXPECT_FALSE(fs::exists(base / "lecteurs.dbf"));
}

TEST_F(WindowTest, DescriptorSharingTheCompressedFilesOfAnotherSetIsRefused)
{
    Backup(); // LIVRES.qir, LIVRES.fbd, LIVRES.xdm
    const std::string fbd = ReadAll(sets / "LIVRES.fbd");
    MakePupils(Lib("eleves.dbf"), 20);
    form->ledeleve->SetChecked(true);
    script.Boxes.clear();
    script.FileNames = {Set("LIVRES.sav")};
    form->sauvegarde->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text, std::string("Sauvegarde impossible") + LFCR + "nom déjà utilisé par une autre sauvegarde");
    EXPECT_FALSE(fs::exists(sets / "LIVRES.sav"));
    EXPECT_EQ(ReadAll(sets / "LIVRES.fbd"), fbd);

    // A file that is no descriptor does not hold the name.
    WriteAll(sets / "LIVRES.txt", "notes\r\n");
    fs::remove(sets / "LIVRES.qir");
    script.Boxes.clear();
    script.FileNames = {Set("LIVRES.sav")};
    form->sauvegarde->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text.substr(0, 23), "SAUVEGARDE DES FICHIERS");
}

TEST_F(WindowTest, PathsOutsideWindows1252AreKeptWhole)
{
    const fs::path lodz = home / "Łódź";
    const fs::path saves = home / "Sauvegardes Żółć";
    fs::create_directories(lodz);
    fs::create_directories(saves);
    MakeBooks((lodz / "livres.dbf").string(), 50, 3);
    const Pair saved = ReadPair(lodz / "livres.dbf", lodz / "livres.mdx");
    qirsyst::SetCurrentBase(lodz.string() + "/", "Łódź");
    form->ledlivre->SetChecked(true);
    script.FileNames = {(saves / "Łódź").string()};
    form->sauvegarde->Click();
    ASSERT_EQ(script.Boxes.size(), 1u);
    const std::string qir = (saves / "Łódź.qir").string();
    const std::string date = DateToStr(Date());
    EXPECT_EQ(ReadAll(qir), "Sauvegarde effectu\xE9" "e le:" + date + "\r\nBase sauvegard\xE9" "e:?\xF3" "d?\r\n" +
                                (lodz / "livres.dbf").string() + "\r\n" + (saves / "Łódź.fbd").string() + "\r\n" +
                                (lodz / "livres.mdx").string() + "\r\n" + (saves / "Łódź.xdm").string() + "\r\n");
    EXPECT_EQ(script.Boxes[0].Text, "SAUVEGARDE DES FICHIERS" + std::string(LFCR) + (lodz / "livres.dbf").string() +
                                        LFCR + "sauvé sous:" + LFCR + (saves / "Łódź.fbd").string());

    WriteAll(lodz / "livres.dbf", "changed");
    Restore(qir);
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(script.Boxes[0].Text, "Sauvegarde effectuée le:" + date + LFCR + "Base sauvegardée:?ód?" + LFCR +
                                        "Récupération des fichiers" + LFCR + (lodz / "livres.dbf").string());
    EXPECT_EQ(ReadPair(lodz / "livres.dbf", lodz / "livres.mdx"), saved);
    EXPECT_EQ(ReadAll(lodz / "livres.db_"), "changed");
}

TEST_F(WindowTest, DescriptorOfTheOldSystemInWindows1252StillReads)
{
    // Directories named with accents; the descriptor holds their names in Windows-1252.
    const fs::path dir = home / "Élèves";
    fs::create_directories(dir);
    MakeBooks((dir / "livres.dbf").string(), 40, 4);
    const Pair saved = ReadPair(dir / "livres.dbf", dir / "livres.mdx");
    Compress(dir / "livres.dbf", dir / "SAUVÉ.fbd");
    Compress(dir / "livres.mdx", dir / "SAUVÉ.xdm");
    const std::string d = home.string() + "/\xC9l\xE8ves/";
    WriteAll(dir / "SAUVÉ.qir", "Sauvegarde effectu\xE9" "e le:01/02/1998\r\nBase sauvegard\xE9" "e:\xC9" "cole\r\n" + d +
                                    "livres.dbf\r\n" + d + "SAUV\xC9.fbd\r\n" + d + "livres.mdx\r\n" + d + "SAUV\xC9.xdm\r\n");
    fs::remove(dir / "livres.dbf");
    fs::remove(dir / "livres.mdx");
    Restore((dir / "SAUVÉ.qir").string());
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(script.Boxes[0].Text, std::string("Sauvegarde effectuée le:01/02/1998") + LFCR + "Base sauvegardée:École" +
                                        LFCR + "Récupération des fichiers" + LFCR + (dir / "livres.dbf").string());
    EXPECT_EQ(ReadPair(dir / "livres.dbf", dir / "livres.mdx"), saved);
}

TEST_F(WindowTest, SetThatIsNoSoundTableAndIndexIsRefusedAndNothingChanges)
{
    Backup();
    const std::string fbd = ReadAll(sets / "LIVRES.fbd"), xdm = ReadAll(sets / "LIVRES.xdm");
    WriteAll(base / "livres.db_", "older copy");
    const Pair current = ReadPair(base / "livres.dbf", base / "livres.mdx");
    MakePupils((home / "eleves.dbf").string(), 30);
    MakeBooks((home / "petit.dbf").string(), 10, 9);
    MakeBooks((home / "grand.dbf").string(), 900, 9);
    WriteAll(home / "texte.txt", "pas une table");
    std::string shortTable = table;
    shortTable.resize(table.size() / 2);
    WriteAll(home / "coupee.dbf", shortTable);
    struct Case {
        const char* name;
        fs::path table;   // compressed into the set's .fbd, when not empty
        fs::path index;   // into its .xdm
        const char* reason;
    };
    const Case cases[] = {
        {"text as table", home / "texte.txt", {}, "fichier *.fbd invalide"},
        {"table cut short", home / "coupee.dbf", {}, "fichier *.fbd invalide"},
        {"another table's index", {}, home / "eleves.mdx", "fichier *.xdm invalide"},
        {"index of more records", home / "petit.dbf", {}, "fichier *.xdm invalide"},
        {"index of fewer records", home / "grand.dbf", {}, "fichier *.xdm invalide"},
        {"text as index", {}, home / "texte.txt", "fichier *.xdm invalide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(sets / "LIVRES.fbd", fbd);
        WriteAll(sets / "LIVRES.xdm", xdm);
        if (!c.table.empty())
            Compress(c.table, sets / "LIVRES.fbd");
        if (!c.index.empty())
            Compress(c.index, sets / "LIVRES.xdm");
        Restore(Set("LIVRES.qir"));
        ASSERT_EQ(script.Boxes.size(), 2u);
        EXPECT_TRUE(script.Boxes[1].Plain);
        EXPECT_EQ(script.Boxes[1].Text, std::string("Récupération impossible") + LFCR + c.reason);
        EXPECT_EQ(ReadPair(base / "livres.dbf", base / "livres.mdx"), current);
        EXPECT_EQ(ReadAll(base / "livres.db_"), "older copy");
        EXPECT_FALSE(fs::exists(base / "livres.md_"));
        EXPECT_TRUE(Leftovers(base).empty());
        EXPECT_TRUE(Leftovers(sets).empty());
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
}

TEST_F(WindowTest, FilesHeldByAnotherRunAreRefusedBeforeAnythingChanges)
{
    Backup();
    const std::string qir = ReadAll(sets / "LIVRES.qir"), fbd = ReadAll(sets / "LIVRES.fbd");
    WriteAll(base / "livres.dbf", "current");
    struct Case {
        std::string held;  // the marker another run holds
        bool backup;
        const char* text;
    };
    const Case cases[] = {
        {dbase::ReplaceMarkerPath(Lib("livres.dbf")), true,
         "Sauvegarde impossible\n\rtable utilisée par un autre programme"},
        {dbase::ReplaceMarkerPath(Lib("livres.dbf")), false,
         "Récupération impossible\n\rtable utilisée par un autre programme"},
        {backupset::TSetGuard::MarkerOf(Set("LIVRES.qir")), true,
         "Sauvegarde impossible\n\rfichier *.qir utilisé par un autre programme"},
        {backupset::TSetGuard::MarkerOf(Set("LIVRES.qir")), false,
         "Récupération impossible\n\rfichier *.qir utilisé par un autre programme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A lock of its own open file, as another process would hold it.
        backupset::TOperationMarker other(c.held);
        ASSERT_EQ(other.State(), backupset::TOperationMarker::msHeld);
        script.Boxes.clear();
        if (c.backup)
            Backup();
        else
            Restore(Set("LIVRES.qir"));
        ASSERT_FALSE(script.Boxes.empty());
        EXPECT_EQ(script.Boxes.back().Text, c.text);
        EXPECT_TRUE(script.Boxes.back().Plain);
        EXPECT_EQ(ReadAll(base / "livres.dbf"), "current");
        EXPECT_EQ(ReadAll(sets / "LIVRES.qir"), qir);
        EXPECT_EQ(ReadAll(sets / "LIVRES.fbd"), fbd);
        EXPECT_FALSE(fs::exists(base / "livres.db_"));
        other.Release();
    }
    EXPECT_TRUE(Leftovers(base).empty());
    EXPECT_TRUE(Leftovers(sets).empty());
}

TEST_F(WindowTest, ClosingWaitsForTheRunningOperationAndItsMessage)
{
    form->show();
    bool visibleAfterQuit = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            form->btnquitte->Click();
            visibleAfterQuit = form->isVisible();
        },
        Qt::QueuedConnection);
    Backup();
    EXPECT_TRUE(visibleAfterQuit);
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text.substr(0, 23), "SAUVEGARDE DES FICHIERS");
    EXPECT_FALSE(form->isVisible());

    // With nothing running it closes at once.
    form->show();
    form->btnquitte->Click();
    EXPECT_FALSE(form->isVisible());
}

} // namespace

TEST_F(WindowTest, BalloonHint1ShowsTheSpeedButtonsHintsAsBalloons)
{
    BindOptionalApis();
    InitializeBalloon();
    Application->SetShowHint(true);
    delete Form1;
    CreateForm1();
    form = Form1;
    ASSERT_NE(form->BalloonHint1, nullptr);
    const TBalloonHint& b = *form->BalloonHint1;
    EXPECT_EQ(b.BorderColor(), clBlack);
    EXPECT_EQ(b.Color(), 0x80FFFF);
    EXPECT_EQ(form->BalloonHint1->Font().Name(), "System");
    EXPECT_EQ(form->BalloonHint1->Font().Height(), -13);
    EXPECT_EQ(b.MaxWidth(), -4);
    EXPECT_EQ(b.Behavior(), BehaviorSet({bbNoShowMouseDown, bbUseRegions, bbHideOnPaint}));
    EXPECT_EQ(b.Position(), bpAboveRight);
    EXPECT_EQ(b.ShadowDepth(), 8);
    EXPECT_EQ(b.Shape(), bsRoundRect);
    EXPECT_TRUE(b.Active());

    form->move(200, 200);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const TBalloonScene scene = ShowBalloonOver(*form, *form->btnchangebase, 12, 12);
    ASSERT_NE(scene.Balloon, nullptr);
    EXPECT_EQ(scene.Balloon->Settings(), &b.Props());
    EXPECT_EQ(scene.Balloon->Caption(), "Ouvrir une autre\r\nBASE de QIR11");
    if (const char* dir = std::getenv("TEST_OUTPUT_DIR")) {
        fs::create_directories(dir);
        scene.Picture.save(QString::fromStdString(std::string(dir) + "/zivudo_window_balloon.png"));
    }
    const TRect& r = scene.BalloonRect;
    EXPECT_EQ(FromQColor(scene.Picture.pixelColor(r.Left + 17, r.Top + 25)), 0x80FFFF);
    EXPECT_EQ(FromQColor(scene.Picture.pixelColor(r.Left + 40, r.Top)), clBlack);
    Application->CancelHint();

    // The controls without a hint of their own show none.
    const QPoint p = form->sauvegarde->mapToGlobal(QPoint(20, 10));
    Application->ActivateHint(Point(p.x(), p.y()));
    EXPECT_FALSE(Application->HintActive());
}
