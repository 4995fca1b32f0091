#include "fixedcontent.h"
#include "ostrevan.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(OSTREVAN_APP_ID));
    QApplication::setWindowIcon(QIcon(FixedContent::iconResource.toString()));

    Ostrevan window;
    window.show();
    return QApplication::exec();
}
