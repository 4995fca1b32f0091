/*
 * Checks the arguments of AT-SPI calls against the object they are meant for, with a separate
 * function for each interface it covers. A function returns nullopt to let the call go on to Qt's
 * bridge, or a finished D-Bus message: a refusal, or an answer worked out here in the bridge's
 * place. Arguments are read by position, so a call must already have the signature AT-SPI gives
 * its member. Offsets, ranges and indexes are measured against what the object holds at that
 * moment, and small functions without state, such as isOffset() and isRange(), do the arithmetic.
 */
#include "busguardchecks.h"

#include "busreplies.h"
#include "itemviewselection.h"
#include "qtbridgefaults.h"

#include <QAbstractItemView>
#include <QAccessibleInterface>
#include <QDBusVariant>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The largest of AT-SPI's enumerations each kind of argument takes: coordinates relative to the
// screen, the window or the parent; the text boundaries, from a character to a line's end; the
// granularities, from a character to a paragraph; the clip types; where to scroll to; the
// locale categories.
constexpr uint lastCoordinateType = 2;
constexpr uint lastBoundary = 6;
constexpr uint lastGranularity = 4;
constexpr uint lastClipType = 3;
constexpr uint lastScrollType = 6;
constexpr uint lastLocaleType = 6;

// A box without a limit of its own takes as much as Qt's line edit does by default.
constexpr int longestText = 32767;

// Counts UTF-16 code units, as the text interface does. An object without that interface counts as
// empty, which leaves 0 as its one offset.
int characterCount(const GuardedCall &call)
{
    QAccessibleTextInterface *text = call.accessible->textInterface();
    return text ? text->characterCount() : 0;
}

// The result is empty when the argument passes and holds the error reply when it does not. The
// other helpers named "unless" follow the same convention, which lets firstOf() chain them.
std::optional<QDBusMessage> unlessOffset(const GuardedCall &call, int offset)
{
    if (BusGuardChecks::isOffset(offset, characterCount(call)))
        return std::nullopt;
    return call.refusal(
        u"%1 is not an offset of the text, 0 to %2"_s.arg(offset).arg(characterCount(call)));
}

std::optional<QDBusMessage> unlessRange(const GuardedCall &call, int start, int end, bool toLast)
{
    if (BusGuardChecks::isRange(start, end, characterCount(call), toLast))
        return std::nullopt;
    return call.refusal(u"%1 to %2 is not a range of the text, 0 to %3"_s.arg(start).arg(end).arg(
        characterCount(call)));
}

// The argument is unsigned, so an upper bound is enough. The kinds count from 0: with a last of 2,
// the values 0, 1 and 2 pass and the refusal speaks of 3 kinds.
std::optional<QDBusMessage> unlessKind(const GuardedCall &call, qsizetype index, uint last)
{
    if (call.unsignedInteger(index) <= last)
        return std::nullopt;
    return call.refusal(
        u"%1 is none of the %2 kinds this argument takes"_s.arg(call.unsignedInteger(index))
            .arg(last + 1));
}

// Here x and y are positions in the argument list, not coordinates. Widths and heights go through
// this check too and are held to the same bounds.
std::optional<QDBusMessage> unlessPoint(const GuardedCall &call, qsizetype x, qsizetype y)
{
    if (BusGuardChecks::isCoordinate(call.integer(x))
        && BusGuardChecks::isCoordinate(call.integer(y)))
        return std::nullopt;
    return call.refusal(
        u"(%1, %2) is no point a screen holds"_s.arg(call.integer(x)).arg(call.integer(y)));
}

// Works in 64 bits because table() passes a number of cells that may not fit an int. A count of 0
// refuses every index.
std::optional<QDBusMessage> unlessIndex(const GuardedCall &call, qint64 index, qint64 count)
{
    if (index >= 0 && index < count)
        return std::nullopt;
    return call.refusal(u"%1 is not an index from 0 to %2"_s.arg(index).arg(count - 1));
}

template <typename... Checks> std::optional<QDBusMessage> firstOf(Checks... checks)
{
    // The fold runs the checks from left to right, and once one has refused, the later ones are
    // not called. That is why callers pass lambdas and not results. The order also decides which
    // refusal the client sees.
    std::optional<QDBusMessage> refused;
    ((refused = refused ? refused : checks()), ...);
    return refused;
}

