#pragma once

// Walking the marker segments of JPEG data without decoding it: the next marker, a segment by its
// code, the height in the frame headers, and the split of a scan whose restart intervals belong in
// turn to a left and a right picture. Every read is bounded by the length given: a walk that
// reaches the end stops there.

#include <cstdint>

namespace qv::jpeg {

inline constexpr uint8_t kNoMarker = 0; // the walk reached the end of the data
inline constexpr uint8_t kSOS = 0xDA, kEOI = 0xD9, kDHT = 0xC4, kDQT = 0xDB, kCOM = 0xFE, kAPP0 = 0xE0;

bool isSOF(uint8_t marker);
bool isAPP(uint8_t marker);
bool isRST(uint8_t marker);

// The big-endian 16-bit value at `at`; false when it runs past the end.
bool read16(const uint8_t* data, uint32_t at, uint32_t length, uint32_t* out);
// Moves past the segment whose length field is at the cursor; false when the length is short or runs
// past the end.
bool skipSegment(const uint8_t* data, uint32_t* cursor, uint32_t length);

// The code of the next marker at or after the cursor (fill bytes and stuffed zero bytes skipped), the
// cursor after the code; kNoMarker with the cursor at the end when there is none.
uint8_t findNextMarker(const uint8_t* data, uint32_t* cursor, uint32_t length);

// The first segment with `marker` before the scan: the offset of its length field and its length
// value, both 0 when there is none.
void findMarker(uint8_t marker, const uint8_t* data, uint32_t length, uint32_t* position,
                uint32_t* segmentLength);

// Writes the height into every frame header before the scan.
void changeHeight(uint8_t* data, uint32_t length, int32_t height);

// Splits the compressed data that follow a header of `header` bytes: even intervals are compacted in
// `data` after the header, odd intervals appended to `second` (which holds a copy of the header and
// room for `length` + 2 bytes), each followed by a restart marker counting 0 to 7 again; the end
// marker and what follows it end both. False when the data end without an end marker.
bool splitIntervals(uint8_t* data, uint32_t length, uint32_t header, uint8_t* second, uint32_t* firstLength,
                    uint32_t* secondLength);

} // namespace qv::jpeg
