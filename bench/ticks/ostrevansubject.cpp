#include "ostrevansubject.h"

#include "fixedcontent.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace FC = FixedContent;

namespace {

template <typename Control> Control *control(QWidget &window, QStringView name)
{
    auto *found = window.findChild<Control *>(name.toString());
    if (!found)
        throw std::runtime_error("the window has no " + name.toString().toStdString());
    return found;
}

} // namespace

OstrevanSubject::OstrevanSubject(int periodMs)
    : output(control<QLineEdit>(ostrevan, FC::lineBoxes[FC::outputIndex].objectName)),
      startButton(control<QPushButton>(ostrevan, FC::buttons[FC::startIndex].objectName)),
      stopButton(control<QPushButton>(ostrevan, FC::buttons[FC::stopIndex].objectName))
{
    auto *list = control<QListWidget>(ostrevan, FC::listObjectName);
    const QList<QListWidgetItem *> speed
        = list->findItems(QString::number(periodMs), Qt::MatchExactly);
    if (speed.isEmpty())
        throw std::runtime_error("the speed list has no " + std::to_string(periodMs));
    list->setCurrentItem(speed.first());
    if (control<QTimer>(ostrevan, FC::timerObjectName)->interval() != periodMs)
        throw std::runtime_error("the speed list did not set the period");
}

void OstrevanSubject::pressStart()
{
    QTest::mousePress(startButton, Qt::LeftButton);
}

void OstrevanSubject::releaseStart()
{
    QTest::mouseRelease(startButton, Qt::LeftButton);
}

void OstrevanSubject::stop()
{
    QTest::mouseClick(stopButton, Qt::LeftButton);
}
