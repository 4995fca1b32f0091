#include "runner.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

QString processorName()
{
    QFile cpuinfo(u"/proc/cpuinfo"_s);
    cpuinfo.open(QIODevice::ReadOnly);
    for (const QByteArray &line : cpuinfo.readAll().split('\n')) {
        if (line.startsWith("model name"))
            return QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    }
    return u"unknown processor"_s;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Runs each benchmark of Ostrevan and its floor alternately "
                                     "and prints one table of medians."_s);
    parser.addHelpOption();
    const QCommandLineOption runs(
        u"runs"_s, u"Runs of each (start-up: eight times as many)."_s, u"N"_s, u"5"_s);
    const QCommandLineOption only(u"only"_s, u"Some of startup,ticks,messages,animator."_s,
        u"LIST"_s, u"startup,ticks,messages,animator"_s);
    const QCommandLineOption quick(u"quick"_s, u"A check that all works: no verdicts."_s);
    const QCommandLineOption markdown(u"markdown"_s, u"The table in Markdown."_s);
    parser.addOptions({ runs, only, quick, markdown });
    parser.process(application);

    Options options;
    options.runs = parser.value(runs).toInt();
    if (parser.isSet(quick))
        options = Options { 1, 20, 5, 1, 200, true };
    if (options.runs < 1)
        parser.showHelp(2);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "ostrevan_bench_runner needs an X display; ./benchmark starts one\n");
        return 2;
    }
    // The programs under test draw on the X server, whatever the caller's environment says.
    qputenv("QT_QPA_PLATFORM", "xcb");

    takeChargeOfEverythingStarted();
    const QDateTime started = QDateTime::currentDateTime();
    int status = 0;
    try {
        const QStringList items = parser.value(only).split(u',');
        QList<Section> sections;
        if (items.contains(u"startup"_s))
            sections += benchStartup(options);
        if (items.contains(u"ticks"_s))
            sections += benchTicks(options);
        if (items.contains(u"messages"_s))
            sections += benchMessages(options);
        if (items.contains(u"animator"_s))
            sections += benchAnimator(options);

        const Form form = parser.isSet(markdown) ? Form::Markdown : Form::Terminal;
        QString text = paragraph(
            u"Measured %1 on %2 cores (%3), Qt %4, X display %5. Each figure "
            "is the median of the runs of Ostrevan and of its floor, which "
            "alternate, with the least and the greatest run in brackets.%6"_s
                .arg(started.toString(Qt::ISODate))
                .arg(QThread::idealThreadCount())
                .arg(processorName(), QString::fromUtf8(qVersion()),
                    qEnvironmentVariable("DISPLAY"),
                    options.quick ? u" A quick check, not a measurement."_s : QString()),
            form);
        text += (form == Form::Markdown ? u"\n"_s : QString())
            + table(sections, form, !options.quick) + u"\n"_s
            + paragraph(u"Tick error: |interval − period| between successive excerpts reaching "
                        "the output box, the first counted from the release of Start. Drift at "
                        "tick N: its time from that release − N × period. Drift growth: the rise "
                        "of the least-squares line through the drifts from the first tick to the "
                        "last. Context switches: the voluntary ones. Ratio: Ostrevan's median over "
                        "the floor's, where both are amounts of the same cost."_s
                    + (options.quick ? QString()
                                     : u" Met: whether Ostrevan's median meets the target, and in "
                                       "brackets the floor's, where the target holds for the "
                                       "floor too."_s),
                form);
        std::fputs(text.toUtf8().constData(), stdout);
    } catch (const Interrupted &interrupted) {
        endEverythingStarted();
        std::fprintf(
            stderr, "ostrevan_bench_runner: interrupted; everything it started has ended\n");
        // Ended by the signal, as the shell that waits for it expects.
        std::signal(interrupted.signal, SIG_DFL);
        std::raise(interrupted.signal);
        status = 128 + interrupted.signal;
    } catch (const std::exception &error) {
        status = 1;
        std::fprintf(stderr, "ostrevan_bench_runner: %s\n", error.what());
    }
    endEverythingStarted();
    return status;
}
