/*
 * Drives the real window through its keyboard, mouse, clipboard and timer, and checks what its
 * boxes, buttons, list and animator then hold. Each test opens its own window with an OPEN_ macro,
 * which supplies the window and the ui handle to its controls, so that no animation state passes
 * from one test to the next. Most animation tests call the tick handler by hand through ticks(),
 * which makes the sequence of excerpts independent of the clock; a few let the real timer or event
 * loop run. Tests that aim at painted characters take their positions from the accessibility
 * interface instead of assuming font widths. The clipboard is shared by the whole process, so
 * tests that paste fill it first.
 */
#include "bell.h"
#include "openwindow.h"
#include "ostrevan.h"
#include "toolkittranslation.h"
#include "utf8locale.h"
#include "windowdriver.h"
#include "windowpictures.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QGlyphRun>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// Calls the timer's handler directly, so no time passes and the count of ticks is exact. The
// output is read after each call: three ticks give three strings, including empty ones when
// nothing is shown.
QStringList ticks(Ostrevan &window, const WindowControls &ui, int count)
{
    QStringList shown;
    for (int tick = 0; tick < count; ++tick) {
        window.Timer1_Timer();
        shown << ui.output->text();
    }
    return shown;
}

// One full cycle for the ten characters 0123456789, whose centre is 5. Step k shows 2k characters
// starting at index 5 - k: step 1 starts at index 4 and gives "45", step 5 starts at 0 and gives
// all ten. The next tick starts again at "45".
const QStringList defaultCycle { u"45"_s, u"3456"_s, u"234567"_s, u"12345678"_s, u"0123456789"_s };

enum class Box { Input, Output };

// The output box shows an excerpt of the input, in the input's direction; both get the text.
void putText(const WindowControls &ui, Box box, const QString &text)
{
    // The input is filled even when the output is under test, because the output takes its
    // direction from it. It must come first, so that the output's own text is the last thing
    // written.
    ui.input->setText(text);
    if (box == Box::Output)
        ui.output->setText(text);
}

// Where assistive technology finds each character, which is where the box paints it.
QAccessibleTextInterface *textOf(QWidget *box)
{
    // The result may be null, either for want of an interface or because the interface has no text
    // part, so callers verify it before they use it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    return accessible ? accessible->textInterface() : nullptr;
}

// Four letters, a space at index 4, then four letters: the second word starts at index 5.
const QString rightToLeft = u"שלום עולם"_s;
// Exactly as many characters as the input accepts, in a broad letter, so that the line overflows
// the box.
const QString wide = QString(35, u'Ш');

// A template because the two boxes are of different classes that share only the calls used here. A
// failed check in it returns from this helper alone, so callers should have nothing left to do
// after it.
template <typename LineBox>
void checkWordUnderDoubleClick(const WindowControls &ui, Box box, LineBox *line,
    const QString &text, int clicked, qreal across, const QString &word)
{
    putText(ui, box, text);
    // Rendering the box makes it lay out and place the new text, so the rectangles asked for below
    // belong to this text and not to what was there before.
    line->grab();
    QAccessibleTextInterface *accessible = textOf(line);
    QVERIFY(accessible);
    // characterRect() answers in screen coordinates, while mouse events take the box's own, hence
    // the shift by the box's origin on the screen.
    const QRect character
        = accessible->characterRect(clicked).translated(-line->mapToGlobal(QPoint(0, 0)));
    // Across the letter in reading order: right to left, its start is its right edge.
    const qreal fromStart = text.isRightToLeft() ? 1 - across : across;
    // For a letter 8 pixels wide and an across of 0.25, the point is 2 pixels from its left edge
    // in left-to-right text and 6 pixels in right-to-left text, a quarter of the way into the
    // letter in both.
    const QPoint point(
        character.left() + qRound(fromStart * character.width()), character.center().y());
    QTest::mouseDClick(line, Qt::LeftButton, {}, point);
    QCOMPARE(line->selectedText(), word);
}
} // namespace

// What the window does: the keyboard and the mouse in it, the input's limit, the animation's
// start, ticks and stop, and undoing a stop.
class TestWindowBehaviour : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    // Qt Test runs initTestCase once before the tests, then the other slots in the order declared.
    // A slot ending in _data is not a test: it supplies the rows for the slot of the same name
    // without the suffix.
    void initTestCase();
    void keyboardAloneWorksTheWindow();
    void typingStopsAtTheLimit();
    void aFullInputRefusesWithTheBell_data();
    void aFullInputRefusesWithTheBell();
    void paste_data();
    void paste();
    void outputBoxIsNotEditable();
    void startAnimatesTheDefaultInput();
    void choosingASpeedKeepsTheStep();
    void editingRestartsFromTheNewCentre();
    void stopEmptiesBothBoxesAndHaltsTheTicks();
    void startTwiceRestartsTheCycle();
    void writingTheOutputMeasuresNothing();
    void unmeasuredTicksShowNothingUntilATextIsTyped();
    void rightToLeftMessageIsCutInLogicalOrderAndCentred();
    void realTimerTicksWhileRunningOnly();
    void closingWhileRunningEndsTheProgram();
    void selectingInTheOutputFollowsWhatItShows();
    void stopCanBeUndone();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void enterLeavesTheOtherControlsAlone_data();
    void enterLeavesTheOtherControlsAlone();
    void enterInTheInputPressesStart_data();
    void enterInTheInputPressesStart();
    void shiftF10OpensEitherBoxsMenu_data();
    void shiftF10OpensEitherBoxsMenu();
    void wordUnderADoubleClickIsSelected_data();
    void wordUnderADoubleClickIsSelected();
    void dragSelectsThePaintedCharacters_data();
    void dragSelectsThePaintedCharacters();
};

