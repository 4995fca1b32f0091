#include "fixedcontent.h"
#include "normalstateguard.h"
#include "ostrevan.h"
#include "titlebar.h"
#include "titledframe.h"
#include "utf8locale.h"
#include "windowonscreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QResizeEvent>
#include <QTest>
#include <QWindow>

#include <utility>

namespace FC = FixedContent;

namespace {

const QSize clientArea(461, 341);

} // namespace

// The frame with a title bar of the window's own, which it gets on a Wayland compositor that leaves
// title bars to the program, and the guard of its normal state that it gets on every Wayland one.
// What the compositor itself does with them is tst_wayland_weston's.
class TestTitledFrame : public QObject {
    Q_OBJECT

public:
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void frameKeepsTheWindowAsItIs();
    void titleBarOffersCloseAlone();
    void closeButtonClosesTheLastWindow();
    void titleBarClicksChangeNothing_data();
    void titleBarClicksChangeNothing();
    void windowOutlivesItsFrame();
    void guardKeepsTheNormalState_data();
    void guardKeepsTheNormalState();
    void guardUndoesAResize();
    void heldLargerTheWindowShowsBlackBesideIt();
    void elsewhereTheWindowShowsAsItIs();
};

void TestTitledFrame::frameKeepsTheWindowAsItIs()
{
    Ostrevan window;
    TitledFrame frame(window);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    QCOMPARE(window.parentWidget(), &frame);
    QVERIFY(!window.isWindow());
    QCOMPARE(window.size(), clientArea);
    QCOMPARE(window.pos(), QPoint(FC::frameBorderWidth, FC::titleBarHeight));
    const QSize framed(clientArea.width() + 2 * FC::frameBorderWidth,
        FC::titleBarHeight + clientArea.height() + FC::frameBorderWidth);
    QCOMPARE(frame.size(), framed);
    QCOMPARE(frame.minimumSize(), framed);
    QCOMPARE(frame.maximumSize(), framed);
    QVERIFY(frame.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(frame.windowTitle(), FC::windowCaption.toString());
    QVERIFY(!frame.windowIcon().isNull());
    // The bar lies above the client area, across its width, and takes no focus from it.
    QCOMPARE(frame.titleBar()->geometry(),
        QRect(FC::frameBorderWidth, FC::frameBorderWidth, clientArea.width(),
            FC::titleBarHeight - FC::frameBorderWidth));
    QCOMPARE(frame.titleBar()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(frame.titleBar()->closeButton()->focusPolicy(), Qt::NoFocus);
    // The window's first stop in the tab order keeps the focus that it had before the frame.
    auto *assignment = window.findChild<QWidget *>(QStringLiteral("Text1(0)"));
    QVERIFY(assignment);
    QCOMPARE(frame.focusWidget(), assignment);
}

void TestTitledFrame::titleBarOffersCloseAlone()
{
    Ostrevan window;
    TitledFrame frame(window);
    const QList<QAbstractButton *> buttons = frame.titleBar()->findChildren<QAbstractButton *>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.front(), frame.titleBar()->closeButton());
    QCOMPARE(buttons.front()->accessibleName(), FC::closeButtonName.toString());
    QCOMPARE(frame.titleBar()->accessibleName(), FC::windowCaption.toString());
}

void TestTitledFrame::closeButtonClosesTheLastWindow()
{
    Ostrevan window;
    TitledFrame frame(window);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTest::mouseClick(frame.titleBar()->closeButton(), Qt::LeftButton);
    QVERIFY(!frame.isVisible());
    QVERIFY(!window.isVisible());
    // Nothing else of the program's is open: closing it ends the program.
    for (const QWidget *other : QApplication::topLevelWidgets())
        QVERIFY2(!other->isVisible(), qPrintable(other->objectName()));
}

void TestTitledFrame::titleBarClicksChangeNothing_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("twice");
    QTest::newRow("a double click") << Qt::LeftButton << true;
    QTest::newRow("a right click") << Qt::RightButton << false;
    QTest::newRow("a middle click") << Qt::MiddleButton << false;
    QTest::newRow("a click") << Qt::LeftButton << false;
}

void TestTitledFrame::titleBarClicksChangeNothing()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, twice);
    Ostrevan window;
    TitledFrame frame(window);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const QRect before = frame.geometry();
    TitleBar *bar = frame.titleBar();
    const QPoint onCaption(bar->width() / 2, bar->height() / 2);
    if (twice)
        QTest::mouseDClick(bar, button, {}, onCaption);
    else
        QTest::mouseClick(bar, button, {}, onCaption);
    QCOMPARE(frame.windowState(), Qt::WindowNoState);
    QCOMPARE(frame.geometry(), before);
    QVERIFY(frame.isVisible());
}

void TestTitledFrame::windowOutlivesItsFrame()
{
    Ostrevan window;
    {
        TitledFrame frame(window);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
    }
    QCOMPARE(window.parentWidget(), nullptr);
    auto *input = window.findChild<QWidget *>(QStringLiteral("Text2(0)"));
    QVERIFY(input);
    QCOMPARE(window.size(), clientArea);
}

