#include "tickrecorder.h"

#include "processcounters.h"

#include "ticksubject.h"

#include <QCoreApplication>
#include <QWidget>

TickRecorder::TickRecorder(TickSubject &subject, int ticks, int laterFromTick)
    : QObject(subject.outputBox()), wanted(std::size_t(ticks)),
      laterFrom(std::size_t(laterFromTick))
{
    this->ticks.reserve(wanted);
    listening = subject.followOutput(this, [this] { record(); });
}

void TickRecorder::markStart()
{
    sinceStart.start();
}

void TickRecorder::record()
{
    ticks.push_back(sinceStart.nsecsElapsed());
    if (ticks.size() == 1)
        atFirst = readProcessCounters(QCoreApplication::applicationPid());
    if (ticks.size() == laterFrom)
        atLater
            = ticks.size() == 1 ? atFirst : readProcessCounters(QCoreApplication::applicationPid());
    if (ticks.size() < wanted)
        return;
    atLast = readProcessCounters(QCoreApplication::applicationPid());
    disconnect(listening);
    emit finished();
}
