#pragma once
// TPanel: the panel as forms place it, with a raised one-pixel bevel.
#include "CustomPanel.h"

class TPanel : public TCustomPanel {
public:
    explicit TPanel(TComponent* AOwner = nullptr) : TCustomPanel(AOwner) {}

protected:
    void Paint() override;
};
