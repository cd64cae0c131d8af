/*
 * Paints the text of one field and repaints when the table reports a change. No text is stored:
 * Paint calls FieldText, which calls Field, which looks the column up by name each time, so a
 * change needs no more than an Invalidate. DBTextRect works out the place of a text without
 * painting it, using the same format flags as Paint.
 */
#include "DBText.h"

#include "DataSource.h"
#include "Field.h"
#include "Table.h"

#include <algorithm>

class TDBText::TFieldDataLink : public TDataLink {
public:
    explicit TFieldDataLink(TDBText* control) : FControl(control) {}

protected:
    void ActiveChanged() override { FControl->DataChange(); }
    void DataSetChanged() override { FControl->DataChange(); }

private:
    TDBText* FControl;
};

namespace {

unsigned AlignmentFlag(TAlignment alignment)
{
    switch (alignment) {
    case taCenter: return DT_CENTER;
    case taRightJustify: return DT_RIGHT;
    case taLeftJustify: break;
    }
    return DT_LEFT;
}

constexpr unsigned kTextFormat = DT_SINGLELINE | DT_NOPREFIX;

} // namespace

TRect DBTextRect(TCanvas& canvas, const std::string& text, const TRect& client, TAlignment alignment)
{
    TRect r = client;
    // DT_CALCRECT draws nothing; it only resizes r to the text.
    DrawText(canvas, text, -1, r, kTextFormat | DT_CALCRECT);
    const int width = r.Width();
    int left = client.Left;
    if (alignment == taCenter)
        left = client.Left + (client.Width() - width) / 2;
    else if (alignment == taRightJustify)
        left = client.Right - width;
    TRect out{left, client.Top, left + width, r.Bottom};
    // A centred text of 85 pixels in a client 65 wide runs from -10 to 75 and is cut to 0 to 65.
    out.Left = std::max(out.Left, client.Left);
    out.Right = std::min(out.Right, client.Right);
    out.Bottom = std::min(out.Bottom, client.Bottom);
    if (out.Right < out.Left)
        out.Right = out.Left;
    return out;
}

TDBText::TDBText(TComponent* AOwner) : TGraphicControl(AOwner), FDataLink(std::make_unique<TFieldDataLink>(this))
{
    SetBounds(Left(), Top(), 65, 17);
}

TDBText::~TDBText()
{
    // The link must not call back into a control that is going.
    FDataLink->SetDataSource(nullptr);
}

TDataSource* TDBText::DataSource() const
{
    return FDataLink->DataSource();
}

void TDBText::SetDataSource(TDataSource* value)
{
    FDataLink->SetDataSource(value);
}

void TDBText::SetDataField(const std::string& value)
{
    if (value == FDataField)
        return;
    FDataField = value;
    Invalidate();
}

void TDBText::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Invalidate();
}

void TDBText::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    Invalidate();
}

TField* TDBText::Field() const
{
    // DataSet() is used only once the link is active; a closed table or an unset field name gives
    // no field.
    if (!FDataLink->Active() || FDataField.empty())
        return nullptr;
    return FDataLink->DataSet()->FindField(FDataField);
}

std::string TDBText::FieldText() const
{
    const TField* f = Field();
    return f ? f->AsString() : std::string();
}

void TDBText::DataChange()
{
    Invalidate();
}

void TDBText::Paint()
{
    TCanvas& k = Canvas();
    const TRect client = ClientRect();
    if (!FTransparent) {
        k.Brush().SetColor(Color());
        k.Brush().SetStyle(bsSolid);
        k.FillRect(client);
    }
    k.SetFont(Font());
    // The clear brush keeps DrawText from filling behind the letters, which a transparent control
    // relies on.
    k.Brush().SetStyle(bsClear);
    TRect r = client;
    DrawText(k, FieldText(), -1, r, kTextFormat | AlignmentFlag(FAlignment));
}
