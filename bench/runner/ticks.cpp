#include "processcounters.h"
#include "runner.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <string_view>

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

// Messages of 35 characters, the longest the input takes, one per script: a cycle is 18 ticks,
// and the later ticks, from the second cycle on, paint excerpts that have been painted before.
struct Message {
    const char *script;
    const char16_t *text;
};
constexpr std::array<Message, 3> messages { {
    { "Latin", u"The quick brown fox jumps over dogs" },
    { "Cyrillic", u"Съдържанието им да е динамично, ако" },
    // 35 colour emoji of the kinds people send: faces, skin tones, flags, a heart and joined
    // sequences, 17 kinds over and over. A line of plain faces costs a paint little more than
    // letters do; one of skin tones or flags, which Qt renders afresh each time, ten times as
    // much.
    { "emoji",
        u"\U0001F600\U0001F44D\U0001F3FD\U0001F1E7\U0001F1EC\u2764\uFE0F\U0001F469\U0001F3FF\u200D"
        u"\U0001F4BB\U0001F602\U0001F1E9\U0001F1EA\U0001F44B\U0001F3FB\U0001F468\u200D\U0001F469"
        u"\u200D\U0001F467\U0001F389\U0001F1FA\U0001F1E6\U0001F64F\U0001F3FE\U0001F3F3\uFE0F\u200D"
        u"\U0001F308\U0001F60D\U0001F1EF\U0001F1F5\U0001F44F\U0001F3FC\U0001F525\U0001F600"
        u"\U0001F44D\U0001F3FD\U0001F1E7\U0001F1EC\u2764\uFE0F\U0001F469\U0001F3FF\u200D\U0001F4BB"
        u"\U0001F602"
        u"\U0001F1E9\U0001F1EA\U0001F44B\U0001F3FB\U0001F468\u200D\U0001F469\u200D\U0001F467"
        u"\U0001F389\U0001F1FA\U0001F1E6\U0001F64F\U0001F3FE\U0001F3F3\uFE0F\u200D\U0001F308"
        u"\U0001F60D\U0001F1EF\U0001F1F5\U0001F44F\U0001F3FC\U0001F525\U0001F600" },
} };
constexpr int cycleTicks = 18;
constexpr int laterFromTick = cycleTicks + 1;

