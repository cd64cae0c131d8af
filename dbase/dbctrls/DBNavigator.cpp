/*
 * Turns clicks on a row of painted buttons into moves and deletes on a table, and keeps the
 * buttons' enabled state in step with that table. A click goes from TNavButton::Click to
 * ButtonPressed, which runs BtnClick and turns an exception into a message box; a program calls
 * BtnClick directly and gets the exception itself. In the other direction, changes of the table
 * arrive through the data link and end in UpdateButtons. Placement is separate: a new size or a
 * new visible set leads to LayoutButtons, which takes its rectangles from NavigatorButtonRects.
 */
#include "DBNavigator.h"

#include "DataSource.h"
#include "Dialogs.h"
#include "Exception.h"
#include "Table.h"

namespace {

// Indexed by TNavigateBtn, so the order must follow the enum.
const char* const kHints[kNavigateBtnCount] = {
    "Premier enregistrement", "Enregistrement précédent", "Enregistrement suivant", "Dernier enregistrement",
    "Supprimer l'enregistrement"};

// Glyph parts: a triangle 5 pixels wide and 9 high, a bar 2 x 9, a minus 9 x 2.
constexpr int kTriangleW = 5, kGlyphH = 9, kBarW = 2, kMinusW = 9, kMinusH = 2;

TSize GlyphSize(TNavigateBtn button)
{
    switch (button) {
    // The 1 is the empty column between bar and triangle, so these glyphs are 2 + 1 + 5 = 8 pixels
    // wide.
    case nbFirst:
    case nbLast: return {kBarW + 1 + kTriangleW, kGlyphH};
    case nbPrior:
    case nbNext: return {kTriangleW, kGlyphH};
    case nbDelete: return {kMinusW, kMinusH};
    }
    return {};
}

void Fill(TCanvas& k, int left, int top, int width, int height, TColor color)
{
    k.Brush().SetColor(color);
    k.Brush().SetStyle(bsSolid);
    k.FillRect(Rect(left, top, left + width, top + height));
}

// Columns of a triangle from x, its tip at the left (pointing left) or right.
void Triangle(TCanvas& k, int x, int top, bool pointsLeft, TColor color)
{
    const int middle = top + kGlyphH / 2;
    for (int i = 0; i < kTriangleW; ++i) {
        // Column i reaches `half` pixels above and below the middle row: heights 1, 3, 5, 7, 9
        // when pointing left, the reverse when pointing right. The tallest, 2 * 4 + 1, equals
        // kGlyphH, so the two constants must change together.
        const int half = pointsLeft ? i : kTriangleW - 1 - i;
        Fill(k, x + i, middle - half, 1, 2 * half + 1, color);
    }
}

} // namespace

int TButtonSet::Count() const
{
    int n = 0;
    for (int b = 0; b < kNavigateBtnCount; ++b)
        n += Contains(static_cast<TNavigateBtn>(b));
    return n;
}

std::vector<TRect> NavigatorButtonRects(int width, int height, int count)
{
    std::vector<TRect> rects;
    if (count <= 0)
        return rects;
    // Edges rounded to the nearest pixel: the extra pixels fall evenly
    // along the row instead of piling up on one side.
    auto edge = [&](int i) { return (i * width + count / 2) / count; };
    // Neighbours share an edge, so there is neither gap nor overlap. For 321 pixels and 5 buttons
    // edge(3) is (963 + 2) / 5 = 193, and edge(5) is exactly 321.
    for (int i = 0; i < count; ++i)
        rects.push_back(Rect(edge(i), 0, edge(i + 1), height));
    return rects;
}

TRect NavigatorGlyphRect(TNavigateBtn button, const TRect& rect)
{
    const TSize s = GlyphSize(button);
    // In a button of 64 x 25 the 8 x 9 glyph starts at (64 - 8) / 2 = 28 and (25 - 9) / 2 = 8.
    const int left = rect.Left + (rect.Width() - s.cx) / 2;
    const int top = rect.Top + (rect.Height() - s.cy) / 2;
    return Rect(left, top, left + s.cx, top + s.cy);
}

