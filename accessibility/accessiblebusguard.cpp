/*
 * Takes the place of Qt's bridge at the accessible path of the bridge's bus connection and sorts
 * the calls that arrive there. handleMessage hands each call to ownReply, which finds the object,
 * unpacks a property call, compares interface, member and signature with the definitions, then
 * runs the check for that interface; an empty result sends the call on to the bridge. To learn
 * what the bridge offers, askBridge calls over the same connection, and that question comes back
 * into handleMessage, where askingBridge lets it straight through. The bridge pointer is set only
 * by standInFront, so until that has succeeded no message is handled here.
 */
#include "accessiblebusguard.h"

#include "atspicalls.h"
#include "busguardchecks.h"
#include "busreplies.h"
#include "holdslayout.h"
#include "itemviewselection.h"
#include "qtbridgefaults.h"

#include <QAbstractItemView>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QWidget>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;
using BusReplies::accessiblePath;
using BusReplies::bridgeConnection;

namespace {

// Ends with the dot, so that cutting it off a full name leaves the bare kind:
// "org.a11y.atspi.Text" becomes "Text", the form the table below uses.
constexpr QLatin1StringView atspi("org.a11y.atspi.");
constexpr QLatin1StringView properties("org.freedesktop.DBus.Properties");
constexpr QLatin1StringView introspectable("org.freedesktop.DBus.Introspectable");
const QString selectionInterface = u"org.a11y.atspi.Selection"_s;
const QString accessibleInterface = u"org.a11y.atspi.Accessible"_s;
const QString actionInterface = u"org.a11y.atspi.Action"_s;

using Check = std::optional<QDBusMessage> (*)(GuardedCall &);
struct InterfaceCheck {
    const char *interface; // after "org.a11y.atspi."
    Check check;
};

// The interfaces whose calls carry values, each with its check; the others' pass as they are.
constexpr InterfaceCheck interfaceChecks[] = {
    { "Accessible", &BusGuardChecks::accessible },
    { "Action", &BusGuardChecks::action },
    { "Application", &BusGuardChecks::application },
    { "Component", &BusGuardChecks::component },
    { "EditableText", &BusGuardChecks::editableText },
    { "Selection", &BusGuardChecks::selection },
    { "Table", &BusGuardChecks::table },
    { "Text", &BusGuardChecks::text },
    { "Value", &BusGuardChecks::value },
};

// Null means that the interface has no check of its values, and ownReply then leaves the call to
// the bridge.
Check checkFor(QStringView interface)
{
    const auto found = std::find_if(
        std::begin(interfaceChecks), std::end(interfaceChecks), [&](const InterfaceCheck &entry) {
            return interface == QLatin1StringView(entry.interface);
        });
    return found == std::end(interfaceChecks) ? nullptr : found->check;
}

// Whether the object is one the program shows: reachable from the application through the
// children of each, or from a window the application does not count among its children (a
// context menu). Qt's cache holds others under ids of their own: an interface that another wraps
// (WrappedAccessible), which would answer without the wrapper's corrections, and the parts of a
// scroll area that its view does not count among its children.
bool isShown(QAccessibleInterface *accessible)
{
    QAccessibleInterface *application
        = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    // The bound ends the walk should the parents form a loop. One object is looked at in each
    // round, so one that lies 64 or more levels below the application, with no visible window on
    // the way, counts as not shown.
    for (int depth = 0; accessible && depth < 64; ++depth) {
        if (accessible == application)
            return true;
        const auto *widget = qobject_cast<const QWidget *>(accessible->object());
        // A visible window ends the walk even if its parent does not list it. Comparing pointers
        // lets through only the interface Qt hands out for the widget now, not another one made
        // for the same widget.
        if (widget && widget->isWindow() && widget->isVisible())
            return QAccessible::queryAccessibleInterface(accessible->object()) == accessible;
        QAccessibleInterface *parent = accessible->parent();
        // Without a parent the count is 0, so index equals count at once and the object is
        // refused.
        const int count = parent ? parent->childCount() : 0;
        int index = 0;
        // The parent must list this very pointer: with three children and no match, index stops at
        // 3, which is the count.
        while (index < count && parent->child(index) != accessible)
            ++index;
        if (index == count)
            return false;
        accessible = parent;
    }
    return false;
}

// Turns a bus path into the interface it stands for, or null when the path is malformed, its id is
// unknown or the object is not shown.
QAccessibleInterface *shownAt(const QString &path)
{
    if (path == BusReplies::rootPath)
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    // The slash is part of the test, so neither the bare path nor a longer name that merely begins
    // the same way gets further, and the id starts one character after the path.
    if (!path.startsWith(accessiblePath + u'/'))
        return nullptr;
    const QString id = path.sliced(accessiblePath.size() + 1);
    bool number = false;
    const QAccessible::Id found = id.toUInt(&number);
    // Writing the number back allows a single spelling for each id: "7" passes, while "007" also
    // parses as 7 but is refused.
    if (!number || QString::number(found) != id)
        return nullptr;
    QAccessibleInterface *accessible = QAccessible::accessibleInterface(found);
    // Validity comes before the walk, because an interface can outlast the object it describes and
    // isShown asks it for that object and its parent.
    return accessible && accessible->isValid() && isShown(accessible) ? accessible : nullptr;
}

// The cast gives null for anything but an item view, so ItemViewSelection is also asked about
// objects without a view.
bool offersChoice(QAccessibleInterface *accessible)
{
    return accessible
        && ItemViewSelection(qobject_cast<QAbstractItemView *>(accessible->object()), accessible)
               .isOffered();
}

// The D-Bus signature of a property's new value.
QString signatureOf(const QVariant &value)
{
    // A new value arrives boxed in a D-Bus variant. What Qt has not unpacked, such as a structure,
    // is still a QDBusArgument that knows its own signature; other values are looked up by type,
    // so an int gives "i" and a double "d".
    const QVariant inner = qvariant_cast<QDBusVariant>(value).variant();
    if (inner.metaType() == QMetaType::fromType<QDBusArgument>())
        return qvariant_cast<QDBusArgument>(inner).currentSignature();
    const char *signature = QDBusMetaType::typeToSignature(inner.metaType());
    return signature ? QString::fromLatin1(signature) : QString();
}

// A call on the properties interface made the call of one property: Get and Set only, each with
// its own signature.
std::optional<QDBusMessage> unlessOneProperty(GuardedCall &call, QString &interface)
{
    const QDBusMessage &message = call.message;
    const QString &member = call.member;
    // GetAll has a signature here although it is refused further down: a malformed GetAll gets
    // InvalidArgs, a well-formed one NotSupported. Any other name leaves the view null and is
    // answered as an unknown method.
    const QLatin1StringView takes = member == u"Get" ? "ss"_L1
        : member == u"Set"                           ? "ssv"_L1
        : member == u"GetAll"                        ? "s"_L1
                                                     : QLatin1StringView();
    if (takes.isNull())
        return message.createErrorReply(
            QDBusError::UnknownMethod, u"The properties have no %1"_s.arg(member));
    if (message.signature() != takes)
        return message.createErrorReply(
            QDBusError::InvalidArgs, u"%1 takes (%2)"_s.arg(member, takes));
    if (member == u"GetAll")
        return message.createErrorReply(
            QDBusError::NotSupported, u"Each property is read by its name, with Get"_s);
    // The signature has been compared by now, so the two strings are there, and a third argument
    // exists only for Set.
    const QList<QVariant> arguments = message.arguments();
    // The caller's interface changes from the properties interface to the one that owns the
    // property, and the member becomes the property's name, so the steps after this treat
    // properties and methods alike.
    interface = arguments.at(0).toString();
    call.member = arguments.at(1).toString();
    call.isProperty = true;
    // The value stays in its variant, which is the form signatureOf unwraps.
    if (arguments.size() == 3)
        call.arguments = { arguments.at(2) };
    return std::nullopt;
}

// Refuses a call that AT-SPI does not define for the interface, or not with its signature: a
// property of another name, one set that a client may not set or to a value of another type.
std::optional<QDBusMessage> unlessDefined(
    const GuardedCall &call, const QString &interface, QStringView kind)
{
    const QDBusMessage &message = call.message;
    const AtspiCall *defined = call.isProperty ? AtspiCalls::property(kind, call.member)
                                               : AtspiCalls::method(kind, call.member);
    if (!defined)
        return message.createErrorReply(
            call.isProperty ? QDBusError::UnknownProperty : QDBusError::UnknownMethod,
            u"%1 has no %2"_s.arg(interface, call.member));
    // Tested before the type, so setting a read-only property gets PropertyReadOnly whatever value
    // came with it.
    if (call.isSet() && defined->kind != AtspiCall::ReadWriteProperty)
        return message.createErrorReply(
            QDBusError::PropertyReadOnly, u"%1 is read only"_s.arg(call.member));
    // Get brings no value to compare, so it is given the defined signature and passes the test
    // below. Set is judged by its new value and a method by the whole message: an int set where
    // "d" is defined yields "i" and is refused.
    const QString signature = call.isProperty
        ? (call.isSet() ? signatureOf(call.arguments.at(0))
                        : QString::fromLatin1(defined->signature))
        : message.signature();
    if (signature != QLatin1StringView(defined->signature))
        return message.createErrorReply(QDBusError::InvalidArgs,
            u"%1 takes (%2)"_s.arg(call.member, QLatin1StringView(defined->signature)));
    return std::nullopt;
}

// introspect() appends this to the bridge's own description, so it is a lone interface element
// with no node around it.
constexpr QLatin1StringView selectionIntrospection(
    "  <interface name=\"org.a11y.atspi.Selection\">\n"
    "    <property name=\"NSelectedChildren\" type=\"i\" access=\"read\"/>\n"
    "    <method name=\"GetSelectedChild\">\n"
    "      <arg direction=\"in\" name=\"selectedChildIndex\" type=\"i\"/>\n"
    "      <arg direction=\"out\" type=\"(so)\"/>\n"
    "    </method>\n"
    "    <method name=\"SelectChild\">\n"
    "      <arg direction=\"in\" name=\"childIndex\" type=\"i\"/>\n"
    "      <arg direction=\"out\" type=\"b\"/>\n"
    "    </method>\n"
    "    <method name=\"DeselectSelectedChild\">\n"
    "      <arg direction=\"in\" name=\"selectedChildIndex\" type=\"i\"/>\n"
    "      <arg direction=\"out\" type=\"b\"/>\n"
    "    </method>\n"
    "    <method name=\"IsChildSelected\">\n"
    "      <arg direction=\"in\" name=\"childIndex\" type=\"i\"/>\n"
    "      <arg direction=\"out\" type=\"b\"/>\n"
    "    </method>\n"
    "    <method name=\"SelectAll\">\n"
    "      <arg direction=\"out\" type=\"b\"/>\n"
    "    </method>\n"
    "    <method name=\"ClearSelection\">\n"
    "      <arg direction=\"out\" type=\"b\"/>\n"
    "    </method>\n"
    "    <method name=\"DeselectChild\">\n"
    "      <arg direction=\"in\" name=\"childIndex\" type=\"i\"/>\n"
    "      <arg direction=\"out\" type=\"b\"/>\n"
    "    </method>\n"
    "  </interface>\n");

} // namespace

