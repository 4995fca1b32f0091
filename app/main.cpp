#include "ostrevan.h"
#include "ostrevanapplication.h"

int main(int argc, char *argv[])
{
    OstrevanApplication application(argc, argv);
    Ostrevan window;
    window.show();
    return OstrevanApplication::exec();
}
