/*
 * Drives the default-template picker, the new-draft wizard and the installer of default templates
 * through their widgets, each test in a new program folder. ScriptedDialogs records every message
 * box and file dialog and supplies the next answer or file name. Tests therefore read back titles,
 * texts and icons without any dialog being shown. Templates are written into the templates
 * subfolder, optionally with a jpg of the same base name as their preview. Wizard tests track
 * progress through Step(), the window title and the title label.
 */
#include "DefaultTemplateList.h"
#include "DefaultTemplates.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"
#include "frmNewTemplateWizard.h"
#include "frmSelectDefaultTemplate.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// A small picture file, as a template's preview.
void writePicture(const QString &path)
{
    // Saving as JPG relies on Qt's jpeg image plugin. A QVERIFY inside this helper only returns
    // from the helper, but the test is still marked failed.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QVERIFY(image.save(path, "JPG"));
}

QString templatesFolder()
{
    return DefaultTemplates::Folder();
}

QString writeTemplate(const TestDataFolder &folder, const QString &name)
{
    // writeFile returns the full path, which tests compare with the path the picker or wizard
    // reports.
    return folder.writeFile(QStringLiteral("templates/") + name, "<html><body>x</body></html>");
}

QStringList rowTexts(const QListWidget &list)
{
    QStringList texts;
    // Texts are kept in display order, so comparisons also check the sort.
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

} // namespace

// The default-template picker, the draft wizard and the templates the program
// installs.
class TestDraftWizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pickerListsHtmlBeforeHtmAndPreviews();
    void pickerWithoutTemplatesSaysSoAndCancels();
    void pickerDoubleClickChoosesTheRow();
    void blankRouteNumbersItsThreeSteps();
    void templateRouteReturnsTheTemplate();
    void templateRouteWithoutTemplatesGivesABlankDraft();
    void detailsAreChecked_data();
    void detailsAreChecked();
    void fileChoiceAsksBeforeAnExistingFile();
    void cancelAsksFirst();
    void templatesAreInstalledWhenTheirFolderIsMissing();
};

void TestDraftWizard::pickerListsHtmlBeforeHtmAndPreviews()
{
    TestDataFolder folder;
    const QString a = writeTemplate(folder, QStringLiteral("a.htm"));
    writePicture(folder.path(QStringLiteral("templates/a.jpg")));
    writeTemplate(folder, QStringLiteral("b.html"));
    writeTemplate(folder, QStringLiteral("C.HTM"));
    writePicture(folder.path(QStringLiteral("templates/C.jpg")));
    writeTemplate(folder, QStringLiteral("d.html"));
    folder.writeFile(QStringLiteral("templates/d.jpg"), "not a picture");
    folder.writeFile(QStringLiteral("templates/notes.txt"), "not a template");

    frmSelectDefaultTemplate picker;
    picker.show();
    DefaultTemplateList &list = *picker.templates;
    // The .html files come before the .htm ones, and notes.txt is left out. a.htm before C.HTM
    // shows that names are not sorted by raw character code.
    QCOMPARE(rowTexts(*list.lvwDefaulttemplate),
             (QStringList{QStringLiteral("b.html"), QStringLiteral("d.html"),
                          QStringLiteral("a.htm"), QStringLiteral("C.HTM")}));
    // The first row is selected as soon as the list is filled.
    QCOMPARE(list.lvwDefaulttemplate->currentRow(), 0);

    // A preview counts as shown when the fallback label is hidden within its frame and the image
    // holds a picture. isVisibleTo is measured against the frame, so the result does not depend on
    // the window being exposed.
    const auto previewShown = [&list] {
        return !list.lblPreview->isVisibleTo(list.fraPreview)
               && !list.imgPreview->pixmap().isNull();
    };
    // Row 0, b.html, has no picture, so the fallback text shows.
    QVERIFY(!previewShown());
    QVERIFY(list.lblPreview->isVisibleTo(list.fraPreview));
    QCOMPARE(list.lblPreview->text(), QStringLiteral("Preview not available."));
    // Row 2 is a.htm, whose a.jpg is a readable picture.
    list.lvwDefaulttemplate->setCurrentRow(2);
    QVERIFY(previewShown());
    // A picture file that cannot be read counts as missing.
    list.lvwDefaulttemplate->setCurrentRow(1);
    QVERIFY(!previewShown());
    // Row 3 is C.HTM, matched with C.jpg by base name.
    list.lvwDefaulttemplate->setCurrentRow(3);
    QVERIFY(previewShown());

    list.lvwDefaulttemplate->setCurrentRow(2);
    // OK returns the selected row's full path and hides the picker.
    QTest::mouseClick(picker.cmdOK, Qt::LeftButton);
    QVERIFY(!picker.Cancelled());
    QCOMPARE(picker.TemplatePath(), a);
    QVERIFY(!picker.isVisible());
}

