#include "qv/pageviewer/PdfFile.h"

#include "PdfInternal.h"

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/ImageInfo.h"
#include "qv/pageviewer/ViewerServices.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <cstring>

namespace qv::pageviewer {
namespace {

constexpr const char* kRGB = "NSCalibratedRGBColorSpace";
constexpr const char* kWhite = "NSCalibratedWhiteColorSpace";

void fail(int* error, int code) {
    if (error) *error = code;
}

} // namespace

uint64_t pageNumberOfEntry(const QVariantMap& entry) {
    return entry.value(QLatin1String(QVPM_KEY_PAGE_NUMBER)).toULongLong();
}

QString infoStringOf(const QString& path, const char* key) {
    const char* value = nullptr;
    if (QvSvcPDFGetPDFAttributeWithQuartzByURL(QFile::encodeName(path).constData(), key, &value) != 0 ||
        !value)
        return QString();
    return QString::fromUtf8(value);
}

QVPMPdfFileRef QVPMPdfFile::initWithUrl(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) return nullptr;
    QVPMPdfFileRef file(new QVPMPdfFile(path));
    const QString type = file->fileEntry().value(QLatin1String(QVPM_KEY_FILE_TYPE)).toString();
    if (type.isEmpty() || !QVPMFileController::supportUTIs(kKindPdf).contains(type)) return nullptr;
    QvPDFDocument* doc = file->pdfDocRef();
    if (!doc) return nullptr;
    const int pages = QvPDFDocumentGetNumberOfPages(doc);
    if (pages <= 0) return nullptr;
    file->pageCount_ = file->maxPageIndex_ = uint64_t(pages);
    file->pageEntrys_ = file->newPageEntrys();
    return file;
}

QVPMPdfFile::QVPMPdfFile(const QString& path) : QVPMFile(path) {}

QVPMPdfFile::~QVPMPdfFile() {
    if (!tmpSaveDir_.isEmpty()) QVPMFileController::cleanTempFile(tmpSaveDir_);
    releasePdfDocRef();
}

QvPDFDocument* QVPMPdfFile::pdfDocRef() {
    std::lock_guard lock(lock_);
    if (!doc_ && !fileUrl().isEmpty())
        doc_ = QvPDFDocumentCreateWithPath(QFile::encodeName(fileUrl()).constData(), nullptr);
    return doc_;
}

void QVPMPdfFile::releasePdfDocRef() {
    std::lock_guard lock(lock_);
    if (doc_) QvPDFDocumentRelease(doc_);
    doc_ = nullptr;
}

uint64_t QVPMPdfFile::pageCount() const {
    std::lock_guard lock(lock_);
    return pageCount_;
}

uint64_t QVPMPdfFile::pageEntryCount() const {
    std::lock_guard lock(lock_);
    return pageEntrys_ ? uint64_t(pageEntrys_->size()) : 0;
}

QList<QVariantMap> QVPMPdfFile::pageEntrys() {
    std::lock_guard lock(lock_);
    if (!pageEntrys_) pageEntrys_ = newPageEntrys();
    return *pageEntrys_;
}

void QVPMPdfFile::insertPageEntry(const QVariantMap& entry, uint64_t index) {
    std::lock_guard lock(lock_);
    if (!pageEntrys_ || entry.isEmpty()) return;
    if (index < uint64_t(pageEntrys_->size()))
        pageEntrys_->insert(qsizetype(index), entry);
    else
        pageEntrys_->append(entry);
}

void QVPMPdfFile::removePageEntry(const QVariantMap& entry) {
    std::lock_guard lock(lock_);
    const int64_t at = indexOfPageEntry(entry);
    if (at != kNotFound) pageEntrys_->removeAt(qsizetype(at));
}

void QVPMPdfFile::replacePageEntry(const QVariantMap& old, const QVariantMap& replacement) {
    std::lock_guard lock(lock_);
    if (old.isEmpty() || replacement.isEmpty()) return;
    const int64_t at = indexOfPageEntry(old);
    if (at != kNotFound) (*pageEntrys_)[qsizetype(at)] = replacement;
}

