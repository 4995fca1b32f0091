#include "benchitems.h"

#include <QDateTime>
#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>

namespace {

constexpr const char *usage
    = "usage: ostrevan_bench [--runs N] [--quick] [--only startup,ticks,animator]\n"
      "  --runs N   runs of Ostrevan and as many of each floor, alternating (default 5)\n"
      "  --quick    20 ticks at 100 ms and 5 at 900 ms, 1 s idle: a check, not a measurement\n";

std::string processorName()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    }
    return "unknown processor";
}

std::set<std::string> splitList(const std::string &list)
{
    std::set<std::string> items;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        const std::size_t end = std::min(list.find(',', begin), list.size());
        items.insert(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return items;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchOptions options;
    std::set<std::string> items { "startup", "ticks", "animator" };
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            options.runs = std::atoi(argv[++i]);
        } else if (argument == "--only" && i + 1 < argc) {
            items = splitList(argv[++i]);
        } else if (argument == "--quick") {
            quick = true;
            options.ticksAt100Ms = 20;
            options.ticksAt900Ms = 5;
            options.idleTime = std::chrono::seconds(1);
        } else {
            std::cerr << usage;
            return 2;
        }
    }
    if (options.runs < 1) {
        std::cerr << usage;
        return 2;
    }
    // The programs under test draw on the real X server, whatever the caller's environment says.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::cerr << "ostrevan_bench needs an X display in DISPLAY; ./benchmark starts one\n";
        return 2;
    }

    try {
        std::vector<Section> sections;
        const auto add = [&sections](std::vector<Section> more) {
            sections.insert(sections.end(), more.begin(), more.end());
        };
        if (items.contains("startup"))
            add(benchStartup(options));
        if (items.contains("ticks"))
            add(benchTicks(options));
        if (items.contains("animator"))
            add(benchAnimator(options));

        std::cout << "Measured " << QDateTime::currentDateTime().toString(Qt::ISODate).toStdString()
                  << " on " << std::thread::hardware_concurrency() << " cores (" << processorName()
                  << "), Qt " << qVersion() << ", X display " << display << "; each figure is "
                  << "the median of " << options.runs << " runs of Ostrevan and " << options.runs
                  << " of its floor, alternating"
                  << (quick ? " (quick check, not a measurement)" : "") << ".\n\n";
        printTable(std::cout, sections);
        std::cout << "\nTick error: |interval − period| between successive excerpts reaching the "
                     "output box, the first counted from the release of Start. Drift at tick N: "
                     "its time from that release − N × period. Drift growth: the rise of the "
                     "least-squares line through the drifts from the first tick to the last. "
                     "Ratio: Ostrevan's median over the floor's.\n";
    } catch (const std::exception &error) {
        std::cerr << "ostrevan_bench: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
