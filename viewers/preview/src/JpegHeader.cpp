/*
 * Walks the marker segments of a JPEG held in memory up to its scan data and collects size, depth,
 * resolution and comment without decoding pixels. QTJPEG_ReadJPEGHeader finds a marker and hands
 * the position, then at the segment's length word, to a handler that moves it on. Limits are
 * offsets of the last byte, not counts; a segment that would pass the limit puts the position one
 * past it, which ends the walk. A thumbnail flag shared by the handlers keeps the frame header of
 * an embedded picture from replacing that of the main one.
 */
#include "qv/preview/JpegHeader.h"

#include <cstdlib>
#include <cstring>

namespace {

// Offset one past the last byte: what a segment may reach.
uint32_t endOf(uint32_t limit) {
    // Saturates, since limit + 1 would wrap to 0 for UINT32_MAX.
    return limit == UINT32_MAX ? UINT32_MAX : limit + 1;
}

bool fits(uint32_t position, uint32_t count, uint32_t limit) {
    // Summed in 64 bits so that a position near the 32-bit top cannot wrap and seem to fit. With
    // limit 99, position 90 and count 10 end at 100 and still fit.
    const uint64_t end = uint64_t(position) + count;
    return end <= endOf(limit);
}

// Moves past the segment at the position; false (position past the limit) when it runs past the end.
bool skipBounded(const uint8_t* data, uint32_t* position, uint32_t limit) {
    if (!fits(*position, 2, limit)) {
        *position = endOf(limit);
        return false;
    }
    uint32_t at = *position;
    const uint32_t to = QTJPEG_SkipLength(data, &at);
    // The length is added in 32 bits, so a result below the start means that it wrapped.
    if (uint64_t(to) > endOf(limit) || to < *position) {
        *position = endOf(limit);
        return false;
    }
    *position = to;
    return true;
}

// 16.16 fixed point: 72 becomes 72 * 65536 = 4718592.
int32_t fixed(uint32_t value) {
    return int32_t(value << 16);
}

} // namespace

