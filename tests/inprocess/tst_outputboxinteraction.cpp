#include "contextmenukey.h"
#include "excerptanimator.h"
#include "outputbox.h"
#include "utf8locale.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString latin = u"Hello wonderful world"_s;
// A smiling face, a thumb with a skin tone, a flag, a heart with its emoji selector and a
// joined sequence: five characters of one, two, two, two and three code points.
const QString emoji = u"\U0001F600 \U0001F44D\U0001F3FD \U0001F1E7\U0001F1EC \u2764\uFE0F "
                      u"\U0001F469\u200D\U0001F4BB"_s;
const QString hebrew = u"שלום עולם יפה"_s;
const QString twoEmoji = u"\U0001F600\U0001F600"_s;

// The key presses that a widget leaves to the window it lies in, but for the modifiers.
struct KeysOfTheWindow : QObject {
    QList<int> keys;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt
            && key != Qt::Key_Meta)
            keys << key;
        return false;
    }
};

// The box and, beside it, the toolkit's own read-only line edit with the same text: what a user
// already knows from every other line of read-only text, the input box included.
struct Pair {
    QWidget window;
    OutputBox *box = new OutputBox(&window);
    QLineEdit *line = new QLineEdit(&window);
    KeysOfTheWindow reachingTheWindow;

    explicit Pair(const QString &text)
    {
        window.resize(640, 80);
        box->setGeometry(10, 10, 305, 27);
        line->setGeometry(325, 10, 305, 27);
        line->setReadOnly(true);
        line->setAlignment(Qt::AlignCenter);
        box->setMessageDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        box->setText(text);
        line->setText(text);
        window.installEventFilter(&reachingTheWindow);
    }

    // The selection from anchor to cursor in both.
    void select(int anchor, int cursor)
    {
        box->setCursorPosition(anchor);
        line->setCursorPosition(anchor);
        box->setSelection(anchor, cursor - anchor);
        line->setSelection(anchor, cursor - anchor);
    }
};

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// What a key, a click or a drag leaves in a box or a line edit: its text, cursor and selection,
// whether the window got the key, and the desktop's selection, which a middle click pastes.
struct Outcome {
    QString text;
    int cursor = 0;
    int selectionStart = 0;
    QString selected;
    bool keyReachedTheWindow = false;
    QString desktopSelection;

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

char *toString(const Outcome &outcome)
{
    return QTest::toString(u"\"%1\", cursor %2, \"%3\" selected from %4, key %5 the window, "
                           u"desktop's selection \"%6\""_s.arg(outcome.text)
                               .arg(outcome.cursor)
                               .arg(outcome.selected)
                               .arg(outcome.selectionStart)
                               .arg(outcome.keyReachedTheWindow ? u"reached"_s : u"kept from"_s)
                               .arg(outcome.desktopSelection));
}

// The desktop's selection holds this before each action, where the platform has one (X11 does,
// the offscreen platform does not).
const QString earlierSelection = u"selected earlier"_s;

void resetDesktopSelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection())
        clipboard->setText(earlierSelection, QClipboard::Selection);
}

template <typename Box> Outcome outcomeOf(const Box *box, const KeysOfTheWindow &window)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return { box->text(), box->cursorPosition(), box->selectionStart(), box->selectedText(),
        !window.keys.isEmpty(),
        clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : QString() };
}

// Does the same to the box and to the line edit and gives what each is left with.
template <typename Action> std::pair<Outcome, Outcome> both(Pair &pair, Action action)
{
    std::pair<Outcome, Outcome> outcomes;
    resetDesktopSelection();
    pair.reachingTheWindow.keys.clear();
    action(pair.box);
    outcomes.first = outcomeOf(pair.box, pair.reachingTheWindow);
    resetDesktopSelection();
    pair.reachingTheWindow.keys.clear();
    action(pair.line);
    outcomes.second = outcomeOf(pair.line, pair.reachingTheWindow);
    return outcomes;
}

// The text position that a click at x lands on, between two characters: the box's, found where it
// paints its line, and the line edit's, as it answers an input method.
int positionAt(const OutputBox *box, int x)
{
    return box->paintedLine().cursorAt(x);
}

