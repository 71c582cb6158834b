#pragma once

#include <cstddef>

namespace horde::testing {

// Heap allocations made through operator new by this test binary so far (AllocationCount.cpp replaces it).
size_t AllocationCount();

}  // namespace horde::testing
