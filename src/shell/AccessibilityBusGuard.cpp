/*
 * Puts a guard object in front of the accessibility bridge's D-Bus adaptor. Install registers an
 * activation observer, and when accessibility turns on, Guard runs one event-loop turn later.
 * Guard finds the object registered at the accessible path on the bridge's connection, unregisters
 * it and registers the guard in its place. The guard answers the Properties calls that Refusal
 * rejects with an error reply, and passes every other call and each introspection to the adaptor
 * it holds.
 */
#include "AccessibilityBusGuard.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

namespace {

// Where the bridge keeps its connection and its objects.
const QString BridgeConnection = QStringLiteral("a11y");
const QString AccessiblePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The bridge registers its adaptor right after it turns accessibility on,
// so the guard follows one turn of the event loop later.
class ActivationWatch final : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &AccessibilityBusGuard::Guard,
                                      Qt::QueuedConnection);
    }
};

} // namespace

void AccessibilityBusGuard::Install()
{
    // The observer is static, so it outlives Install; when accessibility is already active the
    // watch is called at once instead of waiting for a change.
    static ActivationWatch watch;
    QAccessible::installActivationObserver(&watch);
    if (QAccessible::isActive())
        watch.accessibilityActiveChanged(true);
}

void AccessibilityBusGuard::Guard()
{
    QDBusConnection bus(BridgeConnection);
    if (!bus.isConnected())
        return;
    auto *adaptor = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(AccessiblePath));
    // Leaves the bus alone when no adaptor is there or a guard already stands at the path, so
    // repeated activations never stack guards.
    if (!adaptor || qobject_cast<AccessibilityBusGuard *>(adaptor))
        return;
    bus.unregisterObject(AccessiblePath, QDBusConnection::UnregisterTree);
    // It lives as long as the adaptor it guards.
    auto *guard = new AccessibilityBusGuard(adaptor);
    // If the guard cannot be registered, it is deleted and the original adaptor is put back at the
    // path.
    if (!bus.registerVirtualObject(AccessiblePath, guard, QDBusConnection::SubPath)) {
        delete guard;
        bus.registerVirtualObject(AccessiblePath, adaptor, QDBusConnection::SubPath);
    }
}

std::optional<QDBusError> AccessibilityBusGuard::Refusal(const QDBusMessage &message)
{
    if (message.interface() != PropertiesInterface)
        return std::nullopt;
    const QString member = message.member();
    const qsizetype arguments = message.arguments().size();
    // GetAll is refused whatever its arguments. Get needs two arguments, interface and property,
    // and Set needs a third for the value, so a Get naming only the interface gets InvalidArgs.
    if (member == QLatin1String("GetAll"))
        return QDBusError(QDBusError::NotSupported,
                          QStringLiteral("Ask for each property with Get."));
    if ((member == QLatin1String("Get") && arguments < 2)
        || (member == QLatin1String("Set") && arguments < 3))
        return QDBusError(QDBusError::InvalidArgs,
                          QStringLiteral("The interface and the property must be named."));
    return std::nullopt;
}

AccessibilityBusGuard::AccessibilityBusGuard(QDBusVirtualObject *adaptor)
    : QDBusVirtualObject(adaptor)
    , m_adaptor(adaptor)
{}

QString AccessibilityBusGuard::introspect(const QString &path) const
{
    return m_adaptor ? m_adaptor->introspect(path) : QString();
}

bool AccessibilityBusGuard::handleMessage(const QDBusMessage &message,
                                          const QDBusConnection &connection)
{
    if (const std::optional<QDBusError> refusal = Refusal(message)) {
        connection.send(message.createErrorReply(*refusal));
        return true;
    }
    // The adaptor is held in a QPointer, so once it is gone the guard introspects to an empty
    // string and reports calls as unhandled.
    return m_adaptor && m_adaptor->handleMessage(message, connection);
}
