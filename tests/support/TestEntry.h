#pragma once

#include <QString>
#include <QtTest/qtest.h>

// The tests of one folder share one executable: each test file registers its
// test under the file's name, and the executable runs the test named by its
// first argument (ctest names it), passing the rest to QTest. Each run is a
// process of its own, as it was with an executable a test.
namespace TestEntry {

using Run = int (*)(int argc, char *argv[]);

// Registers the test of a file (its __FILE__); true, for a static's value.
bool add(const char *file, Run run);

// The name of the test this process runs ("tst_logfiles"). A test that starts
// its own executable again passes it first, so the child runs the same test.
QString current();

} // namespace TestEntry

// Registers a test whose set-up (the application object and what comes
// before it) is the code given after the test's name.
#define VV_TEST_ENTRY(TestObject, ...)                                                             \
    namespace {                                                                                    \
    int run##TestObject(int argc, char *argv[])                                                    \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }                                                                                              \
    const bool registered##TestObject = TestEntry::add(__FILE__, run##TestObject);                 \
    }

// QTEST_MAIN and QTEST_GUILESS_MAIN keep their set-up but register the test
// instead of defining main.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) VV_TEST_ENTRY(TestObject, __VA_ARGS__)