QVariantMap QVPMPdfFile::pageEntryAtIndex(uint64_t index) const {
    std::lock_guard lock(lock_);
    if (!pageEntrys_ || index >= uint64_t(pageEntrys_->size())) return {};
    return pageEntrys_->at(qsizetype(index));
}

int64_t QVPMPdfFile::indexOfPageEntry(const QVariantMap& entry) const {
    std::lock_guard lock(lock_);
    if (!pageEntrys_ || !entry.contains(QLatin1String(QVPM_KEY_PAGE_NUMBER))) return kNotFound;
    const uint64_t number = pageNumberOfEntry(entry);
    for (qsizetype i = 0; i < pageEntrys_->size(); ++i)
        if (pageNumberOfEntry(pageEntrys_->at(i)) == number) return int64_t(i);
    return kNotFound;
}

bool QVPMPdfFile::isMultiImage() {
    return pageCount() > 1;
}

bool QVPMPdfFile::hasUnSavedPages() const {
    std::lock_guard lock(lock_);
    if (!pageEntrys_) return false;
    for (const QVariantMap& e : *pageEntrys_)
        if (e.value(QLatin1String(QVPM_KEY_PAGE_IS_UNSAVED)).toBool()) return true;
    return false;
}

QStringList QVPMPdfFile::allFilePaths() const {
    const QString path = fileUrl();
    return path.isEmpty() ? QStringList() : QStringList{path};
}

QString QVPMPdfFile::version() {
    std::lock_guard lock(lock_);
    if (!pdfDocRef()) return QString();
    // The header's "%PDF-M.N".
    QFile file(fileUrl());
    if (!file.open(QIODevice::ReadOnly)) return QString();
    static const QRegularExpression header(QStringLiteral("%PDF-(\\d+)\\.(\\d+)"));
    const auto m = header.match(QString::fromLatin1(file.read(1024)));
    if (!m.hasMatch()) return QString();
    return QStringLiteral("%1.%2").arg(m.captured(1).toInt()).arg(m.captured(2).toInt());
}

QVariantMap QVPMPdfFile::newPageEntry(uint64_t pageNumber, bool unsaved, const QImage& thumbnail,
                                      const QString& tmpFile, const QDateTime& tmpFileDate,
                                      const QVariant& tmpFileNumber, bool supported) {
    QVariantMap entry{{QLatin1String(QVPM_KEY_PAGE_NUMBER), QVariant::fromValue(pageNumber)},
                      {QLatin1String(QVPM_KEY_PAGE_IS_UNSAVED), unsaved},
                      {QLatin1String(QVPM_KEY_PAGE_IS_SUPPORT), supported}};
    if (!thumbnail.isNull()) entry.insert(QLatin1String(QVPM_KEY_PAGE_THUMNAIL_IMAGE), thumbnail);
    if (!tmpFile.isEmpty()) entry.insert(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE), tmpFile);
    if (tmpFileDate.isValid()) entry.insert(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE_UPD_DATE), tmpFileDate);
    if (tmpFileNumber.isValid()) entry.insert(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE_NUMBER), tmpFileNumber);
    return entry;
}

QList<QVariantMap> QVPMPdfFile::newPageEntrys() {
    QList<QVariantMap> list;
    for (uint64_t n = 1; n <= pageCount(); ++n)
        list.append(newPageEntry(n, false, {}, {}, {}, {}, true));
    return list;
}

void QVPMPdfFile::incrementPageIndex() {
    std::lock_guard lock(lock_);
    ++maxPageIndex_;
}

uint64_t QVPMPdfFile::maxPageIndex() const {
    std::lock_guard lock(lock_);
    return maxPageIndex_;
}

QString QVPMPdfFile::contentCreator() {
    std::lock_guard lock(lock_);
    if (!pdfDocRef()) return QString();
    const QString creator = infoStringOf(fileUrl(), "Creator");
    qvpmLog(kLogInfo, QStringLiteral("creator:[%1]").arg(creator));
    return creator;
}

