#include "readerburst.h"

#include <algorithm>

using namespace std::chrono;

ReaderBurst::ReaderBurst(QObject *parent) : QObject(parent)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &ReaderBurst::check);
}

void ReaderBurst::called()
{
    lastCall.start();
}

bool ReaderBurst::ongoing() const
{
    return lastCall.isValid() && milliseconds(lastCall.elapsed()) < gap;
}

void ReaderBurst::awaitPause()
{
    waited.start();
    check();
}

// Looks again when the burst would pause if no call came meanwhile, or at the bound.
void ReaderBurst::check()
{
    const milliseconds sinceCall = lastCall.isValid() ? milliseconds(lastCall.elapsed()) : gap;
    const milliseconds left = bound - milliseconds(waited.elapsed());
    if (sinceCall >= gap || left <= 0ms) {
        timer.stop();
        emit paused();
        return;
    }
    timer.start(std::min(gap - sinceCall, left));
}
