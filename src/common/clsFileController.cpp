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
#include <optional>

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
// to the comma or line end is dropped. A byte-order mark is skipped at the
// file's start. The file comes a block at a time, and an item cut by a
// block's end is read on from where it was left, so each byte is looked at
// once however long the item.
class ListItemReader
{
public:
    void append(QByteArrayView bytes)
    {
        // What the items given took is done with.
        m_bytes.remove(0, m_start);
        m_consumed += m_start;
        m_scan -= m_start;
        m_content -= m_start;
        m_contentEnd -= m_start;
        m_start = 0;
        if (m_read == 0 && bytes.startsWith("\xEF\xBB\xBF"))
            m_start = m_scan = 3;
        m_bytes += bytes;
        m_read += bytes.size();
    }

    // The bytes appended so far.
    qint64 read() const { return m_read; }
    // The bytes the items given so far took.
    qint64 consumed() const { return m_consumed + m_start; }

    // The next item; nothing when the bytes so far end before it does. With
    // `last` (the file has no more bytes) an item the end cuts short is whole.
    std::optional<QString> next(bool last)
    {
        const QByteArrayView bytes(m_bytes);
        const qsizetype size = bytes.size();
        if (m_start >= size)
            return std::nullopt;
        if (m_step == Step::Blanks) {
            while (m_scan < size && isBlank(bytes[m_scan]))
                ++m_scan;
            if (m_scan == size && !last)
                return std::nullopt;
            m_quoted = m_scan < size && bytes[m_scan] == '"';
            if (m_quoted)
                ++m_scan;
            m_content = m_scan;
            m_step = m_quoted ? Step::Quoted : Step::ToDelimiter;
        }
        if (m_step == Step::Quoted) {
            while (m_scan < size && bytes[m_scan] != '"' && !isLineEnd(bytes[m_scan]))
                ++m_scan;
            if (m_scan == size && !last)
                return std::nullopt;
            m_contentEnd = m_scan;
            m_step = Step::ToDelimiter;
        }
        while (m_scan < size && bytes[m_scan] != ',' && !isLineEnd(bytes[m_scan]))
            ++m_scan;
        // A CR last of the bytes may be the first half of a CR LF.
        const bool open = m_scan == size || (bytes[m_scan] == '\r' && m_scan + 1 == size);
        if (open && !last)
            return std::nullopt;
        QByteArrayView item =
            bytes.sliced(m_content, (m_quoted ? m_contentEnd : m_scan) - m_content);
        if (!m_quoted) {
            while (!item.isEmpty() && isBlank(item.back()))
                item.chop(1);
        }
        if (m_scan < size)
            m_scan += bytes.sliced(m_scan).startsWith("\r\n") ? 2 : 1;
        m_start = m_scan;
        m_step = Step::Blanks;
        return Charsets::decodeOutsideText(item);
    }

private:
    enum class Step { Blanks, Quoted, ToDelimiter };

    static bool isBlank(char c) { return c == ' ' || c == '\t'; }
    static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

    QByteArray m_bytes;
    qint64 m_read = 0;
    qint64 m_consumed = 0; // the bytes before m_bytes
    // The item being read: where it starts, how far it is read, and where
    // its text starts and, when quoted, ends.
    qsizetype m_start = 0;
    qsizetype m_scan = 0;
    qsizetype m_content = 0;
    qsizetype m_contentEnd = 0;
    bool m_quoted = false;
    Step m_step = Step::Blanks;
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
    ListItemReader reader;
    for (bool full = false, end = false; !full && !end;) {
        const QByteArray block = file.read(kListBlock);
        end = block.isEmpty();
        reader.append(block);
        // A file that ended short of its size was cut: its last item may be
        // part of one.
        const bool last = end && reader.read() >= length;
        while (!full) {
            const std::optional<QString> item = reader.next(last);
            if (!item)
                break;
            full = lstControl->count() > kMaxListEntries;
            if (!full) {
                lstControl->addItem(*item);
                m_form->ProgressBar1->setValue(progressValue(reader.consumed()));
            }
        }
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