QString QVPMPdfFile::producer() {
    std::lock_guard lock(lock_);
    if (!pdfDocRef()) return QString();
    const QString producer = infoStringOf(fileUrl(), "Producer");
    qvpmLog(kLogInfo, QStringLiteral("producer:[%1]").arg(producer));
    return producer;
}

std::optional<QStringList> QVPMPdfFile::keywords() {
    std::lock_guard lock(lock_);
    if (!pdfDocRef()) return std::nullopt;
    const QString text = infoStringOf(fileUrl(), "Keywords");
    if (text.isNull()) return std::nullopt;
    const QStringList words = text.split(QStringLiteral(", "));
    qvpmLog(kLogInfo, QStringLiteral("keywords:[%1]").arg(words.join(u'|')));
    return words;
}

bool QVPMPdfFile::isSupportFile(int* error) {
    std::lock_guard lock(lock_);
    qvpmLog(kLogInfo, QStringLiteral("isSupportFile?[%1]").arg(fileUrl()));
    if (!QVPMFile::isSupportFile(error)) return false;
    if (!QVPMFileController::checkPdfFileSize(fileEntry().value(QLatin1String(QVPM_KEY_FILE_FILE_SIZE)))) {
        fail(error, kErrTooLarge);
        return false;
    }
    QvPDFDocument* doc = pdfDocRef();
    if (!doc) return false;
    const QString v = version();
    if (v.toDouble() > 1.7) {
        qvpmLog(kLogWarning, QStringLiteral("Pdf version doesn't be supported![%1]").arg(v));
        fail(error, kErrPdfVersion);
        return false;
    }
    if (QvPDFDocumentIsEncrypted(doc)) {
        qvpmLog(kLogWarning, QStringLiteral("Encrypted pdf!"));
        fail(error, kErrPdfEncrypted);
        return false;
    }
    const QString creator = contentCreator();
    if (!QVPMFileController::checkContentCreator(creator) &&
        !QVPMFileController::checkContentCreator(producer())) {
        qvpmLog(kLogWarning, QStringLiteral("creator is not supported![%1]").arg(creator));
        fail(error, kErrNotOurs);
        return false;
    }
    QList<QVariantMap> entries = pageEntrys();
    if (pageCount_ == 1 && !entries.isEmpty()) {
        const bool ok = isSupportPage(&entries[0], error);
        removeCachedImageInfo(entries[0], true);
        return ok;
    }
    for (const QVariantMap& entry : entries) {
        int pageError = 0;
        const bool ok = isSupportPage(&entry, &pageError);
        if (!ok && (pageError == kErrParameter || pageError == kErrImageInfo)) {
            removeCachedImageInfo(entry, true);
            return false;
        }
        if (!ok) {
            QVariantMap marked = entry;
            marked.insert(QLatin1String(QVPM_KEY_PAGE_IS_SUPPORT), false);
            replacePageEntry(entry, marked);
        }
        removeCachedImageInfo(entry, true);
    }
    return true;
}

bool QVPMPdfFile::isSupportPage(const QVariantMap* entry, int* error) {
    if (!entry || entry->isEmpty()) {
        fail(error, kErrParameter);
        return false;
    }
    const QVariantMap info = copyImageInfoDic(entry, kLoadInformation);
    if (info.isEmpty()) {
        fail(error, kErrImageInfo);
        return false;
    }
    if (!QVPMFileController::checkResolution(info)) {
        qvpmLog(kLogWarning, QStringLiteral("[isSupportPage]checkResolution:[%1 x %2]")
                                 .arg(info.value(QLatin1String(QVPM_KEY_IMAGE_DPI_WIDTH)).toString(),
                                      info.value(QLatin1String(QVPM_KEY_IMAGE_DPI_HEIGHT)).toString()));
        fail(error, kErrResolution);
        return false;
    }
    return true;
}

std::optional<QVPMUndoPageInfo> QVPMPdfFile::currentUndoPageInfo() const {
    std::lock_guard lock(lock_);
    return undoPageInfo_;
}

void QVPMPdfFile::setUndoPageInfo(std::optional<QVPMUndoPageInfo> info) {
    std::lock_guard lock(lock_);
    undoPageInfo_ = std::move(info);
}