AccessibleBusGuard::AccessibleBusGuard(QObject *parent) : QDBusVirtualObject(parent)
{
    BusReplies::registerTypes();
    QAccessible::installActivationObserver(this);
    // The observer is told only of later changes, so accessibility that is already on has to be
    // reported by hand.
    if (QAccessible::isActive())
        accessibilityActiveChanged(true);
}

AccessibleBusGuard::~AccessibleBusGuard()
{
    QAccessible::removeActivationObserver(this);
    // Unregistering clears the path whoever holds it, so this is done only while the guard is the
    // object there.
    if (!isInFront())
        return;
    QDBusConnection bus(bridgeConnection);
    bus.unregisterObject(accessiblePath);
    // The QPointer is null if the bridge was destroyed first; the path then stays empty.
    if (bridge)
        bus.registerVirtualObject(accessiblePath, bridge, QDBusConnection::SubPath);
}

// Qt turns accessibility on before its bridge registers on the bus, in the same call.
void AccessibleBusGuard::accessibilityActiveChanged(bool active)
{
    // Queuing runs standInFront from the event loop, after that call has returned, and drops it if
    // the guard is destroyed before then. Turning accessibility off leaves the guard where it is.
    if (active)
        QMetaObject::invokeMethod(this, &AccessibleBusGuard::standInFront, Qt::QueuedConnection);
}

