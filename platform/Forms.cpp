#include "Forms.h"

#include "Application.h"

#include <QCloseEvent>
#include <QPainter>
#include <QString>

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner)
{
    SetParentColor(false);
    SetColor(clBtnFace);
    SetParentFont(false);
}

void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    move(ALeft, ATop);
    resize(std::max(0, AWidth - FrameWidth), std::max(0, AHeight - FrameHeight));
    Realign();
}

void TForm::DoCreate()
{
    if (OnCreate)
        Application->Dispatch([this] { OnCreate(this); });
}

void TForm::CMTextChanged(TMessage& Message)
{
    TWinControl::CMTextChanged(Message);
    setWindowTitle(QString::fromStdString(Caption()));
}

void TForm::paintEvent(QPaintEvent* event)
{
    TWinControl::paintEvent(event);
    if (!OnPaint)
        return;
    QPainter painter(this);
    FCanvas.Bind(&painter);
    Application->Dispatch([this] { OnPaint(this); });
    FCanvas.Bind(nullptr);
}

void TForm::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    if (OnCloseQuery)
        Application->Dispatch([this, &canClose] { OnCloseQuery(this, canClose); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}