void QVPMPdfFile::removeUndoPageInfo() {
    setUndoPageInfo(std::nullopt);
}

std::optional<QVPMUndoPageInfo> QVPMPdfFile::undo() {
    std::lock_guard lock(lock_);
    if (!undoPageInfo_) return std::nullopt;
    const QVPMUndoPageInfo record = *undoPageInfo_;
    QFile::remove(record.dicMergedEntry.value(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE)).toString());
    removePageEntry(record.dicMergedEntry);
    if (record.firstIndex < record.secondIndex) {
        insertPageEntry(record.dicFirstEntry, record.firstIndex);
        insertPageEntry(record.dicSecondEntry, record.secondIndex);
    } else {
        insertPageEntry(record.dicSecondEntry, record.secondIndex);
        insertPageEntry(record.dicFirstEntry, record.firstIndex);
    }
    return record;
}

QString QVPMPdfFile::tmpSaveDir() {
    std::lock_guard lock(lock_);
    if (!tmpSaveDir_.isEmpty() && QFileInfo::exists(tmpSaveDir_)) return tmpSaveDir_;
    tmpSaveDir_.clear();
    const QString made = uniqueTmpSaveDir(true);
    if (made.isEmpty()) return QString();
    qvpmLog(kLogInfo, QStringLiteral("temporaryPDFURL:%1").arg(made));
    tmpSaveDir_ = made;
    return tmpSaveDir_;
}

QString QVPMPdfFile::temporaryPDFURL() {
    const QString folder = tmpSaveDir();
    if (folder.isEmpty()) return QString();
    const QString url =
        QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".pdf"));
    qvpmLog(kLogInfo, QStringLiteral("temporaryPDFURL:%1").arg(url));
    return url;
}

bool QVPMPdfFile::getInfoByDepth(int depth, QString* name, int* bits, int* samples) {
    if (!name || !bits || !samples) return false;
    switch (depth) {
    case 1:
    case 8:
        *name = QLatin1String(kWhite);
        *bits = 8;
        *samples = 1;
        return true;
    case 32:
        *name = QLatin1String(kRGB);
        *bits = 8;
        *samples = 4;
        return true;
    default:
        return false;
    }
}

bool QVPMPdfFile::isRGB(const QVariantMap& info) {
    return info.value(QLatin1String(QVPM_KEY_IMAGE_COLOR_SPACE_NAME)).toString() == QLatin1String(kRGB);
}

bool QVPMPdfFile::isGray(const QVariantMap& info) {
    const QVariant depth = info.value(QLatin1String(QVPM_KEY_IMAGE_DEPTH));
    return info.value(QLatin1String(QVPM_KEY_IMAGE_COLOR_SPACE_NAME)).toString() == QLatin1String(kWhite) &&
           isNumberValue(depth) && depth.toInt() > 1;
}

bool QVPMPdfFile::isMonochrome(const QVariantMap& info) {
    const QVariant depth = info.value(QLatin1String(QVPM_KEY_IMAGE_DEPTH));
    return info.value(QLatin1String(QVPM_KEY_IMAGE_COLOR_SPACE_NAME)).toString() == QLatin1String(kWhite) &&
           isNumberValue(depth) && depth.toInt() == 1;
}

bool QVPMPdfFile::parsePdfPage(QvPDFDocument* doc, int pageIndex, QVariantMap* result) {
    qvpmLog(kLogInfo, QStringLiteral("parsePdfPage start!"));
    if (!doc || !result) return false;
    QvPDFPageRef page = QvPDFDocumentGetPage(doc, pageIndex + 1);
    if (!page) return false;
    int depth = 0, hRes = 0, vRes = 0, width = 0, height = 0;
    if (const int rc = QvSvcPDFGetPageSizeInfo(page, 1, &depth, &hRes, &vRes, &width, &height)) {
        qvpmLog(kLogError, QStringLiteral("parsePdfPage error! [%1]").arg(rc));
        return false;
    }
    QString name;
    int bits = 0, samples = 0;
    if (!getInfoByDepth(depth, &name, &bits, &samples)) {
        qvpmLog(kLogError, QStringLiteral("parsePdfPage error! iDepth:[%1]").arg(depth));
        return false;
    }
    QVPMFileController::addImageInfo(QSizeF(hRes, vRes), QSizeF(width, height), int16_t(depth), QString(),
                                     QVariant(), name, int16_t(bits), int16_t(samples), result);
    qvpmLog(kLogInfo, QStringLiteral("parsePdfPage end![%1 x %2 %3]").arg(width).arg(height).arg(depth));
    return true;
}

