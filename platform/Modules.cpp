/*
 * Resolves system functions by name through two fixed tables. LoadLibrary turns a module name into
 * a small number, GetProcAddress uses that number to find the module's entries, and the
 * environment can hide an entry at any lookup.
 */
#include "Modules.h"

#include "Registry.h"
#include "Regions.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

struct Entry {
    const char* module;
    const char* name;
    // The real signature is lost in this cast, so a caller must cast the pointer back to it before
    // the call.
    FARPROC proc;
};

const Entry Entries[] = {
    {"krnl386.exe", "RegQueryValueEx", reinterpret_cast<FARPROC>(&RegistryQueryValueEx)},
    {"user.exe", "SetWindowRgn", reinterpret_cast<FARPROC>(&WidgetSetWindowRgn)},
};
// A handle is the position here plus one: user.exe is 2, and 0 is left to mean unknown.
const char* Modules[] = {"krnl386.exe", "user.exe", "gdi.exe", "shell.dll"};

bool LeftUnbound(const char* name)
{
    const char* env = std::getenv("UNBOUND_SYSTEM_FUNCTIONS");
    if (!env)
        return false;
    std::string list(env);
    size_t start = 0;
    // With no comma left, end becomes list.size() and start then passes it, which ends the loop
    // after the last name.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (strcasecmp(list.substr(start, end - start).c_str(), name) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

HMODULE LoadLibrary(const char* moduleName)
{
    if (!moduleName)
        return 0;
    for (size_t i = 0; i < std::size(Modules); ++i)
        if (strcasecmp(Modules[i], moduleName) == 0)
            return i + 1;
    return 0;
}

FARPROC GetProcAddress(HMODULE module, const char* procName)
{
    if (module == 0 || module > std::size(Modules) || !procName)
        return nullptr;
    for (const Entry& e : Entries)
        if (strcasecmp(e.module, Modules[module - 1]) == 0 && std::strcmp(e.name, procName) == 0)
            return LeftUnbound(procName) ? nullptr : e.proc;
    return nullptr;
}

void FreeLibrary(HMODULE) {}

void AddExitProc(void (*proc)())
{
    std::atexit(proc);
}
