#pragma once

// Whether the Wayland compositor that the program runs on draws title bars itself: it offers
// server-side decorations (KDE's KWin, sway), which Qt then asks for. A compositor without them
// (weston, GNOME's mutter) leaves the title bar to the program. False when no compositor answers.
bool compositorDrawsTitleBars();