void DrawNavigatorGlyph(TCanvas& canvas, TNavigateBtn button, const TRect& rect, TColor color)
{
    const TRect g = NavigatorGlyphRect(button, rect);
    switch (button) {
    case nbFirst:
        Fill(canvas, g.Left, g.Top, kBarW, kGlyphH, color);
        Triangle(canvas, g.Left + kBarW + 1, g.Top, true, color);
        break;
    case nbPrior: Triangle(canvas, g.Left, g.Top, true, color); break;
    case nbNext: Triangle(canvas, g.Left, g.Top, false, color); break;
    case nbLast:
        Triangle(canvas, g.Left, g.Top, false, color);
        Fill(canvas, g.Left + kTriangleW + 1, g.Top, kBarW, kGlyphH, color);
        break;
    case nbDelete: Fill(canvas, g.Left, g.Top, kMinusW, kMinusH, color); break;
    }
}

// TNavButton

TNavButton::TNavButton(TDBNavigator* navigator, TNavigateBtn index)
    : TGraphicControl(navigator), FNavigator(navigator), FIndex(index)
{
    SetHint(kHints[index]);
}

void TNavButton::SetDown(bool value)
{
    // Mouse moves during a press call this over and over; only a real change repaints.
    if (value == FDown)
        return;
    FDown = value;
    Invalidate();
}

void TNavButton::Click()
{
    FNavigator->ButtonPressed(FIndex);
}

void TNavButton::WMLButtonDown(TWMMouse& Message)
{
    SetDown(true);
    TGraphicControl::WMLButtonDown(Message);
}

void TNavButton::WMMouseMove(TWMMouse& Message)
{
    // While held, the button shows pressed only with the pointer over it.
    if (FControlState & csClicked)
        SetDown(PtInRect(ClientRect(), Point(Message.XPos, Message.YPos)));
    TGraphicControl::WMMouseMove(Message);
}

void TNavButton::WMLButtonUp(TWMMouse& Message)
{
    // The button comes up before the base class handles the release, so it is already raised if
    // the click opens a message box.
    SetDown(false);
    TGraphicControl::WMLButtonUp(Message);
}

void TNavButton::Paint()
{
    TCanvas& k = Canvas();
    const int w = Width(), h = Height();
    Fill(k, 0, 0, w, h, clBtnFace);
    if (FDown) {
        Fill(k, 0, 0, w, 1, clBtnShadow);
        Fill(k, 0, 0, 1, h, clBtnShadow);
        Fill(k, 0, h - 1, w, 1, clBtnHighlight);
        Fill(k, w - 1, 0, 1, h, clBtnHighlight);
    } else {
        // The light edges stop one pixel short, leaving the top right and bottom left corners to
        // the frame.
        Fill(k, 0, 0, w - 1, 1, clBtnHighlight);
        Fill(k, 0, 0, 1, h - 1, clBtnHighlight);
        Fill(k, 0, h - 1, w, 1, clWindowFrame);
        Fill(k, w - 1, 0, 1, h, clWindowFrame);
        Fill(k, 1, h - 2, w - 2, 1, clBtnShadow);
        Fill(k, w - 2, 1, 1, h - 2, clBtnShadow);
    }
    const int shift = FDown ? 1 : 0;
    const TRect area = Rect(shift, shift, w + shift, h + shift);
    if (Enabled()) {
        DrawNavigatorGlyph(k, FIndex, area, clBtnText);
    } else {
        // The light copy, one pixel down and right, must be drawn first: the shadow glyph then
        // covers all but its rim, which gives the embossed look.
        DrawNavigatorGlyph(k, FIndex, Rect(1, 1, w + 1, h + 1), clBtnHighlight);
        DrawNavigatorGlyph(k, FIndex, ClientRect(), clBtnShadow);
    }
}

// TDBNavigator

