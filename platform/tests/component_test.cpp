/*
 * Checks how components free and load each other, how the screen cursor maps to Qt's override
 * cursor, and that pending events get run. A Probe adds its id to the vector behind gFreed when it
 * dies, so a test must point gFreed at a vector that outlives its probes.
 */
#include "Application.h"
#include "Component.h"
#include "Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<int>* gFreed = nullptr;

struct Probe : TComponent {
    Probe(TComponent* owner, int id) : TComponent(owner), FId(id) {}
    ~Probe() override { gFreed->push_back(FId); }
    void Loaded() override { ++FLoadedCalls; }
    int FId;
    int FLoadedCalls = 0;
};
} // namespace

TEST(Component, OwnerFreesOwnedInReverseOrderOfCreation)
{
    std::vector<int> freed;
    gFreed = &freed;
    {
        Probe owner(nullptr, 0);
        new Probe(&owner, 1);
        new Probe(&owner, 2);
        auto* three = new Probe(&owner, 3);
        EXPECT_EQ(owner.ComponentCount(), 3);
        delete three; // leaves its owner's list
        EXPECT_EQ(owner.ComponentCount(), 2);
    }
    // The owner's own destructor body runs first, then it frees 2 before 1.
    EXPECT_EQ(freed, (std::vector<int>{3, 0, 2, 1}));
}

TEST(Component, EndLoadingClearsTheFlagAndCallsLoaded)
{
    std::vector<int> freed;
    // Needed although this test never reads the list: p still writes to it when it is destroyed.
    gFreed = &freed;
    Probe p(nullptr, 1);
    p.BeginLoading();
    EXPECT_TRUE(p.HasState(csLoading));
    p.EndLoading();
    EXPECT_FALSE(p.HasState(csLoading));
    EXPECT_EQ(p.FLoadedCalls, 1);
}

TEST(Screen, HourGlassIsAnOverrideCursorUntilDefault)
{
    Screen->SetCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The default cursor must take the override away, not just set an arrow, or widgets could not
    // show their own cursors.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST(Application, ProcessMessagesRunsPendingEvents)
{
    bool ran = false;
    // A queued call waits in the event queue even on the same thread, so ran can only turn true
    // once ProcessMessages handles it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    Application->ProcessMessages();
    EXPECT_TRUE(ran);
}
