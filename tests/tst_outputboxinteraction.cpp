#include "outputbox.h"
#include "utf8locale.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString latin = u"Hello wonderful world"_s;
// A smiling face, a thumb with a skin tone, a flag, a heart with its emoji selector and a
// joined sequence: five characters of one, two, two, two and three code points.
const QString emoji = u"\U0001F600 \U0001F44D\U0001F3FD \U0001F1E7\U0001F1EC \u2764\uFE0F "
                      u"\U0001F469\u200D\U0001F4BB"_s;
const QString hebrew = u"שלום עולם יפה"_s;

// The box and, beside it, the toolkit's own read-only line edit with the same text: what a user
// already knows from every other line of read-only text, the input box included.
struct Pair {
    QWidget window;
    OutputBox *box = new OutputBox(&window);
    QLineEdit *line = new QLineEdit(&window);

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

// The entries of a context menu that are not separators, with whether each is enabled.
QList<std::pair<QString, bool>> entries(QMenu *made)
{
    const std::unique_ptr<QMenu> menu(made);
    QList<std::pair<QString, bool>> shown;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            shown.append({ action->text(), action->isEnabled() });
    }
    return shown;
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

class OutputBoxInteractionTest : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void keysMoveAndSelectAsInALineEdit_data();
    void keysMoveAndSelectAsInALineEdit();
    void copyTakesTheSelection();
    void returnIsToldAndLeftToTheWindow();
    void contextMenuOffersWhatALineEditOffers_data();
    void contextMenuOffersWhatALineEditOffers();
    void contextMenuEntriesAct();
    void keyboardFocusSelectsTheWholeText();
    void thirdClickSelectsTheWholeText();
};

void OutputBoxInteractionTest::keysMoveAndSelectAsInALineEdit_data()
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
        { "Up", { Qt::Key_Up, {} } },
        { "Backspace", { Qt::Key_Backspace, {} } },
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
// them, whole characters at a time and following the reading direction; no key edits.
void OutputBoxInteractionTest::keysMoveAndSelectAsInALineEdit()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, cursor);
    QFETCH(Key, key);

    Pair pair(text);
    pair.select(anchor, cursor);
    QCOMPARE(pair.box->cursorPosition(), pair.line->cursorPosition());
    QCOMPARE(pair.box->selectedText(), pair.line->selectedText());

    QTest::keyClick(pair.box, key.key, key.modifiers);
    QTest::keyClick(pair.line, key.key, key.modifiers);
    QCOMPARE(pair.box->text(), text);
    QCOMPARE(pair.box->cursorPosition(), pair.line->cursorPosition());
    QCOMPARE(pair.box->selectionStart(), pair.line->selectionStart());
    QCOMPARE(pair.box->selectedText(), pair.line->selectedText());
}

void OutputBoxInteractionTest::copyTakesTheSelection()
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

// Return ends the line, as in a line edit: the box says so and the window gets the key too.
void OutputBoxInteractionTest::returnIsToldAndLeftToTheWindow()
{
    struct KeysOfTheWindow : QObject {
        QList<int> keys;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress)
                keys << static_cast<QKeyEvent *>(event)->key();
            return false;
        }
    } window;
    Pair pair(latin);
    pair.window.installEventFilter(&window);
    QSignalSpy lines(pair.box, &OutputBox::returnPressed);

    QTest::keyClick(pair.box, Qt::Key_Return);
    QTest::keyClick(pair.box, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(pair.box, Qt::Key_Right);
    QCOMPARE(lines.count(), 2);
    QCOMPARE(window.keys, (QList<int> { Qt::Key_Return, Qt::Key_Enter }));
    QCOMPARE(pair.box->text(), latin);
}

void OutputBoxInteractionTest::contextMenuOffersWhatALineEditOffers_data()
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
void OutputBoxInteractionTest::contextMenuOffersWhatALineEditOffers()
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

void OutputBoxInteractionTest::contextMenuEntriesAct()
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
void OutputBoxInteractionTest::keyboardFocusSelectsTheWholeText()
{
    Pair pair(latin);
    pair.window.show();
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

void OutputBoxInteractionTest::thirdClickSelectsTheWholeText()
{
    Pair pair(latin);
    pair.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
    const QPoint middle = pair.box->rect().center();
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

QTEST_MAIN(OutputBoxInteractionTest)
#include "tst_outputboxinteraction.moc"
