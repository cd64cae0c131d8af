#pragma once
// The application object: title, message pump and the one event loop.
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class TIcon;

class TApplication {
public:
    TApplication();
    ~TApplication();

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

private:
    void IconChange();

    std::string FTitle;
    std::unique_ptr<TIcon> FIcon;
    std::chrono::steady_clock::time_point FLastPump{};
};

extern TApplication* Application;
