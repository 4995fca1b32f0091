#pragma once

#include "benchoptions.h"
#include "table.h"

#include <vector>

std::vector<Section> benchStartup(const BenchOptions &options);
std::vector<Section> benchTicks(const BenchOptions &options);
std::vector<Section> benchAnimator(const BenchOptions &options);
