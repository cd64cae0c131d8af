/*
 * Checks forms, controls and dialogs by building them in memory, showing them where focus,
 * position or painting matters, and reading back geometry, focus and pixels. Child controls are
 * created with the form as owner and then given a parent, which decides where they lie. Dialogs
 * are answered by a TDialogScript, which supplies the replies and records the message boxes. A
 * test installs its script first and takes it out again at the end, since the script is a local
 * object.
 */
#include "Application.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Label.h"
#include "Panel.h"
#include "Screen.h"
#include "SpeedButton.h"
#include "StdCtrls.h"

#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

TEST(Forms, BoundsAreTheOuterSizeAndTheWidgetTheClientArea)
{
    TForm form;
    form.SetBounds(123, 145, 397, 329);
    EXPECT_TRUE(form.IsForm());
    EXPECT_EQ(form.Width(), 397);
    EXPECT_EQ(form.Height(), 329);
    // The frame takes 8 pixels of the width and 27 of the height: 397 - 8 = 389 and 329 - 27 =
    // 302. Other tests here pick their form sizes by the same sums.
    EXPECT_EQ(form.ClientWidth(), 389);
    EXPECT_EQ(form.ClientHeight(), 302);
    form.SetCaption("Titre");
    EXPECT_EQ(form.windowTitle(), QString("Titre"));
}

namespace {

// A form with a panel (no tab stop) holding four buttons: one that is no
// tab stop, a hidden one, a disabled one, then two that can take the focus.
struct FocusForm {
    TForm form;
    TPanel* panel = new TPanel(&form);
    std::vector<TButton*> buttons;
    FocusForm()
    {
        form.SetBounds(40, 30, 300, 200);
        panel->SetParent(&form);
        panel->SetBounds(0, 0, 280, 150);
        for (int i = 0; i < 5; ++i) {
            auto* b = new TButton(&form);
            b->SetParent(panel);
            b->SetBounds(5, 5 + 28 * i, 80, 25);
            buttons.push_back(b);
        }
        // Buttons 0, 1 and 2 each fail for a different reason, so a search for the first tab stop
        // has to pass over all three and land on button 3.
        buttons[0]->SetTabStop(false);
        buttons[1]->SetVisible(false);
        buttons[2]->SetEnabled(false);
    }
    // Waits until the window is active, because QApplication::focusWidget reports focus only
    // within the active window.
    void Show()
    {
        form.show();
        form.activateWindow();
        (void)QTest::qWaitForWindowActive(&form);
    }
};

} // namespace

TEST(Forms, ShowingFocusesTheActiveControlOrElseTheFirstTabStop)
{
    {
        FocusForm f;
        EXPECT_EQ(f.form.ActiveControl(), nullptr);
        f.Show();
        EXPECT_EQ(QApplication::focusWidget(), f.buttons[3]) << "the first tab stop that can take the focus";
        EXPECT_EQ(f.form.ActiveControl(), f.buttons[3]);
        // Button 4 is chosen because it is not the default: if showing again restarted the search,
        // the focus would jump back to button 3.
        f.buttons[4]->SetFocus();
        f.form.hide();
        f.form.show();
        EXPECT_EQ(f.form.ActiveControl(), f.buttons[4]) << "shown again: the focus stays where it was";
    }
    {
        FocusForm f;
        f.form.SetActiveControl(f.buttons[4]);
        f.Show();
        EXPECT_EQ(QApplication::focusWidget(), f.buttons[4]) << "the stored active control";
        // Button 0 is no tab stop, yet it takes the focus when named outright. The tab stop
        // setting matters only for the search made when no usable active control is stored.
        f.form.SetActiveControl(f.buttons[0]);
        EXPECT_EQ(QApplication::focusWidget(), f.buttons[0]) << "set while shown: focused at once";
    }
    {
        FocusForm f;
        // A stored control that cannot take the focus is passed over when the form shows, and the
        // search falls back to button 3.
        f.form.SetActiveControl(f.buttons[2]); // disabled: cannot take it
        f.Show();
        EXPECT_EQ(QApplication::focusWidget(), f.buttons[3]);
    }
}

TEST(Forms, ScreenCenterPlacesTheWindowWhenItShows)
{
    ASSERT_GT(Screen->Width(), 0);
    for (TPosition position : {poDesigned, poScreenCenter}) {
        TForm form;
        form.SetBounds(95, 102, 369, 348);
        form.SetPosition(position);
        // Setting the position mode alone moves nothing; the centre is worked out at show time
        // from the outer size, 369 x 348.
        EXPECT_EQ(form.Left(), 95) << "not before it shows";
        form.show();
        if (position == poScreenCenter) {
            EXPECT_EQ(form.Left(), (Screen->Width() - 369) / 2);
            EXPECT_EQ(form.Top(), (Screen->Height() - 348) / 2);
        } else {
            EXPECT_EQ(form.Left(), 95);
            EXPECT_EQ(form.Top(), 102);
        }
        EXPECT_EQ(form.Width(), 369);
        EXPECT_EQ(form.Height(), 348);
    }
}

