#pragma once

// The codings of the raw-line scanners' stored adjustments, shared by the models that read them.

#include <cstdint>

namespace qv::device::eeprom {

inline int8_t signMagnitude(uint8_t b) {
    const int m = b & 0x7F;
    return int8_t(b & 0x80 ? -m : m);
}

// A fine offset from a nibble: a 3-bit step (4-7 counting as 4), negative when the nibble's top bit
// is set.
inline int8_t fineOffset(uint8_t nibble) {
    int n = nibble & 0x07;
    if (n > 4) n = 4;
    const int m = int((118 * n + 5) * 6554 / 65536);
    return int8_t(nibble & 0x08 ? -m : m);
}

inline int8_t magnification5(uint8_t b) {
    const int m = (b & 0x0F) + 16 * ((b >> 5) & 1);
    return int8_t(b & 0x10 ? m : -m);
}

inline int8_t magnification7(uint8_t b) {
    const int m = (b & 0x0F) + ((b >> 1) & 0x70);
    return int8_t(b & 0x10 ? m : -m);
}

inline int8_t magnificationP5(uint8_t b) {
    const int m = b & 0x1F;
    return int8_t(b & 0x80 ? m : -m);
}

} // namespace qv::device::eeprom