void TestWindowBehaviour::initTestCase()
{
    // As the program does at its start.
    QVERIFY(installToolkitTranslation(*QCoreApplication::instance()));
}

void TestWindowBehaviour::keyboardAloneWorksTheWindow()
{
    // The focus checks need an active window: without activation no widget holds the keyboard
    // focus, and focusWidget() would be null.
    OPEN_ACTIVE_WINDOW(window, ui);
    QCOMPARE(QApplication::focusWidget(), ui.assignment);

    // The focused widget is looked up anew at every press, so each key goes wherever the previous
    // one moved the focus.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    // The tab order as a ring, beginning with the control that has the focus when the window
    // opens.
    const QList<QWidget *> order { ui.assignment, ui.input, ui.start, ui.output, ui.stop, ui.list };
    for (qsizetype step = 1; step <= order.size(); ++step) {
        press(Qt::Key_Tab);
        // The remainder closes the ring: at step 6 of 6 the index is 0, so Tab on the list must
        // return to the assignment box.
        QCOMPARE(QApplication::focusWidget(), order.at(step % order.size()));
    }
    // Going backwards from the assignment box the first stop is the last entry, index 5, and the
    // walk ends at index 0, where it began.
    for (qsizetype step = order.size() - 1; step >= 0; --step) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), order.at(step));
    }
    // A multi-line editor can take Tab as text. None may have been inserted while the focus passed
    // through.
    QCOMPARE(ui.assignment->toPlainText().count(u'\t'), 0);

    ui.start->setFocus();
    press(Qt::Key_Space);
    QVERIFY(ui.timer->isActive());
    // Ten characters put the centre at 5. The cast gives both sides of the comparison the same
    // type, which QCOMPARE requires.
    QCOMPARE(window.animator().state().centrePos, qint16(5));

    ui.list->setFocus();
    // The order matters, as each key moves from the row the one before it reached: Down from 0 to
    // 1, End to 8, Up to 7, Home to 0.
    const QList<std::pair<Qt::Key, int>> listKeys { { Qt::Key_Down, 1 }, { Qt::Key_End, 8 },
        { Qt::Key_Up, 7 }, { Qt::Key_Home, 0 } };
    for (const auto &[key, row] : listKeys) {
        press(key);
        QCOMPARE(ui.list->selectedItems(), QList<QListWidgetItem *> { ui.list->item(row) });
        // Row 0 is the fastest speed at 100 ms and row 8 the slowest at 900 ms. The interval must
        // follow the selection at once, while the timer runs.
        QCOMPARE(ui.timer->interval(), (row + 1) * 100);
    }

    ui.stop->setFocus();
    press(Qt::Key_Space);
    QVERIFY(!ui.timer->isActive());
    QCOMPARE(ui.input->text(), QString());
}

void TestWindowBehaviour::typingStopsAtTheLimit()
{
    OPEN_WINDOW(window, ui);

    ui.input->clear();
    const QString cyrillic = u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯабвгд"_s;
    // Guards the test's own data: these letters take one code unit apiece, so size() equals the
    // number of characters and the next letter is the 36th.
    QCOMPARE(cyrillic.size(), 35);
    WindowDriver::type(ui.input, cyrillic);
    QCOMPARE(ui.input->text(), cyrillic);

    // Made after the box is full, so that it counts only the refusal of the extra letter.
    QSignalSpy rejected(ui.input, &QLineEdit::inputRejected);
    WindowDriver::type(ui.input, u"е"_s);
    QCOMPARE(ui.input->text(), cyrillic);
    QCOMPARE(rejected.count(), 1);

    // A combining accent joins the last letter and so adds no character.
    WindowDriver::type(ui.input, u"\u0301"_s);
    // The text is now 36 code units long but still 35 characters as a reader sees them, so the
    // limit has to be counted in visible characters and not in size().
    QCOMPARE(ui.input->text(), cyrillic + u"\u0301"_s);
}

void TestWindowBehaviour::aFullInputRefusesWithTheBell_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("bells");

    // Thirty-five letters, just at the limit.
    const QString full = u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯабвгд"_s;
    // Two code points and four UTF-16 units that form a single visible character. With 34 letters
    // before it the box holds 35 characters in 38 units, and is full.
    const QString flag = u"\U0001F1E7\U0001F1EC"_s;
    QTest::newRow("a 36th letter rings") << full << u"е"_s << QString() << full << 1;
    QTest::newRow("a 36th emoji rings") << full << u"\U0001F600"_s << QString() << full << 1;
    QTest::newRow("a 36th flag rings")
        << (full.left(34) + flag) << flag << QString() << (full.left(34) + flag) << 1;
    QTest::newRow("an accent that joins the last letter does not")
        << full << u"\u0301"_s << QString() << (full + u"\u0301"_s) << 0;
    QTest::newRow("the 35th letter does not") << full.left(34) << u"д"_s << QString() << full << 0;
    QTest::newRow("a paste into a full box rings") << full << QString() << u"xyz"_s << full << 1;
    // As a GTK entry does: what the box leaves out of a paste is refused as a typed character is.
    QTest::newRow("a paste of which part fits rings for the rest")
        << full.left(33) << QString() << u"xyz"_s << (full.left(33) + u"xy"_s) << 1;
    QTest::newRow("a paste that fits whole does not")
        << full.left(30) << QString() << u"xyz"_s << (full.left(30) + u"xyz"_s) << 0;
    // The box makes such a paste again with its line breaks as spaces, but takes all of it.
    QTest::newRow("a paste whose line break becomes a space does not")
        << full.left(30) << QString() << u"x\ny"_s << (full.left(30) + u"x y"_s) << 0;
    // CR LF turns into one space, so x and that space take the two free places, and y and z are
    // refused.
    QTest::newRow("a paste with a line break of which part fits rings")
        << full.left(33) << QString() << u"x\r\nyz"_s << (full.left(33) + u"x "_s) << 1;
}

