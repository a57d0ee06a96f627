/*
 * Walks the markers of a JPEG stream and gathers size, depth, resolution and the last comment
 * without decoding the picture. QTJPEG_ReadJPEGHeader() alternates between QTJPEG_FindNextMarker()
 * and a handler for the code found, and they share one byte position. A handler starts on the
 * segment's length word, which counts its own two bytes, and moves the position on. Reads beyond
 * the buffer yield zeros while the position keeps rising, which ends the walk.
 */
#include "dazu/common/QTReadWriteJPEG.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {

constexpr int32_t kFixed72 = 0x480000;  // 72.0
constexpr int32_t kFixed2_54 = 0x28A3D; // 2.54

// density (shifted to 16.16) times a 16.16 factor; a product beyond 32 bits saturates.
int32_t fixedResolution(uint16_t density, int32_t factor) {
    // Equals density * factor, computed in 64 bits: at 72.0 a density of 455 gives 32760.0 and
    // fits, while 456 would give 32832.0 and is held at the largest int32.
    const int64_t product = (static_cast<int64_t>(density) << 16) * factor >> 16;
    return product > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                         : static_cast<int32_t>(product);
}

int32_t resolution(uint8_t unit, uint16_t density) {
    switch (unit) {
    case 0:
        return fixedResolution(density, kFixed72);
    case 1:
        return fixedResolution(density, 0x10000);
    case 2:
        // A density of 118 per centimetre becomes 118 * 166461 = 19642398, about 299.7 in 16.16.
        return fixedResolution(density, kFixed2_54);
    default:
        return density;
    }
}

bool isFrameHeader(uint8_t code) {
    // C4, C8 and CC lie within the range but do not start a frame.
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

} // namespace

uint8_t QTJPEG_ReadByte(const QTJPEGBuffer& buffer, uint32_t* position) {
    // The position moves on even past the end, so a walk that tests it still terminates.
    const uint32_t at = (*position)++;
    return at < buffer.length ? buffer.bytes[at] : 0;
}

uint16_t QTJPEG_ReadWord(const QTJPEGBuffer& buffer, uint32_t* position) {
    // Read in a statement of its own, because the operands of | have no fixed order of evaluation.
    const uint16_t high = QTJPEG_ReadByte(buffer, position);
    return static_cast<uint16_t>(high << 8 | QTJPEG_ReadByte(buffer, position));
}

void QTJPEG_WriteWord(uint8_t* buffer, uint32_t length, uint32_t* position, uint32_t value) {
    for (const uint8_t byte : {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}) {
        // Bytes beyond the length are left out but counted, so the position ends at the size
        // needed.
        if (*position < length) buffer[*position] = byte;
        ++*position;
    }
}

uint32_t QTJPEG_SkipLength(const QTJPEGBuffer& buffer, uint32_t* position) {
    const uint32_t start = *position;
    const uint16_t length = QTJPEG_ReadWord(buffer, position);
    *position = start + static_cast<uint16_t>(length - 2) + 2;
    return *position;
}

uint8_t QTJPEG_FindNextMarker(const QTJPEGBuffer& buffer, uint32_t* position) {
    auto toNextFF = [&] {
        while (*position < buffer.length && buffer.bytes[*position] != 0xFF)
            ++*position;
        if (*position >= buffer.length) {
            *position = buffer.length;
            return false;
        }
        ++*position;
        return true;
    };
    if (!toNextFF()) return 0;
    while (*position < buffer.length && buffer.bytes[*position] == 0xFF)
        ++*position; // fill bytes
    uint8_t code = QTJPEG_ReadByte(buffer, position);
    // FF 00 stands for a data byte FF, not for a marker, so the search goes on.
    while (code == 0x00 && *position < buffer.length) {
        if (!toNextFF()) return 0;
        code = QTJPEG_ReadByte(buffer, position);
    }
    return code;
}

