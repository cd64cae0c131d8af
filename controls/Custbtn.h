#pragma once
// Owner-drawn push buttons: TButtonBase hands every draw request of the
// button window to Paint; TShadowButton draws a flat face with a border, a
// drop shadow, an optional tiled picture, a focus rectangle and a wrapped
// caption, the face moving onto the shadow while pressed.
#include "Bitmap.h"
#include "Canvas.h"
#include "Controls.h"
#include "StdCtrls.h"

#include <cstdint>
#include <memory>

class TButtonBase : public TButton {
public:
    explicit TButtonBase(TComponent* AOwner);
    ~TButtonBase() override;

    TCanvas& Canvas() { return *FCanvas; }
    bool IsDown() const { return FIsDown; }
    bool EraseBackground() const { return FEraseBackground; }

    void WMLButtonDblClk(TWMMouse& Message) override;
    void WMEraseBkgnd(TWMEraseBkgnd& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void SetButtonStyle(bool ADefault) override;
    void CNMeasureItem(TMeasureItemStruct& Message) override;
    void CNDrawItem(TDrawItemStruct& Message) override;
    virtual void Paint() = 0;

private:
    std::unique_ptr<TPainterCanvas> FCanvas;
    bool FEraseBackground = false;
    bool FIsDown = false;
};

// Where the parts of a shadow button go.
struct TShadowButtonLayout {
    TRect Shadow;  // empty while pressed
    TRect Face;    // face and its border
    TRect Picture; // inside the border(s): the tiled picture
    TRect Focus;   // the focus rectangle (when focused)
    TRect Caption; // the area the caption is centred on
};
TShadowButtonLayout ShadowButtonLayout(int width, int height, int offset, bool down, bool isDefault, bool focused);
// The caption's rectangle within its area, for the canvas's font.
TRect ShadowButtonCaptionRect(TCanvas& canvas, const std::string& caption, const TRect& area, TAlignment alignment);

class TShadowButton : public TButtonBase {
public:
    explicit TShadowButton(TComponent* AOwner);
    ~TShadowButton() override;

    TBitmap& Bitmap() { return *FBitmap; }
    void SetBitmap(const TBitmap* Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    TColor FaceColor() const { return FFaceColor; }
    void SetFaceColor(TColor Value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor Value);
    std::int16_t ShadowOffset() const { return FShadowOffset; }
    void SetShadowOffset(std::int16_t Value);
    TAlignment TextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TAlignment Value);

    // Draws the whole button on the given canvas.
    void DoPaint(TCanvas& K);

protected:
    void Paint() override;

private:
    void BitmapChange(TGraphic* Sender);

    std::unique_ptr<TBitmap> FBitmap;
    TColor FBorderColor = clBlack;
    TColor FFaceColor = clWhite;
    TColor FShadowColor = clBtnShadow;
    std::int16_t FShadowOffset = 4;
    TAlignment FTextAlignment = taCenter;
};
