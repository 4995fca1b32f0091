#include "allocationcounter.h"

#include <cstddef>

// The executable's own malloc family takes precedence over the C library's for every shared
// library in the process; each one counts and hands the call on to the C library. The count
// lives at namespace scope because malloc has nowhere else to keep it.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);
void __libc_free(void *pointer);
}

namespace {

thread_local bool counting = false;
thread_local long long allocations = 0;

void note()
{
    if (counting)
        ++allocations;
}

} // namespace

extern "C" {

void *malloc(std::size_t size) noexcept
{
    note();
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size) noexcept
{
    note();
    return __libc_calloc(count, size);
}

void *realloc(void *pointer, std::size_t size) noexcept
{
    note();
    return __libc_realloc(pointer, size);
}

void free(void *pointer) noexcept
{
    __libc_free(pointer);
}

} // extern "C"

AllocationCounter::AllocationCounter() : atStart(allocations)
{
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    counting = false;
}

long long AllocationCounter::count() const
{
    return allocations - atStart;
}
