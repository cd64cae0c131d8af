#pragma once
// The application object: title, message pump and the one event loop.
#include <chrono>
#include <exception>
#include <functional>
#include <string>

class TApplication {
public:
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& value) { FTitle = value; }

    // Runs the pending window messages once and returns; does nothing when
    // there is no Qt application (a command-line tool). Events the program
    // posted run at every call, the window system is polled every few ms.
    void ProcessMessages();
    // The message loop, until the main window closes.
    int Run();

    // The error box of an exception that left an event handler: its message
    // under the application title.
    void ShowException(const std::exception& e);
    // Runs an event handler; an exception leaving it goes to ShowException.
    void Dispatch(const std::function<void()>& handler);

private:
    std::string FTitle;
    std::chrono::steady_clock::time_point FLastPump{};
};

extern TApplication* Application;
