#pragma once

#include <chrono>

struct BenchOptions {
    // Each figure is the median of this many runs of Ostrevan and as many of its floor,
    // alternating.
    int runs = 5;
    int ticksAt100Ms = 200;
    int ticksAt900Ms = 30;
    std::chrono::seconds idleTime { 5 };
    std::chrono::milliseconds settleAfterMap { 1000 };
};
