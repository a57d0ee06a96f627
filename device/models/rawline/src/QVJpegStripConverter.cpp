#include "qv/device/QVJpegStripConverter.h"

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qv::device {

struct FIJPGCONV_CONTEXT {
    uint32_t guard1;
    uint32_t qualityLevel;
    uint8_t luminance[64];
    uint8_t chrominance[64];
    uint32_t strips;
    uint32_t state;
    uint32_t headerLength;
    uint32_t stripLines;
    uint32_t width;
    uint32_t guard2;
};

namespace {

constexpr uint32_t kGuard = 0x2147504A; // "JPG!"

// The example tables of the JPEG standard, in zig-zag order.
constexpr uint8_t kLuminance[64] = {16, 11, 12,  14,  12,  10, 16, 14,  13,  14,  18,  17,  16, 19,  24,  40,
                                    26, 24, 22,  22,  24,  49, 35, 37,  29,  40,  58,  51,  61, 60,  57,  51,
                                    56, 55, 64,  72,  92,  78, 64, 68,  87,  69,  55,  56,  80, 109, 81,  87,
                                    95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
constexpr uint8_t kChrominance[64] = {17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99,
                                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
constexpr uint32_t kScales[8] = {0, 200, 150, 100, 50, 30, 10, 4};
// The quality the strips are compressed at (the kept tables are not read by the compression).
constexpr int kCompressionQuality = 80;

bool valid(const FIJPGCONV_CONTEXT* c) {
    return c && c->guard1 == kGuard && c->guard2 == kGuard;
}

void scaled(const uint8_t (&base)[64], uint32_t scale, uint8_t* out) {
    for (int i = 0; i < 64; ++i)
        out[i] = uint8_t(std::clamp<uint32_t>(base[i] * scale / 100, 2, 255));
}

uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// Walks the segments from byte 2 until `marker`; null unless the data starts FF D8.
const uint8_t* segment(const uint8_t* jpeg, uint8_t marker) {
    if (!jpeg || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return nullptr;
    const uint8_t* p = jpeg + 2;
    while (!(p[0] == 0xFF && p[1] == marker))
        p += be16(p + 2) + 2;
    return p;
}

struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

} // namespace

const uint8_t* pGetImgDataSOS(const uint8_t* jpeg) {
    return segment(jpeg, 0xDA);
}

const uint8_t* pGetImgDataHead(const uint8_t* jpeg) {
    const uint8_t* sos = segment(jpeg, 0xDA);
    return sos ? sos + be16(sos + 2) + 2 : nullptr;
}

const uint8_t* pGetSOF0(const uint8_t* jpeg) {
    return segment(jpeg, 0xC0);
}

FIJPGCONV_CONTEXT* fiJpgConvInit(const FIJPGCONV_PARAM* param, uint32_t version, int32_t* error) {
    if (!error) return nullptr;
    *error = 0;
    if (!param || version != 1) {
        *error = kJpgConvInvalidArgument;
        return nullptr;
    }
    auto* c = static_cast<FIJPGCONV_CONTEXT*>(std::calloc(1, sizeof(FIJPGCONV_CONTEXT)));
    if (!c) {
        *error = kJpgConvNoMemory;
        return nullptr;
    }
    c->guard1 = c->guard2 = kGuard;
    c->state = kJpgStripLast;
    const uint32_t level = param->qualityLevel == 0 ? 4 : param->qualityLevel;
    if (level > 8 || (level == 8 && (param->luminanceLength != 64 || param->chrominanceLength != 64 ||
                                     !param->luminance || !param->chrominance))) {
        std::free(c);
        *error = kJpgConvInvalidArgument;
        return nullptr;
    }
    c->qualityLevel = param->qualityLevel;
    if (level == 8) {
        std::memcpy(c->luminance, param->luminance, 64);
        std::memcpy(c->chrominance, param->chrominance, 64);
    } else {
        scaled(kLuminance, kScales[level], c->luminance);
        scaled(kChrominance, kScales[level], c->chrominance);
    }
    return c;
}

const uint8_t* fiJpgConvLuminance(const FIJPGCONV_CONTEXT* c) {
    return valid(c) ? c->luminance : nullptr;
}

const uint8_t* fiJpgConvChrominance(const FIJPGCONV_CONTEXT* c) {
    return valid(c) ? c->chrominance : nullptr;
}

bool fiJpgConvTerm(FIJPGCONV_CONTEXT* context, int32_t* error) {
    if (!valid(context)) {
        if (error) *error = kJpgConvInvalidContext;
        return false;
    }
    context->guard1 = context->guard2 = 0;
    std::free(context);
    if (error) *error = 0;
    return true;
}

int16_t ConvertRGB2QVIMGPtr(const uint8_t* source, const JpgRect& rect, uint32_t bitsPerPixel,
                            JpgStripImage** image) {
    if (!image) return -50;
    if (!source || rect.right <= rect.left || rect.bottom <= rect.top) {
        FreeQVIMG(*image);
        *image = nullptr;
        return -50;
    }
    const uint32_t width = uint32_t(rect.right - rect.left), height = uint32_t(rect.bottom - rect.top);
    uint32_t bpl = 0;
    switch (bitsPerPixel) {
    case 1:
        bpl = ((width + 7) / 8 + 15) / 16 * 16;
        break;
    case 8:
    case 40:
        bpl = (width + 15) / 16 * 16;
        break;
    case 24:
        bpl = 3 * width;
        break;
    case 32:
        bpl = (4 * width + 15) / 16 * 16;
        break;
    default:
        FreeQVIMG(*image);
        *image = nullptr;
        return -50;
    }
    auto* img = new (std::nothrow) JpgStripImage;
    auto* data = static_cast<uint8_t*>(std::malloc(size_t(bpl) * height));
    if (!img || !data) {
        delete img;
        std::free(data);
        return -108;
    }
    img->data = data;
    img->bitsPerPixel = bitsPerPixel;
    img->width = width;
    img->height = height;
    img->bytesPerLine = bpl;
    img->size = bpl * height;
    std::memcpy(data, source, img->size);
    *image = img;
    return 0;
}

void FreeQVIMG(JpgStripImage* image) {
    if (!image) return;
    std::free(image->data);
    delete image;
}

int16_t IPPCompressJPEG(const JpgStripImage* image, int16_t option, uint8_t* output, uint32_t capacity,
                        uint32_t* length) {
    (void)option;
    if (!image || !image->data || image->bitsPerPixel != 24 || !output || !length) return -4960;
    jpeg_compress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    unsigned char* mem = nullptr;
    unsigned long memLength = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(mem);
        return -4960;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &memLength);
    cinfo.image_width = image->width;
    cinfo.image_height = image->height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kCompressionQuality, TRUE);
    // No chroma subsampling: every block is 8 by 8 pixels, as the restart interval counts them.
    for (int i = 0; i < cinfo.num_components; ++i)
        cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = image->data + size_t(cinfo.next_scanline) * image->bytesPerLine;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const bool fits = memLength <= capacity;
    if (fits) {
        std::memcpy(output, mem, memLength);
        *length = uint32_t(memLength);
    }
    std::free(mem);
    return fits ? 0 : -4960;
}

bool fiJpgConvExec(FIJPGCONV_CONTEXT* c, uint32_t pageHeight, uint32_t width, uint32_t lines, uint32_t kind,
                   const uint8_t* source, const JpgRect& rect, uint8_t* output, uint32_t capacity,
                   uint32_t* outputLength, int32_t* error, void* spare, int16_t option) {
    (void)spare;
    if (!error) return false;
    if (width == 0 || !source || !output || !outputLength || (lines == 0 && kind != kJpgStripLast)) {
        *error = kJpgConvInvalidArgument;
        return false;
    }
    *outputLength = 0;
    *error = 0;
    if (!valid(c)) {
        *error = kJpgConvInvalidContext;
        return false;
    }
    if (c->state == kJpgStripFirst || c->state == kJpgStripMiddle) {
        const bool fits = kind == kJpgStripMiddle ? lines == c->stripLines
                          : kind == kJpgStripLast ? lines <= c->stripLines
                                                  : false;
        if (!fits || width != c->width) {
            *error = kJpgConvInvalidArgument;
            return false;
        }
    } else if (c->state == kJpgStripLast || c->state == kJpgStripWhole) {
        if (!((kind == kJpgStripFirst && lines % 8 == 0) || kind == kJpgStripWhole)) {
            *error = kJpgConvInvalidArgument;
            return false;
        }
        c->stripLines = lines;
        c->width = width;
    } else {
        *error = kJpgConvInvalidArgument;
        return false;
    }
    c->state = kind;
    if (kind == kJpgStripLast && lines == 0) {
        if (capacity < 2) {
            *error = kJpgConvInvalidArgument;
            return false;
        }
        output[0] = 0xFF;
        output[1] = 0xD9;
        *outputLength = 2;
        c->strips = 0;
        return true;
    }
    JpgStripImage* strip = nullptr;
    if (ConvertRGB2QVIMGPtr(source, rect, 24, &strip) != 0) {
        *error = kJpgConvCompressFailed;
        return false;
    }
    uint32_t compressed = 0;
    const bool ok = IPPCompressJPEG(strip, option, output, capacity, &compressed) == 0;
    FreeQVIMG(strip);
    if (!ok || compressed < 4) {
        *error = kJpgConvCompressFailed;
        return false;
    }
    const uint32_t body = compressed - 2; // without the end-of-image marker
    uint32_t length = 0;
    if (kind == kJpgStripFirst || kind == kJpgStripWhole) {
        const uint8_t* head = pGetImgDataHead(output);
        const uint8_t* sos = pGetImgDataSOS(output);
        uint8_t* sof = const_cast<uint8_t*>(pGetSOF0(output));
        if (!head || !sos || !sof || body + 6 + 2 > capacity) {
            *error = kJpgConvCompressFailed;
            return false;
        }
        c->headerLength = uint32_t(head - output);
        const uint32_t at = uint32_t(sos - output);
        std::memmove(output + at + 6, output + at, body - at);
        const uint32_t interval = ((width + 7) / 8) * ((lines + 7) / 8);
        const uint8_t dri[6] = {0xFF, 0xDD, 0x00, 0x04, uint8_t(interval >> 8), uint8_t(interval)};
        std::memcpy(output + at, dri, 6);
        sof[5] = uint8_t(pageHeight >> 8);
        sof[6] = uint8_t(pageHeight);
        length = body + 6;
    } else {
        // The strip's entropy-coded data behind its restart marker.
        const uint32_t from = c->headerLength;
        if (body < from || body - from + 2 + 2 > capacity) {
            *error = kJpgConvCompressFailed;
            return false;
        }
        std::memmove(output + 2, output + from, body - from);
        output[0] = 0xFF;
        output[1] = uint8_t(0xD0 + (c->strips - 1) % 8);
        length = body - from + 2;
    }
    ++c->strips;
    if (kind == kJpgStripLast || kind == kJpgStripWhole) {
        output[length] = 0xFF;
        output[length + 1] = 0xD9;
        length += 2;
        c->strips = 0;
    }
    *outputLength = length;
    return true;
}

} // namespace qv::device
