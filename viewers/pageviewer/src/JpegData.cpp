/*
 * Walks JPEG headers, decodes, splits, compresses and saves JPEG streams, and converts between
 * QImage and the raw pixel records those steps exchange. Decoding first fills an image description
 * from the header markers, then takes the pixels from a library loaded at run time or, where its
 * entry is not loaded, from Qt's decoder. Compression has no such second route. The library's
 * entry points are process-wide state behind one mutex, which stays locked during a call into the
 * library. Records and descriptions live on the C heap and go back through DisposeQVIMG and
 * disposeDescriptionHandle. Most functions return 0 for success and a non-zero code otherwise.
 */
#include "qv/pageviewer/JpegData.h"

#include <qv/Paths.h>
#include <qv/fs/Fs.h>
#include <qv/jpeg/Markers.h>

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qv::pageviewer {
namespace {

using qv::jpeg::read16;
using qv::jpeg::skipSegment;

constexpr OSErr kParam = -50, kMemory = -108, kInternal = -4960, kNoName = -37, kNoFile = -43;

// Entries of the primitive library.
using ReadFn = OSErr(const uint8_t*, int32_t, ImageDescriptionExHandle, QVIMG**);
using CompressFn = OSErr(QVIMG*, ImageDescriptionExHandle, int32_t, uint8_t**, int32_t*);
// The mutex guards the handle and the entry points together. A caller keeps it locked until the
// library function returns, so unloadPrimitiveLibrary cannot close the library under a running
// call; the price is that library calls run one at a time.
struct Primitives {
    std::mutex mutex;
    void* handle = nullptr;
    ReadFn* read = nullptr;
    ReadFn* readSplit = nullptr;
    CompressFn* compress = nullptr;
    void (*release)(void*) = nullptr;
};
Primitives& primitives() {
    // A function-local static is built on first use, and C++ makes that construction thread-safe,
    // so the mutex exists before anyone can lock it.
    static Primitives p;
    return p;
}

// Turns a number into 16.16 fixed point, rounded to the nearest step: 72 becomes 72 * 65536 =
// 4718592, and 1.5 becomes 98304.
int32_t fixed16(double v) {
    return int32_t(std::lround(v * 65536.0));
}

// The walk of a header, as the reader and the splitter do it.
OSErr walkHeader(uint8_t* s, uint32_t* length, ImageDescriptionExHandle desc, bool halve,
                 QByteArray* comment) {
    // On entry *length is the size of the buffer; on success it is replaced by the offset where
    // the walk stopped. With halve set the walk also rewrites the width bytes inside s, so the
    // buffer must be the caller's own writable copy.
    const uint32_t total = *length;
    (*desc)->dataSize = int32_t(total);
    uint32_t cursor = 0;
    bool thumbnail = false;
    while (cursor < total) {
        const uint8_t m = qv::jpeg::findNextMarker(s, &cursor, total);
        if (m == qv::jpeg::kNoMarker) break;
        OSErr err = 0;
        if (qv::jpeg::isSOF(m)) {
            err = QTJPEG_HandleSOFMarker(s, total, &cursor, desc, thumbnail, halve);
        } else if (m == qv::jpeg::kDHT || m == 0xD0 || m == qv::jpeg::kDQT || m == 0xCC) {
            if (!skipSegment(s, &cursor, total)) err = kParam;
        } else if (m == qv::jpeg::kEOI) {
            thumbnail = false;
        } else if (m == qv::jpeg::kSOS) {
            // The scan header is the last segment read. *length then points just past it, at the
            // first byte of entropy-coded data, which is where QTJPEG_SplitJPEG starts dividing
            // the stream.
            if (!skipSegment(s, &cursor, total)) return kParam;
            *length = cursor;
            return 0;
        } else if (qv::jpeg::isAPP(m)) {
            err = QTJPEG_HandleAPPOMarker(m, s, total, &cursor, desc, &thumbnail);
        } else if (m == qv::jpeg::kCOM) {
            if (comment) {
                QByteArray text;
                if (QTJPEG_HandleCommentMarker(s, total, &cursor, &text) == 0) *comment = text;
            } else if (!skipSegment(s, &cursor, total)) {
                err = kParam;
            }
        }
        if (err != 0) return err;
    }
    *length = cursor;
    // Running out of markers is success as well, even when no frame was met. The description then
    // keeps the zero size it was created with, so whoever needs pixels has to test width and
    // height.
    return 0;
}

// A decoded picture in the record's layout: 40 one grey byte, 32 an unused byte then R, G, B.
OSErr decodeWithSystem(const uint8_t* data, uint32_t size, ImageDescriptionExHandle desc, QVIMG** out,
                       int32_t bandHeight, int32_t bandTop) {
    // Works on a copy of the description taken before decoding, because the shared one may get a
    // new height further down. Its size and depth must already have been filled by a header walk;
    // a zero size or another depth is refused here.
    const ImageDescriptionEx d = **desc;
    if (d.width <= 0 || d.height <= 0 || (d.depth != 40 && d.depth != 32)) return kParam;
    // fromRawData wraps the caller's bytes without copying them. That holds because decoding ends
    // before this statement does, so data need not outlive the call.
    QImage decoded = QImage::fromData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), "JPEG");
    // Only the width has to agree with the header. A differing height is tolerated by taking the
    // smaller of the two, so no row is read past the decoded picture.
    if (decoded.isNull() || decoded.width() != d.width) return kParam;
    decoded = decoded.convertToFormat(d.depth == 40 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    int32_t top = 0, rows = std::min<int32_t>(d.height, decoded.height());
    // A band is cut out only if it lies wholly inside the picture; otherwise the rows are taken
    // from the top as for a full read. With 3000 rows, top 2000 and height 1000 fit, while top
    // 2500 and height 1000 do not. The sum is made in 64 bits so that large arguments cannot
    // overflow.
    if (bandHeight > 0 && bandTop >= 0 && int64_t(bandTop) + bandHeight <= decoded.height()) {
        top = bandTop;
        rows = bandHeight;
        (*desc)->height = bandHeight;
    }
    QVIMG* image = nullptr;
    if (OSErr err = CreateNewQVIMGPtr(&image, QVRect{0, 0, rows, d.width}, d.depth)) return err;
    if (!image) return kParam;
    for (int32_t y = 0; y < rows; ++y) {
        // Source and destination rows are addressed separately because their padding differs:
        // QImage pads rows to 4 bytes, the record pads these depths to 16.
        const uint8_t* src = decoded.constScanLine(top + y);
        uint8_t* dst = image->pData + size_t(y) * size_t(image->nBPL);
        if (d.depth == 40) {
            std::memcpy(dst, src, size_t(d.width));
            continue;
        }
        for (int32_t x = 0; x < d.width; ++x) {
            // Four bytes are written for three read. Pixel 2 goes to bytes 8 to 11 of the row, 255
            // first, and its colours come from source bytes 6 to 8.
            dst[4 * x] = 255;
            std::memcpy(dst + 4 * x + 1, src + 3 * x, 3);
        }
    }
    *out = image;
    return 0;
}

OSErr readWithDescription(const uint8_t* data, uint32_t size, ImageDescriptionExHandle* desc, QVIMG** image,
                          int32_t bandHeight, int32_t bandTop) {
    // Shared path of the full and the band read. On success the caller owns both the new
    // description and the record; on failure both outputs are null once the arguments have been
    // accepted.
    if (!data || size == 0 || !desc || !image) return kParam;
    *image = nullptr;
    *desc = newDescriptionHandle();
    if (!*desc) return kInternal;
    OSErr err = 0;
    {
        // The braces end the lock before the fallback starts, so a slow decode by Qt does not hold
        // up other users of the library.
        Primitives& p = primitives();
        std::lock_guard lock(p.mutex);
        // The library entry takes no band arguments, so a band request goes straight to the
        // fallback. The value -1 is the signal for that, and a library that itself returns -1 is
        // treated the same way; any other non-zero code is final.
        if (p.read && bandHeight <= 0)
            err = p.read(data, int32_t(size), *desc, image);
        else
            err = -1;
    }
    if (err == -1) {
        // The walk wants a writable buffer while data is const, so it gets a deep copy. Decoding
        // below still uses the original bytes.
        QByteArray header(reinterpret_cast<const char*>(data), qsizetype(size));
        uint32_t length = size;
        err = walkHeader(reinterpret_cast<uint8_t*>(header.data()), &length, *desc, false, nullptr);
        if (err == 0) err = decodeWithSystem(data, size, *desc, image, bandHeight, bandTop);
    }
    if (err != 0) {
        DisposeQVIMG(*image);
        *image = nullptr;
        disposeDescriptionHandle(*desc);
        *desc = nullptr;
    }
    return err;
}

bool exists(const QString& path) {
    // QFileInfo::exists follows links and says no for a dangling one. The second test counts such
    // a link as taken, so its name is not chosen for a new file.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

} // namespace

// A handle is a pointer to a pointer, each level with its own allocation. The block is zeroed, so
// a field that no marker sets reads as 0.
ImageDescriptionExHandle newDescriptionHandle() {
    auto* block = static_cast<ImageDescriptionEx*>(std::calloc(1, sizeof(ImageDescriptionEx)));
    auto* handle = static_cast<ImageDescriptionEx**>(std::malloc(sizeof(ImageDescriptionEx*)));
    // Either allocation may have failed alone. Freeing null does nothing, so one branch covers
    // each case without a leak.
    if (!block || !handle) {
        std::free(block);
        std::free(handle);
        return nullptr;
    }
    *handle = block;
    return handle;
}

void disposeDescriptionHandle(ImageDescriptionExHandle handle) {
    if (!handle) return;
    // The inner block goes first, since its address is only reachable through the handle.
    std::free(*handle);
    std::free(handle);
}

bool loadPrimitiveLibrary(const QString& path) {
    Primitives& p = primitives();
    std::lock_guard lock(p.mutex);
    // Once a library is loaded a further call succeeds at once and ignores its path; to change
    // libraries, unload first.
    if (p.handle) return true;
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    p.handle = handle;
    // A missing symbol leaves its pointer null and the load still succeeds. That is why each user
    // tests the one entry it needs and not the handle.
    p.read = reinterpret_cast<ReadFn*>(::dlsym(handle, "ReadJPEGWithIPP"));
    p.readSplit = reinterpret_cast<ReadFn*>(::dlsym(handle, "ReadSplitJPEG"));
    p.compress = reinterpret_cast<CompressFn*>(::dlsym(handle, "CompressJPEGWithIPP"));
    return true;
}

void unloadPrimitiveLibrary() {
    Primitives& p = primitives();
    std::lock_guard lock(p.mutex);
    // The pointers are cleared under the same lock as the close, since they would otherwise lead
    // into unmapped code. Later reads then fall back to Qt, and compression is refused.
    if (p.handle) ::dlclose(p.handle);
    p.handle = nullptr;
    p.read = p.readSplit = nullptr;
    p.compress = nullptr;
}

bool primitiveLibraryLoaded() {
    Primitives& p = primitives();
    std::lock_guard lock(p.mutex);
    return p.handle != nullptr;
}

OSErr QTJPEG_HandleSOFMarker(uint8_t* s, uint32_t length, uint32_t* cursor, ImageDescriptionExHandle desc,
                             bool skip, bool halveWidth) {
    // The cursor stands on the segment's two-byte length field, which counts itself; the offsets
    // below are relative to it. The unsigned subtraction length - start is reached only after
    // read16 has accepted start.
    const uint32_t start = *cursor;
    uint32_t segment = 0;
    if (!read16(s, start, length, &segment) || segment < 2 || segment > length - start) return kParam;
    // Frames met while the thumbnail flag is up are stepped over, so their size does not overwrite
    // the description.
    if (skip) {
        *cursor = start + segment;
        return 0;
    }
    // Eight bytes are needed because the component count is read at offset 7. That also covers the
    // height at 3 and the width at 5, so those two reads need no test.
    if (segment < 8 || !desc || !*desc) return kParam;
    uint32_t height = 0, width = 0;
    read16(s, start + 3, length, &height);
    read16(s, start + 5, length, &width);
    if (halveWidth) {
        // The halved width goes back into the stream as well as into the description, high byte
        // first. A width of 2481 becomes 1240, stored as 04 D8; the odd column is dropped.
        width /= 2;
        s[start + 5] = uint8_t(width >> 8);
        s[start + 6] = uint8_t(width & 0xFF);
    }
    *cursor = start + segment;
    // A frame with a zero side is passed over without an error and leaves size and depth as they
    // were.
    if (width == 0 || height == 0) return 0;
    (*desc)->width = int32_t(width);
    (*desc)->height = int32_t(height);
    // One component selects the grey depth 40; three or four select 32. Any other count fails,
    // although the cursor and the size have been updated by then.
    const uint8_t components = s[start + 7];
    if (components == 1)
        (*desc)->depth = 40;
    else if (components == 3 || components == 4)
        (*desc)->depth = 32;
    else
        return kParam;
    return 0;
}

OSErr QTJPEG_HandleAPPOMarker(uint8_t marker, const uint8_t* s, uint32_t length, uint32_t* cursor,
                              ImageDescriptionExHandle desc, bool* thumbnail) {
    const uint32_t start = *cursor;
    uint32_t segment = 0;
    if (!read16(s, start, length, &segment) || segment < 2 || segment > length - start) return kParam;
    // Other application segments, and APP0 segments too short for the fixed fields read below, are
    // stepped over whole.
    if (marker != qv::jpeg::kAPP0 || segment < 16) {
        *cursor = start + segment;
        return 0;
    }
    // The segment holds at least 14 bytes after its length field.
    const uint8_t* id = s + start + 2;
    if (std::memcmp(id, "JFIF", 4) == 0) {
        const uint32_t version = (uint32_t(s[start + 7]) << 8) | s[start + 8];
        if (version < 0x0100) return kParam;
        if (!desc || !*desc) return kParam;
        const uint8_t unit = s[start + 9];
        const double x = (uint32_t(s[start + 10]) << 8) | s[start + 11];
        const double y = (uint32_t(s[start + 12]) << 8) | s[start + 13];
        // Converts the stored density to dots per inch. Unit 2 counts per centimetre, so 118 gives
        // 118 * 2.54 = 299.72. Unit 0 gives only a ratio, and 1 is taken as 72. An unknown unit is
        // read as dots per inch.
        const double factor = unit == 1 ? 1.0 : unit == 2 ? 2.54 : unit == 0 ? 72.0 : 1.0;
        (*desc)->hRes = fixed16(x * factor);
        (*desc)->vRes = fixed16(y * factor);
        *cursor = start + segment;
        return 0;
    }
    if (std::memcmp(id, "JFXX", 4) == 0) {
        if (thumbnail) *thumbnail = true;
        const uint8_t code = s[start + 7];
        *cursor = start + 8; // the walk goes on inside the extension
        return code == 0x10 || code == 0x11 || code == 0x13 ? 0 : kParam;
    }
    *cursor = start + 7; // after the identifier and its terminating byte
    return 0;
}

OSErr QTJPEG_HandleCommentMarker(const uint8_t* s, uint32_t length, uint32_t* cursor, QByteArray* comment) {
    const uint32_t start = *cursor;
    uint32_t segment = 0;
    if (!read16(s, start, length, &segment)) return kParam;
    if (segment < 2) return -1;
    if (segment > length - start) return kParam;
    // The text is what follows the length field, so a segment length of 2 gives an empty comment
    // that is still not null, and loadImage can tell it from a file with no comment.
    if (comment) *comment = QByteArray(reinterpret_cast<const char*>(s + start + 2), qsizetype(segment - 2));
    *cursor = start + segment;
    return 0;
}

OSErr QTJPEG_ReadJPEGHeader(uint8_t* data, uint32_t* length, ImageDescriptionExHandle desc, bool halveWidth,
                            QByteArray* comment) {
    if (!data || !length || *length == 0 || !desc || !*desc) return kParam;
    return walkHeader(data, length, desc, halveWidth, comment);
}

OSErr QTJPEG_FindJPEGMarker(uint8_t marker, const uint8_t* data, uint32_t length, uint32_t* offset,
                            uint32_t* segmentLength) {
    if (!data || length == 0 || marker == 0 || !offset || !segmentLength) return kParam;
    // The return value speaks only of the arguments. Whether the marker was found shows in
    // *offset, where QTJPEG_SaveImgFile takes 0 as not found.
    qv::jpeg::findMarker(marker, data, length, offset, segmentLength);
    return 0;
}

OSErr QTJPEG_ChangeHeight(uint8_t* data, uint32_t length, int32_t height) {
    if (data) qv::jpeg::changeHeight(data, length, height);
    return 0;
}

OSErr QTJPEG_SplitJPEG(QByteArray* data, QByteArray* second, ImageDescriptionExHandle* desc) {
    // Divides one stream into two, each with its own complete header and half the width. The
    // description describes one half, and the caller owns it on success.
    if (!data || data->isEmpty() || !second || !desc) return kParam;
    *desc = newDescriptionHandle();
    if (!*desc) return kInternal;
    const auto fail = [&](OSErr err) {
        disposeDescriptionHandle(*desc);
        *desc = nullptr;
        return err;
    };
    QByteArray first = *data; // the caller's data stay whole on failure
    auto* s = reinterpret_cast<uint8_t*>(first.data());
    const uint32_t total = uint32_t(first.size());
    uint32_t header = total;
    // The walk halves the width inside first, and it must run before the header is copied into
    // right: both halves then carry the reduced width.
    if (OSErr err = walkHeader(s, &header, *desc, true, nullptr)) return fail(err);
    QByteArray right(qsizetype(total) + 2, '\0');
    std::memcpy(right.data(), s, header);
    uint32_t aLen = 0, bLen = 0;
    if (!qv::jpeg::splitIntervals(s, total, header, reinterpret_cast<uint8_t*>(right.data()), &aLen, &bLen))
        return fail(kParam);
    first.truncate(aLen);
    right.truncate(bLen);
    *data = first;
    *second = right;
    return 0;
}

OSErr QTJPEG_ReadJPEG(const uint8_t* data, uint32_t size, ImageDescriptionExHandle* desc, QVIMG** image) {
    return readWithDescription(data, size, desc, image, 0, 0);
}

OSErr QTJPEG_ReadSplitedJPEG(const uint8_t* data, uint32_t size, ImageDescriptionExHandle desc,
                             QVIMG** image) {
    // The description must come filled, as QTJPEG_SplitJPEG leaves it, because no header is walked
    // here and the fallback compares the decoded width with it. Unlike a full read, an error from
    // the library is returned as it is.
    if (!data || size == 0 || !desc || !*desc || !image) return kParam;
    *image = nullptr;
    (*desc)->dataSize = int32_t(size);
    {
        Primitives& p = primitives();
        std::lock_guard lock(p.mutex);
        if (p.readSplit) return p.readSplit(data, int32_t(size), desc, image);
    }
    return decodeWithSystem(data, size, desc, image, 0, 0);
}

OSErr QTJPEG_ReadJPEGForSubImage(const uint8_t* data, uint32_t size, ImageDescriptionExHandle* desc,
                                 QVIMG** image, int32_t bandHeight, int32_t bandTop) {
    return readWithDescription(data, size, desc, image, bandHeight > 0 ? bandHeight : 0, bandTop);
}

OSErr QTJPEG_CompressJPEG(QVIMG* image, ImageDescriptionExHandle desc, int32_t compression,
                          QByteArray* jpeg) {
    // Needs the library and fails if its compress entry is missing. The output buffer is released
    // with free on each path after the call, and on success the description's dataSize becomes the
    // compressed length.
    if (!image || !desc || !*desc || !jpeg) return kParam;
    Primitives& p = primitives();
    std::lock_guard lock(p.mutex);
    if (!p.compress) return kParam;
    uint8_t* out = nullptr;
    int32_t outLength = 0;
    const OSErr err = p.compress(image, desc, compression, &out, &outLength);
    if (err != 0) {
        std::free(out);
        return err;
    }
    jpeg->clear();
    if (outLength > 0) {
        jpeg->resize(outLength);
        if (jpeg->size() != outLength) {
            std::free(out);
            return kMemory;
        }
        std::memcpy(jpeg->data(), out, size_t(outLength));
    }
    std::free(out);
    (*desc)->dataSize = outLength;
    return 0;
}

OSErr QTJPEG_SaveImgFile(QByteArray* data, uint32_t length, int32_t imageType, QString* path,
                         const QVariantMap& options) {
    // A failed save also empties the caller's buffer, so a retry needs the data again.
    const auto fail = [&](OSErr err) {
        if (data) data->clear();
        return err;
    };
    const QVariant creatorValue = options.value(QLatin1String(QVPM_KEY_OUTPUT_OPTIONS_CREATOR));
    if (creatorValue.typeId() != QMetaType::QString || !path || path->isEmpty() || !data || data->isEmpty() ||
        imageType > 2)
        return fail(kParam);
    QString target = *path;
    if (exists(target)) {
        const QFileInfo info(target);
        const QString base = info.path() + u'/' + info.completeBaseName();
        target.clear();
        // A taken name gets three digits and the extension .jpg: /a/scan.jpg becomes
        // /a/scan000.jpg, then scan001.jpg, up to 254. If those are all taken the save fails and
        // nothing is overwritten.
        for (int i = 0; i <= 254 && target.isEmpty(); ++i) {
            const QString candidate = base + QString::asprintf("%.3d.jpg", i);
            if (!exists(candidate)) target = candidate;
        }
        if (target.isEmpty()) return fail(kNoName);
    }
    QByteArray creator = QFile::encodeName(creatorValue.toString());
    // The segment length field has 16 bits and counts its own two, so 65533 bytes of text is the
    // most that fits.
    if (creator.size() >= 65534) return fail(kParam);
    const auto* s = reinterpret_cast<const uint8_t*>(data->constData());
    length = std::min<uint32_t>(length, uint32_t(data->size()));
    QByteArray out;
    out.reserve(qsizetype(length) + creator.size() + 1024);
    // The length is stored high byte first. A creator of 300 bytes gives 302, written as 01 2E; an
    // empty one gives 2, a comment without text.
    const char lengthField[2] = {char((creator.size() + 2) >> 8), char((creator.size() + 2) & 0xFF)};
    uint32_t at = 0, segment = 0;
    qv::jpeg::findMarker(qv::jpeg::kCOM, s, length, &at, &segment);
    // An existing comment is replaced in place. Its offset points at the length field, so the
    // copied front part already ends with the marker bytes and only length and text are written
    // anew.
    if (at > 0 && segment >= 2 && segment <= length - at) {
        out.append(data->constData(), at);
        out.append(lengthField, 2).append(creator);
        out.append(data->constData() + at + segment, length - at - segment);
    } else {
        // Without a comment, a new one goes in directly after the APP0 segment, this time with its
        // marker. A stream that has no usable APP0 either is refused.
        qv::jpeg::findMarker(qv::jpeg::kAPP0, s, length, &at, &segment);
        if (at == 0 || segment < 2 || segment > length - at) return fail(kParam);
        const uint32_t end = at + segment;
        out.append(data->constData(), end);
        out.append("\xFF\xFE", 2).append(lengthField, 2).append(creator);
        out.append(data->constData() + end, length - end);
    }
    // Written beside the destination and renamed into place only when complete.
    const QFileInfo destination(target);
    if (!QFileInfo(destination.path()).isDir()) return fail(kNoFile);
    std::string temporary;
    const int fd = qv::paths::makeTempFile(QFile::encodeName(destination.path()).toStdString(), ".jpegsave-",
                                           &temporary);
    // System failures come back as the negated errno, for example -2 for ENOENT, through the same
    // return value as the constants above.
    if (fd < 0) return fail(OSErr(-errno));
    qsizetype written = 0;
    // write may accept fewer bytes than asked, so the loop goes on from where it stopped; 0 or an
    // error ends it and the length comparison below catches that.
    while (written < out.size()) {
        const ssize_t w = ::write(fd, out.constData() + written, size_t(out.size() - written));
        if (w <= 0) break;
        written += w;
    }
    const int writeError = errno;
    // fsync belongs to the condition: the rename must not publish a name whose bytes were not
    // accepted by the disk. On failure the temporary file is removed.
    const bool complete = written == out.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!complete) {
        ::unlink(temporary.c_str());
        return fail(OSErr(-(writeError ? writeError : EIO)));
    }
    ::fchmodat(AT_FDCWD, temporary.c_str(), 0644, 0);
    if (qv::fs::Error e = qv::fs::renameNoReplace(temporary, QFile::encodeName(target).toStdString())) {
        ::unlink(temporary.c_str());
        return fail(OSErr(-e.code));
    }
    *path = target;
    return 0;
}

