#pragma once

#include "HtmlEditControl.h"
#include "TestEntry.h"

#include <QApplication>
#include <QtTest>

// How long a test waits for the web engine to show a document (a loaded
// machine may take seconds to start it).
constexpr int PageTimeout = 30000;

// Waits until the control is no longer busy with a load or a command.
inline bool waitForPage(HtmlEditControl &control)
{
    QElapsedTimer timer;
    timer.start();
    while (control.Busy() && timer.elapsed() < PageTimeout)
        QTest::qWait(10);
    return !control.Busy();
}

// The entry of a test that loads the web engine (a tests/<area>/tst_web*.cpp):
// the engine shares its OpenGL contexts, which must be asked for before the
// application object exists.
#define VV_WEBENGINE_TEST_MAIN(TestClass)                                                          \
    VV_TEST_ENTRY(TestClass, QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);           \
                  QApplication app(argc, argv);)
