/*
 * Walks JPEG bytes with a cursor and keeps no state between calls. findNextMarker leaves the
 * cursor just after a marker code, which is where a segment's length field begins. The header
 * walks alternate it with skipSegment, so that payload bytes are not taken for markers, and they
 * end at the scan header. splitIntervals starts behind the headers and goes from one restart
 * marker to the next.
 */
#include "qv/jpeg/Markers.h"

#include <cstring>

namespace qv::jpeg {

bool isSOF(uint8_t m) {
    // The three exceptions lie in the range but are no frame headers; 0xC4, for one, holds Huffman
    // tables, which changeHeight would otherwise overwrite.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

bool isAPP(uint8_t m) {
    return m >= 0xE0 && m <= 0xEF;
}

bool isRST(uint8_t m) {
    return m >= 0xD0 && m <= 0xD7;
}

bool read16(const uint8_t* s, uint32_t at, uint32_t length, uint32_t* out) {
    // Comparing before subtracting avoids the wrap that at + 2 could have near the top of the
    // range.
    if (at > length || length - at < 2) return false;
    *out = (uint32_t(s[at]) << 8) | s[at + 1];
    return true;
}

bool skipSegment(const uint8_t* s, uint32_t* cursor, uint32_t length) {
    uint32_t segment = 0;
    // The length counts its own two bytes, so less than 2 is invalid. A failure leaves the cursor
    // where it was.
    if (!read16(s, *cursor, length, &segment) || segment < 2 || segment > length - *cursor) return false;
    *cursor += segment;
    return true;
}

uint8_t findNextMarker(const uint8_t* s, uint32_t* cursor, uint32_t length) {
    uint32_t at = *cursor;
    for (;;) {
        while (at < length && s[at] != 0xFF)
            ++at;
        while (at < length && s[at] == 0xFF)
            ++at;
        if (at >= length) {
            *cursor = length;
            return kNoMarker;
        }
        if (s[at] != 0x00) {
            *cursor = at + 1;
            return s[at];
        }
        ++at; // a stuffed data byte
    }
}

void findMarker(uint8_t marker, const uint8_t* s, uint32_t length, uint32_t* position,
                uint32_t* segmentLength) {
    *position = 0;
    *segmentLength = 0;
    uint32_t cursor = 0;
    while (cursor < length) {
        const uint8_t m = findNextMarker(s, &cursor, length);
        if (m == kNoMarker) return;
        // Tested before the stop at the scan, so the scan header itself can be found.
        if (m == marker) {
            uint32_t segment = 0;
            if (!read16(s, cursor, length, &segment)) return;
            *position = cursor;
            *segmentLength = segment;
            return;
        }
        if (m == kSOS) return;
        if (m < 0xC0 || m == 0xFF) continue;
        if (m == 0xC8 || (m >= 0xD1 && m <= 0xD9) || (m >= 0xDC && m <= 0xDF) || (m >= 0xF0 && m <= 0xFD))
            continue;
        if (!skipSegment(s, &cursor, length)) return;
    }
}

void changeHeight(uint8_t* s, uint32_t length, int32_t height) {
    uint32_t cursor = 0;
    while (cursor < length) {
        const uint8_t m = findNextMarker(s, &cursor, length);
        if (m == kNoMarker || m == kSOS) break;
        if (isSOF(m)) {
            uint32_t segment = 0;
            // Five bytes cover the length, the precision and the height, which lies at offsets 3
            // and 4. A height of 300 is written as 0x01, 0x2C.
            if (read16(s, cursor, length, &segment) && segment >= 5 && segment <= length - cursor) {
                s[cursor + 3] = uint8_t((height >> 8) & 0xFF);
                s[cursor + 4] = uint8_t(height & 0xFF);
            }
            if (!skipSegment(s, &cursor, length)) break;
        } else if (m == kDHT || m == 0xD0 || m == kDQT || isAPP(m) || m == kCOM) {
            if (!skipSegment(s, &cursor, length)) break;
        }
    }
}

bool splitIntervals(uint8_t* s, uint32_t total, uint32_t header, uint8_t* b, uint32_t* firstLength,
                    uint32_t* secondLength) {
    uint32_t aLen = header, bLen = header;
    uint32_t at = header; // start of the current interval
    uint32_t k = 0;
    for (;;) {
        uint32_t cursor = at;
        const uint8_t m = findNextMarker(s, &cursor, total);
        if (m == kNoMarker) return false; // no end marker: not a whole stream
        // The marker (and any fill before it) starts after the interval's last data byte.
        uint32_t markerStart = cursor - 2;
        while (markerStart > at && s[markerStart - 1] == 0xFF)
            --markerStart;
        const uint32_t n = markerStart - at;
        uint8_t* dst = (k % 2 == 0) ? s : b;
        uint32_t& dstLen = (k % 2 == 0) ? aLen : bLen;
        // The even intervals move down within their own buffer, so the ranges may overlap.
        std::memmove(dst + dstLen, s + at, n);
        dstLen += n;
        if (!isRST(m)) {
            // The rest from this marker on goes to both outputs, over the restart marker written last.
            if (k > 0) {
                // Intervals I0, I1, I2 end with k = 2: the first output closes with I2, while the
                // second still ends on the marker after I1, which is dropped.
                if (k % 2 == 0)
                    bLen -= 2; // the other output ended on a restart marker
                else
                    aLen -= 2;
            }
            const uint32_t rest = total - (cursor - 2);
            // The second output is copied first, because the move within the first buffer may
            // overwrite the source.
            std::memmove(b + bLen, s + cursor - 2, rest);
            std::memmove(s + aLen, s + cursor - 2, rest);
            aLen += rest;
            bLen += rest;
            break;
        }
        dst[dstLen] = 0xFF;
        // Both outputs count from 0: k = 0 and 1 give 0xD0, 2 and 3 give 0xD1, and 16 gives 0xD0
        // again.
        dst[dstLen + 1] = uint8_t(0xD0 + (k / 2) % 8);
        dstLen += 2;
        at = cursor;
        ++k;
        if (aLen > total || bLen > total) return false;
    }
    *firstLength = aLen;
    *secondLength = bLen;
    return true;
}

} // namespace qv::jpeg