OSErr CreateNewQVIMGPtr(QVIMG** image, const QVRect& rect, int32_t depth) {
    if (!image) return kParam;
    *image = nullptr;
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return kParam;
    int64_t rowBytes = 0;
    // Row lengths are rounded up to 16 bytes, except depth 24, which is packed. Width 100 takes 16
    // bytes at depth 1 and 112 at depth 8; width 5 at depth 32 takes 32 instead of 20, and at
    // depth 24 exactly 15.
    switch (depth) {
    case 1:
        rowBytes = ((int64_t(width) + 7) / 8 + 15) / 16 * 16;
        break;
    case 8:
    case 40:
        rowBytes = (int64_t(width) + 15) / 16 * 16;
        break;
    case 24:
        rowBytes = int64_t(width) * 3;
        break;
    case 32:
        rowBytes = (int64_t(width) * 4 + 15) / 16 * 16;
        break;
    default:
        // An unlisted depth returns 0 but leaves *image null, so callers must test the pointer as
        // well as the code.
        return 0;
    }
    // The total is stored in a 32-bit field, so the product is tested in 64 bits before anything
    // is allocated.
    if (rowBytes * height > INT32_MAX) return kMemory;
    auto* record = static_cast<QVIMG*>(std::calloc(1, sizeof(QVIMG)));
    auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(rowBytes) * size_t(height), 1));
    if (!record || !pixels) {
        std::free(record);
        std::free(pixels);
        return kMemory;
    }
    *record = QVIMG{pixels, depth, width, height, int32_t(rowBytes), int32_t(rowBytes * height)};
    *image = record;
    return 0;
}