extern "C" {

// This and the other small read, write and skip helpers check no bounds; their callers here call
// fits() first.
uint8_t QTJPEG_ReadByte(const uint8_t* data, uint32_t* position) {
    return data[(*position)++];
}

uint16_t QTJPEG_ReadWord(const uint8_t* data, uint32_t* position) {
    const uint16_t value = uint16_t((data[*position] << 8) | data[*position + 1]);
    *position += 2;
    return value;
}

void QTJPEG_WriteWord(uint8_t* buffer, uint32_t* position, uint16_t value) {
    buffer[*position] = uint8_t(value >> 8);
    buffer[*position + 1] = uint8_t(value & 0xFF);
    *position += 2;
}

uint32_t QTJPEG_SkipLength(const uint8_t* data, uint32_t* position) {
    const uint32_t start = *position;
    uint32_t length = QTJPEG_ReadWord(data, position);
    // The length counts its own two bytes, so 0 and 1 are taken as 65536 and 65537.
    if (length < 2) length += 65536;
    *position = start + length;
    return *position;
}

// Returns the code behind the next 0xFF and leaves the position after it: FF FF D8 gives D8 and
// position 3. The result 0 means that no marker was found within the limit.
uint8_t QTJPEG_FindNextMarker(const uint8_t* data, uint32_t* position, uint32_t limit) {
    const uint32_t end = endOf(limit);
    uint32_t at = *position;
    while (at < end && data[at] != 0xFF)
        ++at;
    while (at < end && data[at] == 0xFF)
        ++at; // fill bytes
    if (at >= end) {
        *position = end;
        return 0;
    }
    uint8_t code = data[at++];
    while (code == 0) { // a stuffed data byte: look for the next 0xFF and take the byte after it
        while (at < end && data[at] != 0xFF)
            ++at;
        if (at + 1 >= end) {
            *position = end;
            return 0;
        }
        code = data[at + 1];
        at += 2;
    }
    *position = at;
    return code;
}

int16_t QTJPEG_HandleAPPOMarker(uint8_t marker, const uint8_t* data, uint32_t* position,
                                QTJPEGHeader** header, uint8_t* thumbnail, uint32_t limit) {
    const uint32_t start = *position;
    if (!fits(start, 2, limit)) {
        *position = endOf(limit);
        return kQTJPEGNoErr;
    }
    uint32_t at = start;
    const uint16_t length = QTJPEG_ReadWord(data, &at);
    // The 16 bytes are length 2, identifier 5, version 2, units 1, densities 4 and thumbnail sides
    // 2, so the reads below stay within the segment.
    if (marker != 0xE0 || length < 16 || !fits(start, length, limit)) {
        skipBounded(data, position, limit);
        return kQTJPEGNoErr;
    }
    char id[4];
    for (char& c : id)
        c = char(QTJPEG_ReadByte(data, &at));
    ++at; // the identifier's terminating byte
    if (std::memcmp(id, "JFIF", 4) == 0) {
        const uint8_t major = QTJPEG_ReadByte(data, &at);
        const uint8_t minor = QTJPEG_ReadByte(data, &at);
        const uint8_t units = QTJPEG_ReadByte(data, &at);
        const uint32_t x = QTJPEG_ReadWord(data, &at);
        const uint32_t y = QTJPEG_ReadWord(data, &at);
        int32_t h = 0, v = 0;
        switch (units) {
        case 0:
            h = fixed(72 * x), v = fixed(72 * y);
            break;
        case 1:
            h = fixed(x), v = fixed(y);
            break;
        case 2: // dots per centimetre, times 2.54 taken as 166461 / 65536
            // 28 dots per centimetre give 4660908, which is 71.12 in 16.16.
            h = int32_t(x * 166461u), v = int32_t(y * 166461u);
            break;
        default:
            h = int32_t(x), v = int32_t(y);
        }
        if (header && *header) {
            (*header)->hRes = h;
            (*header)->vRes = v;
        }
        *position = start + length;
        // A version below 1.0 is refused, but its densities are stored and the segment is passed
        // all the same.
        return (major * 256 + minor < 256) ? kQTJPEGParamErr : kQTJPEGNoErr;
    }
    if (std::memcmp(id, "JFXX", 4) == 0) {
        // The position stays just behind the extension code, not at the segment's end, so the
        // marker search goes on inside the segment. The flag makes frame headers be skipped until
        // an end-of-image marker clears it.
        if (thumbnail) *thumbnail = 1;
        const uint8_t code = QTJPEG_ReadByte(data, &at);
        *position = at;
        return (code == 0x10 || code == 0x11 || code == 0x13) ? kQTJPEGNoErr : kQTJPEGParamErr;
    }
    *position = at;
    return kQTJPEGNoErr;
}

int16_t QTJPEG_HandleSOFMarker(uint8_t* data, uint32_t* position, QTJPEGHeader** header, uint8_t* thumbnail,
                               uint8_t halveWidth, uint32_t limit) {
    const uint32_t start = *position;
    if (!fits(start, 2, limit)) {
        *position = endOf(limit);
        return kQTJPEGNoErr;
    }
    uint32_t at = start;
    const uint16_t length = QTJPEG_ReadWord(data, &at);
    // The 8 bytes cover length, precision, height, width and component count, which are read below
    // without further checks.
    if ((thumbnail && *thumbnail) || length < 8 || !fits(start, length, limit)) {
        skipBounded(data, position, limit);
        return kQTJPEGNoErr;
    }
    ++at; // sample precision
    const uint16_t height = QTJPEG_ReadWord(data, &at);
    const uint32_t widthAt = at;
    uint16_t width = QTJPEG_ReadWord(data, &at);
    if (halveWidth) {
        // The halved width is also written into the caller's data: 640 becomes 320 there, and a
        // second call on the same bytes would make it 160.
        width = uint16_t(width / 2);
        uint32_t w = widthAt;
        QTJPEG_WriteWord(data, &w, width);
    }
    // Also reached when a width of 1 was halved; the header then keeps its former size.
    if (width == 0 || height == 0) {
        *position = at;
        return kQTJPEGNoErr;
    }
    const uint8_t components = data[at];
    int16_t status = kQTJPEGNoErr;
    // The size is stored even when the component count is refused; without a header only the count
    // is checked.
    if (header && *header) {
        (*header)->width = width;
        (*header)->height = height;
        if (components == 1)
            (*header)->depth = 40;
        else if (components == 3 || components == 4)
            (*header)->depth = 32;
        else
            status = kQTJPEGParamErr;
    } else if (components != 1 && components != 3 && components != 4) {
        status = kQTJPEGParamErr;
    }
    *position = start + length;
    return status;
}

int16_t QTJPEG_HandleCommentMarker(const uint8_t* data, uint32_t* position, char** comment, uint32_t limit) {
    const uint32_t start = *position;
    if (!fits(start, 2, limit)) {
        *position = endOf(limit);
        return kQTJPEGNoErr;
    }
    uint32_t at = start;
    const uint16_t length = QTJPEG_ReadWord(data, &at);
    if (length < 2) {
        *position = at;
        return kQTJPEGShortComment;
    }
    if (!fits(start, length, limit)) {
        *position = endOf(limit);
        return kQTJPEGNoErr;
    }
    const uint32_t n = length - 2u;
    char* text = static_cast<char*>(std::malloc(n + 1));
    // When the allocation fails, the segment is still passed without an error and an earlier
    // comment stays.
    if (text) {
        std::memcpy(text, data + at, n);
        text[n] = '\0';
        if (comment) {
            // The last comment of the data wins. On entry *comment must be null or come from
            // malloc, because it is freed here; the caller owns the new text.
            std::free(*comment);
            *comment = text;
        } else {
            std::free(text);
        }
    }
    *position = start + length;
    return kQTJPEGNoErr;
}

// On return *limit is where the walk stopped: the first byte of scan data after a complete
// start-of-scan segment, otherwise one past the last byte.
int16_t QTJPEG_ReadJPEGHeader(uint8_t* data, uint32_t* limit, QTJPEGHeader** header, uint8_t halveWidth,
                              char** comment) {
    if (!data || !limit) return kQTJPEGParamErr;
    const uint32_t last = *limit;
    if (header && *header) (*header)->dataSize = last;
    uint8_t thumbnail = 0;
    int16_t status = kQTJPEGNoErr;
    uint32_t position = 0;
    while (position <= last) {
        const uint8_t code = QTJPEG_FindNextMarker(data, &position, last);
        if (position > last) break;
        // C4, C8 and CC lie within the range of the frame headers but are none.
        if ((code >= 0xC0 && code <= 0xCF) && code != 0xC4 && code != 0xC8 && code != 0xCC) {
            status = QTJPEG_HandleSOFMarker(data, &position, header, &thumbnail, halveWidth, last);
        } else if (code == 0xC4 || code == 0xCC || code == 0xD0 || code == 0xDB) {
            skipBounded(data, &position, last);
        } else if (code == 0xD9) {
            // The embedded picture has ended, so the next frame header counts again.
            thumbnail = 0;
        } else if (code == 0xDA) {
            // Coded data follows instead of segments, so the walk must end here.
            if (skipBounded(data, &position, last)) {
                *limit = position;
                return status;
            }
        } else if (code >= 0xE0 && code <= 0xEF) {
            status = QTJPEG_HandleAPPOMarker(code, data, &position, header, &thumbnail, last);
        } else if (code == 0xFE) {
            QTJPEG_HandleCommentMarker(data, &position, comment, last);
        }
    }
    *limit = position;
    return status;
}

// The length goes into the first byte and no terminating zero is kept: "abc" becomes 03 61 62 63.
// The caller frees the result, which is null for null text or a failed allocation.
unsigned char* ConvertCToPascalString(const char* text) {
    if (!text) return nullptr;
    const size_t length = std::strlen(text);
    auto* out = static_cast<unsigned char*>(std::malloc(length + 1));
    if (!out) return nullptr;
    out[0] = uint8_t(length & 0xFF);
    std::memcpy(out + 1, text, length);
    return out;
}

} // extern "C"