void AccessibleBusGuard::standInFront()
{
    QDBusConnection bus(bridgeConnection);
    // Activation can be reported again. Without the second test the guard would find itself on the
    // path and store itself as its own bridge.
    if (!bus.isConnected() || isInFront())
        return;
    auto *found = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(accessiblePath));
    if (!found)
        return;
    // A path holds one object, so the bridge has to come off before the guard goes on. If the
    // guard cannot be registered, the bridge is put back and the pointer stays unset. SubPath
    // brings in the calls for the paths below, where the ids are.
    bus.unregisterObject(accessiblePath);
    if (bus.registerVirtualObject(accessiblePath, this, QDBusConnection::SubPath))
        bridge = found;
    else
        bus.registerVirtualObject(accessiblePath, found, QDBusConnection::SubPath);
}

// Asks the connection each time instead of keeping a flag, so the answer follows whatever is
// registered at the path now.
bool AccessibleBusGuard::isInFront() const
{
    return QDBusConnection(bridgeConnection).objectRegisteredAt(accessiblePath) == this;
}

QString AccessibleBusGuard::introspect(const QString &path) const
{
    // An object that is not shown gets an empty description, and Selection is added only to a
    // description the bridge has given.
    QAccessibleInterface *accessible = shownAt(path);
    QString interfaces = bridge && accessible ? bridge->introspect(path) : QString();
    if (QtBridgeFaults::offersNoChoiceAmongItems && !interfaces.isEmpty()
        && offersChoice(accessible))
        interfaces += selectionIntrospection;
    return interfaces;
}

