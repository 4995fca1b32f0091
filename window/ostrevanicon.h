#pragma once

#include <QIcon>

// The hamburger: the 32 x 32 picture at its own size, and the same picture rendered beforehand
// for the other sizes that a title bar or a high-density screen asks for.
QIcon ostrevanIcon();
