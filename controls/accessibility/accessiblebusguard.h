#pragma once

#include <QAccessible>
#include <QDBusVirtualObject>
#include <QPointer>

#include <optional>
#include <utility>

class QAccessibleInterface;

// Stands on the accessibility bus in front of Qt's own bridge, which answers every call to the
// window's accessible objects, and hands it each call with its values brought within what the
// bridge takes safely; a call it would not survive or not answer, the guard answers itself.
// Any program on the desktop may call with any values, and the bridge trusts them:
// - it reads the arguments it expects without looking whether they came: a call with too few
//   ends the program;
// - asked for the extents of a range, it asks the rectangle of every offset in it, one by one:
//   from 0 to 2147483647 that is two thousand million questions, minutes of a frozen program;
// - asked for a table's cell that does not exist (the speed list's row 99), it follows the
//   missing cell and ends the program;
// - asked to insert the first n characters of a text, it first stretches the text to n, with
//   whatever the memory held;
// - asked for the bounded ranges of a text, it answers with a type it never registered, so no
//   answer leaves and the caller waits for its own time limit;
// - it turns a slider's value and a point's coordinates to integers without bounds;
// - from Qt 6.5 on, asked to choose, unchoose or tell about an item view's child or chosen item
//   that does not exist, it asks the view for it, which prints a warning for each call.
//
// Before Qt 6.5 the bridge offers no choice among an item view's items (AT-SPI's Selection): the
// guard offers it, through ItemViewSelection as the view's interface does from 6.5 on, and adds it
// to the interfaces the bridge names for the view.
//
// Everything else passes to the bridge untouched. The guard takes the bridge's place once Qt
// has put it on the bus (when assistive technology becomes active) and gives it back when the
// guard goes.
class AccessibleBusGuard : public QDBusVirtualObject, private QAccessible::ActivationObserver {
    Q_OBJECT

public:
    explicit AccessibleBusGuard(QObject *parent);
    ~AccessibleBusGuard() override;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

    // Whether the guard stands in front of the bridge now.
    bool isInFront() const;

    // The range from start to end (a text of count offsets, end -1 for its end) that gives the
    // bridge's own answer for it, the union of the rectangles of its offsets, while asking for
    // at most count + 3 of them: offsets outside the text have no rectangle.
    static std::pair<int, int> extentsRange(int start, int end, int count);
    // A length of text to insert, within the text given.
    static int insertedLength(int length, qsizetype available);
    // A point's coordinate, within what adding a window's position to it leaves an integer.
    static int pointCoordinate(int coordinate);
    // A value for a slider from minimum to maximum; none for one that is not a number.
    static std::optional<double> valueWithin(double value, double minimum, double maximum);

private:
    void accessibilityActiveChanged(bool active) override;
    void standInFront();
    // A reply the guard makes itself, or none where the bridge is to answer, with the arguments
    // brought within bounds in place (and `narrowed` set where that changed any).
    std::optional<QDBusMessage> ownReply(
        const QDBusMessage &message, QList<QVariant> &arguments, bool &narrowed) const;

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    // The interfaces the bridge names for the object at the message's path, with the choice among
    // items added; none where the object offers no choice or the bridge gave no list.
    std::optional<QDBusMessage> interfacesWithChoice(
        const QDBusMessage &message, const QDBusConnection &connection);

    // While the guard asks the bridge itself.
    bool askingBridge = false;
#endif
    QPointer<QDBusVirtualObject> bridge;
};
