#include "benchitems.h"
#include "childprocess.h"
#include "programs.h"

#include <iostream>
#include <map>
#include <stdexcept>

namespace {

using namespace std::chrono;

// The fields of one line of Qt Test's CSV output, quotes removed.
std::vector<std::string> csvFields(const std::string &line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

struct CallFigures {
    double nsPerCall = 0;
    double allocationsPerCall = 0;
};

CallFigures runAnimatorBench(const std::string &row)
{
    ChildProcess bench(
        { Programs::animatorBench, "-o", "-,csv", "callCost:" + row, "allocationsPerCall:" + row });
    std::map<std::string, double> results;
    while (const auto line = bench.readLine(steady_clock::now() + seconds(60))) {
        const std::vector<std::string> fields = csvFields(*line);
        if (fields.size() >= 4)
            results[fields[0]] = std::stod(fields[3]);
    }
    if (bench.wait() != 0 || !results.contains("callCost")
        || !results.contains("allocationsPerCall"))
        throw std::runtime_error("the animator benchmark failed for " + row);
    return { results["callCost"] * 1e6, results["allocationsPerCall"] };
}

} // namespace

std::vector<Section> benchAnimator(const BenchOptions &options)
{
    std::vector<Row> rows;
    for (const char *text : { "Latin", "Cyrillic", "emoji" }) {
        Row cost { std::string(text) + " text, ns per call", {}, {}, {}, 1 };
        Row allocations { std::string(text) + " text, heap allocations per call", {}, {},
            { Target::Kind::RatioAtMost, 1 }, 2 };
        for (int run = 1; run <= options.runs; ++run) {
            std::cerr << "AdvanceExcerpt on " << text << " text: run " << run << " of "
                      << options.runs << std::endl;
            for (const bool isOstrevan : { true, false }) {
                const CallFigures figures = runAnimatorBench(std::string(text)
                    + (isOstrevan ? ", AdvanceExcerpt" : ", returned text alone"));
                (isOstrevan ? cost.ostrevan : cost.floor).push_back(figures.nsPerCall);
                (isOstrevan ? allocations.ostrevan : allocations.floor)
                    .push_back(figures.allocationsPerCall);
            }
        }
        rows.push_back(cost);
        rows.push_back(allocations);
    }
    return { { "AdvanceExcerpt alone, on a 35-character text (QBENCHMARK, wall time)",
        "copying the same excerpt out of the text, the returned text alone", rows } };
}
