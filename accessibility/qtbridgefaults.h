#pragma once

#include <QtGlobal>

// The faults of Qt's AT-SPI bridge that the guard stands in front of, each named once with the Qt
// versions it is known in. Each is watched by tests/program/tst_qtbridgefaults.py, which meets
// a plain Qt program on the bus and says when a Qt no longer has one: then its workaround, or
// its fence, can go.
namespace QtBridgeFaults {

// Qt 6.4 to 6.8: the bridge reads the arguments it expects without looking whether they came or
// are of their type, and follows the interface a call names on any object, with or without it (a
// table's call on a list item, editing a button's text): the program ends. The guard lets through
// only AT-SPI's own calls, with their own signatures, on objects that offer their interface.
constexpr bool trustsEveryCall = true;

// Qt 6.4 to 6.8: asked to set the application's Id, the bridge sets it and sends no answer;
// the caller waits for its own time limit. The guard answers once the bridge has it.
constexpr bool leavesIdUnanswered = true;

// Qt 6.4 to 6.8: the bridge turns offsets, indexes and coordinates into work without bounds: the
// extents of a range one rectangle for each offset asked, a text to insert first stretched to
// the length asked, an index outside the children printed as a warning. The guard lets through only
// values within what the object holds.
constexpr bool trustsEveryValue = true;

// Qt 6.4 to 6.8: asked for the bounded ranges of a text, the bridge answers with a type it never
// registered (QList<QSpiTextRange>), so no answer leaves. The guard says at once that they are not
// offered.
constexpr bool leavesBoundedRangesUnanswered = true;

// Qt 6.8, not 6.4: asked to scroll to a part of a text, the bridge prints that it does not take
// the kind of scroll into account, for each call. The guard scrolls as the bridge does, silently.
constexpr bool printsOnScrollingToText = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);

// Qt 6.4, gone by 6.8: asked for a table's cell that does not exist (the speed list's row 99),
// the bridge follows the missing cell and the program ends. The guard refuses such a cell on
// every Qt, as it refuses every index outside what an object holds, which newer Qt's views
// answer with a warning printed.
constexpr bool followsMissingCells = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

// Before Qt 6.5: the bridge offers no choice among an item view's items (AT-SPI's Selection).
// The guard offers it, through ItemViewSelection, as the view's interface does from 6.5 on.
constexpr bool offersNoChoiceAmongItems = QT_VERSION < QT_VERSION_CHECK(6, 5, 0);

} // namespace QtBridgeFaults
