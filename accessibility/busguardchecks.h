#pragma once

#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QAccessibleInterface;

// A call on one of AT-SPI's interfaces that the guard has let through so far: on an object that
// offers the interface, a member AT-SPI defines for it, with that member's signature.
struct GuardedCall {
    GuardedCall(const QDBusMessage &message, QAccessibleInterface *accessible)
        : message(message), accessible(accessible), member(message.member())
    {
    }

    const QDBusMessage &message;
    QAccessibleInterface *accessible;
    // The method's name, or the property's for the properties interface.
    QString member;
    bool isProperty = false;
    // The method's arguments, or the value a property is set to (none for reading one).
    QList<QVariant> arguments;
    // Action's alone: how many actions the bridge offers on the object.
    int actionCount = 0;

    bool isSet() const { return isProperty && !arguments.isEmpty(); }
    int integer(qsizetype index) const { return arguments.at(index).toInt(); }
    uint unsignedInteger(qsizetype index) const { return arguments.at(index).toUInt(); }
    QDBusMessage refusal(const QString &why) const;
};

// One check for each of AT-SPI's interfaces whose calls carry values: each gives the answer the
// guard makes itself (a refusal, or an answer Qt's bridge would not give), or none where the
// call goes on to the bridge, its values within what the object holds.
namespace BusGuardChecks {

std::optional<QDBusMessage> accessible(GuardedCall &call);
std::optional<QDBusMessage> action(GuardedCall &call);
std::optional<QDBusMessage> application(GuardedCall &call);
std::optional<QDBusMessage> component(GuardedCall &call);
std::optional<QDBusMessage> editableText(GuardedCall &call);
std::optional<QDBusMessage> selection(GuardedCall &call);
std::optional<QDBusMessage> table(GuardedCall &call);
std::optional<QDBusMessage> text(GuardedCall &call);
std::optional<QDBusMessage> value(GuardedCall &call);

// Whether an offset of a text of count characters is one of its places, 0 to count.
bool isOffset(int offset, int count);
// Whether start to end is a range of such a text, end -1 standing for its end where allowed.
bool isRange(int start, int end, int count, bool endMayBeLast);
// A length of text to insert, within the text given.
int insertedLength(int length, qsizetype available);
// Whether a point's coordinate is one a screen can hold, so that adding a window's position to
// it leaves an integer.
bool isCoordinate(int coordinate);
// A value for a slider from minimum to maximum; none for one outside or not a number.
std::optional<double> valueWithin(double value, double minimum, double maximum);

} // namespace BusGuardChecks