// The bell rings once for each refused edit, and never for one that was taken.
void TestWindowBehaviour::aFullInputRefusesWithTheBell()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(int, bells);

    OPEN_WINDOW(window, ui);
    // The bell is found as a child object of the window. Its signal is what is counted, so the
    // test depends on no sound.
    auto *bell = window.findChild<Bell *>();
    QVERIFY(bell);
    ui.input->setText(before);
    // Attached after the box is filled, so that only the edit under test can be counted.
    QSignalSpy rang(bell, &Bell::rang);
    // A row carries either typed or pasted text. An empty typed column selects the paste, so a row
    // must not leave both empty.
    if (!typed.isEmpty()) {
        WindowDriver::commit(ui.input, typed);
    } else {
        QApplication::clipboard()->setText(pasted);
        QTest::keySequence(ui.input, QKeySequence::Paste);
    }
    QCOMPARE(ui.input->text(), after);
    QCOMPARE(rang.count(), bells);
}

void TestWindowBehaviour::paste_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");
    // In UTF-16 code units, as the box counts its cursor: right after what was pasted.
    QTest::addColumn<int>("cursorAfter");

    // Thirty one-unit characters leave five free places, the basis for the numbers in the rows
    // below.
    const QString thirty = u"abcdefghijklmnopqrstuvwxyz0123"_s;
    // A thumb and a skin tone modifier: two surrogate pairs, four code units, one visible
    // character.
    const QString toned = u"\U0001F44D\U0001F3FD"_s;
    QTest::newRow("what fits of a long paste is kept")
        << thirty << 30 << u"ВХОДЯЩИ ДАННИ"_s << (thirty + u"ВХОДЯ"_s) << 35;
    // Five of the nine digits fit. They go in at 3, which leaves the cursor at 3 + 5 = 8, and the
    // text after the cursor is pushed along rather than overwritten.
    QTest::newRow("a paste in the middle keeps the text after it")
        << thirty << 3 << u"123456789"_s << (u"abc"_s + u"12345"_s + thirty.mid(3)) << 8;
    // left(33) of a text of 30 returns all 30. Five of the six emoji fit, and at four units apiece
    // the cursor ends at 30 + 5 * 4 = 50.
    QTest::newRow("an emoji is never cut from its modifier")
        << thirty.left(33 - 30 + 30) << 30 << (toned + toned + toned + toned + toned + toned)
        << (thirty + toned + toned + toned + toned + toned) << 50;
    const QString grinning = u"\U0001F600"_s;
    const QString flag = u"\U0001F1E7\U0001F1EC"_s;
    // 30 + 2 + 1 makes 33 characters in 34 units, since the emoji takes two. Two flags of four
    // units fit, so the cursor ends at 34 + 8 = 42.
    QTest::newRow("a flag right after an emoji is never cut in half")
        << (thirty + u"ab"_s + grinning) << 34 << (flag + flag + flag)
        << (thirty + u"ab"_s + grinning + flag + flag) << 42;
    // Here 34 characters take 34 units and one place is free. One whole emoji goes in and moves
    // the cursor by two, to 36.
    QTest::newRow("an emoji after a Devanagari letter is never cut in half")
        << (thirty + u"abc\u0915"_s) << 34 << (grinning + grinning)
        << (thirty + u"abc\u0915"_s + grinning) << 36;
    QTest::newRow("a paste that cannot fit changes nothing")
        << (thirty + u"45678"_s) << 35 << u"z"_s << (thirty + u"45678"_s) << 35;
    // The nine units "1 2 3 4 5" are inserted at 1, so the cursor ends at 10, before the b. The CR
    // LF pair counts as one space.
    QTest::newRow("line breaks and tabs become spaces")
        << u"ab"_s << 1 << u"1\r\n2\n3\t4\r5"_s << u"a1 2 3 4 5b"_s << 10;
    // The clipboard holds seven units but only five are inserted, so the cursor belongs at 1 + 5 =
    // 6. Counting the raw clipboard would put it at 8, past the end of the text.
    QTest::newRow("each CR LF becomes one space, and the cursor follows")
        << u"ab"_s << 1 << u"1\r\n2\r\n3"_s << u"a1 2 3b"_s << 6;
}

void TestWindowBehaviour::paste()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);

    OPEN_WINDOW(window, ui);
    ui.input->setText(before);
    // Has to follow setText(), which moves the cursor to the end of the text.
    ui.input->setCursorPosition(cursor);
    QApplication::clipboard()->setText(clipboard);
    QTest::keySequence(ui.input, QKeySequence::Paste);
    QCOMPARE(ui.input->text(), after);
    QCOMPARE(ui.input->cursorPosition(), cursorAfter);
}

