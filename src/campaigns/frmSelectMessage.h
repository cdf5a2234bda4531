#pragma once

#include "clsTemplate.h"

#include <QDialog>
#include <QSharedPointer>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class clsCatalog;

using clsCatalogPtr = QSharedPointer<clsCatalog>;

// "Select message": the modal picker of a campaign's body, either a stored
// message draft or any message file. The caller sets Catalog (and, from the
// campaign editor, MessageMode), shows it, reads Cancelled, then MailingList
// (the file's path) and Subject (the draft's subject, empty for a file), and
// deletes it; OK, Cancel and the close box only hide it. Loading the file is
// the caller's work (MessagePicker::BodyTypeOf tells HTML from text).
class frmSelectMessage : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectMessage(QWidget *parent = nullptr);

    clsCatalogPtr Catalog() const { return m_catalog; }
    // Also fills the draft list from the catalog.
    void setCatalog(const clsCatalogPtr &catalog);
    // 1 HTML, 2 plain text: the filter Browse starts on.
    qint32 MessageMode() const { return m_messageMode; }
    void setMessageMode(qint32 mode) { m_messageMode = mode; }
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    QString MailingList() const { return m_mailingList; }
    QString Subject() const { return m_subject; }

    struct Choice
    {
        QString MailingList;
        QString Subject;
    };
    // Shows the picker modally over owner: the chosen file and subject, or
    // nothing when the user cancelled. messageMode 0 leaves it unset.
    static std::optional<Choice> Choose(QWidget *owner, const clsCatalogPtr &catalog,
                                        qint32 messageMode = 0);

    void cmdOK_Click();
    void cmdBrowse_Click();
    void reject() override;

    QRadioButton *optSelectMessage_0 = nullptr;
    QTreeWidget *lvwMessage = nullptr;
    QRadioButton *optSelectMessage_1 = nullptr;
    QLineEdit *txtFileLocation = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void FillList(const TemplateCollection &drafts);
    void EnableByOption();

    clsCatalogPtr m_catalog;
    qint32 m_messageMode = 0;
    bool m_cancelled = true;
    QString m_mailingList;
    QString m_subject;
};
