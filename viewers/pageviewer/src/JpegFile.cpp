/*
 * Models one JPEG file on disk: it reads the bytes, checks whether the file is acceptable, makes
 * previews and merges two pages into a new file. loadImage fills the bytes, comment and image
 * information under one mutex, and the getters return what it stored, so it has to run before the
 * creator, the page size or the information is asked for. A merge decodes both pages, paints them
 * on one canvas, compresses that through the functions of JpegData.cpp into a temporary folder,
 * and then commits the result to its final place. Errors go to an optional int pointer, with an
 * empty or null result.
 */
#include "qv/pageviewer/JpegFile.h"

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/ImageInfo.h"
#include "qv/pageviewer/JpegData.h"
#include "qv/pageviewer/ViewerServices.h"

#include <QVHExchangeData/QVHExchangeDataError.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

#include <cmath>

namespace qv::pageviewer {
namespace {

double number(const QVariantMap& m, const char* key) {
    return m.value(QLatin1String(key)).toDouble();
}

// Callers may pass null when they do not care about the reason, so each error is reported through
// here.
void fail(int* error, int code) {
    if (error) *error = code;
}

// Equal to 1024 * 1024 * 1024 bytes, one GiB; writeQVIMGToJPEG refuses a compressed picture above
// it.
constexpr int64_t kMaxJpegBytes = 1073741824;

} // namespace

QVPMJpegFileRef QVPMJpegFile::initWithUrl(const QString& path) {
    // Returns null for a missing path, a folder, or a type that is not among those supported for
    // JPEG, so a non-null result always has an accepted type.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) return nullptr;
    QVPMJpegFileRef file(new QVPMJpegFile(path));
    const QString type = file->fileEntry().value(QLatin1String(QVPM_KEY_FILE_TYPE)).toString();
    if (type.isEmpty() || !QVPMFileController::supportUTIs(kKindJpeg).contains(type)) return nullptr;
    return file;
}

QVPMJpegFile::QVPMJpegFile(const QString& path) : QVPMFile(path) {}

bool QVPMJpegFile::isImageLoaded() const {
    std::lock_guard lock(mutex_);
    return isImageLoaded_;
}

void QVPMJpegFile::loadImage(int) {
    qvpmLog(kLogInfo, QStringLiteral("loadImage start!"));
    std::lock_guard lock(mutex_);
    // Repeated calls cost nothing after a success. A failed load is only logged and leaves the
    // flag unset, so the next call reads the file again.
    if (isImageLoaded_) return;
    QFile file(fileUrl());
    QByteArray data;
    if (file.open(QIODevice::ReadOnly)) data = file.readAll();
    if (data.isEmpty()) {
        qvpmLog(kLogError, QStringLiteral("load data failure!"));
        return;
    }
    // The description is needed only for the header walk, which serves as a validity test and
    // finds the comment; it is thrown away below. The walk gets a copy of the bytes because it
    // takes a writable buffer.
    ImageDescriptionExHandle desc = newDescriptionHandle();
    QByteArray header = data;
    uint32_t length = uint32_t(header.size() - 1);
    // The walk hands out the last comment segment; a file without one leaves it null.
    QByteArray comment;
    const OSErr err = desc ? QTJPEG_ReadJPEGHeader(reinterpret_cast<uint8_t*>(header.data()), &length, desc,
                                                   false, &comment)
                           : OSErr(-4960);
    if (err == 0) {
        // The bytes must be stored before copyImageInfoDic runs, as it reads them through bytes().
        // That call locks mutex_ again on this thread, so the mutex has to allow recursive
        // locking.
        data_ = data;
        if (!comment.isNull()) comment_ = QString::fromUtf8(comment);
        imageInfoDic_ = copyImageInfoDic();
        isImageLoaded_ = true;
    }
    disposeDescriptionHandle(desc);
    qvpmLog(kLogInfo, QStringLiteral("loadImage end!"));
}

QByteArray QVPMJpegFile::bytes() {
    std::lock_guard lock(mutex_);
    return data_;
}

void QVPMJpegFile::setData(const QByteArray& data) {
    std::lock_guard lock(mutex_);
    // Only the bytes change here. The stored information, comment and loaded flag stay as the last
    // load left them.
    data_ = data;
}

QString QVPMJpegFile::contentCreator() {
    std::lock_guard lock(mutex_);
    // A file without a comment gives a null string, and surrounding white space is removed before
    // the text is compared with known creators.
    return comment_ ? comment_->trimmed() : QString();
}

QSizeF QVPMJpegFile::pageSize(int unit) {
    QSizeF size(0, 0);
    // Computed from the stored information, so loadImage must have succeeded for the size to mean
    // anything.
    getPageSize(imageInfoDic(), unit, &size);
    return size;
}

bool QVPMJpegFile::isSupportFile(int* error) {
    // The checks run from cheap to costly: the file size is tested from the directory entry before
    // loadImage reads the whole file into memory. The first failure decides the error code.
    if (!QVPMFile::isSupportFile(error)) return false;
    if (!QVPMFileController::checkJpgFileSize(fileEntry().value(QLatin1String(QVPM_KEY_FILE_FILE_SIZE)))) {
        fail(error, -5002);
        return false;
    }
    loadImage(3);
    // loadImage reports no failure of its own. If nothing was ever loaded, the creator and the
    // information arrive empty at the checks below, and those decide.
    const QString creator = contentCreator();
    if (!QVPMFileController::checkContentCreator(creator)) {
        qvpmLog(kLogWarning, QStringLiteral("Check Error:not from quvindra![%1]").arg(creator));
        fail(error, -5008);
        return false;
    }
    const QVariantMap info = imageInfoDic();
    if (!QVPMFileController::checkResolution(info)) {
        qvpmLog(kLogWarning, QStringLiteral("Check Error:Resolution![%1 x %2]")
                                 .arg(info.value(QLatin1String(QVPM_KEY_IMAGE_DPI_WIDTH)).toString(),
                                      info.value(QLatin1String(QVPM_KEY_IMAGE_DPI_HEIGHT)).toString()));
        fail(error, -5004);
        return false;
    }
    return true;
}

QVariantMap QVPMJpegFile::copyImageInfoDic(int) {
    const QByteArray data = bytes();
    // Without bytes in memory the information is read from the path instead, so this works before
    // loadImage too. Only the in-memory route below rounds the densities: 299.72 is stored as 300.
    if (data.isEmpty()) return copyImageInfoFromImageSource(fileUrl());
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<ImageSourceProperties> p = readImageSourceProperties(&buffer);
    if (!p) return {};
    QVariantMap info = copyImageInfoFromImageSource(*p);
    // Whole dots per inch, as the file model's dictionaries hold them.
    for (const char* key : {QVPM_KEY_IMAGE_DPI_WIDTH, QVPM_KEY_IMAGE_DPI_HEIGHT})
        if (info.contains(QLatin1String(key)))
            info.insert(QLatin1String(key), qint64(std::lround(info.value(QLatin1String(key)).toDouble())));
    return info;
}

QVariantMap QVPMJpegFile::imageInfoDic() const {
    std::lock_guard lock(mutex_);
    return imageInfoDic_;
}

QImage QVPMJpegFile::newCGImageRef() {
    // The buffer is declared before the reader that points to it, so it is destroyed after it.
    // Bytes in memory take precedence over the file.
    QByteArray data = bytes();
    QBuffer buffer(&data);
    QImageReader reader;
    if (!data.isEmpty()) {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    } else {
        reader.setFileName(fileUrl());
    }
    // Applies the orientation stored in the picture's metadata, so the pixels come out upright.
    reader.setAutoTransform(true);
    return reader.read();
}

QImage QVPMJpegFile::newThumbnailImage(int maximumSize) {
    qvpmLog(kLogInfo, QStringLiteral("newThumbnailImage start!"));
    QByteArray data = bytes();
    QBuffer buffer(&data);
    QImageReader reader;
    if (!data.isEmpty()) {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    } else {
        reader.setFileName(fileUrl());
    }
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // The reader reports the stored size, before any turn. The Rotate90 bit is also set in the
    // 270-degree and the mirrored quarter-turn values, so this test covers every case in which the
    // sides swap.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    QImage image;
    if (size.isValid() && maximumSize > 0) {
        // The reader scales before it turns the picture.
        QSize scaled = size.scaled(maximumSize, maximumSize, Qt::KeepAspectRatio).boundedTo(size);
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) scaled.transpose();
        reader.setScaledSize(scaled);
        image = reader.read();
    }
    qvpmLog(kLogInfo, QStringLiteral("newThumbnailImage end!"));
    return image;
}