int positionAt(const QLineEdit *line, int x)
{
    return line->inputMethodQuery(Qt::ImCursorPosition, QPointF(x, line->height() / 2.0)).toInt();
}

// Where in the widget a click lands on the position: this far (0 to 1) across the pixels that
// land on it, which run from the middle of the character before it to the middle of the one
// after it. Each widget is asked for its own, though they lay the text out alike within a pixel.
template <typename Box> QPoint pointAt(const Box *box, int position, qreal across)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < box->width(); ++x) {
        if (positionAt(box, x) == position) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return QPoint(first + qRound(across * (last - first)), box->height() / 2);
}

// The cycle of excerpts that the window shows for a message.
struct Animation {
    ExcerptAnimator excerpts;
    QString message;

    explicit Animation(const QString &text) : message(text) { excerpts.ResetExcerpt(message); }
    void tick(OutputBox *box)
    {
        const QString excerpt = excerpts.AdvanceExcerpt(message);
        box->showExcerpt(excerpt, message, excerpts.excerptStart());
    }
    void change(const QString &text)
    {
        message = text;
        excerpts.ResetExcerpt(message);
    }
};

// The entries of a context menu that are not separators, with whether each is enabled.
QList<std::pair<QString, bool>> entries(const QMenu &menu)
{
    QList<std::pair<QString, bool>> shown;
    // The shortcut as the menu shows it, whether it is the action's or text after a tab, as Qt's
    // own menus write it.
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            continue;
        const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
        shown.append({ shortcut.isEmpty() ? action->text() : action->text() + u'\t' + shortcut,
            action->isEnabled() });
    }
    return shown;
}

// Of a menu made only to be looked at.
QList<std::pair<QString, bool>> entries(QMenu *made)
{
    const std::unique_ptr<QMenu> menu(made);
    return entries(*menu);
}

// The offscreen platform says what an open menu would ask of a real one.
void expectMenuWarnings()
{
    if (QGuiApplication::platformName() == u"offscreen"_s) {
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
    }
}

QAction *entry(QMenu *menu, int index)
{
    QList<QAction *> actions;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            actions << action;
    }
    return actions.value(index);
}

} // namespace

Q_DECLARE_METATYPE(Key)

enum class Gesture { DoubleClick, Drag, MiddleClick, ShiftMiddleClick };
Q_DECLARE_METATYPE(Gesture)

class TestOutputBoxInteraction : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void keysMoveAndSelectAsInALineEdit_data();
    void keysMoveAndSelectAsInALineEdit();
    void shortcutsOfTheWindowGiveWayAsToALineEdit_data();
    void shortcutsOfTheWindowGiveWayAsToALineEdit();
    void mouseSelectsAsInALineEdit_data();
    void mouseSelectsAsInALineEdit();
    void copyTakesTheSelection();
    void returnIsLeftToTheWindow();
    void contextMenuOffersWhatALineEditOffers_data();
    void contextMenuOffersWhatALineEditOffers();
    void contextMenuEntriesAct();
    void shiftF10OpensTheContextMenu_data();
    void shiftF10OpensTheContextMenu();
    void keyboardFocusSelectsTheWholeText();
    void thirdClickSelectsTheWholeText();
    void selectionLastsAcrossTicks_data();
    void selectionLastsAcrossTicks();
    void selectingAllOfAPartShownAloneSelectsAll();
    void excerptOutOfPlaceIsATextOfItsOwn_data();
    void excerptOutOfPlaceIsATextOfItsOwn();
    void menuCopiesWhatItWasOpenedOn_data();
    void menuCopiesWhatItWasOpenedOn();
};