void TestWindowBehaviour::outputBoxIsNotEditable()
{
    OPEN_WINDOW(window, ui);
    ui.output->setText(u"45"_s);
    QTest::keyClicks(ui.output, u"xyz"_s);
    QTest::keyClick(ui.output, Qt::Key_Backspace);
    QCOMPARE(ui.output->text(), u"45"_s);
    // Though it refuses edits, the box must accept focus by Tab and by click, or its text could
    // not be selected and copied from the keyboard.
    QCOMPARE(ui.output->focusPolicy(), Qt::StrongFocus);
    ui.output->selectAll();
    QCOMPARE(ui.output->selectedText(), u"45"_s);
}

void TestWindowBehaviour::startAnimatesTheDefaultInput()
{
    OPEN_WINDOW(window, ui);

    QTest::mouseClick(ui.start, Qt::LeftButton);
    QVERIFY(ui.timer->isActive());
    // Start itself shows nothing: the first excerpt appears with the first tick.
    QCOMPARE(ui.output->text(), QString());
    // The sixth tick goes past the widest excerpt and must wrap to the narrowest, with no blank
    // tick between.
    QCOMPARE(ticks(window, ui, 6), defaultCycle + QStringList { u"45"_s });
}

void TestWindowBehaviour::choosingASpeedKeepsTheStep()
{
    OPEN_SHOWN_WINDOW(window, ui);

    QTest::mouseClick(ui.start, Qt::LeftButton);
    // Two steps are taken before the speed changes, so a restart would show "45" next instead of
    // the third excerpt.
    QCOMPARE(ticks(window, ui, 2), defaultCycle.first(2));

    ui.clickSpeed(8);
    QCOMPARE(ui.timer->interval(), 900);
    QVERIFY(ui.timer->isActive());
    QCOMPARE(ticks(window, ui, 1), QStringList { defaultCycle.at(2) });

    // The same is checked for the keyboard, which passes through row 7 at 800 ms and ends on row 0
    // at 100 ms. The cycle must go on with its fourth excerpt.
    ui.list->setFocus();
    QTest::keyClick(ui.list, Qt::Key_Up);
    QCOMPARE(ui.list->currentRow(), 7);
    QCOMPARE(ui.timer->interval(), 800);
    QTest::keyClick(ui.list, Qt::Key_Home);
    QCOMPARE(ui.timer->interval(), 100);
    QCOMPARE(ticks(window, ui, 1), QStringList { defaultCycle.at(3) });
}

void TestWindowBehaviour::editingRestartsFromTheNewCentre()
{
    OPEN_WINDOW(window, ui);

    QTest::mouseClick(ui.start, Qt::LeftButton);
    ticks(window, ui, 3);
    // Moves the cursor to the end without selecting, so that the letter is appended and replaces
    // nothing.
    ui.input->end(false);
    WindowDriver::type(ui.input, u"Ж"_s);
    // The text now has eleven characters, an odd number, so the cycle starts from the single
    // middle one at index 5 and grows by one on both sides: 1, 3, 5 and so on. The three ticks
    // made before the edit are forgotten.
    QCOMPARE(ticks(window, ui, 2), (QStringList { u"5"_s, u"456"_s }));

    ui.input->selectAll();
    QTest::keyClick(ui.input, Qt::Key_Delete);
    QCOMPARE(ui.input->text(), QString());
    // An empty input blanks the output but does not stop the animation, which lets the text typed
    // next appear without another Start.
    QCOMPARE(ticks(window, ui, 3), (QStringList { QString(), QString(), QString() }));
    QVERIFY(ui.timer->isActive());

    WindowDriver::type(ui.input, u"Скорост"_s);
    // Seven letters have their centre at the fourth, р. The lengths run 1, 3, 5, 7, which is four
    // steps, and the fifth tick wraps.
    QCOMPARE(
        ticks(window, ui, 5), (QStringList { u"р"_s, u"оро"_s, u"корос"_s, u"Скорост"_s, u"р"_s }));
}

void TestWindowBehaviour::stopEmptiesBothBoxesAndHaltsTheTicks()
{
    OPEN_WINDOW(window, ui);

    QTest::mouseClick(ui.start, Qt::LeftButton);
    ticks(window, ui, 2);
    // Records whether the timer runs at the moment each box reports its change. Two entries, both
    // false, show that Stop halts the timer before it empties anything and that each box changes
    // just once.
    QList<bool> runningWhileEmptied;
    const auto noteRunning
        = [&runningWhileEmptied, &ui] { runningWhileEmptied << ui.timer->isActive(); };
    connect(ui.input, &QLineEdit::textChanged, this, noteRunning);
    connect(ui.output, &OutputBox::textChanged, this, noteRunning);
    QTest::mouseClick(ui.stop, Qt::LeftButton);
    QCOMPARE(runningWhileEmptied, (QList<bool> { false, false }));
    QVERIFY(!ui.timer->isActive());
    QCOMPARE(ui.input->text(), QString());
    // The length went to 0, while 5 is still the centre of the ten default digits and 2 matches
    // the two ticks made before Stop. The flag is true here and for eight characters, and false
    // for seven.
    QCOMPARE(ui.output->text(), QString());
    // Emptying the input re-measured it at once, inside Stop, and kept the last centre.
    QCOMPARE(window.animator().state(), (ExcerptState { 0, 5, true, 2 }));
    QCOMPARE(ticks(window, ui, 2), (QStringList { QString(), QString() }));

    WindowDriver::type(ui.input, u"абвг"_s);
    // Typing after Stop does not resume the display: even a tick called by hand shows nothing
    // until Start is pressed.
    QCOMPARE(ticks(window, ui, 1), QStringList { QString() });
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QVERIFY(ui.timer->isActive());
    // Four letters give two steps, lengths 2 and 4, and then the wrap.
    QCOMPARE(ticks(window, ui, 3), (QStringList { u"бв"_s, u"абвг"_s, u"бв"_s }));
}

