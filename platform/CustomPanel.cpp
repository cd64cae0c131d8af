#include "CustomPanel.h"

#include <QPainter>

namespace {
QColor FromRGB(std::uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
} // namespace

TCustomPanel::TCustomPanel(TComponent* AOwner) : QWidget(nullptr), TComponent(AOwner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCustomPanel::SetCaption(const std::string& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    update();
}

void TCustomPanel::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    // A panel without a parent window is never shown on its own.
    if (!value || parentWidget())
        QWidget::setVisible(value);
}

void TCustomPanel::SetColor(std::uint32_t value)
{
    if (value == FColor)
        return;
    FColor = value;
    update();
}

void TCustomPanel::SetFontColor(std::uint32_t value)
{
    if (value == FFontColor)
        return;
    FFontColor = value;
    update();
}

void TCustomPanel::Update()
{
    if (isVisible())
        repaint();
}

void TCustomPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), FromRGB(FColor));
    painter.setPen(FromRGB(FFontColor));
    painter.drawText(rect(), Qt::AlignCenter, QString::fromStdString(FCaption));
}
