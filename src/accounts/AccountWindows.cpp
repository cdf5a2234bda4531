/*
 * Opens the account property sheet or the account wizard modally and hands back what the user
 * stored. Each window is built on the stack, given the catalog and the account, run with exec(),
 * and then asked whether it was cancelled.
 */
#include "AccountWindows.h"

#include "frmAccountWizard.h"
#include "frmMailAccount.h"

namespace AccountWindows {

void NewAccount(QWidget *owner, const QSharedPointer<clsCatalog> &catalog, bool wizardMode)
{
    if (wizardMode)
        AccountWizard(owner, catalog, nullptr, 2);
    else
        MailAccount(owner, catalog, clsAccountPtr::create());
}

clsAccountPtr MailAccount(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                          const clsAccountPtr &account)
{
    frmMailAccount sheet(owner);
    sheet.setCatalog(catalog);
    sheet.setObject(account);
    sheet.exec();
    // A cancelled window gives null. Otherwise the window's own object is returned, which for the
    // wizard is the account returned by the save and not necessarily the pointer passed in.
    return sheet.Cancelled() ? nullptr : sheet.Object();
}

clsAccountPtr AccountWizard(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                            const clsAccountPtr &account, qint16 startFrame)
{
    frmAccountWizard wizard(owner);
    wizard.setCatalog(catalog);
    // A given account makes the wizard edit it from page 2, so startFrame is used only when no
    // account is passed.
    if (account)
        wizard.setObject(account);
    else
        wizard.setStartFrame(startFrame);
    wizard.exec();
    return wizard.Cancelled() ? nullptr : wizard.Object();
}

} // namespace AccountWindows
