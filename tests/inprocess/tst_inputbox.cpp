#include "announcer.h"
#include "inputbox.h"
#include "openwindow.h"
#include "utf8locale.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString thirty = u"abcdefghijklmnopqrstuvwxyz0123"_s;

// Ctrl+V; the Paste of the box's context menu; assistive technology inserting the text.
enum class Paste { Keys, MenuSlot, Accessibly };

// What puts text into the box, or takes it away, in the window after Stop: the message undone back,
// a paste of the clipboard by keys or the context menu, a paste undone and redone, typing.
enum class Put {
    UndoStop,
    PasteKeys,
    PasteShiftInsert,
    PasteMenu,
    PasteMenuReturn,
    UndoMenu,
    PasteCut,
    RedoPaste,
    TypeLetter,
    UndoTyping
};

// What an input method sends: text committed into the box, and text still being composed, shown
// but not yet the box's.
void inputMethod(QWidget *box, const QString &commit, const QString &composing = QString())
{
    QInputMethodEvent event(composing, {});
    event.setCommitString(commit);
    QApplication::sendEvent(box, &event);
}

// The box's texts after each Ctrl+Z until one changes nothing (a few more than the history).
QStringList undoAll(QLineEdit *box)
{
    QStringList texts;
    for (int press = 0; press < 8; ++press) {
        const QString before = box->text();
        QTest::keySequence(box, QKeySequence::Undo);
        if (box->text() == before)
            break;
        texts << box->text();
    }
    return texts;
}

void pressStopAsAssistiveTechnologyDoes(QPushButton *stop)
{
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(stop);
    QVERIFY(button && button->actionInterface());
    QSignalSpy clicked(stop, &QPushButton::clicked);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(clicked.count(), 1);
}

} // namespace

Q_DECLARE_METATYPE(Paste)
Q_DECLARE_METATYPE(Put)

// The input box as the window has it: the limit of 35 characters keeps the box's undo history
// when it cuts an edit, and Stop empties the box whatever an input method is composing in it.
class TestInputBox : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void undoGoesBackThroughACutPaste_data();
    void undoGoesBackThroughACutPaste();
    void undoGoesBackThroughACutCommit();
    void stopEmptiesTheInputMidComposition_data();
    void stopEmptiesTheInputMidComposition();
    void whatACommandPutsInIsAnnounced_data();
    void whatACommandPutsInIsAnnounced();
};

void TestInputBox::undoGoesBackThroughACutPaste_data()
{
    QTest::addColumn<bool>("stopFirst");
    QTest::addColumn<QString>("typed");
    // Where the paste goes, counted from the end, and how much before it it replaces.
    QTest::addColumn<int>("leftPresses");
    QTest::addColumn<int>("selectedLeft");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<Paste>("how");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QStringList>("undone");

    const QString initial = u"0123456789"_s;
    QTest::newRow("a paste cut at the end, after Stop and typing")
        << true << thirty << 0 << 0 << u"0123456789"_s << Paste::Keys << (thirty + u"01234"_s)
        << QStringList { thirty, initial };
    QTest::newRow("a paste cut in the middle")
        << false << u"abcdefghijklmnopqrst"_s << 27 << 0 << u"XYZXYZXYZ"_s << Paste::Keys
        << (u"012XYZXY3456789abcdefghijklmnopqrst"_s)
        << QStringList { initial + u"abcdefghijklmnopqrst"_s, initial };
    QTest::newRow("a paste that fits once its line breaks are spaces")
        << false << u"ab"_s << 1 << 0 << u"1\r\n2\t3"_s << Paste::Keys << (initial + u"a1 2 3b"_s)
        << QStringList { initial + u"ab"_s, initial };
    QTest::newRow("a paste cut through the Paste of the box's context menu")
        << true << thirty << 0 << 0 << u"0123456789"_s << Paste::MenuSlot << (thirty + u"01234"_s)
        << QStringList { thirty, initial };
    QTest::newRow("a paste over a selection, cut")
        << true << thirty << 0 << 5 << u"ABCDEFGHIJKLMNO"_s << Paste::Keys
        << (thirty.first(25) + u"ABCDEFGHIJ"_s) << QStringList { thirty, initial };
    // Inserted as the line edit inserts any text, not as a paste, it joins the typing's step.
    QTest::newRow("text inserted by assistive technology, cut")
        << false << u"abcdefghijklmnopqrst"_s << 0 << 0 << u"XYZXYZXYZ"_s << Paste::Accessibly
        << (initial + u"abcdefghijklmnopqrstXYZXY"_s) << QStringList { initial };
}

