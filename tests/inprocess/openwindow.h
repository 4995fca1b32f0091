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
