#pragma once

#include <cstdint>

namespace horde::bench {

// Heap allocations made through operator new (every form) since the program started. Benchmarks read it
// before and after their timed loop and report the difference per iteration.
uint64_t Allocations();

// For finding what allocates once a benchmark is warm: with HORDE_TRACE_ALLOCATIONS=N in the environment,
// the call stacks of the allocations from here to the next stop go to stderr (module+offset form; read them
// with bench/alloc-stacks), N of them in all over the program's run. Without the variable it does nothing, so
// a benchmark may call it unconditionally.
void TraceAllocationsFromHere();
// Pauses the tracing, so that what the benchmark does outside the frames it measures is left out.
void StopTracingAllocations();

}  // namespace horde::bench
