#pragma once

#include "TestEntry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <map>
#include <optional>

// Lets a test run part of itself in a second process, as a second instance
// of the program runs beside the first: the test starts its own executable
// again, naming a role for it to play instead of running the tests.
namespace ChildRole {

// A role's work: given the arguments it was started with, its exit code.
using Roles = std::map<QString, std::function<int(const QStringList &arguments)>>;

// Starts this executable as a child playing `role`, its error output going
// to the test's own.
void start(QProcess &process, const QString &role, const QStringList &arguments);

// When this process was started by start(), runs its role and gives the
// exit code; otherwise nothing.
std::optional<int> run(const QStringList &commandLine, const Roles &roles);

// A role that must not begin its work before the test says so: tells the
// test it is ready, then waits for go().
void readyThenWaitForGo();
// In the test: false when the child ended or took too long instead.
bool waitUntilReady(QProcess &process, int timeoutMs = 30000);
void go(QProcess &process);

} // namespace ChildRole

// QTEST_GUILESS_MAIN for a test whose executable also plays the roles.
#define VV_TEST_GUILESS_MAIN_WITH_ROLES(TestObject, roles)                                         \
    VV_TEST_ENTRY(TestObject, QCoreApplication app(argc, argv);                                    \
                  if (const std::optional<int> childExit =                                         \
                          ChildRole::run(app.arguments(), roles)) return *childExit;)
