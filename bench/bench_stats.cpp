/*
 * Reduces samples to their count, median, 95th percentile, mean and maximum; an empty set gives
 * all zeros.
 */
#include "bench_stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bench {

Summary summarize(std::vector<double> samples)
{
    Summary s;
    if (samples.empty())
        return s;
    // samples is a copy, so sorting it leaves the caller's order alone.
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    s.count = static_cast<int>(n);
    s.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    // For 30 samples 0.95 * 30 is 28.5, so the rank is 29 and the index 28.
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
    s.p95 = samples[std::clamp<std::size_t>(rank, 1, n) - 1];
    s.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(n);
    s.max = samples.back();
    return s;
}

}  // namespace bench
