#include "tickrecorder.h"

#include <QLineEdit>

#include <ctime>
#include <sys/resource.h>

namespace {

qint64 processCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long voluntarySwitches()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

} // namespace

TickRecorder::TickRecorder(QLineEdit *box, int ticks) : QObject(box), wanted(std::size_t(ticks))
{
    this->ticks.reserve(wanted);
    listening = connect(box, &QLineEdit::textChanged, this, &TickRecorder::record);
}

void TickRecorder::markStart()
{
    sinceStart.start();
}

void TickRecorder::record()
{
    ticks.push_back(sinceStart.nsecsElapsed());
    if (ticks.size() == 1) {
        cpuAtFirst = processCpuNs();
        wakeupsAtFirst = voluntarySwitches();
    }
    if (ticks.size() < wanted)
        return;
    cpuAtLast = processCpuNs();
    wakeupsAtLast = voluntarySwitches();
    disconnect(listening);
    emit finished();
}
