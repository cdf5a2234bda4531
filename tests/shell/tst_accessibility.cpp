// What a screen reader meets in the main window and the Configuration
// dialog: every accessible object answers every question, fields are named
// by their labels, and a client asking over the accessibility bus for all
// properties of an object at once gets an answer instead of ending the
// program.

#include "AccessibilityBusGuard.h"
#include "MainWindowFixture.h"
#include "PeerProcess.h"
#include "ProgramInfo.h"
#include "TestEntry.h"
#include "frmPreference.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>

namespace {

const QString AccessiblePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString RootPath = AccessiblePath + QStringLiteral("/root");
const QString AccessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr char ShownWindowsMode[] = "--shown-windows";

// Reads everything an assistive technology can ask of one object, texts
// and numbers as the bridge turns them into text.
void readAll(QAccessibleInterface *object)
{
    QString described;
    for (QAccessible::Text text :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help,
          QAccessible::Accelerator, QAccessible::DebugDescription})
        described += object->text(text);
    object->role();
    object->state();
    object->rect();
    object->relations();
    object->focusChild();
    if (QAccessibleValueInterface *value = object->valueInterface()) {
        for (const QVariant &number : {value->currentValue(), value->minimumValue(),
                                       value->maximumValue(), value->minimumStepSize()})
            described += number.toString();
    }
    if (QAccessibleTextInterface *text = object->textInterface())
        described += text->text(0, text->characterCount());
    if (QAccessibleActionInterface *actions = object->actionInterface()) {
        for (const QString &action : actions->actionNames())
            described += actions->localizedActionDescription(action);
    }
    if (QAccessibleTableInterface *table = object->tableInterface()) {
        table->caption();
        table->summary();
        table->selectedCells();
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (QAccessibleInterface *cell = table->cellAt(row, column))
                    cell->text(QAccessible::Name);
            }
        }
    }
    // Not the header cells: Qt hands them out without an owner.
    if (QAccessibleTableCellInterface *cell = object->tableCellInterface()) {
        cell->rowIndex();
        cell->columnIndex();
        cell->isSelected();
    }
}

// Every object below root, root included, read as it is met.
QList<QAccessibleInterface *> walk(QObject *root)
{
    QList<QAccessibleInterface *> found;
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(root)};
    while (!pending.isEmpty()) {
        QAccessibleInterface *object = pending.takeFirst();
        if (!object || !object->isValid() || found.contains(object))
            continue;
        found << object;
        readAll(object);
        for (int i = 0; i < object->childCount(); ++i)
            pending << object->child(i);
    }
    return found;
}

// The program's windows as a screen reader meets them, in a process of
// their own on the display and the accessibility bus the test gives it.
int showWindows(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProgramInfo::SetApplicationNames();
    AccessibilityBusGuard::Install();
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    frmPreference configuration;
    configuration.show();

    // Ready once the bridge serves the bus; the guard goes in before any
    // call that follows the word can arrive.
    QTimer bridge;
    QObject::connect(&bridge, &QTimer::timeout, &app, [&bridge] {
        if (!QDBusConnection(QStringLiteral("a11y")).objectRegisteredAt(AccessiblePath))
            return;
        bridge.stop();
        QMetaObject::invokeMethod(
            &bridge,
            [] {
                const QByteArray name =
                    QDBusConnection(QStringLiteral("a11y")).baseService().toLatin1();
                printf("ready %s\n", name.constData());
                fflush(stdout);
            },
            Qt::QueuedConnection);
    });
    bridge.start(20);
    return app.exec();
}

// The first whole line of a peer's output that matches, once it has come;
// the peers print warnings of their own beside what the test waits for.
QString awaitLine(PeerProcess &peer, const QRegularExpression &pattern)
{
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        const QList<QByteArray> lines = peer.output().split('\n');
        // The last part is no whole line yet.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QString line = QString::fromLocal8Bit(lines.at(i)).trimmed();
            if (pattern.match(line).hasMatch())
                return line;
        }
        QTest::qWait(20);
    }
    return {};
}

// The objects a bus client finds below root, by their paths.
QStringList childPaths(const QDBusConnection &bus, const QString &service, const QString &path)
{
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        service, path, AccessibleInterface, QStringLiteral("GetChildren")));
    QStringList paths;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return paths;
    const QDBusArgument children = reply.arguments().constFirst().value<QDBusArgument>();
    children.beginArray();
    while (!children.atEnd()) {
        QString owner;
        QDBusObjectPath child;
        children.beginStructure();
        children >> owner >> child;
        children.endStructure();
        paths << child.path();
    }
    children.endArray();
    return paths;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ProgramInfo::SetApplicationNames(); }
    void everyObjectAnswersAndFieldsAreNamed();
    void linksReadAsTextAndHiddenPanesAsHidden();
    void getAllOverTheBusIsAnswered();
    void refusesPropertyCallsTheAdaptorCannotTake_data();
    void refusesPropertyCallsTheAdaptorCannotTake();
};

