#pragma once

// Reads the header of a JPEG file held in memory: the marker segments from the first byte up to the
// start-of-scan header, without decoding image data. Positions are 32-bit indexes into the buffer;
// every multi-byte field is big-endian. Reads never go past the buffer's last byte: a read there
// gives 0 and the position still moves on, so a walk that runs off the end stops.

#include <cstdint>

// The buffer: the whole file.
struct QTJPEGBuffer {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
};

// What the header says. The reader writes a field only when it finds the value.
struct JPEGHeaderInfo {
    int32_t width;
    int32_t height;
    int32_t hRes; // 16.16 fixed point, dots per inch
    int32_t vRes;
    uint32_t dataSize; // the limit the caller passed
    int16_t depth;     // 40 grey, 32 colour
};

inline constexpr int16_t kQTJPEGParamErr = -50;

// Walks the markers up to the start of scan, or while the position is not past *limit (callers pass
// the index of the last byte). Writes the position where the walk stopped back to *limit. *comment
// gets the last comment's text (malloc'd, NUL-terminated, the caller frees it); it is left alone when
// the file has none.
int16_t QTJPEG_ReadJPEGHeader(const QTJPEGBuffer& buffer, uint32_t* limit, JPEGHeaderInfo** info,
                              char** comment);

// The steps of the walk; each takes the position at the segment's length field.
int16_t QTJPEG_HandleAPPOMarker(uint8_t marker, const QTJPEGBuffer& buffer, uint32_t* position,
                                JPEGHeaderInfo** info, bool* thumbnail);
int16_t QTJPEG_HandleSOFMarker(const QTJPEGBuffer& buffer, uint32_t* position, JPEGHeaderInfo** info,
                               bool thumbnail);
// Stores a new malloc'd text through `comment` (what was there is not released).
int16_t QTJPEG_HandleCommentMarker(const QTJPEGBuffer& buffer, uint32_t* position, char** comment);
// The next marker code; the position ends just after it.
uint8_t QTJPEG_FindNextMarker(const QTJPEGBuffer& buffer, uint32_t* position);
uint32_t QTJPEG_SkipLength(const QTJPEGBuffer& buffer, uint32_t* position);
uint8_t QTJPEG_ReadByte(const QTJPEGBuffer& buffer, uint32_t* position);
uint16_t QTJPEG_ReadWord(const QTJPEGBuffer& buffer, uint32_t* position);
// Writes into a buffer the caller owns (bytes past its end are not written).
void QTJPEG_WriteWord(uint8_t* buffer, uint32_t length, uint32_t* position, uint32_t value);
