#include "processsample.h"

#include <filesystem>
#include <fstream>
#include <string>

ProcessSample sampleProcess(int pid)
{
    ProcessSample sample;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto &task : std::filesystem::directory_iterator(tasks)) {
        // The first field of schedstat is the time spent on a CPU, in nanoseconds.
        std::ifstream schedstat(task.path() / "schedstat");
        long long onCpu = 0;
        if (schedstat >> onCpu)
            sample.cpuNs += onCpu;

        std::ifstream status(task.path() / "status");
        std::string key;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:") {
                long long switches = 0;
                status >> switches;
                sample.voluntarySwitches += switches;
                break;
            }
            status.ignore(1 << 16, '\n');
        }
    }
    return sample;
}
