#pragma once

#include "table.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QList>
#include <QProcess>

#include <optional>

struct Options {
    // Each figure is the median of this many runs of Ostrevan and as many of its floor,
    // alternating; start-up, which is quick and noisy, takes eight times as many.
    int runs = 5;
    int ticksAt100Ms = 200;
    int ticksAt900Ms = 30;
    int idleSeconds = 5;
    int settleAfterMapMs = 1000;
    // A quick run checks that everything works; its figures are not worth judging.
    bool quick = false;
};

QList<Section> benchStartup(const Options &options);
QList<Section> benchTicks(const Options &options);
QList<Section> benchMessages(const Options &options);
QList<Section> benchAnimator(const Options &options);

// The programs that the benchmarks run, as built beside this one.
namespace Programs {
inline constexpr const char *ostrevan = OSTREVAN_PROGRAM;
inline constexpr const char *floorWindow = OSTREVAN_FLOOR_WINDOW;
inline constexpr const char *startupLauncher = OSTREVAN_STARTUP_LAUNCHER;
inline constexpr const char *tickHost = OSTREVAN_TICK_HOST;
inline constexpr const char *animatorBench = OSTREVAN_ANIMATOR_BENCH;
} // namespace Programs

// Everything that a run starts ends with it, whether it passes, fails or is interrupted: this
// process adopts every process orphaned below it, and notes Ctrl+C, SIGTERM and SIGHUP, which
// the waits below turn into Interrupted.
void takeChargeOfEverythingStarted();
struct Interrupted {
    int signal;
};
void throwIfInterrupted();
// Ends every process still below this one, and waits until they are gone.
void endEverythingStarted();

// Starts a program whose standard output is read here; its error output is kept and shown only
// when it fails (the D-Bus daemons in particular talk a lot).
void startChild(QProcess &process, const QString &program, const QStringList &arguments);
// Waits until the child ends or the deadline passes.
void waitForChild(QProcess &process, QDeadlineTimer deadline);
// The next line of the child's output, read as JSON; nothing at its end or at the deadline.
std::optional<QJsonObject> nextJsonLine(QProcess &process, QDeadlineTimer deadline);
// Ends the child if it still runs; throws, with what it said, when it failed.
void finishChild(QProcess &process, bool endIt);
