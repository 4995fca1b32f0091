#include "benchitems.h"
#include "childprocess.h"
#include "processsample.h"
#include "programs.h"
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono;

// The host reports 250 ms after Stop, when the boxes have been repainted.
constexpr milliseconds settleAfterStop { 250 };
constexpr milliseconds afterReport { 100 };

struct IdleCost {
    double wakeupsPerSecond = 0;
    double cpuMs = 0;
};

struct TickRun {
    // When each excerpt reached the output box, counted from the Start click.
    std::vector<double> tickMs;
    // Spent by the whole process from the first tick to the last.
    double cpuNs = 0;
    double wakeups = 0;
    IdleCost idle;
};

TickRun runTickHost(const std::string &subject, int periodMs, int ticks, seconds idleTime)
{
    ChildProcess host(
        { Programs::tickHost, subject, std::to_string(periodMs), std::to_string(ticks) });
    const auto deadline = steady_clock::now() + seconds(30) + 2 * ticks * milliseconds(periodMs);
    TickRun run;
    bool stopped = false;
    while (const auto line = host.readLine(deadline)) {
        std::istringstream fields(*line);
        std::string key;
        fields >> key;
        if (key == "ticks") {
            long long ns = 0;
            while (fields >> ns)
                run.tickMs.push_back(double(ns) / 1e6);
        } else if (key == "cpu_ns") {
            fields >> run.cpuNs;
        } else if (key == "wakeups") {
            fields >> run.wakeups;
        } else if (key == "stopped") {
            stopped = true;
            break;
        }
    }
    if (!stopped || run.tickMs.size() != std::size_t(ticks))
        throw std::runtime_error("the " + subject + " tick host at " + std::to_string(periodMs)
            + " ms did not report " + std::to_string(ticks) + " ticks");

    // The host has stopped and settled; once it has gone back to its event loop after saying
    // so, it should sleep.
    std::this_thread::sleep_for(afterReport);
    const ProcessSample before = sampleProcess(host.pid());
    std::this_thread::sleep_for(idleTime);
    const ProcessSample after = sampleProcess(host.pid());
    run.idle.wakeupsPerSecond
        = double(after.voluntarySwitches - before.voluntarySwitches) / double(idleTime.count());
    run.idle.cpuMs = double(after.cpuNs - before.cpuNs) / 1e6;
    return run;
}

struct TickFigures {
    double medianError = 0;
    double p99Error = 0;
    double maxError = 0;
    double driftAtLast = 0;
    double largestDrift = 0;
    // How much the drift grows from the first tick to the last, on the least-squares line
    // through all of them.
    double driftGrowth = 0;
};

TickFigures tickFigures(const std::vector<double> &tickMs, int periodMs)
{
    std::vector<double> errors;
    double previous = 0;
    TickFigures figures;
    for (std::size_t n = 1; n <= tickMs.size(); ++n) {
        const double tick = tickMs[n - 1];
        errors.push_back(std::abs(tick - previous - periodMs));
        previous = tick;
        const double drift = tick - double(n) * periodMs;
        figures.largestDrift = std::max(figures.largestDrift, std::abs(drift));
        figures.driftAtLast = drift;
    }
    const double count = double(tickMs.size());
    const double meanN = (count + 1) / 2;
    double meanDrift = 0;
    for (std::size_t n = 1; n <= tickMs.size(); ++n)
        meanDrift += (tickMs[n - 1] - double(n) * periodMs) / count;
    double covariance = 0;
    double variance = 0;
    for (std::size_t n = 1; n <= tickMs.size(); ++n) {
        const double drift = tickMs[n - 1] - double(n) * periodMs;
        covariance += (double(n) - meanN) * (drift - meanDrift);
        variance += (double(n) - meanN) * (double(n) - meanN);
    }
    figures.driftGrowth = variance > 0 ? covariance / variance * (count - 1) : 0;
    figures.medianError = summarise(errors).median;
    figures.p99Error = percentile(errors, 0.99);
    figures.maxError = summarise(errors).max;
    return figures;
}