void TestDraftWizard::pickerWithoutTemplatesSaysSoAndCancels()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    frmSelectDefaultTemplate picker;
    picker.show();
    // QTRY_COMPARE waits for the notice, which may come only after show() returns.
    QTRY_COMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().title, QStringLiteral("Missing Default Templates."));
    QCOMPARE(dialogs.messages().first().icon, QMessageBox::Information);
    QCOMPARE(dialogs.lastMessageText(),
             QStringLiteral("Default template files are missing. Please re-install the program "
                            "and try again, or contact the \"Support\" for help."));
    // With no templates, OK counts as a cancel and gives an empty path.
    QTest::mouseClick(picker.cmdOK, Qt::LeftButton);
    QVERIFY(picker.Cancelled());
    QVERIFY(picker.TemplatePath().isEmpty());
}

void TestDraftWizard::pickerDoubleClickChoosesTheRow()
{
    TestDataFolder folder;
    writeTemplate(folder, QStringLiteral("a.html"));
    const QString b = writeTemplate(folder, QStringLiteral("b.html"));
    frmSelectDefaultTemplate picker;
    picker.show();
    QListWidget *list = picker.templates->lvwDefaulttemplate;
    list->setCurrentRow(1);
    // The signal is emitted directly instead of sending mouse events; it must accept the row just
    // as OK does.
    Q_EMIT list->itemDoubleClicked(list->item(1));
    QVERIFY(!picker.Cancelled());
    QCOMPARE(picker.TemplatePath(), b);

    // Esc cancels.
    picker.show();
    QTest::keyClick(&picker, Qt::Key_Escape);
    QVERIFY(picker.Cancelled());
}

void TestDraftWizard::blankRouteNumbersItsThreeSteps()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    frmNewTemplateWizard wizard;
    wizard.show();
    // Step() counts internal frames, while captions count what the user sees. The blank route uses
    // frames 1, 3 and 4 under the captions Step 1, 2 and 3, because frame 2 belongs to the
    // template route.
    const auto at = [&wizard](int step, const QString &caption, const QString &title) {
        return wizard.Step() == step && wizard.windowTitle() == caption
               && wizard.lblTitle->text() == title && wizard.fraStep[step]->isVisible();
    };
    QVERIFY(at(1, QStringLiteral("Message Draft Wizard - Step 1"),
               QStringLiteral("Create Message Option")));
    QVERIFY(!wizard.cmdBack->isEnabled());
    // optFormat2 is the plain-text choice, as the plainText column of detailsAreChecked shows.
    wizard.optFormat2->setChecked(true);
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    QVERIFY(at(3, QStringLiteral("Message Draft Wizard - Step 2"),
               QStringLiteral("Enter Message Details")));
    QVERIFY(wizard.cmdBack->isEnabled());

    // The upper-case .TXT extension is accepted for plain text.
    const QString location = folder.path(QStringLiteral("plain.TXT"));
    wizard.txtName->setText(QStringLiteral("Plain"));
    wizard.txtSubject->setText(QStringLiteral("A subject"));
    wizard.txtFileLocation->setText(location);
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    QVERIFY(at(4, QStringLiteral("Message Draft Wizard - Step 3"), QStringLiteral("Finish")));
    // On the last frame Next reads Finish, and it reverts to &Next > on the way back.
    QCOMPARE(wizard.cmdNext->text(), QStringLiteral("Finish"));

    QTest::mouseClick(wizard.cmdBack, Qt::LeftButton);
    QVERIFY(at(3, QStringLiteral("Message Draft Wizard - Step 2"),
               QStringLiteral("Enter Message Details")));
    QCOMPARE(wizard.cmdNext->text(), QStringLiteral("&Next >"));
    QTest::mouseClick(wizard.cmdBack, Qt::LeftButton);
    QVERIFY(at(1, QStringLiteral("Message Draft Wizard - Step 1"),
               QStringLiteral("Create Message Option")));
    // Entries survive the way back and forth.
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    QVERIFY(!wizard.isVisible());
    QVERIFY(!wizard.Cancelled());
    // The blank route gives no template path and a draft object not yet stored, so its id is 0.
    QVERIFY(wizard.DefaultTemp().isEmpty());
    QCOMPARE(wizard.Object()->Name, QStringLiteral("Plain"));
    QCOMPARE(wizard.Object()->Subject, QStringLiteral("A subject"));
    QCOMPARE(wizard.Object()->FileLocation, location);
    QCOMPARE(wizard.Object()->id, 0);
    QVERIFY(dialogs.messages().isEmpty());
}

