/*
 * Turns Qt mouse, key, focus and paint events into message-style virtual handlers, which in turn
 * call the public callbacks such as OnClick. Property setters report changes through Perform, and
 * font and color changes run down the FControls tree to children that follow their parent. Keys
 * enter at TWinControl::event and pass through KeyDown, then the root's dialog handling, then
 * KeyPress, while a release waits in the shared gHeld for a possible repeat. FControls and
 * FTabList gain and lose entries together in InsertControl and RemoveControl, and a control needs
 * a parent before inheritance or alignment has any effect.
 */
#include "Controls.h"

#include "SysUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

std::array<std::uint8_t, 256> gKeyState{};

// Keeps the keyboard state from every key event the application delivers.
class KeyboardStateFilter : public QObject {
public:
    // Runs ahead of the target's own handler because it is installed on the application, so
    // GetKeyboardState called from a KeyDown handler already shows the new key as down. Seeing one
    // event twice changes nothing, since setting or clearing a bit again gives the same value.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(event);
            const int vk = VirtualKeyOf(k->key());
            if (vk > 0 && vk < 256) {
                if (event->type() == QEvent::KeyPress)
                    gKeyState[static_cast<size_t>(vk)] |= 0x80;
                else if (!k->isAutoRepeat())
                    gKeyState[static_cast<size_t>(vk)] &= 0x7F;
            }
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            // A key let go while another program is active sends no release here, so it would stay
            // marked as down if the table were not cleared.
            gKeyState.fill(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

void EnsureKeyboardState()
{
    // The application owns the filter; a new application gets a new one.
    static QPointer<KeyboardStateFilter> filter;
    if (!filter && QCoreApplication::instance()) {
        filter = new KeyboardStateFilter;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}

TShiftState ShiftOf(Qt::KeyboardModifiers m)
{
    TShiftState s = 0;
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    return s;
}

unsigned KeysOf(const QMouseEvent* e)
{
    unsigned k = 0;
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (b & Qt::RightButton)
        k |= MK_RBUTTON;
    if (b & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

TWMMouse MouseMessage(unsigned msg, const QMouseEvent* e)
{
    TWMMouse m;
    m.Msg = msg;
    m.Keys = KeysOf(e);
    const QPoint p = e->position().toPoint();
    m.XPos = p.x();
    m.YPos = p.y();
    return m;
}

// The character a key event types, 0 for none.
char32_t CharOf(const QKeyEvent* e)
{
    const QString text = e->text();
    if (!text.isEmpty()) {
        // Decoded to UCS-4 so that a character outside the 16-bit range counts as one. Control
        // characters are passed over: Ctrl+A may arrive as text 0x01, and the key code below then
        // yields 'a'.
        const char32_t c = text.toUcs4().value(0);
        if (c >= 0x20 && c != 0x7F)
            return c;
    }
    const int key = e->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<char32_t>((e->modifiers() & Qt::ShiftModifier ? 'A' : 'a') + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<char32_t>('0' + (key - Qt::Key_0));
    return 0;
}

// X's auto-repeat reaches the program as release/press pairs of one key
// with one timestamp, and Qt does not always flag them as repeat. So a
// release is held until the next key event: a press of the same key with
// the same timestamp makes the pair a repeat, the key staying down; any
// other key event, or a short wait, delivers the release.
struct HeldRelease {
    QPointer<TWinControl> target;
    // 0 means that nothing is held; HandleKeyRelease delivers a key without a code at once and
    // does not store it.
    int key = 0;
    TShiftState shift = 0;
    quint64 timestamp = 0;
};
HeldRelease gHeld;
// The press of a pair follows its release at once; the wait only delays a
// real release, far below what a person notices.
constexpr int HeldReleaseMs = 25;

bool IsDialogKey(int vk)
{
    return vk == VK_TAB || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_RETURN ||
           vk == VK_ESCAPE;
}

} // namespace

void GetKeyboardState(std::uint8_t state[256])
{
    std::memcpy(state, gKeyState.data(), gKeyState.size());
}

// Maps letters, digits and function keys by offset, as each of these runs is contiguous on both
// sides: Key_F5 gives 0x70 + 4 = 0x74. A key with no entry gives 0.
int VirtualKeyOf(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab; mapping it to VK_TAB leaves the direction to be read
    // from the shift state.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return 0;
    }
}

// Translates bit by bit because the two sets number their flags differently: MK_SHIFT is 4, which
// as a shift state would mean ssCtrl. The MK_ flags have no Alt bit, so ssAlt is never set here.
TShiftState KeysToShiftState(unsigned keys)
{
    TShiftState s = 0;
    if (keys & MK_SHIFT)
        s |= ssShift;
    if (keys & MK_CONTROL)
        s |= ssCtrl;
    if (keys & MK_LBUTTON)
        s |= ssLeft;
    if (keys & MK_RBUTTON)
        s |= ssRight;
    if (keys & MK_MBUTTON)
        s |= ssMiddle;
    return s;
}

// Only the first '&' counts. For "E&xit" amp is 1 and next is 'x', so both 'x' and 'X' match; a
// caption with no '&', or with its first one at the very end, matches nothing.
bool IsAccel(unsigned charCode, const std::string& caption)
{
    const QString text = QString::fromStdString(caption);
    const qsizetype amp = text.indexOf(u'&');
    if (amp < 0 || amp + 1 >= text.size())
        return false;
    const char32_t next = text.mid(amp + 1).toUcs4().value(0);
    return QChar::toCaseFolded(next) == QChar::toCaseFolded(static_cast<char32_t>(charCode));
}

// TControl

TControl::TControl(TComponent* AOwner) : QWidget(nullptr), TComponent(AOwner)
{
    EnsureKeyboardState();
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    FFont.OnChange = [this] { FontChanged(); };
}

TControl::~TControl()
{
    // Leaves the parent's lists while the parent can still be reached. The loop in ~TWinControl
    // depends on this, as it deletes the last child until FControls is empty and does not remove
    // entries itself.
    if (FParent)
        FParent->RemoveControl(this);
    FParent = nullptr;
}

void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == FParent)
        return;
    if (AParent == this)
        throw Exception("A control cannot be its own parent");
    if (FParent)
        FParent->RemoveControl(this);
    FParent = AParent;
    // QWidget::setParent moves the widget to the new parent's origin and hides it, so position and
    // size are saved and put back here, and visibility is applied again from FVisible further
    // down.
    const QRect geometry = this->geometry();
    QWidget::setParent(AParent);
    setGeometry(geometry);
    if (FParent) {
        FParent->InsertControl(this);
        if (FParentFont)
            Perform(CM_PARENTFONTCHANGED, 0, 0);
        if (FParentColor)
            Perform(CM_PARENTCOLORCHANGED, 0, 0);
        QWidget::setVisible(FVisible);
        if (FAlign != alNone)
            FParent->Realign();
    }
}

// Negative sizes become 0. An aligned control then gives its new position over to the parent's
// layout: an alTop control keeps the height asked for, but its left, top and width are set again
// by Realign.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    setGeometry(ALeft, ATop, std::max(0, AWidth), std::max(0, AHeight));
    // A hidden widget gets its resize event only when shown: lay out now.
    if (auto* self = dynamic_cast<TWinControl*>(this))
        self->Realign();
    if (FAlign != alNone && FParent)
        FParent->Realign();
}

void TControl::SetAlign(TAlign value)
{
    if (value == FAlign)
        return;
    FAlign = value;
    if (FParent)
        FParent->Realign();
}

// Each pass carves its controls out of the rectangle left by earlier passes, so top and bottom
// bars take the full width whatever the insertion order. In a 100 by 80 parent, an alTop child 20
// high gets (0, 0, 100, 20), an alLeft child 30 wide gets (0, 20, 30, 60), and alClient gets (30,
// 20, 70, 60). Several alClient children all get the same rectangle, and where space runs out the
// size becomes 0, not negative.
void TWinControl::Realign()
{
    int top = 0, bottom = height(), left = 0, right = width();
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient})
        for (TControl* c : FControls) {
            if (c->FAlign != pass)
                continue;
            switch (pass) {
            case alTop:
                // setGeometry and not SetBounds: the latter would call this parent's Realign again
                // for every aligned child, without end.
                c->setGeometry(left, top, std::max(0, right - left), c->height());
                top += c->height();
                break;
            case alBottom:
                bottom -= c->height();
                c->setGeometry(left, bottom, std::max(0, right - left), c->height());
                break;
            case alLeft:
                c->setGeometry(left, top, c->width(), std::max(0, bottom - top));
                left += c->width();
                break;
            case alRight:
                right -= c->width();
                c->setGeometry(right, top, c->width(), std::max(0, bottom - top));
                break;
            default:
                c->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
                break;
            }
        }
}

