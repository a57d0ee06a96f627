// Helpers of the one-character entries.
#pragma once

#include <cstdint>

extern "C" {

// The code list extended, for Japanese, by the look-alikes of a comma or a hyphen it holds. 1, or
// 0 when memory runs out; the caller frees *out.
int32_t getExtentCategories(uint16_t** out, int32_t* outCount, const uint16_t* codes, int32_t count);

// Look-alike mode: comma-like and hyphen-like candidates that were not asked for become the
// comma or hyphen that was (or 0), and duplicates are removed.
void adjustCandidateForChar4(const uint16_t* codes, int32_t count, const uint16_t* extended,
                             int32_t extendedCount, uint32_t* candidates, int32_t candidateCount);
}
