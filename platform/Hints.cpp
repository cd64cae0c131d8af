/*
 * Decides when a hint appears, what it says and how its window paints over the screen. An
 * application-wide event filter follows the pointer; reaching a control with a hint starts the
 * show timer, whose end calls TApplication::ActivateHint to measure the text, place the window and
 * start the hide timer. Presses, keys, the wheel and leaving a window cancel all of that.
 * FHintActive, the two timers and the remembered control are the shared state, and they must
 * change together. The window paints over a picture of the screen beneath or, without one, works
 * out its own transparency.
 */
#include "Hints.h"

#include "Application.h"
#include "Screen.h"
#include "WindowApi.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

// Called with a null owner whenever a hint window is made. Another factory put here counts from
// the next window made, not for one that already exists.
THintWindowClass HintWindowClass = &HintWindowOf<THintWindow>;

namespace {

// The plain hint window stands this far below the pointer's hot spot: the
// height of the arrow pointer.
constexpr int CursorHeight = 20;

QWidget* WidgetOf(QWindow* window)
{
    if (!window)
        return nullptr;
    // Compares handles instead of asking the window, since a QWindow does not name its widget; a
    // window that belongs to no widget gives nullptr.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

TControl* ControlIn(QWidget* top, const QPoint& screenPoint)
{
    QWidget* child = top->childAt(top->mapFromGlobal(screenPoint));
    // Climbs from the deepest child to the nearest TControl, so a plain Qt widget inside a control
    // counts as that control. Over bare client area the climb starts at the window itself.
    for (QWidget* w = child ? child : top; w; w = w->parentWidget())
        if (auto* c = dynamic_cast<TControl*>(w))
            return c;
    return nullptr;
}

bool IsHintWindow(QWidget* w)
{
    return dynamic_cast<THintWindow*>(w) != nullptr;
}

} // namespace

std::string GetShortHint(const std::string& hint)
{
    // The first bar divides the hint: "Save|Saves the file" has the short part "Save" and the long
    // part "Saves the file". Without a bar both functions return the whole text.
    const size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string GetLongHint(const std::string& hint)
{
    const size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

bool ShowsHint(const TControl& control)
{
    const TControl* c = &control;
    // A control that follows its parent passes the question up; the first one that does not, or
    // that has no parent, answers with its own ShowHint.
    while (c->ParentShowHint() && c->Parent())
        c = c->Parent();
    return c->ShowHint();
}

std::string GetHint(const TControl* control)
{
    // The nearest non-empty hint wins, so a control without one shows its parent's. This climb
    // does not look at ParentShowHint.
    for (const TControl* c = control; c; c = c->Parent())
        if (!c->Hint().empty())
            return c->Hint();
    return {};
}

TControl* FindControlAt(TPoint screenPoint)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    const QPoint p(screenPoint.X, screenPoint.Y);
    // The window system knows which window is on top; the hint windows never
    // count, so a pointer over one looks through it.
    if (QWidget* top = WidgetOf(QGuiApplication::topLevelAt(p)); top && !IsHintWindow(top))
        return ControlIn(top, p);
    // Reached when the window system names no window of ours or names a hint window. The list is
    // then walked from its back, and the first visible window that contains the point is taken.
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        QWidget* top = WidgetOf(*it);
        if (!top || !top->isVisible() || IsHintWindow(top) || !top->geometry().contains(p))
            continue;
        return ControlIn(top, p);
    }
    return nullptr;
}

// The hint window's canvas: bound to a painter while the window paints, and
// reading the screen beneath as the window's own pixels.
class THintWindow::THintCanvas : public TPainterCanvas {
public:
    // The image is borrowed: it must outlive the painting, and PaintOnto clears the pointer
    // afterwards.
    void SetSource(const QImage* image) { FSource = image; }
    const QImage* SourceImage() override { return FSource; }

private:
    const QImage* FSource = nullptr;
};

THintWindow::THintWindow(TComponent* AOwner) : TWinControl(AOwner), FCanvas(new THintCanvas)
{
    SetColor(0x80FFFF);
    FCanvas->Font().SetName("MS Sans Serif");
    FCanvas->Font().SetSize(8);
    FCanvas->Brush().SetStyle(bsClear);
}

THintWindow::~THintWindow()
{
    delete FCanvas;
}

TCanvas& THintWindow::Canvas()
{
    return *FCanvas;
}

HWND THintWindow::Handle()
{
    if (!FHandleAllocated) {
        // Set before CreateParams runs, so a call to Handle from inside it returns at once instead
        // of starting over. Later calls leave the window flags alone.
        FHandleAllocated = true;
        TCreateParams params;
        CreateParams(params);
        Qt::WindowFlags flags =
            Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
        // A disabled window lets the mouse through to whatever is below it, both at window level
        // and inside Qt.
        if (params.Style & WS_DISABLED) {
            flags |= Qt::WindowTransparentForInput;
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        setWindowFlags(flags);
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Without a picture of the screen, paintEvent draws pixels with alpha, which need a
        // translucent window to show through.
        if (!ScreenCanBeRead())
            setAttribute(Qt::WA_TranslucentBackground);
        FBorder = (params.Style & WS_BORDER) != 0;
    }
    return this;
}

void THintWindow::CreateParams(TCreateParams& Params)
{
    Params.Style = WS_POPUP | WS_BORDER;
    Params.WindowClassStyle = CS_SAVEBITS;
}

bool THintWindow::ScreenCanBeRead()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void THintWindow::SetScreenBeneath(const QImage& picture)
{
    // A null picture hands the job back: the next show reads the screen itself again, where it
    // can.
    FBeneathHandedIn = !picture.isNull();
    FBeneath = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    update();
}

void THintWindow::setVisible(bool visible)
{
    // Only the step from hidden to shown reads the screen; a read while the window is up would
    // catch the window's own pixels.
    if (visible && !isVisible()) {
        Handle();
        // The screen under the window, read before the window covers it.
        if (!FBeneathHandedIn) {
            // The last picture is dropped first, so that when no new one can be taken paintEvent
            // falls back to transparency instead of showing an old screen.
            FBeneath = QImage();
            QScreen* screen = QGuiApplication::screenAt(geometry().center());
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            if (ScreenCanBeRead() && screen)
                FBeneath = screen->grabWindow(0, x(), y(), width(), height()).toImage().convertToFormat(
                    QImage::Format_RGB32);
        }
    }
    TWinControl::setVisible(visible);
}

void THintWindow::CMTextChanged(TMessage& Message)
{
    TWinControl::CMTextChanged(Message);
    // Fits the window to its caption at the current place. ActivateHint sets the caption first, so
    // its own rectangle replaces this size.
    SetBounds(Left(), Top(), FCanvas->TextWidth(Caption()) + 6, FCanvas->TextHeight(Caption()) + 4);
}

// Does nothing here; showEvent and hideEvent call it after the base class has handled the event.
void THintWindow::WMShowWindow(TWMShowWindow&) {}

void THintWindow::WMNCPaint(TMessage&) {}

void THintWindow::WMNCHitTest(TMessage& Message)
{
    Message.Result = 1; // HTCLIENT
}

void THintWindow::ActivateHint(const TRect& rect, const std::string& hint)
{
    SetCaption(hint);
    TRect r = rect;
    const int sw = Screen->Width(), sh = Screen->Height();
    // Right is corrected before left, and bottom before top, so a hint larger than the screen
    // keeps its top left corner in view. On a screen 800 wide, a hint from 700 to 850 moves to 650
    // to 800.
    if (r.Right > sw)
        OffsetRect(r, sw - r.Right, 0);
    if (r.Left < 0)
        OffsetRect(r, -r.Left, 0);
    if (r.Bottom > sh)
        OffsetRect(r, 0, sh - r.Bottom);
    if (r.Top < 0)
        OffsetRect(r, 0, -r.Top);
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    SetWindowPos(Handle(), HWND_TOPMOST, r.Left, r.Top, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
    update();
}

void THintWindow::Paint()
{
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(Color());
    c.FillRect(r);
    if (FBorder) {
        c.Brush().SetColor(clWindowFrame);
        c.FrameRect(r);
        // The text rectangle moves inside the border, so with one the text starts at 3, 2 and
        // without one at 2, 1.
        InflateRect(r, -1, -1);
    }
    r.Left += 2;
    r.Top += 1;
    c.Brush().SetStyle(bsClear);
    DrawText(c, Caption(), -1, r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

// The picture must not be null. A standard exception from Paint is logged here and goes no
// further, so the canvas is still unbound from a painter that is about to end.
void THintWindow::PaintOnto(QPainter& painter, const QImage* beneath)
{
    // The window never erases: before it paints it shows what lies beneath.
    painter.drawImage(0, 0, *beneath);
    FCanvas->Bind(&painter);
    FCanvas->SetSource(beneath);
    try {
        Paint();
    } catch (const std::exception& e) {
        qWarning("Paint failed: %s", e.what());
    }
    FCanvas->Bind(nullptr);
    FCanvas->SetSource(nullptr);
}

void THintWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!FBeneath.isNull()) {
        PaintOnto(painter, &FBeneath);
        return;
    }
    // Nothing known beneath: the same painting over white and over black
    // tells which pixels it leaves as they were (white over white, black
    // over black: transparent) and which it paints (the same on both).
    const QSize size = this->size();
    if (size.isEmpty())
        return;
    QImage overWhite(size, QImage::Format_RGB32), overBlack(size, QImage::Format_RGB32);
    overWhite.fill(Qt::white);
    overBlack.fill(Qt::black);
    // These share the pixels until a painter writes to the originals, which then detach; the
    // copies stay plain white and plain black as the backgrounds to paint over.
    const QImage white = overWhite, black = overBlack;
    {
        QPainter p(&overWhite);
        PaintOnto(p, &white);
    }
    {
        QPainter p(&overBlack);
        PaintOnto(p, &black);
    }
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        const auto* w = reinterpret_cast<const QRgb*>(overWhite.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(overBlack.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The widest gap between the two results over the three channels tells how much
            // background shows. An untouched pixel has a gap of 255 and alpha 0; a solid one has 0
            // and 255. With 191 over white and 64 over black the gap is 127, so alpha is 128.
            const int spread = std::max({qRed(w[x]) - qRed(b[x]), qGreen(w[x]) - qGreen(b[x]), qBlue(w[x]) - qBlue(b[x]), 0});
            const int alpha = 255 - spread;
            // The result over black is already the premultiplied colour. No channel may exceed
            // alpha in this format, hence the limits.
            o[x] = qRgba(std::min(qRed(b[x]), alpha), std::min(qGreen(b[x]), alpha), std::min(qBlue(b[x]), alpha), alpha);
        }
    }
    painter.drawImage(0, 0, out);
}

void THintWindow::showEvent(QShowEvent* event)
{
    TWinControl::showEvent(event);
    TWMShowWindow m;
    m.Show = true;
    WMShowWindow(m);
}

void THintWindow::hideEvent(QHideEvent* event)
{
    TWinControl::hideEvent(event);
    TWMShowWindow m;
    m.Show = false;
    WMShowWindow(m);
}

// When hints show: the pointer's moves from control to control, presses and
// the two timers.
class THintMachinery : public QObject {
public:
    // Makes the one instance at the first call that finds a QApplication, which then owns it.
    // Before that, and after the application has deleted it, the result may be nullptr, so callers
    // test it.
    static THintMachinery* Get()
    {
        static QPointer<THintMachinery> instance;
        if (!instance && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            instance = new THintMachinery;
            instance->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(instance);
        }
        return instance;
    }

    THintMachinery()
    {
        ShowTimer.setSingleShot(true);
        HideTimer.setSingleShot(true);
        // The pointer's place is read when the timer ends, not when it started, as the pointer may
        // have moved within the control meanwhile.
        connect(&ShowTimer, &QTimer::timeout, this, [] {
            TPoint p;
            GetCursorPos(p);
            Application->ActivateHint(p);
        });
        connect(&HideTimer, &QTimer::timeout, this, [this] {
            // The hint goes; the control stays, so it shows again only after
            // the pointer has been on another one.
            Application->FHintActive = false;
            HideWindow();
        });
    }

    // The hint window goes with Application->Destroy, while Qt still
    // stands; a widget cannot be deleted from the application's own
    // destruction, so one still here then is left to the program's end.
    ~THintMachinery() override = default;

    void HideWindow()
    {
        // Testing HandleAllocated first keeps a mere hide from setting up a window that has never
        // been shown.
        if (THintWindow* w = Window.data(); w && w->HandleAllocated())
            ShowWindow(w->Handle(), SW_HIDE);
    }

    // Stops both timers and clears the state but leaves the window as it is; callers hide or
    // delete it. With Control empty, the next move over the same control counts as a new arrival.
    void Forget()
    {
        ShowTimer.stop();
        HideTimer.stop();
        Control = nullptr;
        Application->FHintActive = false;
    }

    void MouseMoved(const QPoint& global)
    {
        if (!Application->ShowHint())
            return;
        TControl* c = FindControlAt(Point(global.x(), global.y()));
        QWidget* widget = c;
        // Moves within one control end here, so they neither restart the pause nor bring back a
        // hint that has timed out.
        if (widget == Control.data())
            return;
        HideTimer.stop();
        if (Application->FHintActive) {
            Application->FHintActive = false;
            HideWindow();
        }
        Control = widget;
        // Starting a timer that is already running begins the pause again for the new control. A
        // negative pause counts as 0.
        if (c && ShowsHint(*c) && !GetHint(c).empty())
            ShowTimer.start(std::max(0, Application->HintPause()));
        else
            ShowTimer.stop();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees an event for the native window and again for the widgets it is passed on
        // to; taking window objects alone handles it once.
        if (!watched->isWindowType()) {
            if (event->type() == QEvent::ApplicationDeactivate)
                Application->CancelHint();
            return false;
        }
        switch (event->type()) {
        case QEvent::MouseMove:
            MouseMoved(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            Application->CancelHint();
            break;
        case QEvent::Leave:
            // A hint window that vanishes or loses the pointer must not cancel the hint on its own
            // account.
            if (!IsHintWindow(WidgetOf(static_cast<QWindow*>(watched))))
                Application->CancelHint();
            break;
        default:
            break;
        }
        // False lets the event go on to its receiver; the filter only watches.
        return false;
    }

    QPointer<THintWindow> Window;
    // Empties itself when the control is deleted, so the comparison in MouseMoved never meets a
    // dangling pointer.
    QPointer<QWidget> Control;
    QTimer ShowTimer;
    QTimer HideTimer;
};

void TApplication::SetShowHint(bool value)
{
    if (value == FShowHint)
        return;
    THintMachinery* m = THintMachinery::Get();
    if (!value) {
        if (m) {
            // The timers stop before the window goes, so neither can fire for a hint that has been
            // switched off.
            m->Forget();
            delete m->Window.data();
        }
        FHintActive = false;
        FShowHint = false;
        return;
    }
    // Kept even when there is no QApplication yet; HintWindow then makes the window when it is
    // first asked for.
    FShowHint = true;
    if (m) {
        m->Window = HintWindowClass(nullptr);
        m->Window->SetColor(FHintColor);
    }
}

void TApplication::SetHintColor(TColor value)
{
    // Only stored: a hint already showing keeps its colour, and ActivateHint hands the new one
    // over before the next.
    FHintColor = value;
}

THintWindow* TApplication::HintWindow()
{
    THintMachinery* m = THintMachinery::Get();
    if (!FShowHint || !m)
        return nullptr;
    // The window may have been deleted elsewhere, which empties the pointer; a new one is then
    // made from the current factory.
    if (!m->Window) {
        m->Window = HintWindowClass(nullptr);
        m->Window->SetColor(FHintColor);
    }
    return m->Window;
}

void TApplication::CancelHint()
{
    if (!FShowHint)
        return;
    FHintActive = false;
    if (THintMachinery* m = THintMachinery::Get()) {
        m->Forget();
        m->HideWindow();
    }
}

void TApplication::ActivateHint(TPoint cursorPos)
{
    THintMachinery* m = THintMachinery::Get();
    if (!FShowHint || !m)
        return;
    m->ShowTimer.stop();
    m->HideTimer.stop();
    TControl* c = FindControlAt(cursorPos);
    // Remembered even when no hint follows, so that further moves over this control do not start
    // the pause again.
    m->Control = c;
    if (!c || !ShowsHint(*c))
        return;
    const std::string hint = GetShortHint(GetHint(c));
    if (hint.empty())
        return;
    THintWindow* w = HintWindow();
    if (!w)
        return;
    // A hint still showing goes first, so that the new one shows over what
    // lies beneath and not over the old one.
    if (w->isVisible())
        m->HideWindow();
    // The full screen width is the limit for wrapping; DT_CALCRECT then sets the rectangle to the
    // size of the text without drawing.
    TRect r = Rect(0, 0, Screen->Width(), 0);
    DrawText(w->Canvas(), hint, -1, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    OffsetRect(r, cursorPos.X, cursorPos.Y + CursorHeight);
    // Adds room for border and margins. Text of 100 by 13 with the pointer at 50, 60 gives 50, 80
    // to 150, 93, and then 156, 95 as the lower right corner.
    r.Right += 6;
    r.Bottom += 2;
    w->SetColor(FHintColor);
    // Set before the window shows, so that a cancel during the call clears it and the test below
    // sees that. A hide pause of 0 or less starts no timer, and the hint stays until something
    // cancels it.
    FHintActive = true;
    w->ActivateHint(r, hint);
    // The window may have cancelled the hint itself.
    if (FHintActive && FHintHidePause > 0)
        m->HideTimer.start(FHintHidePause);
}

void TApplication::Destroy(TComponent* mainForm)
{
    // Marked first, so that code run by the main form's destruction can see that the application
    // is closing. The hint window goes after the form, once the timers have stopped.
    FComponentState |= csDestroying;
    delete mainForm;
    if (THintMachinery* m = THintMachinery::Get()) {
        m->Forget();
        delete m->Window.data();
    }
}
