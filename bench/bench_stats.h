#pragma once
// Order statistics of a set of samples.

#include <vector>

namespace bench {

struct Summary {
    int count = 0;
    double median = 0;
    double p95 = 0;  // nearest rank: the smallest sample at or above 95 % of them
    double mean = 0;
    double max = 0;
};

Summary summarize(std::vector<double> samples);

}  // namespace bench
