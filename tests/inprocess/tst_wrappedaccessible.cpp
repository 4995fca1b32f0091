#include "accessibility.h"
#include "announcer.h"
#include "inputbox.h"
#include "outputbox.h"
#include "utf8locale.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

using Relations = QList<QPair<QAccessibleInterface *, QAccessible::Relation>>;

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The objects that stand in the relation to the one asked about.
QObjectList related(QObject *object, QAccessible::Relation relation)
{
    QObjectList others;
    for (const auto &[other, kind] : accessible(object)->relations(relation)) {
        if (kind == relation)
            others << other->object();
    }
    return others;
}

// A form like the program's: a label for a list, a label for a box, two buttons and an input that
// change a read-only box, and a handler in the form itself for each of their signals.
struct Form {
    Form()
    {
        Accessibility::install(&window);
        listLabel->setBuddy(list);
        list->addItems({ u"100"_s, u"200"_s, u"300"_s });
        for (QWidget *controller : std::initializer_list<QWidget *> { start, stop, input })
            Accessibility::declareControl(controller, output);
        QObject::connect(start, &QPushButton::clicked, &window, [] {});
        QObject::connect(stop, &QPushButton::clicked, &window, [] {});
        QObject::connect(input, &QLineEdit::textChanged, &window, [] {});
    }

    QWidget window;
    QLabel *listLabel = new QLabel(u"Скорост"_s, &window);
    QListWidget *list = new QListWidget(&window);
    QPushButton *start = new QPushButton(u"Започни"_s, &window);
    QPushButton *stop = new QPushButton(u"Спри"_s, &window);
    QLineEdit *input = new InputBox(35, QString(), &window);
    OutputBox *output = new OutputBox(&window);
};

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

} // namespace

class TestWrappedAccessible : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void roles_data();
    void roles();
    void relations_data();
    void relations();
    void readOnlyIsNotEditable_data();
    void readOnlyIsNotEditable();
    void listFocusesItsCurrentItem();
    void listTakesTheFocusFromAssistiveTechnology();
    void undoBringsBackTextUnselected_data();
    void undoBringsBackTextUnselected();
    void tabStillSelectsTheInput_data();
    void tabStillSelectsTheInput();
    void newsComesUpAsANotification();
};

void TestWrappedAccessible::roles_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::newRow("a top-level widget is a frame") << u"window"_s << QAccessible::Window;
    QTest::newRow("a button keeps its role") << u"start"_s << QAccessible::Button;
    QTest::newRow("a list keeps its role") << u"list"_s << QAccessible::List;
    QTest::newRow("a box keeps its role") << u"output"_s << QAccessible::EditableText;
}

void TestWrappedAccessible::roles()
{
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    Form form;
    const std::map<QString, QWidget *> controls { { u"window"_s, &form.window },
        { u"start"_s, form.start }, { u"list"_s, form.list }, { u"output"_s, form.output } };
    QCOMPARE(accessible(controls.at(control))->role(), role);
}

void TestWrappedAccessible::relations_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Relation>("relation");
    QTest::addColumn<QStringList>("others");
    const QStringList controllers { u"start"_s, u"stop"_s, u"input"_s };
    QTest::newRow("Start controls the output, not the form that handles its click")
        << u"start"_s << QAccessible::Relation(QAccessible::Controlled)
        << QStringList { u"output"_s };
    QTest::newRow("Stop controls the output")
        << u"stop"_s << QAccessible::Relation(QAccessible::Controlled)
        << QStringList { u"output"_s };
    QTest::newRow("the input controls the output, not the form that follows its text")
        << u"input"_s << QAccessible::Relation(QAccessible::Controlled)
        << QStringList { u"output"_s };
    QTest::newRow("the output is controlled by the buttons and the input")
        << u"output"_s << QAccessible::Relation(QAccessible::Controller) << controllers;
    QTest::newRow("the output controls nothing")
        << u"output"_s << QAccessible::Relation(QAccessible::Controlled) << QStringList();
    QTest::newRow("the list is labelled by the label whose buddy it is")
        << u"list"_s << QAccessible::Relation(QAccessible::Label) << QStringList { u"listLabel"_s };
}

void TestWrappedAccessible::relations()
{
    QFETCH(QString, control);
    QFETCH(QAccessible::Relation, relation);
    QFETCH(QStringList, others);
    Form form;
    const std::map<QString, QWidget *> controls { { u"start"_s, form.start },
        { u"stop"_s, form.stop }, { u"input"_s, form.input }, { u"output"_s, form.output },
        { u"list"_s, form.list }, { u"listLabel"_s, form.listLabel } };
    QObjectList expected;
    for (const QString &other : others)
        expected << controls.at(other);
    QCOMPARE(related(controls.at(control), relation), expected);
}

void TestWrappedAccessible::readOnlyIsNotEditable_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("a read-only box is read-only alone") << true;
    QTest::newRow("an editable box is editable alone") << false;
}

void TestWrappedAccessible::readOnlyIsNotEditable()
{
    QFETCH(bool, readOnly);
    Form form;
    form.input->setReadOnly(readOnly);
    const QAccessible::State state = accessible(form.input)->state();
    QCOMPARE(bool(state.readOnly), readOnly);
    QCOMPARE(bool(state.editable), !readOnly);
}

