#pragma once

// Byte helpers of the overhead scanner's command records.

#include <cstdint>

namespace qv::device::gannet {

inline void putBe(uint8_t* p, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        p[i] = uint8_t(v >> (8 * (n - 1 - i)));
}
inline bool bit(const uint8_t* b, int byte, int n) {
    return (b[byte] >> n) & 1;
}

} // namespace qv::device::gannet
