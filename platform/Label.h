#pragma once
// TLabel: a caption drawn on the parent, on its own colour unless Transparent.
#include "Controls.h"

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner = nullptr);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // Only a fixed size is kept; AutoSize true makes the label fit its caption.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

    void CMTextChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;

protected:
    void Paint() override;

private:
    void AdjustBounds();

    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
    bool FTransparent = false;
};