QVariantMap QVPMJpegFile::copyImageInfoDicForPreview() {
    qvpmLog(kLogInfo, QStringLiteral("copyImageInfoDicForPreview start!"));
    QVariantMap info = copyImageInfoDic();
    if (info.isEmpty()) return {};
    double dpiW = number(info, QVPM_KEY_IMAGE_DPI_WIDTH), dpiH = number(info, QVPM_KEY_IMAGE_DPI_HEIGHT);
    double pixW = number(info, QVPM_KEY_IMAGE_PIXEL_WIDTH), pixH = number(info, QVPM_KEY_IMAGE_PIXEL_HEIGHT);
    // A preview has at most 200 dots per inch. If either axis exceeds that, both are set to 200
    // and the pixel size is worked out from the page: 8.5 by 11 inches gives 1700 by 2200. Below
    // the limit the picture keeps its own size.
    if (dpiW > 200 || dpiH > 200) {
        QSizeF inches;
        getPageSize(info, 1, &inches);
        dpiW = dpiH = 200;
        pixW = std::round(inches.width() * 200);
        pixH = std::round(inches.height() * 200);
    }
    // Only the longer side is passed; the thumbnail keeps the proportions and finds the other side
    // itself.
    const QImage image = newThumbnailImage(int(std::max(pixW, pixH)));
    if (image.isNull()) return {};
    // The preview's density has keys of its own, so the original density stays in the map beside
    // it.
    info.insert(QLatin1String(QVPM_KEY_IMAGE_PREVIEW_DPI_WIDTH), qint64(dpiW));
    info.insert(QLatin1String(QVPM_KEY_IMAGE_PREVIEW_DPI_HEIGHT), qint64(dpiH));
    info.insert(QLatin1String(QVPM_KEY_IMAGE_OBJECT), image);
    qvpmLog(kLogInfo, QStringLiteral("copyImageInfoDicForPreview end!"));
    return info;
}

