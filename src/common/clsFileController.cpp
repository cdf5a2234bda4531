#include "clsFileController.h"

#include "CommonDialog.h"
#include "LogFiles.h"
#include "PathHelpers.h"
#include "TextFiles.h"
#include "UserDialogs.h"
#include "clsCodePage.h"
#include "frmFileController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSaveFile>

#include <climits>

namespace {

constexpr int kMaxListEntries = 32000;
constexpr qint64 kListBlock = 256 * 1024;

// The hourglass pointer while a file is read or written.
class WaitCursor
{
public:
    WaitCursor()
        : m_active(qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_active;
};

// Reads list-file items the way sequential text input reads them: leading
// blanks are skipped; an item ends at a comma or a line end (CR, LF or CR LF)
// and loses its trailing blanks; an item that starts with a double quote
// runs to the next double quote (commas included), and what follows it up
// to the comma or line end is dropped.
class ListItemReader
{
public:
    // A byte-order mark is skipped at the file's start.
    ListItemReader(QByteArrayView bytes, bool fileStart)
        : m_bytes(bytes)
    {
        if (fileStart && m_bytes.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
    }

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    qsizetype position() const { return m_pos; }
    // The last item ended at a delimiter that more bytes cannot change.
    bool delimited() const { return m_delimited; }

    QString next()
    {
        while (!atEnd() && isBlank(m_bytes[m_pos]))
            ++m_pos;
        QByteArrayView item;
        if (!atEnd() && m_bytes[m_pos] == '"') {
            const qsizetype start = m_pos + 1;
            qsizetype end = start;
            while (end < m_bytes.size() && m_bytes[end] != '"' && !isLineEnd(m_bytes[end]))
                ++end;
            item = m_bytes.sliced(start, end - start);
            m_pos = end;
            skipToDelimiter();
        } else {
            const qsizetype start = m_pos;
            skipToDelimiter();
            item = m_bytes.sliced(start, m_pos - start);
            while (!item.isEmpty() && isBlank(item.back()))
                item.chop(1);
        }
        consumeDelimiter();
        return Charsets::decodeOutsideText(item);
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t'; }
    static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

    void skipToDelimiter()
    {
        while (!atEnd() && m_bytes[m_pos] != ',' && !isLineEnd(m_bytes[m_pos]))
            ++m_pos;
    }

    void consumeDelimiter()
    {
        m_delimited = !atEnd();
        if (atEnd())
            return;
        if (m_bytes[m_pos] == '\r' && m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '\n') {
            m_pos += 2;
            return;
        }
        // A CR last of the bytes may be the first half of a CR LF.
        m_delimited = m_bytes[m_pos] != '\r' || m_pos + 1 < m_bytes.size();
        ++m_pos;
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_delimited = false;
};

int progressValue(qint64 value)
{
    return int(qMin<qint64>(value, INT_MAX));
}

} // namespace

clsFileController::clsFileController() = default;

clsFileController::~clsFileController() = default;

QString clsFileController::OpenTextFile(const QString &sFileName)
{
    if (sFileName.isEmpty())
        return {};
    QString error;
    std::optional<QString> text;
    {
        WaitCursor wait;
        if (QFileInfo::exists(sFileName)) {
            text = TextFile::read(sFileName, &error);
        } else {
            // Opening a missing file creates it, empty.
            QFile file(sFileName);
            if (file.open(QIODevice::WriteOnly))
                text = QString();
            else
                error = file.errorString();
        }
    }
    if (text)
        return *text;
    UserDialogs::message(nullptr, QMessageBox::Warning, QStringLiteral("Open File"),
                         error + QStringLiteral("\r\nFile: ") + sFileName);
    modUtility::WriteErrorLog(QStringLiteral("clsFileController_OpenTextFile: ") + error
                              + QStringLiteral(", File=") + sFileName);
    return {};
}

void clsFileController::SaveTextFile(const QString &sFileName, const QString &sText,
                                     bool nPromptForSave)
{
    if (sFileName.isEmpty())
        return;
    if (nPromptForSave && QFileInfo::exists(sFileName)) {
        const auto answer = UserDialogs::message(
            nullptr, QMessageBox::Question, QStringLiteral("Save File"),
            QStringLiteral("The file ") + sFileName
                + QStringLiteral(" already existing, do you want to replace it?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    WriteTextFile(sFileName, sText);
}

bool clsFileController::WriteTextFile(const QString &sFileName, const QString &sText)
{
    if (sFileName.isEmpty())
        return true;
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        written = TextFile::write(sFileName, sText, &error);
    }
    if (!written)
        UserDialogs::message(nullptr, QMessageBox::Warning, QStringLiteral("Save File"), error);
    return written;
}

void clsFileController::openListFile(const QString &sFileName, QListWidget *lstControl)
{
    QFile file(sFileName);
    if (!lstControl || !file.open(QIODevice::ReadOnly)) {
        if (lstControl)
            lstControl->setEnabled(true);
        return;
    }
    const qint64 length = file.size();
    showProgress(QStringLiteral("Please wait,loading file ......"), length);
    // A block at a time: a list file can be large and only its first entries
    // are wanted. Read, never mapped: another program may cut the file short
    // meanwhile, and a mapped page past its new end would kill the program.
    QByteArray buffer;
    qint64 parsed = 0; // the bytes of the file before the buffer
    for (bool full = false, end = false; !full && !end;) {
        const QByteArray block = file.read(kListBlock);
        end = block.isEmpty();
        buffer += block;
        // An item is whole once its delimiter is read, or at the file's end.
        // A file that ended short of its size was cut: its last item may be
        // part of one.
        const bool last = end && parsed + buffer.size() >= length;
        ListItemReader reader(buffer, parsed == 0);
        qsizetype taken = 0;
        while (!reader.atEnd() && !full) {
            const QString item = reader.next();
            if (!last && !reader.delimited())
                break;
            taken = reader.position();
            full = lstControl->count() > kMaxListEntries;
            if (!full) {
                lstControl->addItem(item);
                m_form->ProgressBar1->setValue(progressValue(parsed + taken));
            }
        }
        parsed += taken;
        buffer.remove(0, taken);
    }
    lstControl->setEnabled(true);
    unloadProgress();
}

void clsFileController::saveListFile(const QString &sFileName, QListWidget *lstControl)
{
    if (!lstControl)
        return;
    QSaveFile file(sFileName);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        showProgress(QStringLiteral("Please wait, saving to file ......"), lstControl->count());
        for (int row = 0; row < lstControl->count() && written; ++row) {
            QByteArray line = Charsets::encodeSystem(lstControl->item(row)->text());
            line += "\r\n";
            written = file.write(line) == line.size();
            m_form->ProgressBar1->setValue(row);
        }
        written = written && file.commit();
    }
    if (!written)
        UserDialogs::message(nullptr, QMessageBox::Warning, QStringLiteral("Save List File"),
                             file.errorString());
    unloadProgress();
}

QString clsFileController::GetFileName(qint16 myType, const QString &sFilter,
                                       const QString &sFileName, qint16 *nFilterIndex)
{
    CommonDialog CommonDialog1;
    return GetFileNameX(CommonDialog1, myType, sFilter, sFileName, nFilterIndex);
}

QString clsFileController::GetFileNameX(CommonDialog &commonDialog, qint16 myType,
                                        const QString &sFilter, const QString &sFileName,
                                        qint16 *nFilterIndex)
{
    commonDialog.setInitDir(QDir::currentPath());
    commonDialog.setFilter(sFilter);
    commonDialog.setFilterIndex(nFilterIndex ? *nFilterIndex : 1);
    QWidget *owner = QApplication::activeWindow();
    if (myType == 0) {
        commonDialog.setFileName({});
        if (!commonDialog.ShowOpen(owner))
            return {};
    } else if (myType == 1) {
        commonDialog.setFileName(sFileName);
        if (!commonDialog.ShowSave(owner))
            return {};
        if (nFilterIndex)
            *nFilterIndex = commonDialog.FilterIndex();
    }
    return commonDialog.FileName();
}

bool clsFileController::isValidFileName(const QString &name)
{
    return modUtility::IsValidFileName(name);
}

void clsFileController::showProgress(const QString &title, qint64 maximum)
{
    m_form = std::make_unique<frmFileController>();
    m_form->lblTitle->setText(title);
    m_form->ProgressBar1->setMaximum(progressValue(maximum));
    m_form->show();
    QCoreApplication::processEvents();
}

void clsFileController::unloadProgress()
{
    m_form.reset();
}
