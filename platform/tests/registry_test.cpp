#include "Modules.h"
#include "Regions.h"
#include "Registry.h"

#include <gtest/gtest.h>

#include <QRegion>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <fstream>

namespace {
struct Store {
    QTemporaryDir dir;
    explicit Store(const std::string& content)
    {
        const std::string name = dir.filePath("registry.ini").toStdString();
        std::ofstream(name) << content;
        SetRegistryFileName(name);
    }
};
} // namespace

TEST(Registry, OpensKeysAndReadsBinaryAndTextValues)
{
    Store s("; user settings\n[HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics]\n"
            "StatusFont = hex:01,02,ff\nName=MS Sans Serif\n[HKEY_CURRENT_USER\\Other]\nX=1\n");
    HKEY key = 0;
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Control Panel\\Desktop\\WindowMetrics", &key), ERROR_SUCCESS);
    std::uint8_t data[8] = {};
    std::uint32_t size = sizeof data, type = 0;
    EXPECT_EQ(RegistryQueryValueEx(key, "StatusFont", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(data[2], 0xFF);
    size = 2;
    EXPECT_EQ(RegistryQueryValueEx(key, "StatusFont", nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 3u);
    size = 0;
    EXPECT_EQ(RegistryQueryValueEx(key, "name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 14u); // with its terminating zero
    EXPECT_EQ(RegistryQueryValueEx(key, "Missing", nullptr, nullptr, data, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegistryQueryValueEx(key, "StatusFont", nullptr, nullptr, data, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Control Panel\\Nothing", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(RegOpenKey(0x1234, "Other", &key), ERROR_INVALID_HANDLE);
}

TEST(Registry, MissingFileOpensNoKey)
{
    QTemporaryDir dir;
    SetRegistryFileName(dir.filePath("none.ini").toStdString());
    HKEY key = 7;
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Control Panel\\Desktop\\WindowMetrics", &key), ERROR_FILE_NOT_FOUND);
}

TEST(Modules, KnownEntriesAreBoundUnlessLeftUnbound)
{
    unsetenv("UNBOUND_SYSTEM_FUNCTIONS");
    const HMODULE kernel = LoadLibrary("KRNL386.EXE");
    ASSERT_NE(kernel, 0u);
    EXPECT_EQ(GetProcAddress(kernel, "RegQueryValueEx"), reinterpret_cast<FARPROC>(&RegistryQueryValueEx));
    EXPECT_EQ(GetProcAddress(kernel, "SetWindowRgn"), nullptr) << "lives in the user module";
    const HMODULE user = LoadLibrary("user.exe");
    EXPECT_EQ(GetProcAddress(user, "SetWindowRgn"), reinterpret_cast<FARPROC>(&WidgetSetWindowRgn));
    EXPECT_EQ(LoadLibrary("nothing.dll"), 0u);
    EXPECT_EQ(GetProcAddress(0, "SetWindowRgn"), nullptr);
    setenv("UNBOUND_SYSTEM_FUNCTIONS", "RegQueryValueEx, SetWindowRgn", 1);
    EXPECT_NE(GetProcAddress(user, "SetWindowRgn"), nullptr) << "names are matched exactly";
    setenv("UNBOUND_SYSTEM_FUNCTIONS", "RegQueryValueEx,SetWindowRgn", 1);
    EXPECT_EQ(GetProcAddress(kernel, "RegQueryValueEx"), nullptr);
    EXPECT_EQ(GetProcAddress(user, "SetWindowRgn"), nullptr);
    unsetenv("UNBOUND_SYSTEM_FUNCTIONS");
    FreeLibrary(kernel);
    FreeLibrary(user);
}

TEST(Regions, WindowTakesTheRegionAsItsMask)
{
    QWidget w;
    w.resize(50, 40);
    HRGN a = CreateRectRgn(0, 0, 20, 20);
    HRGN b = CreateRectRgn(10, 10, 40, 30);
    HRGN u = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(CombineRgn(u, a, b, RGN_OR), 1);
    DeleteObject(a);
    DeleteObject(b);
    EXPECT_TRUE(RegionOf(u).contains(QPoint(35, 25)));
    EXPECT_FALSE(RegionOf(u).contains(QPoint(35, 5)));
    EXPECT_EQ(WidgetSetWindowRgn(&w, u, true), 1); // the window owns u now
    EXPECT_TRUE(w.mask().contains(QPoint(5, 5)));
    EXPECT_FALSE(w.mask().contains(QPoint(45, 5)));
    EXPECT_EQ(WidgetSetWindowRgn(&w, nullptr, true), 1);
    EXPECT_TRUE(w.mask().isEmpty());
    EXPECT_EQ(CombineRgn(nullptr, nullptr, nullptr, RGN_OR), 0);
}
