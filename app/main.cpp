#include "ostrevan.h"
#include "ostrevanapplication.h"
#include "utf8locale.h"
#include "windowonscreen.h"

int main(int argc, char *argv[])
{
    useUtf8WhereNoLocaleIsSet();
    OstrevanApplication application(argc, argv);
    Ostrevan window;
    WindowOnScreen shown(window);
    return OstrevanApplication::exec();
}