void TestWindowBehaviour::startTwiceRestartsTheCycle()
{
    OPEN_WINDOW(window, ui);

    QTest::mouseClick(ui.start, Qt::LeftButton);
    ticks(window, ui, 3);
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QVERIFY(ui.timer->isActive());
    // The second Start leaves the old excerpt in place. Only the next tick replaces it, with the
    // first of the cycle.
    QCOMPARE(ui.output->text(), defaultCycle.at(2));
    QCOMPARE(ticks(window, ui, 1), QStringList { defaultCycle.first() });
}

void TestWindowBehaviour::writingTheOutputMeasuresNothing()
{
    OPEN_WINDOW(window, ui);

    QTest::mouseClick(ui.start, Qt::LeftButton);
    ticks(window, ui, 2);
    const ExcerptState before = window.animator().state();
    ui.output->setText(u"abc"_s);
    // Index 1 is the output box, 0 the input. The handler is called by hand as well, so that both
    // the signal and the direct call are shown to leave the measurement alone; otherwise each
    // tick's own write would restart the cycle.
    window.Text2_Change(1);
    QCOMPARE(window.animator().state(), before);
    QCOMPARE(ticks(window, ui, 1), QStringList { defaultCycle.at(2) });
}

void TestWindowBehaviour::unmeasuredTicksShowNothingUntilATextIsTyped()
{
    OPEN_WINDOW(window, ui);

    // Stop comes first in order to empty the input before any Start has measured it. The centre is
    // then 0, unlike after a run, where the last centre is kept.
    QTest::mouseClick(ui.stop, Qt::LeftButton);
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QVERIFY(ui.timer->isActive());
    QCOMPARE(ticks(window, ui, 3), (QStringList { QString(), QString(), QString() }));
    QCOMPARE(window.animator().state().centrePos, qint16(0));

    QTest::keyClicks(ui.input, u"abc"_s);
    QCOMPARE(ticks(window, ui, 3), (QStringList { u"b"_s, u"abc"_s, u"b"_s }));
}

void TestWindowBehaviour::rightToLeftMessageIsCutInLogicalOrderAndCentred()
{
    OPEN_SHOWN_WINDOW(window, ui);

    // "Peace to you", pointed: eight characters, some of them a letter with its vowel marks.
    const QString message = u"שָׁלוֹם לָכֶם"_s;
    ui.input->clear();
    WindowDriver::type(ui.input, message);
    QCOMPARE(ui.input->text(), message);
    QTest::mouseClick(ui.start, Qt::LeftButton);
    // Vowel marks do not count as characters: the message is longer than 8 in code units, yet its
    // measured length is 8 and its centre 4.
    QCOMPARE(window.animator().state(), (ExcerptState { 8, 4, true, 0 }));

    // The box places its text when it paints.
    const auto cursorX = [&ui](int position) {
        ui.output->setCursorPosition(position);
        ui.output->repaint();
        return ui.output->inputMethodQuery(Qt::ImCursorRectangle).toRectF().center().x();
    };
    // Excerpts are cut in the order of reading, not of display. Characters 4 and 5 are the final
    // letter of the first word and the space; each step adds one whole character on both sides,
    // with its marks, and the fifth tick wraps.
    const QStringList cycle { u"ם "_s, u"וֹם לָ"_s, u"לוֹם לָכֶ"_s, message, u"ם "_s };
    for (const QString &excerpt : cycle) {
        window.Timer1_Timer();
        QCOMPARE(ui.output->text(), excerpt);

        // Lays the excerpt out in the box's own font to look for glyph index 0, which stands for a
        // missing glyph. A font without these letters would make the positions checked below
        // meaningless.
        QTextLayout layout(excerpt, ui.output->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns())
            QVERIFY2(!run.glyphIndexes().contains(0), qPrintable(excerpt));

        // Read from right to left, the excerpt starts at its right edge and ends at its left
        // one, and the two lie evenly about the middle of the box.
        const qreal start = cursorX(0);
        // size() is the position after the last code unit, which right to left is the left end of
        // the text.
        const qreal end = cursorX(excerpt.size());
        QVERIFY2(start > end, qPrintable(excerpt));
        // Centred text has start + end equal to the width: in a box 200 wide, cursors at 130 and
        // 70 add up to 200. A sum off by 2 means a centre off by one pixel, which allows for
        // rounding.
        QVERIFY2(qAbs(start + end - ui.output->width()) <= 2, qPrintable(excerpt));
    }
}

void TestWindowBehaviour::realTimerTicksWhileRunningOnly()
{
    OPEN_WINDOW(window, ui);

    QSignalSpy ticked(ui.timer, &QTimer::timeout);
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QVERIFY(ticked.wait(2000));
    // The second excerpt proves that the timer itself drives the handler. The check polls, and
    // since the excerpt comes round again in every cycle, missing it once does not fail the test.
    QTRY_COMPARE(ui.output->text(), u"3456"_s);

    QTest::mouseClick(ui.stop, Qt::LeftButton);
    // Drops the ticks seen while running. The wait that follows must then time out without a new
    // one.
    ticked.clear();
    QVERIFY(!ticked.wait(300));
    QCOMPARE(ui.output->text(), QString());
}