// Refuses a text longer than the box takes even when empty: a line edit keeps to its limit,
// counted by its validator as a reader counts characters.
std::optional<QDBusMessage> unlessTaken(const GuardedCall &call, const QString &candidate)
{
    // Gives null for a box that is not a line edit, which then gets the general limit and no
    // validator.
    const auto *box = qobject_cast<const QLineEdit *>(call.accessible->object());
    const qsizetype capacity = box ? box->maxLength() : longestText;
    bool taken = candidate.size() <= capacity;
    // validate() may change the string it is given, so it works on a copy. A copy that comes back
    // shorter was cut to fit, which counts as not taken. An Intermediate result is accepted, as it
    // is while a user types.
    if (taken && box && box->validator()) {
        QString validated = candidate;
        int position = 0;
        taken = box->validator()->validate(validated, position) != QValidator::Invalid
            && validated.size() >= candidate.size();
    }
    if (taken)
        return std::nullopt;
    return call.refusal(u"The box does not take a text of %1 characters"_s.arg(candidate.size()));
}

ItemViewSelection choiceOf(QAccessibleInterface *accessible)
{
    return { qobject_cast<QAbstractItemView *>(accessible->object()), accessible };
}

// The item at an index of a list, none for an index outside it.
QAccessibleInterface *itemAt(const QList<QAccessibleInterface *> &items, int index)
{
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

// The guard's own answer to a call on the choice among the view's items, where the bridge
// offers none. Indexes come as the caller sends them: the view is asked only of those it has.
QDBusMessage choiceReply(const GuardedCall &call)
{
    const QDBusMessage &message = call.message;
    ItemViewSelection choice = choiceOf(call.accessible);
    // NSelectedChildren is the one property AT-SPI gives this interface, so its name needs no
    // test. The value is wrapped in a variant because D-Bus answers a property read with one.
    if (call.isProperty)
        return message.createReply(QVariant::fromValue(QDBusVariant(choice.selectedItemCount())));
    const QString &member = call.member;
    if (member == u"SelectAll")
        return message.createReply(choice.selectAll());
    if (member == u"ClearSelection")
        return message.createReply(choice.clear());
    // The members from here on take an index as their first argument; the two without arguments
    // had to be answered before it is read.
    const int index = call.integer(0);
    if (member == u"GetSelectedChild")
        return message.createReply(
            QVariant::fromValue(BusReplies::referenceTo(itemAt(choice.selectedItems(), index))));
    // The index counts among the chosen items, not among the view's children. The item is looked
    // up first, and without one the answer is false and the view is left alone.
    if (member == u"DeselectSelectedChild") {
        QAccessibleInterface *item = itemAt(choice.selectedItems(), index);
        return message.createReply(item && choice.unselect(item));
    }
    // For the remaining members the index counts the view's children, so 0 is the first child
    // whether it is chosen or not.
    QAccessibleInterface *view = call.accessible;
    QAccessibleInterface *child
        = index >= 0 && index < view->childCount() ? view->child(index) : nullptr;
    if (member == u"SelectChild")
        return message.createReply(child && choice.select(child));
    if (member == u"DeselectChild")
        return message.createReply(child && choice.unselect(child));
    // What remains is IsChildSelected. Any further member added to this interface's table would
    // end here too unless it is handled above.
    return message.createReply(child && choice.isSelected(child));
}

} // namespace

// Builds the reply from the call's own message, so that it reaches the caller that is waiting for
// it.
QDBusMessage GuardedCall::refusal(const QString &why) const
{
    return message.createErrorReply(QDBusError::InvalidArgs, why);
}