void TestOutputBoxInteraction::keysMoveAndSelectAsInALineEdit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<Key>("key");

    const std::pair<const char *, Key> keys[] {
        { "Right", { Qt::Key_Right, {} } },
        { "Left", { Qt::Key_Left, {} } },
        { "Shift+Right", { Qt::Key_Right, Qt::ShiftModifier } },
        { "Shift+Left", { Qt::Key_Left, Qt::ShiftModifier } },
        { "Ctrl+Right", { Qt::Key_Right, Qt::ControlModifier } },
        { "Ctrl+Left", { Qt::Key_Left, Qt::ControlModifier } },
        { "Ctrl+Shift+Right", { Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier } },
        { "Ctrl+Shift+Left", { Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier } },
        { "Home", { Qt::Key_Home, {} } },
        { "End", { Qt::Key_End, {} } },
        { "Shift+Home", { Qt::Key_Home, Qt::ShiftModifier } },
        { "Shift+End", { Qt::Key_End, Qt::ShiftModifier } },
        { "Ctrl+A", { Qt::Key_A, Qt::ControlModifier } },
        { "Ctrl+Home", { Qt::Key_Home, Qt::ControlModifier } },
        { "Ctrl+Shift+End", { Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier } },
        { "Up", { Qt::Key_Up, {} } },
        { "Ctrl+Up", { Qt::Key_Up, Qt::ControlModifier } },
        { "Ctrl+C", { Qt::Key_C, Qt::ControlModifier } },
        { "Ctrl+Insert", { Qt::Key_Insert, Qt::ControlModifier } },
        { "Backspace", { Qt::Key_Backspace, {} } },
        { "Ctrl+Backspace", { Qt::Key_Backspace, Qt::ControlModifier } },
        { "Delete", { Qt::Key_Delete, {} } },
        { "Ctrl+Delete", { Qt::Key_Delete, Qt::ControlModifier } },
        { "Shift+Delete", { Qt::Key_Delete, Qt::ShiftModifier } },
        { "Ctrl+X", { Qt::Key_X, Qt::ControlModifier } },
        { "Ctrl+V", { Qt::Key_V, Qt::ControlModifier } },
        { "Shift+Insert", { Qt::Key_Insert, Qt::ShiftModifier } },
        { "Ctrl+Z", { Qt::Key_Z, Qt::ControlModifier } },
        { "Ctrl+Shift+Z", { Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier } },
        { "Ctrl+Y", { Qt::Key_Y, Qt::ControlModifier } },
        { "Ctrl+K", { Qt::Key_K, Qt::ControlModifier } },
        { "Ctrl+U", { Qt::Key_U, Qt::ControlModifier } },
        { "Escape", { Qt::Key_Escape, {} } },
        { "a letter", { Qt::Key_X, {} } },
    };
    const std::pair<const char *, QString> texts[] { { "Latin", latin }, { "emoji", emoji },
        { "Hebrew", hebrew } };
    for (const auto &[textName, text] : texts) {
        const auto length = static_cast<int>(text.size());
        // Cursor positions on character boundaries: in the middle, at both ends, and with a
        // selection made forwards and backwards.
        const int middle = static_cast<int>(text.indexOf(u' ')) + 1;
        const std::pair<const char *, std::pair<int, int>> states[] {
            { "at the start", { 0, 0 } },
            { "in the middle", { middle, middle } },
            { "at the end", { length, length } },
            { "with a selection forwards", { 0, middle } },
            { "with a selection backwards", { length, middle } },
        };
        for (const auto &[stateName, state] : states)
            for (const auto &[keyName, key] : keys)
                QTest::addRow("%s, %s, %s", textName, stateName, keyName)
                    << text << state.first << state.second << key;
    }
}

// Each key leaves the cursor and the selection where the toolkit's read-only line edit leaves
// them, whole characters at a time and following the reading direction, under the platform's own
// key scheme; no key edits. The keys the line edit takes, those that would edit it too, do not
// reach the window, and what the keys select becomes the desktop's selection, as with the line
// edit.
void TestOutputBoxInteraction::keysMoveAndSelectAsInALineEdit()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, cursor);
    QFETCH(Key, key);

    Pair pair(text);
    pair.select(anchor, cursor);
    QCOMPARE(pair.box->cursorPosition(), pair.line->cursorPosition());
    QCOMPARE(pair.box->selectedText(), pair.line->selectedText());

    const auto [box, line]
        = both(pair, [&key](QWidget *widget) { QTest::keyClick(widget, key.key, key.modifiers); });
    QCOMPARE(box.text, text);
    QCOMPARE(box, line);
}

