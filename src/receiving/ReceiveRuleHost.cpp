/*
 * Implements the edits a receive window's rule engine may make by handing each call unchanged to
 * ListSubscriptions or Subscriptions, so rules in a receive window change list files and outside
 * tables the same way other callers do.
 */
#include "ReceiveRuleHost.h"

#include "ListSubscriptions.h"
#include "Subscriptions.h"

void ReceiveRuleHost::SubscribeToList(const QString &listFile, const QString &text,
                                      bool unlessListed)
{
    ListSubscriptions::SubscribeToList(listFile, text, unlessListed);
}

void ReceiveRuleHost::RemoveAddress(const QString &listFile, const QString &address)
{
    ListSubscriptions::RemoveAddress(listFile, address);
}

void ReceiveRuleHost::SubscribeToDB(const QString &location, const QString &address,
                                    qint16 subscribeType, bool unlessListed)
{
    Subscriptions::SubscribeToDB(location, address, subscribeType, unlessListed);
}
