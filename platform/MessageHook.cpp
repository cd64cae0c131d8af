/*
 * Turns Qt events into message records and hands them to the installed hooks. The event filter
 * builds a MSG and CallMessageHooks starts a round, which calls the newest hook; older hooks run
 * only when that hook calls CallNextHookEx. The chain, the stack of rounds and the current repaint
 * rectangle are globals shared by all these routines without locking, so they belong to one
 * thread.
 */
#include "MessageHook.h"

#include "Controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

const HINSTANCE HInstance = 1;

namespace {

constexpr HTASK CurrentTask = 1;

struct Hook {
    HHOOK handle;
    HOOKPROC proc;
};

std::vector<Hook> gChain; // the last installed first
// Starts at 1 because SetWindowsHookEx returns 0 for failure.
HHOOK gNextHandle = 1;

// The hand-round in progress: the chain as it stood and where it is now.
struct Round {
    // A copy, so that hooks installed or removed during the round do not shift the positions still
    // to be visited.
    std::vector<Hook> chain;
    size_t position = 0;
};
// A stack, because a hook may cause another message before it returns; the last entry is the
// innermost round. The entries point to locals of the functions that push them, so each must be
// popped before its function returns.
std::vector<Round*> gRounds;

// The repaint being handed round.
HWND gPaintWindow = nullptr;
// Meaningful only while gPaintWindow is set.
TRect gPaintRect;

bool Installed(HHOOK handle)
{
    return std::any_of(gChain.begin(), gChain.end(), [&](const Hook& h) { return h.handle == handle; });
}

// Calls a single hook, the first one at or after from that is still installed, and returns its
// result.
LRESULT CallFrom(Round& round, size_t from, int code, WPARAM wParam, LPARAM lParam)
{
    for (size_t i = from; i < round.chain.size(); ++i) {
        // A hook removed meanwhile is passed over.
        if (!Installed(round.chain[i].handle))
            continue;
        // Must be set before the call: CallNextHookEx, called from inside the hook, goes on at
        // position + 1.
        round.position = i;
        return round.chain[i].proc(code, wParam, lParam);
    }
    round.position = round.chain.size();
    return 0;
}

QWidget* WidgetOf(QWindow* window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

// The button messages lie three apart for left, right and middle, so b = 1 turns WM_NCLBUTTONDOWN
// (0x00A1) into 0x00A4, WM_NCRBUTTONDOWN. Other buttons and event types give 0, which the filter
// does not report.
unsigned MouseMessage(QEvent::Type type, Qt::MouseButton button)
{
    const int b = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : button == Qt::MiddleButton ? 2 : -1;
    switch (type) {
    case QEvent::MouseMove:
        return WM_MOUSEMOVE;
    case QEvent::NonClientAreaMouseMove:
        return WM_NCMOUSEMOVE;
    case QEvent::MouseButtonPress:
        return b < 0 ? 0 : WM_LBUTTONDOWN + 3 * b;
    case QEvent::MouseButtonRelease:
        return b < 0 ? 0 : WM_LBUTTONUP + 3 * b;
    case QEvent::MouseButtonDblClick:
        return b < 0 ? 0 : WM_LBUTTONDBLCLK + 3 * b;
    case QEvent::NonClientAreaMouseButtonPress:
        return b < 0 ? 0 : WM_NCLBUTTONDOWN + 3 * b;
    case QEvent::NonClientAreaMouseButtonRelease:
        return b < 0 ? 0 : WM_NCLBUTTONUP + 3 * b;
    default:
        return 0;
    }
}

class MessageFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (gChain.empty())
            return false;
        const QEvent::Type type = event->type();
        MSG msg;
        if (watched->isWindowType()) {
            // Input reaches the window first and its widgets after: taken
            // here, each message is seen once.
            auto* window = static_cast<QWindow*>(watched);
            switch (type) {
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::NonClientAreaMouseMove:
            case QEvent::NonClientAreaMouseButtonPress:
            case QEvent::NonClientAreaMouseButtonRelease: {
                auto* m = static_cast<QMouseEvent*>(event);
                msg.message = MouseMessage(type, m->button());
                if (msg.message == 0)
                    return false;
                QWidget* top = WidgetOf(window);
                const QPoint local = m->position().toPoint();
                QWidget* child = top ? top->childAt(local) : nullptr;
                msg.hwnd = child ? child : top;
                // The event's position is relative to the window, but hwnd may be a child deep
                // inside it, so the point is mapped into that child. With no widget for the
                // window, hwnd stays null and the window's coordinates are kept.
                const QPoint target = msg.hwnd ? msg.hwnd->mapFrom(top, local) : local;
                msg.wParam = static_cast<WPARAM>(m->buttons().toInt());
                // x goes in the low 16 bits and y in the next 16: (10, 20) gives 20 * 65536 + 10 =
                // 1310730.
                msg.lParam = static_cast<LPARAM>((target.x() & 0xFFFF) | ((target.y() & 0xFFFF) << 16));
                const QPoint global = m->globalPosition().toPoint();
                msg.pt = Point(global.x(), global.y());
                msg.time = static_cast<std::uint32_t>(m->timestamp());
                CallMessageHooks(msg);
                return false;
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                auto* k = static_cast<QKeyEvent*>(event);
                msg.message = type == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
                msg.hwnd = QApplication::focusWidget();
                // With no focused widget the key goes to the top-level widget of the window that
                // received it.
                if (!msg.hwnd)
                    msg.hwnd = WidgetOf(window);
                msg.wParam = static_cast<WPARAM>(VirtualKeyOf(k->key()));
                msg.time = static_cast<std::uint32_t>(k->timestamp());
                CallMessageHooks(msg);
                return false;
            }
            default:
                return false;
            }
        }
        if (type == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const QRect r = static_cast<QPaintEvent*>(event)->rect();
            // The right and bottom edges are exclusive: left 10 and width 5 give 15, where
            // QRect::right() would give 14.
            const TRect update = Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
            msg.hwnd = widget;
            msg.message = WM_PAINT;
            CallMessageHooks(msg, &update);
        }
        return false;
    }
};