void TestOutputBoxInteraction::shortcutsOfTheWindowGiveWayAsToALineEdit_data()
{
    QTest::addColumn<Key>("key");

    QTest::newRow("Ctrl+C") << Key { Qt::Key_C, Qt::ControlModifier };
    QTest::newRow("Ctrl+A") << Key { Qt::Key_A, Qt::ControlModifier };
    QTest::newRow("Right") << Key { Qt::Key_Right, {} };
    QTest::newRow("Shift+Home") << Key { Qt::Key_Home, Qt::ShiftModifier };
    QTest::newRow("Ctrl+Home") << Key { Qt::Key_Home, Qt::ControlModifier };
    QTest::newRow("Ctrl+V") << Key { Qt::Key_V, Qt::ControlModifier };
    QTest::newRow("Ctrl+Z") << Key { Qt::Key_Z, Qt::ControlModifier };
    QTest::newRow("Backspace") << Key { Qt::Key_Backspace, {} };
    QTest::newRow("Delete") << Key { Qt::Key_Delete, {} };
    QTest::newRow("a letter") << Key { Qt::Key_X, {} };
}

// Where the window has a shortcut on a key, the box keeps the key from it where the read-only line
// edit does: the keys that move, select and copy are theirs, the others the window's.
void TestOutputBoxInteraction::shortcutsOfTheWindowGiveWayAsToALineEdit()
{
    QFETCH(Key, key);

    Pair pair(latin);
    pair.select(3, 8);
    QShortcut shortcut(QKeySequence(key.modifiers | key.key), &pair.window);
    QSignalSpy activated(&shortcut, &QShortcut::activated);
    pair.window.show();
    pair.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pair.window));

    std::pair<qsizetype, qsizetype> shortcutCounts;
    for (QWidget *widget :
        { static_cast<QWidget *>(pair.box), static_cast<QWidget *>(pair.line) }) {
        widget->setFocus(Qt::OtherFocusReason);
        QVERIFY(widget->hasFocus());
        activated.clear();
        QTest::keyClick(widget, key.key, key.modifiers);
        (widget == pair.box ? shortcutCounts.first : shortcutCounts.second) = activated.count();
    }
    QCOMPARE(shortcutCounts.first, shortcutCounts.second);
}

void TestOutputBoxInteraction::mouseSelectsAsInALineEdit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Gesture>("gesture");
    // Where the gesture starts: the text position it lands on and how far across the pixels that
    // land there, or, for a position of -1, this many pixels from the box's left edge.
    QTest::addColumn<int>("position");
    QTest::addColumn<qreal>("across");
    // How far a drag goes, straight down when positive.
    QTest::addColumn<int>("down");

    const int space = static_cast<int>(latin.indexOf(u' '));
    // On the space's first half, and on its second, beside its middle.
    QTest::newRow("double click on a space, near the word before")
        << latin << Gesture::DoubleClick << space << 1.0 << 0;
    QTest::newRow("double click on a space, near the word after")
        << latin << Gesture::DoubleClick << space + 1 << 0.0 << 0;
    QTest::newRow("double click on a word")
        << latin << Gesture::DoubleClick << space + 3 << 0.5 << 0;
    QTest::newRow("double click in the empty room before the text")
        << latin << Gesture::DoubleClick << -1 << 6.0 << 0;
    QTest::newRow("double click in the empty room after the text")
        << latin << Gesture::DoubleClick << -1 << 295.0 << 0;
    QTest::newRow("double click on two emoji") << twoEmoji << Gesture::DoubleClick << 0 << 0.9 << 0;
    QTest::newRow("double click on emoji and spaces")
        << emoji << Gesture::DoubleClick << 3 << 0.5 << 0;
    QTest::newRow("double click on a Hebrew space")
        << hebrew << Gesture::DoubleClick << 4 << 1.0 << 0;

    QTest::newRow("a drag 15 pixels straight down") << latin << Gesture::Drag << 8 << 0.5 << 15;
    QTest::newRow("a drag 15 pixels straight up") << latin << Gesture::Drag << 8 << 0.5 << -15;
    QTest::newRow("a drag 40 pixels straight down") << latin << Gesture::Drag << 8 << 0.5 << 40;
    QTest::newRow("a drag a little down") << latin << Gesture::Drag << 8 << 0.5 << 4;
    QTest::newRow("a drag straight down in Hebrew") << hebrew << Gesture::Drag << 6 << 0.5 << 15;
    QTest::newRow("a drag straight up in Hebrew") << hebrew << Gesture::Drag << 6 << 0.5 << -15;

    QTest::newRow("a middle click inside the selection")
        << latin << Gesture::MiddleClick << 5 << 0.5 << 0;
    QTest::newRow("a middle click outside the selection")
        << latin << Gesture::MiddleClick << 15 << 0.5 << 0;
    QTest::newRow("a middle click with Shift")
        << latin << Gesture::ShiftMiddleClick << 15 << 0.5 << 0;
}

