#pragma once

#include "ostrevan.h"
#include "windowdriver.h"

#include <QTest>

// The window under test on the test function's stack, and its controls found by their names; fails
// the test when one is missing.
#define OPEN_WINDOW(window, ui)                                                                    \
    Ostrevan window;                                                                               \
    const WindowControls ui(window);                                                               \
    QVERIFY2(ui.complete(), qPrintable(ui.missing()))

// The same, shown, once it is exposed.
#define OPEN_SHOWN_WINDOW(window, ui)                                                              \
    OPEN_WINDOW(window, ui);                                                                       \
    window.show();                                                                                 \
    QVERIFY(QTest::qWaitForWindowExposed(&window))

// The same, shown, once it is the active window, which has the keyboard.
#define OPEN_ACTIVE_WINDOW(window, ui)                                                             \
    OPEN_WINDOW(window, ui);                                                                       \
    window.show();                                                                                 \
    QVERIFY(QTest::qWaitForWindowActive(&window))