QImage QVPMPdfFile::render(int pageIndex, const QVariantMap& info) {
    const int hRes = info.value(QLatin1String(QVPM_KEY_IMAGE_DPI_WIDTH)).toInt();
    const int vRes = info.value(QLatin1String(QVPM_KEY_IMAGE_DPI_HEIGHT)).toInt();
    KELVAIMG bitmap{};
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    if (QvSvcPDFAcquireColorBitmapWithQuartz(doc_, pageIndex, &bitmap, &desc, vRes, hRes) != 0 ||
        !bitmap.pData) {
        QvSvcPDFDisposeImageDescription(desc);
        return {};
    }
    const bool grey = isGray(info) || isMonochrome(info);
    QImage image(bitmap.nWidth, bitmap.nHeight, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(hRes / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(vRes / 0.0254)));
    for (int y = 0; y < bitmap.nHeight && !image.isNull(); ++y) {
        const uint8_t* src = bitmap.pData + size_t(y) * size_t(bitmap.nLineBytes);
        uchar* dst = image.scanLine(y);
        for (int x = 0; x < bitmap.nWidth; ++x) {
            // The renderer's pixels: an unused byte, then R, G, B.
            const uint8_t r = src[4 * x + 1], g = src[4 * x + 2], b = src[4 * x + 3];
            if (grey)
                dst[x] = uint8_t((r * 299 + g * 587 + b * 114 + 500) / 1000);
            else
                reinterpret_cast<QRgb*>(dst)[x] = qRgb(r, g, b);
        }
    }
    QvSvcPDFFreeData(bitmap.pData);
    QvSvcPDFDisposeImageDescription(desc);
    return image;
}

int QVPMPdfFile::loadImage(const QVariantMap* entry, int loadType) {
    if (!entry || !isNumberValue(entry->value(QLatin1String(QVPM_KEY_PAGE_NUMBER))) ||
        !isNumberValue(entry->value(QLatin1String(QVPM_KEY_PAGE_IS_UNSAVED))))
        return kErrParameter;
    {
        std::lock_guard lock(lock_);
        if (pageImageInfos_.contains(pageNumberOfEntry(*entry))) return 0;
    }
    if (entry->value(QLatin1String(QVPM_KEY_PAGE_IS_UNSAVED)).toBool())
        return loadImageFromTmpFile(entry, loadType);
    return loadImageWinAdobe(pageNumberOfEntry(*entry), loadType);
}

