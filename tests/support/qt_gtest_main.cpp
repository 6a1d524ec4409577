// GoogleTest main for tests that need Qt, on the offscreen platform unless told otherwise: a
// QApplication, or with VESMO_GUI_ONLY_MAIN a QGuiApplication for tests that draw without widgets.
#include <gtest/gtest.h>

#ifdef VESMO_GUI_ONLY_MAIN
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

int main(int argc, char** argv) {
    // Pixels need no display; the list of tests is also asked for without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
