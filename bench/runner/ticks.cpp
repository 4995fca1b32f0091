#include "processcounters.h"
#include "runner.h"

#include <QJsonArray>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The host reports 250 ms after Stop, once the boxes have been repainted; the idle process is
// sampled from a little after its report on.
constexpr int settleAfterStopMs = 250;
constexpr int afterReportMs = 100;

// Tick error, its 99th percentile by nearest rank and maximum; drift at the last tick, the
// largest drift and the rise, from the first tick to the last, of the least-squares line through
// the drifts.
QList<double> tickFigures(const QList<double> &tickMs, int periodMs)
{
    QList<double> errors;
    QList<double> drifts;
    for (qsizetype n = 0; n < tickMs.size(); ++n) {
        errors.append(std::abs(tickMs[n] - (n > 0 ? tickMs[n - 1] : 0) - periodMs));
        drifts.append(tickMs[n] - double(n + 1) * periodMs);
    }
    const double count = double(drifts.size());
    const double meanN = (count - 1) / 2;
    const double meanDrift = std::accumulate(drifts.begin(), drifts.end(), 0.0) / count;
    double covariance = 0;
    double variance = 0;
    for (qsizetype n = 0; n < drifts.size(); ++n) {
        covariance += (double(n) - meanN) * (drifts[n] - meanDrift);
        variance += (double(n) - meanN) * (double(n) - meanN);
    }
    std::sort(errors.begin(), errors.end());
    const auto rank = std::clamp<qsizetype>(qsizetype(std::ceil(0.99 * count)), 1, errors.size());
    const auto [least, most] = std::minmax_element(drifts.begin(), drifts.end());
    return { median(errors), errors[rank - 1], errors.last(), drifts.last(),
        std::max(std::abs(*least), std::abs(*most)),
        variance > 0 ? covariance / variance * (count - 1) : 0 };
}

// One run of the host: its ticks into precision, and at 100 ms the running cost and, from
// outside, the idle process after Stop.
void runTickHost(bool isOstrevan, int periodMs, int ticks, const Options &options,
    Section &precision, Section &running, Section &idle)
{
    QProcess host;
    startChild(host, QString::fromUtf8(Programs::tickHost),
        { isOstrevan ? u"ostrevan"_s : u"floor"_s, QString::number(periodMs),
            QString::number(ticks) });
    const auto report = nextJsonLine(host, QDeadlineTimer(30'000 + 2 * qint64(ticks) * periodMs));
    QList<double> tickMs;
    for (const QJsonValue tick : report.value_or(QJsonObject()).value(u"ticks_ns"_s).toArray())
        tickMs.append(tick.toDouble() / 1e6);
    if (tickMs.size() != ticks) {
        finishChild(host, false);
        throw std::runtime_error("the tick host reported too few ticks");
    }
    precision.add(isOstrevan, tickFigures(tickMs, periodMs));
    if (periodMs == 100) {
        const double intervals = double(ticks - 1);
        running.add(isOstrevan,
            { report->value(u"cpu_ns"_s).toDouble() / intervals / 1e3,
                report->value(u"voluntary_switches"_s).toDouble() / intervals });
        QThread::msleep(afterReportMs);
        const ProcessCounters before = readProcessCounters(host.processId());
        QThread::sleep(ulong(options.idleSeconds));
        const ProcessCounters after = readProcessCounters(host.processId());
        idle.add(isOstrevan,
            { double(after.voluntarySwitches - before.voluntarySwitches) / options.idleSeconds,
                double(after.cpuNs - before.cpuNs) / 1e6 });
    }
    finishChild(host, true);
}

} // namespace

QList<Section> benchTicks(const Options &options)
{
    const QString floor = u"a bare Qt::PreciseTimer QTimer updating a bare read-only QLineEdit"_s;
    const QString runs = runCount(options.runs);
    Section running { u"Running at 100 ms, from the first tick to the last, %1"_s.arg(runs), floor,
        { Row(Figures::cpuPerTick), Row(Figures::switchesPerTick) } };
    Section idle { u"Idle after Stop, %1 s from %2 ms after it, %3"_s.arg(options.idleSeconds)
                       .arg(settleAfterStopMs + afterReportMs)
                       .arg(runs),
        floor + u", stopped and emptied"_s,
        { Row(Figures::idleSwitches),
            Row(Figures::idleCpu, QString::number(options.idleSeconds)) } };
    QList<Section> sections;
    for (const auto &[periodMs, ticks] :
        { std::pair { 100, options.ticksAt100Ms }, std::pair { 900, options.ticksAt900Ms } }) {
        Section precision { u"Tick precision at %1 ms, %2 ticks from the release of Start, %3"_s
                                .arg(periodMs)
                                .arg(ticks)
                                .arg(runs),
            floor,
            { Row(Figures::tickErrorMedian), Row(Figures::tickErrorP99), Row(Figures::tickErrorMax),
                Row(Figures::driftAtLast, QString::number(ticks)), Row(Figures::largestDrift),
                Row(Figures::driftGrowth) } };
        for (int run = 1; run <= options.runs; ++run) {
            std::fprintf(stderr, "ticks at %d ms: run %d of %d\n", periodMs, run, options.runs);
            for (const bool isOstrevan : { true, false })
                runTickHost(isOstrevan, periodMs, ticks, options, precision, running, idle);
        }
        sections.append(precision);
    }
    return sections + QList<Section> { running, idle };
}
