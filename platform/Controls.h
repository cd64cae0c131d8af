#pragma once
// The visual controls of the class layer: TControl, TWinControl,
// TCustomControl, TGraphicControl. Each is a QWidget (its Qt parent is the
// control's Parent) and a TComponent (its owner frees it). The window
// messages the controls react to arrive at virtual handlers with the old
// names (WMLButtonDown, CMDialogChar, CMEnabledChanged...), called from the
// matching Qt events; a handler's default body is the "inherited" handling.
// Keyboard navigation is the old one: Tab among tab stops, arrow keys to the
// next or previous control of the focused control's parent, Return and
// Escape to the default and cancel buttons, accelerators by CM_DIALOGCHAR.
#include "Canvas.h"
#include "Component.h"
#include "Graphics.h"
#include "Types.h"

#include <QWidget>

class QTimer;

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Virtual-key codes.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F1 = 0x70;

// The state of every key as of the key message being handled: bit 7 set
// while the key is down.
void GetKeyboardState(std::uint8_t state[256]);
// Virtual-key code of a Qt key (0 when there is none).
int VirtualKeyOf(int qtKey);

using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
// Where a control sits in its parent: alTop and alBottom take the parent's
// width and keep their height, alClient takes what the others leave.
enum TAlign { alNone = 0, alTop, alBottom, alLeft, alRight, alClient };

// Mouse message key flags.
constexpr unsigned MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10;
TShiftState KeysToShiftState(unsigned keys);

// Control style and state.
using TControlStyle = unsigned;
constexpr TControlStyle csAcceptsControls = 1, csCaptureMouse = 2, csClickEvents = 8, csFramed = 16,
                        csSetCaption = 32, csOpaque = 64, csDoubleClicks = 128;
using TControlState = unsigned;
constexpr TControlState csLButtonDown = 1, csClicked = 2, csFocusing = 32;

// Messages.
constexpr unsigned WM_SETFOCUS = 0x0007;
constexpr unsigned WM_KILLFOCUS = 0x0008;
constexpr unsigned WM_ERASEBKGND = 0x0014;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned CM_BASE = 0x0F00;
constexpr unsigned CM_DIALOGKEY = CM_BASE + 5;
constexpr unsigned CM_DIALOGCHAR = CM_BASE + 6;
constexpr unsigned CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr unsigned CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr unsigned CM_VISIBLECHANGED = CM_BASE + 11;
constexpr unsigned CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr unsigned CM_COLORCHANGED = CM_BASE + 13;
constexpr unsigned CM_FONTCHANGED = CM_BASE + 14;
constexpr unsigned CM_TEXTCHANGED = CM_BASE + 18;

struct TMessage {
    unsigned Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};
struct TWMMouse {
    unsigned Msg = 0;
    unsigned Keys = 0;
    int XPos = 0;
    int YPos = 0;
    std::intptr_t Result = 0;
};
// A key or character offered to the window's controls; KeyData holds the shift state.
struct TWMKey {
    unsigned Msg = 0;
    unsigned CharCode = 0;
    std::intptr_t KeyData = 0;
    std::intptr_t Result = 0;
};
using TCMDialogChar = TWMKey;
using TCMDialogKey = TWMKey;
class TWinControl;
struct TWMSetFocus {
    unsigned Msg = WM_SETFOCUS;
    QWidget* FocusedWnd = nullptr; // the window that lost the focus
    std::intptr_t Result = 0;
};
struct TWMKillFocus {
    unsigned Msg = WM_KILLFOCUS;
    QWidget* FocusedWnd = nullptr; // the window that receives the focus
    std::intptr_t Result = 0;
};
struct TWMEraseBkgnd {
    unsigned Msg = WM_ERASEBKGND;
    TCanvas* DC = nullptr;
    std::intptr_t Result = 0;
};

// Whether the character right after the caption's first "&" is the given one, ignoring case.
bool IsAccel(unsigned charCode, const std::string& caption);

using TNotifyEvent = std::function<void(TComponent* Sender)>;
using TMouseEvent = std::function<void(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TComponent* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TComponent* Sender, int& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TComponent* Sender, char32_t& Key)>;

