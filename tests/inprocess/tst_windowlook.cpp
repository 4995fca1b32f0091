/*
 * Checks how the program's window looks by opening a real one in each test and comparing
 * properties, and in places painted pixels, with fixed values. The data functions supply rows of
 * control names, colours, themes or messages, and the function of the same name runs once per row.
 * Tests that need the animation press Start and call the timer's slot themselves, so a tick comes
 * when the test wants it. Palettes belong to the application and outlive a window: the first
 * palette is saved before the tests, and cleanup() puts it back after each of them.
 */
#include "openwindow.h"
#include "ostrevan.h"
#include "toolkittranslation.h"
#include "utf8locale.h"
#include "windowdriver.h"
#include "windowpictures.h"

#include <QAccessible>
#include <QApplication>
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
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The object names of the widgets that paint while it watches, in the order they paint.
class PaintLog : public QObject {
public:
    // Watches the window and the descendants it has at this moment; a widget made later goes
    // unrecorded. The window is also the parent, so a log on the stack must be declared after the
    // window in order to be destroyed before it.
    explicit PaintLog(QWidget *window) : QObject(window)
    {
        // findChildren() leaves out the window itself, which needs its own filter if a repaint of
        // the background is to be noticed.
        window->installEventFilter(this);
        for (QWidget *child : window->findChildren<QWidget *>())
            child->installEventFilter(this);
    }

    // A widget without an object name leaves an empty string here, so its paint still shows up
    // when the whole list is compared.
    QStringList painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter runs before the widget handles the event, so the name is noted as painting
        // begins, once per paint event.
        if (event->type() == QEvent::Paint)
            painted << watched->objectName();
        // False passes the event on. True would swallow it, and the watched widgets would stop
        // painting and reacting.
        return false;
    }
};

// When the dark palette arrives, and by which route: for the application before the window is
// made, for separate widget classes, or for the application after the window is made.
enum class DarkTheme { None, BeforeTheWindow, ForEachKindOfControl, WhileTheWindowIsOpen };

// Shared by the test that darkens these classes and by cleanup(), which restores them. A class
// darkened outside this list would stay dark for the tests that follow.
const QList<QByteArray> controlClasses { "QLabel", "QLineEdit", "QPushButton", "QListWidget",
    "QAbstractItemView", "QPlainTextEdit", "QScrollBar", "QWidget" };

// One string for each paragraph of the assignment box. The spaces at the ends of lines are part of
// the text, and the comparison counts them.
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

// How the window looks: its controls' places, texts, fonts and colours under any desktop theme,
// at any scale, its focus marks and menus, and what its output box paints at each tick.
class TestWindowLook : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    // QtTest calls initTestCase() once before the tests, cleanup() after each test function or
    // data row, and a _data() function before the function it feeds.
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
    void layoutHoldsAtTheScreensScale();
    void aTickRepaintsTheOutputBoxAlone();
    void outputShowsEveryExcerptCentred_data();
    void outputShowsEveryExcerptCentred();
    void contextMenusAreLight_data();
    void contextMenusAreLight();
    void everyScriptShows_data();
    void everyScriptShows();

private:
    // The application's palette as it was before any test changed it; cleanup() returns to it.
    QPalette desktopPalette;
    // Set by the test that gives palettes to single classes, so that cleanup() touches them just
    // after such a row.
    bool classPalettesSet = false;
};

void TestWindowLook::initTestCase()
{
    // As the program does at its start.
    QVERIFY(installToolkitTranslation(*QCoreApplication::instance()));
    // Has to be read here, before the first test can set a dark palette, or cleanup() would
    // restore the wrong colours.
    desktopPalette = QApplication::palette();
}

// The palettes are restored here and not at the end of the tests because a failed QVERIFY or
// QCOMPARE returns from the test at once, while QtTest calls cleanup() all the same.
void TestWindowLook::cleanup()
{
    // Reads the flag and clears it in one step, so the next row starts with it false.
    if (std::exchange(classPalettesSet, false)) {
        for (const QByteArray &className : controlClasses)
            QApplication::setPalette(desktopPalette, className.constData());
    }
    QApplication::setPalette(desktopPalette);
}

