#pragma once

#include <cstdint>

namespace horde::bench {

// Heap allocations made through operator new (every form) since the program started. Benchmarks read it
// before and after their timed loop and report the difference per iteration.
uint64_t Allocations();

}  // namespace horde::bench
