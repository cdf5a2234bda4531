#pragma once

#include "clsAccount.h"

#include <QSharedPointer>

#include <functional>

class QWidget;
class clsCatalog;

// The account wizard for a new account, for the windows that offer one
// beside their account list (campaign, rule, receive and subscribe
// wizards), which build before the account windows. Set at start-up; it
// gives the stored account, or null when the user cancelled.
namespace NewAccountWizard {

using Opener =
    std::function<clsAccountPtr(QWidget *owner, const QSharedPointer<clsCatalog> &catalog)>;

inline Opener &opener()
{
    static Opener instance;
    return instance;
}

} // namespace NewAccountWizard