void TestWindowBehaviour::closingWhileRunningEndsTheProgram()
{
    OPEN_SHOWN_WINDOW(window, ui);
    QTest::mouseClick(ui.start, Qt::LeftButton);

    // Has to be queued before exec(), which blocks until the last window closes. The result 0 also
    // shows that the running animation does not keep the event loop alive.
    QTimer::singleShot(250, &window, &QWidget::close);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window.isVisible());
}

// The box finds a position where it has drawn it: a double click on the middle of the widest
// excerpt selects the word drawn there.
void TestWindowBehaviour::selectingInTheOutputFollowsWhatItShows()
{
    OPEN_SHOWN_WINDOW(window, ui);
    ui.input->clear();
    WindowDriver::type(ui.input, u"ГОЛЯМА ЛЯТНА РАЗПРОДАЖБА ДО -50%!!"_s);
    window.Command1_Click(0);
    // Ticks until the excerpt is the whole message. The loop ends only because the cycle always
    // reaches its widest step.
    while (ui.output->text() != ui.input->text())
        window.Timer1_Timer();

    QTest::mouseDClick(ui.output, Qt::LeftButton, {}, ui.output->rect().center());
    // The message has 34 characters and its middle falls inside the third word, characters 14 to
    // 24. Trimming leaves it open whether a neighbouring space is selected too.
    QCOMPARE(ui.output->selectedText().trimmed(), u"РАЗПРОДАЖБА"_s);

    // Points just inside the two edges, so the drag crosses all that is visible. The checks below
    // expect the first letter and the final "!!" to lie outside the box, and so outside the
    // selection.
    const QPoint left(4, ui.output->height() / 2);
    const QPoint right(ui.output->width() - 5, ui.output->height() / 2);
    QTest::mousePress(ui.output, Qt::LeftButton, {}, left);
    QTest::mouseMove(ui.output, right);
    QTest::mouseRelease(ui.output, Qt::LeftButton, {}, right);
    const QString selected = ui.output->selectedText();
    QVERIFY2(ui.output->text().contains(selected), qPrintable(selected));
    QVERIFY2(!selected.startsWith(u'Г') && !selected.endsWith(u"!!"_s), qPrintable(selected));
    QVERIFY2(selected.contains(u"ЛЯТНА РАЗПРОДАЖБА ДО"_s), qPrintable(selected));
}

// Stop empties the input as an edit of the box, so that undoing it brings the message back and,
// like any edit, measures it again.
void TestWindowBehaviour::stopCanBeUndone()
{
    OPEN_WINDOW(window, ui);

    ui.input->clear();
    WindowDriver::type(ui.input, u"Скорост"_s);
    QTest::mouseClick(ui.start, Qt::LeftButton);
    ticks(window, ui, 2);

    QStringList seenInsideStop;
    // Connected after the window's own handlers, and slots run in the order of connection, so the
    // animator has already measured when this one reads it. The single entry " 0" is an empty
    // text, a space and the length 0, and shows one change, not several.
    connect(ui.input, &QLineEdit::textChanged, this, [&] {
        seenInsideStop
            << u"%1 %2"_s.arg(ui.input->text()).arg(window.animator().state().inputLength);
    });
    QTest::mouseClick(ui.stop, Qt::LeftButton);
    QCOMPARE(seenInsideStop, QStringList { u" 0"_s });
    QCOMPARE(ui.input->text(), QString());
    QCOMPARE(ui.output->text(), QString());
    QVERIFY(!ui.timer->isActive());

    QTest::keySequence(ui.input, QKeySequence::Undo);
    QCOMPARE(ui.input->text(), u"Скорост"_s);
    // Undo brings back seven characters with centre 4, and the last value returns to 0, so the
    // next Start begins at the first excerpt, not at the third.
    QCOMPARE(window.animator().state(), (ExcerptState { 7, 4, false, 0 }));
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QCOMPARE(ticks(window, ui, 2), (QStringList { u"р"_s, u"оро"_s }));
}

void TestWindowBehaviour::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    // The second of each pair is the object name by which the test finds the button; the first
    // only labels the row.
    const std::pair<const char *, QString> buttons[] { { "Start", u"Command1(0)"_s },
        { "Stop", u"Command1(1)"_s } };
    for (const auto &[caption, name] : buttons) {
        QTest::addRow("Return on %s", caption) << name << Qt::Key_Return << Qt::KeyboardModifiers();
        QTest::addRow("keypad Enter on %s", caption)
            << name << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::addRow("Space on %s, as before", caption)
            << name << Qt::Key_Space << Qt::KeyboardModifiers();
    }
}

