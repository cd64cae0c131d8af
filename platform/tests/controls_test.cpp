/*
 * Exercises parents and owners, inherited fonts and colours, messages, focus and keys on real Qt
 * widgets. TProbe writes the messages it gets to a log shared by the probes of a test and then
 * hands them to its base class, so the log shows both what arrived and in which order. Tests clear
 * the log after their set-up, so that only the step under test is compared. Tests that need the
 * keyboard focus call ShowActive() before they send keys.
 */
#include "Controls.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

namespace {

class TForm : public TWinControl {
public:
    TForm() : TWinControl(nullptr) { SetBounds(0, 0, 300, 200); }
    // Makes this the end of the parent chain: ParentForm() and CanFocus() on the controls inside
    // depend on reaching a form.
    bool IsForm() const override { return true; }
    void ShowActive()
    {
        // Keyboard focus needs an active window, and the window system activates it some time
        // after the request, hence the wait.
        show();
        activateWindow();
        (void)QTest::qWaitForWindowActive(this);
    }
};

// Records the messages it gets.
class TProbe : public TCustomControl {
public:
    // Without a log the probe records nothing. A log must outlive the probe, whose destructor
    // still writes to it; the tests declare it before the form.
    explicit TProbe(TComponent* owner, std::vector<std::string>* log = nullptr) : TCustomControl(owner), FLog(log) {}
    ~TProbe() override
    {
        // Runs before the base class destructors, so the caption can still be read and a parent is
        // logged before the children it frees.
        if (FLog)
            FLog->push_back("free " + Caption());
    }
    // Like the other handlers here, records first and then calls the base, which still has to do
    // the control's real work.
    void CMTextChanged(TMessage& m) override
    {
        Note("text");
        TCustomControl::CMTextChanged(m);
    }
    void CMEnabledChanged(TMessage& m) override
    {
        Note("enabled");
        TCustomControl::CMEnabledChanged(m);
    }
    void CMFontChanged(TMessage& m) override
    {
        Note("font");
        TCustomControl::CMFontChanged(m);
    }
    void CMColorChanged(TMessage& m) override
    {
        Note("color");
        TCustomControl::CMColorChanged(m);
    }
    void WMSetFocus(TWMSetFocus& m) override
    {
        Note("setfocus");
        TCustomControl::WMSetFocus(m);
    }
    void WMKillFocus(TWMKillFocus& m) override
    {
        Note("killfocus");
        TCustomControl::WMKillFocus(m);
    }
    void Note(const std::string& what)
    {
        if (FLog)
            FLog->push_back(what);
    }

private:
    std::vector<std::string>* FLog;
};

template <class T, class... A>
T* On(TWinControl* parent, A... args)
{
    // The parent is also the owner, so the form frees the control and the caller need not. T's
    // constructor must take the owner as its first argument.
    T* c = new T(parent, args...);
    c->SetParent(parent);
    return c;
}

} // namespace

TEST(Controls, ParentKeepsItsControlsInOrderAndFreesThem)
{
    std::vector<std::string> log;
    {
        TForm form;
        auto* a = On<TProbe>(&form, &log);
        auto* b = On<TProbe>(&form, &log);
        a->SetCaption("a");
        b->SetCaption("b");
        log.clear();
        ASSERT_EQ(form.ControlCount(), 2);
        EXPECT_EQ(form.Controls(0), a);
        EXPECT_EQ(form.Controls(1), b);
        EXPECT_EQ(a->Parent(), &form);
        EXPECT_EQ(a->parentWidget(), &form);
        // a panel with a child, then the panel freed first: no dangling parent
        auto* panel = On<TProbe>(&form, &log);
        auto* inner = new TProbe(&form, &log); // owned by the form, parented by the panel
        inner->SetParent(panel);
        inner->SetCaption("inner");
        panel->SetCaption("panel");
        log.clear();
        // The panel frees inner as its child, although the form owns it.
        delete panel;
        EXPECT_EQ(log, (std::vector<std::string>{"free panel", "free inner"}));
        EXPECT_EQ(form.ControlCount(), 2);
        // Inner has left the owner's list as well, otherwise the form would free it a second time
        // at the end of the block.
        EXPECT_EQ(form.ComponentCount(), 2);
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"free b", "free a"}));
}

