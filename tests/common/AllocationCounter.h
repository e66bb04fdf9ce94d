#pragma once

#include <atomic>
#include <cstddef>

namespace vorn2::test
{
/** Counts calls to the global operator new made on the calling thread while a ScopedAllocationCounter
    is alive on it. Replacing the global allocator is part of the test main library, so every test
    program that links it can check that audio code does not allocate. */
struct ScopedAllocationCounter
{
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    /** Allocations seen on this thread since construction. */
    std::size_t count() const;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startCount;
};
} // namespace vorn2::test