QVIMG* CreateQVIMGFromImage(const QImage& image, bool grey) {
    QVIMG* record = nullptr;
    // The rectangle is given as top, left, bottom, right. A null image has no width, so creation
    // fails and null is returned.
    if (CreateNewQVIMGPtr(&record, QVRect{0, 0, image.height(), image.width()}, grey ? 8 : 32) != 0 ||
        !record)
        return nullptr;
    const QImage source = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        uint8_t* dst = record->pData + size_t(y) * size_t(record->nBPL);
        if (grey) {
            std::memcpy(dst, source.constScanLine(y), size_t(source.width()));
            continue;
        }
        const auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            dst[4 * x] = 255;
            // A QRgb is one integer whose byte order depends on the machine, so the channels are
            // extracted one by one and not copied as a block.
            dst[4 * x + 1] = uint8_t(qRed(src[x]));
            dst[4 * x + 2] = uint8_t(qGreen(src[x]));
            dst[4 * x + 3] = uint8_t(qBlue(src[x]));
        }
    }
    return record;
}

void DisposeQVIMG(QVIMG* image) {
    if (!image) return;
    std::free(image->pData);
    std::free(image);
}

QImage CreateImageFromQVIMG(const QVIMG* image) {
    if (!image || !image->pData) return {};
    switch (image->nDepth) {
    case 1: {
        // This image and the grey one below use the record's pixels without copying, so the record
        // must outlive them. The depths 24 and 32 return independent copies.
        QImage view(image->pData, image->nWidth, image->nHeight, image->nBPL, QImage::Format_Mono);
        view.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        return view;
    }
    case 8:
    case 40:
        return QImage(image->pData, image->nWidth, image->nHeight, image->nBPL, QImage::Format_Grayscale8);
    case 24: {
        QImage copy(image->nWidth, image->nHeight, QImage::Format_RGB888);
        for (int32_t y = 0; y < image->nHeight; ++y)
            std::memcpy(copy.scanLine(y), image->pData + size_t(y) * size_t(image->nBPL),
                        size_t(image->nWidth) * 3);
        return copy;
    }
    case 32: {
        // The unused byte first, then R, G, B, which no image format of Qt reads in place.
        QImage copy(image->nWidth, image->nHeight, QImage::Format_RGB32);
        for (int32_t y = 0; y < image->nHeight; ++y) {
            const uint8_t* src = image->pData + size_t(y) * size_t(image->nBPL);
            auto* dst = reinterpret_cast<QRgb*>(copy.scanLine(y));
            for (int32_t x = 0; x < image->nWidth; ++x)
                dst[x] = qRgb(src[4 * x + 1], src[4 * x + 2], src[4 * x + 3]);
        }
        return copy;
    }
    default:
        return {};
    }
}

