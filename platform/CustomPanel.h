#pragma once
// TCustomPanel: a plain panel that shows its caption centred on its colour.
// Colours are 32-bit values $00BBGGRR.
#include "Component.h"

#include <QWidget>
#include <cstdint>
#include <string>

class TCustomPanel : public QWidget, public TComponent {
public:
    explicit TCustomPanel(TComponent* AOwner = nullptr);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& value);

    // The control's own flag; the window shows only when its parent does.
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    std::uint32_t Color() const { return FColor; }
    void SetColor(std::uint32_t value);
    std::uint32_t FontColor() const { return FFontColor; }
    void SetFontColor(std::uint32_t value);

    // Repaints the panel now, not at the next turn of the event loop.
    virtual void Update();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string FCaption;
    bool FVisible = true;
    std::uint32_t FColor = 0x00C0C0C0;   // button face
    std::uint32_t FFontColor = 0x00000000;
};
