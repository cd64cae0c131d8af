#pragma once
// TDBNavigator: a row of buttons that move the current record of its
// source's table (first, prior, next, last) and delete it after a question.
// A button is disabled while it cannot act: the moves back at the start of
// the table, the moves on at its end, every button while the table is
// closed or empty. It follows the table through a data link.
#include "Controls.h"

#include <initializer_list>
#include <memory>
#include <vector>

class TDataSource;
class TDBNavigator;

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbDelete };
constexpr int kNavigateBtnCount = 5;

class TButtonSet {
public:
    TButtonSet(std::initializer_list<TNavigateBtn> buttons)
    {
        for (TNavigateBtn b : buttons)
            FBits |= 1u << b;
    }
    bool Contains(TNavigateBtn b) const { return (FBits & (1u << b)) != 0; }
    int Count() const;
    friend bool operator==(const TButtonSet&, const TButtonSet&) = default;

private:
    unsigned FBits = 0;
};

// The places of `count` buttons sharing a row of the given size: equal
// widths, the pixels left over spread across the row one per button.
std::vector<TRect> NavigatorButtonRects(int width, int height, int count);

// Draws a button's glyph centred in the rectangle: a triangle pointing the
// way it moves, with a bar for the ends; a minus sign for delete.
void DrawNavigatorGlyph(TCanvas& canvas, TNavigateBtn button, const TRect& rect, TColor color);
// The rectangle the glyph of a button covers when centred in the rectangle.
TRect NavigatorGlyphRect(TNavigateBtn button, const TRect& rect);

// One button of the navigator: a raised face that sinks while pressed.
class TNavButton : public TGraphicControl {
public:
    TNavButton(TDBNavigator* navigator, TNavigateBtn index);
    TNavigateBtn Index() const { return FIndex; }
    // Shown pressed (the mouse held down on it).
    bool Down() const { return FDown; }

    void Click() override;
    void WMLButtonDown(TWMMouse& Message) override;
    void WMLButtonUp(TWMMouse& Message) override;
    void WMMouseMove(TWMMouse& Message) override;

protected:
    void Paint() override;

private:
    void SetDown(bool value);

    TDBNavigator* FNavigator;
    TNavigateBtn FIndex;
    bool FDown = false;
};

class TDBNavigator : public TCustomControl {
public:
    explicit TDBNavigator(TComponent* AOwner);
    ~TDBNavigator() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    TButtonSet VisibleButtons() const { return FVisibleButtons; }
    void SetVisibleButtons(TButtonSet value);
    TNavButton* Buttons(TNavigateBtn index) const { return FButtons[index]; }

    // Does what the button does, as if the user had pressed it; errors of
    // the table reach the caller.
    void BtnClick(TNavigateBtn Index);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void CMEnabledChanged(TMessage& Message) override;

private:
    friend class TNavButton;
    class TNavDataLink;
    // A press of the user: an error is shown, not passed on.
    void ButtonPressed(TNavigateBtn index);
    void LayoutButtons();
    void UpdateButtons();

    std::unique_ptr<TNavDataLink> FDataLink;
    TNavButton* FButtons[kNavigateBtnCount] = {};
    TButtonSet FVisibleButtons = {nbFirst, nbPrior, nbNext, nbLast, nbDelete};
};
