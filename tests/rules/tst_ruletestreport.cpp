/*
 * Tests the rule test report window: its captions, read-only text, layout after a resize, tab
 * order and Close button, and its Save flow, driven through scripted file and message dialogs.
 * Save asks for a file name; if the file exists, it asks before replacing it and, on No, asks for
 * a name again. A cancelled file dialog writes nothing. A saved file holds the report text
 * followed by one CRLF.
 */
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"
#include "frmRuleTestReport.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Sample report with CRLF breaks; a saved file must equal it plus a trailing CRLF.
const QString Report = QStringLiteral("Message Rules:\r\nNot rule apply to this account\r\nEnd");

// Finds buttons by object name and aborts the run if one is absent, so a renamed button fails at
// once rather than through a null pointer.
QPushButton *button(frmRuleTestReport &window, const char *name)
{
    auto *found = window.findChild<QPushButton *>(QLatin1String(name));
    if (!found)
        qFatal("no button %s", name);
    return found;
}

} // namespace

class tst_RuleTestReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void window();
    void saveToNewFile();
    void replaceAsksAgainOnNo();
    void cancelSavesNothing();
};

void tst_RuleTestReport::window()
{
    TestDataFolder folder;
    frmRuleTestReport report;
    report.txtReport->setPlainText(Report);
    QCOMPARE(report.windowTitle(), QStringLiteral("Rule Test Report"));
    QVERIFY(report.txtReport->isReadOnly());
    QCOMPARE(report.txtReport->objectName(), QStringLiteral("txtReport"));
    QCOMPARE(button(report, "cmdSave")->text(), QStringLiteral("&Save"));
    QCOMPARE(button(report, "cmdClose")->text(), QStringLiteral("&Close"));
    report.show();
    QVERIFY(QTest::qWaitForWindowExposed(&report));
    // The buttons sit at the lower right, Close rightmost; the report fills
    // the rest, also after a resize.
    report.resize(900, 700);
    QApplication::processEvents();
    const QRect save = button(report, "cmdSave")->geometry();
    const QRect close = button(report, "cmdClose")->geometry();
    QVERIFY(close.left() > save.right());
    // A margin of under 30 pixels counts as sitting at the edge.
    QVERIFY(report.width() - close.right() < 30);
    QVERIFY(report.height() - close.bottom() < 30);
    QVERIFY(report.txtReport->geometry().bottom() < close.top());
    QVERIFY(report.txtReport->width() > 800);
    // Tab leaves the report for the buttons, Save first.
    report.txtReport->setFocus();
    QTest::keyClick(report.txtReport, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button(report, "cmdSave"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button(report, "cmdClose"));
    QTest::mouseClick(button(report, "cmdClose"), Qt::LeftButton);
    QVERIFY(!report.isVisible());
}

void tst_RuleTestReport::saveToNewFile()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    const QString path = folder.path(QStringLiteral("report.txt"));
    dialogs.setNextFileName(path);
    frmRuleTestReport report;
    report.txtReport->setPlainText(Report);
    QTest::mouseClick(button(report, "cmdSave"), Qt::LeftButton);
    QCOMPARE(dialogs.fileDialogs().size(), 1);
    // The file dialog must offer a filter for .txt files.
    QVERIFY(dialogs.fileDialogs().first().filter.contains(QStringLiteral("*.txt")));
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(TestDataFolder::readFile(path), Report.toUtf8() + "\r\n");
}

void tst_RuleTestReport::replaceAsksAgainOnNo()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    // Answers are queued in the order asked: a name, No to replacing, the same name again, Yes.
    // The file is therefore written only after the second question.
    const QString path = folder.writeFile(QStringLiteral("old.txt"), "old");
    dialogs.setNextFileName(path);
    dialogs.setNextAnswer(QMessageBox::No);
    dialogs.setNextFileName(path);
    dialogs.setNextAnswer(QMessageBox::Yes);
    frmRuleTestReport report;
    report.txtReport->setPlainText(Report);
    report.cmdSave_Click();
    QCOMPARE(dialogs.fileDialogs().size(), 2);
    QCOMPARE(dialogs.messages().size(), 2);
    const UserDialogs::MessageRequest &question = dialogs.messages().first();
    QCOMPARE(question.text, QStringLiteral("The file '") + path
                                + QStringLiteral("' already exists. Do you want to replace the "
                                                 "existing file?"));
    QCOMPARE(question.title, QStringLiteral("Rule Test Report"));
    QCOMPARE(question.icon, QMessageBox::Warning);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // The old contents are replaced by the report.
    QCOMPARE(TestDataFolder::readFile(path), Report.toUtf8() + "\r\n");
}

void tst_RuleTestReport::cancelSavesNothing()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs; // no file name queued: the dialog is cancelled
    frmRuleTestReport report;
    report.txtReport->setPlainText(Report);
    report.cmdSave_Click();
    QCOMPARE(dialogs.fileDialogs().size(), 1);
    QVERIFY(dialogs.messages().isEmpty());
    // No .txt file may appear in the program folder.
    QVERIFY(
        QDir(folder.programFolder()).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty());
}

QTEST_MAIN(tst_RuleTestReport)
#include "tst_ruletestreport.moc"