void TControl::SetCaption(const std::string& value)
{
    const std::string text = ShortString(value);
    if (text == FCaption)
        return;
    FCaption = text;
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    QWidget::setEnabled(value);
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    // Showing a widget without a parent would open it as a window of its own. FVisible keeps the
    // wish, and SetParent applies it once there is a parent.
    if (FParent || !value)
        QWidget::setVisible(value);
    Perform(CM_VISIBLECHANGED, value, 0);
}

void TControl::SetColor(TColor value)
{
    // Setting the color the control already inherits still has an effect: it ends ParentColor, so
    // later changes of the parent no longer reach it. No message is sent then, as nothing looks
    // different.
    if (value == FColor && !FParentColor)
        return;
    const bool changed = value != FColor;
    FColor = value;
    FParentColor = false;
    if (changed)
        Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool value)
{
    if (value == FParentColor)
        return;
    FParentColor = value;
    if (value && FParent)
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value)
{
    if (value == FParentFont)
        return;
    FParentFont = value;
    if (value && FParent)
        Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::FontChanged()
{
    if (!FUpdatingFont)
        FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::Invalidate()
{
    update();
}

void TControl::Repaint()
{
    repaint();
}

void TControl::Update()
{
    if (QWidget* w = window())
        QCoreApplication::sendPostedEvents(w, QEvent::UpdateRequest);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

std::intptr_t TControl::Perform(unsigned Msg, std::intptr_t WParam, std::intptr_t LParam)
{
    switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE: {
        TWMMouse m;
        m.Msg = Msg;
        m.Keys = static_cast<unsigned>(WParam);
        // Each coordinate is the low or high 16 bits of LParam, cast through int16_t to keep the
        // sign: 0xFFFE becomes -2, a point left of the control.
        m.XPos = static_cast<std::int16_t>(LParam & 0xFFFF);
        m.YPos = static_cast<std::int16_t>((LParam >> 16) & 0xFFFF);
        if (Msg == WM_LBUTTONDOWN)
            WMLButtonDown(m);
        else if (Msg == WM_LBUTTONUP)
            WMLButtonUp(m);
        else if (Msg == WM_LBUTTONDBLCLK)
            WMLButtonDblClk(m);
        else
            WMMouseMove(m);
        return m.Result;
    }
    case WM_ERASEBKGND: {
        TWMEraseBkgnd m;
        WMEraseBkgnd(m);
        return m.Result;
    }
    case CM_DIALOGCHAR:
    case CM_DIALOGKEY: {
        TWMKey m;
        m.Msg = Msg;
        m.CharCode = static_cast<unsigned>(WParam);
        m.KeyData = LParam;
        if (Msg == CM_DIALOGCHAR)
            CMDialogChar(m);
        else
            CMDialogKey(m);
        return m.Result;
    }
    default: {
        TMessage m{Msg, WParam, LParam, 0};
        switch (Msg) {
        case CM_ENABLEDCHANGED:
            CMEnabledChanged(m);
            break;
        case CM_VISIBLECHANGED:
            CMVisibleChanged(m);
            break;
        case CM_TEXTCHANGED:
            CMTextChanged(m);
            break;
        case CM_FONTCHANGED:
            CMFontChanged(m);
            break;
        case CM_COLORCHANGED:
            CMColorChanged(m);
            break;
        case CM_PARENTFONTCHANGED:
            CMParentFontChanged(m);
            break;
        case CM_PARENTCOLORCHANGED:
            CMParentColorChanged(m);
            break;
        default:
            break;
        }
        return m.Result;
    }
    }
}

void TControl::WMLButtonDown(TWMMouse& Message)
{
    if (FControlStyle & csCaptureMouse)
        SetMouseCapture(true);
    // Only arms the click; it happens in WMLButtonUp, if the button is let go inside the control.
    if (FControlStyle & csClickEvents)
        FControlState |= csClicked;
    MouseDown(mbLeft, KeysToShiftState(Message.Keys) | ssLeft, Message.XPos, Message.YPos);
}

void TControl::WMLButtonUp(TWMMouse& Message)
{
    if (FControlStyle & csCaptureMouse)
        SetMouseCapture(false);
    if (FControlState & csClicked) {
        // Disarmed before Click runs, so a handler that leads back here finds no click pending.
        // Letting go outside the client rectangle ends the press without a click, and OnClick
        // comes before OnMouseUp.
        FControlState &= ~csClicked;
        if (PtInRect(ClientRect(), Point(Message.XPos, Message.YPos)))
            Click();
    }
    MouseUp(mbLeft, KeysToShiftState(Message.Keys), Message.XPos, Message.YPos);
}

void TControl::WMLButtonDblClk(TWMMouse& Message)
{
    if (FControlStyle & csCaptureMouse)
        SetMouseCapture(true);
    // csClicked is left unset, so the release that ends a double click does not add another Click.
    if (FControlStyle & csClickEvents)
        DblClick();
    MouseDown(mbLeft, KeysToShiftState(Message.Keys) | ssLeft | ssDouble, Message.XPos, Message.YPos);
}

void TControl::WMMouseMove(TWMMouse& Message)
{
    MouseMove(KeysToShiftState(Message.Keys), Message.XPos, Message.YPos);
}

void TControl::WMEraseBkgnd(TWMEraseBkgnd& Message)
{
    Message.Result = 1;
}

void TControl::CMEnabledChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMVisibleChanged(TMessage&) {}

void TControl::CMTextChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMFontChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMColorChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMParentFontChanged(TMessage&)
{
    if (!FParentFont || !FParent)
        return;
    // Set around Assign so that a change notification reaching FontChanged does not turn
    // ParentFont off.
    FUpdatingFont = true;
    FFont.Assign(FParent->Font());
    FUpdatingFont = false;
}

void TControl::CMParentColorChanged(TMessage&)
{
    if (!FParentColor || !FParent)
        return;
    if (FParent->Color() != FColor) {
        FColor = FParent->Color();
        Perform(CM_COLORCHANGED, 0, 0);
    }
}

void TControl::CMDialogChar(TCMDialogChar&) {}

void TControl::CMDialogKey(TCMDialogKey&) {}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        TWMMouse m = MouseMessage(WM_LBUTTONDOWN, event);
        WMLButtonDown(m);
    } else {
        const QPoint p = event->position().toPoint();
        MouseDown(event->button() == Qt::RightButton ? mbRight : mbMiddle, ShiftOf(event->modifiers()), p.x(), p.y());
    }
    event->accept();
}

void TControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        TWMMouse m = MouseMessage(WM_LBUTTONUP, event);
        WMLButtonUp(m);
    } else {
        const QPoint p = event->position().toPoint();
        MouseUp(event->button() == Qt::RightButton ? mbRight : mbMiddle, ShiftOf(event->modifiers()), p.x(), p.y());
    }
    event->accept();
}

void TControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Qt sends a double click in place of the second press. Without csDoubleClicks it is
        // handled as a plain press, so two quick clicks give two Click calls.
        TWMMouse m = MouseMessage((FControlStyle & csDoubleClicks) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, event);
        if (m.Msg == WM_LBUTTONDBLCLK)
            WMLButtonDblClk(m);
        else
            WMLButtonDown(m);
    }
    event->accept();
}

void TControl::mouseMoveEvent(QMouseEvent* event)
{
    TWMMouse m = MouseMessage(WM_MOUSEMOVE, event);
    WMMouseMove(m);
    event->accept();
}

// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner)
{
    // The focus moves only through SetFocus, never by Qt's own rules.
    setFocusPolicy(Qt::NoFocus);
}

TWinControl::~TWinControl()
{
    // Children go first, while this control still stands as their parent.
    while (!FControls.empty()) {
        TControl* c = FControls.back();
        delete c;
    }
}

