#include "Controls.h"
#include "Forms.h"
#include "MessageHook.h"
#include "Panel.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Seen {
    HWND hwnd;
    unsigned message;
    TRect update;
    bool hasUpdate;
};
std::vector<Seen> gSeen;
std::vector<int> gOrder;
HHOOK gSelf = 0;

LRESULT Recorder(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    Seen s{msg->hwnd, msg->message, {}, false};
    s.hasUpdate = GetUpdateRect(msg->hwnd, &s.update, false);
    gSeen.push_back(s);
    return CallNextHookEx(0, code, wParam, lParam);
}

LRESULT First(int code, WPARAM wParam, LPARAM lParam)
{
    gOrder.push_back(1);
    return CallNextHookEx(0, code, wParam, lParam);
}

LRESULT Second(int code, WPARAM wParam, LPARAM lParam)
{
    gOrder.push_back(2);
    return CallNextHookEx(0, code, wParam, lParam);
}

// Removes itself, then passes the message on with the stale handle.
LRESULT RemovesItself(int code, WPARAM wParam, LPARAM lParam)
{
    gOrder.push_back(3);
    UnhookWindowsHookEx(gSelf);
    return CallNextHookEx(gSelf, code, wParam, lParam);
}

struct HookedForm : ::testing::Test {
    TForm form;
    TPanel* panel = nullptr;
    HHOOK hook = 0;
    void SetUp() override
    {
        gSeen.clear();
        gOrder.clear();
        form.SetBounds(50, 60, 208, 127); // client 200 x 100
        panel = new TPanel(&form);
        panel->SetParent(&form);
        panel->SetBounds(10, 10, 50, 40);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        hook = SetWindowsHookEx(WH_GETMESSAGE, &Recorder, HInstance, GetCurrentTask());
        ASSERT_NE(hook, 0u);
    }
    void TearDown() override { UnhookWindowsHookEx(hook); }
    bool SawMessage(unsigned message, HWND window) const
    {
        for (const Seen& s : gSeen)
            if (s.message == message && s.hwnd == window)
                return true;
        return false;
    }
};

} // namespace

TEST(MessageHook, OnlyTheProgramsOwnMessageHookIsServed)
{
    EXPECT_EQ(SetWindowsHookEx(2, &Recorder, HInstance, GetCurrentTask()), 0u);
    EXPECT_EQ(SetWindowsHookEx(WH_GETMESSAGE, nullptr, HInstance, GetCurrentTask()), 0u);
    EXPECT_EQ(SetWindowsHookEx(WH_GETMESSAGE, &Recorder, HInstance + 1, GetCurrentTask()), 0u);
    EXPECT_FALSE(UnhookWindowsHookEx(12345));
}

TEST_F(HookedForm, ButtonMessagesNameTheWindowUnderThePointer)
{
    QWindow* w = form.windowHandle();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(15, 15));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(15, 15));
    QTest::mousePress(w, Qt::RightButton, {}, QPoint(150, 50));
    QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(150, 50));
    QTest::mousePress(w, Qt::MiddleButton, {}, QPoint(150, 50));
    QTest::mouseMove(w, QPoint(120, 70));
    EXPECT_TRUE(SawMessage(WM_LBUTTONDOWN, panel));
    EXPECT_TRUE(SawMessage(WM_LBUTTONUP, panel));
    EXPECT_TRUE(SawMessage(WM_RBUTTONDOWN, &form));
    EXPECT_TRUE(SawMessage(WM_RBUTTONUP, &form));
    EXPECT_TRUE(SawMessage(WM_MBUTTONDOWN, &form));
    EXPECT_TRUE(SawMessage(WM_MOUSEMOVE, &form));
    QTest::mouseRelease(w, Qt::MiddleButton, {}, QPoint(150, 50));
    // Each press is seen once, however many widgets it goes through.
    int presses = 0;
    for (const Seen& s : gSeen)
        presses += s.message == WM_LBUTTONDOWN;
    EXPECT_EQ(presses, 1);
}

TEST_F(HookedForm, ARepaintCarriesItsUpdateRectangle)
{
    gSeen.clear();
    panel->repaint(QRect(3, 4, 10, 6));
    bool found = false;
    for (const Seen& s : gSeen)
        if (s.message == WM_PAINT && s.hwnd == panel) {
            found = true;
            EXPECT_TRUE(s.hasUpdate);
            EXPECT_EQ(s.update, Rect(3, 4, 13, 10));
        }
    EXPECT_TRUE(found);
    // Outside of a repaint there is no update rectangle.
    TRect r{1, 1, 2, 2};
    EXPECT_FALSE(GetUpdateRect(panel, &r, false));
    EXPECT_TRUE(IsRectEmpty(r));
}

TEST_F(HookedForm, KeysReachTheHookAndTheMessageGoesOnUnchanged)
{
    int pressed = 0;
    form.OnKeyDown = [&](TComponent*, int& key, TShiftState) { pressed = key; };
    form.activateWindow();
    (void)QTest::qWaitForWindowActive(&form);
    form.setFocus();
    QTest::keyClick(form.windowHandle(), Qt::Key_A);
    EXPECT_EQ(pressed, 'A');
    bool down = false, up = false;
    for (const Seen& s : gSeen) {
        down = down || s.message == WM_KEYDOWN;
        up = up || s.message == WM_KEYUP;
    }
    EXPECT_TRUE(down);
    EXPECT_TRUE(up);
}

TEST_F(HookedForm, HooksRunLastInstalledFirstAndAHookMayRemoveItself)
{
    UnhookWindowsHookEx(hook);
    const HHOOK first = SetWindowsHookEx(WH_GETMESSAGE, &First, HInstance, GetCurrentTask());
    const HHOOK second = SetWindowsHookEx(WH_GETMESSAGE, &Second, HInstance, GetCurrentTask());
    gSelf = SetWindowsHookEx(WH_GETMESSAGE, &RemovesItself, HInstance, GetCurrentTask());
    MSG msg;
    msg.message = WM_MOUSEMOVE;
    CallMessageHooks(msg);
    EXPECT_EQ(gOrder, (std::vector<int>{3, 2, 1}));
    gOrder.clear();
    CallMessageHooks(msg);
    EXPECT_EQ(gOrder, (std::vector<int>{2, 1}));
    // Outside of a round the next hook is the one installed before.
    gOrder.clear();
    CallNextHookEx(second, -1, 0, reinterpret_cast<LPARAM>(&msg));
    EXPECT_EQ(gOrder, (std::vector<int>{1}));
    UnhookWindowsHookEx(first);
    UnhookWindowsHookEx(second);
    hook = SetWindowsHookEx(WH_GETMESSAGE, &Recorder, HInstance, GetCurrentTask());
}

TEST_F(HookedForm, ARemovedHookSeesNothingMore)
{
    UnhookWindowsHookEx(hook);
    gSeen.clear();
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, QPoint(15, 15));
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_TRUE(gSeen.empty());
    hook = SetWindowsHookEx(WH_GETMESSAGE, &Recorder, HInstance, GetCurrentTask());
}
