#include "bell.h"
#include "contrast.h"
#include "openwindow.h"
#include "ostrevan.h"
#include "toolkittranslation.h"
#include "utf8locale.h"
#include "windowdriver.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList ticks(Ostrevan &window, const WindowControls &ui, int count)
{
    QStringList shown;
    for (int tick = 0; tick < count; ++tick) {
        window.Timer1_Timer();
        shown << ui.output->text();
    }
    return shown;
}

// The object names of the widgets that paint while it watches, in the order they paint.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget *window) : QObject(window)
    {
        window->installEventFilter(this);
        for (QWidget *child : window->findChildren<QWidget *>())
            child->installEventFilter(this);
    }

    QStringList painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted << watched->objectName();
        return false;
    }
};

// The colour that covers most of a picture: the background of a control.
QColor dominantColour(const QImage &image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    return QColor(std::max_element(counts.cbegin(), counts.cend(), [](auto a, auto b) {
        return a.second < b.second;
    })->first);
}

// The contrast of the picture's inkiest pixel against its background: that of the text.
double inkContrast(const QImage &image)
{
    const QColor background = dominantColour(image);
    double strongest = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, contrast(QColor(image.pixel(x, y)), background));
    return strongest;
}

// A dark desktop, in the colours of a common dark scheme.
QPalette darkPalette()
{
    QPalette dark(QColor(49, 54, 59), QColor(42, 46, 50));
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
             QPalette::BrightText, QPalette::HighlightedText, QPalette::ToolTipText })
        dark.setColor(role, QColor(252, 252, 252));
    dark.setColor(QPalette::Base, QColor(27, 30, 32));
    dark.setColor(QPalette::AlternateBase, QColor(35, 38, 41));
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    return dark;
}

// Where the output box says the text position lies, as input methods and the tests ask it.
qreal cursorX(OutputBox *box, int position)
{
    box->setCursorPosition(position);
    return box->inputMethodQuery(Qt::ImCursorRectangle).toRectF().x();
}

// The columns of a picture that hold ink, that is any pixel unlike its background.
std::pair<int, int> inkColumns(const QImage &image)
{
    const QColor background = dominantColour(image);
    int first = image.width();
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (contrast(QColor(image.pixel(x, y)), background) > 1.5) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return { first, last };
}

enum class DarkTheme { None, BeforeTheWindow, ForEachKindOfControl, WhileTheWindowIsOpen };

const QList<QByteArray> controlClasses { "QLabel", "QLineEdit", "QPushButton", "QListWidget",
    "QAbstractItemView", "QPlainTextEdit", "QScrollBar", "QWidget" };

const QStringList defaultCycle { u"45"_s, u"3456"_s, u"234567"_s, u"12345678"_s, u"0123456789"_s };

const QStringList assignmentLines {
    u"За по-голяма ефективност на рекламните послания се налага "_s,
    u"съдържанието им, т.е. текстът да е динамичен. Един от "_s,
    u"използваните похвата е центриран текст, който започва от "_s,
    u"1-2 символа в средата и постепенно се разширява с 1 символ "_s,
    u"към началото и края си."_s,
    u"Да се състави проект, реализиращ междупредметни връзки "_s,
    u"на ИТ (Информационни технологии) и Информатика."_s,
    u"Тема на проекта: Ostrevan."_s,
    u"Проектът да съдържа текстови полета за въвеждане на "_s,
    u"началният текст и извеждане на Ostrevan "_s,
    u"със същото съдържание. Чрез листово поле да се определя "_s,
    u"скоростта за промяна на текста."_s,
    u"Промяна съдържанието на текста, да предизвиква адекватна "_s,
    u"промяна на динамично променящия се текст."_s,
};

} // namespace

class TestOstrevan : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void initTestCase();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void faces_data();
    void faces();
    void readableUnderAnyTheme_data();
    void readableUnderAnyTheme();
    void focusIsVisible_data();
    void focusIsVisible();
    void toolkitTextsAreBulgarian();
    void speedList();
    void assignmentBox();
    void keyboardAloneWorksTheWindow();
    void layoutHoldsAtTheScreensScale();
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
    void aTickRepaintsTheOutputBoxAlone();
    void outputShowsEveryExcerptCentred_data();
    void outputShowsEveryExcerptCentred();
    void selectingInTheOutputFollowsWhatItShows();
    void stopCanBeUndone();

    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void enterLeavesTheOtherControlsAlone_data();
    void enterLeavesTheOtherControlsAlone();
    void enterInTheInputPressesStart_data();
    void enterInTheInputPressesStart();
    void contextMenusAreLight_data();
    void contextMenusAreLight();
    void shiftF10OpensEitherBoxsMenu_data();
    void shiftF10OpensEitherBoxsMenu();
    void everyScriptShows_data();
    void everyScriptShows();

private:
    QPalette desktopPalette;
    bool classPalettesSet = false;
};

void TestOstrevan::initTestCase()
{
    // As the program does at its start.
    QVERIFY(installToolkitTranslation(*QCoreApplication::instance()));
    desktopPalette = QApplication::palette();
}

void TestOstrevan::cleanup()
{
    if (std::exchange(classPalettesSet, false)) {
        for (const QByteArray &className : controlClasses)
            QApplication::setPalette(desktopPalette, className.constData());
    }
    QApplication::setPalette(desktopPalette);
}

void TestOstrevan::window()
{
    OPEN_WINDOW(window, ui);

    QCOMPARE(window.objectName(), u"Ostrevan"_s);
    QVERIFY(window.windowTitle().endsWith(u" Ostrevan"_s));
    QVERIFY(window.windowTitle().startsWith(u"www."_s));
    QCOMPARE(window.size(), QSize(461, 341));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!window.windowIcon().isNull());
    // At its own size the icon is the hand-drawn picture, pixel for pixel; premultiplied, so that
    // only what shows is compared, not the colour hidden under a transparent pixel.
    QCOMPARE(window.windowIcon()
                 .pixmap(QSize(32, 32), 1.0)
                 .toImage()
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied),
        QImage(u":/assets/ostrevan.png"_s).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QVERIFY(window.autoFillBackground());
    QCOMPARE(window.palette().color(QPalette::Window), QColor(192, 192, 255));
    const auto *style = qobject_cast<const QProxyStyle *>(window.style());
    QVERIFY(style);
    QCOMPARE(style->baseStyle()->name(), u"fusion"_s);

    QCOMPARE(ui.input->text(), u"0123456789"_s);
    QCOMPARE(ui.output->text(), QString());
    QCOMPARE(ui.list->currentRow(), 0);
    QCOMPARE(ui.list->selectedItems(), QList<QListWidgetItem *> { ui.list->item(0) });
    QVERIFY(!ui.timer->isActive());
    QCOMPARE(ui.timer->interval(), 100);
    QCOMPARE(ui.timer->timerType(), Qt::PreciseTimer);
    // The boxes' first texts raise no change: nothing has been measured.
    QCOMPARE(window.animator().state(), ExcerptState {});
}

