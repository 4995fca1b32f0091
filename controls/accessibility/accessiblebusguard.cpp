#include "accessiblebusguard.h"

#include "holdslayout.h"
#include "itemviewselection.h"

#include <QAbstractItemView>
#include <QAccessibleInterface>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Where Qt's bridge puts the window's accessible objects, each at its own path below, and the
// name it gives its connection to the accessibility bus.
const QString accessiblePath = u"/org/a11y/atspi/accessible"_s;
const QString bridgeConnection = u"a11y"_s;
constexpr QLatin1StringView atspi("org.a11y.atspi.");
constexpr QLatin1StringView properties("org.freedesktop.DBus.Properties");

struct Call {
    const char *interface; // after "org.a11y.atspi."
    const char *member;
    const char *signature;
};

// Every call whose arguments the bridge reads, with the arguments it reads.
constexpr Call expectedCalls[] = {
    { "Accessible", "GetChildAtIndex", "i" },
    { "Action", "DoAction", "i" },
    { "Action", "GetName", "i" },
    { "Action", "GetDescription", "i" },
    { "Action", "GetKeyBinding", "i" },
    { "Application", "GetLocale", "u" },
    { "Component", "Contains", "iiu" },
    { "Component", "GetAccessibleAtPoint", "iiu" },
    { "Component", "GetExtents", "u" },
    { "Component", "GetPosition", "u" },
    { "Component", "SetExtents", "iiiiu" },
    { "Component", "SetPosition", "iiu" },
    { "Component", "SetSize", "ii" },
    { "Component", "ScrollTo", "u" },
    { "Component", "ScrollToPoint", "uii" },
    { "Text", "AddSelection", "ii" },
    { "Text", "GetAttributeRun", "ib" },
    { "Text", "GetAttributeValue", "is" },
    { "Text", "GetAttributes", "i" },
    { "Text", "GetBoundedRanges", "iiiiuuu" },
    { "Text", "GetCharacterAtOffset", "i" },
    { "Text", "GetCharacterExtents", "iu" },
    { "Text", "GetOffsetAtPoint", "iiu" },
    { "Text", "GetRangeExtents", "iiu" },
    { "Text", "GetSelection", "i" },
    { "Text", "GetStringAtOffset", "iu" },
    { "Text", "GetText", "ii" },
    { "Text", "GetTextAfterOffset", "iu" },
    { "Text", "GetTextAtOffset", "iu" },
    { "Text", "GetTextBeforeOffset", "iu" },
    { "Text", "RemoveSelection", "i" },
    { "Text", "ScrollSubstringTo", "iiu" },
    { "Text", "ScrollSubstringToPoint", "iiuii" },
    { "Text", "SetCaretOffset", "i" },
    { "Text", "SetSelection", "iii" },
    { "EditableText", "CopyText", "ii" },
    { "EditableText", "CutText", "ii" },
    { "EditableText", "DeleteText", "ii" },
    { "EditableText", "InsertText", "isi" },
    { "EditableText", "PasteText", "i" },
    { "EditableText", "SetTextContents", "s" },
    { "Selection", "DeselectChild", "i" },
    { "Selection", "DeselectSelectedChild", "i" },
    { "Selection", "GetSelectedChild", "i" },
    { "Selection", "IsChildSelected", "i" },
    { "Selection", "SelectChild", "i" },
    { "Table", "AddColumnSelection", "i" },
    { "Table", "AddRowSelection", "i" },
    { "Table", "GetAccessibleAt", "ii" },
    { "Table", "GetColumnAtIndex", "i" },
    { "Table", "GetColumnDescription", "i" },
    { "Table", "GetColumnExtentAt", "ii" },
    { "Table", "GetColumnHeader", "i" },
    { "Table", "GetIndexAt", "ii" },
    { "Table", "GetRowAtIndex", "i" },
    { "Table", "GetRowColumnExtentsAtIndex", "i" },
    { "Table", "GetRowDescription", "i" },
    { "Table", "GetRowExtentAt", "ii" },
    { "Table", "GetRowHeader", "i" },
    { "Table", "IsColumnSelected", "i" },
    { "Table", "IsRowSelected", "i" },
    { "Table", "IsSelected", "ii" },
    { "Table", "RemoveColumnSelection", "i" },
    { "Table", "RemoveRowSelection", "i" },
};