// A double click selects the word that the line edit selects, a drag straight up or down selects
// to the start or the end of the line, a middle click drops the selection and places the cursor;
// what is selected becomes the desktop's selection as in the line edit.
void TestOutputBoxInteraction::mouseSelectsAsInALineEdit()
{
    QFETCH(QString, text);
    QFETCH(Gesture, gesture);
    QFETCH(int, position);
    QFETCH(qreal, across);
    QFETCH(int, down);

    Pair pair(text);
    pair.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
    const QPoint inBox = position < 0 ? QPoint(qRound(across), pair.box->height() / 2)
                                      : pointAt(pair.box, position, across);
    const QPoint inLine = position < 0 ? QPoint(qRound(across), pair.line->height() / 2)
                                       : pointAt(pair.line, position, across);
    pair.select(2, 9);

    const auto [box, line] = both(pair, [&](QWidget *widget) {
        const QPoint at = widget == pair.box ? inBox : inLine;
        switch (gesture) {
        case Gesture::DoubleClick:
            QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
            break;
        case Gesture::Drag:
            QTest::mousePress(widget, Qt::LeftButton, {}, at);
            QTest::mouseMove(widget, at + QPoint(0, down / 2));
            QTest::mouseMove(widget, at + QPoint(0, down));
            QTest::mouseRelease(widget, Qt::LeftButton, {}, at + QPoint(0, down));
            break;
        case Gesture::MiddleClick:
            QTest::mouseClick(widget, Qt::MiddleButton, {}, at);
            break;
        case Gesture::ShiftMiddleClick:
            QTest::mouseClick(widget, Qt::MiddleButton, Qt::ShiftModifier, at);
            break;
        }
    });
    QCOMPARE(box, line);
    if (gesture == Gesture::DoubleClick)
        QVERIFY(box.selected != text.mid(2, 7));
}

void TestOutputBoxInteraction::copyTakesTheSelection()
{
    for (const QString &text : { latin, emoji, hebrew }) {
        Pair pair(text);
        QGuiApplication::clipboard()->setText(u"before"_s);
        QTest::keyClick(pair.box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);

        pair.box->setSelection(2, 7);
        QTest::keyClick(pair.box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(2, 7));

        pair.box->selectAll();
        QTest::keyClick(pair.box, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }
}

// Return ends the line, as in a line edit: the window gets the key.
void TestOutputBoxInteraction::returnIsLeftToTheWindow()
{
    Pair pair(latin);

    QTest::keyClick(pair.box, Qt::Key_Return);
    QTest::keyClick(pair.box, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(pair.box, Qt::Key_Right);
    QCOMPARE(pair.reachingTheWindow.keys, (QList<int> { Qt::Key_Return, Qt::Key_Enter }));
    QCOMPARE(pair.box->text(), latin);
}

void TestOutputBoxInteraction::contextMenuOffersWhatALineEditOffers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");

    QTest::newRow("empty") << QString() << 0 << 0;
    QTest::newRow("nothing selected") << latin << 3 << 0;
    QTest::newRow("a part selected") << latin << 3 << 5;
    QTest::newRow("all selected") << latin << 0 << int(latin.size());
    QTest::newRow("emoji, a part selected") << emoji << 2 << 4;
}

// Copy and Select All, in the toolkit's words (Bulgarian where its translation is loaded), each
// enabled where the read-only line edit enables it.
void TestOutputBoxInteraction::contextMenuOffersWhatALineEditOffers()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);

    Pair pair(text);
    pair.box->setSelection(start, length);
    pair.line->setSelection(start, length);
    QCOMPARE(pair.box->selectedText(), pair.line->selectedText());
    QCOMPARE(entries(pair.box->createStandardContextMenu()),
        entries(pair.line->createStandardContextMenu()));
}

