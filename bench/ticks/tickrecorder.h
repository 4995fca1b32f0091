#pragma once

#include "processcounters.h"

#include <QElapsedTimer>
#include <QObject>

#include <vector>

class QLineEdit;

// Notes when each new text reaches a box, counted from the Start click, and what the whole
// process spent in CPU time and voluntary context switches from the first tick to the last.
class TickRecorder : public QObject {
    Q_OBJECT

public:
    TickRecorder(QLineEdit *box, int ticks);

    void markStart();

    const std::vector<qint64> &tickNs() const { return ticks; }
    qint64 runningCpuNs() const { return atLast.cpuNs - atFirst.cpuNs; }
    qint64 runningWakeups() const { return atLast.voluntarySwitches - atFirst.voluntarySwitches; }

signals:
    void finished();

private:
    void record();

    std::size_t wanted;
    QElapsedTimer sinceStart;
    std::vector<qint64> ticks;
    ProcessCounters atFirst;
    ProcessCounters atLast;
    QMetaObject::Connection listening;
};