const Call *expectedCall(QStringView interface, QStringView member)
{
    if (!interface.startsWith(atspi))
        return nullptr;
    interface = interface.sliced(atspi.size());
    const auto found
        = std::find_if(std::begin(expectedCalls), std::end(expectedCalls), [&](const Call &call) {
              return interface == QLatin1StringView(call.interface)
                  && member == QLatin1StringView(call.member);
          });
    return found == std::end(expectedCalls) ? nullptr : found;
}

QAccessibleInterface *accessibleAt(const QString &path)
{
    if (!path.startsWith(accessiblePath + u'/'))
        return nullptr;
    bool number = false;
    const QAccessible::Id id = path.sliced(accessiblePath.size() + 1).toUInt(&number);
    QAccessibleInterface *accessible = number ? QAccessible::accessibleInterface(id) : nullptr;
    return accessible && accessible->isValid() ? accessible : nullptr;
}

QDBusMessage refusal(const QDBusMessage &message, const QString &why)
{
    return message.createErrorReply(QDBusError::InvalidArgs, why);
}

// A range of text as AT-SPI's bounded ranges give it.
struct TextRange {
    int start = 0;
    int end = 0;
    QString text;
    QDBusVariant data { QVariant(0) };
};

QDBusArgument &operator<<(QDBusArgument &argument, const TextRange &range)
{
    argument.beginStructure();
    argument << range.start << range.end << range.text << range.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, TextRange &range)
{
    argument.beginStructure();
    argument >> range.start >> range.end >> range.text >> range.data;
    argument.endStructure();
    return argument;
}

// An accessible object as AT-SPI names one: the bus name of its program and its path.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

ItemViewSelection choiceOf(QAccessibleInterface *accessible)
{
    return { qobject_cast<QAbstractItemView *>(accessible->object()), accessible };
}

bool offersChoice(QAccessibleInterface *accessible)
{
    return accessible && choiceOf(accessible).isOffered();
}

// Where Qt's bridge names an object, with the null object for none.
ObjectReference referenceTo(QAccessibleInterface *accessible)
{
    const QString path = accessible && accessible->isValid()
        ? accessiblePath + u'/' + QString::number(QAccessible::uniqueId(accessible))
        : u"/org/a11y/atspi/null"_s;
    return { QDBusConnection(bridgeConnection).baseService(), QDBusObjectPath(path) };
}

// The answer to a call on the choice among the view's items with an index outside the items it
// counts (children, or chosen items), which Qt's views and bridge answer with a warning printed
// for each; none for any other call.
std::optional<QDBusMessage> choiceOutside(const QDBusMessage &message, QAccessibleInterface *view,
    QStringView member, const QList<QVariant> &arguments)
{
    if (message.interface() == properties || arguments.isEmpty())
        return std::nullopt;
    const int index = arguments.constFirst().toInt();
    if (member == u"SelectChild" || member == u"DeselectChild" || member == u"IsChildSelected") {
        if (index < 0 || index >= view->childCount())
            return message.createReply(false);
    } else if (member == u"GetSelectedChild" || member == u"DeselectSelectedChild") {
        if (index < 0 || index >= choiceOf(view).selectedItemCount()) {
            if (member == u"DeselectSelectedChild")
                return message.createReply(false);
            return message.createReply(QVariant::fromValue(referenceTo(nullptr)));
        }
    }
    return std::nullopt;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)

const QString selectionInterface = u"org.a11y.atspi.Selection"_s;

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