OSErr QVPMJpegFile::writeQVIMGToJPEG(QVIMG* image, ImageDescriptionExHandle desc, int32_t codecQ,
                                     int32_t imageType, const QVariantMap& options, QString* url) {
    // The record and the description remain the caller's. *url is changed only on success, and
    // then holds the name really used, which may carry a number if the wanted one was taken.
    if (options.isEmpty() || !desc || !*desc || !image || !url || url->isEmpty()) return -1001;
    QByteArray jpeg;
    if (QTJPEG_CompressJPEG(image, desc, codecQ, &jpeg) != 0) return -2005;
    if (jpeg.size() > kMaxJpegBytes) return -1005;
    // Tested with the compressed size and 512 bytes to spare, before any file is created.
    if (!checkDiskSize(QFileInfo(*url).absolutePath(), uint64_t(jpeg.size()) + 512)) return -3001;
    int error = 0;
    const QString tested = QVPMFileController::checkSavedFileUrl(*url, &error);
    if (tested.isEmpty()) return OSErr(error ? error : -2006);
    QString target = tested;
    const OSErr status = QTJPEG_SaveImgFile(&jpeg, uint32_t(jpeg.size()), imageType, &target, options);
    if (status != 0) {
        qvpmLog(kLogError,
                QStringLiteral("QTJPEG_SaveImgFile failure![errorCode:%1] %2").arg(status).arg(target));
        return -2005;
    }
    *url = target;
    return 0;
}

