#include "runner.h"

#include <QProcessEnvironment>

#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

constexpr int startupRunsPerRun = 8;

// Starts Ostrevan and its floor alternately, through the launcher, and reads what it measured.
Section startupSection(const Options &options, bool accessibilityBus)
{
    const int runs = startupRunsPerRun * options.runs;
    const QString ostrevan = QString::fromUtf8(Programs::ostrevan);
    QStringList arguments { QString::number(runs), QString::number(options.settleAfterMapMs),
        ostrevan, QString::fromUtf8(Programs::floorWindow) };
    QString program = QString::fromUtf8(Programs::startupLauncher);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"AT_SPI_BUS_ADDRESS"_s);
    if (accessibilityBus) {
        // A session bus of its own, which ends with the launcher, and on it the accessibility
        // bus, as on a desktop.
        arguments.prepend(u"--accessibility-bus"_s);
        arguments.prepend(program);
        arguments.prepend(u"--"_s);
        program = u"dbus-run-session"_s;
        environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    } else {
        // No session bus at all, not even the one that libdbus would find in the runtime folder.
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"disabled:"_s);
    }

    const QString busName = accessibilityBus ? u"with"_s : u"without"_s;
    Section section {
        u"Start-up and memory, %1 an accessibility bus, %2 starts each"_s.arg(busName).arg(runs),
        u"the least Qt Widgets window with the same size, font and controls"_s,
        { Row(Figures::startup), Row(Figures::residentAtMap),
            Row(Figures::residentSettled, QString::number(options.settleAfterMapMs)) }
    };
    QProcess launcher;
    launcher.setProcessEnvironment(environment);
    startChild(launcher, program, arguments);
    const QDeadlineTimer deadline(60'000 + 2 * qint64(runs) * (options.settleAfterMapMs + 5000));
    int floorStarts = 0;
    while (const auto line = nextJsonLine(launcher, deadline)) {
        const bool isOstrevan = line->value(u"program"_s).toString() == ostrevan;
        section.add(isOstrevan,
            { line->value(u"startup_ms"_s).toDouble(),
                line->value(u"resident_at_map_kib"_s).toDouble() / 1024,
                line->value(u"resident_settled_kib"_s).toDouble() / 1024 });
        if (!isOstrevan)
            std::fprintf(stderr, "start-up %s an accessibility bus: %d of %d\n",
                qPrintable(busName), ++floorStarts, runs);
    }
    finishChild(launcher, false);
    if (floorStarts != runs)
        throw std::runtime_error("the start-up launcher measured too few starts");
    return section;
}

} // namespace

QList<Section> benchStartup(const Options &options)
{
    return { startupSection(options, false), startupSection(options, true) };
}
