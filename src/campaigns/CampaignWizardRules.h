#pragma once

#include "clsMail.h"

#include <QDateTime>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

class clsCatalog;

// The campaign wizard's work without its window: the step numbering, the
// page checks in order with their messages, and the copying of the pages
// into the campaign and back.
namespace CampaignWizardRules {

inline constexpr int PageCount = 9;

// The step number a page shows: new-campaign mode (startFrame 2) has no
// step for page 1.
int DisplayedStep(int page, int startFrame);
QString Caption(int page, int startFrame);
// The title of a page; page 9 by whether "Send Now" is chosen.
QString PageTitle(int page, bool sendNow);

// What the pages hold.
struct Pages
{
    // Page 2: 1 existing list, 2 new list, 3 single address.
    int recipientOption = 1;
    QString existingList;
    QString newList;
    QString singleAddress;
    // Page 3: a new message (1 blank, 2 a draft or file, 3 a default
    // template), or the campaign's own body.
    bool newMessage = true;
    int newMessageKind = 1;
    // Page 4
    bool tracking = false;
    // Page 5
    QString subject;
    QStringList attachments; // full paths in list order
    int priority = 2;        // 1 high, 2 normal, 3 low
    bool requestRead = false;
    // Page 6: the selected account's name; empty when none is selected.
    QString account;
    int accountRows = 0;
    // Page 7
    bool sendAll = true;
    bool rangeEnabled = true;
    QString from;
    QString to;
    bool applyFilter = false;
    int fieldIndex = -1;
    QStringList fields;
    QString value;
    bool bcc = false;
    QString displayAddr;
    // Page 8: 1 now, 2 at a time, 3 by a send rule, 4 draft.
    int sendTime = 1;
    QDateTime sendAt;
    qint32 sendRuleId = 0; // the selected rule; 0 when none is selected
};

enum class Focus {
    None,
    cmdExistMailingList,
    txtExistMailingList,
    txtNewmailingList,
    txtSingleAddress,
    txtSubject,
    txtSendNumStart,
    txtSendNumEnd,
    cboColumnName,
    txtValue,
    txtDisplyAddr,
    dtSentTime,
    lstsendRule,
};

// One refusal of a page check.
struct Finding
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::Warning;
    Focus focus = Focus::None;
    bool productTitle = false; // titled "Vevivade", else with the caption
    bool showOptions = false;  // the options frame of page 7 is shown
};

// The checks of pages 2 and 4 to 9 (pages 1 and 3 ask questions, which the
// window asks): the first refusal, or nothing.
std::optional<Finding> Check(int page, const Pages &pages, qint16 recipientType,
                             const QDateTime &now);

// The questions and messages of pages 1 and 3.
QString NoCampaignQuestion();
QString NoCampaignMessage();
QString SelectCampaignMessage();
QString LoseContentQuestion();

// The recipient text of the chosen page-2 option, as it is stored.
QString RecipientOf(const Pages &pages);
// The send range of page 7: "1-" or "from-to".
QString SendRangeOf(const Pages &pages);

// The pages a stored campaign fills (every field but the filter, which is
// restored once the field list is built); pages keeps what the campaign
// leaves open.
void Fill(const clsMail &mail, Pages &pages);
// Writes the pages into the campaign (the recipient, the body and the
// counts stay as they are).
void Copy(const Pages &pages, const QDateTime &now, clsMail &mail);

// The resume question of a campaign sent in part.
QString ResumeQuestion(qint32 sentCount);

// Stores the campaign (added when its id is 0): the message to show when
// that failed, or nothing.
struct StoreFailure
{
    QMessageBox::Icon icon;
    QString message;
};
std::optional<StoreFailure> Store(clsCatalog &catalog, clsMailPtr &mail);

// A body file chosen on page 3 read into the campaign by its extension.
// False (and the campaign unchanged) when the file is gone.
bool LoadBody(const QString &path, clsMail &mail);

} // namespace CampaignWizardRules