void TestWrappedAccessible::listFocusesItsCurrentItem()
{
    Form form;
    form.list->setCurrentRow(1);
    form.window.show();
    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.list->setFocus();
    QTRY_VERIFY(form.list->hasFocus());
    QAccessibleInterface *focused = accessible(form.list)->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->text(QAccessible::Name), u"200"_s);
    QCOMPARE(accessible(form.list)->indexOfChild(focused), 1);
}

void TestWrappedAccessible::listTakesTheFocusFromAssistiveTechnology()
{
    Form form;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QAccessibleActionInterface *actions = accessible(form.list)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    actions->doAction(QAccessibleActionInterface::setFocusAction());
    QTRY_VERIFY(form.list->hasFocus());
    // A button keeps its own actions, once each.
    const QStringList buttonActions = accessible(form.start)->actionInterface()->actionNames();
    QCOMPARE(buttonActions.count(QAccessibleActionInterface::pressAction()), 1);
    QCOMPARE(buttonActions.count(QAccessibleActionInterface::setFocusAction()), 1);
}

void TestWrappedAccessible::undoBringsBackTextUnselected_data()
{
    QTest::addColumn<QString>("text");
    // The selection that is deleted or typed over, and what is typed; then undone.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cursor");

    QTest::newRow("the whole text, emptied as Stop empties it")
        << u"Скорост"_s << 0 << 7 << QString() << 7;
    QTest::newRow("a letter typed over a selection") << u"abc"_s << 1 << 2 << u"x"_s << 2;
    QTest::newRow("an emoji") << u"a\U0001F600b"_s << 1 << 3 << QString() << 3;
}

// Qt's line edit brings a deleted selection back selected, of which a screen reader says only
// that a selection came back; the input leaves the cursor after it, and it is read.
void TestWrappedAccessible::undoBringsBackTextUnselected()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, typed);
    QFETCH(int, cursor);

    Form form;
    form.input->setText(text);
    form.input->setSelection(from, to - from);
    if (typed.isEmpty())
        form.input->del();
    else
        QTest::keyClicks(form.input, typed);
    QTest::keySequence(form.input, QKeySequence::Undo);
    QCOMPARE(form.input->text(), text);
    QVERIFY(!form.input->hasSelectedText());
    QCOMPARE(form.input->cursorPosition(), cursor);
}

void TestWrappedAccessible::tabStillSelectsTheInput_data()
{
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<bool>("selects");
    QTest::newRow("Tab") << Qt::TabFocusReason << true;
    QTest::newRow("Shift+Tab") << Qt::BacktabFocusReason << true;
    QTest::newRow("a click") << Qt::MouseFocusReason << false;
}

// The input tells assistive technology nothing of the selection that Tab makes and leaving
// takes away (a screen reader reads it with the box); the selection itself is as a line edit's,
// each time the focus comes.
void TestWrappedAccessible::tabStillSelectsTheInput()
{
    QFETCH(Qt::FocusReason, reason);
    QFETCH(bool, selects);
    Form form;
    form.input->setText(u"0123456789"_s);
    form.window.show();
    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    for (int visit = 0; visit < 2; ++visit) {
        form.start->setFocus(Qt::TabFocusReason);
        QVERIFY(!form.input->hasSelectedText());
        form.input->setFocus(reason);
        QVERIFY(form.input->hasFocus());
        QCOMPARE(form.input->selectedText(), selects ? u"0123456789"_s : QString());
    }
    // A selection made in the box stays as it is when the focus comes back by Tab.
    form.input->setSelection(2, 3);
    form.stop->setFocus(Qt::ActiveWindowFocusReason);
    form.input->setFocus(Qt::TabFocusReason);
    QCOMPARE(form.input->selectedText(), u"234"_s);
}

// Each piece of news comes up anew, the same news twice too, as a notification that holds it and
// takes no focus and no room.
void TestWrappedAccessible::newsComesUpAsANotification()
{
    QWidget window;
    auto *announcer = new Announcer(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface *notification = QAccessible::queryAccessibleInterface(announcer);
    QVERIFY(notification);
    QCOMPARE(notification->role(), QAccessible::Notification);
    QCOMPARE(announcer->focusPolicy(), Qt::NoFocus);

    const ShowCounter counter(announcer);
    const QStringList news { u"Анимацията започна."_s, u"Анимацията започна."_s,
        u"Входът е пълен."_s };
    for (const QString &piece : news) {
        announcer->announce(piece);
        QCOMPARE(announcer->news(), piece);
        QCOMPARE(announcer->size(), QSize(0, 0));
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QCOMPARE(notification->text(QAccessible::Name), piece);
#else
        // The news in a label inside, which the notification's name does not repeat.
        QCOMPARE(notification->childCount(), 1);
        QAccessibleInterface *label = notification->child(0);
        QVERIFY(label);
        QCOMPARE(label->role(), QAccessible::StaticText);
        QCOMPARE(label->text(QAccessible::Name), piece);
        QVERIFY(!label->state().invisible);
        QVERIFY(!notification->text(QAccessible::Name).contains(piece));
#endif
    }
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    QCOMPARE(counter.shown, news.size());
#endif
}

QTEST_MAIN(TestWrappedAccessible)
#include "tst_wrappedaccessible.moc"
