// Failure injection for the tracked allocator. Only unit tests (which link glyphread_static) use it:
// the shared library does not export it, so the shipped engine always allocates normally.
#pragma once

#include <cstdint>

namespace glyphread::memctl {

// From now on, count tracked allocations and fail the n-th one (1 = the next). 0 switches it off.
void failNthAllocation(int64_t n);
// Tracked allocations made since the last failNthAllocation call.
int64_t allocationsSinceArmed();

} // namespace glyphread::memctl