void TestDraftWizard::templateRouteReturnsTheTemplate()
{
    TestDataFolder folder;
    writeTemplate(folder, QStringLiteral("a.html"));
    const QString b = writeTemplate(folder, QStringLiteral("b.html"));
    writePicture(folder.path(QStringLiteral("templates/b.jpg")));
    frmNewTemplateWizard wizard;
    wizard.show();
    DefaultTemplateList &list = *wizard.templates;
    // The wizard hides the missing-preview text until a row is previewed.
    wizard.optTemplateContent2->setChecked(true);
    // Choosing template content disables both format options.
    QVERIFY(!wizard.optFormat1->isEnabled());
    QVERIFY(!wizard.optFormat2->isEnabled());
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    QCOMPARE(wizard.Step(), 2);
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Message Draft Wizard - Step 2"));
    QCOMPARE(wizard.lblTitle->text(), QStringLiteral("Select Default Template"));
    // Before any row is previewed, the fallback label shows. Row 1, b.html, has a picture, so the
    // label gives way to the image, which is not scaled.
    QVERIFY(list.lblPreview->isVisible());
    list.lvwDefaulttemplate->setCurrentRow(1);
    QVERIFY(!list.lblPreview->isVisible());
    QVERIFY(list.imgPreview->isVisible());
    QVERIFY(!list.imgPreview->hasScaledContents());

    // A double-click on a row moves on.
    Q_EMIT list.lvwDefaulttemplate->itemDoubleClicked(list.lvwDefaulttemplate->item(1));
    // After template selection the details frame is captioned Step 3, whereas on the blank route
    // the same frame reads Step 2.
    QCOMPARE(wizard.Step(), 3);
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Message Draft Wizard - Step 3"));
    QTest::mouseClick(wizard.cmdBack, Qt::LeftButton);
    QCOMPARE(wizard.Step(), 2);
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);

    wizard.txtName->setText(QStringLiteral("From a template"));
    wizard.txtSubject->setText(QStringLiteral("Subject"));
    wizard.txtFileLocation->setText(folder.path(QStringLiteral("draft.htm")));
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    // On the template route the last frame is captioned Step 4.
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Message Draft Wizard - Step 4"));
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    QVERIFY(!wizard.Cancelled());
    // DefaultTemp is the full path of the chosen template.
    QCOMPARE(wizard.DefaultTemp(), b);
    QCOMPARE(wizard.Object()->FileLocation, folder.path(QStringLiteral("draft.htm")));
}

void TestDraftWizard::templateRouteWithoutTemplatesGivesABlankDraft()
{
    TestDataFolder folder;
    frmNewTemplateWizard wizard;
    wizard.show();
    // The label stays hidden before step 2 is reached.
    QVERIFY(!wizard.templates->lblPreview->isVisible());
    wizard.optTemplateContent2->setChecked(true);
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    QCOMPARE(wizard.Step(), 2);
    // An empty list shows neither the text nor a picture.
    QVERIFY(!wizard.templates->lblPreview->isVisible());
    QVERIFY(wizard.templates->imgPreview->pixmap().isNull());
    // Next on an empty list still moves on, and the draft finishes with no template.
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    wizard.txtName->setText(QStringLiteral("N"));
    wizard.txtSubject->setText(QStringLiteral("S"));
    wizard.txtFileLocation->setText(folder.path(QStringLiteral("n.html")));
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    QVERIFY(!wizard.Cancelled());
    QVERIFY(wizard.DefaultTemp().isEmpty());
}

