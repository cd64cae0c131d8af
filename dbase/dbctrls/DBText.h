#pragma once
// TDBText: a label that shows the text of one field of the current record of
// its source's table. It follows the table through a data link: a move, a
// delete or a refresh repaints it, and so do opening and closing the table.
// The text takes one line at the top of the control, "&" shown as it is.
#include "Controls.h"

#include <memory>
#include <string>

class TDataSource;
class TField;

// Where a single line of text goes in the client rectangle for the canvas's
// font: at the top, placed by the alignment, cut to the client rectangle.
TRect DBTextRect(TCanvas& canvas, const std::string& text, const TRect& client, TAlignment alignment);

class TDBText : public TGraphicControl {
public:
    explicit TDBText(TComponent* AOwner);
    ~TDBText() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    const std::string& DataField() const { return FDataField; }
    void SetDataField(const std::string& value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // A transparent text leaves its background unpainted.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

    // The field shown, nullptr while the table is closed or has no such column.
    TField* Field() const;
    // What the control shows now.
    std::string FieldText() const;

protected:
    void Paint() override;

private:
    class TFieldDataLink;
    void DataChange();

    std::unique_ptr<TFieldDataLink> FDataLink;
    std::string FDataField;
    TAlignment FAlignment = taLeftJustify;
    bool FTransparent = false;
};
