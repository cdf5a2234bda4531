/*
 * Tests the campaign body's rules that work without an editor window. They cover how a stored
 * charset maps to an Encoding item and back into the saved preference, and which Insert menu items
 * each edit control enables. They also cover the bytes the body file gets and the questions it
 * asks before replacing a file, and how the font list is built from system families or the
 * fallback list. Each slot builds its own data folder or scripted dialogs, so no test depends on
 * the order in which another runs.
 */
#include "CampaignBodyPart.h"
#include "FontLists.h"
#include "MessageBodyFile.h"
#include "MessageEncodings.h"
#include "SavePreferences.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"
#include "clsPreference.h"
#include "globals.h"

#include <QtTest>

// The campaign body's rules that need no window: the Encoding items, the
// Insert menu's enabling, the body file and the font lists.
class TestCampaignBodyRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodingOfStoredCharset_data();
    void encodingOfStoredCharset();
    void choosingAnEncodingStoresItAtOnce();
    void insertMenuByEditControl_data();
    void insertMenuByEditControl();
    void bodyFileHoldsBodyAndOneLineBreak();
    void replaceQuestionNoAsksAgainThenCancelWritesNothing();
    void fontListFallsBackOnlyWithoutSystemFonts();
};

void TestCampaignBodyRules::encodingOfStoredCharset_data()
{
    // The stored charset text as the program keeps it; the rows check that matching ignores case,
    // as in "ISO-8859-1" and "Windows-1254".
    QTest::addColumn<QString>("charset");
    // Position in MessageEncodings::Items(), or -1 when no item has that charset.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::newRow("upper case") << "ISO-8859-1" << 0 << "Western(ISO-8859-1)";
    QTest::newRow("japanese") << "iso-2022-jp" << 2 << "Japanese(Shift-JIS)";
    QTest::newRow("simplified chinese") << "gb2312" << 4 << "Simplified Chinese(GB2231)";
    QTest::newRow("korean") << "iso-2022-kr" << 5 << "Korean(Auto-Detect)";
    QTest::newRow("central european") << "windows-1250" << 11 << "Central European(Window-1250)";
    QTest::newRow("turkish") << "Windows-1254" << 16 << "Turkish(Windows-1254)";
    // A charset with no item, and the empty charset, both give -1, so the caption column is never
    // read for them.
    QTest::newRow("unknown") << "utf-8" << -1 << "";
    QTest::newRow("empty") << "" << -1 << "";
}

void TestCampaignBodyRules::encodingOfStoredCharset()
{
    QFETCH(QString, charset);
    QFETCH(int, index);
    QFETCH(QString, caption);
    QCOMPARE(MessageEncodings::IndexOf(charset), index);
    // Only a found index is used to look up the item; the index is compared first, so a wrong -1
    // fails before this line could read out of range.
    if (index >= 0)
        QCOMPARE(QLatin1String(MessageEncodings::Items()[index].caption), caption);
}

void TestCampaignBodyRules::choosingAnEncodingStoresItAtOnce()
{
    TestDataFolder folder;
    // Stores a default preference first so that GetSettings below reads a file the test owns, not
    // one left by an earlier run.
    savePreferences([](clsPreference &) {});
    Globals::g_sLanguageCharSet = QStringLiteral("iso-8859-1");
    // Choosing item 8 changes the global at once, from "iso-8859-1" to "windows-1253".
    QVERIFY(MessageEncodings::Choose(8));
    QCOMPARE(Globals::g_sLanguageCharSet, QStringLiteral("windows-1253"));
    // The global is cleared before reading back, so the two compares below show that GetSettings
    // loads the charset from the stored preference and puts it back into the global.
    Globals::g_sLanguageCharSet.clear();
    clsPreference stored;
    stored.GetSettings();
    QCOMPARE(stored.LanguageCharSet(), QStringLiteral("windows-1253"));
    QCOMPARE(Globals::g_sLanguageCharSet, QStringLiteral("windows-1253"));

    // A separator stands for nothing and changes nothing.
    QVERIFY(!MessageEncodings::Choose(1));
    QVERIFY(!MessageEncodings::Choose(17));
    QCOMPARE(Globals::g_sLanguageCharSet, QStringLiteral("windows-1253"));
}

void TestCampaignBodyRules::insertMenuByEditControl_data()
{
    // Per item 1 to 8: "1" enabled, "0" disabled, "-" left as it is (the
    // separators 2 and 7 always).
    QTest::addColumn<QString>("kind");
    // One character for each of items 1 to 8, so every string is eight long; "1-1000-0" reads: 1
    // on, 2 untouched, 3 on, 4 to 6 off, 7 untouched, 8 off.
    QTest::addColumn<QString>("states");
    QTest::newRow("rich-text box") << "RichTextBox"
                                   << "1-1000-0";
    QTest::newRow("design editor") << "DHTMLEdit"
                                   << "1-1111-1";
    // A plain text box also leaves item 1 untouched, and no edit control at all is handled the
    // same way.
    QTest::newRow("text box") << "TextBox"
                              << "--0000-0";
    QTest::newRow("none yet") << ""
                              << "--0000-0";
}