// The item at an index of a list, none for an index outside it.
QAccessibleInterface *itemAt(const QList<QAccessibleInterface *> &items, int index)
{
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

// The answer to a call on the choice among the view's items, or for its one property. Indexes
// come as the caller sends them: the view is asked only of those it has.
QDBusMessage choiceReply(const QDBusMessage &message, QAccessibleInterface *view,
    QStringView member, const QList<QVariant> &arguments)
{
    ItemViewSelection choice = choiceOf(view);
    if (message.interface() == properties) {
        if (member != u"GetNSelectedChildren")
            return refusal(
                message, u"The choice among items has one property, NSelectedChildren, to read"_s);
        return message.createReply(QVariant::fromValue(QDBusVariant(choice.selectedItemCount())));
    }
    if (member == u"SelectAll")
        return message.createReply(choice.selectAll());
    if (member == u"ClearSelection")
        return message.createReply(choice.clear());
    const int index = arguments.isEmpty() ? -1 : arguments.constFirst().toInt();
    if (member == u"GetSelectedChild")
        return message.createReply(
            QVariant::fromValue(referenceTo(itemAt(choice.selectedItems(), index))));
    if (member == u"DeselectSelectedChild") {
        QAccessibleInterface *item = itemAt(choice.selectedItems(), index);
        return message.createReply(item && choice.unselect(item));
    }
    QAccessibleInterface *child
        = index >= 0 && index < view->childCount() ? view->child(index) : nullptr;
    if (member == u"SelectChild")
        return message.createReply(child && choice.select(child));
    if (member == u"DeselectChild")
        return message.createReply(child && choice.unselect(child));
    if (member == u"IsChildSelected")
        return message.createReply(child && choice.isSelected(child));
    return message.createErrorReply(
        QDBusError::UnknownMethod, u"The choice among items has no %1"_s.arg(member));
}

#endif

} // namespace

Q_DECLARE_METATYPE(TextRange)
Q_DECLARE_METATYPE(ObjectReference)

AccessibleBusGuard::AccessibleBusGuard(QObject *parent) : QDBusVirtualObject(parent)
{
    qDBusRegisterMetaType<TextRange>();
    qDBusRegisterMetaType<QList<TextRange>>();
    qDBusRegisterMetaType<ObjectReference>();
    QAccessible::installActivationObserver(this);
    if (QAccessible::isActive())
        accessibilityActiveChanged(true);
}

AccessibleBusGuard::~AccessibleBusGuard()
{
    QAccessible::removeActivationObserver(this);
    if (!isInFront())
        return;
    QDBusConnection bus(bridgeConnection);
    bus.unregisterObject(accessiblePath);
    if (bridge)
        bus.registerVirtualObject(accessiblePath, bridge, QDBusConnection::SubPath);
}

// Qt turns accessibility on before its bridge registers on the bus, in the same call.
void AccessibleBusGuard::accessibilityActiveChanged(bool active)
{
    if (active)
        QMetaObject::invokeMethod(this, &AccessibleBusGuard::standInFront, Qt::QueuedConnection);
}

void AccessibleBusGuard::standInFront()
{
    QDBusConnection bus(bridgeConnection);
    if (!bus.isConnected() || isInFront())
        return;
    auto *found = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(accessiblePath));
    if (!found)
        return;
    bus.unregisterObject(accessiblePath);
    if (bus.registerVirtualObject(accessiblePath, this, QDBusConnection::SubPath))
        bridge = found;
    else
        bus.registerVirtualObject(accessiblePath, found, QDBusConnection::SubPath);
}

bool AccessibleBusGuard::isInFront() const
{
    return QDBusConnection(bridgeConnection).objectRegisteredAt(accessiblePath) == this;
}

QString AccessibleBusGuard::introspect(const QString &path) const
{
    QString interfaces = bridge ? bridge->introspect(path) : QString();
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    if (!interfaces.isEmpty() && offersChoice(accessibleAt(path)))
        interfaces += selectionIntrospection;
#endif
    return interfaces;
}