void TestOutputBoxInteraction::shiftF10OpensTheContextMenu_data()
{
    QTest::addColumn<bool>("lineEdit");

    QTest::newRow("the output box") << false;
    QTest::newRow("a line edit given the key") << true;
}

// Shift+F10 opens the same menu as a right click, where the cursor stands, as the Menu key does.
void TestOutputBoxInteraction::shiftF10OpensTheContextMenu()
{
    QFETCH(bool, lineEdit);

    Pair pair(latin);
    ContextMenuKey::install(pair.line);
    pair.window.show();
    pair.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pair.window));
    QWidget *widget = lineEdit ? static_cast<QWidget *>(pair.line) : pair.box;
    widget->setFocus(Qt::OtherFocusReason);
    pair.select(2, 9);
    const QList<std::pair<QString, bool>> expected = lineEdit
        ? entries(pair.line->createStandardContextMenu())
        : entries(pair.box->createStandardContextMenu());
    const QPoint cursor = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();

    QVERIFY(!QApplication::activePopupWidget());
    expectMenuWarnings();
    QTest::keyClick(widget, Qt::Key_F10, Qt::ShiftModifier);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    const auto closeMenu = qScopeGuard([menu] { menu->close(); });
    QCOMPARE(menu->pos(), widget->mapToGlobal(cursor));
    QCOMPARE(entries(*menu), expected);
    QCOMPARE(pair.reachingTheWindow.keys, QList<int>());
    if (!lineEdit) {
        // The box's own menu comes up from the keyboard with its first item current, for a screen
        // reader to announce, and names its items without their shortcuts.
        QVERIFY(menu->activeAction());
        QCOMPARE(menu->activeAction(), menu->actions().constFirst());
        for (const QAction *action : menu->actions())
            QVERIFY2(!action->text().contains(u'\t'), qPrintable(action->text()));
    }
}

void TestOutputBoxInteraction::contextMenuEntriesAct()
{
    Pair pair(emoji);
    pair.box->setSelection(2, 4);
    std::unique_ptr<QMenu> menu(pair.box->createStandardContextMenu());
    QGuiApplication::clipboard()->clear();
    entry(menu.get(), 0)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), emoji.mid(2, 4));
    entry(menu.get(), 1)->trigger();
    QCOMPARE(pair.box->selectedText(), emoji);
}

// Reached with Tab or Shift+Tab, the box selects its whole text, as a line edit does; reached with
// the mouse it does not; left, it drops the selection.
void TestOutputBoxInteraction::keyboardFocusSelectsTheWholeText()
{
    Pair pair(latin);
    pair.window.show();
    // Without a window manager, as on the test's virtual display, the window asks for the focus.
    pair.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pair.window));

    for (const Qt::FocusReason reason : { Qt::TabFocusReason, Qt::BacktabFocusReason }) {
        pair.line->setFocus(reason);
        QVERIFY(!pair.box->hasSelectedText());
        pair.box->setFocus(reason);
        QCOMPARE(pair.box->selectedText(), latin);
        QCOMPARE(pair.box->cursorPosition(), int(latin.size()));
    }
    pair.line->setFocus(Qt::MouseFocusReason);
    QVERIFY(!pair.box->hasSelectedText());
    pair.box->setFocus(Qt::MouseFocusReason);
    QVERIFY(!pair.box->hasSelectedText());

    // A selection made before the keyboard reaches the box is kept.
    pair.line->setFocus(Qt::TabFocusReason);
    pair.box->setSelection(1, 2);
    pair.box->setFocus(Qt::TabFocusReason);
    QCOMPARE(pair.box->selectedText(), latin.mid(1, 2));
}