void TWinControl::InsertControl(TControl* control)
{
    FControls.push_back(control);
    if (auto* w = dynamic_cast<TWinControl*>(control))
        FTabList.push_back(w);
}

void TWinControl::RemoveControl(TControl* control)
{
    FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& list = Parent()->FTabList;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int value)
{
    if (!Parent())
        return;
    auto& list = Parent()->FTabList;
    const int current = TabOrder();
    if (current < 0)
        return;
    const int count = static_cast<int>(list.size());
    // Anything out of range means last place. value is the final index, counted after the removal:
    // in A, B, C moving A to 2 erases it to leave B, C and inserts at 2, giving B, C, A.
    if (value < 0 || value >= count)
        value = count - 1;
    if (value == current)
        return;
    list.erase(list.begin() + current);
    list.insert(list.begin() + value, this);
}

TWinControl* TWinControl::ParentForm() const
{
    const TWinControl* c = this;
    while (c->Parent())
        c = c->Parent();
    // IsForm is asked only when the control is itself the top; for a child, the topmost parent is
    // returned whatever it says.
    if (c == this && !IsForm())
        return nullptr;
    return const_cast<TWinControl*>(c);
}

bool TWinControl::CanFocus() const
{
    const TWinControl* form = ParentForm();
    // For the form isVisible() is asked, which is true only when it is really shown; below it the
    // stored Visible and Enabled flags decide.
    if (!form || !form->isVisible())
        return false;
    for (const TControl* c = this; c && c != form; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return form->Enabled();
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        return;
    setFocus(Qt::OtherFocusReason);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const
{
    for (TWinControl* c : FTabList) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop) const
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int n = static_cast<int>(list.size());
    auto it = std::find(list.begin(), list.end(), current);
    // A control not in the list, nullptr included, starts one step before the end wanted. With n =
    // 3, forward starts at 2 and visits 0, 1, 2; backward starts at 0 and visits 2, 1, 0. When
    // current is listed, the n steps come round to it last and it is refused, so the result is
    // nullptr if nothing else qualifies.
    int start = it == list.end() ? (goForward ? n - 1 : 0) : static_cast<int>(it - list.begin());
    int i = start;
    for (int step = 0; step < n; ++step) {
        i = goForward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        if (c != current && (!checkTabStop || c->TabStop()) && c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop))
        next->SetFocus();
}

void TWinControl::Broadcast(TWMKey& message)
{
    // A copy: a handler may change the list.
    const std::vector<TControl*> controls = FControls;
    // The first control to set Result ends the round. A windowed child's default handler
    // broadcasts to its own children, so the offer goes down the tree depth first.
    for (TControl* c : controls) {
        if (message.Msg == CM_DIALOGCHAR)
            c->CMDialogChar(message);
        else
            c->CMDialogKey(message);
        if (message.Result != 0)
            return;
    }
}

void TWinControl::CMDialogChar(TCMDialogChar& Message)
{
    Broadcast(Message);
}

void TWinControl::CMDialogKey(TCMDialogKey& Message)
{
    if (!Parent()) {
        // The form's part: Tab and the arrow keys move the focus.
        auto* focused = dynamic_cast<TWinControl*>(QApplication::focusWidget());
        const TShiftState shift = static_cast<TShiftState>(Message.KeyData);
        if ((!focused || focused == this) && Message.CharCode == VK_TAB && !(shift & (ssAlt | ssCtrl))) {
            // Nothing inside has the focus yet: Tab goes to the first tab stop.
            SelectNext(nullptr, !(shift & ssShift), true);
            Message.Result = 1;
            return;
        }
        // The focus must lie in this window, and Alt or Ctrl leaves the key to the broadcast.
        // Return and Escape also fall through to it, so that a control can claim them.
        if (focused && focused != this && focused->ParentForm() == this && !(shift & (ssAlt | ssCtrl))) {
            switch (Message.CharCode) {
            case VK_TAB:
                SelectNext(focused, !(shift & ssShift), true);
                Message.Result = 1;
                return;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
                // Arrows search below the focused control's parent only and, unlike Tab, also
                // reach controls that are no tab stops.
                if (focused->Parent())
                    focused->Parent()->SelectNext(focused, Message.CharCode == VK_RIGHT || Message.CharCode == VK_DOWN,
                                                  false);
                Message.Result = 1;
                return;
            default:
                break;
            }
        }
    }
    Broadcast(Message);
}

void TWinControl::CMFontChanged(TMessage& Message)
{
    TControl::CMFontChanged(Message);
    const std::vector<TControl*> controls = FControls;
    for (TControl* c : controls)
        c->Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TWinControl::CMColorChanged(TMessage& Message)
{
    TControl::CMColorChanged(Message);
    const std::vector<TControl*> controls = FControls;
    for (TControl* c : controls)
        c->Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TWinControl::KeyDown(int& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(int& Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char32_t& Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TWinControl::WMSetFocus(TWMSetFocus&) {}

void TWinControl::WMKillFocus(TWMKillFocus&) {}

QTimer* TWinControl::HeldReleaseTimer()
{
    // The application owns the timer; a new application gets a new one.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(HeldReleaseMs);
        QObject::connect(timer, &QTimer::timeout, [] { FlushHeldRelease(); });
    }
    return timer;
}

void TWinControl::FlushHeldRelease()
{
    if (gHeld.key == 0)
        return;
    // The slot is emptied and the timer stopped before KeyUp runs, so a handler that causes
    // another flush cannot deliver the same release twice. If the target was destroyed meanwhile,
    // its pointer is null and the release is dropped.
    const HeldRelease held = gHeld;
    gHeld = {};
    HeldReleaseTimer()->stop();
    if (held.target) {
        int key = held.key;
        held.target->KeyUp(key, held.shift);
    }
}

void TWinControl::HandleKeyPress(QKeyEvent* e)
{
    const int vk = VirtualKeyOf(e->key());
    // A release and a press of VK_LEFT both stamped 5000 are one repeat, so KeyDown runs again
    // with no KeyUp between. With stamps 5000 and 5040 the held KeyUp is delivered first, keeping
    // up before down.
    if (gHeld.key != 0 && gHeld.key == vk && gHeld.timestamp == e->timestamp()) {
        // The release just held was half of an auto-repeat: the key never went up.
        gHeld = {};
        HeldReleaseTimer()->stop();
    } else {
        FlushHeldRelease();
    }
    const TShiftState shift = ShiftOf(e->modifiers());
    TWinControl* root = this;
    while (root->Parent())
        root = root->Parent();
    // The focused control sees every key going down first, dialog keys too
    // (a press under way ends at any other key); a handler that clears the
    // key keeps it from the dialog handling.
    const QPointer<TWinControl> alive(this);
    int key = vk;
    KeyDown(key, shift);
    if (!alive)
        return;
    if (key != 0 && IsDialogKey(key) && !WantsKey(key)) {
        TCMDialogKey m;
        m.Msg = CM_DIALOGKEY;
        m.CharCode = static_cast<unsigned>(key);
        m.KeyData = static_cast<std::intptr_t>(shift);
        root->CMDialogKey(m);
        if (m.Result != 0)
            return;
    }
    // Taken from the event, not from key: clearing the key in KeyDown stops the dialog step above
    // but not the character.
    char32_t ch = CharOf(e);
    if (ch == 0 || (shift & ssCtrl))
        return;
    // Alt+F offers 'f' to the accelerators and ends there, handled or not. Without Alt, a control
    // that does not want characters offers them first and gets KeyPress only if no control claims
    // them.
    if ((shift & ssAlt) || !WantsChars()) {
        TCMDialogChar m;
        m.Msg = CM_DIALOGCHAR;
        m.CharCode = static_cast<unsigned>(ch);
        m.KeyData = static_cast<std::intptr_t>(shift);
        root->CMDialogChar(m);
        if (m.Result != 0 || (shift & ssAlt))
            return;
    }
    KeyPress(ch);
}

void TWinControl::HandleKeyRelease(QKeyEvent* e)
{
    if (e->isAutoRepeat())
        return;
    FlushHeldRelease();
    int key = VirtualKeyOf(e->key());
    const TShiftState shift = ShiftOf(e->modifiers());
    // A release without a timestamp (not from the window system) has no
    // press to pair with.
    if (key == 0 || e->timestamp() == 0) {
        KeyUp(key, shift);
        return;
    }
    // The KeyUp comes later from FlushHeldRelease, by the timer or the next key event, unless a
    // matching press cancels it.
    gHeld = {this, key, shift, e->timestamp()};
    HeldReleaseTimer()->start();
}

bool TWinControl::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Keys are taken here and not passed to QWidget::event, which would move the focus by Qt's
        // own Tab rule. Accepting the event also keeps it from going on to the Qt parent and being
        // handled twice.
        HandleKeyPress(static_cast<QKeyEvent*>(event));
        event->accept();
        return true;
    case QEvent::KeyRelease:
        HandleKeyRelease(static_cast<QKeyEvent*>(event));
        event->accept();
        return true;
    case QEvent::Resize:
        Realign();
        return TControl::event(event);
    default:
        return TControl::event(event);
    }
}

void TWinControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Color()));
}