namespace BusGuardChecks {

std::optional<QDBusMessage> accessible(GuardedCall &call)
{
    if (call.member == u"GetChildAtIndex")
        return unlessIndex(call, call.integer(0), call.accessible->childCount());
    // The bridge asks the parent, and Qt's item views print a warning for what they do not hold
    // as an item; the guard looks among the parent's children itself.
    if (call.member == u"GetIndexInParent") {
        QAccessibleInterface *parent = call.accessible->parent();
        // An object without a parent, or one its parent does not list, gets -1. The search asks
        // for the children one by one, so its cost grows with the object's place among them.
        const int count = parent ? parent->childCount() : 0;
        int index = 0;
        while (index < count && parent->child(index) != call.accessible)
            ++index;
        return call.message.createReply(index < count ? index : -1);
    }
    return std::nullopt;
}

std::optional<QDBusMessage> action(GuardedCall &call)
{
    // GetActions takes no arguments and has to leave before the first one is read. The other
    // methods of this interface start with the index of an action.
    if (call.isProperty || call.member == u"GetActions")
        return std::nullopt;
    return unlessIndex(call, call.integer(0), call.actionCount);
}

std::optional<QDBusMessage> application(GuardedCall &call)
{
    if (call.member == u"GetLocale")
        return unlessKind(call, 0, lastLocaleType);
    return std::nullopt;
}

std::optional<QDBusMessage> component(GuardedCall &call)
{
    const QString &member = call.member;
    if (member == u"Contains" || member == u"GetAccessibleAtPoint" || member == u"SetPosition")
        return firstOf([&] { return unlessPoint(call, 0, 1); },
            [&] { return unlessKind(call, 2, lastCoordinateType); });
    if (member == u"GetExtents" || member == u"GetPosition")
        return unlessKind(call, 0, lastCoordinateType);
    // The position and the size are two pairs of integers, and the coordinate type comes after
    // them as argument 4.
    if (member == u"SetExtents")
        return firstOf([&] { return unlessPoint(call, 0, 1); },
            [&] { return unlessPoint(call, 2, 3); },
            [&] { return unlessKind(call, 4, lastCoordinateType); });
    if (member == u"SetSize")
        return unlessPoint(call, 0, 1);
    if (member == u"ScrollTo")
        return unlessKind(call, 0, lastScrollType);
    // Here the coordinate type comes first and the point after it, the reverse of Contains or
    // SetPosition.
    if (member == u"ScrollToPoint")
        return firstOf([&] { return unlessKind(call, 0, lastCoordinateType); },
            [&] { return unlessPoint(call, 1, 2); });
    // The members left over, such as GetSize and GrabFocus, take no arguments.
    return std::nullopt;
}

// The edits that give a text are made here, through the box's own interface as the bridge makes
// them, so that the answer says whether the box took them: the bridge answers true whatever the
// box did, and a full box refuses what comes (and says why).
std::optional<QDBusMessage> editableText(GuardedCall &call)
{
    const QString &member = call.member;
    // Both pointers are used below without a test, so this function must be called only for an
    // object that offers both interfaces.
    QAccessibleEditableTextInterface *editable = call.accessible->editableTextInterface();
    QAccessibleTextInterface *text = call.accessible->textInterface();
    if (member == u"SetTextContents") {
        const QString contents = call.arguments.at(0).toString();
        if (std::optional<QDBusMessage> refused = unlessTaken(call, contents))
            return refused;
        editable->replaceText(0, characterCount(call), contents);
        // Reads the text back, with the length counted anew after the edit, and answers true only
        // if the box now holds exactly what was sent.
        return call.message.createReply(text->text(0, characterCount(call)) == contents);
    }
    if (member == u"InsertText") {
        const int offset = call.integer(0);
        if (std::optional<QDBusMessage> refused = unlessOffset(call, offset))
            return refused;
        const QString given = call.arguments.at(1).toString();
        // The client's length limits the text: "hello" with length 3 inserts "hel", with 10 the
        // whole word, and with -1 nothing.
        const QString inserted = given.left(insertedLength(call.integer(2), given.size()));
        if (std::optional<QDBusMessage> refused = unlessTaken(call, inserted))
            return refused;
        // The expected text has to be built before the edit, while the old one can still be read.
        // Inserting "xy" at 2 into "abcd" expects "abxycd"; if the box holds anything else
        // afterwards, the answer is false.
        QString wanted = text->text(0, characterCount(call));
        wanted.insert(offset, inserted);
        editable->insertText(offset, inserted);
        return call.message.createReply(text->text(0, characterCount(call)) == wanted);
    }
    // The offset is the one argument; the text itself comes from the clipboard and is not looked
    // at here.
    if (member == u"PasteText")
        return unlessOffset(call, call.integer(0));
    // CopyText, CutText and DeleteText remain, each with a start and an end. An end of -1 is not
    // accepted as the end of the text here.
    return unlessRange(call, call.integer(0), call.integer(1), false);
}

std::optional<QDBusMessage> selection(GuardedCall &call)
{
    ItemViewSelection choice = choiceOf(call.accessible);
    // SelectAll and ClearSelection carry no index, so they skip the check, as the property does.
    if (!call.isProperty && !call.arguments.isEmpty()) {
        // Qt's views print a warning for each index they do not hold.
        const int index = call.integer(0);
        const QString &member = call.member;
        // These two count among the chosen items, the others among the children. With 2 of 10
        // items chosen, index 5 is outside for GetSelectedChild but within for SelectChild.
        const bool ofChosen = member == u"GetSelectedChild" || member == u"DeselectSelectedChild";
        const int count = ofChosen ? choice.selectedItemCount() : call.accessible->childCount();
        // An index outside is answered and not refused: with a reference to no object where an
        // object is asked for, otherwise with false.
        if (index < 0 || index >= count) {
            if (member == u"GetSelectedChild")
                return call.message.createReply(
                    QVariant::fromValue(BusReplies::referenceTo(nullptr)));
            return call.message.createReply(false);
        }
    }
    // Settled when the program is compiled: where the constant is true, choiceReply() answers
    // every call that gets this far and none goes on to the bridge.
    if constexpr (QtBridgeFaults::offersNoChoiceAmongItems)
        return choiceReply(call);
    return std::nullopt;
}

std::optional<QDBusMessage> table(GuardedCall &call)
{
    if (call.isProperty)
        return std::nullopt;
    const QAccessibleTableInterface *table = call.accessible->tableInterface();
    const int rows = table->rowCount();
    const int columns = table->columnCount();
    const QString &member = call.member;
    // The row is checked before the column, so when both are outside the refusal names the row.
    if (member == u"GetAccessibleAt" || member == u"GetIndexAt" || member == u"IsSelected"
        || member == u"GetRowExtentAt" || member == u"GetColumnExtentAt")
        return firstOf([&] { return unlessIndex(call, call.integer(0), rows); },
            [&] { return unlessIndex(call, call.integer(1), columns); });
    // These take the index of a cell, counted over the whole table. The product is widened before
    // it is multiplied: 70000 rows by 70000 columns make 4900000000 cells, more than an int holds.
    if (member == u"GetRowAtIndex" || member == u"GetColumnAtIndex"
        || member == u"GetRowColumnExtentsAtIndex")
        return unlessIndex(call, call.integer(0), qint64(rows) * columns);
    if (member == u"GetRowDescription" || member == u"GetRowHeader" || member == u"IsRowSelected"
        || member == u"AddRowSelection" || member == u"RemoveRowSelection")
        return unlessIndex(call, call.integer(0), rows);
    if (member == u"GetColumnDescription" || member == u"GetColumnHeader"
        || member == u"IsColumnSelected" || member == u"AddColumnSelection"
        || member == u"RemoveColumnSelection")
        return unlessIndex(call, call.integer(0), columns);
    // GetSelectedRows and GetSelectedColumns take no arguments.
    return std::nullopt;
}

std::optional<QDBusMessage> text(GuardedCall &call)
{
    if (call.isProperty)
        return std::nullopt;
    const QString &member = call.member;
    const int selections = call.accessible->textInterface()->selectionCount();
    // An end of -1 stands for the end of the text here and in GetRangeExtents; the other ranges in
    // this function must name their end.
    if (member == u"GetText")
        return unlessRange(call, call.integer(0), call.integer(1), true);
    if (member == u"SetCaretOffset" || member == u"GetAttributes" || member == u"GetAttributeValue"
        || member == u"GetAttributeRun")
        return unlessOffset(call, call.integer(0));
    // This needs a character and not just a place for the caret, so the offset at the very end is
    // refused: in a text of 5, 0 to 4 pass.
    if (member == u"GetCharacterAtOffset")
        return unlessIndex(call, call.integer(0), characterCount(call));
    // These take one of the boundaries, while GetStringAtOffset below takes a granularity. The two
    // enumerations have different last values.
    if (member == u"GetTextBeforeOffset" || member == u"GetTextAtOffset"
        || member == u"GetTextAfterOffset")
        return firstOf([&] { return unlessOffset(call, call.integer(0)); },
            [&] { return unlessKind(call, 1, lastBoundary); });
    if (member == u"GetStringAtOffset")
        return firstOf([&] { return unlessOffset(call, call.integer(0)); },
            [&] { return unlessKind(call, 1, lastGranularity); });
    if (member == u"GetCharacterExtents")
        return firstOf([&] { return unlessOffset(call, call.integer(0)); },
            [&] { return unlessKind(call, 1, lastCoordinateType); });
    if (member == u"GetOffsetAtPoint")
        return firstOf([&] { return unlessPoint(call, 0, 1); },
            [&] { return unlessKind(call, 2, lastCoordinateType); });
    if (member == u"GetSelection" || member == u"RemoveSelection")
        return unlessIndex(call, call.integer(0), selections);
    if (member == u"AddSelection")
        return unlessRange(call, call.integer(0), call.integer(1), false);
    // The first selection may be set where there is none yet.
    if (member == u"SetSelection")
        return firstOf([&] { return unlessIndex(call, call.integer(0), std::max(selections, 1)); },
            [&] { return unlessRange(call, call.integer(1), call.integer(2), false); });
    if (member == u"GetRangeExtents")
        return firstOf([&] { return unlessRange(call, call.integer(0), call.integer(1), true); },
            [&] { return unlessKind(call, 2, lastCoordinateType); });
    if (member == u"ScrollSubstringTo") {
        if (std::optional<QDBusMessage> refused
            = firstOf([&] { return unlessRange(call, call.integer(0), call.integer(1), false); },
                [&] { return unlessKind(call, 2, lastScrollType); }))
            return refused;
        // As the bridge scrolls, without its note printed for each call.
        if constexpr (QtBridgeFaults::printsOnScrollingToText) {
            // Reached only after both checks have passed, so the range lies within the text. Where
            // the constant is false, the call goes on to the bridge at the end of the function.
            call.accessible->textInterface()->scrollToSubstring(call.integer(0), call.integer(1));
            return call.message.createReply(true);
        }
    }
    if (member == u"ScrollSubstringToPoint")
        return firstOf([&] { return unlessRange(call, call.integer(0), call.integer(1), false); },
            [&] { return unlessKind(call, 2, lastCoordinateType); },
            [&] { return unlessPoint(call, 3, 4); });
    if (member == u"GetBoundedRanges") {
        // The arguments are checked before the call is turned down as not supported, so a client
        // that sends bad ones hears about those first.
        if (std::optional<QDBusMessage> refused = firstOf([&] { return unlessPoint(call, 0, 1); },
                [&] { return unlessPoint(call, 2, 3); },
                [&] { return unlessKind(call, 4, lastCoordinateType); },
                [&] { return unlessKind(call, 5, lastClipType); },
                [&] { return unlessKind(call, 6, lastClipType); }))
            return refused;
        if constexpr (QtBridgeFaults::leavesBoundedRangesUnanswered)
            return call.message.createErrorReply(QDBusError::NotSupported,
                u"The ranges of text within a rectangle are not offered"_s);
    }
    // Calls without arguments, such as GetNSelections, end here, as do those whose arguments
    // passed.
    return std::nullopt;
}

std::optional<QDBusMessage> value(GuardedCall &call)
{
    // Reading a property needs no check; only a write carries a value.
    if (!call.isSet())
        return std::nullopt;
    QAccessibleValueInterface *slider = call.accessible->valueInterface();
    // A D-Bus property write wraps its value in a variant, which has to be opened before the
    // number can be read.
    const double asked = qvariant_cast<QDBusVariant>(call.arguments.at(0)).variant().toDouble();
    const double minimum = slider->minimumValue().toDouble();
    const double maximum = slider->maximumValue().toDouble();
    // Tests whether a value came back, not the value itself, so setting a slider to 0 passes when
    // 0 lies within its limits.
    if (valueWithin(asked, minimum, maximum))
        return std::nullopt;
    return call.refusal(u"%1 is not a value from %2 to %3"_s.arg(asked).arg(minimum).arg(maximum));
}

// The count itself is an offset, the place after the last character: a text of 5 has the offsets 0
// to 5, and an empty one has 0.
bool isOffset(int offset, int count)
{
    return offset >= 0 && offset <= count;
}

// An empty range is valid, a reversed one is not. In a text of 5, (3, 3) passes and (4, 2) fails,
// while (2, -1) is read as 2 to 5 if endMayBeLast is set and fails otherwise.
bool isRange(int start, int end, int count, bool endMayBeLast)
{
    if (endMayBeLast && end == -1)
        end = count;
    return isOffset(start, count) && isOffset(end, count) && start <= end;
}

// A negative length becomes 0 and one beyond the text becomes its size. As the result is never
// larger than a length given as int, the cast back loses nothing.
int insertedLength(int length, qsizetype available)
{
    return static_cast<int>(std::clamp(qsizetype(length), qsizetype(0), available));
}

bool isCoordinate(int coordinate)
{
    // The reach is 16777216 either way, with both ends included. The sum of two accepted
    // coordinates stays within 33554432 and so is far from overflowing an int.
    constexpr int reach = 1 << 24;
    return coordinate >= -reach && coordinate <= reach;
}

std::optional<double> valueWithin(double value, double minimum, double maximum)
{
    // The comparison is written to be negated as a whole because any comparison with NaN is false:
    // a limit that is NaN therefore refuses the value and does not let it slip through. Infinite
    // values are refused even when a limit is infinite.
    if (!std::isfinite(value) || !(minimum <= value && value <= maximum))
        return std::nullopt;
    return value;
}

} // namespace BusGuardChecks