void TestDraftWizard::detailsAreChecked_data()
{
    QTest::addColumn<bool>("plainText");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("location"); // "@" stands for the test's folder
    QTest::addColumn<QString>("message");  // empty: the step passes
    QTest::addColumn<QString>("focus");

    // The warning texts are compared exactly, so they must match the wizard's wording character
    // for character.
    const QString htmlWarning = QStringLiteral(
        "Warning: you have select HTML format for this message. You shall save this message in a "
        "file with extension 'htm' or 'html'. save to other file type will result in incorrect "
        "format. ");
    const QString textWarning = QStringLiteral(
        "Warning: you have select plain text format for this message. You shall save this "
        "message in a file with extension 'txt', save to other file type will result in "
        "incorrect format.");
    QTest::newRow("no name") << false << ""
                             << "S"
                             << "@/a.html"
                             << "Please specify a name for your message."
                             << "txtName";
    QTest::newRow("no subject") << false << "N"
                                << ""
                                << "@/a.html"
                                << "Please enter a subject about your message."
                                << "txtSubject";
    QTest::newRow("no location")
        << false << "N"
        << "S"
        << ""
        << "Please specify the file location where you want to save your message."
        << "txtFileLocation";
    // The @ in the message is replaced as well, so the expected text holds the full path as typed.
    QTest::newRow("missing folder") << false << "N"
                                    << "S"
                                    << "@/none/a.html"
                                    << "Can not find the path: @/none/a.html"
                                    << "txtFileLocation";
    // Plain text saved to an html file, and HTML saved to a txt file, are refused with a warning.
    // The matching extension in upper case passes.
    QTest::newRow("plain text to html") << true << "N"
                                        << "S"
                                        << "@/a.html" << textWarning << "txtFileLocation";
    QTest::newRow("plain text to TXT") << true << "N"
                                       << "S"
                                       << "@/a.TXT"
                                       << ""
                                       << "";
    QTest::newRow("html to txt") << false << "N"
                                 << "S"
                                 << "@/a.txt" << htmlWarning << "txtFileLocation";
    QTest::newRow("html to HTM") << false << "N"
                                 << "S"
                                 << "@/a.HTM"
                                 << ""
                                 << "";
}

void TestDraftWizard::detailsAreChecked()
{
    QFETCH(bool, plainText);
    QFETCH(QString, name);
    QFETCH(QString, subject);
    QFETCH(QString, location);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    // Replacing @ in both fields lets rows name paths inside a folder that exists only once the
    // test runs.
    location.replace(QLatin1Char('@'), folder.programFolder());
    message.replace(QLatin1Char('@'), folder.programFolder());

    frmNewTemplateWizard wizard;
    wizard.show();
    // The window is made active so that focus moves can be observed.
    QApplication::setActiveWindow(&wizard);
    wizard.optFormat2->setChecked(plainText);
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    wizard.txtName->setText(name);
    wizard.txtSubject->setText(subject);
    wizard.txtFileLocation->setText(location);
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    if (message.isEmpty()) {
        QCOMPARE(wizard.Step(), 4);
        QVERIFY(dialogs.messages().isEmpty());
        return;
    }
    // A refused step stays on frame 3 and shows exactly one warning, titled with the step's
    // caption.
    QCOMPARE(wizard.Step(), 3);
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.lastMessageText(), message);
    QCOMPARE(dialogs.messages().first().title, QStringLiteral("Message Draft Wizard - Step 2"));
    QCOMPARE(dialogs.messages().first().icon, QMessageBox::Warning);
    // Waits until focus lands on the field named in the row.
    QTRY_COMPARE(
        QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
}

