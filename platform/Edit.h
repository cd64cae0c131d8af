#pragma once
// TEdit: a one-line text box. Only its text is used: it holds a value for
// the program and paints it on a white field when visible.
#include "Controls.h"

#include <string>

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);
    const std::string& Text() const { return FText; }
    void SetText(const std::string& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string FText;
};
