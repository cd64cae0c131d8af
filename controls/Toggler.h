#pragma once
// Two-state controls: the toggle base (mouse, space bar and accelerator
// complete a toggle), the radio button logic (groups by parent and
// GroupIndex, tab stop on the checked button, the check following the focus
// under the arrow keys) and the LED radio button that draws a lamp and its
// caption.
#include "Bitmap.h"
#include "Canvas.h"
#include "Controls.h"
#include "Graphics.h"

#include <cstdint>

class TTogglerBase : public TCustomControl {
public:
    explicit TTogglerBase(TComponent* AOwner);

    bool EraseBackground() const { return FEraseBackground; }
    bool IsDown() const { return FIsDown; }
    // Paints the control at run time; the canvas holds the font and brush colour.
    TNotifyEvent OnPaint;

    void CMDialogChar(TCMDialogChar& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void WMEraseBkgnd(TWMEraseBkgnd& Message) override;
    void WMLButtonDown(TWMMouse& Message) override;
    void WMLButtonUp(TWMMouse& Message) override;
    void WMSetFocus(TWMSetFocus& Message) override;
    void WMKillFocus(TWMKillFocus& Message) override;

protected:
    virtual void Toggle() = 0;
    void SetIsDown(bool value);
    void Paint() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void KeyDown(int& Key, TShiftState Shift) override;
    void KeyUp(int& Key, TShiftState Shift) override;

    bool FEraseBackground = false;
    bool FIsDown = false;
};

class TRadioCheckBase : public TTogglerBase {
public:
    using TTogglerBase::TTogglerBase;
    bool Checked() { return GetChecked(); }
    virtual bool GetChecked() = 0;
    virtual void SetChecked(bool Value) = 0;
};

// Whether a key is down in a keyboard state as GetKeyboardState fills it.
bool KeyIsPressed(const std::uint8_t state[256], int key);

class TRadioButtonBase : public TRadioCheckBase {
public:
    explicit TRadioButtonBase(TComponent* AOwner);

    std::int16_t GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(std::int16_t Value);
    bool GetChecked() override { return FChecked; }
    void SetChecked(bool Value) override;

    void WMSetFocus(TWMSetFocus& Message) override;

protected:
    void Toggle() override;
    void TurnSiblingsOff();

    bool FChecked = false;
    std::int16_t FGroupIndex = 0;
};

enum TLEDShape : std::uint8_t { shCircle = 0, shSquare = 1 };

class TLEDRadioButton : public TRadioButtonBase {
public:
    explicit TLEDRadioButton(TComponent* AOwner);

    bool IgnoreEnabled() const { return FIgnoreEnabled; }
    void SetIgnoreEnabled(bool Value);
    TColor LitColor() const { return FLitColor; }
    void SetLitColor(TColor Value);
    TLEDShape Shape() const { return FShape; }
    void SetShape(TLEDShape Value);
    TColor UnlitColor() const { return FUnlitColor; }
    void SetUnlitColor(TColor Value);

protected:
    void Paint() override;

private:
    bool FIgnoreEnabled = false;
    TColor FLitColor = clRed;
    TLEDShape FShape = shCircle;
    TColor FUnlitColor = clMaroon;
};

// The caption's rectangle: measured from x 18 on the canvas's font, centred
// vertically on a control of height h.
TRect LEDTextRect(TCanvas& canvas, const std::string& caption, int w, int h);
// The 13 x 13 rectangle of the lamp and its bevel.
TRect LEDRect(int h);

void PaintLEDBuffered(TLEDShape shape, TCustomControl& control, TCanvas& canvas, bool ignoreEnabled, TColor ledColor);
void DrawLED(TLEDShape shape, TCustomControl& control, TCanvas& canvas, bool ignoreEnabled, TColor ledColor);
void DrawLEDBevel(TLEDShape shape, TCanvas& canvas, TRect r, TColor lightColor, TColor darkColor);
