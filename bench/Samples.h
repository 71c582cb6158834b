#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace horde::bench {

// Times of single operations (frames, steps, flushes), in milliseconds, reported as percentiles. Reserve
// before the timed loop so that recording allocates nothing.
class Samples {
public:
    explicit Samples(size_t capacity = 1 << 16) { _ms.reserve(capacity); }

    template <class F>
    void Time(F&& f) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const auto end = std::chrono::steady_clock::now();
        if (_ms.size() < _ms.capacity())
            _ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    size_t size() const { return _ms.size(); }

    // The p-th percentile (0..100) of the recorded times, nearest rank.
    double Percentile(double p) const {
        if (_ms.empty()) return 0;
        std::vector<double> sorted = _ms;
        std::sort(sorted.begin(), sorted.end());
        const auto rank = static_cast<size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(rank, sorted.size() - 1)];
    }
    // Writes <prefix>median_ms, <prefix>p90_ms and <prefix>p99_ms.
    void Report(benchmark::State& state, const std::string& prefix = "") const {
        state.counters[prefix + "median_ms"] = Percentile(50);
        state.counters[prefix + "p90_ms"] = Percentile(90);
        state.counters[prefix + "p99_ms"] = Percentile(99);
    }

private:
    std::vector<double> _ms;
};

// Heap allocations per iteration as a counter.
inline void ReportAllocations(benchmark::State& state, uint64_t allocations,
                              const char* name = "allocs_per_iter") {
    state.counters[name] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

}  // namespace horde::bench
