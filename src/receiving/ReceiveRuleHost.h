#pragma once

#include "RuleEngineHost.h"

// The list edits a receive window lends its rule engine: list files through
// ListSubscriptions (guarded while a list is being sent), outside tables
// through Subscriptions.
class ReceiveRuleHost final : public RuleEngineHost
{
public:
    void SubscribeToList(const QString &listFile, const QString &text, bool unlessListed) override;
    void RemoveAddress(const QString &listFile, const QString &address) override;
    void SubscribeToDB(const QString &location, const QString &address, qint16 subscribeType,
                       bool unlessListed) override;
};
