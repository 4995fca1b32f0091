#pragma once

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
    qint64 runningCpuNs() const { return cpuAtLast - cpuAtFirst; }
    long runningWakeups() const { return wakeupsAtLast - wakeupsAtFirst; }

signals:
    void finished();

private:
    void record();

    std::size_t wanted;
    QElapsedTimer sinceStart;
    std::vector<qint64> ticks;
    qint64 cpuAtFirst = 0;
    qint64 cpuAtLast = 0;
    long wakeupsAtFirst = 0;
    long wakeupsAtLast = 0;
    QMetaObject::Connection listening;
};
