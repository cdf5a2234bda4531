#include "ReceiveRuleHost.h"

#include "ListSubscriptions.h"
#include "Subscriptions.h"

void ReceiveRuleHost::SubscribeToList(const QString &listFile, const QString &text)
{
    ListSubscriptions::SubscribeToList(listFile, text);
}

void ReceiveRuleHost::RemoveAddress(const QString &listFile, const QString &address)
{
    ListSubscriptions::RemoveAddress(listFile, address);
}

void ReceiveRuleHost::SubscribeToDB(const QString &location, const QString &address,
                                    qint16 subscribeType)
{
    Subscriptions::SubscribeToDB(location, address, subscribeType);
}
