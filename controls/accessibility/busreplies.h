#pragma once

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaType>
#include <QString>

class QAccessibleInterface;
class QDBusArgument;

// The answers the guard on the accessibility bus gives itself, in AT-SPI's types.
namespace BusReplies {

// A range of text as AT-SPI's bounded ranges give it.
struct TextRange {
    int start = 0;
    int end = 0;
    QString text;
    QDBusVariant data { QVariant(0) };
};

// An accessible object as AT-SPI names one: the bus name of its program and its path.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

// Where Qt's bridge names an object, with the null object for none.
ObjectReference referenceTo(QAccessibleInterface *accessible);
// The path of an object as Qt's bridge puts it on the bus.
QString pathOf(QAccessibleInterface *accessible);
void registerTypes();

QDBusArgument &operator<<(QDBusArgument &argument, const TextRange &range);
const QDBusArgument &operator>>(const QDBusArgument &argument, TextRange &range);
QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &reference);
const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &reference);

// Where Qt's bridge puts the window's accessible objects, each at its own path below, and the
// name it gives its connection to the accessibility bus.
inline constexpr QLatin1StringView accessiblePath("/org/a11y/atspi/accessible");
inline constexpr QLatin1StringView rootPath("/org/a11y/atspi/accessible/root");
inline constexpr QLatin1StringView bridgeConnection("a11y");

} // namespace BusReplies

Q_DECLARE_METATYPE(BusReplies::TextRange)
Q_DECLARE_METATYPE(BusReplies::ObjectReference)
