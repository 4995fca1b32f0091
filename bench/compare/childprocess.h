#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A program started with its standard output on a pipe to this process; ended, if still
// running, when this object goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string> &arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    int pid() const { return processId; }

    // The next line of output without its line end; nothing at the end of the output or when
    // the deadline passes first.
    std::optional<std::string> readLine(std::chrono::steady_clock::time_point deadline);

    // Waits for the program to end by itself and returns its exit status.
    int wait();
    void terminate();

private:
    int processId = -1;
    int output = -1;
    std::string pending;
    bool ended = false;
};
