#include "fixedcontent.h"
#include "normalstateguard.h"
#include "ostrevan.h"
#include "titlebar.h"
#include "titledframe.h"
#include "utf8locale.h"
#include "windowonscreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWindow>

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
    QTest::addColumn<Qt::WindowStates>("configured");
    QTest::newRow("maximized") << Qt::WindowStates(Qt::WindowMaximized);
    QTest::newRow("full screen") << Qt::WindowStates(Qt::WindowFullScreen);
    QTest::newRow("maximized and full screen")
        << Qt::WindowStates(Qt::WindowMaximized | Qt::WindowFullScreen);
}

// The platform configures the state as a compositor does; the window must end up shown, normal,
// at its fixed size and painting, and again the next time.
void TestTitledFrame::guardKeepsTheNormalState()
{
    QFETCH(Qt::WindowStates, configured);
    Ostrevan window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    new NormalStateGuard(window, NormalStateGuard::Leaving::MapAnew);
    for (int time = 0; time < 2; ++time) {
        window.windowHandle()->setWindowStates(configured);
        QTRY_VERIFY(window.isVisible() && window.updatesEnabled()
            && window.windowHandle()->windowStates() == Qt::WindowNoState);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        QCOMPARE(window.size(), clientArea);
    }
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
