#pragma once

#include <QIcon>

// The hamburger: the hand-drawn 32 x 32 picture at its own size, and the same picture drawn from
// its vector source wherever the icon is shown larger, so that a high-density screen gets it sharp.
QIcon ostrevanIcon();