OSErr ConvertBmpFromARGB2RGB(const QVIMG* source, QVIMG* destination) {
    // Writes a whole new record into *destination without freeing what was there, so pass an empty
    // one. Rows are padded to 4 bytes: width 5 needs 15 and gets 16.
    if (!source || !source->pData || !destination || source->nDepth != 32) return kParam;
    const int64_t rowBytes = (int64_t(source->nWidth) * 3 + 3) / 4 * 4;
    // The extra byte keeps the request above zero for a picture without rows, so a null result
    // means that memory ran out.
    auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(rowBytes) * size_t(source->nHeight) + 1, 1));
    if (!pixels) return kMemory;
    for (int32_t y = 0; y < source->nHeight; ++y) {
        const uint8_t* src = source->pData + size_t(y) * size_t(source->nBPL);
        uint8_t* dst = pixels + size_t(y) * size_t(rowBytes);
        for (int32_t x = 0; x < source->nWidth; ++x)
            std::memcpy(dst + 3 * x, src + 4 * x + 1, 3);
    }
    *destination = QVIMG{
        pixels, 24, source->nWidth, source->nHeight, int32_t(rowBytes), int32_t(rowBytes * source->nHeight)};
    return 0;
}

OSErr ConvertARGB2RGB(QVIMG* image) {
    if (!image) return kParam;
    if (image->nDepth == 24) return 0;
    QVIMG converted{};
    if (OSErr err = ConvertBmpFromARGB2RGB(image, &converted)) return err;
    // The old pixels go only after the conversion has succeeded, so a failure leaves the record
    // usable. The record keeps its address and only its contents change.
    std::free(image->pData);
    *image = converted;
    return 0;
}