bool AccessibleBusGuard::handleMessage(
    const QDBusMessage &message, const QDBusConnection &connection)
{
    // False tells Qt's D-Bus that the message was not handled here.
    if (!bridge)
        return false;
    // Must come before ownReply: the question askBridge sends arrives here as well, and checking
    // it would make offeredInterfaces ask again without end.
    if (askingBridge)
        return bridge->handleMessage(message, connection);
    // Qt's D-Bus answers it from introspect().
    if (message.interface() == introspectable && message.member() == u"Introspect"
        && message.signature().isEmpty())
        return false;
    if (const std::optional<QDBusMessage> reply = ownReply(message, connection)) {
        connection.send(*reply);
        return true;
    }
    HoldsLayout *held = nullptr;
    // While the layout is held, AccessibleLineEdit lays its line out once and reuses it for
    // however many character rectangles are asked of it. ownReply has already refused a path that
    // shownAt cannot resolve.
    if (message.member() == u"GetRangeExtents") {
        if (QAccessibleTextInterface *text = shownAt(message.path())->textInterface())
            held = dynamic_cast<HoldsLayout *>(text);
    }
    if (held)
        held->holdLayout(true);
    const bool answered = bridge->handleMessage(message, connection);
    // Released as soon as the bridge has answered, so that the next reading lays the text out
    // afresh.
    if (held)
        held->holdLayout(false);
    // Sends the empty reply that ends the caller's wait. Set has passed the signature test with
    // three arguments, so the property's name is at index 1.
    if (QtBridgeFaults::leavesIdUnanswered && message.interface() == properties
        && message.member() == u"Set" && message.arguments().at(1) == u"Id"_s)
        connection.send(message.createReply());
    return answered;
}