// Runs of the host on each message at 100 ms, all at the same time: each one's CPU time per tick
// in the first cycle and in the later ones. Run together, the messages' ticks meet the same load
// of the machine, which would otherwise swing their ratio run by run as much as the costs differ.
std::array<std::pair<double, double>, messages.size()> runMessageHosts(bool isOstrevan, int ticks)
{
    std::array<QProcess, messages.size()> hosts;
    for (std::size_t m = 0; m < messages.size(); ++m)
        startChild(hosts[m], QString::fromUtf8(Programs::tickHost),
            { isOstrevan ? u"ostrevan"_s : u"floor"_s, u"100"_s, QString::number(ticks),
                QString::fromUtf16(messages[m].text), QString::number(laterFromTick) });
    std::array<std::pair<double, double>, messages.size()> costs;
    const QDeadlineTimer deadline(30'000 + 2 * qint64(ticks) * 100);
    for (std::size_t m = 0; m < messages.size(); ++m) {
        const auto report = nextJsonLine(hosts[m], deadline);
        if (!report || report->value(u"ticks_ns"_s).toArray().size() != ticks) {
            finishChild(hosts[m], false);
            throw std::runtime_error("the tick host reported too few ticks");
        }
        const double allNs = report->value(u"cpu_ns"_s).toDouble();
        const double laterNs = report->value(u"later_cpu_ns"_s).toDouble();
        costs[m] = { (allNs - laterNs) / (laterFromTick - 1) / 1e3,
            laterNs / double(ticks - laterFromTick) / 1e3 };
    }
    for (QProcess &host : hosts)
        finishChild(host, true);
    return costs;
}

Section timeMessages(const Options &options)
{
    const int ticks = options.quick ? 30 : 100;
    // Three times the other sections' runs, in about the time that as many runs of one message
    // after the other took.
    const int runs = 3 * options.runs;
    Section section {
        u"Running at 100 ms on a message of 35 characters, the three at the same time, %1 ticks, "
        "from tick %2 (the second cycle) to the last, %3"_s.arg(ticks)
            .arg(laterFromTick)
            .arg(runCount(runs)),
        u"a bare read-only QLineEdit of the output box's size and font showing the same "
        "excerpts"_s,
        {}
    };
    for (const Message &message : messages)
        section.rows.append(std::string_view(message.script) == "emoji"
                ? Row(Figures::emojiCpuPerTick)
                : Row(Figures::messageCpuPerTick, QString::fromUtf8(message.script)));
    section.rows.append(Row(Figures::emojiOverLatin));
    for (const Message &message : messages)
        section.rows.append(Row(Figures::firstCycleCpu, QString::fromUtf8(message.script)));

    for (int run = 1; run <= runs; ++run) {
        std::fprintf(stderr, "ticks on each message: run %d of %d\n", run, runs);
        // Ostrevan and its floor one after the other, as everywhere else.
        for (const bool isOstrevan : { true, false }) {
            QList<double> later;
            QList<double> first;
            for (const auto &[firstCycle, laterCycles] : runMessageHosts(isOstrevan, ticks)) {
                first.append(firstCycle);
                later.append(laterCycles);
            }
            section.add(isOstrevan, later + QList<double> { later[2] / later[0] } + first);
        }
    }
    return section;
}

// The second cycle exactly, each of its 18 excerpts once: ticks 19 to 37.
constexpr int countedTicks = laterFromTick + cycleTicks;

// One run of the host under callgrind on a message: the instructions that its user-interface
// thread, where the box, the window and the animator do their work, ran per tick of the second
// cycle, which the host counts alone (tickrecorder.cpp). A count does not swing with the
// machine's load, the CPU time does. It leaves out the kernel and the X server, and Qt's other
// threads (the one that reads the X connection, the pool that fills gradients), whose share of a
// window of 18 ticks varied by a tenth from run to run.
double countMessageHost(bool isOstrevan, const Message &message)
{
    const QTemporaryDir directory;
    if (!directory.isValid())
        throw std::runtime_error("no temporary directory for callgrind's counts");
    const QString counts = directory.filePath(u"callgrind.out"_s);
    QProcess host;
    startChild(host, u"valgrind"_s,
        { u"--tool=callgrind"_s, u"--separate-threads=yes"_s, u"--callgrind-out-file="_s + counts,
            QString::fromUtf8(Programs::tickHost), isOstrevan ? u"ostrevan"_s : u"floor"_s,
            u"100"_s, QString::number(countedTicks), QString::fromUtf16(message.text),
            QString::number(laterFromTick) });
    // Under callgrind the first cycle of colour emoji takes a good part of a minute.
    const auto report = nextJsonLine(host, QDeadlineTimer(300'000));
    if (!report || report->value(u"ticks_ns"_s).toArray().size() != countedTicks) {
        finishChild(host, false);
        throw std::runtime_error("the tick host under callgrind reported too few ticks");
    }
    finishChild(host, true);
    // The counts written at the last tick, the first dump, of the first thread, the one that
    // ticks: "summary: N" or, from some versions on, "totals: N".
    QFile dump(counts + u".1-01"_s);
    if (!dump.open(QIODevice::ReadOnly))
        throw std::runtime_error("callgrind wrote no counts of the later ticks");
    static const QRegularExpression total(
        u"^(?:summary|totals): (\\d+)"_s, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = total.match(QString::fromUtf8(dump.readAll()));
    if (!found.hasMatch())
        throw std::runtime_error("callgrind's counts of the later ticks hold no total");
    return found.captured(1).toDouble() / (countedTicks - laterFromTick);
}

Section countMessages()
{
    Section section { u"Instructions on a message of 35 characters at 100 ms, counted by callgrind "
                      "over the second cycle (ticks %1 to %2), 1 run"_s.arg(laterFromTick)
                          .arg(countedTicks),
        u"a bare read-only QLineEdit of the output box's size and font showing the same "
        "excerpts"_s,
        {} };
    for (const Message &message : messages)
        section.rows.append(Row(Figures::messageInstructions, QString::fromUtf8(message.script)));
    section.rows.append(Row(Figures::emojiOverLatinInstructions));
    std::fprintf(stderr, "instructions on each message, under callgrind\n");
    for (const bool isOstrevan : { true, false }) {
        QList<double> counts;
        for (const Message &message : messages)
            counts.append(countMessageHost(isOstrevan, message));
        section.add(isOstrevan, counts + QList<double> { counts[2] / counts[0] });
    }
    return section;
}

} // namespace

QList<Section> benchMessages(const Options &options)
{
    return { timeMessages(options), countMessages() };
}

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
