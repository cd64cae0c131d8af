// main() of every test program: a QApplication (offscreen under ctest) around GoogleTest.
#include "Application.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // The hint window goes while the Qt application still stands.
    Application->Destroy(nullptr);
    return rc;
}
