#pragma once

#include <vector>

struct Summary {
    double median = 0;
    double min = 0;
    double max = 0;
};

Summary summarise(std::vector<double> values);

// The nearest-rank percentile: the smallest value that at least fraction of the values do not
// exceed.
double percentile(std::vector<double> values, double fraction);