void TestWindowLook::window()
{
    // The macro declares both names used below: the window, and ui with pointers to its controls.
    OPEN_WINDOW(window, ui);

    QCOMPARE(window.objectName(), u"Ostrevan"_s);
    QVERIFY(window.windowTitle().endsWith(u" Ostrevan"_s));
    QVERIFY(window.windowTitle().startsWith(u"www."_s));
    QCOMPARE(window.size(), QSize(461, 341));
    // Equal minimum and maximum sizes are what stops the user from resizing the window.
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
    // The colour in the palette is not enough: without automatic filling, the widget need not
    // paint its background with it.
    QVERIFY(window.autoFillBackground());
    QCOMPARE(window.palette().color(QPalette::Window), QColor(192, 192, 255));
    // The window wears a proxy around Fusion, so its own style object has to be unwrapped before
    // the name can be compared. The desktop's style must not show through.
    const auto *style = qobject_cast<const QProxyStyle *>(window.style());
    QVERIFY(style);
    QCOMPARE(style->baseStyle()->name(), u"fusion"_s);

    QCOMPARE(ui.input->text(), u"0123456789"_s);
    QCOMPARE(ui.output->text(), QString());
    QCOMPARE(ui.list->currentRow(), 0);
    // The current row and the selection are separate things in Qt: a list can have a current row
    // with nothing selected, so both are checked.
    QCOMPARE(ui.list->selectedItems(), QList<QListWidgetItem *> { ui.list->item(0) });
    QVERIFY(!ui.timer->isActive());
    // The interval in milliseconds matches the first row of the speed list, \"100\".
    QCOMPARE(ui.timer->interval(), 100);
    QCOMPARE(ui.timer->timerType(), Qt::PreciseTimer);
    // The boxes' first texts raise no change: nothing has been measured.
    QCOMPARE(window.animator().state(), ExcerptState {});
}

// Places are in the window's coordinates. The text column counts for labels, input, output and
// buttons; the list and the two text areas have an empty one that controls() does not read.
void TestWindowLook::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    QTest::newRow("title label") << u"Label1(0)"_s << QRect(64, 0, 305, 25) << u"Ostrevan"_s;
    QTest::newRow("input label") << u"Label1(1)"_s << QRect(8, 32, 57, 25) << u"Вход:"_s;
    // The box covers columns 64 to 368, since 64 + 305 - 1 = 368. It therefore shares column 64
    // with its label, which ends at 8 + 57 - 1, and column 368 with the button, which starts
    // there.
    QTest::newRow("input box") << u"Text2(0)"_s << QRect(64, 32, 305, 27) << u"0123456789"_s;
    QTest::newRow("Start button") << u"Command1(0)"_s << QRect(368, 32, 89, 25) << u"Започни"_s;
    QTest::newRow("output label") << u"Label1(2)"_s << QRect(8, 80, 57, 25) << u"Изход:"_s;
    QTest::newRow("output box") << u"Text2(1)"_s << QRect(64, 80, 305, 27) << QString();
    QTest::newRow("Stop button") << u"Command1(1)"_s << QRect(368, 80, 89, 25) << u"Спри"_s;
    QTest::newRow("speed label") << u"Label1(3)"_s << QRect(176, 120, 89, 25) << u"Скорост"_s;
    QTest::newRow("speed list") << u"List1"_s << QRect(176, 144, 89, 61) << QString();
    // Ends at 8 + 449 = 457 and 216 + 121 = 337, which leaves 4 pixels to the right and below in a
    // window of 461 x 341.
    QTest::newRow("assignment box") << u"Text1(0)"_s << QRect(8, 216, 449, 121) << QString();
    // Reaches beyond the window, to 473 across and 377 down, and overlaps the assignment box. It
    // stays hidden, as assignmentBox() checks.
    QTest::newRow("spare box") << u"Text1(1)"_s << QRect(24, 256, 449, 121) << QString();
}

void TestWindowLook::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    // The window is not shown here: the geometry, fonts and texts are already fixed by its
    // constructor.
    Ostrevan window;
    auto *control = window.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);

    const QFont font = control->font();
    // QFont gives back the family that was asked for, whether or not it is installed, so this
    // holds on a machine without that font.
    QCOMPARE(font.family(), u"Times New Roman"_s);
    QCOMPARE(font.pointSize(), 12);
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
    // QFontInfo names the font really used in place of the requested one. It has to cover
    // Cyrillic, or the Bulgarian texts would depend on yet another font.
    QVERIFY(
        QFontDatabase::writingSystems(QFontInfo(font).family()).contains(QFontDatabase::Cyrillic));
    // The same style object, not merely an equal one: a control with a style of its own would
    // escape what the window's proxy does.
    QCOMPARE(control->style(), window.style());

    // The kind of control decides what can be compared. The list and the text areas match no
    // branch and end here; speedList() and assignmentBox() examine their contents.
    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        // Labels stay out of the Tab order.
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else if (auto *box = qobject_cast<QLineEdit *>(control)) {
        QCOMPARE(box->text(), text);
        QCOMPARE(box->alignment(), Qt::AlignCenter);
        QVERIFY(!box->isReadOnly());
    } else if (auto *output = qobject_cast<OutputBox *>(control)) {
        // Centred and read-only by its nature: outputShowsEveryExcerptCentred and
        // outputBoxIsNotEditable show it.
        QCOMPARE(output->text(), text);
    } else if (auto *button = qobject_cast<QPushButton *>(control)) {
        QCOMPARE(button->text(), text);
    }
}

