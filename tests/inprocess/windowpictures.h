#pragma once

#include "contrast.h"
#include "outputbox.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPalette>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <map>

// What the window's tests read from what it paints, and the menus it opens.

// The colour that covers most of a picture: the background of a control.
inline QColor dominantColour(const QImage &image)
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
inline double inkContrast(const QImage &image)
{
    const QColor background = dominantColour(image);
    double strongest = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, contrast(QColor(image.pixel(x, y)), background));
    return strongest;
}

// The columns of a picture that hold ink, that is any pixel unlike its background.
inline std::pair<int, int> inkColumns(const QImage &image)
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

// A dark desktop, in the colours of a common dark scheme.
inline QPalette darkPalette()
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
inline qreal cursorX(OutputBox *box, int position)
{
    box->setCursorPosition(position);
    return box->inputMethodQuery(Qt::ImCursorRectangle).toRectF().x();
}

// Right-clicks the middle of `clicked`, a widget in `window`, and once the context menu it opens
// shows, calls inspect(menu) from within the menu's own loop and closes the menu. Fails the test
// where no menu opens, or where the menu stays open.
inline void inspectContextMenu(
    QWidget *window, QWidget *clicked, const std::function<void(QMenu *)> &inspect)
{
    QVERIFY(!QApplication::activePopupWidget());
    bool inspected = false;
    QTimer whenOpen;
    whenOpen.setInterval(0);
    QObject::connect(&whenOpen, &QTimer::timeout, window, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        whenOpen.stop();
        inspected = true;
        const auto closeMenu = qScopeGuard([menu] { menu->close(); });
        inspect(menu);
    });
    whenOpen.start();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
        clicked->mapTo(window, clicked->rect().center()));
    QTRY_VERIFY(inspected);
    QTRY_VERIFY(!QApplication::activePopupWidget());
}
