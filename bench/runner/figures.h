#pragma once

// Every figure of the table with its target, in one place. A target is judged on the medians.
// A ratio to the floor is shown only where both are amounts of the same cost, never for figures
// that may be negative or zero.
namespace Figures {

enum class Target {
    None,
    RatioAtMost, // Ostrevan at most limit times the floor
    MagnitudeAtMost, // |Ostrevan| at most limit; said of the floor as well
    ZeroOrFloor, // Ostrevan zero, or no more than the floor
};

struct Figure {
    const char *label; // %1 stands for the run's own count or time, where there is one
    int decimals;
    bool ratio;
    Target target;
    double limit;
};

// clang-format off
inline constexpr Figure startup            { "start-up to the window mapped, ms",  1, true,  Target::RatioAtMost,     1.10 };
inline constexpr Figure residentAtMap      { "resident memory then, MiB",          1, true,  Target::RatioAtMost,     1.05 };
inline constexpr Figure residentSettled    { "resident memory %1 ms later, MiB",   1, true,  Target::RatioAtMost,     1.05 };
inline constexpr Figure tickErrorMedian    { "tick error, median, ms",             2, false, Target::MagnitudeAtMost, 0.5 };
inline constexpr Figure tickErrorP99       { "tick error, 99th percentile, ms",    2, false, Target::MagnitudeAtMost, 2.0 };
inline constexpr Figure tickErrorMax       { "tick error, maximum, ms",            2, false, Target::None,            0 };
inline constexpr Figure driftAtLast        { "drift at tick %1, ms",               2, false, Target::MagnitudeAtMost, 2.0 };
inline constexpr Figure largestDrift       { "largest drift, ms",                  2, false, Target::None,            0 };
inline constexpr Figure driftGrowth        { "drift growth, fitted, ms",           2, false, Target::MagnitudeAtMost, 2.0 };
inline constexpr Figure cpuPerTick         { "CPU time per tick, µs",              0, true,  Target::RatioAtMost,     1.20 };
inline constexpr Figure switchesPerTick    { "context switches per tick",          2, true,  Target::None,            0 };
inline constexpr Figure messageCpuPerTick  { "%1 message, CPU time per tick, µs",  0, true,  Target::RatioAtMost,     1.20 };
inline constexpr Figure emojiCpuPerTick    { "emoji message, CPU time per tick, µs", 0, true, Target::RatioAtMost,   1.00 };
inline constexpr Figure emojiOverLatin     { "emoji message over Latin, CPU time", 2, false, Target::MagnitudeAtMost, 1.3 };
inline constexpr Figure messageInstructions { "%1 message, instructions per tick",   0, true,  Target::None,            0 };
inline constexpr Figure emojiOverLatinInstructions { "emoji message over Latin, instructions", 2, false, Target::MagnitudeAtMost, 1.3 };
inline constexpr Figure firstCycleCpu      { "%1 message, first cycle, µs a tick", 0, true,  Target::None,            0 };
inline constexpr Figure idleSwitches       { "context switches per second",        2, false, Target::ZeroOrFloor,     0 };
inline constexpr Figure idleCpu            { "CPU time over the %1 s, ms",         2, false, Target::ZeroOrFloor,     0 };
inline constexpr Figure nsPerCall          { "%1 text, ns per call",               0, true,  Target::None,            0 };
inline constexpr Figure allocationsPerCall { "%1 text, allocations per call",      2, true,  Target::RatioAtMost,     1.00 };
// clang-format on

} // namespace Figures
