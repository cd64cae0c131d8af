/*
 * Exercises the balloon hint component against the application's hint machinery, from its default
 * settings and stored properties to the window that appears and the hook that takes it down.
 * Rebind chooses which system functions count as present, and the setters refuse what depends on a
 * missing one, so it has to run before a component gets its settings. ShownBalloon's Start then
 * builds a form and activates the hint, while Fetch and Repaint hand messages to the hooks.
 * Bindings, screen size and the application's hint state are global, so what one test leaves
 * behind reaches the next.
 */
#include "Application.h"
#include "BalloonHint.h"
#include "BalloonHintWindow.h"
#include "Forms.h"
#include "Modules.h"
#include "Panel.h"
#include "RenderTest.h"
#include "Screen.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace {

// Binds the optional functions again, with the given ones left out.
void Rebind(const char* unbound)
{
    if (unbound)
        setenv("UNBOUND_SYSTEM_FUNCTIONS", unbound, 1);
    else
        unsetenv("UNBOUND_SYSTEM_FUNCTIONS");
    BindOptionalApis();
    static bool started = false;
    // Initialization runs once per process, after the first binding; later calls only redo the
    // binding.
    if (!started) {
        started = true;
        InitializeBalloon();
    }
}

// Holds a fixed screen size for one scope. The destructor goes back to 0 x 0 even when a failed
// ASSERT leaves the test early.
struct ScreenSize {
    ScreenSize(int w, int h) { Screen->SetFixedSize(w, h); }
    ~ScreenSize() { Screen->SetFixedSize(0, 0); }
};

int gPassedOn = 0;
// Stands in the hook chain as an older hook and counts what reaches it. A hook is a plain function
// without context, hence the global counter; it calls the next hook so that the chain goes on.
LRESULT CountsPassedOn(int code, WPARAM wParam, LPARAM lParam)
{
    ++gPassedOn;
    return CallNextHookEx(0, code, wParam, lParam);
}

} // namespace

TEST(BalloonHint, AFreshComponentHasTheDefaultSettings)
{
    // One pass with everything bound and one without window regions. The cast gives both list
    // elements the type const char*, which a bare nullptr next to a string literal would not.
    for (const char* unbound : {static_cast<const char*>(nullptr), "SetWindowRgn"}) {
        Rebind(unbound);
        ScreenSize screen(640, 480);
        Application->SetHintColor(0x123456);
        TBalloonHint hint;
        EXPECT_EQ(hint.Position(), bpAboveRight);
        EXPECT_EQ(hint.ShadowDepth(), 8);
        EXPECT_EQ(hint.ShadowStyle(), ssShaded);
        EXPECT_EQ(hint.Shape(), bsRoundRect);
        EXPECT_EQ(hint.MaxWidth(), -4);
        EXPECT_EQ(hint.MaxWidthPixels(), 160);
        EXPECT_EQ(hint.Color(), 0x123456);
        EXPECT_EQ(hint.Style(), hsDefault);
        EXPECT_EQ(hint.BorderColor(), 0);
        EXPECT_EQ(hint.Behavior(), unbound ? BehaviorSet({bbNoShowMouseDown, bbHideOnPaint})
                                           : BehaviorSet({bbNoShowMouseDown, bbUseRegions, bbHideOnPaint}))
            << (unbound ? unbound : "all bound");
        EXPECT_TRUE(hint.Active());
        EXPECT_EQ(ActiveBalloonProps, &hint.Props());
        Application->SetHintColor(0x80FFFF);
    }
    Rebind(nullptr);
    EXPECT_EQ(ActiveBalloonProps, nullptr);
}