void TestOstrevan::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    QTest::newRow("title label") << u"Label1(0)"_s << QRect(64, 0, 305, 25) << u"Ostrevan"_s;
    QTest::newRow("input label") << u"Label1(1)"_s << QRect(8, 32, 57, 25) << u"Вход:"_s;
    QTest::newRow("input box") << u"Text2(0)"_s << QRect(64, 32, 305, 27) << u"0123456789"_s;
    QTest::newRow("Start button") << u"Command1(0)"_s << QRect(368, 32, 89, 25) << u"Започни"_s;
    QTest::newRow("output label") << u"Label1(2)"_s << QRect(8, 80, 57, 25) << u"Изход:"_s;
    QTest::newRow("output box") << u"Text2(1)"_s << QRect(64, 80, 305, 27) << QString();
    QTest::newRow("Stop button") << u"Command1(1)"_s << QRect(368, 80, 89, 25) << u"Спри"_s;
    QTest::newRow("speed label") << u"Label1(3)"_s << QRect(176, 120, 89, 25) << u"Скорост"_s;
    QTest::newRow("speed list") << u"List1"_s << QRect(176, 144, 89, 61) << QString();
    QTest::newRow("assignment box") << u"Text1(0)"_s << QRect(8, 216, 449, 121) << QString();
    QTest::newRow("spare box") << u"Text1(1)"_s << QRect(24, 256, 449, 121) << QString();
}

void TestOstrevan::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    Ostrevan window;
    auto *control = window.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);

    const QFont font = control->font();
    QCOMPARE(font.family(), u"Times New Roman"_s);
    QCOMPARE(font.pointSize(), 12);
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
    QVERIFY(
        QFontDatabase::writingSystems(QFontInfo(font).family()).contains(QFontDatabase::Cyrillic));
    QCOMPARE(control->style(), window.style());

    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else if (auto *box = qobject_cast<QLineEdit *>(control)) {
        QCOMPARE(box->text(), text);
        QCOMPARE(box->alignment(), Qt::AlignCenter);
        QCOMPARE(box->isReadOnly(), name == u"Text2(1)"_s);
    } else if (auto *output = qobject_cast<OutputBox *>(control)) {
        QCOMPARE(output->text(), text);
        QCOMPARE(output->alignment(), Qt::AlignCenter);
        QCOMPARE(output->isReadOnly(), name == u"Text2(1)"_s);
    } else if (auto *button = qobject_cast<QPushButton *>(control)) {
        QCOMPARE(button->text(), text);
    }
}

void TestOstrevan::faces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPalette::ColorRole>("role");
    QTest::addColumn<QColor>("colour");

    for (const QString &label : { u"Label1(0)"_s, u"Label1(1)"_s, u"Label1(2)"_s, u"Label1(3)"_s })
        QTest::newRow(qPrintable(label)) << label << QPalette::Window << QColor(255, 192, 128);
    QTest::newRow("Start is green")
        << u"Command1(0)"_s << QPalette::Button << QColor(128, 255, 128);
    QTest::newRow("Stop is red") << u"Command1(1)"_s << QPalette::Button << QColor(255, 0, 0);
}

void TestOstrevan::faces()
{
    QFETCH(QString, name);
    QFETCH(QPalette::ColorRole, role);
    QFETCH(QColor, colour);

    Ostrevan window;
    auto *control = window.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->palette().color(role), colour);
    if (role == QPalette::Window)
        QVERIFY(control->autoFillBackground());
}

void TestOstrevan::readableUnderAnyTheme_data()
{
    QTest::addColumn<DarkTheme>("theme");

    QTest::newRow("a light desktop") << DarkTheme::None;
    QTest::newRow("a dark desktop") << DarkTheme::BeforeTheWindow;
    QTest::newRow("a dark palette for each kind of control") << DarkTheme::ForEachKindOfControl;
    QTest::newRow("a dark theme chosen while the window is open")
        << DarkTheme::WhileTheWindowIsOpen;
}