void TestTitledFrame::guardKeepsTheNormalState_data()
{
    QTest::addColumn<NormalStateGuard::Leaving>("leaving");
    QTest::addColumn<Qt::WindowStates>("configured");
    const std::pair<const char *, NormalStateGuard::Leaving> ways[] = {
        { "mapping anew", NormalStateGuard::Leaving::MapAnew },
        { "asking for the normal state", NormalStateGuard::Leaving::AskForNormal },
    };
    const std::pair<const char *, Qt::WindowStates> states[] = {
        { "maximized", Qt::WindowMaximized },
        { "full screen", Qt::WindowFullScreen },
        { "maximized and full screen", Qt::WindowMaximized | Qt::WindowFullScreen },
    };
    for (const auto &[way, leaving] : ways)
        for (const auto &[state, configured] : states)
            QTest::addRow("%s, left by %s", state, way) << leaving << configured;
}

// The platform configures the state as a compositor or window manager does; the window must end
// up shown, normal, at its fixed size and painting, and again the next time.
void TestTitledFrame::guardKeepsTheNormalState()
{
    QFETCH(NormalStateGuard::Leaving, leaving);
    QFETCH(Qt::WindowStates, configured);
    Ostrevan window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    new NormalStateGuard(window, leaving);
    for (int time = 0; time < 2; ++time) {
        window.windowHandle()->setWindowStates(configured);
        QTRY_VERIFY(window.isVisible() && window.updatesEnabled()
            && window.windowHandle()->windowStates() == Qt::WindowNoState
            && window.size() == clientArea);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        QCOMPARE(window.size(), clientArea);
        QCOMPARE(window.windowHandle()->size(), clientArea);
    }
}

// Another program resizes the native window, larger and smaller; it comes back to its size.
void TestTitledFrame::guardUndoesAResize()
{
    Ostrevan window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    new NormalStateGuard(window, NormalStateGuard::Leaving::AskForNormal);
    for (const QSize asked : { QSize(800, 600), QSize(200, 100), QSize(461, 200) }) {
        window.windowHandle()->resize(asked);
        QTRY_COMPARE(window.windowHandle()->size(), clientArea);
        QTRY_COMPARE(window.size(), clientArea);
    }
}

namespace {

// A desktop that insists on a size of its own, as a tiling window manager does: it answers the
// window's asking for its own size with its size again, and the window never gets its own.
class InsistingDesktop : public QObject {
public:
    explicit InsistingDesktop(QWindow &window) : window(window) { window.installEventFilter(this); }

    int pushes = 0;
    static constexpr int mostPushes = 20;
    static constexpr QSize insisted { 800, 600 };

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Resize || pushes >= mostPushes
            || static_cast<QResizeEvent *>(event)->size() == insisted)
            return false;
        ++pushes;
        QMetaObject::invokeMethod(
            this, [this] { window.resize(insisted); }, Qt::QueuedConnection);
        // Only the desktop's answer reaches the window.
        return true;
    }

private:
    QWindow &window;
};

} // namespace

// The guard answers a desktop that insists a few times and then lets it be; the window, held
// larger, shows its content at its size in its corner, and black beside it.
void TestTitledFrame::heldLargerTheWindowShowsBlackBesideIt()
{
    Ostrevan window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    new NormalStateGuard(window, NormalStateGuard::Leaving::AskForNormal);
    InsistingDesktop desktop(*window.windowHandle());
    window.windowHandle()->resize(InsistingDesktop::insisted);
    QTRY_COMPARE(window.size(), InsistingDesktop::insisted);
    // Whatever the two still had to say to each other, said in full.
    for (int round = 0; round < 2 * InsistingDesktop::mostPushes; ++round)
        QCoreApplication::processEvents();
    QCOMPARE(window.size(), InsistingDesktop::insisted);
    QVERIFY2(desktop.pushes < InsistingDesktop::mostPushes,
        qPrintable(QStringLiteral("the guard fought the desktop %1 times").arg(desktop.pushes)));

    const QImage seen = window.grab().toImage();
    const QColor background = FC::toColor(FC::windowBackground);
    QCOMPARE(seen.pixelColor(clientArea.width() - 2, clientArea.height() - 2), background);
    for (const QPoint beside : { QPoint(clientArea.width() + 5, 10),
             QPoint(10, clientArea.height() + 5), QPoint(700, 500) })
        QCOMPARE(seen.pixelColor(beside), QColor(Qt::black));
}

// On X11, and here offscreen, the window is shown as it is, with no frame, and guarded.
void TestTitledFrame::elsewhereTheWindowShowsAsItIs()
{
    Ostrevan window;
    WindowOnScreen shown(window);
    QCOMPARE(&shown.topLevel(), &window);
    QVERIFY(window.isVisible());
    QVERIFY(window.isWindow());
    QVERIFY(window.findChild<NormalStateGuard *>());
    QCOMPARE(window.size(), clientArea);
}

QTEST_MAIN(TestTitledFrame)
#include "tst_titledframe.moc"
