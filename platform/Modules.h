#pragma once
// System modules and their entry points, looked up by name. The layer knows
// the functions it offers itself; the environment variable
// UNBOUND_SYSTEM_FUNCTIONS (names separated by commas) leaves some of them
// out, as on a system that lacks them.
#include <cstdint>

using HMODULE = std::uintptr_t;
using FARPROC = void (*)();

// 0 when the module is unknown.
HMODULE LoadLibrary(const char* moduleName);
// nullptr when the module lacks the entry (or it is left unbound).
FARPROC GetProcAddress(HMODULE module, const char* procName);
void FreeLibrary(HMODULE module);

// Routines run once at program exit, the last registered first.
void AddExitProc(void (*proc)());