void TestOutputBoxInteraction::thirdClickSelectsTheWholeText()
{
    Pair pair(latin);
    pair.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
    const QPoint middle = pointAt(pair.box, 8, 0.5);
    QTest::mouseDClick(pair.box, Qt::LeftButton, {}, middle);
    QVERIFY(pair.box->hasSelectedText());
    QVERIFY(pair.box->selectedText() != latin);
    QTest::mousePress(pair.box, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(pair.box, Qt::LeftButton, {}, middle);
    QCOMPARE(pair.box->selectedText(), latin);
    // A later click is a click again.
    QTest::mouseClick(pair.box, Qt::LeftButton, {}, middle, 1000);
    QVERIFY(!pair.box->hasSelectedText());
}

void TestOutputBoxInteraction::selectionLastsAcrossTicks_data()
{
    QTest::addColumn<QString>("message");
    // After how many ticks the user selects, from where to where in the excerpt then shown (to
    // the end when the length is -1), how many ticks follow, and the message they show.
    QTest::addColumn<int>("ticksBefore");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("ticksAfter");
    QTest::addColumn<QString>("messageAfter");
    // What shows selected then, from where, and what Ctrl+C copies (nothing where empty).
    QTest::addColumn<QString>("shownSelected");
    QTest::addColumn<int>("shownStart");
    QTest::addColumn<QString>("copied");

    // The cycle of the window's first message: 45, 3456, 234567, 12345678, 0123456789.
    const QString digits = u"0123456789"_s;
    QTest::newRow("all selected, the excerpt grows")
        << digits << 1 << 0 << -1 << 1 << digits << u"3456"_s << 0 << u"3456"_s;
    QTest::newRow("all selected, the cycle starts again")
        << digits << 5 << 0 << -1 << 1 << digits << u"45"_s << 0 << u"45"_s;
    QTest::newRow("all selected, a whole cycle later")
        << digits << 1 << 0 << -1 << 7 << digits << u"234567"_s << 0 << u"234567"_s;
    QTest::newRow("all selected, a new message")
        << digits << 2 << 0 << -1 << 2 << u"abcde"_s << u"bcd"_s << 0 << u"bcd"_s;
    QTest::newRow("a one-character message, selected")
        << u"a"_s << 1 << 0 << 1 << 3 << u"a"_s << u"a"_s << 0 << u"a"_s;
    QTest::newRow("one of a two-character message, selected")
        << u"ab"_s << 1 << 1 << 1 << 3 << u"ab"_s << u"b"_s << 1 << u"b"_s;
    QTest::newRow("the cursor of a one-character message")
        << u"a"_s << 1 << 0 << 0 << 3 << u"a"_s << QString() << -1 << QString();
    QTest::newRow("a part, the excerpt grows")
        << digits << 3 << 2 << 2 << 1 << digits << u"45"_s << 3 << u"45"_s;
    QTest::newRow("a part, the excerpt grows to the whole message")
        << digits << 3 << 1 << 3 << 2 << digits << u"345"_s << 3 << u"345"_s;
    QTest::newRow("a part, the cycle starts again without it")
        << digits << 5 << 0 << 2 << 1 << digits << QString() << -1 << u"01"_s;
    QTest::newRow("a part, the cycle starts again with a piece of it")
        << digits << 5 << 2 << 4 << 1 << digits << u"45"_s << 0 << u"2345"_s;
    QTest::newRow("a part, shown again when the excerpt has grown back")
        << digits << 5 << 0 << 2 << 5 << digits << u"01"_s << 0 << u"01"_s;
    // The excerpts: the flag, the flag between spaces, then with a thumb and a heart.
    QTest::newRow("a part of colour emoji, the excerpt grows")
        << emoji << 2 << 1 << 5 << 2 << emoji << u"\U0001F1E7\U0001F1EC "_s << 6
        << u"\U0001F1E7\U0001F1EC "_s;
    QTest::newRow("a part, a new message")
        << digits << 3 << 2 << 2 << 1 << u"abcde"_s << QString() << -1 << QString();
    QTest::newRow("a part, a new message showing the same excerpt")
        << u"abcd"_s << 1 << 0 << 1 << 1 << u"xbcy"_s << QString() << -1 << QString();
}

// A selection outlives the ticks: the whole text stays selected whole, a part keeps its
// characters, shown where the excerpt holds them and copied whole; Ctrl+C copies it, at any speed.
void TestOutputBoxInteraction::selectionLastsAcrossTicks()
{
    QFETCH(QString, message);
    QFETCH(int, ticksBefore);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, ticksAfter);
    QFETCH(QString, messageAfter);
    QFETCH(QString, shownSelected);
    QFETCH(int, shownStart);
    QFETCH(QString, copied);

    Pair pair { QString() };
    Animation animation(message);
    for (int tick = 0; tick < ticksBefore; ++tick)
        animation.tick(pair.box);
    if (length < 0)
        QTest::keyClick(pair.box, Qt::Key_A, Qt::ControlModifier);
    else
        pair.box->setSelection(start, length);
    if (messageAfter != message)
        animation.change(messageAfter);
    for (int tick = 0; tick < ticksAfter; ++tick)
        animation.tick(pair.box);

    QCOMPARE(pair.box->selectedText(), shownSelected);
    QCOMPARE(pair.box->selectionStart(), shownStart);
    QGuiApplication::clipboard()->setText(u"before"_s);
    QTest::keyClick(pair.box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied.isEmpty() ? u"before"_s : copied);
}

