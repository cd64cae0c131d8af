#pragma once
// The application object: title, message pump and the one event loop.
#include <chrono>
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

private:
    std::string FTitle;
    std::chrono::steady_clock::time_point FLastPump{};
};

extern TApplication* Application;
