#include "tickrecorder.h"

#include "processcounters.h"

#include "ticksubject.h"

#include <QCoreApplication>
#include <QWidget>

#include <valgrind/callgrind.h>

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
    // Run under callgrind, the host counts the instructions of the later ticks alone: the counts
    // start again at the later tick and are written out at the last. Elsewhere both do nothing.
    if (ticks.size() == laterFrom) {
        atLater
            = ticks.size() == 1 ? atFirst : readProcessCounters(QCoreApplication::applicationPid());
        CALLGRIND_ZERO_STATS;
    }
    if (ticks.size() < wanted)
        return;
    CALLGRIND_DUMP_STATS;
    atLast = readProcessCounters(QCoreApplication::applicationPid());
    disconnect(listening);
    emit finished();
}
