#pragma once
// A small registry store: one INI file in the user's configuration directory.
//   [HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics]
//   StatusFont=hex:f5,ff,00,...     binary value
//   Name=some text                  text value
// Only reading is offered: the programs never write a setting.
#include <cstdint>
#include <string>

using HKEY = std::uint32_t;
using LONG = std::int32_t;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_BINARY = 3;

// The store's file; by default <user configuration directory>/bibliotheque/registry.ini.
std::string RegistryFileName();
void SetRegistryFileName(const std::string& fileName);

LONG RegOpenKey(HKEY root, const char* subKey, HKEY* result);
LONG RegCloseKey(HKEY key);
// Reads a value: with data nil only the size is given back; a buffer smaller
// than the value gives ERROR_MORE_DATA and the needed size.
LONG RegistryQueryValueEx(HKEY key, const char* valueName, void* reserved, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* size);
