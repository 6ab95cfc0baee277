#pragma once
// Records the largest single heap allocation made while a probe is alive, so that tests can show
// that a forged length is refused before anything of that size is allocated. It listens through
// the AddressSanitizer allocator's hooks and changes nothing about how memory is allocated; in a
// build without AddressSanitizer it is not available and records nothing.

#include <cstddef>

namespace orvtest {

class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;
    static bool Available();
    size_t Largest() const;
};

}  // namespace orvtest

// Expects that no allocation of `limit` bytes or more happened under the probe (when it can tell).
#define EXPECT_ALLOCATED_LESS_THAN(probe, limit)             \
    do {                                                    \
        if (orvtest::AllocationProbe::Available()) {        \
            EXPECT_LT((probe).Largest(), (limit));          \
        }                                                   \
    } while (0)
