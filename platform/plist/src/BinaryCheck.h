#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::plist::detail {

inline constexpr size_t kMaxBinaryDepth = 512;
inline constexpr uint64_t kMaxBinaryNodes = 8u * 1000u * 1000u;

// A structural check of a binary property list before it is parsed: a sound trailer and offset
// table, container references in range, no cycles, nesting no deeper than kMaxBinaryDepth and no
// more than kMaxBinaryNodes values once shared objects are counted at every place they are used.
// The parser underneath recurses without a limit and copies shared objects, so a small hostile
// file could otherwise exhaust the stack or memory.
bool checkBinaryPlist(const unsigned char* data, size_t size, std::string& error);

// A date in microseconds since 1970 as whole seconds since 2001 (the lists' reference date) and the
// microseconds after them, the seconds toward the past: 0 <= micros < 1000000.
struct ReferenceTime {
    int64_t seconds;
    int64_t micros;
};
inline ReferenceTime referenceTimeOf(int64_t unixMicros) {
    const int64_t rel = unixMicros - int64_t(978307200) * 1000000;
    ReferenceTime t{rel / 1000000, rel % 1000000};
    if (t.micros < 0) {
        t.micros += 1000000;
        --t.seconds;
    }
    return t;
}

} // namespace qv::plist::detail
