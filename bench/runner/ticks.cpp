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

struct TickRun {
    // When each excerpt reached the output box, counted from the release of Start.
    QList<double> tickMs;
    // Spent by the whole process from the first tick to the last.
    double cpuNs = 0;
    double switches = 0;
    double idleSwitchesPerSecond = 0;
    double idleCpuMs = 0;
};

TickRun runTickHost(const QString &subject, int periodMs, int ticks, int idleSeconds)
{
    QProcess host;
    startChild(host, QString::fromUtf8(Programs::tickHost),
        { subject, QString::number(periodMs), QString::number(ticks) });
    const auto report = nextJsonLine(host, QDeadlineTimer(30'000 + 2 * qint64(ticks) * periodMs));
    if (!report) {
        finishChild(host, false);
        throw std::runtime_error("the tick host reported nothing");
    }
    TickRun run;
    for (const QJsonValue tick : report->value(u"ticks_ns"_s).toArray())
        run.tickMs.append(tick.toDouble() / 1e6);
    run.cpuNs = report->value(u"cpu_ns"_s).toDouble();
    run.switches = report->value(u"voluntary_switches"_s).toDouble();
    if (run.tickMs.size() != ticks)
        throw std::runtime_error("the tick host reported too few ticks");

    QThread::msleep(afterReportMs);
    const ProcessCounters before = readProcessCounters(host.processId());
    QThread::sleep(ulong(idleSeconds));
    const ProcessCounters after = readProcessCounters(host.processId());
    finishChild(host, true);
    if (idleSeconds > 0) {
        run.idleSwitchesPerSecond
            = double(after.voluntarySwitches - before.voluntarySwitches) / idleSeconds;
        run.idleCpuMs = double(after.cpuNs - before.cpuNs) / 1e6;
    }
    return run;
}

struct TickFigures {
    double medianError = 0;
    double p99Error = 0;
    double maxError = 0;
    double driftAtLast = 0;
    double largestDrift = 0;
    // The rise, from the first tick to the last, of the least-squares line through the drifts.
    double driftGrowth = 0;
};

TickFigures tickFigures(const QList<double> &tickMs, int periodMs)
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
    // The 99th percentile by nearest rank.
    const auto rank = std::clamp<qsizetype>(qsizetype(std::ceil(0.99 * count)), 1, errors.size());
    const auto [least, most] = std::minmax_element(drifts.begin(), drifts.end());
    return { median(errors), errors[rank - 1], errors.last(), drifts.last(),
        std::max(std::abs(*least), std::abs(*most)),
        variance > 0 ? covariance / variance * (count - 1) : 0 };
}

} // namespace

QList<Section> benchTicks(const Options &options)
{
    const QString floor = u"a bare Qt::PreciseTimer QTimer updating a bare read-only QLineEdit"_s;
    const QString runs = runCount(options.runs);
    QList<Section> sections;
    Row cpuPerTick(Figures::cpuPerTick);
    Row switchesPerTick(Figures::switchesPerTick);
    Row idleSwitches(Figures::idleSwitches);
    Row idleCpu(Figures::idleCpu, QString::number(options.idleSeconds));

    for (const auto &[periodMs, ticks] :
        { std::pair { 100, options.ticksAt100Ms }, std::pair { 900, options.ticksAt900Ms } }) {
        Row median(Figures::tickErrorMedian);
        Row p99(Figures::tickErrorP99);
        Row max(Figures::tickErrorMax);
        Row drift(Figures::driftAtLast, QString::number(ticks));
        Row largestDrift(Figures::largestDrift);
        Row driftGrowth(Figures::driftGrowth);
        for (int run = 1; run <= options.runs; ++run) {
            std::fprintf(stderr, "ticks at %d ms: run %d of %d\n", periodMs, run, options.runs);
            for (const bool isOstrevan : { true, false }) {
                // The idle process is measured once, after the run at 100 ms.
                const TickRun result = runTickHost(isOstrevan ? u"ostrevan"_s : u"floor"_s,
                    periodMs, ticks, periodMs == 100 ? options.idleSeconds : 0);
                const TickFigures figures = tickFigures(result.tickMs, periodMs);
                median.add(isOstrevan, figures.medianError);
                p99.add(isOstrevan, figures.p99Error);
                max.add(isOstrevan, figures.maxError);
                drift.add(isOstrevan, figures.driftAtLast);
                largestDrift.add(isOstrevan, figures.largestDrift);
                driftGrowth.add(isOstrevan, figures.driftGrowth);
                if (periodMs != 100)
                    continue;
                const double intervals = double(ticks - 1);
                cpuPerTick.add(isOstrevan, result.cpuNs / intervals / 1e3);
                switchesPerTick.add(isOstrevan, result.switches / intervals);
                idleSwitches.add(isOstrevan, result.idleSwitchesPerSecond);
                idleCpu.add(isOstrevan, result.idleCpuMs);
            }
        }
        sections.append(
            { u"Tick precision at %1 ms, %2 ticks from the release of Start, %3"_s.arg(periodMs)
                    .arg(ticks)
                    .arg(runs),
                floor, { median, p99, max, drift, largestDrift, driftGrowth } });
    }
    sections.append({ u"Running at 100 ms, from the first tick to the last, %1"_s.arg(runs), floor,
        { cpuPerTick, switchesPerTick } });
    sections.append({ u"Idle after Stop, %1 s from %2 ms after it, %3"_s.arg(options.idleSeconds)
                          .arg(settleAfterStopMs + afterReportMs)
                          .arg(runs),
        floor + u", stopped and emptied"_s, { idleSwitches, idleCpu } });
    return sections;
}
