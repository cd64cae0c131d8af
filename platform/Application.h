#pragma once
// The application object: title, message pump, the one event loop, and the
// application's hints (see Hints.h for when a hint shows).
#include "Component.h"
#include "Types.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class TIcon;
class THintWindow;
using TColor = std::int32_t;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication();

    // Start-up, once the Qt application exists: Qt's own texts (the file
    // dialogs' questions, standard buttons) in French like the programs',
    // and the default font of Qt's widgets drawn letter by letter. Returns
    // whether the French texts were found; without them Qt speaks English.
    bool Initialize();

    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& value) { FTitle = value; }
    // The program's icon: the task bar's, and that of every window that has
    // none of its own. A change shows at once.
    TIcon& Icon() { return *FIcon; }

    // Runs the pending window messages once and returns; does nothing when
    // there is no Qt application (a command-line tool). Events the program
    // posted run at every call, the window system is polled every few ms.
    void ProcessMessages();
    // Runs the pending window messages once, throwing away the user's presses
    // among them (mouse buttons, keys, wheel): what was pressed while the
    // program did not listen must not act later. Releases go through, so no
    // key or button is thought held; without a press they click nothing.
    void DiscardInput();
    // The message loop, until the main window closes.
    int Run();

    // The error box of an exception that left an event handler: its message
    // under the application title.
    void ShowException(const std::exception& e);
    // Runs an event handler; an exception leaving it goes to ShowException.
    void Dispatch(const std::function<void()>& handler);

    // Hints on (the default) or off. Switching them off frees the hint
    // window; switching them on makes a new one of HintWindowClass, with the
    // colour HintColor. Setting the value it has does nothing.
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    TColor HintColor() const { return FHintColor; }
    void SetHintColor(TColor value);
    // Milliseconds before a hint shows, and before a shown hint goes.
    int HintPause() const { return FHintPause; }
    void SetHintPause(int value) { FHintPause = value; }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int value) { FHintHidePause = value; }
    // Hides the hint and forgets its control; nothing while hints are off.
    void CancelHint();
    // What the hint timer does when it runs out: shows the hint of the
    // control under the pointer at that point.
    void ActivateHint(TPoint cursorPos);
    // The application's hint window (nullptr while hints are off).
    THintWindow* HintWindow();
    // Whether a hint is showing.
    bool HintActive() const { return FHintActive; }

    // The end of the program: from here on the application is being destroyed
    // (csDestroying); the main window goes, then the hint window.
    void Destroy(TComponent* mainForm);

private:
    friend class THintMachinery;
    void IconChange();

    std::string FTitle;
    std::unique_ptr<TIcon> FIcon;
    bool FShowHint = true;
    bool FHintActive = false;
    TColor FHintColor = 0x80FFFF;
    int FHintPause = 500;
    int FHintHidePause = 2500;
    std::chrono::steady_clock::time_point FLastPump{};
};

extern TApplication* Application;
