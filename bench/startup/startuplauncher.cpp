#include "mapwatcher.h"
#include "processcounters.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

constexpr int mapTimeoutMs = 30'000;

struct Launch {
    double startupMs = 0;
    qint64 residentAtMapKiB = 0;
    qint64 residentSettledKiB = 0;
};

// From just before the process is started to its window being mapped; the resident memory
// then and again after the settle time. The program is ended afterwards.
Launch launch(MapWatcher &watcher, const QString &program, int settleMs)
{
    QProcess process;
    process.setProgram(program);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    watcher.reset();
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForStarted())
        throw std::runtime_error(program.toStdString() + " did not start");
    const auto mapped
        = watcher.waitForWindowOf(process.processId(), clock, QDeadlineTimer(mapTimeoutMs));
    if (!mapped) {
        process.kill();
        process.waitForFinished();
        throw std::runtime_error(program.toStdString() + " mapped no window in time");
    }
    Launch result;
    result.startupMs = double(*mapped) / 1e6;
    result.residentAtMapKiB = readProcessCounters(process.processId()).residentKiB;
    QThread::msleep(ulong(settleMs));
    result.residentSettledKiB = readProcessCounters(process.processId()).residentKiB;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    return result;
}

// The accessibility bus of a desktop session, started the way a desktop starts it: the session
// bus activates at-spi-bus-launcher on the first question for the address.
void startAccessibilityBus()
{
    QDBusInterface bus(
        u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, QDBusConnection::sessionBus());
    const QDBusReply<QString> address = bus.call(u"GetAddress"_s);
    if (!address.isValid() || address.value().isEmpty())
        throw std::runtime_error(
            "no accessibility bus: " + address.error().message().toStdString());
}

} // namespace

// ostrevan_startup_launcher [--accessibility-bus] RUNS SETTLE_MS PROGRAM...
// Starts each program in turn, RUNS times after one unmeasured start each (so that all of them
// find their libraries and fonts in the page cache), and writes one JSON line per measured start.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool accessibilityBus = arguments.value(0) == u"--accessibility-bus"_s;
    if (accessibilityBus)
        arguments.removeFirst();
    if (arguments.size() < 3) {
        std::fprintf(stderr,
            "usage: ostrevan_startup_launcher [--accessibility-bus] RUNS SETTLE_MS PROGRAM...\n");
        return 2;
    }
    const int runs = arguments.takeFirst().toInt();
    const int settleMs = arguments.takeFirst().toInt();
    try {
        if (accessibilityBus)
            startAccessibilityBus();
        MapWatcher watcher;
        for (const QString &program : arguments)
            launch(watcher, program, settleMs);
        for (int run = 1; run <= runs; ++run) {
            for (const QString &program : arguments) {
                const Launch result = launch(watcher, program, settleMs);
                const QJsonObject line { { u"program"_s, program },
                    { u"startup_ms"_s, result.startupMs },
                    { u"resident_at_map_kib"_s, result.residentAtMapKiB },
                    { u"resident_settled_kib"_s, result.residentSettledKiB } };
                std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
                std::fflush(stdout);
            }
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "ostrevan_startup_launcher: %s\n", error.what());
        return 1;
    }
    return 0;
}
