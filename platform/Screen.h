#pragma once
// Screen->Cursor: the application-wide cursor the commands set while they work;
// Screen->Width and Height: the size of the screen the windows show on.

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;

class TScreen {
public:
    TCursor Cursor() const { return FCursor; }
    // Anything but crDefault shows an override cursor over every window.
    void SetCursor(TCursor value);

    // The primary screen's size in pixels (0 without a screen).
    int Width() const;
    int Height() const;
    // A screen of a fixed size in place of the real one, so that placements
    // come out the same on every machine; 0 x 0 gives the real size back.
    void SetFixedSize(int width, int height);

private:
    TCursor FCursor = crDefault;
    int FFixedWidth = 0;
    int FFixedHeight = 0;
};

extern TScreen* Screen;

// The hourglass for the time of a command, whatever way it ends.
class THourGlass {
public:
    THourGlass() { Screen->SetCursor(crHourGlass); }
    ~THourGlass() { Screen->SetCursor(crDefault); }
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;
};