// A part of the message that a new cycle has come to show alone becomes all once the user selects
// all, and stays all as the excerpt grows again.
void TestOutputBoxInteraction::selectingAllOfAPartShownAloneSelectsAll()
{
    Pair pair { QString() };
    Animation animation(u"0123456789"_s);
    for (int tick = 0; tick < 5; ++tick)
        animation.tick(pair.box);
    pair.box->setSelection(4, 2);
    animation.tick(pair.box);
    QCOMPARE(pair.box->text(), u"45"_s);
    QCOMPARE(pair.box->selectedText(), u"45"_s);
    QTest::keyClick(pair.box, Qt::Key_A, Qt::ControlModifier);
    animation.tick(pair.box);
    QCOMPARE(pair.box->selectedText(), u"3456"_s);
}

void TestOutputBoxInteraction::excerptOutOfPlaceIsATextOfItsOwn_data()
{
    QTest::addColumn<qsizetype>("start");

    QTest::newRow("before the message") << qsizetype(-1);
    QTest::newRow("where the message holds other characters") << qsizetype(0);
    QTest::newRow("reaching past the message's end") << qsizetype(5);
    QTest::newRow("far beyond the message") << std::numeric_limits<qsizetype>::max();
}

// Told a place where its message does not hold it, the excerpt is shown as a new text: the
// selection made on the last excerpt goes, as it would with any other text.
void TestOutputBoxInteraction::excerptOutOfPlaceIsATextOfItsOwn()
{
    QFETCH(qsizetype, start);

    const QString digits = u"0123456789"_s;
    Pair pair { QString() };
    pair.box->showExcerpt(u"3456"_s, digits, 3);
    pair.box->setSelection(1, 2);
    QCOMPARE(pair.box->selectedText(), u"45"_s);
    pair.box->showExcerpt(u"234567"_s, digits, start);

    QCOMPARE(pair.box->text(), u"234567"_s);
    QCOMPARE(pair.box->selectedText(), QString());
    QCOMPARE(pair.box->cursorPosition(), 6);
    QGuiApplication::clipboard()->setText(u"before"_s);
    QTest::keyClick(pair.box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
}

void TestOutputBoxInteraction::menuCopiesWhatItWasOpenedOn_data()
{
    QTest::addColumn<int>("ticksBefore");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("copied");

    // A second and a half at the window's fastest speed.
    QTest::newRow("a part of the whole message") << 5 << 2 << 3 << u"234"_s;
    QTest::newRow("all of an excerpt") << 2 << 0 << 4 << u"3456"_s;
}

// A menu opened on a selection copies it, however many ticks pass while the menu is open.
void TestOutputBoxInteraction::menuCopiesWhatItWasOpenedOn()
{
    QFETCH(int, ticksBefore);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, copied);

    Pair pair { QString() };
    Animation animation(u"0123456789"_s);
    for (int tick = 0; tick < ticksBefore; ++tick)
        animation.tick(pair.box);
    pair.box->setSelection(start, length);
    pair.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
    const QPoint at = pair.box->rect().center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, pair.box->mapToGlobal(at));
    expectMenuWarnings();
    QApplication::sendEvent(pair.box, &rightClick);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    const auto closeMenu = qScopeGuard([menu] { menu->close(); });

    for (int tick = 0; tick < 15; ++tick)
        animation.tick(pair.box);
    QAction *copy = entry(menu, 0);
    QVERIFY(copy->isEnabled());
    QGuiApplication::clipboard()->setText(u"before"_s);
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
}

QTEST_MAIN(TestOutputBoxInteraction)
#include "tst_outputboxinteraction.moc"
