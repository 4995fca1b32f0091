#pragma once

#include <QAccessible>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class QAccessibleInterface;

// Stands on the accessibility bus in front of Qt's own bridge, which answers every call to the
// window's accessible objects, and lets a call through only when the bridge is known to answer it
// safely: on an object the window shows (not one that another wraps), on an interface the object
// offers, a member AT-SPI defines for it (AtspiCalls) with its own signature, and values within
// what the object holds (BusGuardChecks). Any program on the desktop may call with anything, and
// the bridge trusts what it is sent (QtBridgeFaults); the guard answers everything else itself,
// at once, with the error a client expects.
//
// The guard takes the bridge's place once Qt has put it on the bus (when assistive technology
// becomes active) and gives it back when the guard goes.
class AccessibleBusGuard : public QDBusVirtualObject, private QAccessible::ActivationObserver {
    Q_OBJECT

public:
    explicit AccessibleBusGuard(QObject *parent);
    ~AccessibleBusGuard() override;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

    // Whether the guard stands in front of the bridge now.
    bool isInFront() const;

private:
    void accessibilityActiveChanged(bool active) override;
    void standInFront();
    // The guard's own answer to the message, or none where the bridge is to answer it.
    std::optional<QDBusMessage> ownReply(
        const QDBusMessage &message, const QDBusConnection &connection);
    // What the bridge answers to a call without arguments on the message's object, asked over
    // the connection's own loop; none where it gives no single value.
    std::optional<QVariant> askBridge(const QDBusMessage &message, const QString &interface,
        const QString &member, const QList<QVariant> &arguments, const QDBusConnection &connection);
    // The interfaces the object at the message's path offers.
    QStringList offeredInterfaces(const QDBusMessage &message, const QDBusConnection &connection);

    // While the guard asks the bridge itself.
    bool askingBridge = false;
    QPointer<QDBusVirtualObject> bridge;
};