TEST(BalloonHint, MaxWidthFollowsTheScreenWidth)
{
    // Negative widths divide the screen width and round down, so -3 on 640 gives 213. Positive
    // ones are pixels and are cut to the screen width as they are stored, so 5000 reads back as
    // 640, and 0 stays 0.
    const struct {
        int screenWidth;
        int maxWidth, storedMaxWidth, pixels;
    } cases[] = {
        {640, -4, -4, 160}, {640, -3, -3, 213}, {640, -1, -1, 640}, {640, 0, 0, 0},
        {640, 300, 300, 300}, {640, 5000, 640, 640}, {640, 640, 640, 640}, {1024, -4, -4, 256},
    };
    Rebind(nullptr);
    for (const auto& c : cases) {
        ScreenSize screen(c.screenWidth, 480);
        TBalloonBase b;
        b.SetMaxWidth(static_cast<std::int16_t>(c.maxWidth));
        EXPECT_EQ(b.MaxWidth(), c.storedMaxWidth) << c.screenWidth << " " << c.maxWidth;
        EXPECT_EQ(b.MaxWidthPixels(), c.pixels) << c.screenWidth << " " << c.maxWidth;
    }
}

TEST(BalloonHint, SystemStyleNeedsTheRegistryFunctionExceptInDesignMode)
{
    Rebind("RegQueryValueEx");
    TBalloonBase running;
    running.SetStyle(hsSystem);
    EXPECT_EQ(running.Style(), hsDefault);
    TBalloonBase designed;
    // Has to come before SetStyle: design mode is what lets hsSystem through while the function is
    // unbound.
    designed.SetDesigning(true);
    designed.SetStyle(hsSystem);
    EXPECT_EQ(designed.Style(), hsSystem);
    Rebind(nullptr);
    // The same object now accepts the style, so the test for the function is made on each call and
    // not at construction.
    running.SetStyle(hsSystem);
    EXPECT_EQ(running.Style(), hsSystem);
    running.SetStyle(hsCustom);
    EXPECT_EQ(running.Style(), hsCustom);
}

TEST(BalloonHint, ActiveReplacesTheApplicationsHintWindowEveryTime)
{
    Rebind(nullptr);
    Application->SetShowHint(true);
    auto hint = std::make_unique<TBalloonHint>();
    // A QPointer turns null when its window is deleted. Comparing addresses would not do, since a
    // new window may get the address of the old one.
    QPointer<THintWindow> first = Application->HintWindow();
    auto* balloon = dynamic_cast<TBalloonHintWindow*>(first.data());
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->Settings(), &hint->Props());

    hint->SetActive(true); // the same value: a new window all the same
    EXPECT_FALSE(first);
    QPointer<THintWindow> second = Application->HintWindow();
    EXPECT_NE(dynamic_cast<TBalloonHintWindow*>(second.data()), nullptr);

    hint->SetActive(false);
    EXPECT_FALSE(second);
    EXPECT_EQ(dynamic_cast<TBalloonHintWindow*>(Application->HintWindow()), nullptr);
    EXPECT_NE(Application->HintWindow(), nullptr);

    hint->SetActive(true);
    auto* back = dynamic_cast<TBalloonHintWindow*>(Application->HintWindow());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Settings(), &hint->Props());

    // With hints off only the class changes; switching them on takes it.
    Application->SetShowHint(false);
    hint->SetActive(false);
    EXPECT_EQ(Application->HintWindow(), nullptr);
    hint->SetActive(true);
    Application->SetShowHint(true);
    EXPECT_NE(dynamic_cast<TBalloonHintWindow*>(Application->HintWindow()), nullptr);

    hint.reset();
    EXPECT_EQ(ActiveBalloonProps, nullptr);
    EXPECT_EQ(dynamic_cast<TBalloonHintWindow*>(Application->HintWindow()), nullptr);
}

