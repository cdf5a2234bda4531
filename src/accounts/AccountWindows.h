#pragma once

#include "clsAccount.h"

#include <QSharedPointer>

class QWidget;
class clsCatalog;

// The openers of the account windows that start-up puts on the window
// factory.
namespace AccountWindows {

// A new account: the wizard in wizard mode, else the property sheet.
void NewAccount(QWidget *owner, const QSharedPointer<clsCatalog> &catalog, bool wizardMode);
// The property sheet on an account: the stored account, or null.
clsAccountPtr MailAccount(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                          const clsAccountPtr &account);
// The wizard on an account, else for a new one (startFrame 2) or choosing
// one (1): the stored account, or null.
clsAccountPtr AccountWizard(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                            const clsAccountPtr &account, qint16 startFrame);

} // namespace AccountWindows