// A paste that the limit cuts can be undone, and the history before it is still there.
void TestInputBox::undoGoesBackThroughACutPaste()
{
    QFETCH(bool, stopFirst);
    QFETCH(QString, typed);
    QFETCH(int, leftPresses);
    QFETCH(int, selectedLeft);
    QFETCH(QString, clipboard);
    QFETCH(Paste, how);
    QFETCH(QString, pasted);
    QFETCH(QStringList, undone);

    OPEN_WINDOW(window, ui);
    if (stopFirst)
        QTest::mouseClick(ui.stop, Qt::LeftButton);
    QTest::keyClick(ui.input, Qt::Key_End);
    WindowDriver::type(ui.input, typed);
    for (int press = 0; press < leftPresses; ++press)
        QTest::keyClick(ui.input, Qt::Key_Left);
    for (int press = 0; press < selectedLeft; ++press)
        QTest::keyClick(ui.input, Qt::Key_Left, Qt::ShiftModifier);
    const int pasteAt
        = ui.input->hasSelectedText() ? ui.input->selectionStart() : ui.input->cursorPosition();
    const QString beforePaste = ui.input->text();

    QApplication::clipboard()->setText(clipboard);
    QSignalSpy changes(ui.input, &QLineEdit::textChanged);
    switch (how) {
    case Paste::Keys:
        QTest::keySequence(ui.input, QKeySequence::Paste);
        QCOMPARE(ui.input->text(), pasted);
        break;
    case Paste::MenuSlot:
        // What the context menu's Paste calls, outside any event of the box.
        ui.input->paste();
        QTRY_COMPARE(ui.input->text(), pasted);
        break;
    case Paste::Accessibly: {
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(ui.input);
        QVERIFY(box && box->editableTextInterface());
        box->editableTextInterface()->insertText(pasteAt, clipboard);
        QTRY_COMPARE(ui.input->text(), pasted);
        break;
    }
    }
    // One edit, measured once, with the cursor after what was kept.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(
        ui.input->cursorPosition(), pasteAt + selectedLeft + pasted.size() - beforePaste.size());
    QCOMPARE(window.animator().state().inputLength, static_cast<int>(pasted.size()));

    QCOMPARE(undoAll(ui.input), undone);
    for (qsizetype step = undone.size() - 2; step >= 0; --step) {
        QTest::keySequence(ui.input, QKeySequence::Redo);
        QCOMPARE(ui.input->text(), undone.at(step));
    }
    QTest::keySequence(ui.input, QKeySequence::Redo);
    QCOMPARE(ui.input->text(), pasted);
}

// An input method's commit that the limit cuts, the composition beside it going on.
void TestInputBox::undoGoesBackThroughACutCommit()
{
    OPEN_WINDOW(window, ui);
    const QString thirtyThree = u"0123456789"_s + u"abcdefghijklmnopqrstuvw"_s;
    QTest::keyClick(ui.input, Qt::Key_End);
    WindowDriver::type(ui.input, thirtyThree.sliced(10));
    // The cursor leaves and comes back, which ends the typing's step of the history.
    QTest::keyClick(ui.input, Qt::Key_Home);
    QTest::keyClick(ui.input, Qt::Key_End);

    QSignalSpy changes(ui.input, &QLineEdit::textChanged);
    // Told as the line edit tells of what its limit refuses.
    QSignalSpy rejected(ui.input, &QLineEdit::inputRejected);
    inputMethod(ui.input, u"中华人民"_s, u"共"_s);
    QCOMPARE(ui.input->text(), thirtyThree + u"中华"_s);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(ui.input->cursorPosition(), 35);
    // The composition is still the input method's: committed, it is refused as a 36th character.
    inputMethod(ui.input, u"共"_s);
    QCOMPARE(ui.input->text(), thirtyThree + u"中华"_s);
    QCOMPARE(rejected.count(), 2);

    QCOMPARE(undoAll(ui.input), (QStringList { thirtyThree, u"0123456789"_s }));
    QTest::keySequence(ui.input, QKeySequence::Redo);
    QTest::keySequence(ui.input, QKeySequence::Redo);
    QCOMPARE(ui.input->text(), thirtyThree + u"中华"_s);
}

