#pragma once

#include <QApplication>

#include <array>

// What the toolkit is given of the command line: the program's name and nothing else.
struct ProgramName {
    explicit ProgramName(char *name);

    char fallback[sizeof "ostrevan"] = "ostrevan";
    int toolkitArgc = 1;
    std::array<char *, 2> toolkitArgv;
};

// The application of the one window. The program reads no command line, so the toolkit's own
// options (-stylesheet, -reverse, -qwindowtitle, ...) must not reach it either; what the toolkit
// needs to find the display comes from the environment, which it still reads.
//
// Its palette is the window's fixed light one, kept when a desktop theme sets its own: an icon
// engine colours the icons that it draws from the application's palette, not from the palette of
// the menu that shows them (KDE's draws symbolic icons in the desktop's text colour, white under a
// dark colour scheme), and the window's menus are light.
class OstrevanApplication : private ProgramName, public QApplication {
public:
    // argv[0], when there is one, becomes the application's name; argc and the rest are ignored.
    OstrevanApplication(int argc, char *argv[]);

protected:
    bool event(QEvent *event) override;
};
