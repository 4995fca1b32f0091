#include "ostrevanapplication.h"

#include "fixedcontent.h"
#include "ostrevanicon.h"
#include "toolkittranslation.h"

ProgramName::ProgramName(char *name) : toolkitArgv { name ? name : fallback, nullptr } { }

OstrevanApplication::OstrevanApplication(int argc, char *argv[])
    : ProgramName(argc > 0 ? argv[0] : nullptr), QApplication(toolkitArgc, toolkitArgv.data())
{
    setDesktopFileName(QStringLiteral(OSTREVAN_APP_ID));
    setWindowIcon(ostrevanIcon());
    installToolkitTranslation(*this);
    setPalette(FixedContent::lightPalette());
}

// A desktop theme sets the application's palette again when the desktop's colours change (KDE's
// does on a change of colour scheme); the window's stays. Setting the same palette again raises
// no further change.
bool OstrevanApplication::event(QEvent *event)
{
    if (event->type() == QEvent::ApplicationPaletteChange) {
        const QPalette fixed = FixedContent::lightPalette();
        if (palette() != fixed)
            setPalette(fixed);
    }
    return QApplication::event(event);
}