TEST(Controls, SettersSendTheirChangeMessagesOnlyOnAChange)
{
    std::vector<std::string> log;
    TForm form;
    auto* p = On<TProbe>(&form, &log);
    log.clear();
    p->SetCaption("x");
    p->SetCaption("x");
    p->SetEnabled(false);
    p->SetEnabled(false);
    p->SetColor(clRed);
    p->SetColor(clRed);
    // Changes the font object, not the control, and still has to reach the control as a font
    // message.
    p->Font().SetHeight(-20);
    EXPECT_EQ(log, (std::vector<std::string>{"text", "enabled", "color", "font"}));
    EXPECT_FALSE(p->isEnabled()) << "a disabled control takes no input";
    EXPECT_EQ(p->Caption(), "x");
    p->SetCaption(std::string(300, 'y'));
    // Captions are cut at 255 characters: of the 300 given, the last 45 are dropped.
    EXPECT_EQ(p->Caption().size(), 255u);
}

TEST(Controls, ParentFontAndParentColorFollowTheParentUntilSetOwnValues)
{
    std::vector<std::string> log;
    TForm form;
    form.SetColor(0x123456);
    form.Font().SetName("Arial");
    auto* p = On<TProbe>(&form, &log);
    EXPECT_EQ(p->Color(), 0x123456);
    EXPECT_EQ(p->Font().Name(), "Arial");
    EXPECT_TRUE(p->ParentFont());
    // Changes made on the form later reach the child too, and taking them over does not count as
    // the child's own setting.
    form.Font().SetHeight(-19);
    form.SetColor(0x654321);
    EXPECT_EQ(p->Font().Height(), -19);
    EXPECT_EQ(p->Color(), 0x654321);
    EXPECT_TRUE(p->ParentFont());
    EXPECT_TRUE(p->ParentColor());
    // Changing only the style ends ParentFont for the whole font. The height taken from the form,
    // -19, stays and no longer follows the form to -30.
    p->Font().SetStyle(fsBold);
    p->SetColor(clRed);
    EXPECT_FALSE(p->ParentFont());
    EXPECT_FALSE(p->ParentColor());
    form.Font().SetHeight(-30);
    form.SetColor(clBlue);
    EXPECT_EQ(p->Font().Height(), -19);
    EXPECT_EQ(p->Color(), clRed);
    // Takes the form's present colour at once, without waiting for its next change.
    p->SetParentColor(true);
    EXPECT_EQ(p->Color(), clBlue);
}

TEST(Controls, PerformReachesTheHandlers)
{
    std::vector<std::string> log;
    TForm form;
    auto* p = On<TProbe>(&form, &log);
    log.clear();
    p->Perform(CM_TEXTCHANGED, 0, 0);
    p->Perform(CM_ENABLEDCHANGED, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"text", "enabled"}));
    EXPECT_EQ(p->Perform(WM_ERASEBKGND, 0, 0), 1);
    int downs = 0, x = -1, y = -1;
    p->OnMouseDown = [&](TComponent*, TMouseButton b, TShiftState s, int X, int Y) {
        downs += b == mbLeft && (s & ssLeft);
        x = X;
        y = Y;
    };
    // The position is packed into one number, y in the upper 16 bits and x in the lower: (7 << 16)
    // | 12 is x = 12, y = 7.
    p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, (7 << 16) | 12);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 7);
    EXPECT_TRUE(p->ControlState() & csClicked);
    EXPECT_TRUE(p->MouseCapture());
    int clicks = 0;
    p->OnClick = [&](TComponent*) { ++clicks; };
    // At 50 by 20 pixels the control contains the point (12, 7) where the button is released next.
    p->SetBounds(0, 0, 50, 20);
    p->Perform(WM_LBUTTONUP, 0, (7 << 16) | 12);
    EXPECT_EQ(clicks, 1);
    // The capture taken on the press must end with the release, or the control would go on
    // receiving mouse input meant for others.
    EXPECT_FALSE(p->MouseCapture());
}

