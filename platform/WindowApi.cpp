/*
 * Maps window-handle calls onto Qt widgets, turning flags and commands into widget calls and Qt
 * geometry into TRect and TPoint. A null window makes the window functions return false before
 * anything is touched. Rectangles leave here with exclusive right and bottom edges. Mouse buttons
 * are read from Qt, other keys from GetKeyboardState.
 */
#include "WindowApi.h"

#include "Controls.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>

const HWND HWND_TOP = nullptr;
const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags)
{
    if (!window || window == HWND_TOPMOST)
        return false;
    if (!(flags & SWP_NOMOVE))
        window->move(x, y);
    if (!(flags & SWP_NOSIZE))
        window->resize(std::max(0, cx), std::max(0, cy));
    // Hiding comes after the move and resize, so a hidden window still gets its new place, and it
    // wins over SWP_SHOWWINDOW.
    if (flags & SWP_HIDEWINDOW) {
        window->hide();
        return true;
    }
    // Changing a window flag in Qt hides a visible widget, so the stay-on-top hint is set only
    // while the window is hidden, ahead of show().
    if (insertAfter == HWND_TOPMOST && !(flags & SWP_NOZORDER) && window->isWindow() &&
        !(window->windowFlags() & Qt::WindowStaysOnTopHint) && !window->isVisible())
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (flags & SWP_SHOWWINDOW) {
        // The attribute stays on the widget, so it is written both ways; otherwise one quiet show
        // would affect later ones.
        window->setAttribute(Qt::WA_ShowWithoutActivating, (flags & SWP_NOACTIVATE) != 0);
        window->show();
        // A window kept above the others needs no raising.
        if (!(flags & SWP_NOZORDER) && !(window->windowFlags() & Qt::WindowStaysOnTopHint))
            window->raise();
    }
    return true;
}

bool ShowWindow(HWND window, int command)
{
    if (!window)
        return false;
    const bool wasVisible = window->isVisible();
    if (command == SW_HIDE) {
        window->hide();
    } else {
        window->setAttribute(Qt::WA_ShowWithoutActivating, command == SW_SHOWNA);
        window->show();
    }
    return wasVisible;
}

bool GetWindowRect(HWND window, TRect& rect)
{
    if (!window) {
        rect = {};
        return false;
    }
    const QRect r = window->isWindow() ? window->frameGeometry() : QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    // QRect::right() is left + width - 1, so the exclusive edges are computed from the size: left
    // 10, width 5 gives 15.
    rect = Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return true;
}

bool ClientToScreen(HWND window, TPoint& point)
{
    if (!window)
        return false;
    const QPoint p = window->mapToGlobal(QPoint(point.X, point.Y));
    point = Point(p.x(), p.y());
    return true;
}

bool GetCursorPos(TPoint& point)
{
    const QPoint p = QCursor::pos();
    point = Point(p.x(), p.y());
    return true;
}

std::int16_t GetKeyState(int virtualKey)
{
    // As a signed 16-bit value this is -32767, so callers may test either the high bit or for a
    // negative result.
    constexpr auto down = static_cast<std::int16_t>(0x8000 | 0x0001);
    Qt::MouseButton button = Qt::NoButton;
    switch (virtualKey) {
    case VK_LBUTTON:
        button = Qt::LeftButton;
        break;
    case VK_RBUTTON:
        button = Qt::RightButton;
        break;
    case VK_MBUTTON:
        button = Qt::MiddleButton;
        break;
    default:
        break;
    }
    if (button != Qt::NoButton) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return 0;
        return (QGuiApplication::mouseButtons() & button) ? down : 0;
    }
    // The code indexes a 256-byte table below, so values outside 1 to 255 must stop here.
    if (virtualKey <= 0 || virtualKey > 255)
        return 0;
    std::uint8_t state[256];
    GetKeyboardState(state);
    return (state[virtualKey] & 0x80) ? down : 0;
}

bool IntersectRect(TRect& dest, const TRect& a, const TRect& b)
{
    dest = Rect(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom));
    if (IsRectEmpty(dest)) {
        dest = {};
        return false;
    }
    return true;
}