void TestDraftWizard::fileChoiceAsksBeforeAnExistingFile()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    const QString existing = folder.writeFile(QStringLiteral("old.html"), "old");
    const QString fresh = folder.path(QStringLiteral("fresh.html"));
    frmNewTemplateWizard wizard;
    wizard.show();
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);

    dialogs.setNextFileName(fresh);
    // cmdOpen_Click is called directly; it asks for a save-type file dialog and takes the file
    // name ScriptedDialogs supplies.
    wizard.cmdOpen_Click();
    QCOMPARE(wizard.txtFileLocation->text(), fresh);
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(dialogs.fileDialogs().last().kind, UserDialogs::FileDialogKind::Save);

    dialogs.setNextFileName(existing);
    // Declining to overwrite an existing file keeps the previous location.
    dialogs.setNextAnswer(QMessageBox::No);
    wizard.cmdOpen_Click();
    QCOMPARE(wizard.txtFileLocation->text(), fresh);
    const UserDialogs::MessageRequest question = dialogs.messages().last();
    QCOMPARE(question.text, QStringLiteral("The File '") + existing
                                + QStringLiteral("' already exists. Do you want to overwrite it "
                                                 "when saving?"));
    // No is the question's default button.
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QCOMPARE(question.title, QStringLiteral("Vevivade"));

    dialogs.setNextFileName(existing);
    dialogs.setNextAnswer(QMessageBox::Yes);
    wizard.cmdOpen_Click();
    QCOMPARE(wizard.txtFileLocation->text(), existing);

    // A cancelled dialog keeps the location.
    wizard.cmdOpen_Click();
    QCOMPARE(wizard.txtFileLocation->text(), existing);
}

void TestDraftWizard::cancelAsksFirst()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    frmNewTemplateWizard wizard;
    wizard.show();
    QTest::mouseClick(wizard.cmdNext, Qt::LeftButton);
    wizard.txtName->setText(QStringLiteral("Kept"));

    dialogs.setNextAnswer(QMessageBox::No);
    // Cancel asks before closing; answering No keeps the wizard open.
    QTest::mouseClick(wizard.cmdCancel, Qt::LeftButton);
    QVERIFY(wizard.isVisible());
    QCOMPARE(dialogs.lastMessageText(),
             QStringLiteral("If you cancel the wizard now, all the changes you have made in this "
                            "wizard will be lost.\r\n\r\nAre you sure you want to cancel the "
                            "wizard now?"));
    QCOMPARE(dialogs.messages().last().icon, QMessageBox::Question);
    dialogs.setNextAnswer(QMessageBox::No);
    // Closing the window asks the same question. No makes close() return false and keeps both the
    // entries and the step.
    QVERIFY(!wizard.close());
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.txtName->text(), QStringLiteral("Kept"));
    QCOMPARE(wizard.Step(), 3);

    dialogs.setNextAnswer(QMessageBox::Yes);
    // Esc answered with Yes closes the wizard and marks it cancelled; three questions were asked
    // in all.
    QTest::keyClick(&wizard, Qt::Key_Escape);
    QVERIFY(!wizard.isVisible());
    QVERIFY(wizard.Cancelled());
    QCOMPARE(dialogs.messages().size(), 3);
}

// InstallWhenMissing installs only when the templates folder is absent. A folder missing one file
// is left as it is, while a removed folder is installed again with the same file list.
void TestDraftWizard::templatesAreInstalledWhenTheirFolderIsMissing()
{
    TestDataFolder folder;
    QVERIFY(DefaultTemplates::InstallWhenMissing());
    const QStringList installed = QDir(templatesFolder()).entryList(QDir::Files, QDir::Name);
    QVERIFY(installed.size() >= 2);
    for (const QString &name : installed) {
        // Pictures are skipped; every other file is a page whose preview must exist and load.
        if (name.endsWith(QLatin1String(".jpg")))
            continue;
        // Each page comes with its preview picture.
        const std::optional<QString> picture =
            DefaultTemplateList::PreviewPicturePath(templatesFolder() + QLatin1Char('/') + name);
        QVERIFY2(picture && !QPixmap(*picture).isNull(), qPrintable(name));
    }

    // A folder the user keeps is left as it is.
    QVERIFY(QFile::remove(templatesFolder() + QLatin1Char('/') + installed.first()));
    QVERIFY(DefaultTemplates::InstallWhenMissing());
    // One file fewer shows that nothing was installed into the existing folder.
    QCOMPARE(QDir(templatesFolder()).entryList(QDir::Files).size(), installed.size() - 1);
    QVERIFY(QDir(templatesFolder()).removeRecursively());
    QVERIFY(DefaultTemplates::InstallWhenMissing());
    QCOMPARE(QDir(templatesFolder()).entryList(QDir::Files, QDir::Name), installed);
}

QTEST_MAIN(TestDraftWizard)
#include "tst_draftwizard.moc"
