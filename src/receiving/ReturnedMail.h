#pragma once

#include <QString>
#include <QStringList>

// Recognises returned mail (delivery failure reports) and finds the
// recipient address that failed, from fixed phrase tables matched as
// substrings in any letter case.
namespace ReturnedMail {

// The row status texts of a received message.
inline const QString StatusMailboxFull = QStringLiteral("Mailbox full");
inline const QString StatusReturned = QStringLiteral("Returned mail");

// Phrases in a body that make it a full-mailbox report.
const QStringList &MailboxFullPhrases();
// Subject phrases of returned mail. A request to be removed ("remove me")
// is no returned mail: its sender is the one to unsubscribe, not the
// address quoted in its body.
const QStringList &SubjectPhrases();
// Sender phrases of returned mail.
const QStringList &SenderPhrases();

// True for returned mail. status becomes "Mailbox full" for a full-mailbox
// report (never returned mail, whatever its subject), "Returned mail" for
// returned mail, else empty. CR LF pairs of the body are removed first, so
// words split across a line break do not match.
bool isReturnedMail(const QString &sender, const QString &subject, const QString &body,
                    QString &status);

// The failed address of a returned message, found around the first "@" of
// the part of the body that the first delivery-report marker (in the
// table's order, wherever it stands) points to; the whole body when none is
// present. Empty when there is no "@".
QString getFailedEmailAddress(const QString &body);

} // namespace ReturnedMail
