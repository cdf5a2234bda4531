/*
 * Turns a list of sent-mail log records into a read-only table for Qt views, in one of two column
 * layouts chosen by the campaign flag. Each display or tooltip request goes through rawCell, which
 * picks the record field or derived text for the current layout, and then through MaskPasswords
 * before it is returned. Switching the layout resets the model and drops its rows, so setRecords
 * has to come after setCampForm. Column 0 also carries a success or failure icon, chosen by
 * whether the record has an error.
 */
#include "CampaignLogModel.h"

#include "LocationMasking.h"

namespace {

// Header texts of the campaign layout, in the order of the CampColumn values; the static list is
// built on the first call and shared after that.
const QStringList &campHeaders()
{
    static const QStringList headers = {
        QStringLiteral("Start At"),       QStringLiteral("Completed At"),
        QStringLiteral("From"),           QStringLiteral("Send To"),
        QStringLiteral("Subject"),        QStringLiteral("Status"),
        QStringLiteral("SMTPServer"),     QStringLiteral("SMTPServer Port"),
        QStringLiteral("Authenticate"),   QStringLiteral("Attachment"),
        QStringLiteral("Addresses Sent"), QStringLiteral("Addresses Unsent"),
        QStringLiteral("Addresses Skip")};
    return headers;
}

// Header texts of the sent-mail layout, in the order of the SentColumn values; headerData indexes
// into it by section.
const QStringList &sentHeaders()
{
    static const QStringList headers = {QStringLiteral("Start At"),
                                        QStringLiteral("Send To"),
                                        QStringLiteral("From"),
                                        QStringLiteral("Subject"),
                                        QStringLiteral("Status"),
                                        QStringLiteral("SMTPServer"),
                                        QStringLiteral("SMTPServer Port"),
                                        QStringLiteral("Authenticate"),
                                        QStringLiteral("POP"),
                                        QStringLiteral("POP Port")};
    return headers;
}

} // namespace

CampaignLogModel::CampaignLogModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

void CampaignLogModel::setCampForm(bool campForm)
{
    // A full reset rather than a column change, because the column count and the headers both
    // change and the old rows were loaded for the other layout.
    beginResetModel();
    m_campForm = campForm;
    m_records.clear();
    endResetModel();
}

void CampaignLogModel::setRecords(const SentMailLogList &records)
{
    // The whole list is replaced under one reset, so views ask again for the row count and every
    // cell.
    beginResetModel();
    m_records = records;
    endResetModel();
}

// No change signal is emitted here; views pick up the new icons on their next DecorationRole
// request.
void CampaignLogModel::setStatusIcons(const QIcon &successed, const QIcon &failed)
{
    m_successed = successed;
    m_failed = failed;
}

QString CampaignLogModel::Status(const clsSentMailLog &record)
{
    // Only the error text decides: an empty Error gives "Completed", and any text at all, even
    // spaces, gives "Failed".
    return record.Error.isEmpty() ? QStringLiteral("Completed") : QStringLiteral("Failed");
}

QString CampaignLogModel::AuthenticateText(const QString &flag)
{
    bool number = false;
    const double value = flag.trimmed().toDouble(&number);
    return number && value != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString CampaignLogModel::rawCell(const clsSentMailLog &r, int column) const
{
    // The same enum value names different fields in the two layouts (1 is CompleteAt here and
    // SendTo below), so the branch on m_campForm has to come first.
    if (m_campForm) {
        switch (column) {
        case CampStartAt:
            return r.StartAt;
        case CampCompleteAt:
            return r.CompleteAt;
        case CampFrom:
            return r.From;
        case CampSendTo:
            return r.SendTo;
        case CampSubject:
            return r.Subject;
        case CampStatus:
            return Status(r);
        case CampSMTPServer:
            return r.SMTPServer;
        case CampPort:
            // Port1 is the SMTP port; the POP port is Port2, used in the sent-mail layout.
            return r.Port1;
        case CampAuthenticate:
            return AuthenticateText(r.Authenticate);
        case CampAttachment:
            return r.Attachment;
        case CampSent:
            return r.AddressSent;
        case CampUnsent:
            return r.AddressUnSent;
        case CampSkip:
            return r.AddressSkip;
        // A column outside the layout gives an empty string rather than failing.
        default:
            return {};
        }
    }
    switch (column) {
    case SentStartAt:
        return r.StartAt;
    case SentSendTo:
        return r.SendTo;
    case SentFrom:
        return r.From;
    case SentSubject:
        return r.Subject;
    case SentStatus:
        return Status(r);
    case SentSMTPServer:
        return r.SMTPServer;
    case SentPort:
        return r.Port1;
    case SentAuthenticate:
        return AuthenticateText(r.Authenticate);
    case SentPOP:
        return r.POP;
    case SentPOPPort:
        return r.Port2;
    default:
        return {};
    }
}

QString CampaignLogModel::cell(int row, int column) const
{
    // row must be a valid index of m_records; masking is applied to every column, not only the
    // ones that name a server.
    return modUtility::MaskPasswords(rawCell(*m_records.at(row), column));
}

QString CampaignLogModel::errorText(int row) const
{
    // Masked the same way as the cells, so the detail pane never shows more than the grid does.
    return modUtility::MaskPasswords(m_records.at(row)->Error);
}

int CampaignLogModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_records.size());
}

int CampaignLogModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // 13 columns for the campaign layout and 10 for the sent-mail one, taken from the enums' count
    // values.
    return m_campForm ? int(CampColumnCount) : int(SentColumnCount);
}

QVariant CampaignLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Display and tooltip share the same masked text.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cell(index.row(), index.column());
    // Only column 0, which is Start At in both layouts, gets the status icon.
    if (role == Qt::DecorationRole && index.column() == 0)
        return m_records.at(index.row())->Error.isEmpty() ? m_successed : m_failed;
    return {};
}

QVariant CampaignLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class, which gives row numbers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QStringList &headers = m_campForm ? campHeaders() : sentHeaders();
    // value() returns an empty string for a section outside the list.
    return headers.value(section);
}