// Whatever the desktop's colours, the window keeps the toolkit's own light ones: Fusion's
// standard palette, the fixed faces, and a selection dark enough for its white text.
void TestOstrevan::readableUnderAnyTheme()
{
    QFETCH(DarkTheme, theme);

    if (theme == DarkTheme::BeforeTheWindow)
        QApplication::setPalette(darkPalette());
    if (theme == DarkTheme::ForEachKindOfControl) {
        classPalettesSet = true;
        for (const QByteArray &className : controlClasses)
            QApplication::setPalette(darkPalette(), className.constData());
    }
    OPEN_WINDOW(window, ui);
    if (theme == DarkTheme::WhileTheWindowIsOpen)
        QApplication::setPalette(darkPalette());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Fusion's light palette, active and inactive alike, with a darker selection.
    const std::map<QPalette::ColorRole, QColor> light {
        { QPalette::WindowText, Qt::black },
        { QPalette::Button, QColor(239, 239, 239) },
        { QPalette::Light, Qt::white },
        { QPalette::Midlight, QColor(202, 202, 202) },
        { QPalette::Dark, QColor(159, 159, 159) },
        { QPalette::Mid, QColor(184, 184, 184) },
        { QPalette::Text, Qt::black },
        { QPalette::BrightText, Qt::white },
        { QPalette::ButtonText, Qt::black },
        { QPalette::Base, Qt::white },
        { QPalette::Window, QColor(192, 192, 255) },
        { QPalette::Shadow, QColor(118, 118, 118) },
        { QPalette::Highlight, QColor(42, 123, 175) },
        { QPalette::HighlightedText, Qt::white },
        { QPalette::Link, Qt::blue },
        { QPalette::LinkVisited, Qt::magenta },
        { QPalette::AlternateBase, QColor(247, 247, 247) },
        { QPalette::ToolTipBase, QColor(255, 255, 220) },
        { QPalette::ToolTipText, Qt::black },
        { QPalette::PlaceholderText, QColor(0, 0, 0, 128) },
    };
    const QColor labelFace(255, 192, 128);
    const std::map<QString, QColor> buttonFaces { { u"Command1(0)"_s, QColor(128, 255, 128) },
        { u"Command1(1)"_s, QColor(255, 0, 0) } };

    QList<QWidget *> widgets = window.findChildren<QWidget *>();
    widgets.prepend(&window);
    for (QWidget *widget : widgets) {
        const QString name = widget->objectName().isEmpty()
            ? QString::fromLatin1(widget->metaObject()->className())
            : widget->objectName();
        const bool isLabel = qobject_cast<QLabel *>(widget);
        for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
            for (const auto &[role, colour] : light) {
                QColor expected = colour;
                if (role == QPalette::Window && isLabel)
                    expected = labelFace;
                if (role == QPalette::Button && buttonFaces.count(name))
                    expected = buttonFaces.at(name);
                QVERIFY2(widget->palette().color(group, role) == expected,
                    qPrintable(u"%1, group %2, role %3: %4 instead of %5"_s.arg(name)
                                   .arg(group)
                                   .arg(role)
                                   .arg(widget->palette().color(group, role).name(QColor::HexArgb),
                                       expected.name(QColor::HexArgb))));
            }

            QList<std::pair<QPalette::ColorRole, QPalette::ColorRole>> texts;
            if (isLabel)
                texts = { { QPalette::WindowText, QPalette::Window } };
            else if (qobject_cast<QPushButton *>(widget))
                texts = { { QPalette::ButtonText, QPalette::Button } };
            else if (qobject_cast<QLineEdit *>(widget)
                || qobject_cast<QAbstractScrollArea *>(widget))
                texts = { { QPalette::Text, QPalette::Base },
                    { QPalette::HighlightedText, QPalette::Highlight } };
            for (const auto &[text, background] : texts) {
                const double ratio = contrast(widget->palette().color(group, text),
                    widget->palette().color(group, background));
                QVERIFY2(ratio >= 4.5,
                    qPrintable(u"%1: %2 : 1 for role %3 on %4"_s.arg(name).arg(ratio).arg(text).arg(
                        background)));
            }
        }
    }

    // And as painted: each control's text against its own background.
    window.Command1_Click(0);
    window.Timer1_Timer();
    QCOMPARE(ui.output->text(), u"45"_s);
    std::map<QString, QImage> painted;
    for (QLabel *label : window.findChildren<QLabel *>())
        painted[label->objectName()] = label->grab().toImage();
    for (QPushButton *button : { ui.start, ui.stop })
        painted[button->objectName()]
            = button->grab(button->rect().adjusted(3, 3, -3, -3)).toImage();
    for (QWidget *box : std::initializer_list<QWidget *> { ui.input, ui.output })
        painted[box->objectName()] = box->grab(box->rect().adjusted(3, 3, -3, -3)).toImage();
    painted[u"the assignment"_s] = ui.assignment->viewport()->grab().toImage();
    painted[u"the selected speed"_s]
        = ui.list->viewport()->grab(ui.list->visualItemRect(ui.list->item(0))).toImage();
    for (const auto &[name, image] : painted)
        QVERIFY2(inkContrast(image) >= 4.5,
            qPrintable(u"%1: %2 : 1"_s.arg(name).arg(inkContrast(image))));
    QCOMPARE(dominantColour(painted.at(u"the selected speed"_s)), light.at(QPalette::Highlight));
    QCOMPARE(dominantColour(painted.at(u"Label1(1)"_s)), labelFace);
    QCOMPARE(dominantColour(painted.at(u"Text2(1)"_s)), light.at(QPalette::Base));
}

void TestOstrevan::focusIsVisible_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("Start button") << u"Command1(0)"_s;
    QTest::newRow("Stop button") << u"Command1(1)"_s;
    QTest::newRow("speed list") << u"List1"_s;
    QTest::newRow("assignment box") << u"Text1(0)"_s;
    QTest::newRow("input box") << u"Text2(0)"_s;
    QTest::newRow("output box") << u"Text2(1)"_s;
}

// A keyboard user sees where the focus is: the focused control paints a mark that stands out
// from what it paints without the focus.
void TestOstrevan::focusIsVisible()
{
    QFETCH(QString, name);

    OPEN_WINDOW(window, ui);
    auto *control = window.findChild<QWidget *>(name);
    QVERIFY(control);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QWidget *elsewhere = control == ui.output ? static_cast<QWidget *>(ui.input) : ui.output;
    elsewhere->setFocus(Qt::TabFocusReason);
    QVERIFY(!control->hasFocus());
    const QImage without = control->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    QVERIFY(control->hasFocus());
    const QImage with = control->grab().toImage();

    int changed = 0;
    double strongest = 1.0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            ++changed;
            strongest = std::max(
                strongest, contrast(QColor(with.pixel(x, y)), QColor(without.pixel(x, y))));
        }
    }
    // At least every other pixel of a rectangle just inside the control, at 3 : 1 against what
    // it covers.
    QVERIFY2(changed >= control->width() + control->height() - 20,
        qPrintable(u"%1 pixels change"_s.arg(changed)));
    QVERIFY2(strongest >= 3.0, qPrintable(u"%1 : 1"_s.arg(strongest)));
}

void TestOstrevan::toolkitTextsAreBulgarian()
{
    OPEN_WINDOW(window, ui);

    const auto entries = [](QMenu *made) {
        const std::unique_ptr<QMenu> menu(made);
        QStringList shown;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                shown << action->text().split(u'\t').constFirst();
        }
        return shown;
    };
    QCOMPARE(entries(ui.input->createStandardContextMenu()),
        (QStringList { u"&Отмяна"_s, u"По&втаряне"_s, u"&Изрязване"_s, u"&Копиране"_s,
            u"&Поставяне"_s, u"Изтриване"_s, u"Избиране на всичко"_s }));
    // The read-only output offers only what reads.
    QCOMPARE(entries(ui.output->createStandardContextMenu()),
        (QStringList { u"&Копиране"_s, u"Избиране на всичко"_s }));
}