TEST(Forms, AlignedControlsFollowTheirParent)
{
    TForm form;
    form.SetBounds(0, 0, 408, 327); // client 400 x 300
    auto* top = new TPanel(&form);
    top->SetParent(&form);
    // Only the height of 41 survives alTop. Left, top and width are replaced by those of the
    // client area.
    top->SetBounds(5, 5, 50, 41);
    top->SetAlign(alTop);
    auto* bottom = new TPanel(&form);
    bottom->SetParent(&form);
    bottom->SetBounds(0, 0, 10, 30);
    bottom->SetAlign(alBottom);
    auto* client = new TPanel(&form);
    client->SetParent(&form);
    client->SetAlign(alClient);
    EXPECT_EQ(top->geometry(), QRect(0, 0, 400, 41));
    EXPECT_EQ(bottom->geometry(), QRect(0, 270, 400, 30));
    // The client panel gets what the other two leave: it starts at 41 and is 300 - 41 - 30 = 229
    // high.
    EXPECT_EQ(client->geometry(), QRect(0, 41, 400, 229));
    form.SetBounds(0, 0, 208, 127); // client 200 x 100
    // Resizing the form realigns the children without a further call. The bottom panel moves up to
    // 100 - 30 = 70.
    EXPECT_EQ(top->geometry(), QRect(0, 0, 200, 41));
    EXPECT_EQ(bottom->geometry(), QRect(0, 70, 200, 30));
}

TEST(Forms, ExceptionOfTheCreationHandlerGoesToTheErrorBox)
{
    TDialogScript script;
    SetDialogScript(&script);
    Application->SetTitle("Titre de l'application");
    TForm form;
    bool before = false;
    form.OnCreate = [&](TComponent*) {
        before = true;
        throw Exception("Message de l'erreur");
    };
    // DoCreate runs the handler and keeps its exception from reaching the caller. The message ends
    // up in a box with the application's title and a single OK button.
    form.DoCreate();
    SetDialogScript(nullptr);
    EXPECT_TRUE(before);
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Title, "Titre de l'application");
    EXPECT_EQ(script.Boxes[0].Text, "Message de l'erreur");
    EXPECT_EQ(script.Boxes[0].Buttons, (std::vector<std::string>{"&OK"}));
}

TEST(Forms, LabelKeepsItsSizeWithoutAutoSize)
{
    TForm form;
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    // Must come before the caption is set, or the long text would resize the label.
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 297, 14);
    label->SetCaption("un texte bien plus long que le libellé lui-même, vraiment");
    EXPECT_EQ(label->geometry(), QRect(10, 10, 297, 14));
    label->SetAutoSize(true);
    EXPECT_NE(label->Width(), 297);
}

TEST(Forms, AutoSizeLabelMeasuresEachLineBreakAsOne)
{
    TForm form;
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetCaption("un");
    // Height of one line, the unit for the checks below. Both two-character breaks, "\n\r" and
    // "\r\n", have to count once; counted per character they would give three lines.
    const int line = label->Height();
    EXPECT_GT(line, 0);
    for (const char* caption : {"un\n\rdeux", "un\r\ndeux", "un\ndeux", "un\rdeux"}) {
        label->SetCaption(caption);
        EXPECT_EQ(label->Height(), 2 * line) << caption;
    }
    label->SetCaption("");
    EXPECT_EQ(label->Height(), line) << "an empty caption keeps one line";
}

TEST(Forms, SpeedButtonClicksAndShowsTheGlyphPartOfItsState)
{
    TForm form;
    form.SetBounds(0, 0, 100, 100);
    auto* b = new TSpeedButton(&form);
    b->SetParent(&form);
    b->SetBounds(10, 10, 25, 25);
    TBitmap glyph;
    glyph.SetSize(32, 16);
    glyph.Canvas().Brush().SetColor(clRed);
    // The bitmap holds two 16 x 16 pictures side by side: red on the left for the normal state,
    // blue on the right for the disabled one. SetNumGlyphs(2) tells the button to split it.
    glyph.Canvas().FillRect(Rect(0, 0, 16, 16));
    glyph.Canvas().Brush().SetColor(clBlue);
    glyph.Canvas().FillRect(Rect(16, 0, 32, 16));
    b->SetGlyph(&glyph);
    b->SetNumGlyphs(2);
    int clicks = 0;
    b->OnClick = [&](TComponent*) { ++clicks; };
    form.show();
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(clicks, 1);
    QImage normal = b->grab().toImage();
    // The point (12, 12) is the middle of the 25 x 25 button, well inside the glyph.
    EXPECT_EQ(normal.pixelColor(12, 12), QColor(255, 0, 0));
    b->SetEnabled(false);
    QImage greyed = b->grab().toImage();
    EXPECT_EQ(greyed.pixelColor(12, 12), QColor(0, 0, 255));
}

TEST(Dialogs, ChoiceListFromTheScript)
{
    TDialogScript script;
    SetDialogScript(&script);
    // Each call uses up one answer. "b" is item 1 of the list, "z" is not in the list and gives
    // -1, and the fourth call finds no answer left and throws.
    script.Choices = {"b", "", "z"};
    EXPECT_EQ(ChooseFromList("t", {"a", "b"}), 1);
    EXPECT_EQ(ChooseFromList("t", {"a", "b"}), -1);
    EXPECT_EQ(ChooseFromList("t", {"a", "b"}), -1);
    EXPECT_THROW(ChooseFromList("t", {"a"}), std::logic_error);
    SetDialogScript(nullptr);
}

TEST(Dialogs, DefaultExtensionIsAddedToANameWithoutOne)
{
    TDialogScript script;
    SetDialogScript(&script);
    TSaveDialog d;
    d.SetDefaultExt("qir");
    struct Case {
        const char* typed;
        const char* result;
    };
    // Only a dot in the last part of the path counts as an extension: "/s.d/x" has its dot in the
    // directory and still gets ".qir", while "LUNDI.Q" keeps its own.
    const Case cases[] = {{"/s/LIVRES", "/s/LIVRES.qir"}, {"/s/LUNDI.Q", "/s/LUNDI.Q"}, {"/s.d/x", "/s.d/x.qir"}};
    for (const Case& c : cases) {
        script.FileNames = {c.typed};
        ASSERT_TRUE(d.Execute());
        EXPECT_EQ(d.FileName(), c.result);
    }
    SetDialogScript(nullptr);
}
