#pragma once

// Multi-byte numbers of the command blocks and records: big-endian of 1 to 4 bytes, and the
// little-endian 32-bit fields of the setting and profile records.

#include <cstdint>

namespace qv::device::bytes {

inline void putBe(uint8_t* p, uint32_t v, int n = 4) {
    for (int i = 0; i < n; ++i)
        p[i] = uint8_t(v >> (8 * (n - 1 - i)));
}
inline uint32_t getBe(const uint8_t* p, int n = 4) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}
inline void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
inline uint32_t getLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace qv::device::bytes
