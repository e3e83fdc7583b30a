// Timing helpers shared by the in-process benchmarks: medians of batches, measured in turn so
// that a figure and its peer see the same machine state.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double microsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

inline double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Mean time of one call, in microseconds, over a batch of `batch` calls.
template <class F>
double batchMicros(int batch, F& f)
{
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) f();
    return microsSince(start) / batch;
}

struct Pair {
    double figure;
    double peer;
};

// Medians over `samples` batches of `figure` and of `peer`, taken alternately.
template <class F, class G>
Pair compare(int samples, int batch, F&& figure, G&& peer)
{
    std::vector<double> a, b;
    batchMicros(batch, figure);  // warm caches and lazy allocations
    batchMicros(batch, peer);
    for (int i = 0; i < samples; ++i) {
        a.push_back(batchMicros(batch, figure));
        b.push_back(batchMicros(batch, peer));
    }
    return {median(a), median(b)};
}

// One line that bench/run reads: the figure's name, its value, the peer's value and the unit.
inline void report(const char* name, double value, double peer, const char* unit)
{
    std::printf("figure %s %.6g %.6g %s\n", name, value, peer, unit);
    std::fflush(stdout);
}

}  // namespace bench
