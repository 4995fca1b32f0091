#pragma once

#include <QStringView>

// What AT-SPI defines for each of its interfaces that the window's objects may offer: every
// method with the signature of its arguments, every property with its type and whether a client
// may write it. A call is let through to Qt's bridge only when it is one of these.
struct AtspiCall {
    enum Kind { Method, ReadProperty, ReadWriteProperty };
    const char *interface; // after "org.a11y.atspi."
    const char *member;
    // A method's arguments; a property's type.
    const char *signature;
    Kind kind = Method;
};

namespace AtspiCalls {

// The method or property of an interface (named after "org.a11y.atspi."), or null where AT-SPI
// defines none of that name for it.
const AtspiCall *method(QStringView interface, QStringView member);
const AtspiCall *property(QStringView interface, QStringView name);
// Whether AT-SPI defines the interface at all.
bool isInterface(QStringView interface);

} // namespace AtspiCalls
