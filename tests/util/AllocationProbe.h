#pragma once
// Records the largest single operator-new request made while a probe is alive, so that tests can
// show that a forged length is refused before anything of that size is allocated.

#include <cstddef>

namespace orvtest {

class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;
    size_t Largest() const;
};

}  // namespace orvtest
