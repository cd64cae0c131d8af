// The dialog seam: what the boxes show and the scripted answers.
#include "Dialogs.h"

#include "Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Puts a script in place for one test: boxes and file dialogs then record what they would show and
// take their answers from it. The destructor brings the earlier script back, also when an ASSERT
// leaves the test early.
struct ScriptGuard {
    TDialogScript script;
    TDialogScript* old = SetDialogScript(&script);
    ~ScriptGuard() { SetDialogScript(old); }
};

} // namespace

TEST(Dialogs, MessageBoxesAreTitledByTypeWithFrenchButtons)
{
    ScriptGuard g;
    // Taken from the front, one for each box that offers a choice. The two boxes with only OK take
    // none, so two answers serve four boxes.
    g.script.Buttons = {mrNo, mrYes};
    EXPECT_EQ(MessageDlg("Supprimer l'enregistrement?", mtInformation, {mbYes, mbNo}, 0), mrNo);
    EXPECT_EQ(MessageDlg("Sur?", mtConfirmation, {mbNo, mbYes}, 0), mrYes);
    EXPECT_EQ(MessageDlg("Echec", mtError, {mbOK}, 0), mrOK); // one button: no answer needed
    MessageDlg("Attention", mtWarning, {mbOK}, 0);
    ASSERT_EQ(g.script.Boxes.size(), 4u);
    const struct {
        const char* title;
        std::vector<std::string> buttons;
        TMsgDlgType type;
    } want[] = {
        {"Information", {"&Oui", "&Non"}, mtInformation},
        {"Confirmation", {"&Oui", "&Non"}, mtConfirmation},
        {"Erreur", {"&OK"}, mtError},
        {"Avertissement", {"&OK"}, mtWarning},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g.script.Boxes[i].Title, want[i].title);
        EXPECT_EQ(g.script.Boxes[i].Buttons, want[i].buttons);
        EXPECT_EQ(g.script.Boxes[i].Type, want[i].type);
        EXPECT_FALSE(g.script.Boxes[i].Plain);
    }
    EXPECT_EQ(g.script.Boxes[0].Text, "Supprimer l'enregistrement?");
    // Both answers are used up by now. A box with a choice and no answer left throws, so a
    // forgotten answer shows up as a failure.
    EXPECT_THROW(MessageDlg("?", mtInformation, {mbYes, mbNo}, 0), std::logic_error);
}

TEST(Dialogs, BoxesShowEachFormOfLineBreakAsOneBreak)
{
    ScriptGuard g;
    // Holds all four forms once: LF CR, CR LF, a lone LF and a lone CR.
    const std::string text = "SAUVEGARDE DES FICHIERS\n\r/base/livres.dbf\r\nsauvé sous:\n/sauve/LIVRES.fbd\rfin";
    ShowMessage(text);
    MessageDlg(text, mtInformation, {mbOK}, 0);
    ShowErrorBox("Didevar", "un\n\r\n\rdeux");
    ASSERT_EQ(g.script.Boxes.size(), 3u);
    const std::vector<std::string> lines = {"SAUVEGARDE DES FICHIERS", "/base/livres.dbf", "sauvé sous:",
                                            "/sauve/LIVRES.fbd", "fin"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(g.script.Boxes[i].Lines, lines);
        EXPECT_EQ(g.script.Boxes[i].Text, text) << "the text itself is kept as given";
    }
    // Two LF CR pairs make two breaks with one empty line between them. Pairing the inner CR and
    // LF instead would leave single characters on both sides and give one line too many.
    EXPECT_EQ(g.script.Boxes[2].Lines, (std::vector<std::string>{"un", "", "deux"}));
}

TEST(Dialogs, ShowMessageIsTitledWithTheExecutableName)
{
    ScriptGuard g;
    ShowMessage("Compactage réussi");
    ASSERT_EQ(g.script.Boxes.size(), 1u);
    // The name of this test program, so renaming the build target means changing it here too.
    EXPECT_EQ(g.script.Boxes[0].Title, "platform_dialogs_test");
    EXPECT_EQ(g.script.Boxes[0].Text, "Compactage réussi");
    EXPECT_TRUE(g.script.Boxes[0].Plain);
    EXPECT_EQ(g.script.Boxes[0].Buttons, std::vector<std::string>{"&OK"});
}

TEST(Dialogs, BeepsAndFileDialogsAreRecorded)
{
    ScriptGuard g;
    MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_EQ(g.script.Beeps, std::vector<unsigned>{0x30});
    // One name for each file dialog, in order. The empty one stands for a cancelled dialog:
    // Execute() returns false and the file name stays empty.
    g.script.FileNames = {"/base/livres.dbf", ""};
    TOpenDialog open;
    open.SetFilter("Les données|*.dbf|Tous|*.*");
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName(), "/base/livres.dbf");
    TSaveDialog save;
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(save.FileName(), "");
    ASSERT_EQ(g.script.FileDialogs.size(), 2u);
    EXPECT_FALSE(g.script.FileDialogs[0].Save);
    EXPECT_EQ(g.script.FileDialogs[0].Filter, "Les données|*.dbf|Tous|*.*");
    EXPECT_TRUE(g.script.FileDialogs[1].Save);
}