void EnsureFilter()
{
    // The application owns the filter and deletes it; the QPointer then turns null, so a later
    // application object gets a new filter. Before any application exists nothing is installed,
    // and the next SetWindowsHookEx tries again.
    static QPointer<MessageFilter> filter;
    if (!filter && QCoreApplication::instance()) {
        filter = new MessageFilter;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}

} // namespace

HTASK GetCurrentTask()
{
    return CurrentTask;
}

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE instance, HTASK task)
{
    if (idHook != WH_GETMESSAGE || !proc || instance != HInstance || task != CurrentTask)
        return 0;
    EnsureFilter();
    const HHOOK handle = gNextHandle++;
    gChain.insert(gChain.begin(), Hook{handle, proc});
    return handle;
}

bool UnhookWindowsHookEx(HHOOK hook)
{
    const auto it = std::find_if(gChain.begin(), gChain.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == gChain.end())
        return false;
    // A round in progress still has the hook in its copy, but CallFrom skips it because it is gone
    // from here.
    gChain.erase(it);
    return true;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    if (!gRounds.empty()) {
        Round& round = *gRounds.back();
        return CallFrom(round, round.position + 1, code, wParam, lParam);
    }
    const auto it = std::find_if(gChain.begin(), gChain.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == gChain.end())
        return 0;
    // Outside a round one is made for this call, placed at the given hook, so that hooks calling
    // CallNextHookEx in turn advance from there.
    Round round{gChain, static_cast<size_t>(it - gChain.begin())};
    gRounds.push_back(&round);
    const LRESULT result = CallFrom(round, round.position + 1, code, wParam, lParam);
    gRounds.pop_back();
    return result;
}

bool GetUpdateRect(HWND window, TRect* rect, bool)
{
    // Answers only for the window whose repaint is being handed round; any other window gets false
    // and an empty rectangle.
    const bool has = window && window == gPaintWindow && !IsRectEmpty(gPaintRect);
    if (rect)
        *rect = has ? gPaintRect : TRect{};
    return has;
}

void CallMessageHooks(MSG& msg, const TRect* updateRect)
{
    if (gChain.empty())
        return;
    // Saved and put back at the end, so that a repaint handed round from inside a hook does not
    // lose the outer one's rectangle.
    const HWND previousWindow = gPaintWindow;
    const TRect previousRect = gPaintRect;
    if (updateRect) {
        gPaintWindow = msg.hwnd;
        gPaintRect = *updateRect;
    }
    Round round{gChain, 0};
    gRounds.push_back(&round);
    CallFrom(round, 0, HC_ACTION, 0, reinterpret_cast<LPARAM>(&msg));
    gRounds.pop_back();
    gPaintWindow = previousWindow;
    gPaintRect = previousRect;
}
