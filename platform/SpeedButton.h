#pragma once
// TSpeedButton: a small button without focus that shows a glyph. A glyph of
// NumGlyphs 2 holds the normal image and the disabled one side by side.
#include "Bitmap.h"
#include "Controls.h"

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner = nullptr);

    TBitmap& Glyph() { return FGlyph; }
    void SetGlyph(const TBitmap* value);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    // Whether the button shows pressed (the mouse is down over it).
    bool Down() const { return FDown; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

private:
    TBitmap FGlyph;
    int FNumGlyphs = 1;
    bool FDown = false;
    bool FPressed = false;
};
