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
        m_model->appendStored({first});
    }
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
    QByteArrayList lines;
    QByteArray line;
    bool more = true;
    const qsizetype maxLines =
        m_firstSlice ? kFirstSliceLines : std::numeric_limits<qsizetype>::max();
    m_firstSlice = false;
    while (clock.elapsed() < kSliceMs && lines.size() < maxLines
           && (more = m_reader.readLine(line))) {
        if (line.isEmpty())
            continue;
        const QByteArrayView record = withoutBlanks(line);
        lines << (record.size() == line.size() ? line : record.toByteArray());
    }
    m_model->appendStored(lines);
    Q_EMIT progress(m_reader.position(), m_reader.size());
    if (more) {
        QTimer::singleShot(0, this, &MailingListLoader::readSlice);
        return;
    }
    const QString error = m_reader.errorString();
    m_reader.close();
    Q_EMIT finished(error.isEmpty(), error);
}
