#pragma once

// What the privileged collection helper writes on its standard output, read back by the home
// application into the user's collection folder:
//
//   "<code>\n"                       the collector's result code in decimal ("0", "-124", "-34", ...)
//   "D <name bytes> 0\n<name>"       a folder
//   "F <name bytes> <size>\n<name>"  a file, followed by its <size> bytes
//   "E\n"                            the end
//
// Names are relative to the collection folder, components separated by "/"; none is empty, "." or
// "..". Qt-free: the helper is a plain program.

#include <cstddef>
#include <cstdint>

namespace qv::dazu::collectstream {

inline constexpr char kFolder = 'D';
inline constexpr char kFile = 'F';
inline constexpr char kEnd = 'E';
// Bounds the reader holds the helper to.
inline constexpr size_t kMaxCodeBytes = 64;
inline constexpr size_t kMaxHeaderBytes = 64;
inline constexpr size_t kMaxNameBytes = 4096;
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t(4) << 30;
inline constexpr size_t kMaxEntries = 100000;
inline constexpr int kMaxDepth = 32;

// The helper's arguments: the no-op check, and a collection with the collector's time-out in seconds.
inline constexpr const char* kCheckArgument = "--check";
inline constexpr const char* kCollectArgument = "--collect";
inline constexpr int kMaxTimeoutSeconds = 3600;

} // namespace qv::dazu::collectstream
