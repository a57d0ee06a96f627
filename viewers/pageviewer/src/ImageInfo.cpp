/*
 * Reads an image's size, density, depth, colour and orientation from its header and turns them
 * into a key/value info map. readImageSourceProperties collects the raw values,
 * copyImageInfoFromImageSource makes them upright and builds the map, and the description, page
 * size and density functions then take that map as input. Beside this path stand separate helpers
 * that build a rotation, give two pages one size, reduce pixels to one bit and name a work
 * directory. The functions keep no shared state, and they report failure through an empty result,
 * an untouched output or a code.
 */
#include "qv/pageviewer/ImageInfo.h"

#include "qv/pageviewer/JpegData.h"
#include "qv/pageviewer/ViewerServices.h"

#include <qv/Paths.h>

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QUuid>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace qv::pageviewer {
namespace {

// Enough of a file for its header's segments.
constexpr qint64 kHeaderPeekBytes = 65536;

// A value that isNumberValue rejects reads as 0, so callers cannot tell it from a stored 0.
int32_t intOf(const QVariantMap& info, const char* key) {
    const QVariant v = info.value(QLatin1String(key));
    return isNumberValue(v) ? int32_t(v.toLongLong()) : 0;
}

// The orientation tag of the reader's transformation.
int orientationOf(QImageIOHandler::Transformations t) {
    // The results are the EXIF orientation numbers. Those from 5 to 8 include a quarter turn,
    // which copyImageInfoFromImageSource relies on when it swaps the sides.
    switch (int(t)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

} // namespace

std::optional<ImageSourceProperties> readImageSourceProperties(QIODevice* device) {
    if (!device || !device->isOpen()) return std::nullopt;
    // The resolution from the header's own density (the reader does not report it before decoding).
    QByteArray header = device->peek(kHeaderPeekBytes);
    // The peek above left the device position alone, so the reader still starts at the first byte.
    // Size and orientation are kept apart here: the sides stay as stored until
    // copyImageInfoFromImageSource swaps them.
    QImageReader reader(device);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) return std::nullopt;
    ImageSourceProperties p;
    p.pixelWidth = qint64(size.width());
    p.pixelHeight = qint64(size.height());
    const QImage::Format format = reader.imageFormat();
    const bool mono = format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
    const bool grey = mono || format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16;
    p.depth = qint64(mono ? 1 : 8);
    p.colorModel = grey ? QStringLiteral("Gray") : QStringLiteral("RGB");
    p.orientation = orientationOf(reader.transformation());
    uint32_t length = uint32_t(header.size());
    ImageDescriptionExHandle desc = newDescriptionHandle();
    if (desc && length > 0 &&
        QTJPEG_ReadJPEGHeader(reinterpret_cast<uint8_t*>(header.data()), &length, desc, false, nullptr) ==
            0 &&
        (*desc)->hRes > 0 && (*desc)->vRes > 0) {
        // The resolutions are 16.16 fixed point: 19660800 / 65536.0 gives 300 dpi. When the header
        // is no readable JPEG or holds no positive density, both fields stay unset and 72 is used
        // later.
        p.dpiWidth = (*desc)->hRes / 65536.0;
        p.dpiHeight = (*desc)->vRes / 65536.0;
    }
    disposeDescriptionHandle(desc);
    return p;
}

std::optional<ImageSourceProperties> readImageSourceProperties(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return readImageSourceProperties(&file);
}

QVariantMap copyImageInfoFromImageSource(const ImageSourceProperties& s) {
    qvpmLog(kLogInfo, QStringLiteral("CGImageSourceCopyPropertiesAtIndex 0:{%1 x %2}")
                          .arg(s.pixelWidth.toString(), s.pixelHeight.toString()));
    // Size, depth and colour model are required, and one unusable value empties the whole map.
    // Density alone has a fallback.
    if (!isNumberValue(s.pixelWidth) || !isNumberValue(s.pixelHeight) || !isNumberValue(s.depth) ||
        s.colorModel.typeId() != QMetaType::QString)
        return {};
    double dpiW = isNumberValue(s.dpiWidth) ? s.dpiWidth.toDouble() : 72.0;
    double dpiH = isNumberValue(s.dpiHeight) ? s.dpiHeight.toDouble() : 72.0;
    QVariant w = s.pixelWidth, h = s.pixelHeight;
    // A quarter turn exchanges the sides, and each density must move with its side. With
    // orientation 6, 3000 x 2000 pixels at 300 x 200 dpi become 2000 x 3000 at 200 x 300, so the
    // printed lengths stay 10 inches each.
    if (s.orientation >= 5 && s.orientation <= 8) {
        std::swap(w, h);
        std::swap(dpiW, dpiH);
    }
    return {{QLatin1String(QVPM_KEY_IMAGE_DPI_WIDTH), dpiW},
            {QLatin1String(QVPM_KEY_IMAGE_DPI_HEIGHT), dpiH},
            {QLatin1String(QVPM_KEY_IMAGE_PIXEL_WIDTH), w},
            {QLatin1String(QVPM_KEY_IMAGE_PIXEL_HEIGHT), h},
            {QLatin1String(QVPM_KEY_IMAGE_DEPTH), s.depth},
            {QLatin1String(QVPM_KEY_IMAGE_COLOR_MODEL), s.colorModel}};
}

QVariantMap copyImageInfoFromImageSource(const QString& path) {
    const auto props = readImageSourceProperties(path);
    return props ? copyImageInfoFromImageSource(*props) : QVariantMap{};
}

// An empty map leaves the description as it was, but a map that lacks a single key writes 0 into
// that field.
void addImageInfoIntoImgDesHandle(const QVariantMap& info, ImageDescriptionExHandle handle) {
    if (info.isEmpty() || !handle || !*handle) return;
    ImageDescriptionEx& d = **handle;
    d.width = intOf(info, QVPM_KEY_IMAGE_PIXEL_WIDTH);
    d.height = intOf(info, QVPM_KEY_IMAGE_PIXEL_HEIGHT);
    d.hRes = intOf(info, QVPM_KEY_IMAGE_DPI_WIDTH);
    d.vRes = intOf(info, QVPM_KEY_IMAGE_DPI_HEIGHT);
    d.depth = int16_t(intOf(info, QVPM_KEY_IMAGE_DEPTH));
}

// Leaves *size untouched when any of the four values is not a number, so a caller can preset a
// marker and test for it. Units other than kUnitMillimetre give inches: 2480 pixels at 300 dpi are
// 8.27 inches, or about 210 mm.
void getPageSize(const QVariantMap& info, int unit, QSizeF* size) {
    if (!size) return;
    const QVariant pw = info.value(QLatin1String(QVPM_KEY_IMAGE_PIXEL_WIDTH)),
                   ph = info.value(QLatin1String(QVPM_KEY_IMAGE_PIXEL_HEIGHT)),
                   dw = info.value(QLatin1String(QVPM_KEY_IMAGE_DPI_WIDTH)),
                   dh = info.value(QLatin1String(QVPM_KEY_IMAGE_DPI_HEIGHT));
    if (!isNumberValue(pw) || !isNumberValue(ph) || !isNumberValue(dw) || !isNumberValue(dh)) return;
    double w = pw.toDouble() / dw.toDouble(), h = ph.toDouble() / dh.toDouble();
    if (unit == kUnitMillimetre) {
        w *= 25.4;
        h *= 25.4;
    }
    *size = QSizeF(w, h);
    qvpmLog(kLogInfo, QString::asprintf("pixel:[%f %f] dpi:[%f %f] pageSize:[%f %f]", pw.toDouble(),
                                        ph.toDouble(), dw.toDouble(), dh.toDouble(), w, h));
}

// The rounded angle only selects the case, while the rotation uses the exact one. The shift brings
// the turned page back to the origin: at 90 degrees the corner (0, 0) lands on (height, 0) and
// (width, height) on (0, width). Angles outside the listed ones, 0 included, change nothing.
void getTransform(double degrees, QTransform* transform, double width, double height) {
    if (!transform) return;
    const double x = degrees * std::numbers::pi / 180.0;
    const int d = int(std::lround(degrees));
    // Each step acts on the transform built so far, as drawing commands do.
    if (d == 90 || d == -270) {
        transform->rotateRadians(x);
        transform->translate(0, -height);
    } else if (d == 180 || d == -180) {
        transform->translate(width, height);
        transform->rotateRadians(x);
    } else if (d == 270 || d == -90) {
        transform->rotateRadians(x);
        transform->translate(-width, 0);
    }
}

void downgradeDpiIfA4OrLetterOrExcellent(const QVariantMap& info, QSizeF* dpi, bool excellent) {
    if (!dpi) return;
    // These negative sides survive if getPageSize cannot measure the page, and they then fail the
    // size test below.
    QSizeF mm(-1, -1);
    getPageSize(info, kUnitMillimetre, &mm);
    const double longSide = std::max(mm.width(), mm.height()), shortSide = std::min(mm.width(), mm.height());
    // Both sides must exceed their limit. A 210 x 297 mm page keeps its density, while one of 297
    // x 420 mm goes on to the density test.
    if (!(longSide > 297.0 && shortSide > 216.0)) return;
    const QVariant v = info.value(QLatin1String(QVPM_KEY_IMAGE_DPI_HEIGHT));
    if (!isNumberValue(v) || v.toDouble() < (excellent ? 1200.0 : 600.0)) return;
    // The test reads the density in the map, but the halving applies to *dpi: 600 becomes 300, and
    // nothing falls below 72.
    const auto half = [](double r) { return std::max(72.0, std::round(r / 2.0)); };
    *dpi = QSizeF(half(dpi->width()), half(dpi->height()));
}

// Both pages get the longest side found and the larger of the two short sides, each in its own
// direction. 210 x 297 and 420 x 200 become 210 x 420 and 420 x 210. With square set, both sides
// take the longest value. Equal sides count as upright.
void makeSizeToSame(QSizeF* first, QSizeF* second, bool square) {
    if (!first || !second) return;
    const double l = std::max({first->width(), first->height(), second->width(), second->height()});
    const double s = square ? l
                            : std::max(std::min(first->width(), first->height()),
                                       std::min(second->width(), second->height()));
    for (QSizeF* size : {first, second})
        *size = size->width() > size->height() ? QSizeF(l, s) : QSizeF(s, l);
}

int ConvertImageFrom8BitTo1Bit(const QVIMG* source, QVIMG* destination) {
    if (!source || !destination || !source->pData || source->nDepth < 8) return -1001;
    const int32_t rowBytes = (source->nWidth + 7) / 8;
    // The extra byte keeps the request above zero for an empty image, and the zero fill lets the
    // loop set only the bright bits.
    auto* pixels =
        static_cast<uint8_t*>(std::calloc(size_t(rowBytes) * size_t(std::max(source->nHeight, 0)) + 1, 1));
    if (!pixels) return -4001;
    const int32_t step = source->nDepth / 8;
    for (int32_t y = 0; y < source->nHeight; ++y) {
        const uint8_t* row = source->pData + size_t(y) * size_t(source->nBPL);
        uint8_t* out = pixels + size_t(y) * size_t(rowBytes);
        // Only the first byte of each pixel is compared, and the leftmost pixel takes the highest
        // bit. Pixel 10 sets 0x20 in byte 1 of its row.
        for (int32_t x = 0; x < source->nWidth; ++x)
            if (row[size_t(x) * size_t(step)] >= 127) out[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    // The buffer comes from calloc and passes to the destination, so it has to be released with
    // free. The error returns above leave the destination unchanged.
    destination->pData = pixels;
    destination->nDepth = 1;
    destination->nWidth = source->nWidth;
    destination->nHeight = source->nHeight;
    destination->nBPL = rowBytes;
    destination->nSize = rowBytes * source->nHeight;
    return 0;
}

// Without create, the result is just a path and nothing exists on disk. With it, the unique name
// serves as the prefix for makeTempDir, and an empty string reports failure, also when there is no
// work directory.
QString uniqueTmpSaveDir(bool create) {
    const std::string parent = qv::paths::workDir();
    const std::string name = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    if (!create) return QString::fromStdString(qv::paths::joinPath(parent, name));
    const std::string made = parent.empty() ? std::string() : qv::paths::makeTempDir(parent, name + "-");
    if (made.empty()) {
        qvpmLog(kLogError, QStringLiteral("Failure to create Directory At Path:%1")
                               .arg(QString::fromStdString(qv::paths::joinPath(parent, name))));
        return {};
    }
    return QString::fromStdString(made);
}

} // namespace qv::pageviewer
