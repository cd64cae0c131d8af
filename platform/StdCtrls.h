#pragma once
// TButton: the push button. It behaves like the system's button window:
// the mouse presses it while the pointer is over it and clicks it when
// released there, the space bar presses and clicks it, Return clicks the
// focused button (else the form's default one), Escape the cancel button.
// Drawing goes to CNDrawItem when the window style is owner-drawn.
#include "Controls.h"

struct TCreateParams {
    unsigned Style = 0;
    unsigned ExStyle = 0;
    unsigned WindowClassStyle = 0;
};

constexpr unsigned BS_PUSHBUTTON = 0x00;
constexpr unsigned BS_DEFPUSHBUTTON = 0x01;
constexpr unsigned BS_OWNERDRAW = 0x0B;
constexpr unsigned BS_TYPEMASK = 0x0F;
constexpr unsigned WS_TABSTOP = 0x00010000;
constexpr unsigned WS_CHILD = 0x40000000;

constexpr unsigned ODA_DRAWENTIRE = 1;
constexpr unsigned ODS_SELECTED = 0x0001;
constexpr unsigned ODS_DISABLED = 0x0004;
constexpr unsigned ODS_FOCUS = 0x0010;

// A draw request of the system: the device to draw on and the item's state.
struct TDrawItemStruct {
    unsigned itemAction = ODA_DRAWENTIRE;
    unsigned itemState = 0;
    TCanvas* hDC = nullptr;
    TRect rcItem;
};
struct TMeasureItemStruct {
    unsigned itemWidth = 0;
    unsigned itemHeight = 0;
};

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);

    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }

    // Whether the system shows the button pressed (mouse or space bar held over it).
    bool Selected() const { return FSelected; }
    // The window style the creation parameters gave.
    unsigned WindowStyle();

    void CMDialogKey(TCMDialogKey& Message) override;
    void CMDialogChar(TCMDialogChar& Message) override;
    void WMLButtonDown(TWMMouse& Message) override;
    void WMLButtonUp(TWMMouse& Message) override;
    void WMMouseMove(TWMMouse& Message) override;
    void WMKillFocus(TWMKillFocus& Message) override;
    void WMSetFocus(TWMSetFocus& Message) override;

protected:
    virtual void CreateParams(TCreateParams& Params);
    // Called with the new active-default state when the focus moves to or
    // from the button or Default changes.
    virtual void SetButtonStyle(bool ADefault);
    virtual void CNDrawItem(TDrawItemStruct& Message);
    virtual void CNMeasureItem(TMeasureItemStruct& Message);

    void KeyDown(int& Key, TShiftState Shift) override;
    void KeyUp(int& Key, TShiftState Shift) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void HandleNeeded();
    void SetSelected(bool value);

    bool FDefault = false;
    bool FCancel = false;
    int FModalResult = 0;
    bool FHandleCreated = false;
    unsigned FWindowStyle = 0;
    bool FSelected = false;
    bool FTracking = false; // mouse pressed on the button
    bool FSpaceDown = false;
};