void TestInputBox::stopEmptiesTheInputMidComposition_data()
{
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("composing");
    // What the input method commits when Stop resets it: Hangul commits the pending syllable.
    QTest::addColumn<QString>("committedOnReset");

    QTest::newRow("Hangul, committing the syllable on reset") << u"한"_s << u"글"_s << u"글"_s;
    QTest::newRow("Hangul, a longer word") << u"안녕하세"_s << u"요"_s << u"요"_s;
    QTest::newRow("Pinyin, dropping the composition on reset")
        << u"中"_s << u"zhong'guo"_s << QString();
}

// Stop pressed through assistive technology, the focus staying in the input box while an input
// method composes there: both boxes end empty, and stay so.
void TestInputBox::stopEmptiesTheInputMidComposition()
{
    QFETCH(QString, committed);
    QFETCH(QString, composing);
    QFETCH(QString, committedOnReset);

    OPEN_WINDOW(window, ui);
    window.show();
    window.activateWindow();
    ui.input->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(ui.input->hasFocus());
    QTest::mouseClick(ui.start, Qt::LeftButton);
    ui.input->setFocus(Qt::OtherFocusReason);
    ui.input->clear();
    inputMethod(ui.input, committed, composing);
    window.Timer1_Timer();
    QVERIFY(!ui.output->text().isEmpty());

    QList<bool> runningWhileEmptied;
    QStringList inputChanges;
    connect(ui.input, &QLineEdit::textChanged, this, [&](const QString &text) {
        runningWhileEmptied << ui.timer->isActive();
        inputChanges << text;
    });
    // Ticks write the output too while Stop is pressed; only Stop empties it.
    connect(ui.output, &OutputBox::textChanged, this, [&] {
        if (ui.output->text().isEmpty())
            runningWhileEmptied << ui.timer->isActive();
    });
    pressStopAsAssistiveTechnologyDoes(ui.stop);
    QVERIFY(ui.input->hasFocus());
    QCOMPARE(ui.input->text(), QString());
    QCOMPARE(ui.output->text(), QString());
    // The timer first, then the input emptied once, then the output.
    QCOMPARE(inputChanges, QStringList { QString() });
    QCOMPARE(runningWhileEmptied, (QList<bool> { false, false }));
    // Nothing composing is left to show or to commit: cancelling a composition moves nothing.
    const QVariant cursorAfterStop = ui.input->inputMethodQuery(Qt::ImCursorRectangle);
    inputMethod(ui.input, QString());
    QCOMPARE(ui.input->inputMethodQuery(Qt::ImCursorRectangle), cursorAfterStop);

    if (!committedOnReset.isEmpty())
        inputMethod(ui.input, committedOnReset);
    QCOMPARE(ui.input->text(), QString());
    QCOMPARE(inputChanges, QStringList { QString() });

    // Undone, Stop brings back the message, which never held the composition.
    QTest::keySequence(ui.input, QKeySequence::Undo);
    QCOMPARE(ui.input->text(), committed);
    // And what the user composes and commits from now on is the box's as ever, the same
    // syllable too.
    ui.input->clear();
    inputMethod(ui.input, QString(), composing);
    inputMethod(ui.input, composing);
    QCOMPARE(ui.input->text(), composing);
}

QTEST_MAIN(TestInputBox)

#include "tst_inputbox.moc"

void TestInputBox::whatACommandPutsInIsAnnounced_data()
{
    QTest::addColumn<Put>("put");
    QTest::addColumn<QString>("announced");

    const QString clipboard = u"XYZ"_s;
    QTest::newRow("Ctrl+Z bringing back the message that Stop took")
        << Put::UndoStop << u"0123456789"_s;
    QTest::newRow("Ctrl+V") << Put::PasteKeys << clipboard;
    QTest::newRow("Shift+Insert") << Put::PasteShiftInsert << clipboard;
    QTest::newRow("the context menu's Paste, chosen by the pointer") << Put::PasteMenu << clipboard;
    // Orca 43 speaks what Return put in by itself, and hears no announcements from Qt 6.8 on.
    QTest::newRow("the context menu's Paste, chosen with Return") << Put::PasteMenuReturn
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
                                                                  << clipboard;
#else
                                                                  << QString();
#endif
    QTest::newRow("the context menu's Undo bringing back the message")
        << Put::UndoMenu << u"0123456789"_s;
    // Before Qt 6.8 one notification tells one piece of news, here that the input is full.
    QTest::newRow("a paste cut to the limit") << Put::PasteCut
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
                                              << u"01234"_s;
#else
                                              << QString();
#endif
    QTest::newRow("a paste undone and redone") << Put::RedoPaste << clipboard;
    QTest::newRow("a typed letter") << Put::TypeLetter << QString();
    QTest::newRow("Ctrl+Z taking typing away") << Put::UndoTyping << QString();
}

