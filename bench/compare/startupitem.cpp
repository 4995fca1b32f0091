#include "benchitems.h"
#include "maplauncher.h"
#include "programs.h"

#include <chrono>
#include <iostream>

namespace {

constexpr std::chrono::seconds mapTimeout { 30 };

} // namespace

std::vector<Section> benchStartup(const BenchOptions &options)
{
    MapLauncher launcher;
    // Once each unmeasured, so that both find the libraries and fonts in the page cache.
    launcher.launch(Programs::ostrevan, options.settleAfterMap, mapTimeout);
    launcher.launch(Programs::floorWindow, options.settleAfterMap, mapTimeout);

    Row startup { "start-up to MapNotify, ms", {}, {}, { Target::Kind::RatioAtMost, 1.15 }, 1 };
    Row rssAtMap { "resident memory at MapNotify, MiB", {}, {}, { Target::Kind::RatioAtMost, 1.15 },
        1 };
    Row rssSettled { "resident memory " + std::to_string(options.settleAfterMap.count())
            + " ms after MapNotify, MiB",
        {}, {}, { Target::Kind::RatioAtMost, 1.15 }, 1 };
    for (int run = 1; run <= options.runs; ++run) {
        std::cerr << "start-up: run " << run << " of " << options.runs << std::endl;
        for (const bool isOstrevan : { true, false }) {
            const MapTiming timing
                = launcher.launch(isOstrevan ? Programs::ostrevan : Programs::floorWindow,
                    options.settleAfterMap, mapTimeout);
            (isOstrevan ? startup.ostrevan : startup.floor).push_back(timing.startupMs);
            (isOstrevan ? rssAtMap.ostrevan : rssAtMap.floor).push_back(timing.rssAtMapMiB);
            (isOstrevan ? rssSettled.ostrevan : rssSettled.floor).push_back(timing.rssSettledMiB);
        }
    }
    return { { "Start-up and memory",
        "the least Qt Widgets window with the same size, font and controls",
        { startup, rssAtMap, rssSettled } } };
}
