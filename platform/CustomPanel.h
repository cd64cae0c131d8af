#pragma once
// TCustomPanel: a windowed control that shows its caption centred on its colour.
#include "Controls.h"

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner = nullptr);

protected:
    void Paint() override;
};