void TestOstrevan::speedList()
{
    OPEN_WINDOW(window, ui);

    const QStringList speeds { u"100"_s, u"200"_s, u"300"_s, u"400"_s, u"500"_s, u"600"_s, u"700"_s,
        u"800"_s, u"900"_s };
    QCOMPARE(ui.list->count(), speeds.size());
    for (int row = 0; row < ui.list->count(); ++row) {
        QCOMPARE(ui.list->item(row)->text(), speeds.at(row));
        QCOMPARE(ui.list->item(row)->data(Qt::UserRole), QVariant(0));
        // Heard with its unit, shown without.
        const QAccessibleInterface *item
            = QAccessible::queryAccessibleInterface(ui.list)->child(row);
        QVERIFY(item);
        QCOMPARE(item->text(QAccessible::Name), speeds.at(row) + u" милисекунди"_s);
    }
    QCOMPARE(ui.list->selectionMode(), QAbstractItemView::SingleSelection);

    // A Ctrl+click on the selected item leaves it selected.
    QTest::mouseClick(ui.list->viewport(), Qt::LeftButton, Qt::ControlModifier,
        ui.list->visualItemRect(ui.list->item(0)).center());
    QCOMPARE(ui.list->selectedItems(), QList<QListWidgetItem *> { ui.list->item(0) });

    // From outside the list too, as assistive technology can: emptied, the selection comes back
    // to the current speed; moved, the current speed follows it.
    ui.list->clearSelection();
    QCOMPARE(ui.list->selectedItems(), QList<QListWidgetItem *> { ui.list->item(0) });
    ui.list->selectionModel()->select(
        ui.list->model()->index(4, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(ui.list->currentRow(), 4);
    QCOMPARE(ui.list->selectedItems(), QList<QListWidgetItem *> { ui.list->item(4) });
    QCOMPARE(ui.timer->interval(), 500);
}

void TestOstrevan::assignmentBox()
{
    OPEN_WINDOW(window, ui);

    const QTextDocument *document = ui.assignment->document();
    // Each line is one paragraph; the break after the last line leaves an empty one.
    QCOMPARE(document->blockCount(), assignmentLines.size() + 1);
    for (int line = 0; line < assignmentLines.size(); ++line)
        QCOMPARE(document->findBlockByNumber(line).text(), assignmentLines.at(line));
    QCOMPARE(document->lastBlock().text(), QString());

    QVERIFY(ui.assignment->isReadOnly());
    QCOMPARE(ui.assignment->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(ui.assignment->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(ui.assignment->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(ui.assignment->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(ui.assignment->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    QCOMPARE(ui.assignment->focusPolicy(), Qt::StrongFocus);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScrollBar *scrollBar = ui.assignment->verticalScrollBar();
    QVERIFY(scrollBar->maximum() > 0);
    ui.assignment->setFocus();
    QTest::keyClick(ui.assignment, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(scrollBar->value() > 0);
    QTest::keyClicks(ui.assignment, u"x"_s);
    QCOMPARE(document->blockCount(), assignmentLines.size() + 1);

    QVERIFY(ui.spare->isReadOnly());
    QVERIFY(ui.spare->toPlainText().isEmpty());
    QCOMPARE(ui.spare->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!ui.spare->isVisible());
}

void TestOstrevan::keyboardAloneWorksTheWindow()
{
    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), ui.assignment);

    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    const QList<QWidget *> order { ui.assignment, ui.input, ui.start, ui.output, ui.stop, ui.list };
    for (qsizetype step = 1; step <= order.size(); ++step) {
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order.at(step % order.size()));
    }
    for (qsizetype step = order.size() - 1; step >= 0; --step) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), order.at(step));
    }
    QCOMPARE(ui.assignment->toPlainText().count(u'\t'), 0);

    ui.start->setFocus();
    press(Qt::Key_Space);
    QVERIFY(ui.timer->isActive());
    QCOMPARE(window.animator().state().centrePos, qint16(5));

    ui.list->setFocus();
    const QList<std::pair<Qt::Key, int>> listKeys { { Qt::Key_Down, 1 }, { Qt::Key_End, 8 },
        { Qt::Key_Up, 7 }, { Qt::Key_Home, 0 } };
    for (const auto &[key, row] : listKeys) {
        press(key);
        QCOMPARE(ui.list->selectedItems(), QList<QListWidgetItem *> { ui.list->item(row) });
        QCOMPARE(ui.timer->interval(), (row + 1) * 100);
    }

    ui.stop->setFocus();
    press(Qt::Key_Space);
    QVERIFY(!ui.timer->isActive());
    QCOMPARE(ui.input->text(), QString());
}

void TestOstrevan::layoutHoldsAtTheScreensScale()
{
    // Runs with the rest at 100 %, and again on its own at 150 % and 200 % (QT_SCALE_FACTOR).
    const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
        ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
        : 1.0;
    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.devicePixelRatioF(), scale);

    const auto fits = [](const QWidget *widget, const QString &text, const QRect &room) {
        const QSize needed = QFontMetrics(widget->font()).boundingRect(text).size();
        return needed.width() <= room.width() && needed.height() <= room.height();
    };
    for (const QLabel *label : window.findChildren<QLabel *>())
        QVERIFY2(fits(label, label->text(), label->contentsRect()), qPrintable(label->text()));
    for (const QPushButton *button : { ui.start, ui.stop }) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect room
            = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        QVERIFY2(fits(button, button->text(), room), qPrintable(button->text()));
    }
    const int frame = ui.input->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    for (const QWidget *box : std::initializer_list<const QWidget *> { ui.input, ui.output })
        QVERIFY(QFontMetrics(box->font()).height() <= box->height() - 2 * frame);
    for (int row = 0; row < ui.list->count(); ++row) {
        const QListWidgetItem *item = ui.list->item(row);
        QVERIFY2(
            fits(ui.list, item->text(), ui.list->visualItemRect(item)), qPrintable(item->text()));
    }

    // The icon is drawn at the screen's own density, not blown up from the 32 x 32 picture.
    const QPixmap icon = window.windowIcon().pixmap(QSize(32, 32), scale);
    QCOMPARE(icon.size(), QSize(32, 32) * scale);
    QCOMPARE(icon.deviceIndependentSize(), QSizeF(32, 32));
}

void TestOstrevan::typingStopsAtTheLimit()
{
    OPEN_WINDOW(window, ui);

    ui.input->clear();
    const QString cyrillic = u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯабвгд"_s;
    QCOMPARE(cyrillic.size(), 35);
    WindowDriver::type(ui.input, cyrillic);
    QCOMPARE(ui.input->text(), cyrillic);

    QSignalSpy rejected(ui.input, &QLineEdit::inputRejected);
    WindowDriver::type(ui.input, u"е"_s);
    QCOMPARE(ui.input->text(), cyrillic);
    QCOMPARE(rejected.count(), 1);

    // A combining accent joins the last letter and so adds no character.
    WindowDriver::type(ui.input, u"\u0301"_s);
    QCOMPARE(ui.input->text(), cyrillic + u"\u0301"_s);
}

void TestOstrevan::aFullInputRefusesWithTheBell_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("bells");

    const QString full = u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯабвгд"_s;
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
    QTest::newRow("a paste with a line break of which part fits rings")
        << full.left(33) << QString() << u"x\r\nyz"_s << (full.left(33) + u"x "_s) << 1;
}

// The bell rings once for each refused edit, and never for one that was taken.
void TestOstrevan::aFullInputRefusesWithTheBell()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(int, bells);

    OPEN_WINDOW(window, ui);
    auto *bell = window.findChild<Bell *>();
    QVERIFY(bell);
    ui.input->setText(before);
    QSignalSpy rang(bell, &Bell::rang);
    if (!typed.isEmpty()) {
        WindowDriver::commit(ui.input, typed);
    } else {
        QApplication::clipboard()->setText(pasted);
        QTest::keySequence(ui.input, QKeySequence::Paste);
    }
    QCOMPARE(ui.input->text(), after);
    QCOMPARE(rang.count(), bells);
}

