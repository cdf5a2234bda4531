#pragma once

#include <QApplication>
#include <QtTest>

// The main of a test that loads the web engine (a tests/<area>/tst_web*.cpp):
// the engine shares its OpenGL contexts, which must be asked for before the
// application object exists.
#define VV_WEBENGINE_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
