// The JPEG stream toolbox: marker walks, header reading, height change, the restart-interval split, the
// decoders, the encoder and saving with the creator comment. Every read is bounded by the stream's
// length: a walk that reaches the end stops there.
#include "Internal.h"

#include <qv/jpeg/Markers.h>

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <opencv2/imgcodecs.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qvfw {
namespace {

using qv::jpeg::kAPP0;
using qv::jpeg::kCOM;
using qv::jpeg::kDHT;
using qv::jpeg::kDQT;
using qv::jpeg::kEOI;
using qv::jpeg::kNoMarker;
using qv::jpeg::kSOS;

bool IsSOF(uint8_t m) {
    return qv::jpeg::isSOF(m);
}
bool IsAPP(uint8_t m) {
    return qv::jpeg::isAPP(m);
}
bool Read16(const uint8_t* s, uint32_t at, uint32_t length, uint32_t* out) {
    return qv::jpeg::read16(s, at, length, out);
}
bool SkipSegment(const uint8_t* s, uint32_t* cursor, uint32_t length) {
    return qv::jpeg::skipSegment(s, cursor, length);
}

// Anything stat can reach counts, folders included; a failed stat of whatever cause reads as
// absent.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

// Leaves the cursor just after the marker, at the segment's length field, which is where the
// handlers below expect it.
uint8_t QTJPEG_FindNextMarker(const uint8_t* s, uint32_t* cursor, uint32_t length) {
    return qv::jpeg::findNextMarker(s, cursor, length);
}

// Reads a frame header laid out as length (2 bytes), precision (1), height (2), width (2) and
// component count (1). With skip the segment is only stepped over, which keeps an embedded
// thumbnail's size out of the description. With halveWidth the stream itself is changed.
OSErr QTJPEG_HandleSOFMarker(uint8_t* s, uint32_t* cursor, uint32_t length, ImageDescriptionExHandle desc,
                             bool skip, bool halveWidth) {
    const uint32_t start = *cursor;
    uint32_t segment = 0;
    // The length field counts its own two bytes, so less than 2 is malformed. Comparing with
    // length - start avoids a sum that could wrap.
    if (!Read16(s, start, length, &segment) || segment < 2 || segment > length - start) return -50;
    if (skip) {
        *cursor = start + segment;
        return 0;
    }
    // The component count lies at offset 7, so eight bytes are the least that can be read.
    if (segment < 8 || desc == nullptr || *desc == nullptr) return -50;
    uint32_t height = 0, width = 0;
    // These two results need no test: the checks above place offsets 3 to 6 inside the stream.
    Read16(s, start + 3, length, &height);
    Read16(s, start + 5, length, &width);
    if (halveWidth) {
        // Rounds down and writes the value back big-endian: 2550 becomes 1275, stored as 04 FB.
        width /= 2;
        s[start + 5] = uint8_t(width >> 8);
        s[start + 6] = uint8_t(width & 0xFF);
    }
    *cursor = start + 7;
    // A zero size is no error here: the description keeps its former size and depth, and the walk
    // goes on from just after the width.
    if (width == 0 || height == 0) return 0;
    (*desc)->width = int32_t(width);
    (*desc)->height = int32_t(height);
    const uint8_t components = s[start + 7];
    // Depth 40 stands for grey and 32 for colour, the two values DecodeWithoutLibrary accepts.
    // Other component counts fail, though width and height are stored by then.
    if (components == 1)
        (*desc)->depth = 40;
    else if (components == 3 || components == 4)
        (*desc)->depth = 32;
    else
        return -50;
    *cursor = start + segment;
    return 0;
}

// Takes the resolution from a JFIF segment and notes a JFXX extension through the flag. Other APP
// segments are stepped over by their length.
OSErr QTJPEG_HandleAPPOMarker(uint8_t marker, const uint8_t* s, uint32_t* cursor, uint32_t length,
                              ImageDescriptionExHandle desc, bool* extension) {
    const uint32_t start = *cursor;
    uint32_t segment = 0;
    if (!Read16(s, start, length, &segment) || segment < 2 || segment > length - start) return -50;
    // From 16 bytes on, the fixed JFIF fields up to offset 13 can be read without further tests.
    if (marker != kAPP0 || segment <= 15) {
        *cursor = start + segment;
        return 0;
    }
    // The segment holds at least 14 bytes after its length field.
    const uint8_t* id = s + start + 2;
    *cursor = start + 7; // after the identifier and its terminating byte
    // Offsets from the length field: identifier 2, version 7, unit 9, horizontal density 10,
    // vertical density 12, each number big-endian.
    if (std::memcmp(id, "JFIF", 4) == 0) {
        const uint32_t version = (uint32_t(s[start + 7]) << 8) | s[start + 8];
        if (version < 0x0100) return -50;
        const uint8_t unit = s[start + 9];
        const uint32_t x = (uint32_t(s[start + 10]) << 8) | s[start + 11];
        const uint32_t y = (uint32_t(s[start + 12]) << 8) | s[start + 13];
        *cursor = start + segment;
        if (desc == nullptr || *desc == nullptr) return -50;
        // Plain dots per inch, rounded: the description never holds fixed-point resolutions.
        auto dpi = [unit](uint32_t v) -> int32_t {
            // Unit 2 is dots per centimetre: 118 gives 299.72, rounded to 300. Unit 0 gives only a
            // ratio, scaled by 72, so 1 by 1 becomes 72 by 72. Anything else is taken as dots per
            // inch already.
            switch (unit) {
            case 2:
                return int32_t(v * 2.54 + 0.5);
            case 0:
                return int32_t(v * 72);
            default:
                return int32_t(v);
            }
        };
        (*desc)->hRes = dpi(x);
        (*desc)->vRes = dpi(y);
        return 0;
    }
    if (std::memcmp(id, "JFXX", 4) == 0) {
        // Makes QTJPEG_ReadJPEGHeader skip frame headers until the next end-of-image marker, so
        // that a thumbnail's size does not overwrite the page's.
        if (extension != nullptr) *extension = true;
        const uint8_t code = s[start + 7];
        *cursor = start + 8;
        // The cursor stops just after the code, not after the segment, so the walk goes on through
        // the extension's own contents.
        return code == 0x10 || code == 0x11 || code == 0x13 ? 0 : -50;
    }
    return 0;
}

// On entry *length is the whole stream's size; on success it becomes the offset just past the scan
// header, where the coded data starts. On failure it is unchanged, though the description may be
// partly filled. The stream is written to only when halveWidth is set.
OSErr QTJPEG_ReadJPEGHeader(uint8_t* s, uint32_t* length, ImageDescriptionExHandle desc, bool halveWidth) {
    if (s == nullptr || length == nullptr || desc == nullptr || *desc == nullptr) return -50;
    const uint32_t total = *length;
    (*desc)->dataSize = int32_t(total);
    uint32_t cursor = 0;
    bool extension = false;
    while (cursor < total) {
        const uint8_t m = QTJPEG_FindNextMarker(s, &cursor, total);
        if (m == kNoMarker) break;
        OSErr err = 0;
        if (IsSOF(m)) {
            // The extension flag is passed as skip, so only frame headers outside an extension
            // reach the description.
            err = QTJPEG_HandleSOFMarker(s, &cursor, total, desc, extension, halveWidth);
        } else if (m == kDHT || m == 0xD0 || m == kDQT || m == kCOM) {
            if (!SkipSegment(s, &cursor, total)) err = -50;
        } else if (m == kEOI) {
            // The thumbnail ends here, so the next frame header counts again.
            extension = false;
        } else if (IsAPP(m)) {
            err = QTJPEG_HandleAPPOMarker(m, s, &cursor, total, desc, &extension);
        } else if (m == kSOS) {
            // Works on a copy of the cursor, and the scan header's own length is included in the
            // result. A scan header that runs past the end fails.
            uint32_t end = cursor;
            if (!SkipSegment(s, &end, total)) return -50;
            *length = end;
            return 0;
        }
        if (err != 0) return err;
    }
    return -50; // no scan: not a whole stream
}

// Returns 0 even when the marker is absent, so callers must set position beforehand and judge by
// it, as QTJPEG_SaveImgFile does.
OSErr QTJPEG_FindJPEGMarker(uint8_t marker, const uint8_t* s, uint32_t length, uint32_t* position,
                            uint32_t* segmentLength) {
    if (s == nullptr || position == nullptr || segmentLength == nullptr) return -50;
    qv::jpeg::findMarker(marker, s, length, position, segmentLength);
    return 0;
}

// The result is 0 in every case, a null stream included, so it does not tell whether the height
// was changed.
OSErr QTJPEG_ChangeHeight(uint8_t* s, uint32_t length, int32_t height) {
    if (s != nullptr) qv::jpeg::changeHeight(s, length, height);
    return 0;
}

// Turns one stream into two of half the width. *stream must come from malloc, since it is
// reallocated. On success the caller owns both streams and the description, whose width is the
// halved one and whose dataSize is still the whole input's.
OSErr QTJPEG_SplitJPEG(uint8_t** stream, uint8_t** second, uint32_t* length, uint32_t* secondLength,
                       ImageDescriptionExHandle* outDesc) {
    if (stream == nullptr || *stream == nullptr || second == nullptr || length == nullptr) return -50;
    *second = nullptr;
    if (secondLength != nullptr) *secondLength = 0;
    if (outDesc == nullptr) return -50;
    *outDesc = NewDescHandle();
    if (*outDesc == nullptr) return -4960;
    // Undoes what was made here, the second buffer and the description, and leaves *stream with
    // the caller.
    auto fail = [&](OSErr err) {
        std::free(*second);
        *second = nullptr;
        DisposeHandle(*outDesc);
        *outDesc = nullptr;
        return err;
    };
    uint8_t* s = *stream;
    const uint32_t total = *length;
    uint32_t header = total;
    // Must run before the header is copied: it writes the halved width into s, and the copy below
    // carries it into the second stream. It also turns header from the total size into the
    // header's length.
    if (OSErr err = QTJPEG_ReadJPEGHeader(s, &header, *outDesc, true)) return fail(err);
    auto* b = static_cast<uint8_t*>(std::malloc(total + 2));
    if (b == nullptr) return fail(-4960);
    *second = b;
    std::memcpy(b, s, header);
    uint32_t aLen = 0, bLen = 0;
    if (!qv::jpeg::splitIntervals(s, total, header, b, &aLen, &bLen)) return fail(-50);
    // The first half stays in place in s. If realloc cannot shrink a block, the old one remains
    // valid and its pointer is kept, so a failure here is no error.
    if (auto* shrunk = static_cast<uint8_t*>(std::realloc(s, aLen))) *stream = shrunk;
    if (auto* shrunk = static_cast<uint8_t*>(std::realloc(b, bLen))) *second = shrunk;
    *length = aLen;
    if (secondLength != nullptr) *secondLength = bLen;
    return 0;
}

namespace {

// Decodes with the platform's decoder into a bitmap of the description's size and depth (40 grey, 32
// colour with the first byte unused) and makes the image over the bitmap's pixels.
OSErr DecodeWithoutLibrary(const uint8_t* stream, uint32_t length, ImageDescriptionExHandle desc,
                           QVIMG** out) {
    const ImageDescriptionEx d = **desc;
    // Checked before anything is allocated, because the bitmap and the copy loop both rely on
    // these values.
    if (d.width <= 0 || d.height <= 0 || (d.depth != 40 && d.depth != 32)) return -50;
    BitmapContext* bitmap = CreateBitmapContext(d.width, d.height, d.depth);
    if (bitmap == nullptr) return -50;
    cv::Mat decoded;
    // Orientation tags are ignored because a turned result would swap rows and columns and fail
    // the size comparison below.
    cvdecode::Decode(
        stream, length,
        (d.depth == 40 ? cv::IMREAD_GRAYSCALE : cv::IMREAD_COLOR) | cv::IMREAD_IGNORE_ORIENTATION, decoded);
    auto* image = static_cast<QVIMG*>(std::malloc(sizeof(QVIMG)));
    // The decoded size must equal the description's, or the copy loop would read or write outside
    // its rows. The image's allocation is tested here too, so all failures share one release.
    if (decoded.empty() || decoded.cols != d.width || decoded.rows != d.height || image == nullptr) {
        std::free(image);
        ReleaseBitmapContext(bitmap);
        return -50;
    }
    // Copied row by row because the bitmap's rowBytes and the decoder's row stride need not agree.
    for (int32_t y = 0; y < d.height; ++y) {
        const uint8_t* src = decoded.ptr<uint8_t>(y);
        uint8_t* dst = bitmap->data + size_t(y) * bitmap->rowBytes;
        if (d.depth == 40) {
            std::memcpy(dst, src, size_t(d.width));
        } else {
            // B, G, R read as one little-endian word with the next pixel's first byte and turned
            // over: 255, R, G, B in the word's byte order once its low byte is set. The row's last
            // pixel has no byte after it in the row and is copied byte by byte.
            static_assert(std::endian::native == std::endian::little);
            int32_t x = 0;
            for (; x + 1 < d.width; ++x) {
                uint32_t bgr;
                std::memcpy(&bgr, src + 3 * x, 4);
                // For B, G, R = 10, 20, 30 and a next byte of 40 the word is 0x281E140A; turned
                // over it is 0x0A141E28, and with the low byte set 0x0A141EFF. In memory that is
                // 255, 30, 20, 10.
                const uint32_t argb = __builtin_bswap32(bgr) | 0xFFu;
                std::memcpy(dst + 4 * x, &argb, 4);
            }
            // Here x is width - 1. In an image one pixel wide the loop never runs and these lines
            // do the whole row.
            dst[4 * x] = 255;
            dst[4 * x + 1] = src[3 * x + 2];
            dst[4 * x + 2] = src[3 * x + 1];
            dst[4 * x + 3] = src[3 * x];
        }
    }
    *image = QVIMG{bitmap->data, d.depth, d.width, d.height, bitmap->rowBytes, bitmap->rowBytes * d.height};
    bitmap->data = nullptr; // the image owns the pixels now
    ReleaseBitmapContext(bitmap);
    *out = image;
    return 0;
}

} // namespace

// Decodes through the library when it is loaded and with the platform's decoder otherwise. On
// success the caller owns both the description and the image; on failure both are null.
OSErr QTJPEG_ReadJPEG(const uint8_t* stream, uint32_t length, ImageDescriptionExHandle* outDesc, QVIMG** out,
                      int32_t option) {
    if (stream == nullptr || length == 0 || outDesc == nullptr || out == nullptr) return -50;
    *out = nullptr;
    *outDesc = nullptr;
    OSErr err;
    if (g_pIPPDylib != nullptr) {
        // The wrapper makes the description itself, so none is made on this path.
        err = ReadJPEGWithIPP(stream, int32_t(length), outDesc, out, option);
    } else {
        *outDesc = NewDescHandle();
        if (*outDesc == nullptr) return -4960;
        uint32_t header = length;
        // The header walk writes into the stream only when asked to halve the width.
        err = QTJPEG_ReadJPEGHeader(const_cast<uint8_t*>(stream), &header, *outDesc, false);
        if (err == 0) err = DecodeWithoutLibrary(stream, length, *outDesc, out);
    }
    // Either path can fail with a description already made, so the clean-up for both is done here.
    if (err != 0) {
        DisposeQVIMG(*out);
        *out = nullptr;
        DisposeHandle(*outDesc);
        *outDesc = nullptr;
    }
    return err;
}

// Decodes one of the streams that QTJPEG_SplitJPEG makes, using the caller's description. The
// header is not walked again: without the library the description's size must already match the
// stream. A failure leaves the description with the caller.
OSErr QTJPEG_ReadSplitedJPEG(const uint8_t* stream, uint32_t length, ImageDescriptionExHandle desc,
                             QVIMG** out, int32_t) {
    if (stream == nullptr || length == 0 || desc == nullptr || *desc == nullptr || out == nullptr) return -50;
    *out = nullptr;
    (*desc)->dataSize = int32_t(length);
    if (g_pIPPDylib == nullptr) return DecodeWithoutLibrary(stream, length, desc, out);
    return ReadSplitJPEGWithIPP(stream, int32_t(length), desc, out);
}

// Decodes the whole page and then cuts it to a band of rows, so it saves no decoding time or peak
// memory.
OSErr QTJPEG_ReadJPEGForSubImage(const uint8_t* stream, uint32_t length, ImageDescriptionExHandle* outDesc,
                                 QVIMG** out, int32_t bandHeight, int32_t bandTop) {
    if (OSErr err = QTJPEG_ReadJPEG(stream, length, outDesc, out, 0)) return err;
    ImageDescriptionEx* d = **outDesc;
    auto release = [&] {
        DisposeQVIMG(*out);
        *out = nullptr;
        DisposeHandle(*outDesc);
        *outDesc = nullptr;
    };
    if (d->width == 0 || d->height == 0) {
        release();
        return -50;
    }
    // A band that does not fit is ignored and the whole page returned with 0: on 3300 rows, top
    // 3000 with height 400 ends at 3400 and is not cut. The 64-bit sum cannot overflow.
    if (bandTop >= 0 && bandHeight > 0 && int64_t(bandTop) + bandHeight <= d->height) {
        QVIMG* img = *out;
        // Moves the band to the start and leaves pData itself alone, since the block has to be
        // freed by its original address. memmove is needed because the ranges overlap when bandTop
        // is less than bandHeight.
        if (bandTop > 0)
            std::memmove(img->pData, img->pData + size_t(bandTop) * img->nBPL,
                         size_t(bandHeight) * img->nBPL);
        img->nHeight = bandHeight;
        img->nSize = bandHeight * img->nBPL;
        d->height = bandHeight;
    }
    return 0;
}

// Needs the library: unlike decoding, compression has no other path. The new stream is a handle
// owned by the caller, and dataSize is updated to match it.
OSErr QTJPEG_CompressJPEG(QVIMG* image, ImageDescriptionExHandle desc, int32_t qualityId, int32_t,
                          char*** outStream) {
    if (image == nullptr || desc == nullptr || *desc == nullptr || outStream == nullptr) return -50;
    *outStream = nullptr;
    if (g_pIPPDylib == nullptr) return -50;
    const uint8_t model = globalParams().ucHardWareType;
    // The extended entry needs both a listed model and exactly 600 horizontally: model 17 at 600
    // takes it, model 17 at 300 does not.
    const bool ex = ((model >= 16 && model <= 19) || (model >= 50 && model <= 52)) && (*desc)->hRes == 600;
    uint8_t* data = nullptr;
    int32_t dataLength = 0;
    const OSErr err = ex ? CompressJPEGWithIPPEx(image, desc, qualityId, &data, &dataLength)
                         : CompressJPEGWithIPP(image, desc, qualityId, &data, &dataLength);
    // data starts as null, so freeing it is harmless if the library failed before allocating.
    if (err != 0) {
        std::free(data);
        return err;
    }
    // The library returns a plain block while callers expect a handle, hence the copy.
    char** handle = NewHandle(size_t(dataLength));
    if (handle == nullptr) {
        std::free(data);
        QVFW_LOG("QTJPEG_CompressJPEG", -108, "NewHandle failed");
        return -108;
    }
    std::memcpy(*handle, data, size_t(dataLength));
    std::free(data);
    (*desc)->dataSize = dataLength;
    *outStream = handle;
    return 0;
}

// Writes the stream to a new file with comment as its comment segment. After success the stream is
// still the caller's; after a failure past the first check it is disposed of and set to null,
// while -50 leaves it untouched. *url may be replaced by the name really used.
OSErr QTJPEG_SaveImgFile(char*** stream, uint32_t length, int32_t fileMode, char** url, const char* comment) {
    if (comment == nullptr || url == nullptr || *url == nullptr || fileMode >= 3 || stream == nullptr ||
        *stream == nullptr)
        return -50;
    auto release = [&] {
        DisposeHandle(*stream);
        *stream = nullptr;
    };
    std::string path = *url;
    if (FileExists(path)) {
        // A dot counts only after the last slash: /a/page.jpg gives /a/page, but /a.b/page stays
        // whole.
        const auto slash = path.rfind('/');
        const auto dot = path.rfind('.');
        const std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                                     ? path.substr(0, dot)
                                     : path;
        bool found = false;
        // Tries page000.jpg to page254.jpg and takes the first free name; if all 255 exist the
        // result is -37.
        for (int i = 0; i < 255 && !found; ++i) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%.3d.jpg", i);
            if (!FileExists(base + suffix)) {
                path = base + suffix;
                found = true;
            }
        }
        if (!found) {
            release();
            return -37;
        }
        // Made before the old string is freed, so *url stays valid if memory runs out.
        char* replaced = NewURL(path);
        if (replaced == nullptr) {
            release();
            return -108;
        }
        std::free(*url);
        *url = replaced;
    }
    const uint8_t* s = reinterpret_cast<const uint8_t*>(**stream);
    // Cuts the caller's length to the handle's real size, so the copies below cannot read past the
    // block.
    length = uint32_t(std::min<size_t>(length, GetHandleSize(*stream)));
    uint32_t position = 0, segment = 0;
    QTJPEG_FindJPEGMarker(kCOM, s, length, &position, &segment);
    // A comment segment that claims to run past the end is not cut out; the bytes from position on
    // are kept.
    if (position + segment > length) segment = 0;
    // The segment's length field has 16 bits and counts itself, so the text can hold 65535 - 2
    // bytes. Longer comments are cut.
    const size_t n = std::min<size_t>(std::strlen(comment), 65533);
    std::vector<uint8_t> out;
    out.reserve(length + n + 1024);
    // position is that of the length field after the comment marker, so the old marker is copied
    // along and only the segment behind it is replaced.
    if (position > 0) {
        out.insert(out.end(), s, s + position);
    } else {
        // No comment segment yet: the new one follows the start-of-image marker.
        out.insert(out.end(), s, s + std::min<uint32_t>(2, length));
        out.push_back(0xFF);
        out.push_back(kCOM);
        position = std::min<uint32_t>(2, length);
    }
    // The length counts its own two bytes and is big-endian: a comment of 5 bytes is written as 00
    // 07.
    out.push_back(uint8_t((n + 2) >> 8));
    out.push_back(uint8_t((n + 2) & 0xFF));
    out.insert(out.end(), comment, comment + n);
    out.insert(out.end(), s + position + segment, s + length);
    // O_EXCL refuses a file that appeared since the name was tested, so an existing file is not
    // overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        release();
        return errno == ENOENT ? -43 : -36;
    }
    size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; zero or an
    // error ends it.
    while (written < out.size()) {
        const ssize_t w = ::write(fd, out.data() + written, out.size() - written);
        if (w <= 0) break;
        written += size_t(w);
    }
    // Kept now because unlink and the release below may change errno.
    const int saved = errno;
    const bool ok = written == out.size() && ::close(fd) == 0;
    if (!ok) {
        ::unlink(path.c_str());
        release();
        return saved == ENOSPC || saved == EDQUOT ? -34 : -36;
    }
    return 0;
}