TEST(BalloonHint, StoredPropertiesGoThroughTheSetters)
{
    // Left unbound so that the stored Behavior of 7 has to lose a flag: written directly it would
    // read back unchanged, through the setter bbUseRegions is dropped.
    Rebind("SetWindowRgn");
    ScreenSize screen(1024, 768);
    TBalloonHint hint;
    using storedform::Prop;
    const Prop props[] = {{"BorderColor", static_cast<int>(clBlack)},
                          {"Color", 8454143},
                          {"Font.Color", static_cast<int>(clWindowText)},
                          {"Font.Height", -13},
                          {"Font.Name", std::string("System")},
                          {"Font.Style", 0},
                          {"MaxWidth", -4},
                          {"Behavior", 7},
                          {"Position", static_cast<int>(bpAboveRight)},
                          {"ShadowDepth", 8},
                          {"Shape", static_cast<int>(bsRoundRect)},
                          {"Active", true}};
    for (const Prop& p : props)
        EXPECT_TRUE(ApplyBalloonHintProperty(&hint, p)) << p.name;
    EXPECT_EQ(hint.Color(), 0x80FFFF);
    EXPECT_EQ(hint.Font().Name(), "System");
    EXPECT_EQ(hint.Font().Height(), -13);
    EXPECT_EQ(hint.MaxWidthPixels(), 256);
    EXPECT_EQ(hint.Behavior(), BehaviorSet({bbNoShowMouseDown, bbHideOnPaint}));
    // An unknown property name is reported with false, and so is a known name on a component that
    // is not a balloon.
    EXPECT_FALSE(ApplyBalloonHintProperty(&hint, Prop{"Caption", std::string("x")}));
    TForm notABalloon;
    EXPECT_FALSE(ApplyBalloonHintProperty(&notABalloon, Prop{"Color", 0}));
    Rebind(nullptr);
}

namespace {

// A window with one hinted panel, a balloon component and the pointer on the panel.
struct ShownBalloon : ::testing::Test {
    std::unique_ptr<TForm> form;
    TPanel* button = nullptr;
    TPanel* other = nullptr;
    std::unique_ptr<TBalloonHint> hint;
    TPoint pointer;

    // Builds the scene and shows the hint. The binding comes first because SetBehavior checks
    // against it, and the component is set up before activation because the hint takes its
    // settings then. The ASSERT only leaves this method, not the test, so a test that needs the
    // window checks Shown() itself.
    void Start(TBalloonBehaviors behaviour, const char* unbound = nullptr)
    {
        Rebind(unbound);
        Application->SetShowHint(true);
        form = std::make_unique<TForm>();
        form->SetBounds(100, 100, 408, 327); // client 400 x 300
        form->move(100, 100);
        button = new TPanel(form.get());
        button->SetParent(form.get());
        button->SetBounds(20, 150, 120, 33);
        // Only the part before the bar is the short hint that the balloon shows.
        button->SetHint("Supprimer les fiches\r\ndes livres|et les autres");
        button->SetShowHint(true);
        other = new TPanel(form.get());
        other->SetParent(form.get());
        other->SetBounds(300, 250, 50, 30);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        hint = std::make_unique<TBalloonHint>();
        hint->SetBehavior(behaviour);
        const QPoint p = form->mapToGlobal(QPoint(50, 160));
        pointer = Point(p.x(), p.y());
        QCursor::setPos(p);
        Application->ActivateHint(pointer);
    }
    // Takes the hint down while the form and the component still exist, and restores the binding
    // last. Tests also call it themselves to start over, so a second run on empty pointers must be
    // harmless.
    void TearDown() override
    {
        Application->CancelHint();
        hint.reset();
        form.reset();
        Rebind(nullptr);
    }
    TBalloonHintWindow* Balloon() { return dynamic_cast<TBalloonHintWindow*>(Application->HintWindow()); }
    bool Shown() { return Balloon() && Balloon()->isVisible(); }
    void Fetch(unsigned message, HWND window = nullptr)
    {
        MSG msg;
        msg.message = message;
        msg.hwnd = window ? window : form.get();
        CallMessageHooks(msg);
    }
    // The update rectangle is in the client coordinates of the given window and has to be passed
    // along, since the message does not carry it.
    void Repaint(HWND window, const TRect& update)
    {
        MSG msg;
        msg.message = WM_PAINT;
        msg.hwnd = window;
        CallMessageHooks(msg, &update);
    }
};

// Without bbUseRegions the balloon is not clipped and depends on a message hook to be taken down.
constexpr TBalloonBehaviors HookMode = BehaviorSet({bbNoShowMouseDown, bbHideOnPaint});

} // namespace

