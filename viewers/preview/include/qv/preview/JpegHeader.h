#pragma once

// A byte-level walk of the marker segments of a JPEG held in memory, up to the start of the scan:
// the image size, the JFIF resolution, a depth code and the last comment. Numbers in the data are
// big-endian; a position is a byte offset that each function moves past what it reads.
//
// The primitives (byte, word, skip) read where they are told. The marker search, the segment
// handlers and the walk are bounded by `limit`, the offset of the data's last byte: whatever would
// run past it ends the search or the walk, so the data are never read beyond their end.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVPREVIEW_EXPORT __attribute__((visibility("default")))

typedef struct QTJPEGHeader {
    int32_t width;
    int32_t height;
    int32_t hRes;      // 16.16 fixed point
    int32_t vRes;      // 16.16 fixed point
    uint32_t dataSize; // the limit handed to the walk
    int16_t depth;     // 40 one component, 32 three or four
} QTJPEGHeader;

enum { kQTJPEGNoErr = 0, kQTJPEGShortComment = -1, kQTJPEGParamErr = -50 };

QVPREVIEW_EXPORT uint8_t QTJPEG_ReadByte(const uint8_t* data, uint32_t* position);
QVPREVIEW_EXPORT uint16_t QTJPEG_ReadWord(const uint8_t* data, uint32_t* position);
QVPREVIEW_EXPORT void QTJPEG_WriteWord(uint8_t* buffer, uint32_t* position, uint16_t value);
// Moves past the segment whose length field is at the position (a length below 2 counts as
// length + 65536); returns the new position.
QVPREVIEW_EXPORT uint32_t QTJPEG_SkipLength(const uint8_t* data, uint32_t* position);
// The next marker code (fill bytes and stuffed zero bytes passed over), the position after it; 0
// with the position past `limit` when the data end first.
QVPREVIEW_EXPORT uint8_t QTJPEG_FindNextMarker(const uint8_t* data, uint32_t* position, uint32_t limit);

// The handlers are called with the position on the segment's length field.
QVPREVIEW_EXPORT int16_t QTJPEG_HandleAPPOMarker(uint8_t marker, const uint8_t* data, uint32_t* position,
                                                 QTJPEGHeader** header, uint8_t* thumbnail, uint32_t limit);
QVPREVIEW_EXPORT int16_t QTJPEG_HandleSOFMarker(uint8_t* data, uint32_t* position, QTJPEGHeader** header,
                                                uint8_t* thumbnail, uint8_t halveWidth, uint32_t limit);
// The comment as a new zero-terminated buffer (free()) replacing one handed back before.
QVPREVIEW_EXPORT int16_t QTJPEG_HandleCommentMarker(const uint8_t* data, uint32_t* position, char** comment,
                                                    uint32_t limit);
// The walk over data of limit + 1 bytes; *limit comes back as the offset after the scan header (or
// where the walk ended). The status of the last frame or application segment handled.
QVPREVIEW_EXPORT int16_t QTJPEG_ReadJPEGHeader(uint8_t* data, uint32_t* limit, QTJPEGHeader** header,
                                               uint8_t halveWidth, char** comment);
// A new buffer (free()) of a length byte and the text's bytes, without a terminator.
QVPREVIEW_EXPORT unsigned char* ConvertCToPascalString(const char* text);

#ifdef __cplusplus
}
#endif