std::optional<QDBusMessage> AccessibleBusGuard::ownReply(
    const QDBusMessage &message, const QDBusConnection &connection)
{
    QAccessibleInterface *accessible = shownAt(message.path());
    if (!accessible)
        return message.createErrorReply(
            QDBusError::UnknownObject, u"The window shows no object at %1"_s.arg(message.path()));
    GuardedCall call(message, accessible);
    QString interface = message.interface();
    if (interface == properties) {
        if (std::optional<QDBusMessage> refused = unlessOneProperty(call, interface))
            return refused;
    } else {
        call.arguments = message.arguments();
    }
    // This view points into interface, which therefore must not change from here on;
    // unlessOneProperty has to replace it earlier.
    const QStringView kind
        = interface.startsWith(atspi) ? QStringView(interface).sliced(atspi.size()) : QStringView();
    // The order saves work: offeredInterfaces costs a blocking call, so it is made only for a
    // known kind other than Accessible.
    if (!AtspiCalls::isInterface(kind)
        || (kind != u"Accessible" && !offeredInterfaces(message, connection).contains(interface)))
        return message.createErrorReply(QDBusError::UnknownInterface,
            u"The object at %1 offers no %2"_s.arg(message.path(), interface));
    if (std::optional<QDBusMessage> refused = unlessDefined(call, interface, kind))
        return refused;

    if (kind == u"Accessible" && call.member == u"GetInterfaces"
        && QtBridgeFaults::offersNoChoiceAmongItems && offersChoice(accessible))
        return message.createReply(offeredInterfaces(message, connection));
    // The check gets the count the bridge itself reports; if the bridge gives none, the object
    // counts as having 0 actions.
    if (kind == u"Action")
        call.actionCount = askBridge(message, properties, u"Get"_s,
            QList<QVariant> { actionInterface, u"NActions"_s }, connection)
                               .value_or(0)
                               .toInt();
    const Check check = checkFor(kind);
    return check ? check(call) : std::nullopt;
}

std::optional<QVariant> AccessibleBusGuard::askBridge(const QDBusMessage &message,
    const QString &interface, const QString &member, const QList<QVariant> &arguments,
    const QDBusConnection &connection)
{
    // Addressed to the connection's own bus name and the same path, so the question returns to
    // this guard's handleMessage.
    QDBusMessage question = QDBusMessage::createMethodCall(
        connection.baseService(), message.path(), interface, member);
    question.setArguments(arguments);
    askingBridge = true;
    const QDBusMessage answer = connection.call(question, QDBus::Block);
    askingBridge = false;
    // An error, or a reply with no value or several, gives none; the callers then go on with 0 or
    // an empty list.
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() != 1)
        return std::nullopt;
    // Get wraps its answer in a variant and GetInterfaces does not, so unwrapping here gives
    // callers the plain value either way.
    const QVariant value = answer.arguments().constFirst();
    if (value.canConvert<QDBusVariant>())
        return qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

QStringList AccessibleBusGuard::offeredInterfaces(
    const QDBusMessage &message, const QDBusConnection &connection)
{
    QStringList interfaces
        = askBridge(message, accessibleInterface, u"GetInterfaces"_s, {}, connection)
              .value_or(QVariant())
              .toStringList();
    // The test for an existing entry keeps Selection from being listed twice.
    if (QtBridgeFaults::offersNoChoiceAmongItems && offersChoice(shownAt(message.path()))
        && !interfaces.contains(selectionInterface))
        interfaces.append(selectionInterface);
    return interfaces;
}