void addRun(bool isOstrevan, Row &row, double value)
{
    (isOstrevan ? row.ostrevan : row.floor).push_back(value);
}

} // namespace

std::vector<Section> benchTicks(const BenchOptions &options)
{
    const std::string floorName
        = "a bare Qt::PreciseTimer QTimer updating a bare read-only QLineEdit";
    std::vector<Section> sections;
    Row cpuPerTick { "CPU time per tick, µs", {}, {}, { Target::Kind::RatioAtMost, 1.2 }, 1 };
    Row wakeupsPerTick { "voluntary context switches per tick", {}, {}, {}, 2 };
    Row idleWakeups { "voluntary context switches per second", {}, {},
        { Target::Kind::ZeroOrFloor, 0 }, 2 };
    Row idleCpu { "CPU time over the " + std::to_string(options.idleTime.count()) + " s, ms", {},
        {}, { Target::Kind::ZeroOrFloor, 0 }, 3 };

    for (const auto &[periodMs, ticks] :
        { std::pair { 100, options.ticksAt100Ms }, std::pair { 900, options.ticksAt900Ms } }) {
        const std::string tickCount = std::to_string(ticks);
        Row median { "tick error, median, ms", {}, {}, { Target::Kind::MagnitudeAtMost, 0.5 }, 3 };
        Row p99 { "tick error, 99th percentile, ms", {}, {}, { Target::Kind::MagnitudeAtMost, 2 },
            3 };
        Row max { "tick error, maximum, ms", {}, {}, {}, 3 };
        Row drift { "drift at tick " + tickCount + ", ms", {}, {},
            { Target::Kind::MagnitudeAtMost, 2 }, 3 };
        Row largestDrift { "largest drift over the run, ms", {}, {}, {}, 3 };
        Row driftGrowth { "drift growth over the run, fitted, ms", {}, {},
            { Target::Kind::MagnitudeAtMost, 2 }, 3 };

        for (int run = 1; run <= options.runs; ++run) {
            std::cerr << "ticks at " << periodMs << " ms: run " << run << " of " << options.runs
                      << std::endl;
            for (const bool isOstrevan : { true, false }) {
                const seconds idleTime = periodMs == 100 ? options.idleTime : seconds(0);
                const TickRun result
                    = runTickHost(isOstrevan ? "ostrevan" : "floor", periodMs, ticks, idleTime);
                const TickFigures figures = tickFigures(result.tickMs, periodMs);
                addRun(isOstrevan, median, figures.medianError);
                addRun(isOstrevan, p99, figures.p99Error);
                addRun(isOstrevan, max, figures.maxError);
                addRun(isOstrevan, drift, figures.driftAtLast);
                addRun(isOstrevan, largestDrift, figures.largestDrift);
                addRun(isOstrevan, driftGrowth, figures.driftGrowth);
                if (periodMs != 100)
                    continue;
                const double intervals = double(ticks - 1);
                addRun(isOstrevan, cpuPerTick, result.cpuNs / intervals / 1e3);
                addRun(isOstrevan, wakeupsPerTick, result.wakeups / intervals);
                addRun(isOstrevan, idleWakeups, result.idle.wakeupsPerSecond);
                addRun(isOstrevan, idleCpu, result.idle.cpuMs);
            }
        }
        sections.push_back({ "Tick precision at " + std::to_string(periodMs) + " ms, " + tickCount
                + " ticks from the release of Start",
            floorName, { median, p99, max, drift, largestDrift, driftGrowth } });
    }
    sections.push_back({ "Running at 100 ms, from the first tick to the last", floorName,
        { cpuPerTick, wakeupsPerTick } });
    sections.push_back({ "Idle after Stop, " + std::to_string(options.idleTime.count()) + " s from "
            + std::to_string((settleAfterStop + afterReport).count()) + " ms after it",
        floorName + ", stopped and emptied", { idleWakeups, idleCpu } });
    return sections;
}
