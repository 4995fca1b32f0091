#pragma once

// Counts the calls of malloc, calloc and realloc, from Qt's libraries too, made on this thread
// while an AllocationCounter lives.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter &) = delete;
    AllocationCounter &operator=(const AllocationCounter &) = delete;

    long long count() const;

private:
    long long atStart;
};
