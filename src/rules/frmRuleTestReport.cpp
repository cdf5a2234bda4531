/*
 * Shows the rule test log read-only in a resizable window with Save and Close buttons.
 * cmdSave_Click asks for a file name through clsFileController. It asks again whenever the user
 * declines to replace an existing file. It writes the text with CR LF line ends through
 * modFileIO::SaveTextFile.
 */
#include "frmRuleTestReport.h"

#include "DialogParts.h"
#include "TextFiles.h"
#include "UserDialogs.h"
#include "clsFileController.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

frmRuleTestReport::frmRuleTestReport(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRuleTestReport"));
    setWindowTitle(QStringLiteral("Rule Test Report"));
    // The size grip and the stretch factor below let the log area grow with the window.
    setSizeGripEnabled(true);
    txtReport = new QPlainTextEdit(this);
    txtReport->setObjectName(QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    // Tab moves focus to the buttons instead of being typed, since the box is read-only anyway.
    txtReport->setTabChangesFocus(true);
    // Log lines keep their length: the box scrolls both ways.
    txtReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdSave = DialogParts::button(QStringLiteral("&Save"), "cmdSave", this);
    cmdClose = DialogParts::button(QStringLiteral("&Close"), "cmdClose", this);
    // Neither button becomes the default, so Enter does not press Save or Close.
    cmdSave->setAutoDefault(false);
    cmdClose->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtReport, 1);
    layout->addLayout(DialogParts::buttonRow({cmdSave, cmdClose}));
    resize(640, 480);
    // screen() can be null, and then the window keeps its default position; otherwise it is
    // centred in the screen's available area.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    connect(cmdSave, &QPushButton::clicked, this, &frmRuleTestReport::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmRuleTestReport::cmdClose_Click);
}

void frmRuleTestReport::cmdSave_Click()
{
    clsFileController files;
    for (;;) {
        const QString path = files.GetFileName(
            1, QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*"), QString());
        // An empty path means the user cancelled the file prompt, and nothing is written.
        if (path.isEmpty())
            return;
        // A "No" to replacing the file loops back to the prompt instead of leaving.
        if (QFileInfo::exists(path)
            && UserDialogs::message(this, QMessageBox::Warning, windowTitle(),
                                    QStringLiteral("The file '") + path + QStringLiteral("'")
                                        + QStringLiteral(" already exists. Do you want to "
                                                         "replace the existing file?"),
                                    QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes)
            continue;
        // The box keeps lines apart by "\n"; the report's lines end in CR LF.
        QString text = txtReport->toPlainText();
        // Normalising to "\n" first keeps existing CR LF pairs from becoming "\r\r\n": "a\r\nb\nc"
        // becomes "a\nb\nc" and then "a\r\nb\r\nc".
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\n', QStringLiteral("\r\n"));
        modFileIO::SaveTextFile(path, text);
        return;
    }
}

void frmRuleTestReport::cmdClose_Click()
{
    close();
}