TEST_F(ShownBalloon, ShowsTheShortHintAtThePointerInRegionMode)
{
    Start(BehaviorSet({bbNoShowMouseDown, bbUseRegions, bbHideOnPaint}));
    ASSERT_TRUE(Shown());
    TBalloonHintWindow* b = Balloon();
    EXPECT_EQ(b->Caption(), "Supprimer les fiches\r\ndes livres");
    EXPECT_EQ(b->BalloonPosition(), bpAboveRight);
    // Its lower left corner meets the pointer.
    EXPECT_EQ(b->x(), pointer.X);
    EXPECT_EQ(b->y() + b->Height(), pointer.Y);
    // hsDefault: the application's hint colour, framed in the window frame colour.
    EXPECT_EQ(b->BackColor(), Application->HintColor());
    EXPECT_EQ(b->BorderColor(), clWindowFrame);
    // Clipped to balloon and shadow, no hook.
    EXPECT_EQ(BalloonHookHandle, 0u);
    EXPECT_EQ(BalloonHintHandle, nullptr);
    ASSERT_FALSE(b->mask().isEmpty());
    EXPECT_FALSE(b->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(b->mask().contains(QPoint(30, 20)));
    EXPECT_TRUE(b->mask().contains(QPoint(b->Width() - 2, b->Height() - 30))); // the shadow's right side
    // Mouse moves never cancel where the system has window regions.
    QTest::mouseMove(form->windowHandle(), QPoint(52, 161));
    // Two moves, because without window regions it is the second one that cancels.
    QTest::mouseMove(form->windowHandle(), QPoint(54, 162));
    EXPECT_TRUE(Shown());
}

TEST_F(ShownBalloon, TurnsLeftAtTheRightEdgeOfTheScreen)
{
    // A screen that ends a little right of the pointer.
    ScreenSize screen(100 + 50 + 60, 2000);
    // The screen size must already apply here, where the balloon is placed. The pointer is at 100
    // + 50 = 150, which leaves 60 of the 210 pixels to its right, too few for the balloon.
    Start(HookMode);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Balloon()->BalloonPosition(), bpAboveLeft);
    EXPECT_EQ(Balloon()->x() + Balloon()->Width(), pointer.X);
}

TEST_F(ShownBalloon, HookModeCancelsOnEveryKindOfButtonPress)
{
    for (unsigned press : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN,
                           WM_NCMBUTTONDOWN}) {
        Start(HookMode);
        ASSERT_TRUE(Shown());
        ASSERT_NE(BalloonHookHandle, 0u);
        EXPECT_EQ(BalloonHintHandle, Balloon());
        EXPECT_TRUE(Balloon()->mask().isEmpty());
        Fetch(press);
        EXPECT_FALSE(Shown()) << std::hex << press;
        // Hiding removed the hook and cleared the handle.
        EXPECT_EQ(BalloonHookHandle, 0u);
        EXPECT_EQ(BalloonHintHandle, nullptr);
        TearDown();
    }
}

TEST_F(ShownBalloon, ReleasesDoubleClicksAndKeysDoNotCancel)
{
    Start(HookMode);
    for (unsigned m : {WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK, WM_KEYDOWN, WM_KEYUP, WM_NCLBUTTONUP})
        Fetch(m);
    EXPECT_TRUE(Shown());
}

TEST_F(ShownBalloon, ARealPressCancels)
{
    Start(HookMode);
    ASSERT_TRUE(Shown());
    QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, QPoint(50, 160));
    QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, QPoint(50, 160));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(BalloonHookHandle, 0u);
}

TEST_F(ShownBalloon, MouseMovesNeverCancelWhereTheSystemHasRegions)
{
    // HookMode lacks bbUseRegions, yet moves do not cancel: what counts is whether SetWindowRgn is
    // bound, not whether the balloon uses it.
    Start(HookMode);
    for (int i = 0; i < 3; ++i)
        Fetch(WM_MOUSEMOVE);
    EXPECT_TRUE(Shown());
}