void TestOstrevan::paste_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");
    // In UTF-16 code units, as the box counts its cursor: right after what was pasted.
    QTest::addColumn<int>("cursorAfter");

    const QString thirty = u"abcdefghijklmnopqrstuvwxyz0123"_s;
    const QString toned = u"\U0001F44D\U0001F3FD"_s;
    QTest::newRow("what fits of a long paste is kept")
        << thirty << 30 << u"ВХОДЯЩИ ДАННИ"_s << (thirty + u"ВХОДЯ"_s) << 35;
    QTest::newRow("a paste in the middle keeps the text after it")
        << thirty << 3 << u"123456789"_s << (u"abc"_s + u"12345"_s + thirty.mid(3)) << 8;
    QTest::newRow("an emoji is never cut from its modifier")
        << thirty.left(33 - 30 + 30) << 30 << (toned + toned + toned + toned + toned + toned)
        << (thirty + toned + toned + toned + toned + toned) << 50;
    const QString grinning = u"\U0001F600"_s;
    const QString flag = u"\U0001F1E7\U0001F1EC"_s;
    QTest::newRow("a flag right after an emoji is never cut in half")
        << (thirty + u"ab"_s + grinning) << 34 << (flag + flag + flag)
        << (thirty + u"ab"_s + grinning + flag + flag) << 42;
    QTest::newRow("an emoji after a Devanagari letter is never cut in half")
        << (thirty + u"abc\u0915"_s) << 34 << (grinning + grinning)
        << (thirty + u"abc\u0915"_s + grinning) << 36;
    QTest::newRow("a paste that cannot fit changes nothing")
        << (thirty + u"45678"_s) << 35 << u"z"_s << (thirty + u"45678"_s) << 35;
    QTest::newRow("line breaks and tabs become spaces")
        << u"ab"_s << 1 << u"1\r\n2\n3\t4\r5"_s << u"a1 2 3 4 5b"_s << 10;
    QTest::newRow("each CR LF becomes one space, and the cursor follows")
        << u"ab"_s << 1 << u"1\r\n2\r\n3"_s << u"a1 2 3b"_s << 6;
}

void TestOstrevan::paste()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);

    OPEN_WINDOW(window, ui);
    ui.input->setText(before);
    ui.input->setCursorPosition(cursor);
    QApplication::clipboard()->setText(clipboard);
    QTest::keySequence(ui.input, QKeySequence::Paste);
    QCOMPARE(ui.input->text(), after);
    QCOMPARE(ui.input->cursorPosition(), cursorAfter);
}

void TestOstrevan::outputBoxIsNotEditable()
{
    OPEN_WINDOW(window, ui);
    ui.output->setText(u"45"_s);
    QTest::keyClicks(ui.output, u"xyz"_s);
    QTest::keyClick(ui.output, Qt::Key_Backspace);
    QCOMPARE(ui.output->text(), u"45"_s);
    QCOMPARE(ui.output->focusPolicy(), Qt::StrongFocus);
    ui.output->selectAll();
    QCOMPARE(ui.output->selectedText(), u"45"_s);
}

void TestOstrevan::startAnimatesTheDefaultInput()
{
    OPEN_WINDOW(window, ui);

    QTest::mouseClick(ui.start, Qt::LeftButton);
    QVERIFY(ui.timer->isActive());
    QCOMPARE(ui.output->text(), QString());
    QCOMPARE(ticks(window, ui, 6), defaultCycle + QStringList { u"45"_s });
}

void TestOstrevan::choosingASpeedKeepsTheStep()
{
    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(ui.start, Qt::LeftButton);
    QCOMPARE(ticks(window, ui, 2), defaultCycle.first(2));

    ui.clickSpeed(8);
    QCOMPARE(ui.timer->interval(), 900);
    QVERIFY(ui.timer->isActive());
    QCOMPARE(ticks(window, ui, 1), QStringList { defaultCycle.at(2) });

    ui.list->setFocus();
    QTest::keyClick(ui.list, Qt::Key_Up);
    QCOMPARE(ui.list->currentRow(), 7);
    QCOMPARE(ui.timer->interval(), 800);
    QTest::keyClick(ui.list, Qt::Key_Home);
    QCOMPARE(ui.timer->interval(), 100);
    QCOMPARE(ticks(window, ui, 1), QStringList { defaultCycle.at(3) });
}

void TestOstrevan::editingRestartsFromTheNewCentre()
{
    OPEN_WINDOW(window, ui);

    QTest::mouseClick(ui.start, Qt::LeftButton);
    ticks(window, ui, 3);
    ui.input->end(false);
    WindowDriver::type(ui.input, u"Ж"_s);
    QCOMPARE(ticks(window, ui, 2), (QStringList { u"5"_s, u"456"_s }));

    ui.input->selectAll();
    QTest::keyClick(ui.input, Qt::Key_Delete);
    QCOMPARE(ui.input->text(), QString());
    QCOMPARE(ticks(window, ui, 3), (QStringList { QString(), QString(), QString() }));
    QVERIFY(ui.timer->isActive());

    WindowDriver::type(ui.input, u"Скорост"_s);
    QCOMPARE(
        ticks(window, ui, 5), (QStringList { u"р"_s, u"оро"_s, u"корос"_s, u"Скорост"_s, u"р"_s }));
}

void TestOstrevan::stopEmptiesBothBoxesAndHaltsTheTicks()
{
    OPEN_WINDOW(window, ui);

    QTest::mouseClick(ui.start, Qt::LeftButton);
    ticks(window, ui, 2);
    QList<bool> runningWhileEmptied;
    const auto noteRunning
        = [&runningWhileEmptied, &ui] { runningWhileEmptied << ui.timer->isActive(); };
    connect(ui.input, &QLineEdit::textChanged, this, noteRunning);
    connect(ui.output, &OutputBox::textChanged, this, noteRunning);
    QTest::mouseClick(ui.stop, Qt::LeftButton);
    QCOMPARE(runningWhileEmptied, (QList<bool> { false, false }));
    QVERIFY(!ui.timer->isActive());
    QCOMPARE(ui.input->text(), QString());
    QCOMPARE(ui.output->text(), QString());
    // Emptying the input re-measured it at once, inside Stop, and kept the last centre.
    QCOMPARE(window.animator().state(), (ExcerptState { 0, 5, true, 2 }));
    QCOMPARE(ticks(window, ui, 2), (QStringList { QString(), QString() }));

    WindowDriver::type(ui.input, u"абвг"_s);
    QCOMPARE(ticks(window, ui, 1), QStringList { QString() });
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QVERIFY(ui.timer->isActive());
    QCOMPARE(ticks(window, ui, 3), (QStringList { u"бв"_s, u"абвг"_s, u"бв"_s }));
}

void TestOstrevan::startTwiceRestartsTheCycle()
{
    OPEN_WINDOW(window, ui);

    QTest::mouseClick(ui.start, Qt::LeftButton);
    ticks(window, ui, 3);
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QVERIFY(ui.timer->isActive());
    QCOMPARE(ui.output->text(), defaultCycle.at(2));
    QCOMPARE(ticks(window, ui, 1), QStringList { defaultCycle.first() });
}

