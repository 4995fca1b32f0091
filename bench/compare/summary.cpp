#include "summary.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

Summary summarise(std::vector<double> values)
{
    if (values.empty())
        throw std::invalid_argument("no values to summarise");
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    const double median
        = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return { median, values.front(), values.back() };
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        throw std::invalid_argument("no values for a percentile");
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}
