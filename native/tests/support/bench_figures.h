/*
 * Measures elapsed milliseconds and prints the spread of a set of runs.
 */
#pragma once
// Timing and printing for the benchmark programs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace pelkin::bench {

inline double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline void print_figures(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  // `ms` must hold at least one run; of an even count the upper middle one is the median, element
  // 25 of 50.
  std::printf("%-44s min %8.1f ms  median %8.1f ms  max %8.1f ms  (%zu runs)\n", what, ms.front(), ms[ms.size() / 2],
              ms.back(), ms.size());
}

}  // namespace pelkin::bench