void TWinControl::focusInEvent(QFocusEvent*)
{
    TWMSetFocus m;
    WMSetFocus(m);
    // Enter and exit come from the focus change itself, not from the focus
    // messages' inherited handling, which a control may leave out.
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::focusOutEvent(QFocusEvent*)
{
    TWMKillFocus m;
    m.FocusedWnd = QApplication::focusWidget();
    WMKillFocus(m);
    if (OnExit)
        OnExit(this);
}

// TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner)
{
    // Tells Qt that each paint covers the whole control, which is the work of WMEraseBkgnd, or of
    // Paint itself when csOpaque is set.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCustomControl::WMEraseBkgnd(TWMEraseBkgnd& Message)
{
    // DC is null when the message comes through Perform, which has no canvas to offer; then only
    // the result is set.
    if (Message.DC) {
        Message.DC->Brush().SetColor(Color());
        Message.DC->Brush().SetStyle(bsSolid);
        Message.DC->FillRect(ClientRect());
    }
    Message.Result = 1;
}

void TCustomControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The canvas is bound only between the two Bind calls, as the painter lives on this function's
    // stack.
    FCanvas.Bind(&painter);
    try {
        if (!(FControlStyle & csOpaque)) {
            TWMEraseBkgnd erase;
            erase.DC = &FCanvas;
            WMEraseBkgnd(erase);
        }
        Paint();
    } catch (const std::exception& e) {
        // Caught here so that a failing Paint does not throw through Qt's event loop, and so that
        // the unbinding below still runs before the painter is gone.
        qWarning("Paint failed: %s", e.what());
    }
    FCanvas.Bind(nullptr);
}

// TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

void TGraphicControl::paintEvent(QPaintEvent*)
{
    // No background is erased first: together with WA_NoSystemBackground, whatever the parent
    // painted stays visible where Paint draws nothing.
    QPainter painter(this);
    FCanvas.Bind(&painter);
    try {
        Paint();
    } catch (const std::exception& e) {
        qWarning("Paint failed: %s", e.what());
    }
    FCanvas.Bind(nullptr);
}
