#include "fixedcontent.h"
#include "floorsubject.h"
#include "ostrevansubject.h"
#include "tickrecorder.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Long enough for the repaint after Stop, so that only the idle process is measured after it.
constexpr int settleAfterStopMs = 250;

// One JSON line, once the host has stopped and settled.
void report(const TickRecorder &recorder)
{
    QJsonArray ticks;
    for (const qint64 ns : recorder.tickNs())
        ticks.append(ns);
    const QJsonObject line { { u"ticks_ns"_s, ticks }, { u"cpu_ns"_s, recorder.runningCpuNs() },
        { u"voluntary_switches"_s, recorder.runningWakeups() },
        { u"later_cpu_ns"_s, recorder.laterCpuNs() } };
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

std::unique_ptr<TickSubject> makeSubject(const QString &name, int periodMs, const QString &message)
{
    if (name == u"ostrevan")
        return std::make_unique<OstrevanSubject>(periodMs, message);
    if (name == u"floor")
        return std::make_unique<FloorSubject>(periodMs, message);
    throw std::runtime_error("no subject " + name.toStdString());
}

} // namespace

// ostrevan_tick_host ostrevan|floor PERIOD_MS TICKS [MESSAGE [LATER_FROM_TICK]]
// Without a message, the window's own first input; the later CPU time is counted from the given
// tick to the last (from the first when none is given).
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 4 || arguments.size() > 6) {
        std::fprintf(stderr,
            "usage: ostrevan_tick_host ostrevan|floor PERIOD_MS TICKS [MESSAGE "
            "[LATER_FROM_TICK]]\n");
        return 2;
    }
    const QString message = arguments.size() > 4
        ? arguments.at(4)
        : FixedContent::lineBoxes[FixedContent::inputIndex].initialText.toString();
    const int laterFrom = arguments.size() > 5 ? arguments.at(5).toInt() : 1;
    try {
        if (laterFrom < 1 || laterFrom >= arguments.at(3).toInt())
            throw std::runtime_error("the later ticks begin outside the run");
        const std::unique_ptr<TickSubject> subject
            = makeSubject(arguments.at(1), arguments.at(2).toInt(), message);
        subject->window()->show();
        if (!QTest::qWaitForWindowExposed(subject->window()))
            throw std::runtime_error("the window was not exposed");

        auto *recorder = new TickRecorder(*subject, arguments.at(3).toInt(), laterFrom);
        QObject::connect(
            recorder, &TickRecorder::finished, recorder,
            [&subject, recorder] {
                subject->stop();
                QTimer::singleShot(settleAfterStopMs, recorder, [recorder] { report(*recorder); });
            },
            Qt::QueuedConnection);
        QTimer::singleShot(settleAfterStopMs, recorder, [&subject, recorder] {
            subject->pressStart();
            recorder->markStart();
            subject->releaseStart();
        });
        return QApplication::exec();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "ostrevan_tick_host: %s\n", error.what());
        return 1;
    }
}
