/*
 * Keeps the text and repaints the whole box from it, with colours resolved through ColorToRGB.
 */
#include "Edit.h"

#include <QPainter>

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    SetColor(clWindow);
}

void TEdit::SetText(const std::string& value)
{
    if (value == FText)
        return;
    FText = value;
    update();
}

void TEdit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(ColorToRGB(Color())));
    p.setPen(Qt::darkGray);
    // An outline one pixel smaller keeps its right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(ToQColor(ColorToRGB(Font().Color())));
    p.drawText(rect().adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(FText));
}
