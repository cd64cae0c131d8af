// The dialog seam: what the boxes show and the scripted answers.
#include "Dialogs.h"

#include <gtest/gtest.h>

namespace {

struct ScriptGuard {
    TDialogScript script;
    TDialogScript* old = SetDialogScript(&script);
    ~ScriptGuard() { SetDialogScript(old); }
};

} // namespace

TEST(Dialogs, MessageBoxesAreTitledByTypeWithFrenchButtons)
{
    ScriptGuard g;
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
    EXPECT_THROW(MessageDlg("?", mtInformation, {mbYes, mbNo}, 0), std::logic_error);
}

TEST(Dialogs, BoxesShowEachFormOfLineBreakAsOneBreak)
{
    ScriptGuard g;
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
    EXPECT_EQ(g.script.Boxes[2].Lines, (std::vector<std::string>{"un", "", "deux"}));
}

TEST(Dialogs, ShowMessageIsTitledWithTheExecutableName)
{
    ScriptGuard g;
    ShowMessage("Compactage réussi");
    ASSERT_EQ(g.script.Boxes.size(), 1u);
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