TEST_F(ShownBalloon, WithoutRegionsTheSecondMouseMoveCancels)
{
    Start(BehaviorSet({bbNoShowMouseDown, bbUseRegions, bbHideOnPaint}), "SetWindowRgn");
    ASSERT_TRUE(Shown());
    EXPECT_NE(BalloonHookHandle, 0u); // bbUseRegions was refused: hook mode
    Fetch(WM_MOUSEMOVE);
    EXPECT_TRUE(Shown());
    // The first move is only noted in this flag; the next one finds it set and cancels.
    EXPECT_TRUE(FirstMouseMoveSeen);
    Fetch(WM_MOUSEMOVE);
    EXPECT_FALSE(Shown());
}

TEST_F(ShownBalloon, ARepaintUnderTheBalloonCancelsOnlyWithHideOnPaint)
{
    Start(HookMode);
    Repaint(Balloon(), Rect(0, 0, 500, 500)); // its own repaint
    EXPECT_TRUE(Shown());
    Repaint(form.get(), Rect(0, 0, 10, 10)); // far from the balloon
    EXPECT_TRUE(Shown());
    // Left and right are both 60, so the rectangle has no width and must not count as an overlap.
    Repaint(form.get(), Rect(60, 100, 60, 140)); // an empty update rectangle
    EXPECT_TRUE(Shown());
    Repaint(other, Rect(0, 0, 50, 30)); // the other panel, outside it
    EXPECT_TRUE(Shown());
    // The panel starts at row 150 and the balloon ends at the pointer's row 160, so they share ten
    // rows.
    Repaint(button, Rect(0, 0, 120, 33)); // overlaps the balloon's shadow and tip
    EXPECT_FALSE(Shown());

    TearDown();
    Start(BehaviorSet({bbNoShowMouseDown}));
    Repaint(form.get(), Rect(0, 0, 400, 300));
    EXPECT_TRUE(Shown());
}

TEST_F(ShownBalloon, AHookCodeBelowZeroOnlyPassesTheMessageOn)
{
    Rebind(nullptr);
    // Installed before the balloon's hook, so it sits behind it in the chain and sees only what
    // the balloon's hook passes on.
    const HHOOK older = SetWindowsHookEx(WH_GETMESSAGE, &CountsPassedOn, HInstance, GetCurrentTask());
    Start(HookMode);
    ASSERT_TRUE(Shown());
    gPassedOn = 0;
    MSG msg;
    msg.message = WM_LBUTTONDOWN;
    msg.hwnd = form.get();
    BalloonMessageHook(-1, 0, reinterpret_cast<LPARAM>(&msg));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(gPassedOn, 1);
    // With code 0 the press cancels, and the message still reaches the older hook.
    Fetch(WM_LBUTTONDOWN);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(gPassedOn, 2);
    UnhookWindowsHookEx(older);
}

TEST_F(ShownBalloon, NoBalloonWhileAButtonIsDown)
{
    Start(HookMode);
    // Start has already shown a balloon, which must go before the activation under test.
    Application->CancelHint();
    QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, QPoint(50, 160));
    Application->ActivateHint(pointer);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(Application->HintActive());
    // Without bbNoShowMouseDown it shows all the same.
    hint->SetBehavior(BehaviorSet({bbHideOnPaint}));
    Application->ActivateHint(pointer);
    EXPECT_TRUE(Shown());
    QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, QPoint(50, 160));
}

TEST_F(ShownBalloon, CustomStyleUsesTheComponentsFontAndColours)
{
    Start(HookMode);
    // The changes are made with no balloon up, and the next activation picks them up.
    Application->CancelHint();
    hint->SetStyle(hsCustom);
    hint->SetColor(0x00FF00);
    hint->SetBorderColor(0x0000FF);
    hint->Font().SetColor(0xFF0000);
    hint->Font().SetHeight(-13);
    Application->ActivateHint(pointer);
    ASSERT_TRUE(Shown());
    TBalloonHintWindow* b = Balloon();
    EXPECT_EQ(b->BackColor(), 0x00FF00);
    EXPECT_EQ(b->BorderColor(), 0x0000FF);
    EXPECT_EQ(b->Canvas().Font().Color(), 0xFF0000);
    EXPECT_EQ(b->Canvas().Font().Height(), -13);
}