TEST(Controls, CanFocusNeedsAVisibleEnabledChainToAForm)
{
    TForm form;
    auto* panel = On<TProbe>(&form);
    auto* inner = On<TProbe>(panel);
    EXPECT_FALSE(inner->CanFocus()) << "the form is not shown";
    form.ShowActive();
    EXPECT_TRUE(inner->CanFocus());
    panel->SetVisible(false);
    EXPECT_FALSE(inner->CanFocus());
    // Undone before the next step, so that the disabled panel alone can be the reason for the
    // refusal.
    panel->SetVisible(true);
    panel->SetEnabled(false);
    EXPECT_FALSE(inner->CanFocus());
    panel->SetEnabled(true);
    TProbe alone(nullptr);
    EXPECT_FALSE(alone.CanFocus()) << "no parent form";
    EXPECT_EQ(alone.ParentForm(), nullptr);
    EXPECT_EQ(inner->ParentForm(), &form);
}

TEST(Controls, TabMovesAmongTabStopsInTabOrderAndWraps)
{
    std::vector<std::string> log;
    TForm form;
    auto* a = On<TProbe>(&form, &log);
    auto* b = On<TProbe>(&form, &log);
    auto* c = On<TProbe>(&form, &log);
    a->SetTabStop(true);
    c->SetTabStop(true);
    // Moves c to the front and shifts the others back by one: a from 0 to 1, b from 1 to 2.
    c->SetTabOrder(0);
    EXPECT_EQ(c->TabOrder(), 0);
    EXPECT_EQ(a->TabOrder(), 1);
    EXPECT_EQ(b->TabOrder(), 2);
    form.ShowActive();
    // Sent to the form because no control has the focus yet; the later keys go to whichever widget
    // holds it.
    QTest::keyClick(&form, Qt::Key_Tab);
    EXPECT_TRUE(c->Focused()) << "the first tab stop";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(a->Focused());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(c->Focused()) << "b is no tab stop; round to c";
    log.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(a->Focused());
    // Both probes share the log, so this shows that c loses the focus before a receives it.
    EXPECT_EQ(log, (std::vector<std::string>{"killfocus", "setfocus"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_TRUE(b->Focused()) << "arrows ignore tab stops";
}

TEST(Controls, KeyEventsReachKeyDownAndKeyPress)
{
    TForm form;
    auto* p = On<TProbe>(&form);
    form.ShowActive();
    p->SetFocus();
    std::vector<int> downs, ups;
    std::u32string typed;
    p->OnKeyDown = [&](TComponent*, int& k, TShiftState) { downs.push_back(k); };
    p->OnKeyUp = [&](TComponent*, int& k, TShiftState) { ups.push_back(k); };
    p->OnKeyPress = [&](TComponent*, char32_t& k) { typed += k; };
    QTest::keyClick(p, Qt::Key_Q);
    QTest::keyClick(p, Qt::Key_Space);
    QTest::keyClick(p, Qt::Key_Escape); // a dialog key nobody takes
    // Key codes name the key, so Q is the capital letter even without Shift, while the typed
    // character is a small q. Escape is seen going down and up but types nothing.
    EXPECT_EQ(downs, (std::vector<int>{'Q', VK_SPACE, VK_ESCAPE}));
    EXPECT_EQ(ups, (std::vector<int>{'Q', VK_SPACE, VK_ESCAPE}));
    EXPECT_EQ(typed, U"q ");
}

TEST(Controls, VirtualKeysOfQtKeys)
{
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Space), VK_SPACE);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Left), VK_LEFT);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Down), VK_DOWN);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_A), 'A');
    // Qt has a key of its own for Shift+Tab; handlers get the plain Tab code for it.
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Backtab), VK_TAB);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_F1), VK_F1);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Enter), VK_RETURN);
    EXPECT_EQ(KeysToShiftState(MK_LBUTTON | MK_SHIFT), ssLeft | ssShift);
}

TEST(Button, SpaceAndMouseClickItAndItsStyleFollowsDefault)
{
    TForm form;
    auto* b = On<TButton>(&form);
    b->SetCaption("&Ok");
    EXPECT_EQ(b->Width(), 89);
    EXPECT_EQ(b->Height(), 33);
    // The mask cuts out the button's type, so other style bits do not disturb the comparison.
    EXPECT_EQ(b->WindowStyle() & BS_TYPEMASK, BS_PUSHBUTTON);
    b->SetDefault(true);
    EXPECT_EQ(b->WindowStyle() & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    int clicks = 0;
    b->OnClick = [&](TComponent*) { ++clicks; };
    form.ShowActive();
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
    // The "&" in the caption makes O the shortcut, and Alt+O has to click just as the mouse and
    // the space bar do.
    QTest::keyClick(b, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(clicks, 3);
}