void TestOstrevan::writingTheOutputMeasuresNothing()
{
    OPEN_WINDOW(window, ui);

    QTest::mouseClick(ui.start, Qt::LeftButton);
    ticks(window, ui, 2);
    const ExcerptState before = window.animator().state();
    ui.output->setText(u"abc"_s);
    window.Text2_Change(1);
    QCOMPARE(window.animator().state(), before);
    QCOMPARE(ticks(window, ui, 1), QStringList { defaultCycle.at(2) });
}

void TestOstrevan::unmeasuredTicksShowNothingUntilATextIsTyped()
{
    OPEN_WINDOW(window, ui);

    QTest::mouseClick(ui.stop, Qt::LeftButton);
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QVERIFY(ui.timer->isActive());
    QCOMPARE(ticks(window, ui, 3), (QStringList { QString(), QString(), QString() }));
    QCOMPARE(window.animator().state().centrePos, qint16(0));

    QTest::keyClicks(ui.input, u"abc"_s);
    QCOMPARE(ticks(window, ui, 3), (QStringList { u"b"_s, u"abc"_s, u"b"_s }));
}

void TestOstrevan::rightToLeftMessageIsCutInLogicalOrderAndCentred()
{
    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // "Peace to you", pointed: eight characters, some of them a letter with its vowel marks.
    const QString message = u"שָׁלוֹם לָכֶם"_s;
    ui.input->clear();
    WindowDriver::type(ui.input, message);
    QCOMPARE(ui.input->text(), message);
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QCOMPARE(window.animator().state(), (ExcerptState { 8, 4, true, 0 }));

    // The box places its text when it paints.
    const auto cursorX = [&ui](int position) {
        ui.output->setCursorPosition(position);
        ui.output->repaint();
        return ui.output->inputMethodQuery(Qt::ImCursorRectangle).toRectF().center().x();
    };
    const QStringList cycle { u"ם "_s, u"וֹם לָ"_s, u"לוֹם לָכֶ"_s, message, u"ם "_s };
    for (const QString &excerpt : cycle) {
        window.Timer1_Timer();
        QCOMPARE(ui.output->text(), excerpt);
        QCOMPARE(ui.output->alignment(), Qt::AlignCenter);

        QTextLayout layout(excerpt, ui.output->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns())
            QVERIFY2(!run.glyphIndexes().contains(0), qPrintable(excerpt));

        // Read from right to left, the excerpt starts at its right edge and ends at its left
        // one, and the two lie evenly about the middle of the box.
        const qreal start = cursorX(0);
        const qreal end = cursorX(excerpt.size());
        QVERIFY2(start > end, qPrintable(excerpt));
        QVERIFY2(qAbs(start + end - ui.output->width()) <= 2, qPrintable(excerpt));
    }
}

void TestOstrevan::realTimerTicksWhileRunningOnly()
{
    OPEN_WINDOW(window, ui);

    QSignalSpy ticked(ui.timer, &QTimer::timeout);
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QVERIFY(ticked.wait(2000));
    QTRY_COMPARE(ui.output->text(), u"3456"_s);

    QTest::mouseClick(ui.stop, Qt::LeftButton);
    ticked.clear();
    QVERIFY(!ticked.wait(300));
    QCOMPARE(ui.output->text(), QString());
}

void TestOstrevan::closingWhileRunningEndsTheProgram()
{
    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(ui.start, Qt::LeftButton);

    QTimer::singleShot(250, &window, &QWidget::close);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window.isVisible());
}

// The output box overlaps a label and a button by a pixel each; a tick must not repaint them,
// nor the window behind the box.
void TestOstrevan::aTickRepaintsTheOutputBoxAlone()
{
    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Command1_Click(0);
    QCoreApplication::processEvents();

    const PaintLog log(&window);
    window.Timer1_Timer();
    QCOMPARE(ui.output->text(), u"45"_s);
    QTRY_VERIFY(log.painted.contains(ui.output->objectName()));
    QCOMPARE(log.painted, QStringList { ui.output->objectName() });
}

void TestOstrevan::outputShowsEveryExcerptCentred_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("widerThanTheBox");

    QTest::newRow("a wide Cyrillic slogan")
        << u"ГОЛЯМА ЛЯТНА РАЗПРОДАЖБА ДО -50%!!"_s << Qt::LeftToRight << true;
    QTest::newRow("thirty-five Cyrillic capitals")
        << u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯАБВГД"_s << Qt::LeftToRight << true;
    QTest::newRow("a Hebrew message with Latin inside")
        << u"קנו Qt עכשיו"_s << Qt::RightToLeft << false;
    QTest::newRow("a Latin message with Hebrew inside")
        << u"Buy קנו today"_s << Qt::LeftToRight << false;
}

// Each excerpt is laid out as one line in the direction of the whole message, its first strong
// letter, and the middle of that line lies on the middle of the box: a wide excerpt loses as
// much at its start as at its end.
void TestOstrevan::outputShowsEveryExcerptCentred()
{
    QFETCH(QString, message);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, widerThanTheBox);

    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ui.input->clear();
    WindowDriver::type(ui.input, message);
    QCOMPARE(ui.input->text(), message);
    QTest::mouseClick(ui.start, Qt::LeftButton);

    const int frame = ui.output->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QRect inside = ui.output->rect().adjusted(frame, frame, -frame, -frame);
    const qreal middle = ui.output->width() / 2.0;
    qreal widest = 0;
    for (int tick = 0; tick < window.animator().state().centrePos; ++tick) {
        window.Timer1_Timer();
        const QString excerpt = ui.output->text();

        QTextOption option;
        option.setTextDirection(direction);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        QTextLayout expected(excerpt, ui.output->font());
        expected.setTextOption(option);
        expected.beginLayout();
        const QTextLine line = expected.createLine();
        expected.endLayout();
        widest = std::max(widest, line.naturalTextWidth());

        const qreal left = middle - line.naturalTextWidth() / 2;
        for (int position = 0; position <= excerpt.size(); ++position) {
            if (!expected.isValidCursorPosition(position))
                continue;
            const qreal x = cursorX(ui.output, position);
            QVERIFY2(qAbs(x - (left + line.cursorToX(position))) <= 1,
                qPrintable(u"\"%1\", position %2: at %3 instead of %4"_s.arg(excerpt)
                               .arg(position)
                               .arg(x)
                               .arg(left + line.cursorToX(position))));
        }

        // The ink agrees: centred, or cut at both edges alike.
        const QImage painted = ui.output->grab(inside).toImage();
        const auto [first, last] = inkColumns(painted);
        if (line.naturalTextWidth() > inside.width()) {
            QVERIFY2(first <= 1 && last >= painted.width() - 2, qPrintable(excerpt));
        } else {
            QVERIFY2(first <= last, qPrintable(excerpt));
            QVERIFY2(qAbs(first - (painted.width() - 1 - last)) <= 4,
                qPrintable(
                    u"\"%1\": ink from %2 to %3 of %4"_s.arg(excerpt).arg(first).arg(last).arg(
                        painted.width())));
        }
    }
    QCOMPARE(ui.output->text(), message);
    QCOMPARE(widest > inside.width(), widerThanTheBox);
}