class TDBNavigator::TNavDataLink : public TDataLink {
public:
    explicit TNavDataLink(TDBNavigator* navigator) : FNavigator(navigator) {}

protected:
    // Both callbacks work out the states afresh from the table, so it does not matter which of
    // them comes first.
    void ActiveChanged() override { FNavigator->UpdateButtons(); }
    void DataSetChanged() override { FNavigator->UpdateButtons(); }

private:
    TDBNavigator* FNavigator;
};

TDBNavigator::TDBNavigator(TComponent* AOwner)
    : TCustomControl(AOwner), FDataLink(std::make_unique<TNavDataLink>(this))
{
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        // The buttons must exist before SetBounds and UpdateButtons below, which use every entry
        // of FButtons without a null check.
        FButtons[i] = new TNavButton(this, static_cast<TNavigateBtn>(i));
        FButtons[i]->SetParent(this);
    }
    SetBounds(Left(), Top(), 241, 25);
    UpdateButtons();
}

TDBNavigator::~TDBNavigator()
{
    // Done while the buttons are still alive, since a callback set off by detaching would reach
    // UpdateButtons.
    FDataLink->SetDataSource(nullptr);
}

TDataSource* TDBNavigator::DataSource() const
{
    return FDataLink->DataSource();
}

void TDBNavigator::SetDataSource(TDataSource* value)
{
    FDataLink->SetDataSource(value);
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(TButtonSet value)
{
    if (value == FVisibleButtons)
        return;
    FVisibleButtons = value;
    LayoutButtons();
}

void TDBNavigator::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The base class takes the new size first, because LayoutButtons reads it back through Width()
    // and Height().
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    LayoutButtons();
}

void TDBNavigator::LayoutButtons()
{
    const std::vector<TRect> rects = NavigatorButtonRects(Width(), Height(), FVisibleButtons.Count());
    std::size_t next = 0;
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        TNavButton* b = FButtons[i];
        const bool shown = FVisibleButtons.Contains(static_cast<TNavigateBtn>(i));
        b->SetVisible(shown);
        if (shown) {
            // `next` advances for shown buttons only. Count() tests the same buttons as this loop,
            // so there is exactly one rectangle for each.
            const TRect& r = rects[next++];
            b->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        }
    }
}

void TDBNavigator::UpdateButtons()
{
    TTable* t = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    const bool records = Enabled() && t && !t->IsEmpty();
    // Bof and Eof tell what the table has run into, not which record it is on: after a step back
    // onto the first record, the back buttons stay enabled until one more Prior finds the start.
    const bool back = records && !t->Bof();
    const bool on = records && !t->Eof();
    FButtons[nbFirst]->SetEnabled(back);
    FButtons[nbPrior]->SetEnabled(back);
    FButtons[nbNext]->SetEnabled(on);
    FButtons[nbLast]->SetEnabled(on);
    FButtons[nbDelete]->SetEnabled(records);
}

void TDBNavigator::CMEnabledChanged(TMessage& Message)
{
    TCustomControl::CMEnabledChanged(Message);
    UpdateButtons();
}

void TDBNavigator::BtnClick(TNavigateBtn Index)
{
    // A closed table makes every button a silent no-op. The enabled state of the single button is
    // not looked at, so a program can call this for a disabled one too.
    if (!FDataLink->Active())
        return;
    TTable* t = FDataLink->DataSet();
    switch (Index) {
    case nbFirst: t->First(); break;
    case nbPrior: t->Prior(); break;
    case nbNext: t->Next(); break;
    case nbLast: t->Last(); break;
    case nbDelete:
        // Nothing to ask about without a record.
        if (!t->IsEmpty() &&
            MessageDlg("Supprimer l'enregistrement ?", mtConfirmation, {mbYes, mbNo}, 0) == mrYes)
            t->Delete();
        break;
    }
}

void TDBNavigator::ButtonPressed(TNavigateBtn index)
{
    try {
        BtnClick(index);
    } catch (const std::exception& e) {
        // Nothing may leave a window's event handler; the user sees why it failed.
        UpdateButtons();
        // The buttons are brought up to date before the box opens, so the row behind it already
        // matches the state the failed call left.
        MessageDlg(e.what(), mtError, {mbOK}, 0);
    }
}
