// The PDF document's page merges, its image-page writer and the saving of an edited file.
#include "qv/pageviewer/PdfFile.h"

#include "PdfInternal.h"

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/ImageInfo.h"
#include "qv/pageviewer/JpegData.h"
#include "qv/pageviewer/ViewerServices.h"

#include <QVHExchangeData/QVHExchangeDataError.h>
#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <qv/Paths.h>
#include <qv/fs/Fs.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

namespace qv::pageviewer {
namespace {

constexpr int32_t kPageCompression = 389;

// The error pointer is optional for callers. The old value stays when nothing fails, so success
// has to be read from the return value and not from the code.
void fail(int* error, int code) {
    if (error) *error = code;
}

// A missing key or a value that is no number gives 0, without any error.
double num(const QVariantMap& m, const char* key) {
    return m.value(QLatin1String(key)).toDouble();
}

QSizeF pairOf(const QVariantMap& m, const char* w, const char* h) {
    return QSizeF(num(m, w), num(m, h));
}

// The returned bytes are a temporary. Using path8(x).constData() inside one call is fine because
// the temporary lives until the end of that statement, but a pointer kept longer needs a named
// QByteArray, as src in fixErrorPDFPage.
QByteArray path8(const QString& path) {
    return QFile::encodeName(path);
}

// One page record of the page writer: the image, its kind (0 JPEG, 2 one bit) and its resolution.
struct PageImage {
    uint16_t kind = 0;
    // Not owned. It points either to the record made from the page's QImage or to its converted
    // copy, and writePageToURL frees both only after the page has been added.
    QVIMG* image = nullptr;
    int hRes = 0, vRes = 0;
};

// Adds one image page; 0, -50 for a one-bit page without an image, -1 for any other failure.
int PDF_AddImage(QvPDFContextRef context, const PageImage& page, uint64_t* total, const QString& folder) {
    // A resolution of 0 must stop here, because the page box below divides by hRes and vRes.
    if (!context || !page.image || page.hRes <= 0 || page.vRes <= 0)
        return page.kind == 2 && !page.image ? -50 : -1;
    QvImageRef image = nullptr;
    uint64_t free = 0;
    if (page.kind == 0) {
        ImageDescriptionExHandle desc = newDescriptionHandle();
        if (!desc) return -1;
        (*desc)->hRes = page.hRes;
        (*desc)->vRes = page.vRes;
        QByteArray jpeg;
        const OSErr err = QTJPEG_CompressJPEG(page.image, desc, kPageCompression, &jpeg);
        // The description handle is released before the result is tested, so the failure path does
        // not leak it.
        disposeDescriptionHandle(desc);
        // Code 9 of the compressor is passed on unchanged and every other failure becomes -1. The
        // caller in writePageToURL only tests for non-zero.
        if (err != 0) return err == 9 ? 9 : -1;
        *total += uint64_t(jpeg.size());
        // The total already includes this page and the pages before it. The first comparison keeps
        // the unsigned subtraction from wrapping below zero. With 6000 bytes free, 880 remain
        // after the reserve of 5120, so a total of 900 is refused.
        if (!freeBytesOfVolume(folder, &free) || free < 5120 || free - 5120 < *total) return -1;
        image = QvImageCreateWithJPEGData(jpeg.constData(), size_t(jpeg.size()));
    } else if (page.kind == 2) {
        *total += uint64_t(page.image->nSize);
        // One-bit pages are counted with their uncompressed size, and no reserve is kept free
        // here.
        if (!freeBytesOfVolume(folder, &free) || free < *total) return -1;
        image = QvImageCreateWithSamples(page.image->nWidth, page.image->nHeight, 1, page.image->nBPL,
                                         page.image->pData);
    } else {
        return -1;
    }
    if (!image) return -1;
    // The page box in whole points.
    const QvRect box{0, 0, double(int64_t(page.image->nWidth) * 72 / page.hRes),
                     double(int64_t(page.image->nHeight) * 72 / page.vRes)};
    const int rc = QvSvcPDFAddImageWithQuartz(context, image, nullptr, 0, page.hRes, page.vRes, box);
    QvImageRelease(image);
    return rc == 0 ? 0 : -1;
}

} // namespace

// Wraps a single picture as a document without a source file, so that writePageToURL can write it
// as page number 1. newFileUrlByMergeWith uses it this way. A null picture gives a null reference.
QVPMPdfFileRef QVPMPdfFile::initWithImageInfo(const QVariantMap& imageInfo) {
    if (imageInfo.value(QLatin1String(QVPM_KEY_IMAGE_OBJECT)).value<QImage>().isNull()) return nullptr;
    QVPMPdfFileRef file(new QVPMPdfFile(QString()));
    // No page comes from a file, so the count is 0, while the highest number in use is 1 because
    // the picture is stored under that number.
    file->pageCount_ = 0;
    file->maxPageIndex_ = 1;
    file->pageImageInfos_.insert(1, imageInfo);
    return file;
}

// Tests from the cheapest rule to the most specific one: the file, both pages, each page's own
// size, the likeness of the two sizes, and last the size of the joined page. The merge mode may
// already be filled in when the last test fails, so it counts only if the result is true.
bool QVPMPdfFile::canBeMerged(const QVariantMap& first, const QVariantMap& second, QVariantMap* mergeMode,
                              int* error) {
    if (!isSupportFile(error) || !isSupportPage(&first, error) || !isSupportPage(&second, error))
        return false;
    using FC = QVPMFileController;
    const QSizeF a = pageSize(first, kUnitMillimetre), b = pageSize(second, kUnitMillimetre);
    // Long and short edges are compared instead of width and height, so a portrait page and a
    // landscape page of the same paper match. Fractions of a millimetre are dropped first.
    const double la = std::trunc(std::max(a.width(), a.height())),
                 sa = std::trunc(std::min(a.width(), a.height()));
    const double lb = std::trunc(std::max(b.width(), b.height())),
                 sb = std::trunc(std::min(b.width(), b.height()));
    if (!FC::checkPageSize(la, sa) || !FC::checkPageSize(lb, sb)) {
        fail(error, -5003);
        return false;
    }
    // Both edges may differ by up to 16 mm. A page of 210 x 297 mm and one of 215.9 x 279.4 mm
    // become 297/210 and 279/215; the long edges differ by 18, so the pair is refused with -5006.
    if (std::abs(la - lb) > 16 || std::abs(sa - sb) > 16) {
        fail(error, -5006);
        return false;
    }
    QVariantMap local;
    // The last size test needs the mode even if the caller does not ask for it, so a local map
    // takes its place then.
    QVariantMap* mode = mergeMode ? mergeMode : &local;
    FC::judgeMergeMode(a, b, mode);
    // Only a turn of exactly -90 swaps the edges, for example 210 x 297 to 297 x 210. Any other
    // value, or a missing key, leaves the size as it is.
    const auto turned = [&](QSizeF s, const char* key) {
        return mode->value(QLatin1String(key)).toInt() == -90 ? s.transposed() : s;
    };
    if (!FC::isAllowableSizeAfterMerge(turned(a, QVPM_KEY_ROTATE_DEGREE_IMAGE1),
                                       turned(b, QVPM_KEY_ROTATE_DEGREE_IMAGE2),
                                       mode->value(QLatin1String(QVPM_KEY_MERGE_MODE_POSITION)).toInt())) {
        fail(error, -5003);
        return false;
    }
    return true;
}

// Halves the resolution of a one-bit page but never goes below 72: 600 becomes 300, and 100
// becomes 72 instead of 50. Pages of another kind keep their value.
void QVPMPdfFile::downgradeDpiIfMonochrome(const QVariantMap& info, QSizeF* dpi) {
    if (!dpi || !isMonochrome(info)) return;
    const auto half = [](double r) { return std::max(72.0, std::round(r / 2.0)); };
    *dpi = QSizeF(half(dpi->width()), half(dpi->height()));
}

// Draws two full images onto one new canvas and describes the result in out. It first chooses the
// colour form, then a common resolution, then the pixel box of each page, and only then paints.
// The out map is not touched until the painting is done, so a failure leaves it as it was.
bool QVPMPdfFile::mergeImage(const QVariantMap& first, const QVariantMap& second, const QVariantMap& options,
                             QVariantMap* out) {
    if (first.isEmpty() || second.isEmpty() || options.isEmpty() || !out) return false;
    // The options must really hold numbers. toInt() would turn a missing value into 0, which is a
    // valid position and a valid angle, and the merge would go on with the wrong layout.
    for (const char* key :
         {QVPM_KEY_MERGE_MODE_POSITION, QVPM_KEY_ROTATE_DEGREE_IMAGE1, QVPM_KEY_ROTATE_DEGREE_IMAGE2})
        if (!isNumberValue(options.value(QLatin1String(key)))) return false;
    qvpmLog(kLogInfo, QStringLiteral("start pdf mergeImage!"));
    const QImage image1 = first.value(QLatin1String(QVPM_KEY_IMAGE_OBJECT)).value<QImage>();
    const QImage image2 = second.value(QLatin1String(QVPM_KEY_IMAGE_OBJECT)).value<QImage>();
    if (image1.isNull() || image2.isNull()) return false;
    const int rotate1 = options.value(QLatin1String(QVPM_KEY_ROTATE_DEGREE_IMAGE1)).toInt();
    const int rotate2 = options.value(QLatin1String(QVPM_KEY_ROTATE_DEGREE_IMAGE2)).toInt();
    const int position = options.value(QLatin1String(QVPM_KEY_MERGE_MODE_POSITION)).toInt();
    using FC = QVPMFileController;
    // Resolution and pixel counts go through the same rotation as the image, because the
    // horizontal and vertical values may differ. From here on, width and height mean those of the
    // page as it will lie on the canvas.
    const QSizeF dpi1 =
        FC::sizeRotated(pairOf(first, QVPM_KEY_IMAGE_DPI_WIDTH, QVPM_KEY_IMAGE_DPI_HEIGHT), rotate1);
    const QSizeF dpi2 =
        FC::sizeRotated(pairOf(second, QVPM_KEY_IMAGE_DPI_WIDTH, QVPM_KEY_IMAGE_DPI_HEIGHT), rotate2);
    const QSizeF pix1 =
        FC::sizeRotated(pairOf(first, QVPM_KEY_IMAGE_PIXEL_WIDTH, QVPM_KEY_IMAGE_PIXEL_HEIGHT), rotate1);
    const QSizeF pix2 =
        FC::sizeRotated(pairOf(second, QVPM_KEY_IMAGE_PIXEL_WIDTH, QVPM_KEY_IMAGE_PIXEL_HEIGHT), rotate2);

    // The output colour form.
    QString space;
    int bits = 8, samples = 1, limit = 600;
    bool halve = false;
    // The richer page decides the form. Two one-bit pages stay one-bit with the higher limit of
    // 1200, two grey pages stay grey, one RGB page makes the result RGB, and grey with one-bit
    // gives grey. The order matters: the later branches rely on the equal pairs being handled
    // already.
    if (isMonochrome(first) && isMonochrome(second)) {
        space = QStringLiteral("NSCalibratedWhiteColorSpace");
        bits = 1;
        limit = 1200;
    } else if (isGray(first) && isGray(second)) {
        space = QStringLiteral("NSCalibratedWhiteColorSpace");
    } else if (isRGB(first) || isRGB(second)) {
        space = QStringLiteral("NSCalibratedRGBColorSpace");
        samples = 3;
        // A one-bit page joined with a colour or grey page becomes 8 bits per sample, so its
        // resolution is halved first. At 600 dpi it enters the choice of the common resolution
        // with 300.
        halve = true;
    } else if (isGray(first) || isGray(second)) {
        space = QStringLiteral("NSCalibratedWhiteColorSpace");
        halve = true;
    } else {
        qvpmLog(kLogError, QStringLiteral("colorSpace is not supported!"));
        return false;
    }
    // The lowered values are copies used only to choose the common resolution. dpi1 and dpi2 must
    // stay unchanged, because the occupied sizes below are computed from the resolution the pixels
    // really have.
    QSizeF work1 = dpi1, work2 = dpi2;
    if (halve) {
        downgradeDpiIfMonochrome(first, &work1);
        downgradeDpiIfMonochrome(second, &work2);
    }
    downgradeDpiIfA4OrLetterOrExcellent(first, &work1, isMonochrome(first));
    downgradeDpiIfA4OrLetterOrExcellent(second, &work2, isMonochrome(second));
    const QSizeF dpi = FC::dpiAfterMerged(work1, work2, unsigned(limit));
    const auto occupied = [&](QSizeF pixels, QSizeF from) {
        return QSizeF(
            FC::pixelAfterDpiChanged(unsigned(pixels.width()), unsigned(from.width()), unsigned(dpi.width())),
            FC::pixelAfterDpiChanged(unsigned(pixels.height()), unsigned(from.height()),
                                     unsigned(dpi.height())));
    };
    QSizeF o1 = occupied(pix1, dpi1), o2 = occupied(pix2, dpi2);
    QSizeF mm1, mm2;
    getPageSize(first, kUnitMillimetre, &mm1);
    getPageSize(second, kUnitMillimetre, &mm2);
    // One page whose sides differ by no more than 16 mm is enough to set the flag, for example 150
    // x 160 mm. For such a page the long edge says little about its orientation.
    const bool square =
        std::abs(mm1.width() - mm1.height()) <= 16 || std::abs(mm2.width() - mm2.height()) <= 16;
    makeSizeToSame(&o1, &o2, square);
    QRectF box1, box2;
    QSizeF canvasSize;
    // Position 0 puts the second page to the right of the first, position 1 puts it below. Two
    // boxes of 2480 x 3508 give a canvas of 4960 x 3508 or of 2480 x 7016. Any other position
    // fails before a canvas is allocated.
    if (position == 0) {
        canvasSize = QSizeF(o1.width() + o2.width(), std::max(o1.height(), o2.height()));
        box1 = QRectF(QPointF(0, 0), o1);
        box2 = QRectF(QPointF(o1.width(), 0), o2);
    } else if (position == 1) {
        canvasSize = QSizeF(std::max(o1.width(), o2.width()), o1.height() + o2.height());
        box1 = QRectF(QPointF(0, 0), o1);
        box2 = QRectF(QPointF(0, o1.height()), o2);
    } else {
        return false;
    }
    // A one-bit result is painted in 8-bit grey too, which leaves room for smooth scaling. The
    // one-bit form is only announced in the image info, and writePageToURL does the conversion.
    const bool grey = samples == 1;
    QImage canvas(int(canvasSize.width()), int(canvasSize.height()),
                  grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (canvas.isNull()) {
        qvpmLog(kLogError, QStringLiteral("newNSBitmapImageRep failure!"));
        return false;
    }
    // A new QImage has undefined content, and the two boxes need not cover the whole canvas.
    // Whatever they leave free has to be paper white.
    canvas.fill(Qt::white);
    {
        // The painter lives in its own block, so it has finished before the canvas is copied into
        // the image info.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A turn of the merge options is counter-clockwise on the page; Qt turns clockwise.
        for (const auto& [image, degrees, box] :
             {std::tuple{image1, rotate1, box1}, std::tuple{image2, rotate2, box2}}) {
            // drawImage scales the picture into its box, which was computed for the turned page,
            // so the turn must happen before the drawing. An option of -90 becomes rotate(90), a
            // quarter turn clockwise.
            painter.save();
            painter.drawImage(box,
                              degrees % 360 == 0 ? image : image.transformed(QTransform().rotate(-degrees)));
            painter.restore();
        }
    }
    // Qt keeps the resolution in dots per metre: 300 dpi are 11811.02, stored as 11811.
    canvas.setDotsPerMeterX(int(std::lround(dpi.width() / 0.0254)));
    canvas.setDotsPerMeterY(int(std::lround(dpi.height() / 0.0254)));
    out->clear();
    FC::addImageInfo(dpi, canvasSize, int16_t(bits * samples), QString(), canvas, space, int16_t(bits),
                     int16_t(samples), out);
    qvpmLog(kLogInfo, QStringLiteral("end pdf mergeImage!"));
    return true;
}

// Writes the pages with the given numbers, in the given order, from the pictures held in
// pageImageInfos_. The url goes in as the wanted path and comes back as the path really written,
// but only on success. After any failure once the PDF has been created, the partial file is
// removed.
bool QVPMPdfFile::writePageToURL(QString* url, const QList<uint64_t>& pageNumbers,
                                 const QVariantMap& documentInfo, int* error) {
    if (!url || url->isEmpty()) {
        fail(error, kErrParameter);
        return false;
    }
    qvpmLog(kLogInfo, QStringLiteral("writeToURL:withOptions:outFileUrl:![start]"));
    const QString folder = QFileInfo(*url).absolutePath();
    int checkError = 0;
    const QString tested = QVPMFileController::checkSavedFileUrl(*url, &checkError);
    if (tested.isEmpty()) {
        fail(error, checkError);
        return false;
    }
    QvPDFContextRef context = nullptr;
    if (QvSvcPDFCreateEmptyFileWithQuartz(path8(tested).constData(), &context) != 0 || !context) {
        fail(error, -2005);
        return false;
    }
    for (auto it = documentInfo.constBegin(); it != documentInfo.constEnd(); ++it)
        QvSvcPDFSetPDFAttributeWithQuartz(context, it.key().toUtf8().constData(),
                                          it.value().toString().toUtf8().constData());
    // From here on a failure sets status and leaves the loop instead of returning, because the
    // context still has to be closed and the partial file removed below.
    int status = 0;
    uint64_t total = 0;
    for (uint64_t number : pageNumbers) {
        QVariantMap info;
        {
            // The lock covers only the lookup. The map is a shared copy, so the slow conversion
            // and compression run without holding up other users of the page table.
            std::lock_guard lock(lock_);
            info = pageImageInfos_.value(number);
        }
        const QImage image = info.value(QLatin1String(QVPM_KEY_IMAGE_OBJECT)).value<QImage>();
        if (image.isNull()) {
            status = -1002;
            break;
        }
        const int depth = info.value(QLatin1String(QVPM_KEY_IMAGE_DEPTH)).toInt();
        const bool grey = isGray(info) || isMonochrome(info);
        // The record belongs to this pass of the loop and is disposed of at its end, on success as
        // well as on failure.
        QVIMG* record = CreateQVIMGFromImage(image, grey);
        if (!record) {
            status = -4001;
            break;
        }
        PageImage page{0, record, info.value(QLatin1String(QVPM_KEY_IMAGE_DPI_WIDTH)).toInt(),
                       info.value(QLatin1String(QVPM_KEY_IMAGE_DPI_HEIGHT)).toInt()};
        // Zeroed so that the free() below gets a null pointer, which it ignores, when the page
        // needs no conversion.
        QVIMG converted{};
        // Three ways lead to the writer: a page of depth 1 is reduced to one bit and added as raw
        // samples, a 32-bit record loses its alpha channel and goes out as JPEG, and any other
        // record goes out as JPEG unchanged.
        if (depth == 1) {
            status = ConvertImageFrom8BitTo1Bit(record, &converted);
            page.kind = 2;
            page.image = &converted;
        } else if (record->nDepth == 32) {
            if (const OSErr err = ConvertBmpFromARGB2RGB(record, &converted)) {
                qvpmLog(kLogError,
                        QStringLiteral("ConvertImageFromRGBAToRGB failure![errorCode:%1]").arg(err));
                status = -2005;
            }
            page.image = &converted;
        }
        // Each step runs only while status is still 0, so the first failure is the one reported.
        // The individual codes of PDF_AddImage are merged into -2005 here.
        if (status == 0 && PDF_AddImage(context, page, &total, folder) != 0) status = -2005;
        // The limit is tested against the sum of the image bytes so far, so a document that grows
        // too large stops at the page that exceeds it and not at the end.
        if (status == 0 && !QVPMFileController::checkPdfFileSize(QVariant::fromValue(total))) status = -1005;
        // page.image may point to converted, so its pixels can be freed only after the page has
        // been added.
        std::free(converted.pData);
        DisposeQVIMG(record);
        if (status != 0) break;
    }
    char* kept = nullptr;
    // This runs after a failed page as well, since it is what finishes the context. If it hands
    // back a path, that file is deleted and the string is returned to the library that allocated
    // it.
    const int saved = QvSvcPDFSavePDFWithQuartzStatus(&context, &kept);
    if (kept) {
        QFile::remove(QString::fromUtf8(kept));
        QvSvcPDFFreeData(kept);
    }
    // A failure while saving counts only if no page failed before, so the earlier and more exact
    // code is kept.
    if (status == 0 && saved != 0) status = -2005;
    if (status != 0) {
        if (QFileInfo(folder).isDir() && QFileInfo::exists(tested) &&
            !QVPMFileController::cleanTempFile(tested))
            qvpmLog(kLogWarning, QStringLiteral("Clean Temp File Failure!"));
        fail(error, status);
        return false;
    }
    *url = tested;
    qvpmLog(kLogInfo, QStringLiteral("writeToURL:withOptions:outFileUrl:![end]"));
    qvpmLog(kLogInfo, QStringLiteral("Saved Url:%1").arg(tested));
    return true;
}

// Merges two pages of this document into a temporary one-page PDF and adds an entry for it to the
// page list. The two original entries stay; replacePageEntryByMerge removes them. The list is
// changed only after the file has been written and identified, so a failure leaves it as it was.
bool QVPMPdfFile::addPageEntryByMerge(const QVariantMap& first, const QVariantMap& second,
                                      const QVariantMap& options, int* error) {
    if (first.isEmpty() || second.isEmpty() || options.isEmpty()) {
        fail(error, kErrParameter);
        return false;
    }
    qvpmLog(kLogInfo, QStringLiteral("QVPMPdfFile:merge page + page [start]"));
    removeCachedImageInfo(first, true);
    removeCachedImageInfo(second, true);
    // 0 means that no number has been given out yet. finish reads the variable by reference and
    // removes the picture from the page table only once there is one.
    uint64_t number = 0;
    // Every exit from here on has to go through finish, so that the large full-size images do not
    // stay in memory.
    const auto finish = [&](bool ok) {
        removeCachedImageInfo(first, true);
        removeCachedImageInfo(second, true);
        if (number) {
            std::lock_guard lock(lock_);
            pageImageInfos_.remove(number);
        }
        return ok;
    };
    const QVariantMap info1 = copyImageInfoDic(&first, kLoadFullImage),
                      info2 = copyImageInfoDic(&second, kLoadFullImage);
    if (info1.isEmpty() || info2.isEmpty()) {
        fail(error, kErrImageInfo);
        return finish(false);
    }
    QVariantMap merged;
    if (!mergeImage(info1, info2, options, &merged)) return finish(false);
    // The index is raised first, so the merged page gets a number of its own and does not replace
    // a picture stored under an older one.
    incrementPageIndex();
    number = maxPageIndex();
    addPageImageInfo(number, merged);
    QString url = temporaryPDFURL();
    if (url.isEmpty()) {
        fail(error, -1002);
        return finish(false);
    }
    const QString creator = contentCreator();
    QVariantMap documentInfo;
    if (!creator.isEmpty()) documentInfo.insert(QStringLiteral("Creator"), creator);
    if (!writePageToURL(&url, {number}, documentInfo, error)) return finish(false);
    if (!QFileInfo::exists(url)) {
        fail(error, -2001);
        return finish(false);
    }
    // The file number and modification date are stored in the entry. saveToURL compares them later
    // and refuses a temporary file that has changed since.
    uint64_t fileNumber = 0;
    QDateTime modified;
    if (!fileIdentity(url, &fileNumber, &modified)) {
        fail(error, -2005);
        return finish(false);
    }
    QVariantMap entry = newPageEntry(number, true, {}, url, modified, QVariant::fromValue(fileNumber), true);
    const int64_t at1 = indexOfPageEntry(first), at2 = indexOfPageEntry(second);
    // The merged page goes directly behind the later of its two sources: positions 2 and 5 give 6.
    // An entry that is not in the list counts as -1, so if neither is found the page goes to the
    // front.
    const int64_t later = std::max(at1 == kNotFound ? -1 : at1, at2 == kNotFound ? -1 : at2);
    insertPageEntry(entry, uint64_t(later + 1));
    {
        // The merged page's pixels are read back from its file from now on.
        std::lock_guard lock(lock_);
        pageImageInfos_.remove(number);
    }
    // The thumbnail is made only after the picture has left the page table, so it shows what was
    // really written to the file. Without a thumbnail the entry stays valid as it is.
    const QImage thumbnail = newThumbnailImage(84, &entry, false);
    if (!thumbnail.isNull()) {
        QVariantMap withThumbnail = entry;
        withThumbnail.insert(QLatin1String(QVPM_KEY_PAGE_THUMNAIL_IMAGE), thumbnail);
        replacePageEntry(entry, withThumbnail);
        // The local copy must follow the list, because the undo record below has to hold the entry
        // in the form in which the list now has it.
        entry = withThumbnail;
    }
    qvpmLog(kLogInfo, QStringLiteral("QVPMPdfFile:merge page + page [end]%1").arg(number));
    // The positions were taken before the insertion but still hold, since the new page lies behind
    // both. An entry that was not found is recorded with position 0.
    setUndoPageInfo(QVPMUndoPageInfo{uint64_t(std::max<int64_t>(at1, 0)), uint64_t(std::max<int64_t>(at2, 0)),
                                     first, second, entry});
    return finish(true);
}

// The merge comes first and the removal last, so a failed merge loses no page.
bool QVPMPdfFile::replacePageEntryByMerge(const QVariantMap& first, const QVariantMap& second,
                                          const QVariantMap& options, int* error) {
    if (!addPageEntryByMerge(first, second, options, error)) return false;
    removePageEntry(first);
    removePageEntry(second);
    return true;
}

// Joins the first page of this document with the first page of the other one and saves the result
// as a new one-page PDF. Neither page list changes. It returns the path really used, or an empty
// string on failure.
QString QVPMPdfFile::newFileUrlByMergeWith(QVPMPdfFile* other, const QVariantMap& options,
                                           const QString& saveUrl, int* error) {
    if (!other || options.isEmpty() || saveUrl.isEmpty()) {
        fail(error, kErrParameter);
        return {};
    }
    qvpmLog(kLogInfo, QStringLiteral("newFileUrlByMergeWith:options: start!"));
    const QVariantMap first = pageEntryAtIndex(0), second = other->pageEntryAtIndex(0);
    // Each document drops its own cached images, before loading so that the full image is read
    // anew, and again afterwards to free the memory. The two infos keep their pixels through their
    // own copies.
    removeCachedImageInfo(first, true);
    other->removeCachedImageInfo(second, true);
    const QVariantMap info1 = copyImageInfoDic(&first, kLoadFullImage);
    const QVariantMap info2 = other->copyImageInfoDic(&second, kLoadFullImage);
    removeCachedImageInfo(first, true);
    other->removeCachedImageInfo(second, true);
    if (info1.isEmpty() || info2.isEmpty()) {
        fail(error, kErrImageInfo);
        return {};
    }
    QVariantMap merged;
    if (!mergeImage(info1, info2, options, &merged)) return {};
    const QVPMPdfFileRef page = initWithImageInfo(merged);
    QString temporary = temporaryPDFURL();
    if (!page || temporary.isEmpty()) {
        fail(error, -1002);
        return {};
    }
    qvpmLog(kLogInfo, QStringLiteral("targetUrl:%1").arg(temporary));
    // No document information is passed here, because Creator and Keywords are set on the finished
    // file further down. The call may also change the path in temporary.
    if (!page->writePageToURL(&temporary, {1}, {}, error)) return {};
    qvpmLog(kLogInfo, QStringLiteral("save documentAttributes![start]"));
    const QString creator =
        QStringLiteral("Quvindra Viewer for Mac %1")
            .arg(QVPMFileController::mergeDeviceType(contentCreator(), other->contentCreator()));
    // An absent keyword list is passed on as a null pointer, which keeps it distinct from a list
    // that is present but empty.
    const std::optional<QStringList> k1 = keywords(), k2 = other->keywords();
    const QStringList keys = QVPMFileController::mergeKeywords(k1 ? &*k1 : nullptr, k2 ? &*k2 : nullptr);
    int checkError = 0;
    const QString tested = QVPMFileController::checkSavedFileUrl(saveUrl, &checkError);
    if (tested.isEmpty()) {
        fail(error, checkError);
        return {};
    }
    if (!checkDiskSize(QFileInfo(tested).absolutePath(), uint64_t(QFileInfo(temporary).size()))) {
        fail(error, -3001);
        return {};
    }
    // The document information goes into the temporary file, which is then moved into place.
    std::vector<QByteArray> keyBytes{"Creator"}, valueBytes{creator.toUtf8()};
    // The entry is written as soon as one of the documents has keywords, even if the merged list
    // turns out empty. saveToURL, in contrast, leaves an empty list out.
    if (k1 || k2) {
        keyBytes.push_back("Keywords");
        valueBytes.push_back(keys.join(QStringLiteral(", ")).toUtf8());
    }
    // These pointers refer to the bytes in keyBytes and valueBytes, so both vectors must be
    // complete by now and must live until the call is over.
    std::vector<const char*> keyPtrs, valuePtrs;
    for (size_t i = 0; i < keyBytes.size(); ++i) {
        keyPtrs.push_back(keyBytes[i].constData());
        valuePtrs.push_back(valueBytes[i].constData());
    }
    // The order of the two conditions matters: the file is moved only if setting the attributes
    // returned 0. A true result of move means failure, and in both cases the temporary file is
    // deleted.
    if (QvSvcPDFSetPDFAttributeWithKit(path8(temporary).constData(), keyPtrs.data(), valuePtrs.data(),
                                       int(keyPtrs.size())) != 0 ||
        qv::fs::move(path8(temporary).toStdString(), path8(tested).toStdString())) {
        QFile::remove(temporary);
        fail(error, -2005);
        return {};
    }
    qvpmLog(kLogInfo, QStringLiteral("save documentAttributes![end]"));
    qvpmLog(kLogInfo, QStringLiteral("newFileUrlByMergeWith:options: end!"));
    {
        std::lock_guard lock(lock_);
        if (!tmpSaveDir_.isEmpty()) QVPMFileController::cleanTempFile(tmpSaveDir_);
        tmpSaveDir_.clear();
    }
    return tested;
}

// Builds the edited document in a work folder as a chain of files edited-0, edited-1 and so on.
// The first holds the pages kept from the source, and each further step inserts one merged page.
// Then come the attributes, the move to the destination and the page repair. It returns the path
// written, or an empty string.
QString QVPMPdfFile::saveToURL(const QString& url, int* error) {
    if (url.isEmpty() || !pageEntrys_) {
        fail(error, kErrParameter);
        return {};
    }
    std::lock_guard lock(lock_);
    const QString source = fileUrl();
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists()) {
        fail(error, -2001);
        return {};
    }
    // The size of the edited file is not known yet, so the size of the source serves as the
    // estimate, here and in the second check before the move.
    const uint64_t sourceSize = uint64_t(sourceInfo.size());
    if (!checkDiskSize(QFileInfo(url).absolutePath(), sourceSize)) {
        fail(error, -3001);
        return {};
    }
    releasePdfDocRef();
    const QString work = tmpSaveDir();
    if (work.isEmpty()) {
        fail(error, -1002);
        return {};
    }
    // The kept pages of the source, in the source's order, with their text.
    QString edited = QDir(work).filePath(QStringLiteral("edited-0.pdf"));
    int step = 0;
    // Each call uses up a number. cleanup removes every name from 0 to step, so a new intermediate
    // file must get its name here or it will be left behind.
    const auto nextName = [&] { return QDir(work).filePath(QStringLiteral("edited-%1.pdf").arg(++step)); };
    // Unsaved entries are merged pages that live in files of their own. They have no page in the
    // source, so their numbers must not enter this set.
    QSet<uint64_t> keep;
    for (const QVariantMap& e : *pageEntrys_)
        if (!e.value(QLatin1String(QVPM_KEY_PAGE_IS_UNSAVED)).toBool()) keep.insert(pageNumberOfEntry(e));
    // Page numbers start at 1 and the indexes for the library at 0. With 5 pages of which 1, 3 and
    // 4 are kept, the list is 4, 1 and pages becomes 3.
    std::vector<int> remove;
    // Removed one after the other: from the last, so that each index still names its page.
    for (uint64_t n = pageCount_; n >= 1; --n)
        if (!keep.contains(n)) remove.push_back(int(n - 1));
    int pages = int(pageCount_) - int(remove.size());
    const auto cleanup = [&] {
        for (int i = 0; i <= step; ++i)
            QFile::remove(QDir(work).filePath(QStringLiteral("edited-%1.pdf").arg(i)));
    };
    // Mind the results: QvSvcPDFProcessFilePages reports success with a non-zero value, while the
    // merge calls below report it with 0.
    bool ok = remove.empty()
                  ? QFile::copy(source, edited)
                  : QvSvcPDFProcessFilePages(path8(source).constData(), remove.data(), int(remove.size()),
                                             nullptr, nullptr, 0, path8(edited).constData()) != 0;
    // If no source page is kept, a failure is accepted, because edited-0 is not needed then: the
    // first merged page starts the document instead.
    if (!ok && pages > 0) {
        cleanup();
        fail(error, -1002);
        return {};
    }
    // Each merged page at its place in the list.
    for (qsizetype i = 0; i < pageEntrys_->size(); ++i) {
        // Entries are taken in ascending order, so when entry i is inserted, all earlier ones are
        // already in the file and i is its final index.
        const QVariantMap& e = pageEntrys_->at(i);
        if (!e.value(QLatin1String(QVPM_KEY_PAGE_IS_UNSAVED)).toBool()) continue;
        const QString file = e.value(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE)).toString();
        const QDateTime date = e.value(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE_UPD_DATE)).toDateTime();
        const QVariant number = e.value(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE_NUMBER));
        // The merged page exists only in its temporary file. If that is unknown, or has been
        // changed or replaced since the merge, the save stops instead of putting foreign content
        // into the document.
        if (file.isEmpty() || !date.isValid() || !isNumberValue(number) ||
            getFileChangedStatus(file, date, number) != 0) {
            cleanup();
            fail(error, -2005);
            return {};
        }
        const int at = int(i);
        QString next = nextName();
        int rc = 0;
        if (pages == 0) {
            ok = QFile::copy(file, next);
        } else if (at == 0) {
            rc = QvSvcPDFMergePDFWithKit(path8(file).constData(), 0, 0, path8(edited).constData(), 0, 0,
                                         path8(next).constData());
        } else if (at >= pages) {
            rc = QvSvcPDFMergePDFWithKit(path8(edited).constData(), 0, 0, path8(file).constData(), 0, 0,
                                         path8(next).constData());
        } else {
            // For a place in the middle the file is built in two steps. With 4 pages and place 2,
            // head gets pages 0 and 1 plus the merged page, then next gets all of head plus the 2
            // pages from index 2 on. The name taken first stays unused, which cleanup tolerates.
            const QString head = nextName();
            rc = QvSvcPDFMergePDFWithKit(path8(edited).constData(), 0, at, path8(file).constData(), 0, 1,
                                         path8(head).constData());
            next = nextName();
            if (rc == 0)
                rc = QvSvcPDFMergePDFWithKit(path8(head).constData(), 0, 0, path8(edited).constData(), at,
                                             pages - at, path8(next).constData());
        }
        // ok is the result of the copy and means something only while pages is 0. In the other
        // cases rc decides.
        if (rc != 0 || (pages == 0 && !ok)) {
            cleanup();
            fail(error, -1002);
            return {};
        }
        // The newest file becomes the base for the next insertion, and the page count must grow
        // with it, since it decides between inserting and appending. Older steps stay until
        // cleanup.
        edited = next;
        ++pages;
    }
    qvpmLog(kLogInfo, QStringLiteral("save documentAttributes![start]"));
    std::vector<QByteArray> keyBytes{"Creator"},
        valueBytes{QStringLiteral("Quvindra Viewer for Mac %1")
                       .arg(QVPMFileController::getDeviceType(infoStringOf(source, "Creator")))
                       .toUtf8()};
    const std::optional<QStringList> words = keywords();
    if (words && !words->isEmpty()) {
        keyBytes.push_back("Keywords");
        valueBytes.push_back(words->join(QStringLiteral(", ")).toUtf8());
    }
    std::vector<const char*> keyPtrs, valuePtrs;
    for (size_t i = 0; i < keyBytes.size(); ++i) {
        keyPtrs.push_back(keyBytes[i].constData());
        valuePtrs.push_back(valueBytes[i].constData());
    }
    releasePdfDocRef();
    // The attributes are set on the work file, before the move, so the destination does not
    // receive a document without them.
    if (QvSvcPDFSetPDFAttributeWithKit(path8(edited).constData(), keyPtrs.data(), valuePtrs.data(),
                                       int(keyPtrs.size())) != 0) {
        cleanup();
        fail(error, -2005);
        return {};
    }
    qvpmLog(kLogInfo, QStringLiteral("save documentAttributes![end]"));
    int checkError = 0;
    const QString tested = QVPMFileController::checkSavedFileUrl(url, &checkError);
    if (tested.isEmpty()) {
        cleanup();
        fail(error, checkError);
        return {};
    }
    if (!checkDiskSize(QFileInfo(tested).absolutePath(), sourceSize)) {
        cleanup();
        fail(error, -3001);
        return {};
    }
    // Written beside the destination's name and moved into place only when complete.
    if (qv::fs::move(path8(edited).toStdString(), path8(tested).toStdString())) {
        cleanup();
        fail(error, -2005);
        return {};
    }
    // The result has already left the work folder, so this removes only the earlier steps.
    cleanup();
    // The repair works on the file at its destination. If it fails, the saved file is deleted and
    // the repair's code is reported, so the caller is not left with a document whose pages are
    // still to be exchanged.
    if (const int repaired = fixErrorPDFPage(tested)) {
        QVPMFileController::cleanTempFile(tested);
        fail(error, repaired);
        return {};
    }
    releasePdfDocRef();
    return tested;
}

