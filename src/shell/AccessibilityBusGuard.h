#pragma once

#include <QDBusError>
#include <QDBusVirtualObject>
#include <QPointer>

#include <optional>

// Stands in front of Qt's accessibility adaptor on the accessibility bus.
// Qt 6.4's adaptor reads a property name from every Properties call, so a
// screen reader asking for all properties of an object at once (GetAll,
// which carries only the interface name) crashed the program. The guard
// answers such calls with an error and hands every other call on unchanged.
class AccessibilityBusGuard final : public QDBusVirtualObject
{
    Q_OBJECT

public:
    // Puts a guard in front of the adaptor once the accessibility bridge has
    // registered it: now, or whenever assistive technology turns it on.
    static void Install();
    // Registers a guard in the adaptor's place when the bridge has put one on
    // the bus and no guard stands there yet.
    static void Guard();

    // The error that answers a call the adaptor cannot take; nothing for a
    // call that may pass.
    static std::optional<QDBusError> Refusal(const QDBusMessage &message);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    explicit AccessibilityBusGuard(QDBusVirtualObject *adaptor);

    QPointer<QDBusVirtualObject> m_adaptor;
};
