#include "contrast.h"
#include "openwindow.h"
#include "ostrevanapplication.h"
#include "utf8locale.h"
#include "windowpictures.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPluginLoader>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Plasma 6 in one of its colour schemes, chosen by OSTREVAN_TEST_DESKTOP, with Breeze's icons.
struct Desktop {
    const char *name;
    const char *colourScheme;
    bool dark;
};

const Desktop desktops[] { { "breeze-dark", "BreezeDark", true },
    { "breeze-light", "BreezeLight", false } };

// Qt 6's platform theme of Plasma 6, in Qt's platformthemes folder.
constexpr auto plasmaTheme = "KDEPlasmaPlatformTheme6"_L1;
constexpr char iconTheme[] = "breeze";

const Desktop *chosenDesktop()
{
    const QByteArray name = qgetenv("OSTREVAN_TEST_DESKTOP");
    for (const Desktop &desktop : desktops) {
        if (name == desktop.name)
            return &desktop;
    }
    return nullptr;
}

// A dark desktop's colours, as KDE's platform theme sets them on the application when the
// desktop changes its colour scheme while the program runs.
QPalette breezeDarkPalette()
{
    QPalette dark(QColor(49, 54, 59), QColor(32, 35, 38));
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
             QPalette::BrightText, QPalette::HighlightedText, QPalette::ToolTipText })
        dark.setColor(role, QColor(252, 252, 252));
    dark.setColor(QPalette::Base, QColor(20, 22, 24));
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    return dark;
}

// How an icon stands out from what it is drawn on: the pixels that drawing it changed, how many
// of them reach 3 : 1 against the background under them, the strongest contrast of one, and the
// grey of the darkest.
struct IconInk {
    int pixels = 0;
    int readable = 0;
    double strongest = 1.0;
    int darkest = 255;
};

IconInk inkOf(const QImage &withIcons, const QImage &withBlanks, const QRect &item)
{
    IconInk ink;
    for (int y = item.top(); y <= item.bottom(); ++y) {
        for (int x = item.left(); x <= item.right(); ++x) {
            const QRgb drawn = withIcons.pixel(x, y);
            const QRgb under = withBlanks.pixel(x, y);
            if (drawn == under)
                continue;
            const double ratio = contrast(QColor(drawn), QColor(under));
            ++ink.pixels;
            ink.readable += ratio >= 3.0 ? 1 : 0;
            ink.strongest = std::max(ink.strongest, ratio);
            ink.darkest = std::min(ink.darkest, qGray(drawn));
        }
    }
    return ink;
}

QImage shotOf(QMenu *menu)
{
    return menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The window's context menus under Plasma 6's platform theme, its colours and its icons, as
// painted: every icon of an entry that can be chosen stands out from the menu's light background
// at 3 : 1 or more. KDE's icon engine draws symbolic icons in the application's text colour;
// were that the dark desktop's, they would be white on white.
class TestPopupIcons : public QObject {
    Q_OBJECT

public:
    TestPopupIcons(const Desktop *desktop, std::optional<QString> colourScheme)
        : desktop(desktop), colourScheme(std::move(colourScheme))
    {
    }

private slots:
    void initTestCase();
    void iconsStandOut_data();
    void iconsStandOut();

private:
    void inspect(QMenu *menu);

    const Desktop *desktop;
    const std::optional<QString> colourScheme;
};

void TestPopupIcons::initTestCase()
{
    QVERIFY2(desktop, "OSTREVAN_TEST_DESKTOP names no desktop this test knows");
    QString plugin;
    for (const QString &folder : QCoreApplication::libraryPaths()) {
        const QString path = folder + u"/platformthemes/"_s + plasmaTheme + u".so"_s;
        if (QFile::exists(path)) {
            plugin = path;
            break;
        }
    }
    if (plugin.isEmpty()) {
        QSKIP("Plasma 6's platform theme for Qt 6 (plasma-integration) is not installed: Debian 12 "
              "packages Plasma 5 only, whose platform theme is for Qt 5");
    }
    // The same library as the one that the application loaded, if it did.
    QVERIFY2(QPluginLoader(plugin).isLoaded(), qPrintable(plugin + u" is there but not in use"_s));
    QVERIFY2(colourScheme.has_value(),
        qPrintable(u"the colour scheme %1 is not installed (package kde-style-breeze-data)"_s.arg(
            QLatin1StringView(desktop->colourScheme))));
    QCOMPARE(QIcon::themeName(), QLatin1StringView(iconTheme));
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // The desktop's colours reached the toolkit.
    QCOMPARE(QGuiApplication::styleHints()->colorScheme(),
        desktop->dark ? Qt::ColorScheme::Dark : Qt::ColorScheme::Light);
#endif
}

void TestPopupIcons::iconsStandOut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("turningDark");

    // The assignment's scroll bar has a menu too, with no icons.
    const std::pair<const char *, QString> controls[] { { "input box", u"Text2(0)"_s },
        { "output box", u"Text2(1)"_s }, { "assignment box", u"Text1(0)"_s } };
    for (const auto &[what, name] : controls) {
        QTest::addRow("the %s", what) << name << false;
        QTest::addRow("the %s, the desktop turning dark while the program runs", what)
            << name << true;
    }
}