// Asks the library which pages of the source need exchanging and puts the source's own pages in
// their place in the saved file. It returns 0 both after a successful exchange and when there is
// nothing to do, otherwise an error code. The saved file is replaced only by a complete repaired
// copy.
int QVPMPdfFile::fixErrorPDFPage(const QString& saved) {
    if (saved.isEmpty()) return kErrParameter;
    const QString source = fileUrl();
    int count = 0;
    int* listed = QvSvcPDFGetNeedExchangeIndexFromFile(path8(source).constData(), &count);
    // The indexes are copied so that the library's array can be freed at once. A negative count is
    // treated as an empty list.
    std::vector<int> indexes(listed, listed + std::max(count, 0));
    QvSvcPDFFreeData(listed);
    if (indexes.empty()) return 0;
    std::vector<int> sourceIndexes, targetIndexes;
    // The position in the page list is the page's index in the saved file, and its number less 1
    // is the index in the source. If index 3 is listed and the entry at position 1 has number 4,
    // source page 3 goes to target page 1. Listed pages that were deleted find no entry and drop
    // out.
    for (qsizetype i = 0; i < pageEntrys_->size(); ++i) {
        const int n = int(pageNumberOfEntry(pageEntrys_->at(i))) - 1;
        if (std::find(indexes.begin(), indexes.end(), n) != indexes.end()) {
            sourceIndexes.push_back(n);
            targetIndexes.push_back(int(i));
        }
    }
    if (sourceIndexes.empty()) return 0;
    const QString folder = QString::fromStdString(qv::paths::workDir());
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return -1002;
    const QString repair = QDir(folder).filePath(
        QStringLiteral("tempfile_%1.pdf")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"))));
    // The repaired copy will be about as large as the saved file; 524288 bytes (512 KiB) are added
    // as a margin.
    if (!checkDiskSize(folder, uint64_t(QFileInfo(saved).size()) + 524288)) {
        qvpmLog(kLogError, QStringLiteral("Free Disk Space is not enough! Path:[%1]").arg(folder));
        return -3001;
    }
    const QByteArray src = path8(source);
    // The library takes one source path per exchanged page, so the same pointer is repeated. It
    // points into src, which therefore has to outlive the call.
    std::vector<const char*> sources(sourceIndexes.size(), src.constData());
    const uint8_t done =
        QvSvcPDFExchangeFilePages(path8(saved).constData(), targetIndexes.data(), int(targetIndexes.size()),
                                  sources.data(), sourceIndexes.data(), path8(repair).constData());
    // Success needs both a non-zero result and a file that is really there.
    if (!done || !QFileInfo::exists(repair)) {
        qvpmLog(kLogError, QStringLiteral("Error in QvSvcPDFExchangeFilePages function:[%1]").arg(done));
        QFile::remove(repair);
        return -2003;
    }
    // The work folder can lie on another volume than the saved file. rename() fails in that case
    // and the move takes over, so the destination needs room for a full copy.
    if (!checkDiskSize(QFileInfo(saved).absolutePath(), uint64_t(QFileInfo(repair).size()) + 524288)) {
        qvpmLog(kLogError, QStringLiteral("There is no enough free disk space! Path:[%1]")
                               .arg(QFileInfo(saved).absolutePath()));
        QFile::remove(repair);
        return -3001;
    }
    // The repaired file replaces the saved one in one rename.
    if (::rename(path8(repair).constData(), path8(saved).constData()) != 0 &&
        qv::fs::move(path8(repair).toStdString(), path8(saved).toStdString())) {
        qvpmLog(kLogError, QStringLiteral("Failure to move the file from:[%1] to:[%2]").arg(repair, saved));
        QFile::remove(repair);
        return -2003;
    }
    return 0;
}

// Writes the result into the temporary save folder and describes it as a content object for
// commitContent. With a document in mergeWith it saves the merge of the two first pages, without
// one it saves this edited document. It returns null on failure.
QVHContentInfoRef QVPMPdfFile::saveTemporarily(QVPMPdfFile* mergeWith, const QVariantMap& options,
                                               const QString& fileName, int* error) {
    const QString folder = tmpSaveDirURL();
    if (folder.isEmpty()) {
        fail(error, kErrParameter);
        return nullptr;
    }
    const QString destination = QDir(folder).filePath(fileName);
    // A file left under the same name by an earlier attempt is cleared away before the new one is
    // written.
    QVPMFileController::cleanTempFile(destination);
    int inner = 0;
    const QString written = mergeWith ? newFileUrlByMergeWith(mergeWith, options, destination, &inner)
                                      : saveToURL(destination, &inner);
    if (written.isEmpty()) {
        // Some failing paths leave no code behind, for example when mergeImage fails. -2005 then
        // stands in, so that the caller does not see a failure with code 0.
        fail(error, inner ? inner : -2005);
        return nullptr;
    }
    const QVHContentInfoRef own = content();
    // A merge of two documents has exactly one page, whatever the length of this document's own
    // list.
    const qint64 pages = mergeWith ? 1 : qint64(pageEntryCount());
    auto file = QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::pdf, QDateTime(),
                                  QUrl::fromLocalFile(written), pages);
    return QVHContentInfo::make(
        QString(), own ? own->contentType() : QVHContentType::unknown, QFileInfo(fileName).completeBaseName(),
        QDateTime(), QDateTime(), QUrl(), file, {}, own ? own->saveType() : QVHSaveType::saveAs,
        own ? own->tmpSaveFolderURL() : QUrl(), own ? own->uniqueDirName() : std::nullopt);
}

// The document is first written completely to the temporary folder under the final file name, and
// commitContent then takes it to saveUrl.
QString QVPMPdfFile::contentFileUrlBySaveToURL(const QString& saveUrl, int* error) {
    return commitContent(saveTemporarily(nullptr, {}, QFileInfo(saveUrl).fileName(), error), saveUrl, error);
}

QString QVPMPdfFile::contentFileUrlByMergeWith(QVPMFile* other, const QVariantMap& options,
                                               const QString& saveUrl, int* error) {
    // The cast also gives null for a null argument, so a missing file and a file of another kind
    // both end with -1002.
    auto* pdf = dynamic_cast<QVPMPdfFile*>(other);
    if (!pdf) {
        fail(error, -1002);
        return {};
    }
    return commitContent(saveTemporarily(pdf, options, QFileInfo(saveUrl).fileName(), error), saveUrl, error);
}

} // namespace qv::pageviewer
