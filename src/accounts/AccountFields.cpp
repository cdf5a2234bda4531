/*
 * Creates the boxes, ticks and rules list that both account windows use, as children of the window
 * passed in, and moves an AccountFormState and a list of AccountRuleRow values into and out of
 * them. Each box and tick is connected so that a change emits edited(). Ticking a rule in the list
 * also emits edited(). While m_loading is raised, none of these changes emit anything. show,
 * addRule and renameSelectedRule raise the flag with std::exchange and then restore its old value,
 * so addRule can run inside showRules without lowering the flag that showRules set.
 */
#include "AccountFields.h"

#include "AccountWindowHooks.h"
#include "DialogParts.h"
#include "TypingLimit.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <utility>

namespace {
// Each list item keeps its rule id under this role, so renaming an item never changes its id;
// rules() and selectedRuleId() read the id back with toInt().
constexpr int kRuleIdRole = Qt::UserRole;
} // namespace

AccountFields::AccountFields(QWidget *parent)
    : QObject(parent)
{
    // Each object name matches its member name; an AccountCheckFailure names the box to focus by
    // this object name, for example "txtName".
    txtName = textBox(parent, "txtName");
    txtUserName = textBox(parent, "txtUserName");
    txtUserOrganization = textBox(parent, "txtUserOrganization");
    txtUserEmail = textBox(parent, "txtUserEmail");
    txtReplyEmail = textBox(parent, "txtReplyEmail");
    txtPOPServer = textBox(parent, "txtPOPServer");
    txtPOPPort = textBox(parent, "txtPOPPort");
    txtSMTPServer = textBox(parent, "txtSMTPServer");
    txtSMTPPort = textBox(parent, "txtSMTPPort");
    txtPOPUserName = textBox(parent, "txtPOPUserName");
    txtPOPPassword = textBox(parent, "txtPOPPassword");
    chkAuthentication = checkBox(parent, "chkAuthentication", QString());
    txtAuthUserName = textBox(parent, "txtAuthUserName");
    txtAuthPassword = textBox(parent, "txtAuthPassword");
    txtTimeOut = textBox(parent, "txtTimeOut");
    chkCheckMail =
        checkBox(parent, "chkCheckMail", QStringLiteral("Check for new messages every "));
    txtMinutes = textBox(parent, "txtMinutes");
    txtGetNumberMsg = textBox(parent, "txtGetNumberMsg");
    txtSubscribeList = textBox(parent, "txtSubscribeList");
    chkDeleteSubscribe = checkBox(
        parent, "chkDeleteSubscribe",
        QStringLiteral("Delete the message from mail server after subscribe or unsubscribe"));
    chkTwiceOnly = checkBox(parent, "chkTwiceOnly",
                            QStringLiteral("Only remove a bounced back email address if it has "
                                           "been bounced back twice."));
    txtTimeIdle = textBox(parent, "txtTimeIdle");
    txtSendGroup = textBox(parent, "txtSendGroup");

    // The passwords are selected whole when they get the focus.
    for (QLineEdit *password : {txtPOPPassword, txtAuthPassword}) {
        password->setEchoMode(QLineEdit::Password);
        // Only these two line edits get the filter, which is what lets eventFilter cast the
        // watched object to QLineEdit without checking its type.
        password->installEventFilter(this);
    }

    lvwRules = new QListWidget(parent);
    lvwRules->setObjectName(QStringLiteral("lvwRules"));
    // itemChanged also fires when code sets an item's text, data or check state; addRule and
    // renameSelectedRule raise m_loading, so only a tick the user makes reaches edited().
    connect(lvwRules, &QListWidget::itemChanged, this, [this] {
        if (!m_loading)
            Q_EMIT edited();
    });
}

// textChanged fires for setText from code as well as for typing, which is why the flag is tested
// inside the slot and not at connect time.
QLineEdit *AccountFields::textBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    connect(box, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            Q_EMIT edited();
    });
    return box;
}

QCheckBox *AccountFields::checkBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    // toggled fires only when the tick actually changes, so a setChecked from show with the same
    // value emits nothing in any case.
    connect(box, &QCheckBox::toggled, this, [this] {
        if (!m_loading)
            Q_EMIT edited();
    });
    return box;
}

QLabel *AccountFields::label(const QString &text, QWidget *buddy)
{
    return DialogParts::buddyLabel(text, buddy, buddy->parentWidget());
}

QLabel *AccountFields::heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QHBoxLayout *AccountFields::row(std::initializer_list<QWidget *> widgets)
{
    return DialogParts::fieldRow(widgets);
}

// txtMinutes, txtGetNumberMsg, txtTimeIdle and txtSendGroup get no limit here, and txtSMTPPort
// gets one only when smtpPort is true, for example limitTyping(false) leaves it open.
void AccountFields::limitTyping(bool smtpPort)
{
    // Limits apply to typing only, so a longer stored value is kept whole.
    const std::pair<QLineEdit *, int> limits[] = {
        {txtName, 100},       {txtUserName, 100},     {txtUserOrganization, 100},
        {txtUserEmail, 150},  {txtReplyEmail, 150},   {txtPOPServer, 100},
        {txtPOPPort, 5},      {txtSMTPServer, 100},   {txtPOPUserName, 100},
        {txtPOPPassword, 20}, {txtAuthUserName, 100}, {txtAuthPassword, 20},
        {txtTimeOut, 3},      {txtSubscribeList, 200}};
    for (const auto &[box, limit] : limits)
        TypingLimit::apply(box, limit);
    if (smtpPort)
        TypingLimit::apply(txtSMTPPort, 5);
}