// The role says where a control keeps its face colour: a label in Window, a push button in Button.
void TestWindowLook::faces_data()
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

void TestWindowLook::faces()
{
    QFETCH(QString, name);
    QFETCH(QPalette::ColorRole, role);
    QFETCH(QColor, colour);

    Ostrevan window;
    auto *control = window.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->palette().color(role), colour);
    // A label paints its Window colour just when it fills its own background; without that the
    // window would show through, however right the palette is.
    if (role == QPalette::Window)
        QVERIFY(control->autoFillBackground());
}

void TestWindowLook::readableUnderAnyTheme_data()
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
void TestWindowLook::readableUnderAnyTheme()
{
    QFETCH(DarkTheme, theme);

    // Set before the window exists, so its constructor already meets the dark colours.
    if (theme == DarkTheme::BeforeTheWindow)
        QApplication::setPalette(darkPalette());
    if (theme == DarkTheme::ForEachKindOfControl) {
        // Raised before the first class is changed, so cleanup() undoes the palettes wherever the
        // test stops.
        classPalettesSet = true;
        for (const QByteArray &className : controlClasses)
            QApplication::setPalette(darkPalette(), className.constData());
    }
    OPEN_WINDOW(window, ui);
    // The window has been built by now, so this row tests that the palette change sent to an
    // existing window does not reach its colours.
    if (theme == DarkTheme::WhileTheWindowIsOpen)
        QApplication::setPalette(darkPalette());
    window.show();
    // Widgets in an active window paint with the Active colours, so the pictures taken further
    // down wait for activation.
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
    // Labels and the two buttons are the exceptions to the table above: a label differs in Window,
    // a button in Button, and their other roles must still match.
    const QColor labelFace(255, 192, 128);
    const std::map<QString, QColor> buttonFaces { { u"Command1(0)"_s, QColor(128, 255, 128) },
        { u"Command1(1)"_s, QColor(255, 0, 0) } };

    // The search goes down through all levels, so the toolkit's inner widgets, such as viewports
    // and scroll bars, are checked too. The window is not among its own children and is added by
    // hand.
    QList<QWidget *> widgets = window.findChildren<QWidget *>();
    widgets.prepend(&window);
    for (QWidget *widget : widgets) {
        // An inner widget may have no object name; its class name then tells which one failed.
        const QString name = widget->objectName().isEmpty()
            ? QString::fromLatin1(widget->metaObject()->className())
            : widget->objectName();
        const bool isLabel = qobject_cast<QLabel *>(widget);
        // The Disabled group is left out here; contextMenusAreLight() compares it between a menu
        // and the input box.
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

            // Pairs of text and background that this kind of widget draws with. A widget of
            // another kind keeps an empty list, and the loop below then checks nothing for it.
            QList<std::pair<QPalette::ColorRole, QPalette::ColorRole>> texts;
            if (isLabel)
                texts = { { QPalette::WindowText, QPalette::Window } };
            else if (qobject_cast<QPushButton *>(widget))
                texts = { { QPalette::ButtonText, QPalette::Button } };
            else if (qobject_cast<QLineEdit *>(widget)
                || qobject_cast<QAbstractScrollArea *>(widget))
                texts = { { QPalette::Text, QPalette::Base },
                    { QPalette::HighlightedText, QPalette::Highlight } };
            // Measured on the widget's real palette rather than on the table, so the faces that
            // replace table colours are judged with the text that lies on them.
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
    // One tick, called by hand, gives the output something to paint. The input holds ten
    // characters, so the first excerpt is the two in the middle, at indices 4 and 5: \"45\".
    window.Timer1_Timer();
    QCOMPARE(ui.output->text(), u"45"_s);
    // Pictures by name; the names serve the failure message and the three lookups at the end.
    std::map<QString, QImage> painted;
    for (QLabel *label : window.findChildren<QLabel *>())
        painted[label->objectName()] = label->grab().toImage();
    // Three pixels are cut from each side, so the border's colours do not count as text or
    // background.
    for (QPushButton *button : { ui.start, ui.stop })
        painted[button->objectName()]
            = button->grab(button->rect().adjusted(3, 3, -3, -3)).toImage();
    for (QWidget *box : std::initializer_list<QWidget *> { ui.input, ui.output })
        painted[box->objectName()] = box->grab(box->rect().adjusted(3, 3, -3, -3)).toImage();
    // The viewport alone, without the frame and the scroll bar.
    painted[u"the assignment"_s] = ui.assignment->viewport()->grab().toImage();
    // Row 0 is the selected one, so this picture shows selected text on the selection's colour.
    painted[u"the selected speed"_s]
        = ui.list->viewport()->grab(ui.list->visualItemRect(ui.list->item(0))).toImage();
    for (const auto &[name, image] : painted)
        QVERIFY2(inkContrast(image) >= 4.5,
            qPrintable(u"%1: %2 : 1"_s.arg(name).arg(inkContrast(image))));
    // Good contrast alone could come from the wrong colours. These three make sure that the
    // selection, a label and the output box were painted on the backgrounds expected of them.
    QCOMPARE(dominantColour(painted.at(u"the selected speed"_s)), light.at(QPalette::Highlight));
    QCOMPARE(dominantColour(painted.at(u"Label1(1)"_s)), labelFace);
    QCOMPARE(dominantColour(painted.at(u"Text2(1)"_s)), light.at(QPalette::Base));
}

void TestWindowLook::focusIsVisible_data()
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
void TestWindowLook::focusIsVisible()
{
    QFETCH(QString, name);

    OPEN_WINDOW(window, ui);
    auto *control = window.findChild<QWidget *>(name);
    QVERIFY(control);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The focus has to rest on some other control for the first picture. That is the output box,
    // or the input box when the output itself is under test. The cast gives both branches one
    // type.
    QWidget *elsewhere = control == ui.output ? static_cast<QWidget *>(ui.input) : ui.output;
    // The reason is the one the Tab key gives, because a control may answer keyboard focus
    // differently from a click.
    elsewhere->setFocus(Qt::TabFocusReason);
    QVERIFY(!control->hasFocus());
    // The reference picture must be taken before the focus moves to the control. Nothing else
    // changes between the two pictures, so a difference between them comes from the focus.
    const QImage without = control->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    QVERIFY(control->hasFocus());
    const QImage with = control->grab().toImage();

    int changed = 0;
    // 1 : 1 is the contrast of a colour with itself, the lowest there is.
    double strongest = 1.0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            // The count must reach half the outline of a rectangle 5 pixels inside the control:
            // width - 10 plus height - 10. For a button of 89 x 25 that is 89 + 25 - 20 = 94
            // pixels.
            ++changed;
            // Keeps the best contrast among the changed pixels. Softened edges may be fainter, so
            // the limit below applies to the strongest pixel and the count above to the number of
            // them.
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

void TestWindowLook::toolkitTextsAreBulgarian()
{
    OPEN_WINDOW(window, ui);

    // Lists the texts of a menu's entries in order, enabled or not, without the separators.
    const auto entries = [](QMenu *made) {
        // createStandardContextMenu() hands the menu to its caller, who must delete it; the
        // pointer does so once the texts are copied.
        const std::unique_ptr<QMenu> menu(made);
        QStringList shown;
        for (const QAction *action : menu->actions()) {
            // An entry may carry its shortcut after a tab, as in \"&Copy\\tCtrl+C\". Just the part
            // before the tab is kept, with the & that marks the access key.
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

void TestWindowLook::speedList()
{
    OPEN_WINDOW(window, ui);

    const QStringList speeds { u"100"_s, u"200"_s, u"300"_s, u"400"_s, u"500"_s, u"600"_s, u"700"_s,
        u"800"_s, u"900"_s };
    QCOMPARE(ui.list->count(), speeds.size());
    for (int row = 0; row < ui.list->count(); ++row) {
        QCOMPARE(ui.list->item(row)->text(), speeds.at(row));
        // An integer 0, not merely missing data: an item without a value for this role would
        // return an invalid QVariant, which is not equal to QVariant(0).
        QCOMPARE(ui.list->item(row)->data(Qt::UserRole), QVariant(0));
        // Heard with its unit, shown without.
        const QAccessibleInterface *item
            = QAccessible::queryAccessibleInterface(ui.list)->child(row);
        // Checked before use, as child() returns null when there is no such row.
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
    // Changes the selection alone: the selection model leaves the current index where it was. That
    // the current row and the timer follow is the window's own work.
    ui.list->selectionModel()->select(
        ui.list->model()->index(4, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(ui.list->currentRow(), 4);
    QCOMPARE(ui.list->selectedItems(), QList<QListWidgetItem *> { ui.list->item(4) });
    // Row 4 is the fifth speed, \"500\", and the timer takes it as milliseconds.
    QCOMPARE(ui.timer->interval(), 500);
}

void TestWindowLook::assignmentBox()
{
    OPEN_WINDOW(window, ui);

    // The document outlives no box: it belongs to the assignment box and is valid as long as the
    // window is. Its 14 lines make 15 blocks.
    const QTextDocument *document = ui.assignment->document();
    // Each line is one paragraph; the break after the last line leaves an empty one.
    QCOMPARE(document->blockCount(), assignmentLines.size() + 1);
    for (int line = 0; line < assignmentLines.size(); ++line)
        QCOMPARE(document->findBlockByNumber(line).text(), assignmentLines.at(line));
    QCOMPARE(document->lastBlock().text(), QString());

    QVERIFY(ui.assignment->isReadOnly());
    // Wrapping and the missing horizontal scroll bar belong together: without wrapping, the end of
    // a long line could not be scrolled into view.
    QCOMPARE(ui.assignment->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(ui.assignment->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(ui.assignment->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(ui.assignment->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // Read-only text usually gives up the keyboard. This flag, with the focus policy below, lets a
    // keyboard user reach the box, move through it and select.
    QVERIFY(ui.assignment->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    QCOMPARE(ui.assignment->focusPolicy(), Qt::StrongFocus);

    window.show();
    // The scroll range depends on how the text wraps at the box's real size, so it is read after
    // the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScrollBar *scrollBar = ui.assignment->verticalScrollBar();
    QVERIFY(scrollBar->maximum() > 0);
    ui.assignment->setFocus();
    // Ctrl+End goes to the end of the text, and the view has to follow it down from the top.
    QTest::keyClick(ui.assignment, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(scrollBar->value() > 0);
    QTest::keyClicks(ui.assignment, u"x"_s);
    QCOMPARE(document->blockCount(), assignmentLines.size() + 1);

    QVERIFY(ui.spare->isReadOnly());
    QVERIFY(ui.spare->toPlainText().isEmpty());
    QCOMPARE(ui.spare->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Means something just because the window is shown by now: in a hidden window isVisible() is
    // false for every child.
    QVERIFY(!ui.spare->isVisible());
}

void TestWindowLook::layoutHoldsAtTheScreensScale()
{
    // Runs with the rest at 100 %, and again on its own at 150 % and 200 % (QT_SCALE_FACTOR).
    const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
        ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
        : 1.0;
    OPEN_SHOWN_WINDOW(window, ui);
    // Qt multiplies the screen's own ratio by QT_SCALE_FACTOR, so the equality also expects a
    // screen whose own ratio is 1.
    QCOMPARE(window.devicePixelRatioF(), scale);

    // Compares the text, in the widget's own font, with the room given for it. Both are in
    // device-independent pixels, so the fixed geometry stays the same at each scale while font
    // rounding may differ.
    const auto fits = [](const QWidget *widget, const QString &text, const QRect &room) {
        const QSize needed = QFontMetrics(widget->font()).boundingRect(text).size();
        return needed.width() <= room.width() && needed.height() <= room.height();
    };
    for (const QLabel *label : window.findChildren<QLabel *>())
        QVERIFY2(fits(label, label->text(), label->contentsRect()), qPrintable(label->text()));
    for (const QPushButton *button : { ui.start, ui.stop }) {
        QStyleOptionButton option;
        option.initFrom(button);
        // Asks the style for the room inside the button's border and margins, which is smaller
        // than the button itself.
        const QRect room
            = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        QVERIFY2(fits(button, button->text(), room), qPrintable(button->text()));
    }
    const int frame = ui.input->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // The font's full height is used instead of a particular text, since the user may type letters
    // of any height. The frame takes its width at the top and again at the bottom.
    for (const QWidget *box : std::initializer_list<const QWidget *> { ui.input, ui.output })
        QVERIFY(QFontMetrics(box->font()).height() <= box->height() - 2 * frame);
    for (int row = 0; row < ui.list->count(); ++row) {
        const QListWidgetItem *item = ui.list->item(row);
        QVERIFY2(
            fits(ui.list, item->text(), ui.list->visualItemRect(item)), qPrintable(item->text()));
    }

    // The icon is drawn at the screen's own density, not blown up from the 32 x 32 picture.
    const QPixmap icon = window.windowIcon().pixmap(QSize(32, 32), scale);
    // At 150 % the pixmap must have 48 x 48 real pixels, since 32 * 1.5 = 48, and still take up 32
    // x 32 on the screen.
    QCOMPARE(icon.size(), QSize(32, 32) * scale);
    QCOMPARE(icon.deviceIndependentSize(), QSizeF(32, 32));
}

// The output box overlaps a label and a button by a pixel each; a tick must not repaint them,
// nor the window behind the box.
void TestWindowLook::aTickRepaintsTheOutputBoxAlone()
{
    OPEN_SHOWN_WINDOW(window, ui);
    window.Command1_Click(0);
    // Lets the repaints that Start causes happen now. Left waiting, they would land in the log and
    // look like the tick's.
    QCoreApplication::processEvents();

    // Made after the events are processed and before the tick, so that it sees what the tick
    // paints.
    const PaintLog log(&window);
    window.Timer1_Timer();
    QCOMPARE(ui.output->text(), u"45"_s);
    // The tick just asks for a repaint, which comes later from the event loop; this waits for it
    // while events run.
    QTRY_VERIFY(log.painted.contains(ui.output->objectName()));
    // The whole list is compared: one paint of the box and no other. A second paint, or one by the
    // label, the button or the window, would make it longer.
    QCOMPARE(log.painted, QStringList { ui.output->objectName() });
}

void TestWindowLook::outputShowsEveryExcerptCentred_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    // Says whether the full message must overflow the box. It keeps a row meant to test cutting at
    // the edges from passing with a text that happens to fit.
    QTest::addColumn<bool>("widerThanTheBox");

    QTest::newRow("a wide Cyrillic slogan")
        << u"ГОЛЯМА ЛЯТНА РАЗПРОДАЖБА ДО -50%!!"_s << Qt::LeftToRight << true;
    QTest::newRow("thirty-five Cyrillic capitals")
        << u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯАБВГД"_s << Qt::LeftToRight << true;
    QTest::newRow("a Hebrew message with Latin inside")
        << u"קנו Qt עכשיו"_s << Qt::RightToLeft << false;
    // The middle of this message is Hebrew, so the first excerpt has no Latin letter at all. Its
    // direction has to come from the whole message, not from the excerpt.
    QTest::newRow("a Latin message with Hebrew inside")
        << u"Buy קנו today"_s << Qt::LeftToRight << false;
}

// Each excerpt is laid out as one line in the direction of the whole message, its first strong
// letter, and the middle of that line lies on the middle of the box: a wide excerpt loses as
// much at its start as at its end.
void TestWindowLook::outputShowsEveryExcerptCentred()
{
    QFETCH(QString, message);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, widerThanTheBox);

    OPEN_SHOWN_WINDOW(window, ui);
    // The box opens with a text of its own; the typed message would otherwise be added to it.
    ui.input->clear();
    WindowDriver::type(ui.input, message);
    QCOMPARE(ui.input->text(), message);
    QTest::mouseClick(ui.start, Qt::LeftButton);

    const int frame = ui.output->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QRect inside = ui.output->rect().adjusted(frame, frame, -frame, -frame);
    // Kept as a fraction: the box is 305 wide, so its middle is at 152.5, and rounding would use
    // up half of the tolerance below.
    const qreal middle = ui.output->width() / 2.0;
    // The widest excerpt so far, compared at the end with the room in the box.
    qreal widest = 0;
    // Start must have been pressed by now, since that is what measures the message. This number of
    // ticks has to bring out the whole message, as the check after the loop requires.
    for (int tick = 0; tick < window.animator().state().centrePos; ++tick) {
        window.Timer1_Timer();
        const QString excerpt = ui.output->text();

        // The expected positions come from a separate layout made by Qt's text classes, so the box
        // is not compared with its own arithmetic.
        QTextOption option;
        // Fixed for the line instead of being worked out from the excerpt, whose first strong
        // letter may belong to the other direction.
        option.setTextDirection(direction);
        // An excerpt can end in a space. Left out of the width, the space would move the expected
        // middle by half its own width.
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        QTextLayout expected(excerpt, ui.output->font());
        expected.setTextOption(option);
        expected.beginLayout();
        // No width is set for the line, so nothing wraps and the whole excerpt stays on it.
        const QTextLine line = expected.createLine();
        expected.endLayout();
        widest = std::max(widest, line.naturalTextWidth());

        // Negative for a line wider than the box: at a width of 401 it is 152.5 - 200.5 = -48, so
        // 48 pixels are lost at either side.
        const qreal left = middle - line.naturalTextWidth() / 2;
        // Runs up to and including the size, because a text of n characters has a cursor place
        // after the last one too.
        for (int position = 0; position <= excerpt.size(); ++position) {
            // Skips places inside one written character, such as between a letter and its
            // combining mark, where no cursor can stand.
            if (!expected.isValidCursorPosition(position))
                continue;
            // Where the box itself puts the cursor. One pixel of difference is allowed, for
            // rounding to whole pixels.
            const qreal x = cursorX(ui.output, position);
            QVERIFY2(qAbs(x - (left + line.cursorToX(position))) <= 1,
                qPrintable(u"\"%1\", position %2: at %3 instead of %4"_s.arg(excerpt)
                               .arg(position)
                               .arg(x)
                               .arg(left + line.cursorToX(position))));
        }

        // The ink agrees: centred, or cut at both edges alike.
        const QImage painted = ui.output->grab(inside).toImage();
        // The first and last columns that hold ink, counted from the left edge of the picture.
        const auto [first, last] = inkColumns(painted);
        // A line too wide for the box must have ink within the first two columns and within the
        // last two, so it is cut at both ends.
        if (line.naturalTextWidth() > inside.width()) {
            QVERIFY2(first <= 1 && last >= painted.width() - 2, qPrintable(excerpt));
        } else {
            // Without any ink there would be no pair of edges to compare, so this comes first.
            QVERIFY2(first <= last, qPrintable(excerpt));
            // Compares the empty columns on the two sides. In a picture 301 wide with ink from 140
            // to 158 they are 140 and 301 - 1 - 158 = 142, a difference of 2. Four are allowed, as
            // letters do not fill their widths evenly.
            QVERIFY2(qAbs(first - (painted.width() - 1 - last)) <= 4,
                qPrintable(
                    u"\"%1\": ink from %2 to %3 of %4"_s.arg(excerpt).arg(first).arg(last).arg(
                        painted.width())));
        }
    }
    QCOMPARE(ui.output->text(), message);
    QCOMPARE(widest > inside.width(), widerThanTheBox);
}

// When the menu meets the dark colours: from the desktop before the window opens, from a palette
// for QMenu alone, or from the desktop with the menu already up.
enum class MenuTheme { DarkDesktop, DarkForMenus, DarkWhileTheMenuIsOpen };

void TestWindowLook::contextMenusAreLight_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<MenuTheme>("theme");

    // \"scroll bar\" is no object name but a mark that the test turns into the assignment box's
    // vertical scroll bar.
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
void TestWindowLook::contextMenusAreLight()
{
    QFETCH(QString, name);
    QFETCH(MenuTheme, theme);

    // QMenu is not among the classes that cleanup() restores, so this test saves its palette and
    // puts it back itself.
    const QPalette menuPalette = QApplication::palette("QMenu");
    // The guard runs on each way out, including the early return of a failed check.
    const auto restoreMenuPalette
        = qScopeGuard([&] { QApplication::setPalette(menuPalette, "QMenu"); });
    if (theme == MenuTheme::DarkDesktop)
        QApplication::setPalette(darkPalette());
    if (theme == MenuTheme::DarkForMenus)
        QApplication::setPalette(darkPalette(), "QMenu");

    OPEN_ACTIVE_WINDOW(window, ui);
    QWidget *control = name == u"scroll bar"_s ? ui.assignment->verticalScrollBar()
                                               : window.findChild<QWidget *>(name);
    QVERIFY(control);
    // Something to copy in every box.
    window.Command1_Click(0);
    // Fills the output, which is empty until the first tick.
    window.Timer1_Timer();
    QCOMPARE(ui.output->text(), u"45"_s);
    // Where the click lands: a text area's view, not its frame.
    QWidget *clicked = control == ui.assignment ? ui.assignment->viewport() : control;

    // ignoreMessage() also demands that the message comes: a test fails if it does not. The two
    // are therefore announced just for the platform plugin that prints them.
    if (QGuiApplication::platformName() == u"offscreen"_s) {
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
    }
    // The checks run in a function of their own. A failed one leaves that function, not the test,
    // and is still recorded as a failure.
    inspectContextMenu(&window, clicked, [&](QMenu *menu) {
        QVERIFY(!menu->actions().isEmpty());
        // Done before any colour is read, so the checks below see the menu after the change.
        if (theme == MenuTheme::DarkWhileTheMenuIsOpen)
            QApplication::setPalette(darkPalette());

        // The palette and the style of the controls, every colour of them.
        QCOMPARE(menu->style(), control->style());
        // The input box is the model: readableUnderAnyTheme() checks its active and inactive
        // colours against fixed values, so here it is enough that the menu equals it.
        const QPalette light = ui.input->palette();
        for (const QPalette::ColorGroup group :
            { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            // Goes through the roles by number, so none can be forgotten. Disabled counts as well,
            // as a menu can show entries that are greyed out.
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
        // Taken before an entry is made active, so the menu's plain background is the colour that
        // fills most of the picture.
        const QColor background = dominantColour(shot);
        QVERIFY2(luminance(background) > 0.5, qPrintable(background.name()));
        QVERIFY2(contrast(background, light.color(QPalette::WindowText)) >= 4.5,
            qPrintable(background.name()));
        QVERIFY2(inkContrast(shot) >= 4.5, qPrintable(u"%1 : 1"_s.arg(inkContrast(shot))));

        // Looks for an entry that can be chosen; the first in the menu may be disabled, as Undo is
        // when there is nothing to undo.
        QAction *first = nullptr;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled()) {
                first = action;
                break;
            }
        }
        QVERIFY(first);
        menu->setActiveAction(first);
        // Just the active entry's rectangle. In a picture of the whole menu, the highlight would
        // not be the dominant colour.
        const QImage item = menu->grab(menu->actionGeometry(first)).toImage();
        QCOMPARE(dominantColour(item), light.color(QPalette::Highlight));
        QVERIFY2(inkContrast(item) >= 4.5, qPrintable(u"%1 : 1"_s.arg(inkContrast(item))));
    });
}

void TestWindowLook::everyScriptShows_data()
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
void TestWindowLook::everyScriptShows()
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
    // Installing returns the handler that was there before, and the other messages still go to it.
    // The variable is static because a lambda passed as a plain function pointer cannot capture a
    // local one.
    forward = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (!text.contains(u"OpenType support missing for"_s))
                forward(type, context, text);
        });
    // Puts the old handler back however the test ends, so later tests have their messages
    // unfiltered.
    const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(forward); });

    OPEN_SHOWN_WINDOW(window, ui);
    ui.input->clear();
    WindowDriver::type(ui.input, message);
    QCOMPARE(ui.input->text(), message);
    window.Command1_Click(0);
    // Ends as soon as the message is complete. The limit of 40 stops an animation that never gets
    // there, and the comparison after the loop then fails.
    for (int tick = 0; tick < 40 && ui.output->text() != message; ++tick)
        window.Timer1_Timer();
    QCOMPARE(ui.output->text(), message);

    for (QWidget *box : std::initializer_list<QWidget *> { ui.input, ui.output }) {
        // Lays out the message again with the box's font to learn which glyphs Qt picks, including
        // those from substitute fonts. The picture below then shows that the box itself drew
        // something.
        QTextLayout layout(message, box->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // With no runs the loop below would have nothing to check and would pass.
        QVERIFY(!runs.isEmpty());
        // A letter that no font has is glyph 0, or drawn as an empty box by no font at all.
        for (const QGlyphRun &run : runs)
            QVERIFY2(run.rawFont().isValid() && !run.glyphIndexes().contains(0),
                qPrintable(u"%1: no glyph for a letter of %2"_s.arg(box->objectName(), message)));
        const auto [first, last]
            = inkColumns(box->grab(box->rect().adjusted(3, 3, -3, -3)).toImage());
        // The ink must span more than an eighth of the box: 305 / 8 is 38 in whole numbers, so a
        // cursor or a lone mark is not enough.
        QVERIFY2(last - first > box->width() / 8,
            qPrintable(u"%1: ink from %2 to %3"_s.arg(box->objectName()).arg(first).arg(last)));
    }
}

// Makes the application object and runs the tests, after calling the class's initMain(); that is
// how the locale is settled before the application exists.
QTEST_MAIN(TestWindowLook)
#include "tst_windowlook.moc"
