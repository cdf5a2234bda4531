#pragma once

#include "frmSendMailX.h"

// Whether the loaded send window has the campaign in its queue.
inline bool sendWindowHolds(qint32 campaignId)
{
    frmSendMailX *window = frmSendMailX::loaded();
    if (!window)
        return false;
    for (const SendTaskRow &row : window->queue().state().rows)
        if (row.key == QStringLiteral("Key=") + QString::number(campaignId))
            return true;
    return false;
}
