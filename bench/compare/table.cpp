#include "table.h"

#include "summary.h"

#include <cmath>
#include <cstdio>

namespace {

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string cell(const std::vector<double> &values, int decimals)
{
    const Summary summary = summarise(values);
    return fixed(summary.median, decimals) + " (" + fixed(summary.min, decimals) + "–"
        + fixed(summary.max, decimals) + ")";
}

std::string verdict(std::optional<bool> met)
{
    if (!met)
        return "";
    return *met ? "yes" : "**no**";
}

} // namespace

std::string Target::describe() const
{
    switch (kind) {
    case Kind::None:
        return "";
    case Kind::RatioAtMost:
        return "≤ " + fixed(limit, 2) + " × floor";
    case Kind::MagnitudeAtMost:
        return "≤ " + fixed(limit, 1);
    case Kind::ZeroOrFloor:
        return "0, or ≤ floor";
    }
    return "";
}

std::optional<bool> Target::met(double ostrevan, double floor) const
{
    switch (kind) {
    case Kind::None:
        return std::nullopt;
    case Kind::RatioAtMost:
        return ostrevan <= limit * floor;
    case Kind::MagnitudeAtMost:
        return std::abs(ostrevan) <= limit;
    case Kind::ZeroOrFloor:
        return ostrevan == 0 || ostrevan <= floor;
    }
    return std::nullopt;
}

std::optional<bool> Target::floorMet(double floor) const
{
    if (kind == Kind::MagnitudeAtMost)
        return std::abs(floor) <= limit;
    return std::nullopt;
}

void printTable(std::ostream &out, const std::vector<Section> &sections)
{
    out << "| Figure | Ostrevan, median (min–max) | Floor, median (min–max) | Ratio | Target | "
           "Met |\n";
    out << "|---|---|---|---|---|---|\n";
    for (const Section &section : sections) {
        out << "| **" << section.title << "** — floor: " << section.floorName << " | | | | | |\n";
        for (const Row &row : section.rows) {
            const double ostrevan = summarise(row.ostrevan).median;
            const double floor = summarise(row.floor).median;
            const std::string ratio = floor != 0 ? fixed(ostrevan / floor, 2) : "–";
            std::string met = verdict(row.target.met(ostrevan, floor));
            if (const auto floorMet = row.target.floorMet(floor))
                met += "; floor " + verdict(floorMet);
            out << "| " << row.figure << " | " << cell(row.ostrevan, row.decimals) << " | "
                << cell(row.floor, row.decimals) << " | " << ratio << " | " << row.target.describe()
                << " | " << met << " |\n";
        }
    }
}