// With no hook set, nothing happens; an empty result leaves the box unchanged; a picked location
// is trimmed first, and because m_loading is down, setting it emits edited().
void AccountFields::pickSubscribeList(QWidget *owner, const QSharedPointer<clsCatalog> &catalog)
{
    const auto &pick = AccountWindowHooks::instance().SelectSubscribeList;
    if (!pick)
        return;
    if (const std::optional<QString> location = pick(owner, catalog))
        txtSubscribeList->setText(location->trimmed());
}

bool AccountFields::eventFilter(QObject *watched, QEvent *event)
{
    // The event is always passed on afterwards, so the box still takes the focus normally.
    if (event->type() == QEvent::FocusIn) {
        auto *box = static_cast<QLineEdit *>(watched);
        // After the focus change, which would place the cursor itself.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return QObject::eventFilter(watched, event);
}

void AccountFields::show(const AccountFormState &state)
{
    // Every setter below would otherwise emit edited(); the old flag value is restored at the end
    // rather than cleared.
    const bool loading = std::exchange(m_loading, true);
    txtName->setText(state.Name);
    txtUserName->setText(state.UserName);
    txtUserOrganization->setText(state.UserOrganization);
    txtUserEmail->setText(state.UserEmail);
    txtReplyEmail->setText(state.ReplyEmail);
    txtPOPServer->setText(state.POPServer);
    txtPOPPort->setText(state.POPPort);
    txtSMTPServer->setText(state.SMTPServer);
    txtSMTPPort->setText(state.SMTPPort);
    txtPOPUserName->setText(state.POPUserName);
    txtPOPPassword->setText(state.POPPassword);
    chkAuthentication->setChecked(state.Authentication);
    txtAuthUserName->setText(state.AuthUserName);
    txtAuthPassword->setText(state.AuthPassword);
    txtTimeOut->setText(state.TimeOut);
    chkCheckMail->setChecked(state.CheckMail);
    txtMinutes->setText(state.Minutes);
    txtGetNumberMsg->setText(state.GetNumberMsg);
    txtSubscribeList->setText(state.SubscribeList);
    chkDeleteSubscribe->setChecked(state.DeleteSubscribe);
    chkTwiceOnly->setChecked(state.TwiceOnly);
    txtTimeIdle->setText(state.TimeIdle);
    txtSendGroup->setText(state.SendGroup);
    m_loading = loading;
}

// SSL is not held by any box here and keeps its default of false.
AccountFormState AccountFields::state() const
{
    AccountFormState state;
    state.Name = txtName->text();
    state.UserName = txtUserName->text();
    state.UserOrganization = txtUserOrganization->text();
    state.UserEmail = txtUserEmail->text();
    state.ReplyEmail = txtReplyEmail->text();
    state.POPServer = txtPOPServer->text();
    state.POPPort = txtPOPPort->text();
    state.SMTPServer = txtSMTPServer->text();
    state.SMTPPort = txtSMTPPort->text();
    state.POPUserName = txtPOPUserName->text();
    state.POPPassword = txtPOPPassword->text();
    state.Authentication = chkAuthentication->isChecked();
    state.AuthUserName = txtAuthUserName->text();
    state.AuthPassword = txtAuthPassword->text();
    state.TimeOut = txtTimeOut->text();
    state.CheckMail = chkCheckMail->isChecked();
    state.Minutes = txtMinutes->text();
    state.GetNumberMsg = txtGetNumberMsg->text();
    state.SubscribeList = txtSubscribeList->text();
    state.DeleteSubscribe = chkDeleteSubscribe->isChecked();
    state.TwiceOnly = chkTwiceOnly->isChecked();
    state.TimeIdle = txtTimeIdle->text();
    state.SendGroup = txtSendGroup->text();
    return state;
}

void AccountFields::showRules(const QList<AccountRuleRow> &rows)
{
    // The flag stays raised across the whole rebuild, so no added item emits edited(); the flag
    // ends lowered.
    m_loading = true;
    lvwRules->clear();
    for (const AccountRuleRow &row : rows)
        addRule(row);
    m_loading = false;
}

void AccountFields::addRule(const AccountRuleRow &row)
{
    const bool loading = std::exchange(m_loading, true);
    // Giving the list as parent appends the item at the end, so rows keep the order they were
    // given in.
    auto *item = new QListWidgetItem(row.name, lvwRules);
    item->setData(kRuleIdRole, row.id);
    // Without ItemIsUserCheckable the user could not tick the rule; setCheckState then shows the
    // box in the given state.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
    m_loading = loading;
}

// Rows come back in list order, and only a fully Checked item counts as ticked.
QList<AccountRuleRow> AccountFields::rules() const
{
    QList<AccountRuleRow> rows;
    for (int i = 0; i < lvwRules->count(); ++i) {
        const QListWidgetItem *item = lvwRules->item(i);
        rows.append(
            {item->data(kRuleIdRole).toInt(), item->text(), item->checkState() == Qt::Checked});
    }
    return rows;
}

// Returns nothing when no row is current, for example on an empty list.
std::optional<qint32> AccountFields::selectedRuleId() const
{
    const QListWidgetItem *item = lvwRules->currentItem();
    if (!item)
        return std::nullopt;
    return item->data(kRuleIdRole).toInt();
}

// Does nothing when no row is current; a rename never emits edited().
void AccountFields::renameSelectedRule(const QString &name)
{
    if (QListWidgetItem *item = lvwRules->currentItem()) {
        const bool loading = std::exchange(m_loading, true);
        item->setText(name);
        m_loading = loading;
    }
}