// Through the window system, as a keyboard delivers them: the key holds the button down, its
// auto-repeat adds nothing, and letting it go clicks once.
void TestWindowBehaviour::enterPressesTheFocusedButton()
{
    QFETCH(QString, name);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    OPEN_ACTIVE_WINDOW(window, ui);
    auto *button = window.findChild<QPushButton *>(name);
    QVERIFY(button);
    button->setFocus(Qt::TabFocusReason);
    QVERIFY(button->hasFocus());
    QSignalSpy startClicks(ui.start, &QPushButton::clicked);
    QSignalSpy stopClicks(ui.stop, &QPushButton::clicked);
    // Both buttons are watched, and this names the one expected to click. The sum checked below
    // then rules out a click on the other.
    QSignalSpy &clicks = button == ui.start ? startClicks : stopClicks;

    const QString text = key == Qt::Key_Space ? u" "_s : u"\r"_s;
    QWindow *handle = window.windowHandle();
    QTest::simulateEvent(handle, true, key, modifiers, text, false);
    QVERIFY(button->isDown());
    for (int repeat = 0; repeat < 3; ++repeat) {
        // A held key arrives as pairs of press and release marked as repeats. A button that took
        // such a release for the real one would click early, or several times.
        QTest::simulateEvent(handle, true, key, modifiers, text, true);
        QTest::simulateEvent(handle, false, key, modifiers, text, true);
    }
    QVERIFY(button->isDown());
    QCOMPARE(clicks.count(), 0);
    QTest::simulateEvent(handle, false, key, modifiers, text, false);
    QVERIFY(!button->isDown());
    QCOMPARE(startClicks.count() + stopClicks.count(), 1);
    QCOMPARE(clicks.count(), 1);
    if (button == ui.start) {
        QVERIFY(ui.timer->isActive());
        // Start leaves the input as it was when the window opened, whereas Stop empties it.
        QCOMPARE(ui.input->text(), u"0123456789"_s);
    } else {
        QVERIFY(!ui.timer->isActive());
        QCOMPARE(ui.input->text(), QString());
    }
    QVERIFY(button->hasFocus());
}

void TestWindowBehaviour::enterLeavesTheOtherControlsAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    const std::pair<const char *, QString> controls[] { { "output box", u"Text2(1)"_s },
        { "speed list", u"List1"_s }, { "assignment box", u"Text1(0)"_s } };
    for (const auto &[what, name] : controls) {
        QTest::addRow("Return in the %s", what)
            << name << Qt::Key_Return << Qt::KeyboardModifiers();
        QTest::addRow("keypad Enter in the %s", what)
            << name << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
}

// Elsewhere, but in the input, the keys do what they did: the output box leaves them to the
// window, the list activates its speed, and no button is pressed.
void TestWindowBehaviour::enterLeavesTheOtherControlsAlone()
{
    QFETCH(QString, name);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    OPEN_ACTIVE_WINDOW(window, ui);
    auto *control = window.findChild<QWidget *>(name);
    QVERIFY(control);
    control->setFocus(Qt::TabFocusReason);
    QVERIFY(control->hasFocus());
    QSignalSpy startClicks(ui.start, &QPushButton::clicked);
    QSignalSpy stopClicks(ui.stop, &QPushButton::clicked);
    QSignalSpy activated(ui.list, &QListWidget::activated);
    const QString assignment = ui.assignment->toPlainText();

    // Sent to the window rather than to the control, so that the key takes the whole route,
    // including any default button that might answer it.
    QTest::keyClick(window.windowHandle(), key, modifiers);
    QCOMPARE(startClicks.count() + stopClicks.count(), 0);
    QVERIFY(!ui.timer->isActive());
    QCOMPARE(ui.input->text(), u"0123456789"_s);
    QCOMPARE(ui.list->currentRow(), 0);
    QCOMPARE(ui.assignment->toPlainText(), assignment);
    // The list alone reports an activation, and exactly one. For the other two controls the count
    // must stay 0.
    QCOMPARE(activated.count(), control == ui.list ? 1 : 0);
    QVERIFY(control->hasFocus());
}

void TestWindowBehaviour::enterInTheInputPressesStart_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("message");
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers() << u"Скорост"_s;
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << u"Скорост"_s;
    // With nothing typed Start must still be pressed and the timer run, but there are no excerpts
    // to compare.
    QTest::newRow("Return in an emptied input")
        << Qt::Key_Return << Qt::KeyboardModifiers() << QString();
}

// Start is the window's default button: Return and Enter in the input press it once, through the
// window system as a keyboard delivers them, and the focus stays in the input.
void TestWindowBehaviour::enterInTheInputPressesStart()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, message);

    OPEN_ACTIVE_WINDOW(window, ui);
    // Exactly one of the two buttons may be the default, or Enter in the input could reach Stop
    // and empty the message.
    QVERIFY(ui.start->isDefault());
    QVERIFY(!ui.stop->isDefault());
    ui.input->setFocus(Qt::TabFocusReason);
    QVERIFY(ui.input->hasFocus());
    ui.input->clear();
    WindowDriver::type(ui.input, message);
    QSignalSpy startClicks(ui.start, &QPushButton::clicked);
    QSignalSpy stopClicks(ui.stop, &QPushButton::clicked);

    QTest::keyClick(window.windowHandle(), key, modifiers);
    QCOMPARE(startClicks.count(), 1);
    QCOMPARE(stopClicks.count(), 0);
    QVERIFY(ui.timer->isActive());
    QCOMPARE(ui.input->text(), message);
    QVERIFY(ui.input->hasFocus());
    if (!message.isEmpty())
        QCOMPARE(ticks(window, ui, 2), (QStringList { u"р"_s, u"оро"_s }));
}

void TestWindowBehaviour::shiftF10OpensEitherBoxsMenu_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("the input box") << u"Text2(0)"_s;
    QTest::newRow("the output box") << u"Text2(1)"_s;
}

