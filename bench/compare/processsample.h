#pragma once

// What the kernel has counted for every thread of a running process so far.
struct ProcessSample {
    long long cpuNs = 0;
    long long voluntarySwitches = 0;
};

ProcessSample sampleProcess(int pid);
