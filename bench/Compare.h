// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Each figure of the game is measured beside its floor in the same run, interleaved
// (game, floor, game, floor …), and reported as the two medians and their ratio: the
// counters <what>_ms (or _us), <what>_floor_ms and <what>_ratio that scripts/bench
// gathers into one table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillow::bench {

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The medians of ours and the floor's, scaled into `unit` ("ms" or "us"), and their
// ratio. `ratio` overrides the ratio of the medians (the median of paired ratios, say).
inline void ReportAgainstFloor(benchmark::State& state, const std::string& what,
                               const std::vector<double>& ours, const std::vector<double>& floor,
                               const std::string& unit = "ms", double scale = 1.0,
                               double ratio = -1.0) {
    const double a = Median(ours), b = Median(floor);
    state.counters[what + "_" + unit] = a * scale;
    state.counters[what + "_floor_" + unit] = b * scale;
    state.counters[what + "_ratio"] = ratio >= 0 ? ratio : b > 0 ? a / b : 0;
}

} // namespace quillow::bench
