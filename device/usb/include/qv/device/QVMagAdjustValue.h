#pragma once

// The magnification value as the scanner keeps it: one byte, a sign bit over the magnitude in
// tenths. 0x80 stands for +12.8 (there is no minus zero); only the low eight bits of a written value
// are kept, so a caller keeps values within kMagAdjustMin..kMagAdjustMax.

#include <cstdint>

namespace qv::device {

inline constexpr float kMagAdjustMin = -12.7f;
inline constexpr float kMagAdjustMax = 12.8f;
// Bytes 56 and 57 of the memory image: the magnification and the return-path magnification.
inline constexpr uint32_t kMagAdjustPosition = 56;
inline constexpr uint32_t kMagAdjustReturnPosition = 57;
// The Harrier and Merlin keep the value at this configuration-data address.
inline constexpr uint32_t kMagAdjustConfAddress = 1030;

constexpr float MagAdjustFromByte(uint8_t b) {
    return b <= 128 ? float(b) / 10.0f : -float(b - 128) / 10.0f;
}

// Truncates toward zero in single precision; -0.0 is not below zero and gives 0x00.
constexpr uint8_t MagAdjustToByte(float v) {
    if (v < 0) return uint8_t(uint32_t(int32_t(v * -10.0f)) + 128u);
    return uint8_t(uint32_t(int32_t(v * 10.0f)));
}

constexpr bool MagAdjustInRange(float v) {
    return v >= kMagAdjustMin && v <= kMagAdjustMax;
}

} // namespace qv::device