// Each icon is measured from the pixels that it changes in the painted menu: the menu painted
// with its icons and with blank ones in their place.
void TestPopupIcons::inspect(QMenu *menu)
{
    QList<QAction *> entries;
    QList<QAction *> withIcons;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        entries << action;
        if (!action->icon().isNull() && action->isIconVisibleInMenu())
            withIcons << action;
    }
    // Breeze has an icon for every entry of these menus.
    QVERIFY(!withIcons.isEmpty());
    QCOMPARE(withIcons.size(), entries.size());

    const int side = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
    QPixmap transparent(QSize(side, side) * menu->devicePixelRatio());
    transparent.setDevicePixelRatio(menu->devicePixelRatio());
    transparent.fill(Qt::transparent);
    const QIcon blank(transparent);
    menu->setActiveAction(nullptr);
    const QImage drawn = shotOf(menu);
    QList<QIcon> icons;
    for (QAction *action : std::as_const(withIcons)) {
        icons << action->icon();
        action->setIcon(blank);
    }
    const QImage under = shotOf(menu);
    for (qsizetype i = 0; i < withIcons.size(); ++i)
        withIcons[i]->setIcon(icons[i]);

    const qreal scale = menu->devicePixelRatio();
    for (QAction *action : std::as_const(withIcons)) {
        const QRect logical = menu->actionGeometry(action);
        const QRect item((QRectF(logical).topLeft() * scale).toPoint(),
            (QSizeF(logical.size()) * scale).toSize());
        const IconInk ink = inkOf(drawn, under, item.intersected(drawn.rect()));
        const QString what = u"%1: %2 pixels, %3 of them at 3 : 1, the strongest %4 : 1, the "
                             "darkest grey %5"_s.arg(action->text())
                                 .arg(ink.pixels)
                                 .arg(ink.readable)
                                 .arg(ink.strongest, 0, 'f', 2)
                                 .arg(ink.darkest);
        QVERIFY2(ink.pixels > 0, qPrintable(what + u": the icon does not show"_s));
        // An icon is its strokes; their edges blend into the background, their middle must not.
        // An entry that cannot be chosen is drawn faint on purpose, as its text is.
        if (action->isEnabled())
            QVERIFY2(ink.strongest >= 3.0 && ink.readable * 4 >= ink.pixels, qPrintable(what));
    }
}

void TestPopupIcons::iconsStandOut()
{
    QFETCH(QString, name);
    QFETCH(bool, turningDark);

    OPEN_SHOWN_WINDOW(window, ui);
    const QPalette before = QApplication::palette();
    const auto restorePalette = qScopeGuard([&] { QApplication::setPalette(before); });
    if (turningDark)
        QApplication::setPalette(breezeDarkPalette());
    QWidget *control = window.findChild<QWidget *>(name);
    QVERIFY(control);
    // Something to copy, select, paste and undo in every box.
    ui.input->selectAll();
    ui.input->insert(u"Реклама"_s);
    ui.input->setSelection(1, 3);
    QGuiApplication::clipboard()->setText(u"0123"_s);
    window.Command1_Click(0);
    window.Timer1_Timer();
    QWidget *clicked = control == ui.assignment ? ui.assignment->viewport() : control;
    inspectContextMenu(&window, clicked, [this](QMenu *menu) { inspect(menu); });
}

// The desktop's settings in a home of the test's own: the colour scheme that KDE's platform theme
// reads, and no settings of the user's running the test.
int main(int argc, char *argv[])
{
    const Desktop *desktop = chosenDesktop();
    const QTemporaryDir home;
    if (!home.isValid())
        qFatal("no temporary folder");
    const QString config = home.filePath(u"config"_s);
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(u"cache"_s)));
    // The variables that make Qt load KDE's platform theme, as a Plasma session has them.
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    qputenv("KDE_SESSION_VERSION", "6");
    std::optional<QString> colourScheme;
    if (desktop) {
        const QString scheme = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
            u"color-schemes/%1.colors"_s.arg(QLatin1StringView(desktop->colourScheme)));
        QFile source(scheme);
        QFile globals(config + u"/kdeglobals"_s);
        if (!scheme.isEmpty() && source.open(QIODevice::ReadOnly)
            && globals.open(QIODevice::WriteOnly)) {
            globals.write(source.readAll() + "\n[Icons]\nTheme=" + iconTheme + "\n");
            colourScheme = scheme;
        }
    }

    useUtf8WhereNoLocaleIsSet();
    OstrevanApplication application(argc, argv);
    TestPopupIcons test(desktop, colourScheme);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return QTest::qExec(&test, arguments);
}

#include "tst_popupicons.moc"