int QVPMPdfFile::loadImageWinAdobe(uint64_t pageNumber, int loadType) {
    std::lock_guard lock(lock_);
    qvpmLog(kLogInfo, QStringLiteral("load image %1 [%2]").arg(fileUrl()).arg(pageNumber));
    if (pageNumber < 1 || pageNumber > pageCount_) return kErrParameter;
    qvpmLog(kLogInfo, QStringLiteral("loadImageWinAdobe start!"));
    QvPDFDocument* doc = pdfDocRef();
    if (!doc) return kErrImageInfo;
    QVariantMap info;
    if (!parsePdfPage(doc, int(pageNumber - 1), &info)) {
        qvpmLog(kLogError, QStringLiteral("parsePdfPage failure![%1,%2]").arg(fileUrl()).arg(pageNumber));
        return kErrImageInfo;
    }
    if (loadType == kLoadInformation) {
        pageImageInfos_.insert(pageNumber, info);
        return 0;
    }
    if (!QVPMFileController::checkResolution(info)) return kErrResolution;
    QVariantMap from = info;
    if (loadType == kLoadPreview) {
        const QVariantMap preview = QVPMFileController::newImageInfoForPreview(info);
        if (!preview.isEmpty()) {
            from = preview;
            from.insert(QLatin1String(QVPM_KEY_IMAGE_COLOR_SPACE_NAME),
                        info.value(QLatin1String(QVPM_KEY_IMAGE_COLOR_SPACE_NAME)));
            from.insert(QLatin1String(QVPM_KEY_IMAGE_DEPTH), info.value(QLatin1String(QVPM_KEY_IMAGE_DEPTH)));
        }
    }
    const QImage image = render(int(pageNumber - 1), from);
    if (image.isNull()) {
        qvpmLog(kLogError, QStringLiteral("graphicsContextWithBitmapImageRep failure!"));
        return kErrImageInfo;
    }
    if (loadType == kLoadPreview) {
        info.insert(QLatin1String(QVPM_KEY_IMAGE_PREVIEW_DPI_WIDTH),
                    from.value(QLatin1String(QVPM_KEY_IMAGE_DPI_WIDTH)).toLongLong());
        info.insert(QLatin1String(QVPM_KEY_IMAGE_PREVIEW_DPI_HEIGHT),
                    from.value(QLatin1String(QVPM_KEY_IMAGE_DPI_HEIGHT)).toLongLong());
    }
    info.insert(QLatin1String(QVPM_KEY_IMAGE_OBJECT), image);
    pageImageInfos_.insert(pageNumber, info);
    qvpmLog(kLogInfo, QStringLiteral("loadImageWinAdobe end!"));
    return 0;
}

int QVPMPdfFile::loadImageFromTmpFile(const QVariantMap* entry, int loadType) {
    if (!entry) return kErrParameter;
    const QString file = entry->value(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE)).toString();
    const QDateTime date = entry->value(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE_UPD_DATE)).toDateTime();
    const QVariant number = entry->value(QLatin1String(QVPM_KEY_PAGE_TEMP_FILE_NUMBER));
    if (file.isEmpty() || !date.isValid() || !isNumberValue(number) ||
        getFileChangedStatus(file, date, number) != 0)
        return kErrImageInfo;
    const QVPMPdfFileRef page = initWithUrl(file);
    if (!page) return kErrImageInfo;
    const QVariantMap info = page->copyImageInfoDic(loadType);
    addPageImageInfo(pageNumberOfEntry(*entry), info);
    qvpmLog(kLogInfo, QStringLiteral("loadImageFromTmpFile end! [0]"));
    return 0;
}

void QVPMPdfFile::addPageImageInfo(uint64_t pageNumber, const QVariantMap& info) {
    std::lock_guard lock(lock_);
    pageImageInfos_.insert(pageNumber, info);
}

void QVPMPdfFile::removeCachedImageInfo(const QVariantMap& entry, bool force) {
    const QVariant number = entry.value(QLatin1String(QVPM_KEY_PAGE_NUMBER)),
                   unsaved = entry.value(QLatin1String(QVPM_KEY_PAGE_IS_UNSAVED));
    if (!isNumberValue(number) || !isNumberValue(unsaved)) return;
    std::lock_guard lock(lock_);
    if (force || !unsaved.toBool()) pageImageInfos_.remove(number.toULongLong());
}

QVariantMap QVPMPdfFile::copyImageInfoDic(const QVariantMap* entry, int loadType) {
    if (!entry || loadImage(entry, loadType) != 0) return {};
    std::lock_guard lock(lock_);
    return pageImageInfos_.value(pageNumberOfEntry(*entry));
}

QVariantMap QVPMPdfFile::copyImageInfoDic(int loadType) {
    const QVariantMap first = pageEntryAtIndex(0);
    return first.isEmpty() ? QVariantMap{} : copyImageInfoDic(&first, loadType);
}

QVariantMap QVPMPdfFile::copyImageInfoDicForPreview(const QVariantMap& entry) {
    removeCachedImageInfo(entry, true);
    const QVariantMap copy = copyImageInfoDic(&entry, kLoadPreview);
    if (!copy.isEmpty()) removeCachedImageInfo(entry, true);
    return copy;
}

