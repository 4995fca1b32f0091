#include "ostrevan.h"
#include "ostrevanicon.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(OSTREVAN_APP_ID));
    QApplication::setWindowIcon(ostrevanIcon());

    Ostrevan window;
    window.show();
    return QApplication::exec();
}
