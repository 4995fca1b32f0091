#include "characters.h"
#include "charactersets.h"
#include "excerptmodel.h"
#include "graphemes.h"
#include "inputlimitvalidator.h"
#include "ostrevan.h"
#include "utf8locale.h"
#include "windowdriver.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Drives one window as a restless user would, and keeps what the user can know: whether Start
// or Stop came last, and, by the excerpt rule, what the output box must show.
class Storm {
public:
    // Each window's storm has a generator of its own, from the seed and the window's number, so
    // that one window's storm replays alone.
    Storm(quint32 seed, quint32 window)
        : random(generatorFor(seed, window)), pool(CharacterSets::mixed()), hugeText(makeHugeText())
    {
        actions = {
            { 25, u"tick"_s, [this] { tick(); } },
            { 18, u"type a character key by key"_s,
                [this] { WindowDriver::type(ui->input, anyCharacter()); } },
            { 4, u"type a character in one go"_s,
                [this] { WindowDriver::commit(ui->input, anyCharacter()); } },
            { 5, u"type a control or odd character"_s,
                [this] { WindowDriver::commit(ui->input, oddCharacter()); } },
            { 6, u"click into the input"_s, [this] { clickIntoInput(); } },
            { 7, u"move the cursor"_s, [this] { moveCursor(); } },
            { 6, u"Backspace"_s, [this] { eraseAtRandom(Qt::Key_Backspace); } },
            { 4, u"Delete"_s, [this] { eraseAtRandom(Qt::Key_Delete); } },
            { 1, u"select all"_s,
                [this] { QTest::keySequence(ui->input, QKeySequence::SelectAll); } },
            { 5, u"paste"_s, [this] { paste(); } },
            { 2, u"cut or copy"_s, [this] { cutOrCopy(); } },
            { 3, u"undo or redo"_s, [this] { undoOrRedo(); } },
            { 1, u"delete a word"_s, [this] { deleteWord(); } },
            { 1, u"Return, Enter, Escape or Tab"_s, [this] { pressOtherKey(); } },
            { 1, u"type into the output box"_s, [this] { typeIntoOutput(); } },
            { 3, u"Start"_s, [this] { press(ui->start, true); } },
            { 2, u"Stop"_s, [this] { press(ui->stop, false); } },
            { 2, u"click a speed"_s, [this] { clickSpeed(); } },
            { 2, u"move through the speeds by key"_s, [this] { moveThroughSpeeds(); } },
        };
        for (const Action &action : actions)
            totalWeight += action.weight;
    }

    // Closes the window, if one is open, and opens a new one. Half the new windows begin with
    // Stop and Start, which runs the timer before anything has been measured.
    bool openWindow()
    {
        window = std::make_unique<Ostrevan>();
        ui.emplace(*window);
        if (!ui->complete())
            return false;
        rule = ExcerptModel {};
        running = false;
        shown.clear();
        QObject::connect(ui->input, &QLineEdit::textChanged, window.get(),
            [this](const QString &text) { rule.reset(charactersOf(text)); });
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        if (oneIn(2)) {
            press(ui->stop, false);
            press(ui->start, true);
        }
        return true;
    }

    // One random action; returns its name.
    QString act()
    {
        int roll = random.bounded(totalWeight);
        for (const Action &action : actions) {
            if (roll < action.weight) {
                action.run();
                // Paint and whatever else the action posted, as the event loop would; timers
                // stay out, so that only the storm's own ticks drive the animation.
                QCoreApplication::sendPostedEvents();
                return action.name;
            }
            roll -= action.weight;
        }
        Q_UNREACHABLE();
    }

