// The main function of the GoogleTest suites that need a Qt application object: a QApplication
// when built with GLIM_TEST_WIDGETS, a QGuiApplication otherwise. The suites run offscreen unless
// the environment names another platform plugin. Widget suites watch for modal dialogs that no
// test answers (testsupport/ModalDialogs), so that such a dialog fails its test instead of
// keeping it waiting.
#include <gtest/gtest.h>

#ifdef GLIM_TEST_WIDGETS
#include "testsupport/ModalDialogs.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
#ifdef GLIM_TEST_WIDGETS
    ModalDialogs::installGuard();
#endif
    return RUN_ALL_TESTS();
}