// The real dialogs, shown offscreen: what a user reads in them.
namespace {

// The texts of the modal window on top: its title, its message (a box's
// text) and its buttons' labels.
struct ShownTexts {
    std::string Title;
    std::string Text;
    std::vector<std::string> Buttons;
};

ShownTexts TextsOf(QWidget* w)
{
    ShownTexts t;
    t.Title = w->windowTitle().toStdString();
    // Only message boxes have a text of this kind; for other windows Text stays empty.
    if (auto* box = qobject_cast<QMessageBox*>(w))
        t.Text = box->text().toStdString();
    // Keeps visible push buttons only. A file dialog also has tool buttons and hidden ones, which
    // would otherwise turn up in the list.
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (qobject_cast<QPushButton*>(b) && b->isVisible())
            t.Buttons.push_back(b->text().toStdString());
    return t;
}

// Runs once the event loop of the next modal window has started.
void WhenModal(std::function<void(QWidget*)> act)
{
    // Has to be set up before the call that opens the window, since that call does not return
    // until the window is closed. The timer then fires inside the window's own event loop.
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

} // namespace

TEST(ShownDialogs, TheFileDialogsAskInFrench)
{
    // Loads the French texts of Qt, without which the labels compared below would not be French.
    ASSERT_TRUE(Application->Initialize()) << "Qt's French texts are not installed";
    QTemporaryDir dir;
    // This file really exists, so saving under its name brings the overwrite question. ABSENT.qir
    // is never created, so opening it brings the "not found" message.
    const std::string existing = dir.filePath("ELEVES.qir").toStdString();
    {
        QFile f(QString::fromStdString(existing));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        bool save;
        std::string name;
        ShownTexts dialog, question;
    } cases[] = {
        {true, existing, {"Enregistrer sous", "", {"&Enregistrer", "Annuler"}},
         {"Enregistrer sous", "Le fichier ELEVES.qir existe déjà\nVoulez-vous l'écraser ?", {"&Oui", "&Non"}}},
        {false, dir.filePath("ABSENT.qir").toStdString(), {"Ouvrir", "", {"&Ouvrir", "Annuler"}},
         {"Ouvrir", "ABSENT.qir\nFichier introuvable.\nVeuillez vérifier que le nom du fichier est correct.", {"OK"}}},
    };
    for (const auto& c : cases) {
        ShownTexts dialog, question;
        // Choose the name as given, read the question it brings, close both.
        WhenModal([&](QWidget* fileDialog) {
            dialog = TextsOf(fileDialog);
            // Armed before accept(), which opens the second box and waits there until this
            // function closes it.
            WhenModal([&](QWidget* box) {
                question = TextsOf(box);
                box->close();
            });
            // Called through QDialog because QFileDialog makes its own accept() protected.
            static_cast<QDialog*>(fileDialog)->accept();
            // The closed question leaves the file dialog open, so it is cancelled here. That ends
            // Execute(), which returns false.
            static_cast<QDialog*>(fileDialog)->reject();
        });
        std::unique_ptr<TOpenDialog> d(c.save ? new TSaveDialog : new TOpenDialog);
        d->SetFilter("Sauvegarde QIR11|*.qir");
        d->SetDefaultExt("qir");
        d->SetFileName(c.name);
        EXPECT_FALSE(d->Execute());
        EXPECT_EQ(dialog.Title, c.dialog.Title);
        EXPECT_EQ(dialog.Buttons, c.dialog.Buttons);
        EXPECT_EQ(question.Title, c.question.Title);
        EXPECT_EQ(question.Text, c.question.Text);
        EXPECT_EQ(question.Buttons, c.question.Buttons);
    }
}

TEST(ShownDialogs, TheChoiceListHasFrenchButtons)
{
    ASSERT_TRUE(Application->Initialize());
    ShownTexts choice;
    WhenModal([&](QWidget* w) {
        choice = TextsOf(w);
        static_cast<QDialog*>(w)->reject();
    });
    // Cancelling gives -1, which cannot be mistaken for the first entry, index 0.
    EXPECT_EQ(ChooseFromList("Choix de la base", {"Base de démonstration", "ecole"}), -1);
    EXPECT_EQ(choice.Title, "Choix de la base");
    EXPECT_EQ(choice.Buttons, (std::vector<std::string>{"OK", "Annuler"}));
    // Qt's own widgets draw their texts letter by letter too.
    EXPECT_TRUE(QApplication::font().styleStrategy() & QFont::PreferNoShaping);
}