QVariantMap QVPMPdfFile::copyImageInfoDicForPreview() {
    const QVariantMap first = pageEntryAtIndex(0);
    return first.isEmpty() ? QVariantMap{} : copyImageInfoDicForPreview(first);
}

QSizeF QVPMPdfFile::pageSize(const QVariantMap& entry, int unit) {
    QSizeF size(0, 0);
    const QVariantMap info = copyImageInfoDic(&entry, kLoadInformation);
    if (!info.isEmpty()) getPageSize(info, unit, &size);
    return size;
}

QSizeF QVPMPdfFile::pageSize(int unit) {
    const QVariantMap first = pageEntryAtIndex(0);
    return first.isEmpty() ? QSizeF(0, 0) : pageSize(first, unit);
}

QImage QVPMPdfFile::newThumbnailImage(int side, const QVariantMap* entry, bool withMultiPageIcon) {
    std::lock_guard lock(lock_);
    if (!entry || side <= 0 || !pdfDocRef()) return {};
    qvpmLog(kLogInfo, QStringLiteral("newThumbnailImage:pageIndex:withMultiPageIcon: start!"));
    QImage thumbnail;
    const QVariant number = entry->value(QLatin1String(QVPM_KEY_PAGE_NUMBER));
    if (isNumberValue(number)) {
        QImage page;
        bool mark = withMultiPageIcon;
        if (number.toULongLong() > pageCount_) {
            page = copyImageInfoDicForPreview(*entry)
                       .value(QLatin1String(QVPM_KEY_IMAGE_OBJECT))
                       .value<QImage>();
            mark = false;
        } else {
            // A raster of the page at the resolution that makes its long side the thumbnail's side.
            QVariantMap info;
            if (parsePdfPage(doc_, int(number.toULongLong() - 1), &info)) {
                const double w = info.value(QLatin1String(QVPM_KEY_IMAGE_PIXEL_WIDTH)).toDouble();
                const double h = info.value(QLatin1String(QVPM_KEY_IMAGE_PIXEL_HEIGHT)).toDouble();
                const double dpi = info.value(QLatin1String(QVPM_KEY_IMAGE_DPI_WIDTH)).toDouble();
                const double scale = w > 0 && h > 0 ? double(side) / std::max(w, h) : 0;
                // The renderer takes 73 dpi and more.
                const int res = std::max(73, int(std::ceil(dpi * scale)));
                QVariantMap at = info;
                at.insert(QLatin1String(QVPM_KEY_IMAGE_DPI_WIDTH), res);
                at.insert(QLatin1String(QVPM_KEY_IMAGE_DPI_HEIGHT), res);
                page = render(int(number.toULongLong() - 1), at);
            }
        }
        if (!page.isNull()) {
            thumbnail = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
            thumbnail.fill(Qt::transparent);
            QPainter painter(&thumbnail);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF fit =
                QVPMFileController::scaleImageSize(page.size(), QRectF(0, 0, side, side), 0, false);
            painter.fillRect(fit, Qt::white);
            painter.drawImage(fit, page);
            if (mark) {
                // Two stacked sheets in the lower right corner: a document of several pages.
                const QRectF corner(side - 32.0 * side / 84, side - 32.0 * side / 84, 32.0 * side / 84,
                                    32.0 * side / 84);
                painter.setPen(QPen(QColor(80, 80, 80), 1));
                painter.setBrush(QColor(235, 235, 235));
                painter.drawRect(corner.adjusted(8, 4, -2, -8));
                painter.drawRect(corner.adjusted(4, 8, -6, -4));
            }
        }
    }
    qvpmLog(kLogInfo, QStringLiteral("newThumbnailImage:pageIndex:withMultiPageIcon: end!"));
    releasePdfDocRef();
    return thumbnail;
}

QImage QVPMPdfFile::newThumbnailImage(int side) {
    if (fileUrl().isEmpty() || pageEntryCount() == 0) return {};
    const QVariantMap first = pageEntryAtIndex(0);
    return newThumbnailImage(side, &first, isMultiImage());
}

} // namespace qv::pageviewer