void TestCampaignBodyRules::insertMenuByEditControl()
{
    QFETCH(QString, kind);
    QFETCH(QString, states);
    QString shown;
    // Each state becomes one character: no value gives '-', true gives '1' and false gives '0'.
    // Comparing the whole string therefore also checks that exactly eight states come back.
    for (const std::optional<bool> &state : CampaignBodyPart::InsertMenuStates(kind))
        shown += !state ? QLatin1Char('-') : *state ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(shown, states);
}

void TestCampaignBodyRules::bodyFileHoldsBodyAndOneLineBreak()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    // The scripted dialog hands back this path as the chosen save name instead of showing a
    // window.
    const QString path = folder.path(QStringLiteral("body.htm"));
    dialogs.setNextFileName(path);
    const QString body = QStringLiteral("<html><body><p>Caf\u00e9</p></body></html>");
    QVERIFY(MessageBodyFile::SaveAs(nullptr, QStringLiteral("Send Mail - Hi"), body,
                                    DraftFile::HtmlMode));
    // The body is written as UTF-8, so the accented letter becomes two bytes, followed by exactly
    // one CRLF.
    QCOMPARE(TestDataFolder::readFile(path), body.toUtf8() + "\r\n");
    QCOMPARE(dialogs.fileDialogs().size(), 1);
    QCOMPARE(dialogs.fileDialogs()[0].kind, UserDialogs::FileDialogKind::Save);
    QVERIFY(dialogs.fileDialogs()[0].filter.startsWith(QStringLiteral("HTML files (")));
    QVERIFY(dialogs.messages().isEmpty());

    // Plain text offers the text filter; an existing file is replaced after Yes.
    dialogs.setNextFileName(path);
    // The file now exists from the first save, so a replace question is expected and this answer
    // is queued for it.
    dialogs.setNextAnswer(QMessageBox::Yes);
    QVERIFY(MessageBodyFile::SaveAs(nullptr, QStringLiteral("Send Mail - Hi"),
                                    QStringLiteral("line 1\nline 2"), DraftFile::PlainTextMode));
    QVERIFY(dialogs.fileDialogs()[1].filter.startsWith(QStringLiteral("Text files (")));
    // The question quotes the full chosen path inside single quotes.
    QCOMPARE(dialogs.lastMessageText(), QStringLiteral("The file '") + path
                                            + QStringLiteral("' already exists. Do you want to "
                                                             "replace the existing file?"));
    // The question carries the window caption passed to SaveAs as its title.
    QCOMPARE(dialogs.messages().last().title, QStringLiteral("Send Mail - Hi"));
    QCOMPARE(dialogs.messages().last().icon, QMessageBox::Warning);
    // The text as the editor gives it, then the one line break.
    QCOMPARE(TestDataFolder::readFile(path), QByteArray("line 1\nline 2\r\n"));
}

void TestCampaignBodyRules::replaceQuestionNoAsksAgainThenCancelWritesNothing()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    // A file with known content that must survive when the user declines to replace it.
    const QString path = folder.writeFile(QStringLiteral("old.txt"), "old\r\n");
    dialogs.setNextFileName(path);
    // No to the replace question sends the user back to the file dialog, which is the second
    // dialog counted below.
    dialogs.setNextAnswer(QMessageBox::No);
    // The second dialog is cancelled: nothing queued.
    QVERIFY(!MessageBodyFile::SaveAs(nullptr, QStringLiteral("Message Content Editor"),
                                     QStringLiteral("new"), DraftFile::PlainTextMode));
    // The first file dialog, then the replace question, then a second file dialog, and no further
    // question.
    QCOMPARE(dialogs.fileDialogs().size(), 2);
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(TestDataFolder::readFile(path), QByteArray("old\r\n"));
}

void TestCampaignBodyRules::fontListFallsBackOnlyWithoutSystemFonts()
{
    // An empty system font list makes FontListEntries return the fallback list, which this test
    // pins at 146 names.
    const QStringList fallback = FontLists::FontListEntries({});
    QCOMPARE(fallback.size(), 146);
    QCOMPARE(fallback.size(), FontLists::FallbackFonts().size());
    // Each neighbouring pair must be in case-insensitive order; the failure text names the first
    // pair found out of order.
    for (qsizetype i = 1; i < fallback.size(); ++i)
        QVERIFY2(fallback[i - 1].compare(fallback[i], Qt::CaseInsensitive) <= 0,
                 qPrintable(fallback[i - 1] + QStringLiteral(" > ") + fallback[i]));
    // Sorting keeps the leading '@', so this name comes first in the list.
    QCOMPARE(fallback.first(), QStringLiteral("@Batang"));
    QVERIFY(fallback.contains(QStringLiteral("WST_Swed")));

    // Listed fonts are used alone, even when the fallback names others.
    QCOMPARE(FontLists::FontListEntries({QStringLiteral("zeta Sans"), QStringLiteral("Alpha")}),
             QStringList({QStringLiteral("Alpha"), QStringLiteral("zeta Sans")}));
    // A family from several foundries is one entry, without the foundry.
    QCOMPARE(FontLists::FontListEntries({QStringLiteral("C059 [UKWN]"),
                                         QStringLiteral("C059 [URW]"), QStringLiteral("Arial")}),
             QStringList({QStringLiteral("Arial"), QStringLiteral("C059")}));
    // Sizes are the seven steps 1 to 7 as text, independent of any font.
    QCOMPARE(FontLists::FontSizes(), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
}

// QTEST_MAIN makes the main function that runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCampaignBodyRules)
#include "tst_campaignbodyrules.moc"
