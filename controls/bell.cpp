#include "bell.h"

#include <QApplication>

Bell::Bell(QObject *parent) : QObject(parent) { }

void Bell::ring()
{
    QApplication::beep();
    emit rang();
}
