#pragma once
// TForm: a top-level window. Its bounds are the outer size, frame and
// caption included, as the stored forms give them; the widget itself is the
// client area. It fills the client area with its Color, then runs OnPaint.
// When it shows, it takes its Position and gives the focus to its
// ActiveControl, or else to its first control in tab order.
#include "Controls.h"

#include <QPointer>

enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner = nullptr);

    bool IsForm() const override { return true; }

    // Frame and caption of the classic window: 4 pixels each side, a
    // 19-pixel caption bar.
    static constexpr int FrameWidth = 8;
    static constexpr int FrameHeight = 27;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Outer size, frame and caption included.
    int Width() const { return width() + FrameWidth; }
    int Height() const { return height() + FrameHeight; }
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientWidth(int value) { resize(value, height()); }
    void SetClientHeight(int value) { resize(width(), value); }

    // poScreenCenter centres the window on the screen each time it shows;
    // the others keep the stored place.
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }

    // The control that has the focus in the window, or that gets it when
    // the window shows; nullptr for none.
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* value);
    void setVisible(bool visible) override;

    // Valid while OnPaint runs.
    TCanvas& Canvas() { return FCanvas; }

    // Runs OnCreate; an exception leaving it goes to the application's
    // error box and the window is made all the same.
    void DoCreate();
    void Close() { close(); }

    // Asked before the window closes; CanClose false keeps it open.
    std::function<void(TComponent* Sender, bool& CanClose)> OnCloseQuery;
    TNotifyEvent OnCreate;
    TNotifyEvent OnPaint;

    void CMTextChanged(TMessage& Message) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyPosition();
    void FocusFirstControl();

    TPosition FPosition = poDesigned;
    QPointer<TWinControl> FActiveControl;
    TPainterCanvas FCanvas;
};
