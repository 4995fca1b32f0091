#pragma once

#include <QPalette>

class QStyle;

// The colours of every control that has none of its own: the style's standard light palette,
// whatever the desktop's theme, so that dark text always sits on the pale fixed faces. Its
// window colour is the window's background, and the selection is darkened until white text on
// it is as readable as every other text of the window.
QPalette lightPalette(const QStyle &style);