OSErr ConvertRGB2ARGB(QVIMG* image) {
    // The counterpart of ConvertARGB2RGB: each pixel gains a leading 255 and rows go back to
    // 16-byte padding. Only depth 24 is converted, and depth 32 is already done.
    if (!image || !image->pData) return kParam;
    if (image->nDepth == 32) return 0;
    if (image->nDepth != 24) return kParam;
    const int64_t rowBytes = (int64_t(image->nWidth) * 4 + 15) / 16 * 16;
    auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(rowBytes) * size_t(image->nHeight) + 1, 1));
    if (!pixels) return kMemory;
    for (int32_t y = 0; y < image->nHeight; ++y) {
        const uint8_t* src = image->pData + size_t(y) * size_t(image->nBPL);
        uint8_t* dst = pixels + size_t(y) * size_t(rowBytes);
        for (int32_t x = 0; x < image->nWidth; ++x) {
            dst[4 * x] = 255;
            std::memcpy(dst + 4 * x + 1, src + 3 * x, 3);
        }
    }
    std::free(image->pData);
    *image = QVIMG{
        pixels, 32, image->nWidth, image->nHeight, int32_t(rowBytes), int32_t(rowBytes * image->nHeight)};
    return 0;
}

OSErr ConvertRGB2BGR(QVIMG* image) {
    // Swaps the first and third byte of each pixel in place. Rows are stepped three bytes at a
    // time, so the record must have depth 24; a second call restores the order.
    if (!image || !image->pData) return -1001;
    for (int32_t y = 0; y < image->nHeight; ++y) {
        uint8_t* row = image->pData + size_t(y) * size_t(image->nBPL);
        for (int32_t x = 0; x < image->nWidth; ++x)
            std::swap(row[3 * x], row[3 * x + 2]);
    }
    return 0;
}

OSErr ConvAvailCFURL2FSSpec(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path) ? 0 : kNoFile;
}

QByteArray ConvertCToPascalString(const char* text) {
    // The length goes in one leading byte, which is why the text is cut at 255 bytes. "abc"
    // becomes 03 followed by abc, and null becomes a single zero byte.
    const QByteArray bytes = text ? QByteArray(text).left(255) : QByteArray();
    return char(bytes.size()) + bytes;
}

} // namespace qv::pageviewer
