#include "MailingListLoader.h"

#include "MailingListModel.h"

#include <QElapsedTimer>
#include <QTimer>

#include <limits>

namespace {

// Long enough to read many thousands of lines at once, short enough that
// the window never seems to hang.
constexpr qint64 kSliceMs = 20;
// The first slice shows a screenful of rows at once, however long the list.
constexpr qsizetype kFirstSliceLines = 500;

QByteArrayView withoutBlanks(QByteArrayView line)
{
    while (!line.isEmpty() && line.front() == ' ')
        line = line.sliced(1);
    while (!line.isEmpty() && line.back() == ' ')
        line.chop(1);
    return line;
}

} // namespace

MailingListLoader::MailingListLoader(MailingListModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{}

bool MailingListLoader::start(const QString &path, QString *error)
{
    cancel();
    QByteArray first;
    if (!m_reader.open(path) || (!m_reader.readLine(first) && !m_reader.errorString().isEmpty())) {
        *error = m_reader.errorString();
        m_reader.close();
        return false;
    }
    const QString line = MailingListFile::DecodeLine(first);
    if (line.isEmpty()) {
        m_model->reset({QString()}, m_reader.size());
    } else if (MailingListFile::HasHeaderFirstField(line)) {
        m_model->reset(MailingListFile::SplitFields(line), m_reader.size());
    } else {
        const qsizetype columns = MailingListFile::SplitFields(line).size();
        m_model->reset(MailingListFile::FieldColumnNames(columns), m_reader.size());
        m_model->appendStored([&](MailingListRows &rows) { rows.appendStored(first); });
    }
    m_model->rows().setSourceFile(m_reader.snapshot());
    Q_EMIT progress(m_reader.position(), m_reader.size());
    m_firstSlice = true;
    QTimer::singleShot(0, this, &MailingListLoader::readSlice);
    return true;
}

void MailingListLoader::cancel()
{
    m_reader.close();
}

void MailingListLoader::readSlice()
{
    if (!m_reader.isOpen())
        return;
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    const bool firstSlice = m_firstSlice;
    const qsizetype maxLines =
        firstSlice ? kFirstSliceLines : std::numeric_limits<qsizetype>::max();
    m_firstSlice = false;
    // The lines go straight into the rows, without a copy of their own.
    m_model->appendStored([&](MailingListRows &rows) {
        QByteArrayView line;
        for (qsizetype count = 0; count < maxLines && clock.elapsed() < kSliceMs;) {
            const qint64 start = m_reader.position();
            if (!(more = m_reader.readLine(line)))
                break;
            if (line.isEmpty())
                continue;
            // The file holds the line as it is kept when nothing was trimmed
            // from it and it ends in CR LF.
            const QByteArrayView kept = withoutBlanks(line);
            const bool asInFile =
                kept.size() == line.size() && m_reader.position() - start == line.size() + 2;
            rows.appendStored(kept, asInFile ? start : -1);
            ++count;
        }
        // The rows of the whole file, as far as the first lines tell, get
        // their room at once: growing it step by step would hold the old
        // rows and the new ones at the same time.
        if (firstSlice && more && m_reader.position() > 0)
            rows.reserveRows(
                qsizetype(double(rows.rowCount()) * m_reader.size() / m_reader.position() * 1.05)
                + 1024);
    });
    Q_EMIT progress(m_reader.position(), m_reader.size());
    if (more) {
        QTimer::singleShot(0, this, &MailingListLoader::readSlice);
        return;
    }
    const QString error = m_reader.errorString();
    m_reader.close();
    Q_EMIT finished(error.isEmpty(), error);
}
