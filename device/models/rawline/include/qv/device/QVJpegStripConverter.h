#pragma once

// One baseline JPEG made strip by strip: each strip of 24-bit RGB lines is compressed on its own and
// becomes one restart interval of the page's JPEG. The first strip gives the header (with a restart
// interval inserted and the height patched to the whole page's), the later ones only their
// entropy-coded data behind a restart marker, the last one closes the file.

#include <cstdint>

namespace qv::device {

// Error codes written to the error argument.
inline constexpr int32_t kJpgConvInvalidArgument = -1001;
inline constexpr int32_t kJpgConvInvalidContext = -1002;
inline constexpr int32_t kJpgConvNoMemory = -1003;
inline constexpr int32_t kJpgConvCompressFailed = -1004;

// Strip kinds.
inline constexpr uint32_t kJpgStripFirst = 1;
inline constexpr uint32_t kJpgStripMiddle = 16;
inline constexpr uint32_t kJpgStripLast = 256;
inline constexpr uint32_t kJpgStripWhole = 273;

struct FIJPGCONV_PARAM {
    uint32_t qualityLevel = 0; // 0-8; 0 means 4; 8 takes the tables below
    const uint8_t* luminance = nullptr;
    uint64_t luminanceLength = 0;
    const uint8_t* chrominance = nullptr;
    uint64_t chrominanceLength = 0;
};

// The strip image handed to the compression.
struct JpgStripImage {
    uint8_t* data = nullptr;
    uint32_t bitsPerPixel = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerLine = 0;
    uint32_t size = 0;
};

struct JpgRect {
    int32_t top, left, bottom, right;
};

struct FIJPGCONV_CONTEXT;

FIJPGCONV_CONTEXT* fiJpgConvInit(const FIJPGCONV_PARAM* param, uint32_t version, int32_t* error);
bool fiJpgConvExec(FIJPGCONV_CONTEXT* context, uint32_t pageHeight, uint32_t width, uint32_t lines,
                   uint32_t kind, const uint8_t* source, const JpgRect& rect, uint8_t* output,
                   uint32_t capacity, uint32_t* outputLength, int32_t* error, void* spare = nullptr,
                   int16_t option = 0);
bool fiJpgConvTerm(FIJPGCONV_CONTEXT* context, int32_t* error);

// The quantisation tables a context keeps (for tests): 64 bytes each, zig-zag order.
const uint8_t* fiJpgConvLuminance(const FIJPGCONV_CONTEXT* context);
const uint8_t* fiJpgConvChrominance(const FIJPGCONV_CONTEXT* context);

// A new image of the rectangle of `source` at `bitsPerPixel`; 0, -50 or -108.
int16_t ConvertRGB2QVIMGPtr(const uint8_t* source, const JpgRect& rect, uint32_t bitsPerPixel,
                            JpgStripImage** image);
void FreeQVIMG(JpgStripImage* image);
// A baseline JPEG of a 24-bit image without chroma subsampling; 0 or -4960.
int16_t IPPCompressJPEG(const JpgStripImage* image, int16_t option, uint8_t* output, uint32_t capacity,
                        uint32_t* length);

// Positions in JPEG data (which must start FF D8 and hold the marker): the start-of-scan marker, the
// first byte behind its segment, the baseline start-of-frame marker.
const uint8_t* pGetImgDataSOS(const uint8_t* jpeg);
const uint8_t* pGetImgDataHead(const uint8_t* jpeg);
const uint8_t* pGetSOF0(const uint8_t* jpeg);

} // namespace qv::device