// The box finds a position where it has drawn it: a double click on the middle of the widest
// excerpt selects the word drawn there.
void TestOstrevan::selectingInTheOutputFollowsWhatItShows()
{
    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ui.input->clear();
    WindowDriver::type(ui.input, u"ГОЛЯМА ЛЯТНА РАЗПРОДАЖБА ДО -50%!!"_s);
    window.Command1_Click(0);
    while (ui.output->text() != ui.input->text())
        window.Timer1_Timer();

    QTest::mouseDClick(ui.output, Qt::LeftButton, {}, ui.output->rect().center());
    QCOMPARE(ui.output->selectedText().trimmed(), u"РАЗПРОДАЖБА"_s);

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
void TestOstrevan::stopCanBeUndone()
{
    OPEN_WINDOW(window, ui);

    ui.input->clear();
    WindowDriver::type(ui.input, u"Скорост"_s);
    QTest::mouseClick(ui.start, Qt::LeftButton);
    ticks(window, ui, 2);

    QStringList seenInsideStop;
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
    QCOMPARE(window.animator().state(), (ExcerptState { 7, 4, false, 0 }));
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QCOMPARE(ticks(window, ui, 2), (QStringList { u"р"_s, u"оро"_s }));
}

void TestOstrevan::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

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
void TestOstrevan::enterPressesTheFocusedButton()
{
    QFETCH(QString, name);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *button = window.findChild<QPushButton *>(name);
    QVERIFY(button);
    button->setFocus(Qt::TabFocusReason);
    QVERIFY(button->hasFocus());
    QSignalSpy startClicks(ui.start, &QPushButton::clicked);
    QSignalSpy stopClicks(ui.stop, &QPushButton::clicked);
    QSignalSpy &clicks = button == ui.start ? startClicks : stopClicks;

    const QString text = key == Qt::Key_Space ? u" "_s : u"\r"_s;
    QWindow *handle = window.windowHandle();
    QTest::simulateEvent(handle, true, key, modifiers, text, false);
    QVERIFY(button->isDown());
    for (int repeat = 0; repeat < 3; ++repeat) {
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
        QCOMPARE(ui.input->text(), u"0123456789"_s);
    } else {
        QVERIFY(!ui.timer->isActive());
        QCOMPARE(ui.input->text(), QString());
    }
    QVERIFY(button->hasFocus());
}

void TestOstrevan::enterLeavesTheOtherControlsAlone_data()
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

// Elsewhere, but in the input, the keys do what they did: the output box ends its line, the list
// activates its speed, and no button is pressed.
void TestOstrevan::enterLeavesTheOtherControlsAlone()
{
    QFETCH(QString, name);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *control = window.findChild<QWidget *>(name);
    QVERIFY(control);
    control->setFocus(Qt::TabFocusReason);
    QVERIFY(control->hasFocus());
    QSignalSpy startClicks(ui.start, &QPushButton::clicked);
    QSignalSpy stopClicks(ui.stop, &QPushButton::clicked);
    QSignalSpy outputLines(ui.output, &OutputBox::returnPressed);
    QSignalSpy activated(ui.list, &QListWidget::activated);
    const QString assignment = ui.assignment->toPlainText();

    QTest::keyClick(window.windowHandle(), key, modifiers);
    QCOMPARE(startClicks.count() + stopClicks.count(), 0);
    QVERIFY(!ui.timer->isActive());
    QCOMPARE(ui.input->text(), u"0123456789"_s);
    QCOMPARE(ui.list->currentRow(), 0);
    QCOMPARE(ui.assignment->toPlainText(), assignment);
    QCOMPARE(outputLines.count(), control == ui.output ? 1 : 0);
    QCOMPARE(activated.count(), control == ui.list ? 1 : 0);
    QVERIFY(control->hasFocus());
}

void TestOstrevan::enterInTheInputPressesStart_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("message");
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers() << u"Скорост"_s;
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << u"Скорост"_s;
    QTest::newRow("Return in an emptied input")
        << Qt::Key_Return << Qt::KeyboardModifiers() << QString();
}

// Start is the window's default button: Return and Enter in the input press it once, through the
// window system as a keyboard delivers them, and the focus stays in the input.
void TestOstrevan::enterInTheInputPressesStart()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, message);

    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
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

enum class MenuTheme { DarkDesktop, DarkForMenus, DarkWhileTheMenuIsOpen };

void TestOstrevan::contextMenusAreLight_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<MenuTheme>("theme");

    const std::pair<const char *, QString> controls[] { { "input box", u"Text2(0)"_s },
        { "output box", u"Text2(1)"_s }, { "assignment box", u"Text1(0)"_s },
        { "assignment's scroll bar", u"scroll bar"_s } };
    for (const auto &[what, name] : controls)
        QTest::addRow("the %s on a dark desktop", what) << name << MenuTheme::DarkDesktop;
    QTest::newRow("the input box with a dark palette for menus")
        << u"Text2(0)"_s << MenuTheme::DarkForMenus;
    QTest::newRow("the input box, the desktop turning dark while its menu is open")
        << u"Text2(0)"_s << MenuTheme::DarkWhileTheMenuIsOpen;
}

