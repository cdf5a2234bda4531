#pragma once

#include "clsAccount.h"

#include <QSharedPointer>

class QTreeWidget;
class QWidget;
class clsCatalog;

// The account list of the rule wizards (lvwAccounts): a tick box per
// account, its name and address, the key "Account_ID=" and its id. Ticks
// the program sets raise no signal, so only the user's reach the window.
namespace RuleAccountList {

QTreeWidget *create(QWidget *parent);
// One row per account of the wizards' kind, in the catalog's order.
void fill(QTreeWidget *list, clsCatalog &catalog);
// Ticks exactly the rows of the accounts given.
void tick(QTreeWidget *list, const AccountCollection &accounts);
bool anyTicked(const QTreeWidget *list);
// The stored accounts of the ticked rows in list order; rows without an
// account are passed over.
AccountCollection ticked(const QTreeWidget *list, clsCatalog &catalog);

// Whether a new account can be made here (the account wizard is there).
bool canAddNew();
// Makes a new account in the account wizard and adds its row, ticked,
// selected and focused. False when the user cancelled.
bool addNew(QWidget *owner, QTreeWidget *list, const QSharedPointer<clsCatalog> &catalog);

} // namespace RuleAccountList