QString QVPMJpegFile::newFileUrlByMergeWith(QVPMJpegFile* other, const QVariantMap& options,
                                            const QString& saveUrl, int* error) {
    qvpmLog(kLogInfo, QStringLiteral("newFileUrlByMergeWith start!"));
    if (!other || options.isEmpty() || saveUrl.isEmpty()) {
        fail(error, -1001);
        return {};
    }
    // All four settings must be present as numbers, because toInt would quietly turn a missing one
    // into 0, which is itself a valid position and angle.
    for (const char* key : {QVPM_KEY_MERGE_MODE_SIDE, QVPM_KEY_MERGE_MODE_POSITION,
                            QVPM_KEY_ROTATE_DEGREE_IMAGE1, QVPM_KEY_ROTATE_DEGREE_IMAGE2})
        if (!isNumberValue(options.value(QLatin1String(key)))) {
            qvpmLog(kLogError, QStringLiteral("param error![no merge infos]"));
            fail(error, -1001);
            return {};
        }
    // The output folder is tested before the pages are loaded, so an unusable destination costs no
    // decoding.
    if (const int folder = QVPMFileController::checkOutputFolder(QFileInfo(saveUrl).absolutePath())) {
        fail(error, folder);
        return {};
    }
    loadImage(3);
    other->loadImage(3);
    const QVariantMap info1 = imageInfoDic(), info2 = other->imageInfoDic();
    if (info1.isEmpty() || info2.isEmpty()) {
        qvpmLog(
            kLogError,
            QStringLiteral("Get image info failure![%1]").arg(info1.isEmpty() ? "imageInfo1" : "imageInfo2"));
        fail(error, -1003);
        return {};
    }
    const int rotate1 = options.value(QLatin1String(QVPM_KEY_ROTATE_DEGREE_IMAGE1)).toInt();
    const int rotate2 = options.value(QLatin1String(QVPM_KEY_ROTATE_DEGREE_IMAGE2)).toInt();
    const int position = options.value(QLatin1String(QVPM_KEY_MERGE_MODE_POSITION)).toInt();
    // The result is grey only if both pages are; one coloured page makes the whole canvas RGB.
    const bool grey = info1.value(QLatin1String(QVPM_KEY_IMAGE_COLOR_MODEL)).toString() == u"Gray" &&
                      info2.value(QLatin1String(QVPM_KEY_IMAGE_COLOR_MODEL)).toString() == u"Gray";
    using FC = QVPMFileController;
    const auto pair = [](const QVariantMap& m, const char* w, const char* h) {
        return QSizeF(number(m, w), number(m, h));
    };
    // Densities and pixel counts go through the same rotation as the picture, so from here on
    // width and height refer to the page as it will be painted.
    const QSizeF dpi1 =
        FC::sizeRotated(pair(info1, QVPM_KEY_IMAGE_DPI_WIDTH, QVPM_KEY_IMAGE_DPI_HEIGHT), rotate1);
    const QSizeF dpi2 =
        FC::sizeRotated(pair(info2, QVPM_KEY_IMAGE_DPI_WIDTH, QVPM_KEY_IMAGE_DPI_HEIGHT), rotate2);
    const QSizeF pix1 =
        FC::sizeRotated(pair(info1, QVPM_KEY_IMAGE_PIXEL_WIDTH, QVPM_KEY_IMAGE_PIXEL_HEIGHT), rotate1);
    const QSizeF pix2 =
        FC::sizeRotated(pair(info2, QVPM_KEY_IMAGE_PIXEL_WIDTH, QVPM_KEY_IMAGE_PIXEL_HEIGHT), rotate2);
    // The lowered copies only help to choose the common density. target() below still scales from
    // dpi1 and dpi2, the real densities, or the pages would come out at the wrong size.
    QSizeF low1 = dpi1, low2 = dpi2;
    downgradeDpiIfA4OrLetterOrExcellent(info1, &low1, false);
    downgradeDpiIfA4OrLetterOrExcellent(info2, &low2, false);
    const QSizeF dpi = FC::dpiAfterMerged(low1, low2, 600);

    const QImage image1 = newCGImageRef(), image2 = other->newCGImageRef();
    if (image1.isNull() || image2.isNull()) {
        qvpmLog(kLogError,
                QStringLiteral("Create CGImageRef failure![%1]").arg(image1.isNull() ? "image1" : "image2"));
        fail(error, -1003);
        return {};
    }
    const auto target = [&](QSizeF pixels, QSizeF from) {
        return QSizeF(
            FC::pixelAfterDpiChanged(unsigned(pixels.width()), unsigned(from.width()), unsigned(dpi.width())),
            FC::pixelAfterDpiChanged(unsigned(pixels.height()), unsigned(from.height()),
                                     unsigned(dpi.height())));
    };
    QSizeF target1 = target(pix1, dpi1), target2 = target(pix2, dpi2);
    const QSizeF mm1 = pageSize(kUnitMillimetre), mm2 = other->pageSize(kUnitMillimetre);
    // A page counts as nearly square when its sides differ by 16 mm or less: 200 by 210 does, 210
    // by 297 does not. One such page is enough to set the flag.
    const bool square =
        std::abs(mm1.width() - mm1.height()) <= 16 || std::abs(mm2.width() - mm2.height()) <= 16;
    makeSizeToSame(&target1, &target2, square);

    QRectF place1, place2;
    QSizeF result;
    // Position 1 puts the second page below the first, position 0 to its right. Two targets of
    // 1653 by 2339 give 1653 by 4678 or 3306 by 2339. Along the other axis the larger page sets
    // the size.
    if (position == 1) {
        result = QSizeF(std::max(target1.width(), target2.width()), target1.height() + target2.height());
        place1 = QRectF(QPointF(0, 0), target1);
        place2 = QRectF(QPointF(0, target1.height()), target2);
    } else if (position == 0) {
        result = QSizeF(target1.width() + target2.width(), std::max(target1.height(), target2.height()));
        place1 = QRectF(QPointF(0, 0), target1);
        place2 = QRectF(QPointF(target1.width(), 0), target2);
    } else {
        return {};
    }
    QVariantMap resultInfo;
    FC::addImageInfo(dpi, result, int16_t(grey ? 8 : 32),
                     grey ? QStringLiteral("Gray") : QStringLiteral("RGB"), QVariant(), &resultInfo);
    QImage canvas(int(result.width()), int(result.height()),
                  grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (canvas.isNull()) {
        qvpmLog(kLogError, QStringLiteral("Create BitmapContextRef failure!"));
        fail(error, -1004);
        return {};
    }
    // A new QImage holds undefined pixels, and a smaller page leaves part of the canvas uncovered,
    // so it is painted white first.
    canvas.fill(Qt::white);
    {
        // The painter lives in its own block because it must be finished before the canvas is read
        // and released below.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A turn of the merge options is counter-clockwise on the page; Qt turns clockwise.
        const auto draw = [&](const QImage& page, int degrees, const QRectF& place) {
            const QImage turned = degrees % 360 == 0 ? page : page.transformed(QTransform().rotate(-degrees));
            painter.save();
            painter.drawImage(place, turned);
            painter.restore();
        };
        draw(image1, rotate1, place1);
        draw(image2, rotate2, place2);
    }
    // The image record of the bitmap's pixels: 8 grey, or 32 with the unused byte first.
    QVIMG* record = CreateQVIMGFromImage(canvas, grey);
    if (!record) {
        qvpmLog(kLogError, QStringLiteral("createQVIMGPtrFromBitmapContext failure!"));
        fail(error, -1002);
        return {};
    }
    // The record has its own copy of the pixels, so the canvas is released now to lower the memory
    // needed while compressing.
    canvas = QImage();
    ImageDescriptionExHandle desc = newDescriptionHandle();
    if (!desc) {
        DisposeQVIMG(record);
        fail(error, -1002);
        return {};
    }
    addImageInfoIntoImgDesHandle(resultInfo, desc);
    (*desc)->dataSize = record->nSize;

    QString creator;
    const QString c1 = contentCreator(), c2 = other->contentCreator();
    // One recognised source is enough to mark the result. If neither is recognised the creator
    // stays empty, and the file is saved with an empty comment.
    if (FC::checkContentCreator(c1) || FC::checkContentCreator(c2))
        creator = QStringLiteral("Quvindra Viewer for Mac %1").arg(FC::mergeDeviceType(c1, c2));
    OSErr status = 0;
    if (record->nDepth == 32) {
        // The conversion changes depth, row length and size of the record in place. The
        // description was filled for depth 32, so both fields are brought into line before the
        // compressor sees them.
        status = ConvertARGB2RGB(record);
        (*desc)->depth = int16_t(record->nDepth);
        (*desc)->dataSize = record->nSize;
    }
    QString url = saveUrl;
    if (status == 0)
        status = writeQVIMGToJPEG(record, desc, kMergeCompression, kImageType,
                                  {{QLatin1String(QVPM_KEY_OUTPUT_OPTIONS_CREATOR), creator}}, &url);
    // Reached with either status, so the record and the description are released once whether or
    // not the write worked.
    DisposeQVIMG(record);
    disposeDescriptionHandle(desc);
    if (status != 0) {
        qvpmLog(kLogError, QStringLiteral("WriteQVIMGToJPEG failure![errorCode:%1]").arg(status));
        fail(error, status);
        return {};
    }
    return url;
}

QVHContentInfoRef QVPMJpegFile::saveTemporarilyByMerge(QVPMJpegFile* other, const QVariantMap& options,
                                                       QVHSaveType saveType, const QString& fileName,
                                                       int* error) {
    const QString folder = tmpSaveDirURL();
    if (folder.isEmpty()) {
        fail(error, -1001);
        return nullptr;
    }
    const QString destination = QDir(folder).filePath(fileName);
    // A leftover of the same name would make the save pick a numbered name instead, so it is
    // removed first.
    QFile::remove(destination);
    const QString merged = newFileUrlByMergeWith(other, options, destination, error);
    if (merged.isEmpty()) return nullptr;
    // The file may have no content attached. The new record then gets an unknown type and no
    // folder details; otherwise it takes them over from this file.
    const QVHContentInfoRef own = content();
    auto file =
        QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpeg, QDateTime(), QUrl::fromLocalFile(merged), 1);
    auto record = QVHContentInfo::make(QString(), own ? own->contentType() : QVHContentType::unknown,
                                       QFileInfo(fileName).completeBaseName(), QDateTime(), QDateTime(),
                                       QUrl(), file, {}, saveType, own ? own->tmpSaveFolderURL() : QUrl(),
                                       own ? own->uniqueDirName() : std::nullopt);
    // refresh may throw, while callers here expect an error code, so the exception is turned into
    // -2006 and a null result.
    try {
        file->refresh();
    } catch (...) {
        fail(error, -2006);
        return nullptr;
    }
    return record;
}

QString QVPMJpegFile::contentFileUrlByMergeWith(QVPMFile* other, const QVariantMap& options,
                                                const QString& saveUrl, int* error) {
    // The cast gives null both for another kind of file and for a null pointer, so one test covers
    // the two.
    auto* jpeg = dynamic_cast<QVPMJpegFile*>(other);
    if (!jpeg) {
        fail(error, -1002);
        return {};
    }
    const QVHContentInfoRef own = content();
    const QVHSaveType saveType = own ? own->saveType() : QVHSaveType::saveAs;
    // Only the file name of saveUrl is used for the temporary merge; the full path comes into play
    // in commitContent, which runs only when the merge has succeeded.
    const QVHContentInfoRef temporary =
        saveTemporarilyByMerge(jpeg, options, saveType, QFileInfo(saveUrl).fileName(), error);
    if (!temporary) return {};
    return commitContent(temporary, saveUrl, error);
}

} // namespace qv::pageviewer