// Shift+F10, typed into the window, opens the focused box's own menu, as the Menu key does.
void TestWindowBehaviour::shiftF10OpensEitherBoxsMenu()
{
    QFETCH(QString, name);

    OPEN_ACTIVE_WINDOW(window, ui);
    auto *box = window.findChild<QWidget *>(name);
    QVERIFY(box);
    box->setFocus(Qt::TabFocusReason);
    QVERIFY(box->hasFocus());
    QVERIFY(!QApplication::activePopupWidget());

    // Opening a popup on the offscreen platform prints these two warnings. ignoreMessage() also
    // fails a test when the message does not come, so they are announced on that platform alone.
    if (QGuiApplication::platformName() == u"offscreen"_s) {
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
    }
    QTest::keyClick(window.windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // A failed check returns at once. The guard closes the popup on that path too, since an open
    // one would go on taking the input meant for later tests.
    const auto closeMenu = qScopeGuard([menu] { menu->close(); });
    // The menu must belong to the focused box, not to the window or the other box.
    QCOMPARE(menu->parentWidget(), box);
    QVERIFY(!menu->actions().isEmpty());
    // In the window's style and colours, as when a right click opens it.
    QCOMPARE(menu->style(), box->style());
    QCOMPARE(menu->palette().color(QPalette::Window), box->palette().color(QPalette::Window));
    QCOMPARE(ui.input->text(), u"0123456789"_s);
}

void TestWindowBehaviour::wordUnderADoubleClickIsSelected_data()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<qreal>("across");
    QTest::addColumn<QString>("word");
    const QString hello = u"Hello wonderful world"_s;
    for (const auto &[name, box] :
        { std::pair { "input box", Box::Input }, std::pair { "output box", Box::Output } }) {
        // In this text "wonderful" covers indexes 6 to 14. A press in the outer quarter of its
        // first or last letter lies nearest to the gap beside the word, where rounding to a cursor
        // position could pick the neighbour.
        QTest::addRow("%s, left half of a word's first letter", name)
            << box << hello << 6 << 0.25 << u"wonderful"_s;
        QTest::addRow("%s, right half of a word's last letter", name)
            << box << hello << 14 << 0.75 << u"wonderful"_s;
        QTest::addRow("%s, the first word", name) << box << hello << 0 << 0.5 << u"Hello"_s;
        QTest::addRow("%s, a Cyrillic word", name)
            << box << u"Аз съм тук"_s << 4 << 0.25 << u"съм"_s;
        // Index 5 is the first letter of the second word, painted to the left of the first word.
        QTest::addRow("%s, a word right to left", name)
            << box << rightToLeft << 5 << 0.5 << u"עולם"_s;
    }
}

// Both boxes select the word under the pointer, where it is painted, without its trailing space.
void TestWindowBehaviour::wordUnderADoubleClickIsSelected()
{
    QFETCH(Box, box);
    QFETCH(QString, text);
    QFETCH(int, clicked);
    QFETCH(qreal, across);
    QFETCH(QString, word);
    OPEN_SHOWN_WINDOW(window, ui);
    if (box == Box::Output)
        checkWordUnderDoubleClick(ui, box, ui.output, text, clicked, across, word);
    else
        checkWordUnderDoubleClick(ui, box, ui.input, text, clicked, across, word);
}

void TestWindowBehaviour::dragSelectsThePaintedCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The end index is exclusive: 2 to 6 selects "2345".
    QTest::addRow("digits") << u"0123456789"_s << 2 << 6;
    QTest::addRow("right to left") << rightToLeft << 1 << 6;
    // Letters 10 to 19 lie around the middle of the 35, away from the ends that the box cannot
    // show.
    QTest::addRow("wider than the box") << wide << 10 << 20;
}

// Pressed before one character and released after another, the output box selects from the one
// to the other.
void TestWindowBehaviour::dragSelectsThePaintedCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    OPEN_SHOWN_WINDOW(window, ui);
    putText(ui, Box::Output, text);
    QAccessibleTextInterface *accessible = textOf(ui.output);
    QVERIFY(accessible);
    const QPoint origin = ui.output->mapToGlobal(QPoint(0, 0));
    const QRect first = accessible->characterRect(from).translated(-origin);
    // The last character selected is the one before the exclusive end: for 2 to 6 that is index 5.
    const QRect last = accessible->characterRect(to - 1).translated(-origin);
    const bool rtl = text.isRightToLeft();
    // One pixel inside the edge where the first character starts in reading order, which is its
    // right edge in right-to-left text. That is close enough to count as before the character.
    const QPoint press(rtl ? first.right() - 1 : first.left() + 1, first.center().y());
    // The mirror of the press: one pixel inside the edge where the last character ends, so that
    // this character is included and the next is not.
    const QPoint release(rtl ? last.left() + 1 : last.right() - 1, last.center().y());
    QTest::mousePress(ui.output, Qt::LeftButton, {}, press);
    QTest::mouseMove(ui.output, release);
    QTest::mouseRelease(ui.output, Qt::LeftButton, {}, release);
    QCOMPARE(ui.output->selectedText(), text.mid(from, to - from));
}

// Builds the application object, after calling initMain(), and runs the tests. The class is
// declared in a source file, so its generated moc code has to be included here, after the
// declaration.
QTEST_MAIN(TestWindowBehaviour)
#include "tst_windowbehaviour.moc"
