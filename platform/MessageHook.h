#pragma once
// A message hook of the program's own task: a routine the window system calls
// for each message the program fetches, before the message is handled. It is
// built on one application-wide event filter, which hands the installed hooks
// (the last installed first) a message record for
// - button presses, releases and double clicks in client and non-client
//   areas, and mouse moves, with the window under the pointer;
// - key presses and releases, with the focused window;
// - repaints of every window, whose update rectangle GetUpdateRect gives
//   while the hooks run.
// The filter never drops or changes a message.
#include "Regions.h"
#include "Types.h"

#include <cstdint>

using HHOOK = std::uint32_t;
using HTASK = std::uintptr_t;
using HINSTANCE = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::int32_t;
// code, wParam, lParam: for WH_GETMESSAGE, lParam is the address of the MSG.
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

constexpr int WH_GETMESSAGE = 3;
constexpr int HC_ACTION = 0;

constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_NCMOUSEMOVE = 0x00A0;
constexpr unsigned WM_NCLBUTTONDOWN = 0x00A1;
constexpr unsigned WM_NCLBUTTONUP = 0x00A2;
constexpr unsigned WM_NCRBUTTONDOWN = 0x00A4;
constexpr unsigned WM_NCRBUTTONUP = 0x00A5;
constexpr unsigned WM_NCMBUTTONDOWN = 0x00A7;
constexpr unsigned WM_NCMBUTTONUP = 0x00A8;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_RBUTTONDBLCLK = 0x0206;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;
constexpr unsigned WM_MBUTTONUP = 0x0208;
constexpr unsigned WM_MBUTTONDBLCLK = 0x0209;

// The message being fetched, as the hooks see it.
struct MSG {
    HWND hwnd = nullptr;
    unsigned message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::uint32_t time = 0;
    TPoint pt; // pointer position on the screen
};

// The program's instance and task.
extern const HINSTANCE HInstance;
HTASK GetCurrentTask();

// 0 when the hook kind, the routine or the task is not one the layer serves.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE instance, HTASK task);
bool UnhookWindowsHookEx(HHOOK hook);
// Passes the message to the next hook of the chain, whatever handle is given
// while a message is being handed round (a hook may have removed itself);
// outside of that, to the hook installed before the given one. 0 at the end.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// The rectangle of the window that its repaint being fetched covers, in the
// window's client coordinates; false (and an empty rectangle) when none.
bool GetUpdateRect(HWND window, TRect* rect, bool erase);

// Hands a message to the hooks as the event filter does (for messages the
// window system cannot be made to send, such as a repaint rectangle of one's own).
void CallMessageHooks(MSG& msg, const TRect* updateRect = nullptr);
