#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// What a figure has to meet, judged on the medians.
struct Target {
    enum class Kind {
        None,
        // Ostrevan's median at most limit times the floor's.
        RatioAtMost,
        // The median's magnitude at most limit, for Ostrevan and, said separately, the floor.
        MagnitudeAtMost,
        // Ostrevan's median zero, or no more than the floor's.
        ZeroOrFloor,
    };
    Kind kind = Kind::None;
    double limit = 0;

    std::string describe() const;
    std::optional<bool> met(double ostrevan, double floor) const;
    std::optional<bool> floorMet(double floor) const;
};

struct Row {
    std::string figure;
    std::vector<double> ostrevan;
    std::vector<double> floor;
    Target target;
    int decimals = 2;
};

struct Section {
    std::string title;
    std::string floorName;
    std::vector<Row> rows;
};

// A Markdown table: per figure the median and range of each side, their ratio and the target.
void printTable(std::ostream &out, const std::vector<Section> &sections);
