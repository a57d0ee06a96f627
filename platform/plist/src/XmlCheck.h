#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::plist::detail {

inline constexpr size_t kMaxXmlDepth = 512;

// A strict structural check of an XML property list before it is parsed: every element known and
// closed, a value for every key, integers, reals, dates and base64 data well formed, no trailing
// text. The parser underneath is lenient about these and would read a damaged file as a partial one.
bool checkXmlPlist(std::string_view text, std::string& error);

} // namespace qv::plist::detail