int16_t QTJPEG_HandleAPPOMarker(uint8_t marker, const QTJPEGBuffer& buffer, uint32_t* position,
                                JPEGHeaderInfo** info, bool* thumbnail) {
    const uint32_t start = *position;
    const uint16_t length = QTJPEG_ReadWord(buffer, position);
    if (marker != 0xE0 || length < 16) {
        *position = start + length;
        return 0;
    }
    char id[4];
    for (char& c : id)
        c = static_cast<char>(QTJPEG_ReadByte(buffer, position));
    *position = start + 7;
    // Start + 7 lies behind the length word and the five-byte identifier with its closing zero.
    if (std::memcmp(id, "JFIF", 4) == 0) {
        const int16_t version = static_cast<int16_t>(QTJPEG_ReadWord(buffer, position));
        const uint8_t unit = QTJPEG_ReadByte(buffer, position);
        const uint16_t h = QTJPEG_ReadWord(buffer, position);
        const uint16_t v = QTJPEG_ReadWord(buffer, position);
        (*info)->hRes = resolution(unit, h);
        (*info)->vRes = resolution(unit, v);
        *position = start + length;
        return version < 0x0100 ? kQTJPEGParamErr : 0;
    }
    if (std::memcmp(id, "JFXX", 4) == 0) {
        *thumbnail = true;
        // The position stays inside the segment, so the walk goes on through the thumbnail's own
        // bytes; the flag keeps a frame header found there from setting the picture's size.
        const uint8_t extension = QTJPEG_ReadByte(buffer, position);
        return extension == 0x10 || extension == 0x11 || extension == 0x13 ? 0 : kQTJPEGParamErr;
    }
    return 0;
}

int16_t QTJPEG_HandleSOFMarker(const QTJPEGBuffer& buffer, uint32_t* position, JPEGHeaderInfo** info,
                               bool thumbnail) {
    const uint32_t start = *position;
    const uint16_t length = QTJPEG_ReadWord(buffer, position);
    if (thumbnail) {
        *position = start + length;
        return 0;
    }
    *position = start + 3;
    // Start + 3 skips the length word and the sample precision; height comes before width.
    const int16_t height = static_cast<int16_t>(QTJPEG_ReadWord(buffer, position));
    const int16_t width = static_cast<int16_t>(QTJPEG_ReadWord(buffer, position));
    if (width == 0 || height == 0) return 0;
    (*info)->width = width;
    (*info)->height = height;
    const uint8_t components = QTJPEG_ReadByte(buffer, position);
    int16_t result = 0;
    if (components == 1)
        (*info)->depth = 40;
    else if (components == 3 || components == 4)
        (*info)->depth = 32;
    else
        result = kQTJPEGParamErr;
    *position = start + length;
    return result;
}

int16_t QTJPEG_HandleCommentMarker(const QTJPEGBuffer& buffer, uint32_t* position, char** comment) {
    const uint16_t length = QTJPEG_ReadWord(buffer, position);
    if (length < 2) return -1;
    // A length of 7 means 5 characters: 6 bytes are taken and text[5] is the closing zero. The
    // caller owns the block and releases it with free().
    char* text = static_cast<char*>(std::malloc(length - 1));
    if (!text) return -1;
    for (uint16_t i = 0; i + 2 < length; ++i)
        text[i] = static_cast<char>(QTJPEG_ReadByte(buffer, position));
    text[length - 2] = '\0';
    *comment = text;
    return 0;
}

// `limit` goes in as the data size and the bound of the walk and comes out as the position
// reached. The bound is tested between markers, so a segment can carry the position beyond it.
// `comment` is left as it was when none is found.
int16_t QTJPEG_ReadJPEGHeader(const QTJPEGBuffer& buffer, uint32_t* limit, JPEGHeaderInfo** info,
                              char** comment) {
    (*info)->dataSize = *limit;
    uint32_t position = 0;
    bool thumbnail = false;
    int16_t result = 0;
    char* found = nullptr;
    while (position <= *limit && position < buffer.length) {
        const uint8_t code = QTJPEG_FindNextMarker(buffer, &position);
        if (isFrameHeader(code)) {
            result = QTJPEG_HandleSOFMarker(buffer, &position, info, thumbnail);
        } else if (code == 0xC4 || code == 0xCC || code == 0xDB) {
            QTJPEG_SkipLength(buffer, &position);
        } else if (code == 0xD9) {
            thumbnail = false;
        } else if (code == 0xDA) {
            // Coded picture data follows this header, so the walk stops behind it.
            QTJPEG_SkipLength(buffer, &position);
            break;
        } else if (code >= 0xE0 && code <= 0xEF) {
            result = QTJPEG_HandleAPPOMarker(code, buffer, &position, info, &thumbnail);
        } else if (code == 0xFE) {
            // Only the last comment is handed on; an earlier one of this walk is released.
            char* text = nullptr;
            if (QTJPEG_HandleCommentMarker(buffer, &position, &text) == 0) {
                std::free(found);
                found = text;
            }
        }
    }
    if (found) *comment = found;
    *limit = position;
    return result;
}