    // Empty when every invariant holds, else what is broken.
    QString broken() const
    {
        const QString text = ui->input->text();
        if (Graphemes::count(text) > 35)
            return u"the input holds %1 characters"_s.arg(Graphemes::count(text));
        if (std::any_of(text.cbegin(), text.cend(), InputLimitValidator::becomesSpace))
            return u"the input holds a line break or tab"_s;
        if (ui->timer->isActive() != running)
            return running ? u"the timer stopped after Start"_s : u"the timer runs after Stop"_s;
        QListWidgetItem *speed = ui->list->currentItem();
        if (!speed || ui->list->selectedItems() != QList<QListWidgetItem *> { speed })
            return u"the speed list has no single selected item"_s;
        if (ui->timer->interval() != speed->text().toInt())
            return u"the interval is %1 ms, the list says %2"_s.arg(ui->timer->interval())
                .arg(speed->text());
        if (ui->output->text() != shown)
            return u"the output shows \"%1\", the rule says \"%2\""_s.arg(
                ui->output->text(), shown);
        if (const QString mismatch = stateMismatch(window->animator().state(), rule);
            !mismatch.isEmpty())
            return u"the animation "_s + mismatch;
        return {};
    }

    QString inputText() const { return ui->input->text(); }

private:
    struct Action {
        int weight;
        QString name;
        std::function<void()> run;
    };

    static QRandomGenerator generatorFor(quint32 seed, quint32 window)
    {
        const quint32 seeds[] = { seed, window };
        return QRandomGenerator(seeds);
    }

    static QString makeHugeText()
    {
        QRandomGenerator random(1);
        const QStringList pool = CharacterSets::mixed() + QStringList { u"\r\n"_s, u"\t"_s };
        QString text;
        while (text.size() < (1 << 20))
            text += pool.at(random.bounded(static_cast<int>(pool.size())));
        return text;
    }

    int below(int bound) { return random.bounded(bound); }
    bool oneIn(int chances) { return random.bounded(chances) == 0; }

    QString anyCharacter() { return pool.at(below(static_cast<int>(pool.size()))); }

    QString oddCharacter()
    {
        static const QStringList odd { u"\t"_s, u"\n"_s, u"\r"_s, u"\r\n"_s, u"\u0001"_s,
            u"\u001B"_s, u"\u007F"_s, u"\u0085"_s, u"\u2028"_s, u"\u2029"_s, u"\u200B"_s,
            u"\u200D"_s, u"\uFE0F"_s, u"\u0301"_s, u"\U0001F3FD"_s, u"\U0001F1E7"_s,
            QString(QChar(0xD83D)), QString(QChar(0xDC00)), u"\u0915"_s, u"\u093F"_s, u"\u0E01"_s,
            u"\u0E33"_s };
        return odd.at(below(static_cast<int>(odd.size())));
    }

    QString randomPaste()
    {
        // A paste of 1 MB costs Qt's line edit some 50 ms, so it comes now and then.
        if (oneIn(100))
            return hugeText;
        QString text = CharacterSets::randomText(random, pool, below(60)).join(QString());
        const int kind = below(10);
        if (kind < 3) {
            for (const QString &lineBreak : { u"\n"_s, u"\r\n"_s, u"\t"_s, u"\u2029"_s })
                text.insert(below(static_cast<int>(text.size()) + 1), lineBreak);
        } else if (kind < 5) {
            text.insert(below(static_cast<int>(text.size()) + 1), QChar(0xD800 + below(0x800)));
        }
        return text;
    }

    void tick()
    {
        window->Timer1_Timer();
        if (running)
            shown = rule.advance(charactersOf(ui->input->text()));
    }

    void clickIntoInput()
    {
        const QPoint at(below(ui->input->width()), below(ui->input->height()));
        const Qt::KeyboardModifiers modifiers = oneIn(4) ? Qt::ShiftModifier : Qt::NoModifier;
        if (oneIn(8))
            QTest::mouseDClick(ui->input, Qt::LeftButton, modifiers, at);
        else
            QTest::mouseClick(ui->input, Qt::LeftButton, modifiers, at);
    }

    void moveCursor()
    {
        static const Qt::Key keys[] = { Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End };
        static const Qt::KeyboardModifiers modifiers[] = { Qt::NoModifier, Qt::ShiftModifier,
            Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier };
        const int presses = 1 + below(4);
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(ui->input, keys[below(4)], modifiers[below(4)]);
    }

    void eraseAtRandom(Qt::Key key)
    {
        if (oneIn(2))
            clickIntoInput();
        QTest::keyClick(ui->input, key);
    }

    void paste()
    {
        QApplication::clipboard()->setText(randomPaste());
        QTest::keySequence(ui->input, QKeySequence::Paste);
    }