// A right click opens the menu that the toolkit makes for the control; it comes up in the
// window's light colours and style whatever the desktop's, its text and its highlighted item
// readable.
void TestOstrevan::contextMenusAreLight()
{
    QFETCH(QString, name);
    QFETCH(MenuTheme, theme);

    const QPalette menuPalette = QApplication::palette("QMenu");
    const auto restoreMenuPalette
        = qScopeGuard([&] { QApplication::setPalette(menuPalette, "QMenu"); });
    if (theme == MenuTheme::DarkDesktop)
        QApplication::setPalette(darkPalette());
    if (theme == MenuTheme::DarkForMenus)
        QApplication::setPalette(darkPalette(), "QMenu");

    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *control = name == u"scroll bar"_s ? ui.assignment->verticalScrollBar()
                                               : window.findChild<QWidget *>(name);
    QVERIFY(control);
    // Something to copy in every box.
    window.Command1_Click(0);
    window.Timer1_Timer();
    QCOMPARE(ui.output->text(), u"45"_s);
    // Where the click lands: a text area's view, not its frame.
    QWidget *clicked = control == ui.assignment ? ui.assignment->viewport() : control;
    QVERIFY(!QApplication::activePopupWidget());

    // Inspected once it is open, from within the loop of a menu that runs its own.
    bool inspected = false;
    QTimer whenOpen;
    whenOpen.setInterval(0);
    connect(&whenOpen, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        whenOpen.stop();
        inspected = true;
        const auto closeMenu = qScopeGuard([menu] { menu->close(); });
        QVERIFY(!menu->actions().isEmpty());
        if (theme == MenuTheme::DarkWhileTheMenuIsOpen)
            QApplication::setPalette(darkPalette());

        // The palette and the style of the controls, every colour of them.
        QCOMPARE(menu->style(), control->style());
        const QPalette light = ui.input->palette();
        for (const QPalette::ColorGroup group :
            { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto colorRole = static_cast<QPalette::ColorRole>(role);
                QVERIFY2(menu->palette().color(group, colorRole) == light.color(group, colorRole),
                    qPrintable(u"group %1, role %2: %3 instead of %4"_s.arg(group).arg(role).arg(
                        menu->palette().color(group, colorRole).name(QColor::HexArgb),
                        light.color(group, colorRole).name(QColor::HexArgb))));
            }
        }

        // As painted: light, with dark text at 4.5 : 1 or more, and so is the highlighted item.
        const QImage shot = menu->grab().toImage();
        const QColor background = dominantColour(shot);
        QVERIFY2(luminance(background) > 0.5, qPrintable(background.name()));
        QVERIFY2(contrast(background, light.color(QPalette::WindowText)) >= 4.5,
            qPrintable(background.name()));
        QVERIFY2(inkContrast(shot) >= 4.5, qPrintable(u"%1 : 1"_s.arg(inkContrast(shot))));

        QAction *first = nullptr;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled()) {
                first = action;
                break;
            }
        }
        QVERIFY(first);
        menu->setActiveAction(first);
        const QImage item = menu->grab(menu->actionGeometry(first)).toImage();
        QCOMPARE(dominantColour(item), light.color(QPalette::Highlight));
        QVERIFY2(inkContrast(item) >= 4.5, qPrintable(u"%1 : 1"_s.arg(inkContrast(item))));
    });
    whenOpen.start();
    if (QGuiApplication::platformName() == u"offscreen"_s) {
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
    }
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {},
        clicked->mapTo(&window, clicked->rect().center()));
    QTRY_VERIFY(inspected);
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void TestOstrevan::shiftF10OpensEitherBoxsMenu_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("the input box") << u"Text2(0)"_s;
    QTest::newRow("the output box") << u"Text2(1)"_s;
}

// Shift+F10, typed into the window, opens the focused box's own menu, as the Menu key does.
void TestOstrevan::shiftF10OpensEitherBoxsMenu()
{
    QFETCH(QString, name);

    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *box = window.findChild<QWidget *>(name);
    QVERIFY(box);
    box->setFocus(Qt::TabFocusReason);
    QVERIFY(box->hasFocus());
    QVERIFY(!QApplication::activePopupWidget());

    if (QGuiApplication::platformName() == u"offscreen"_s) {
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
    }
    QTest::keyClick(window.windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    const auto closeMenu = qScopeGuard([menu] { menu->close(); });
    QCOMPARE(menu->parentWidget(), box);
    QVERIFY(!menu->actions().isEmpty());
    // In the window's style and colours, as when a right click opens it.
    QCOMPARE(menu->style(), box->style());
    QCOMPARE(menu->palette().color(QPalette::Window), box->palette().color(QPalette::Window));
    QCOMPARE(ui.input->text(), u"0123456789"_s);
}

void TestOstrevan::everyScriptShows_data()
{
    QTest::addColumn<QFontDatabase::WritingSystem>("script");
    QTest::addColumn<QString>("message");

    // "Hello, world" or "peace", in scripts that the window's own font lacks and fonts-noto-core,
    // which the package suggests and the tests install, covers.
    QTest::newRow("Thai") << QFontDatabase::Thai << u"สวัสดีชาวโลก"_s;
    QTest::newRow("Devanagari") << QFontDatabase::Devanagari << u"नमस्ते दुनिया"_s;
    QTest::newRow("Bengali") << QFontDatabase::Bengali << u"হ্যালো বিশ্ব"_s;
    QTest::newRow("Tamil") << QFontDatabase::Tamil << u"வணக்கம் உலகம்"_s;
    QTest::newRow("Arabic") << QFontDatabase::Arabic << u"مرحبا بالعالم"_s;
    QTest::newRow("Armenian") << QFontDatabase::Armenian << u"Բարեւ աշխարհ"_s;
    QTest::newRow("Georgian") << QFontDatabase::Georgian << u"გამარჯობა მსოფლიო"_s;
    QTest::newRow("Sinhala") << QFontDatabase::Sinhala << u"ආයුබෝවන් ලෝකය"_s;
    QTest::newRow("Lao") << QFontDatabase::Lao << u"ສະບາຍດີ"_s;
    QTest::newRow("Khmer") << QFontDatabase::Khmer << u"សួស្តីពិភពលោក"_s;
}

// Typed into the input and animated to its end, a message in any of these scripts is drawn with
// real glyphs in both boxes: no empty boxes, no blank.
void TestOstrevan::everyScriptShows()
{
    QFETCH(QFontDatabase::WritingSystem, script);
    QFETCH(QString, message);

    // Without any font for the script the toolkit draws empty boxes, and Qt 6.4 crashes when
    // asked for their glyphs.
    QVERIFY2(!QFontDatabase::families(script).isEmpty(),
        "no font for the script is installed: fonts-noto-core has one");
    // Qt 6.4 warns of every font it tries first for a script that needs shaping, once for each;
    // the test is about the one it ends with.
    static QtMessageHandler forward = nullptr;
    forward = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (!text.contains(u"OpenType support missing for"_s))
                forward(type, context, text);
        });
    const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(forward); });

    OPEN_WINDOW(window, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ui.input->clear();
    WindowDriver::type(ui.input, message);
    QCOMPARE(ui.input->text(), message);
    window.Command1_Click(0);
    for (int tick = 0; tick < 40 && ui.output->text() != message; ++tick)
        window.Timer1_Timer();
    QCOMPARE(ui.output->text(), message);

    for (QWidget *box : std::initializer_list<QWidget *> { ui.input, ui.output }) {
        QTextLayout layout(message, box->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        // A letter that no font has is glyph 0, or drawn as an empty box by no font at all.
        for (const QGlyphRun &run : runs)
            QVERIFY2(run.rawFont().isValid() && !run.glyphIndexes().contains(0),
                qPrintable(u"%1: no glyph for a letter of %2"_s.arg(box->objectName(), message)));
        const auto [first, last]
            = inkColumns(box->grab(box->rect().adjusted(3, 3, -3, -3)).toImage());
        QVERIFY2(last - first > box->width() / 8,
            qPrintable(u"%1: ink from %2 to %3"_s.arg(box->objectName()).arg(first).arg(last)));
    }
}

QTEST_MAIN(TestOstrevan)
#include "tst_ostrevan.moc"