void TestAccessibility::everyObjectAnswersAndFieldsAreNamed()
{
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    frmPreference configuration;
    configuration.show();

    QVERIFY(walk(window.get()).size() > 50);
    const QList<QAccessibleInterface *> objects = walk(&configuration);
    QStringList unnamed;
    for (QAccessibleInterface *object : objects) {
        const QAccessible::Role role = object->role();
        // The combo box's drop-down list is a window of its own.
        const auto *widget = qobject_cast<const QWidget *>(object->object());
        if (widget && widget->window() == &configuration
            && (role == QAccessible::EditableText || role == QAccessible::ComboBox
                || role == QAccessible::List)
            && object->text(QAccessible::Name).isEmpty())
            unnamed << object->object()->objectName();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    const auto nameOf = [&configuration](const char *field) {
        return QAccessible::queryAccessibleInterface(child<QWidget>(configuration, field))
            ->text(QAccessible::Name);
    };
    QCOMPARE(nameOf("txtMaxthreads"), QStringLiteral("Maximum Threads:"));
    QCOMPARE(nameOf("txtProxyPassword"), QStringLiteral("Password:"));
    QCOMPARE(nameOf("lstFilter"), QStringLiteral("Filter Keywords"));
}

void TestAccessibility::linksReadAsTextAndHiddenPanesAsHidden()
{
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->ctListBar_ItemClick(1, 1);
    // Every link is named by its text, never by its markup.
    QStringList links;
    for (QAccessibleInterface *object : walk(window.get())) {
        const QString name = object->text(QAccessible::Name);
        QVERIFY2(!name.contains(QLatin1Char('<')), qPrintable(name));
        if (object->object()
            && object->object()->objectName().startsWith(QLatin1String("lblLinks_"))
            && !name.isEmpty())
            links << name;
    }
    QVERIFY(!links.isEmpty());
    auto *link = child<QLabel>(*window, "lblLinks_1");
    QCOMPARE(QAccessible::queryAccessibleInterface(link)->text(QAccessible::Name),
             QTextDocumentFragment::fromHtml(link->text()).toPlainText());

    // The pane of the tab not in front has nothing showing: the list bar's
    // items in classic mode, the folders in wizard mode.
    const auto showing = [](QWidget *view) {
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QList<bool> shown;
        for (int i = 0; i < list->childCount(); ++i)
            shown << !list->child(i)->state().invisible;
        return shown;
    };
    auto *listBar = child<QListWidget>(*window, "ctListBarGroup1");
    auto *folders = child<QTreeWidget>(*window, "treMail");
    auto *tabs = child<QTabWidget>(*window, "tabProject");
    QVERIFY(showing(listBar).contains(true));
    QVERIFY(!showing(folders).isEmpty());
    QVERIFY(!showing(folders).contains(true));
    tabs->setCurrentIndex(1);
    QVERIFY(!showing(listBar).isEmpty());
    QVERIFY(!showing(listBar).contains(true));
    QVERIFY(showing(folders).contains(true));
    tabs->setCurrentIndex(0);
    QVERIFY(showing(listBar).contains(true));
}

void TestAccessibility::getAllOverTheBusIsAnswered()
{
    VV_REQUIRE_PROGRAM(busProgram, QStringLiteral("dbus-daemon"));
    VV_REQUIRE_PROGRAM(launcherProgram, QStringLiteral("/usr/libexec/at-spi-bus-launcher"));
    VV_REQUIRE_PROGRAM(displayProgram, QStringLiteral("Xvfb"));

    // A session bus of the test's own, and on it the accessibility bus
    // launcher, which keeps the accessibility bus's socket in the runtime
    // folder.
    PeerProcess sessionDaemon;
    QVERIFY2(sessionDaemon.startAndWaitForOutput(busProgram,
                                                 {QStringLiteral("--session"),
                                                  QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")},
                                                 "guid="),
             qPrintable(sessionDaemon.errorText()));
    const QString sessionAddress =
        awaitLine(sessionDaemon, QRegularExpression(QStringLiteral("^unix:.*guid=")));
    QVERIFY(!sessionAddress.isEmpty());
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    PeerProcess launcher;
    launcher.setEnvironment(environment);
    QVERIFY2(launcher.startAndWaitForOutput(launcherProgram,
                                            {QStringLiteral("--launch-immediately")}, ""),
             qPrintable(launcher.errorText()));
    QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, QStringLiteral("s"));
    QTRY_VERIFY_WITH_TIMEOUT(
        session.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")), 15000);
    const QDBusMessage bus = session.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    const QString accessibilityAddress = bus.arguments().value(0).toString();
    QVERIFY2(!accessibilityAddress.isEmpty(), qPrintable(bus.errorMessage()));

    PeerProcess display;
    QVERIFY2(display.startAndWaitForOutput(displayProgram,
                                           {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                            QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1024x768x24")},
                                           "\n"),
             qPrintable(display.errorText()));
    const QString displayNumber =
        awaitLine(display, QRegularExpression(QStringLiteral("^[0-9]+$")));
    QVERIFY2(!displayNumber.isEmpty(), display.output().constData());

    // The program's windows with the bridge on, as under a screen reader.
    environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + displayNumber);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    PeerProcess program;
    program.setEnvironment(environment);
    QVERIFY2(program.startAndWaitForOutput(QCoreApplication::applicationFilePath(),
                                           {TestEntry::current(), QLatin1String(ShownWindowsMode)},
                                           "ready", 60000),
             qPrintable(program.errorText()));
    const QString service =
        awaitLine(program, QRegularExpression(QStringLiteral("^ready :"))).mid(6);
    QVERIFY(!service.isEmpty());

    // Every object of both windows, asked the way a screen reader that
    // caches an object's properties asks, and by one property.
    QDBusConnection client =
        QDBusConnection::connectToBus(accessibilityAddress, QStringLiteral("client"));
    QVERIFY(client.isConnected());
    QStringList pending{RootPath};
    QSet<QString> asked;
    while (!pending.isEmpty() && asked.size() < 3000) {
        const QString path = pending.takeFirst();
        if (asked.contains(path) || !path.startsWith(AccessiblePath))
            continue;
        asked.insert(path);
        QDBusMessage getAll = QDBusMessage::createMethodCall(service, path, PropertiesInterface,
                                                             QStringLiteral("GetAll"));
        getAll << AccessibleInterface;
        const QDBusMessage answer = client.call(getAll, QDBus::Block, 10000);
        QVERIFY2(answer.type() == QDBusMessage::ReplyMessage
                     || answer.errorName()
                            == QLatin1String("org.freedesktop.DBus.Error.NotSupported"),
                 qPrintable(path + QStringLiteral(": ") + answer.errorMessage()));
        QDBusMessage getName = QDBusMessage::createMethodCall(service, path, PropertiesInterface,
                                                              QStringLiteral("Get"));
        getName << AccessibleInterface << QStringLiteral("Name");
        QCOMPARE(client.call(getName, QDBus::Block, 10000).type(), QDBusMessage::ReplyMessage);
        pending << childPaths(client, service, path);
    }
    QVERIFY2(asked.size() > 50, qPrintable(QString::number(asked.size())));
    QCOMPARE(::kill(pid_t(program.pid()), 0), 0);

    program.stop();
    display.stop();
    launcher.stop();
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("s"));
}

void TestAccessibility::refusesPropertyCallsTheAdaptorCannotTake_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("refused");
    const QVariant interface = AccessibleInterface;
    const QVariant name = QStringLiteral("Name");
    QTest::newRow("all properties") << "GetAll" << QVariantList{interface} << true;
    QTest::newRow("get without a name") << "Get" << QVariantList{interface} << true;
    QTest::newRow("get without anything") << "Get" << QVariantList{} << true;
    QTest::newRow("set without a value") << "Set" << QVariantList{interface, name} << true;
    QTest::newRow("get") << "Get" << QVariantList{interface, name} << false;
}

void TestAccessibility::refusesPropertyCallsTheAdaptorCannotTake()
{
    QFETCH(QString, member);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, refused);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral(":1.1"), RootPath,
                                                       PropertiesInterface, member);
    call.setArguments(arguments);
    QCOMPARE(AccessibilityBusGuard::Refusal(call).has_value(), refused);
    // Calls of the adaptor's own interfaces always pass.
    QVERIFY(!AccessibilityBusGuard::Refusal(QDBusMessage::createMethodCall(
        QStringLiteral(":1.1"), RootPath, AccessibleInterface, QStringLiteral("GetChildren"))));
}

// Started in ShownWindowsMode, the test's executable shows the program's
// windows for the walk instead of running the test.
// clang-format off
VV_TEST_ENTRY(TestAccessibility,
              if (argc > 1 && qstrcmp(argv[1], ShownWindowsMode) == 0)
                  return showWindows(argc, argv);
              QApplication app(argc, argv);)
// clang-format on

#include "tst_accessibility.moc"
