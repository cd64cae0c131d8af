#pragma once
// Screen->Cursor: the application-wide cursor the commands set while they work.

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;

class TScreen {
public:
    TCursor Cursor() const { return FCursor; }
    // Anything but crDefault shows an override cursor over every window.
    void SetCursor(TCursor value);

private:
    TCursor FCursor = crDefault;
};

extern TScreen* Screen;