class TControl : public QWidget, public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
    void SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
    void SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
    void SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect ClientRect() const { return Rect(0, 0, Width(), Height()); }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);

    // The text of the control, at most 255 characters.
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& value);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& value) { FHint = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value)
    {
        FShowHint = value;
        FParentShowHint = false;
    }
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value) { FParentShowHint = value; }
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

    // A disabled control receives no mouse or keyboard input.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TFont& Font() { return FFont; }
    void SetFont(const TFont& value) { FFont.Assign(value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle value) { FControlStyle = value; }
    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState value) { FControlState = value; }
    bool MouseCapture() const { return FMouseCapture; }
    void SetMouseCapture(bool value) { FMouseCapture = value; }

    // Asks for a repaint; Repaint paints now; Update paints what is pending.
    virtual void Invalidate();
    void Repaint();
    // Repaints now, as Repaint does.
    void Refresh() { Repaint(); }
    virtual void Update();

    virtual void Click();
    // Sends a message to the control's handlers and returns its result.
    std::intptr_t Perform(unsigned Msg, std::intptr_t WParam, std::intptr_t LParam);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // Message handlers; the default body is the inherited handling.
    virtual void WMLButtonDown(TWMMouse& Message);
    virtual void WMLButtonUp(TWMMouse& Message);
    virtual void WMLButtonDblClk(TWMMouse& Message);
    virtual void WMMouseMove(TWMMouse& Message);
    virtual void WMEraseBkgnd(TWMEraseBkgnd& Message);
    virtual void CMEnabledChanged(TMessage& Message);
    virtual void CMVisibleChanged(TMessage& Message);
    virtual void CMTextChanged(TMessage& Message);
    virtual void CMFontChanged(TMessage& Message);
    virtual void CMColorChanged(TMessage& Message);
    virtual void CMParentFontChanged(TMessage& Message);
    virtual void CMParentColorChanged(TMessage& Message);
    virtual void CMDialogChar(TCMDialogChar& Message);
    virtual void CMDialogKey(TCMDialogKey& Message);

protected:
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void DblClick();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    TControlState FControlState = 0;

private:
    friend class TWinControl;
    void FontChanged();

    TWinControl* FParent = nullptr;
    TAlign FAlign = alNone;
    std::string FCaption;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    int FTag = 0;
    bool FEnabled = true;
    bool FVisible = true;
    TColor FColor = clWindow;
    bool FParentColor = true;
    TFont FFont;
    bool FParentFont = true;
    bool FUpdatingFont = false;
    bool FMouseCapture = false;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }
    // Position among the parent's windowed controls; -1 without a parent.
    int TabOrder() const;
    void SetTabOrder(int value);

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(static_cast<size_t>(index)); }

    // Whether the control can take the focus: it is on a form, and it and
    // every parent up to the form are visible and enabled.
    bool CanFocus() const;
    bool Focused() const { return hasFocus(); }
    virtual void SetFocus();
    // The top-level window that holds the control, nullptr when it is on none.
    TWinControl* ParentForm() const;
    // A top-level control that acts as a form; a control without a parent
    // counts as none unless it says so.
    virtual bool IsForm() const { return false; }
    // Lays the aligned child controls out, in the order they were inserted.
    void Realign();

    // Windowed controls below this one in tab order, nested ones after their parent.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop) const;
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    virtual void WMSetFocus(TWMSetFocus& Message);
    virtual void WMKillFocus(TWMKillFocus& Message);
    void CMDialogChar(TCMDialogChar& Message) override;
    void CMDialogKey(TCMDialogKey& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;

protected:
    virtual void KeyDown(int& Key, TShiftState Shift);
    virtual void KeyUp(int& Key, TShiftState Shift);
    virtual void KeyPress(char32_t& Key);
    // Whether the control takes typed characters itself (else they are
    // offered to the form's controls as accelerators).
    virtual bool WantsChars() const { return false; }
    // Whether the control takes a dialog key (Tab, arrows, Return, Escape) itself.
    virtual bool WantsKey(int vk) const
    {
        (void)vk;
        return false;
    }

    bool event(QEvent* event) override;
    // A plain windowed control shows its background colour.
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class TControl;
    void HandleKeyPress(QKeyEvent* event);
    void HandleKeyRelease(QKeyEvent* event);
    // A key release held back in case it is half of an auto-repeat pair.
    static void FlushHeldRelease();
    static QTimer* HeldReleaseTimer();
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void Broadcast(TWMKey& message);

    bool FTabStop = false;
    std::vector<TControl*> FControls;    // in order of insertion
    std::vector<TWinControl*> FTabList; // windowed children in tab order
};

// A windowed control that paints itself on its canvas.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    TCanvas& Canvas() { return FCanvas; }
    void WMEraseBkgnd(TWMEraseBkgnd& Message) override;

protected:
    virtual void Paint() {}
    void paintEvent(QPaintEvent* event) override;

private:
    TPainterCanvas FCanvas;
};

// A control without keyboard focus that paints itself on its canvas.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    TCanvas& Canvas() { return FCanvas; }

protected:
    virtual void Paint() {}
    void paintEvent(QPaintEvent* event) override;

private:
    TPainterCanvas FCanvas;
};
