#pragma once

#include "clsSentMailLog.h"

#include <QAbstractTableModel>
#include <QIcon>

// The rows of the campaign-log window's grid: the jobs of "Mail.log"
// (CampForm, 13 columns) or of "sendmail.log" (10 columns), as the grid,
// the detail pane and the report show them. Location passwords are masked
// in every cell.
class CampaignLogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Columns of the campaign grid.
    enum CampColumn {
        CampStartAt,
        CampCompleteAt,
        CampFrom,
        CampSendTo,
        CampSubject,
        CampStatus,
        CampSMTPServer,
        CampPort,
        CampAuthenticate,
        CampAttachment,
        CampSent,
        CampUnsent,
        CampSkip,
        CampColumnCount
    };
    // Columns of the sent-mail grid.
    enum SentColumn {
        SentStartAt,
        SentSendTo,
        SentFrom,
        SentSubject,
        SentStatus,
        SentSMTPServer,
        SentPort,
        SentAuthenticate,
        SentPOP,
        SentPOPPort,
        SentColumnCount
    };

    explicit CampaignLogModel(QObject *parent = nullptr);

    // Changes the columns; the rows go.
    void setCampForm(bool campForm);
    bool CampForm() const { return m_campForm; }
    void setRecords(const SentMailLogList &records);
    const clsSentMailLogPtr &record(int row) const { return m_records.at(row); }
    // "Successed" and "Failed", beside the start time.
    void setStatusIcons(const QIcon &successed, const QIcon &failed);

    // The cell as shown.
    QString cell(int row, int column) const;
    // The row's error text as the detail pane shows it.
    QString errorText(int row) const;
    int statusColumn() const { return m_campForm ? int(CampStatus) : int(SentStatus); }
    int subjectColumn() const { return m_campForm ? int(CampSubject) : int(SentSubject); }

    // "Completed" without an error, else "Failed".
    static QString Status(const clsSentMailLog &record);
    // "Yes" for a number other than 0, else "No".
    static QString AuthenticateText(const QString &flag);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString rawCell(const clsSentMailLog &record, int column) const;

    bool m_campForm = true;
    SentMailLogList m_records;
    QIcon m_successed;
    QIcon m_failed;
};
