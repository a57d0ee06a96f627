#pragma once

// The model groups of the scan run: tests on the one-byte hardware type.

#include <cstdint>

namespace qv::resident::scan {

inline constexpr int kHwRaven = 16, kHwFalcon = 17, kHwKestrel = 18, kHwCondor = 19, kHwHeroni = 23,
                     kHwRobin = 32, kHwOsprey = 40, kHwPlover = 50, kHwHarrier = 51, kHwMerlin = 52;

inline bool isMobileGroup(int t) {
    return (t >= 30 && t <= 39) || t >= 170;
}
inline bool isOverheadGroup(int t) {
    return t >= 40 && t <= 149 && t != 50 && t != 51 && t != 52;
}
inline bool isJobGroup(int t) {
    return t == 17 || t == 18 || t == 19 || t == 50 || t == 51 || t == 52;
}
inline bool isCurlewGroup(int t) {
    return t == 16 || t == 32;
}
inline bool isLongPageGroup(int t) {
    return (t >= 14 && t <= 19) || (t >= 22 && t <= 30) || (t >= 50 && t <= 52);
}
// The models that unite the two halves of a carrier sheet themselves.
inline bool isAutoMergeModel(int t) {
    return t == 17 || t == 19 || t == 50 || t == 51 || t == 52 || (t >= 31 && t <= 39) || t == 171 ||
           t == 172;
}
// The models whose resolution is 600 for code 4 and 300 otherwise.
inline bool isFixedResolutionModel(int t) {
    return (t >= 32 && t <= 39) || t == 172;
}

} // namespace qv::resident::scan