// A screen reader speaks nothing of what an undo, a redo or a paste puts into the input (Orca 48),
// or only while Control is still down (Orca 43): the window announces it, Control let go at once.
// Typing and what takes text away stay as quiet as the box is.
void TestInputBox::whatACommandPutsInIsAnnounced()
{
    QFETCH(Put, put);
    QFETCH(QString, announced);

    OPEN_SHOWN_WINDOW(window, ui);
    auto *box = qobject_cast<InputBox *>(ui.input);
    QVERIFY(box);
    const auto *announcer = window.findChild<Announcer *>();
    QVERIFY(announcer);
    QApplication::clipboard()->setText(u"XYZ"_s);
    QTest::mouseClick(ui.stop, Qt::LeftButton);
    QCOMPARE(ui.input->text(), QString());
    switch (put) {
    case Put::PasteCut:
        WindowDriver::type(ui.input, thirty);
        QApplication::clipboard()->setText(u"0123456789"_s);
        break;
    case Put::RedoPaste:
        QTest::keySequence(ui.input, QKeySequence::Paste);
        QTest::keySequence(ui.input, QKeySequence::Undo);
        QCOMPARE(ui.input->text(), QString());
        break;
    case Put::UndoTyping:
        QTest::keySequence(ui.input, QKeySequence::Undo);
        QTest::keyClick(ui.input, Qt::Key_End);
        WindowDriver::type(ui.input, u"ab"_s);
        break;
    default:
        break;
    }
    const QString before = ui.input->text();
    const QString news = announcer->news();
    QSignalSpy told(box, &InputBox::insertedUnspoken);

    const auto menuItem = [](QMenu *menu, const QString &caption) {
        const QList<QAction *> items = menu->actions();
        const auto found
            = std::find_if(items.cbegin(), items.cend(), [&caption](const QAction *item) {
                  return item->text().section(QLatin1Char('\t'), 0, 0) == caption;
              });
        return found == items.cend() ? nullptr : *found;
    };
    switch (put) {
    case Put::UndoStop:
    case Put::UndoTyping:
        QTest::keySequence(ui.input, QKeySequence::Undo);
        break;
    case Put::PasteKeys:
    case Put::PasteCut:
        QTest::keySequence(ui.input, QKeySequence::Paste);
        break;
    case Put::PasteShiftInsert:
        QTest::keyClick(ui.input, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Put::PasteMenu:
    case Put::PasteMenuReturn:
    case Put::UndoMenu: {
        QContextMenuEvent request(
            QContextMenuEvent::Keyboard, QPoint(5, 5), ui.input->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(ui.input, &request);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QAction *item = menuItem(
            menu, put == Put::UndoMenu ? QLineEdit::tr("&Undo") : QLineEdit::tr("&Paste"));
        QVERIFY(item && item->isEnabled());
        if (put != Put::PasteMenuReturn) {
            // As a click chooses it: the menu goes, and the item's action is carried out.
            menu->hide();
            item->trigger();
        } else {
            menu->setActiveAction(item);
            QTest::keyClick(menu, Qt::Key_Return);
        }
        break;
    }
    case Put::RedoPaste:
        QTest::keySequence(ui.input, QKeySequence::Redo);
        break;
    case Put::TypeLetter:
        WindowDriver::type(ui.input, u"a"_s);
        break;
    }
    // Let go of at once, as a fast typist does.
    QTest::keyRelease(ui.input, Qt::Key_Control);
    QTest::keyRelease(ui.input, Qt::Key_Shift);
    QTRY_VERIFY(ui.input->text() != before);

    if (announced.isEmpty()) {
        // What the window's own events bring, the menu's item included, has come by the time a
        // key that follows has.
        QTest::keyClick(ui.input, Qt::Key_End);
        QVERIFY2(told.isEmpty(), qPrintable(told.value(0).value(0).toString()));
        QCOMPARE(
            announcer->news(), put == Put::PasteCut ? u"Входът е пълен: до 35 знака."_s : news);
        return;
    }
    QTRY_COMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toString(), announced);
    QCOMPARE(announcer->news(), announced);
}
