#pragma once

// The programs that the benchmarks start, as built beside this one.
namespace Programs {

inline constexpr const char *ostrevan = OSTREVAN_PROGRAM;
inline constexpr const char *floorWindow = OSTREVAN_FLOOR_WINDOW;
inline constexpr const char *tickHost = OSTREVAN_TICK_HOST;
inline constexpr const char *animatorBench = OSTREVAN_ANIMATOR_BENCH;

} // namespace Programs