    void cutOrCopy()
    {
        QTest::keySequence(ui->input, oneIn(2) ? QKeySequence::Cut : QKeySequence::Copy);
    }

    void undoOrRedo()
    {
        QTest::keySequence(ui->input, oneIn(3) ? QKeySequence::Redo : QKeySequence::Undo);
    }

    void deleteWord()
    {
        QTest::keySequence(
            ui->input, oneIn(2) ? QKeySequence::DeleteStartOfWord : QKeySequence::DeleteEndOfWord);
    }

    void pressOtherKey()
    {
        static const Qt::Key keys[]
            = { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backtab };
        const Qt::Key key = keys[below(5)];
        QTest::keyClick(ui->input, key);
        // Return and Enter in the input press Start.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            running = true;
            rule.reset(charactersOf(ui->input->text()));
        }
    }

    void typeIntoOutput()
    {
        WindowDriver::type(ui->output, anyCharacter());
        QTest::keyClick(ui->output, oneIn(2) ? Qt::Key_Backspace : Qt::Key_Delete);
        QTest::keySequence(ui->output, QKeySequence::Paste);
    }

    void press(QPushButton *button, bool isStart)
    {
        if (oneIn(3))
            QTest::keyClick(button, Qt::Key_Space);
        else
            QTest::mouseClick(button, Qt::LeftButton);
        running = isStart;
        if (isStart)
            rule.reset(charactersOf(ui->input->text()));
        else
            shown.clear();
    }

    void clickSpeed()
    {
        QListWidgetItem *item = ui->list->item(below(ui->list->count()));
        ui->list->scrollToItem(item);
        QTest::mouseClick(ui->list->viewport(), Qt::LeftButton,
            oneIn(4) ? Qt::ControlModifier : Qt::NoModifier,
            ui->list->visualItemRect(item).center());
    }

    void moveThroughSpeeds()
    {
        static const Qt::Key keys[] = { Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End,
            Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Space };
        QTest::keyClick(ui->list, keys[below(7)], oneIn(4) ? Qt::ControlModifier : Qt::NoModifier);
    }

    QRandomGenerator random;
    const QStringList pool;
    const QString hugeText;
    std::vector<Action> actions;
    int totalWeight = 0;

    std::unique_ptr<Ostrevan> window;
    std::optional<WindowControls> ui;
    ExcerptModel rule;
    bool running = false;
    QString shown;
};

} // namespace

class TestEventStorm : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void invariantsHoldThroughRandomUserActions_data();
    void invariantsHoldThroughRandomUserActions();
};

// A storm of 100,000 actions over forty windows, one row a window, each closed in the middle of
// whatever it was doing. CTest runs each row as a test of its own, which keeps each far inside
// Qt Test's watchdog in the sanitizer build on a slow, loaded machine.
void TestEventStorm::invariantsHoldThroughRandomUserActions_data()
{
    QTest::addColumn<quint32>("window");
    for (quint32 window = 1; window <= 40; ++window)
        QTest::addRow("window %u", window) << window;
}

// Qt Test names the window of a failure; OSTREVAN_STORM_SEED runs another storm.
void TestEventStorm::invariantsHoldThroughRandomUserActions()
{
    constexpr int actionsPerWindow = 2'500;
    QFETCH(quint32, window);
    const quint32 seed = qEnvironmentVariableIsSet("OSTREVAN_STORM_SEED")
        ? static_cast<quint32>(qEnvironmentVariableIntValue("OSTREVAN_STORM_SEED"))
        : 4242;

    Storm storm(seed, window);
    for (int action = 1; action <= actionsPerWindow; ++action) {
        QString name;
        if (action == 1) {
            QVERIFY(storm.openWindow());
            name = u"open the window"_s;
        } else {
            name = storm.act();
        }
        const QString broken = storm.broken();
        if (!broken.isEmpty())
            QFAIL(
                qPrintable(u"seed %1, action %2 (%3), input \"%4\": %5"_s.arg(seed).arg(action).arg(
                    name, storm.inputText(), broken)));
    }
}

QTEST_MAIN(TestEventStorm)
#include "tst_eventstorm.moc"
