#pragma once

#include "processcounters.h"

#include <QElapsedTimer>
#include <QObject>

#include <vector>

class TickSubject;

// Notes when each new text reaches the subject's output box, counted from the Start click, and what
// the whole process spent in CPU time and voluntary context switches from the first tick to the
// last, and in CPU time from a later tick on, once the first cycle is over.
class TickRecorder : public QObject {
    Q_OBJECT

public:
    TickRecorder(TickSubject &subject, int ticks, int laterFromTick);

    void markStart();

    const std::vector<qint64> &tickNs() const { return ticks; }
    qint64 runningCpuNs() const { return atLast.cpuNs - atFirst.cpuNs; }
    qint64 runningWakeups() const { return atLast.voluntarySwitches - atFirst.voluntarySwitches; }
    qint64 laterCpuNs() const { return atLast.cpuNs - atLater.cpuNs; }

signals:
    void finished();

private:
    void record();

    std::size_t wanted;
    std::size_t laterFrom;
    QElapsedTimer sinceStart;
    std::vector<qint64> ticks;
    ProcessCounters atFirst;
    ProcessCounters atLater;
    ProcessCounters atLast;
    QMetaObject::Connection listening;
};
