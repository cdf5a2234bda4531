#pragma once

#include "AccountForm.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>

#include <initializer_list>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;
class clsCatalog;

// The boxes that the account property sheet and the account wizard share,
// under their common names; each window lays them out with its own labels
// and limits. Shows an AccountFormState and reads one back.
class AccountFields : public QObject
{
    Q_OBJECT

public:
    explicit AccountFields(QWidget *parent);

    void show(const AccountFormState &state);
    AccountFormState state() const;

    void showRules(const QList<AccountRuleRow> &rows);
    QList<AccountRuleRow> rules() const;
    // The selected row's rule id, or nothing.
    std::optional<qint32> selectedRuleId() const;
    void renameSelectedRule(const QString &name);
    void addRule(const AccountRuleRow &row);

    // Limits typing in the text boxes as both windows do; the wizard also
    // limits the SMTP port.
    void limitTyping(bool smtpPort);
    // Puts the list the user picks for subscriptions into its box.
    void pickSubscribeList(QWidget *owner, const QSharedPointer<clsCatalog> &catalog);

    // A label for a box, linked to it for screen readers.
    static QLabel *label(const QString &text, QWidget *buddy);
    static QLabel *heading(const QString &text, QWidget *parent);
    // Widgets side by side, then space.
    static QHBoxLayout *row(std::initializer_list<QWidget *> widgets);

    QLineEdit *txtName;
    QLineEdit *txtUserName;
    QLineEdit *txtUserOrganization;
    QLineEdit *txtUserEmail;
    QLineEdit *txtReplyEmail;
    QLineEdit *txtPOPServer;
    QLineEdit *txtPOPPort;
    QLineEdit *txtSMTPServer;
    QLineEdit *txtSMTPPort;
    QLineEdit *txtPOPUserName;
    QLineEdit *txtPOPPassword;
    QCheckBox *chkAuthentication;
    QLineEdit *txtAuthUserName;
    QLineEdit *txtAuthPassword;
    QLineEdit *txtTimeOut;
    QCheckBox *chkCheckMail;
    QLineEdit *txtMinutes;
    QLineEdit *txtGetNumberMsg;
    QLineEdit *txtSubscribeList;
    QCheckBox *chkDeleteSubscribe;
    QCheckBox *chkTwiceOnly;
    QLineEdit *txtTimeIdle;
    QLineEdit *txtSendGroup;
    QListWidget *lvwRules;

Q_SIGNALS:
    // A box, a tick or a rule's tick changed after loading.
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *textBox(QWidget *parent, const char *name);
    QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption);

    bool m_loading = false;
};