// Copies a rectangle of src into a new image owned by the caller. Both points hold the vertical
// coordinate first, while size receives the width first.
OSErr AutoSize(QVIMG* src, int32_t* size, const int32_t* topLeft, const int32_t* bottomRight, int32_t,
               QVIMG** outCopy) {
    if (outCopy == nullptr) return -50;
    *outCopy = nullptr;
    if (src == nullptr || src->pData == nullptr || size == nullptr || topLeft == nullptr ||
        bottomRight == nullptr)
        return -50;
    const int32_t top = topLeft[0], left = topLeft[1], bottom = bottomRight[0], right = bottomRight[1];
    // Points {10, 20} and {110, 220} give width 200 and height 100. Equal horizontal coordinates
    // mean the full width, which passes the range check below only when left is 0; the height
    // works likewise.
    const int32_t width = left == right ? src->nWidth : right - left;
    const int32_t height = top == bottom ? src->nHeight : bottom - top;
    // Stored before the range check, so size is overwritten even when the rectangle is then
    // refused.
    size[0] = width;
    size[1] = height;
    // Every depth other than 24 and 32 counts as one byte per pixel, grey 40 among them.
    const int bpp = src->nDepth == 24 ? 3 : src->nDepth == 32 ? 4 : 1;
    const int32_t x0 = left, y0 = top;
    if (x0 < 0 || y0 < 0 || width <= 0 || height <= 0 || int64_t(x0) + width > src->nWidth ||
        int64_t(y0) + height > src->nHeight)
        return -50;
    QVRect rect{0, 0, height, width};
    QVIMG* copy = nullptr;
    if (OSErr err = NewQVIMG(&copy, &rect, uint8_t(src->nDepth))) return err;
    if (copy == nullptr) return -50;
    // Row padding may differ between the images, so the copy takes the smaller of the new row and
    // what remains of the source row: with 1000 bytes per row, one byte per pixel and left at 20,
    // at most 980. This keeps the last row inside the source.
    const size_t rowBytes = std::min<size_t>(copy->nBPL, size_t(src->nBPL) - size_t(x0) * bpp);
    for (int32_t j = 0; j < height; ++j)
        std::memcpy(copy->pData + size_t(j) * copy->nBPL,
                    src->pData + size_t(y0 + j) * src->nBPL + size_t(x0) * bpp, rowBytes);
    *outCopy = copy;
    return 0;
}

} // namespace qvfw
