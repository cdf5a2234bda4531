#pragma once

#include <QObject>
#include <QString>

// One probe of the address validator: checks one address at a time and
// reports exactly one OnTestEmailAddr per GetEmailServer. lRet is 0 valid,
// 1 invalid, 2 unconfirmed; sErrorDes the text the grid shows.
class AddressVerifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual qint16 UseFQDN() const = 0;
    virtual void setUseFQDN(qint16 value) = 0;
    // Starts a check; index is not used (the validator passes 1).
    virtual void GetEmailServer(const QString &sEmailAddress, qint32 index = 1) = 0;
    // Abandons a pending exchanger lookup; a result still follows.
    virtual void Cancel() = 0;

Q_SIGNALS:
    void OnTestEmailAddr(qint32 lRet, const QString &sErrorDes, const QString &sEmailAddr,
                         qint32 nKey);
};
