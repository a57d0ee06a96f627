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

} // namespace qv::plist::detail
