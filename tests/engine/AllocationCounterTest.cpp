#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The "never allocates" tests are only as good as the counter they rely on: it must see real
// allocations, whichever allocator the build has (our replacement, or a sanitizer's hook).
TEST (AllocationCounter, SeesTheAllocationsMadeOnItsThread)
{
    vorn2::test::ScopedAllocationCounter counter;

    auto vector = std::make_unique<std::vector<float>> (256);
    EXPECT_EQ (counter.count(), 2u) << "the vector object and its storage are two allocations";
}
