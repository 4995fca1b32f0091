#pragma once

#include <QPalette>

// The colours of every control that has none of its own: the toolkit's light palette with
// every role set, so that nothing of the desktop's palette shows through, and the window's
// background as its window colour.
QPalette lightPalette();