bool AccessibleBusGuard::handleMessage(
    const QDBusMessage &message, const QDBusConnection &connection)
{
    if (!bridge)
        return false;
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    if (askingBridge)
        return bridge->handleMessage(message, connection);
    if (message.member() == u"GetInterfaces"
        && message.interface() == u"org.a11y.atspi.Accessible") {
        if (const std::optional<QDBusMessage> reply = interfacesWithChoice(message, connection)) {
            connection.send(*reply);
            return true;
        }
    }
#endif
    QList<QVariant> arguments = message.arguments();
    bool narrowed = false;
    if (const std::optional<QDBusMessage> reply = ownReply(message, arguments, narrowed)) {
        connection.send(*reply);
        return true;
    }
    // The bridge replies to the message it is given, with the arguments it finds in it.
    QDBusMessage within = message;
    if (narrowed)
        within.setArguments(arguments);
    HoldsLayout *held = nullptr;
    if (message.member() == u"GetRangeExtents") {
        QAccessibleInterface *accessible = accessibleAt(message.path());
        if (accessible && accessible->textInterface())
            held = dynamic_cast<HoldsLayout *>(accessible->textInterface());
    }
    if (held)
        held->holdLayout(true);
    const bool answered = bridge->handleMessage(within, connection);
    if (held)
        held->holdLayout(false);
    return answered;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
// The bridge sends its answers itself; asked from within the program, over the connection's own
// loop, it hands its answer back here.
std::optional<QDBusMessage> AccessibleBusGuard::interfacesWithChoice(
    const QDBusMessage &message, const QDBusConnection &connection)
{
    if (!offersChoice(accessibleAt(message.path())))
        return std::nullopt;
    askingBridge = true;
    const QDBusMessage named = connection.call(QDBusMessage::createMethodCall(
        connection.baseService(), message.path(), message.interface(), message.member()));
    askingBridge = false;
    if (named.type() != QDBusMessage::ReplyMessage || named.arguments().size() != 1
        || !named.arguments().constFirst().canConvert<QStringList>())
        return std::nullopt;
    QStringList interfaces = named.arguments().constFirst().toStringList();
    if (!interfaces.contains(selectionInterface))
        interfaces.append(selectionInterface);
    return message.createReply(interfaces);
}
#endif

std::optional<QDBusMessage> AccessibleBusGuard::ownReply(
    const QDBusMessage &message, QList<QVariant> &arguments, bool &narrowed) const
{
    QString interface = message.interface();
    QString member = message.member();
    const QString signature = message.signature();
    // The bridge takes a property's interface and name from the first two arguments of any
    // call on the properties interface.
    if (interface == properties) {
        if (!(member == u"Get" && signature == u"ss") && !(member == u"Set" && signature == u"ssv"))
            return refusal(message, u"Only Get (ss) and Set (ssv) are offered"_s);
        interface = arguments.at(0).toString();
        member += arguments.at(1).toString();
    } else if (const Call *call = expectedCall(interface, member)) {
        if (signature != QLatin1StringView(call->signature))
            return refusal(
                message, u"%1 takes (%2)"_s.arg(member, QLatin1StringView(call->signature)));
    }

    QAccessibleInterface *accessible = accessibleAt(message.path());
    if (!accessible || !interface.startsWith(atspi))
        return std::nullopt;
    const QStringView kind = QStringView(interface).sliced(atspi.size());
    const auto narrow = [&arguments, &narrowed](qsizetype index, const QVariant &value) {
        narrowed = narrowed || arguments.at(index) != value;
        arguments[index] = value;
    };

    if (kind == u"Text" && accessible->textInterface()) {
        if (member == u"GetRangeExtents") {
            const auto [start, end] = extentsRange(arguments.at(0).toInt(), arguments.at(1).toInt(),
                accessible->textInterface()->characterCount());
            narrow(0, start);
            narrow(1, end);
        } else if (member == u"GetOffsetAtPoint") {
            narrow(0, pointCoordinate(arguments.at(0).toInt()));
            narrow(1, pointCoordinate(arguments.at(1).toInt()));
        } else if (member == u"GetBoundedRanges") {
            // What Qt answers from 6.5 on: the bridge finds no ranges.
            return message.createReply(QVariant::fromValue(QList<TextRange>()));
        }
    } else if (kind == u"Component") {
        if (member == u"Contains" || member == u"GetAccessibleAtPoint") {
            narrow(0, pointCoordinate(arguments.at(0).toInt()));
            narrow(1, pointCoordinate(arguments.at(1).toInt()));
        }
    } else if (kind == u"EditableText") {
        if (member == u"InsertText")
            narrow(2, insertedLength(arguments.at(2).toInt(), arguments.at(1).toString().size()));
    } else if (kind == u"Value" && member == u"SetCurrentValue") {
        QAccessibleValueInterface *slider = accessible->valueInterface();
        if (!slider)
            return std::nullopt;
        const std::optional<double> value
            = valueWithin(qvariant_cast<QDBusVariant>(arguments.at(2)).variant().toDouble(),
                slider->minimumValue().toDouble(), slider->maximumValue().toDouble());
        if (!value)
            return refusal(message, u"The value is not a number within the range"_s);
        narrow(2, QVariant::fromValue(QDBusVariant(*value)));
    } else if (kind == u"Table" && accessible->tableInterface()) {
        // The bridge follows the cell of these without looking whether it exists.
        const QAccessibleTableInterface *table = accessible->tableInterface();
        int row = -1;
        int column = -1;
        if (member == u"GetAccessibleAt" || member == u"GetIndexAt" || member == u"IsSelected"
            || member == u"GetRowExtentAt" || member == u"GetColumnExtentAt") {
            row = arguments.at(0).toInt();
            column = arguments.at(1).toInt();
        } else if (member == u"GetRowHeader") {
            row = arguments.at(0).toInt();
            column = 0;
        } else if (member == u"GetColumnHeader") {
            row = 0;
            column = arguments.at(0).toInt();
        } else if (member == u"GetRowColumnExtentsAtIndex") {
            const int index = arguments.at(0).toInt();
            const int columns = table->columnCount();
            if (index >= 0 && columns > 0) {
                row = index / columns;
                column = index % columns;
            }
        } else {
            return std::nullopt;
        }
        if (row >= 0 && row < table->rowCount() && column >= 0 && column < table->columnCount())
            return std::nullopt;
        if (member == u"GetRowColumnExtentsAtIndex")
            return message.createReply(QList<QVariant> { false, -1, -1, -1, -1, false });
        return refusal(message, u"No cell at row %1, column %2"_s.arg(row).arg(column));
    } else if (kind == u"Selection" && offersChoice(accessible)) {
        if (std::optional<QDBusMessage> outside
            = choiceOutside(message, accessible, member, arguments))
            return outside;
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
        return choiceReply(message, accessible, member, arguments);
#endif
    }
    return std::nullopt;
}

std::pair<int, int> AccessibleBusGuard::extentsRange(int start, int end, int count)
{
    if (end == -1)
        end = count;
    // Refused at once by the bridge.
    if (end <= start)
        return { start, end };
    // No offset of the text: no rectangle.
    if (end < 0 || start > count)
        return { count + 1, count + 2 };
    return { std::max(start, -1), std::min(end, count + 1) };
}

int AccessibleBusGuard::insertedLength(int length, qsizetype available)
{
    return static_cast<int>(std::clamp(qsizetype(length), qsizetype(0), available));
}

int AccessibleBusGuard::pointCoordinate(int coordinate)
{
    constexpr int reach = 1 << 30;
    return std::clamp(coordinate, -reach, reach);
}

std::optional<double> AccessibleBusGuard::valueWithin(double value, double minimum, double maximum)
{
    if (!std::isfinite(value) || !(minimum <= maximum))
        return std::nullopt;
    return std::clamp(value, minimum, maximum);
}
