/*
 * Reads the dictionary of one stored file into a model and fetches the page pictures to show for
 * it. initWith() copies the values and builds a path getter, and both the origin check and the
 * comparison of two models ask that getter for the file on disk. The picture functions keep no
 * state and work from a plain path: a PDF written by the suite is drawn through the PDF maker,
 * another PDF is handed back as an open poppler document for renderPage(), and a JPEG goes through
 * QImageReader. Missing or unreadable input comes back as an empty optional, a null pointer or a
 * null image, so callers have to test what they get.
 */
#include "dazu/meta/QVHImageInfoModel.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/meta/QVHMetaInfoSections.h"

#include "QVDBManager/ItemKeys.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>

#include <poppler-document.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cstring>
#include <mutex>

namespace qv::dazu {

namespace K = db::ItemKey::Text;

namespace {

QString key(const char* k) {
    return QLatin1String(k);
}

// The page list of a JPEG collection's dictionary; none when absent or not a list.
std::optional<QVariantList> pageEntries(const QVariantMap& dic) {
    // The type is compared exactly, because toList() would also convert some other types, such as
    // a string list, and let a malformed entry through.
    const auto it = dic.constFind(key(K::documentsKey));
    if (it == dic.cend() || it->typeId() != QMetaType::QVariantList) return std::nullopt;
    return it->toList();
}

// Page numbers count from 0. A missing list, a page outside it and an entry that is not a map all
// give none, so callers need no range check of their own.
std::optional<QVariantMap> pageEntry(const QVariantMap& dic, int page) {
    const auto pages = pageEntries(dic);
    if (!pages || page < 0 || page >= pages->size()) return std::nullopt;
    const QVariant& entry = pages->at(page);
    if (entry.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return entry.toMap();
}

// The OCR language is stored as a string of decimal digits.
std::optional<qint64> decimalText(const QVariantMap& dic, const char* k) {
    // toLongLong() alone would also take a sign or surrounding blanks, so each character is
    // checked first: "12" gives 12, while "-5" and " 12" give none.
    const auto text = metavalues::text(dic, key(k));
    if (!text || text->isEmpty()) return std::nullopt;
    for (const QChar c : *text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    // Digits alone can still overflow: "9223372036854775808" is one above the largest qint64 and
    // gives none.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A page image of the PDF maker in a format of its own.
QImage toQImage(QvImageRef image) {
    // The result must not point into the PDF maker's memory, as renderedPage() releases the image
    // right after this call. Each raw format is therefore copied, and a JPEG is decoded into
    // memory of its own.
    size_t length = 0;
    const auto* data = static_cast<const uchar*>(QvImageGetData(image, &length));
    if (!data) return {};
    if (QvImageIsJPEG(image)) return QImage::fromData(data, int(length));
    const int w = QvImageGetWidth(image), h = QvImageGetHeight(image), bpr = QvImageGetBytesPerRow(image);
    // The rows must fit in the buffer before any of them is read. The product is formed in size_t,
    // since bytes per row times height can exceed an int.
    if (w <= 0 || h <= 0 || bpr <= 0 || size_t(bpr) * size_t(h) > length) return {};
    switch (QvImageGetBitsPerPixel(image)) {
    case 1: {
        QImage out(data, w, h, bpr, QImage::Format_Mono);
        // Bit 0 is black and bit 1 is white.
        out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        return out.copy();
    }
    case 8:
        return QImage(data, w, h, bpr, QImage::Format_Grayscale8).copy();
    case 24:
        return QImage(data, w, h, bpr, QImage::Format_RGB888).copy();
    case 32: {
        // Four bytes are read for each pixel, so a row must hold them all: 10 pixels need at least
        // 40 bytes per row.
        if (size_t(w) * 4 > size_t(bpr)) return {};
        QImage out(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y) {
            // The first byte of each four is skipped and the next three become red, green and
            // blue: pixel 2 is read from bytes 9 to 11 and written to bytes 6 to 8.
            const uchar* src = data + size_t(y) * bpr;
            uchar* dst = out.scanLine(y);
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    dst[3 * x + c] = src[4 * x + 1 + c];
        }
        return out;
    }
    default:
        return {};
    }
}

} // namespace

// Accepts a list with exactly one dictionary and returns null for anything else. Values that are
// absent stay empty optionals where the difference matters, while page count, size and the two
// status numbers fall back to 0.
std::shared_ptr<QVHImageInfoModel> QVHImageInfoModel::initWith(const QVariantList& files) {
    if (files.size() != 1 || files.front().typeId() != QMetaType::QVariantMap) return nullptr;
    std::shared_ptr<QVHImageInfoModel> model(new QVHImageInfoModel);
    const QVariantMap dic = files.front().toMap();
    model->fileData = dic;
    model->objectId = metavalues::text(dic, key(K::objectIdKey));
    model->contentId = metavalues::text(dic, key(K::contentIdKey));
    model->docType = metavalues::integer(dic, key(K::docTypeKey));
    model->fileType = metavalues::integer(dic, key(K::fileTypeKey));
    model->fileOCRLanguage = decimalText(dic, K::ocrLanguageKey);
    model->fileState = metavalues::integer(dic, key(K::processStatusKey));
    model->fileIsInTrash = metavalues::flag(dic, key(K::isInTrashKey));
    model->countPage = metavalues::integer(dic, key(K::totalPagesKey)).value_or(0);
    model->fileModifiedDate = metavalues::date(dic, key(K::fileModifiedDateKey));
    model->fileSize = metavalues::integer(dic, key(K::fileSizeKey)).value_or(0);
    model->docTypeStatus = metavalues::integer(dic, key(K::doctypeStatusKey)).value_or(0);
    model->dataSyncStatus = metavalues::integer(dic, key(K::dataSyncStatusKey)).value_or(0);
    // Built last, because it takes the content id and the collection kind from the model as filled
    // above. It keeps its own copy of the dictionary, so later changes to fileData do not reach
    // it.
    model->pathGetter = pathGetterFunc(dic, model->contentId.value_or(QString()), model->isJpegCollection());
    return model;
}

// Returns a function that finds the path of a page and remembers it. Copies of the function share
// one cache through the shared pointer, so it stays valid after the model is gone.
std::function<QString(int)> QVHImageInfoModel::pathGetterFunc(const QVariantMap& dic,
                                                              const QString& contentID, bool isCollection) {
    // The preview asks from its workers too: the cache takes a lock.
    struct Cache {
        std::mutex lock;
        QHash<int, QString> paths;
    };
    auto cache = std::make_shared<Cache>();
    return [cache, dic, contentID, isCollection](int page) -> QString {
        // Outside a collection, all pages live in one file and share slot 0. In a collection, page
        // 3 has its own slot 3.
        const int k = isCollection ? page : 0;
        // The lock is held during the lookup as well, so two workers asking for the same page do
        // not resolve it twice.
        std::lock_guard<std::mutex> guard(cache->lock);
        if (const auto it = cache->paths.constFind(k); it != cache->paths.cend()) return *it;
        if (isCollection) {
            const auto entry = pageEntry(dic, page);
            if (!entry) return QString();
            cache->paths.insert(k, getShowFilePath(*entry, contentID).value_or(QString()));
        } else if (const auto path = getShowFilePath(dic, contentID)) {
            cache->paths.insert(k, *path);
        }
        // When a single file has no path, nothing was stored and this gives an empty string; the
        // next call then looks again.
        return cache->paths.value(k);
    };
}

// Tries three sources in order: the full path, the target of the bookmark, and the bare file name.
// The name is used just when a bookmark is present but does not resolve; with neither a full path
// nor a bookmark there is no path at all.
std::optional<QString> QVHImageInfoModel::getShowFilePath(const QVariantMap& dic, const QString& contentID) {
    if (const auto full = metavalues::text(dic, key(K::fullPathKey)))
        return getTrushfilePath(*full, contentID);
    const auto bookmark = metavalues::text(dic, key(K::bookmarkPathKey));
    if (!bookmark || bookmark->isEmpty()) return std::nullopt;
    if (const auto target = getFileFromBookmark(*bookmark)) return getTrushfilePath(*target, contentID);
    return getTrushfilePathForfilename(metavalues::text(dic, key(K::fileNameKey)).value_or(QString()),
                                       contentID);
}

// The answer is kept in isQuvindraFile because finding it means examining the file. Pass isReGet
// to ask again, for instance after curPage or the file has changed. Without a path getter, or with
// a file type other than 1, 2 or 3, the answer is false.
bool QVHImageInfoModel::checkIsQuvindraFile(bool isReGet) {
    if (isQuvindraFile && !isReGet) return *isQuvindraFile;
    bool answer = false;
    if (pathGetter) {
        const QString path = pathGetter(curPage);
        if (fileType == 2 || fileType == 3) {
            answer = QVHCommon::isJpgCreatedByQuvindra(path);
        } else if (fileType == 1) {
            // The password callback gets copies and not the model itself, so it does not depend on
            // the model's lifetime. A password already known spares the lookup through
            // getScanPDFFilePsw().
            const QVariantMap data = fileData;
            const std::optional<QString> known = scanPassword;
            answer = QVHCommon::isPdfCreatedByQuvindra(path, [data, known]() -> std::optional<QString> {
                return known ? *known : getScanPDFFilePsw(data);
            });
        }
    }
    isQuvindraFile = answer;
    return answer;
}

// Gives 0 for a page that has no entry or no size.
qint64 QVHImageInfoModel::sizeWithJpegCollection(int page) const {
    const auto entry = pageEntry(fileData, page);
    if (!entry) return 0;
    return metavalues::integer(*entry, key(K::fileSizeKey)).value_or(0);
}

// Gives the distant future for a page without a date. isFileModified() compares for equality, so
// such a page counts as modified.
QDateTime QVHImageInfoModel::modifiedDateWithJpegCollection(int page) const {
    const auto entry = pageEntry(fileData, page);
    if (!entry) return metavalues::distantFuture();
    return metavalues::date(*entry, key(K::fileModifiedDateKey)).value_or(metavalues::distantFuture());
}

bool QVHImageInfoModel::isFileModified(const QString& strFilePath, qint64 oldFileSize,
                                       const QDateTime& oldFileModifiedData) {
    // A file that cannot be read is not the one on screen.
    if (strFilePath.isEmpty()) return true;
    const QFileInfo info(strFilePath);
    if (!info.exists()) return true;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) return true;
    // The dates are tested for being different, not for being newer, so a file replaced by an
    // older copy is noticed too.
    return info.size() != oldFileSize || modified != oldFileModifiedData;
}

// Tells whether what is shown from the old model is out of date. The ids, paths and states are
// compared first, and the disk is looked at only when these agree. The file at the new path is
// then measured against the size and date remembered by the old model, not against those in the
// new one.
bool QVHImageInfoModel::isChanged(const QVHImageInfoModel& old, const QVHImageInfoModel& now) {
    // For a collection both getters are asked for the page that is on screen, which is the old
    // model's. The new model's own page could point to a different file and report a change that
    // did not happen.
    const int page = old.curPage;
    const std::optional<QString> oldPath =
        old.pathGetter ? std::optional<QString>(old.pathGetter(page)) : std::nullopt;
    std::optional<QString> newPath;
    qint64 size = 0;
    std::optional<QDateTime> date;
    if (now.isJpegCollection()) {
        if (now.pathGetter) newPath = now.pathGetter(page);
        size = old.sizeWithJpegCollection(page);
        date = old.modifiedDateWithJpegCollection(page);
    } else {
        if (now.pathGetter) newPath = now.pathGetter(now.curPage);
        size = old.fileSize;
        date = old.fileModifiedDate;
    }
    if (old.contentId != now.contentId || oldPath != newPath || old.fileState != now.fileState ||
        old.docTypeStatus != now.docTypeStatus)
        return true;
    // Without a remembered date the present moment stands in, which a file already on disk is very
    // unlikely to match, so the doubt is settled as changed.
    return isFileModified(newPath.value_or(QString()), size, date.value_or(QDateTime::currentDateTime()));
}

// ---- page images -------------------------------------------------------------------------------

QVHPDFPageImage QVHGetImageModel::getPDFImage(const QString& path, bool isQuvindraFile, int pageIndex,
                                              const PasswordHandler& handler, QVHGetImageError* error,
                                              int maxSide, QSize* wholeSize) {
    // One of the two members is filled: the picture for a PDF of the suite, the open document for
    // any other.
    QVHPDFPageImage out;
    if (isQuvindraFile) {
        if (maxSide > 0)
            out.image = getQuvindraPDFImageScaled(path, pageIndex, handler, maxSide, wholeSize);
        else {
            // Without a limit the page is drawn in full and its own size is the whole size. A
            // failed drawing then reports a size of 0 by 0.
            out.image = getQuvindraPDFImage(path, pageIndex, handler);
            if (wholeSize) *wholeSize = out.image.size();
        }
    } else
        out.document = getNoQuvindraPDFImage(path, pageIndex, error);
    return out;
}

namespace {

using SuiteDocument = std::unique_ptr<QvPDFDocument, void (*)(QvPDFDocumentRef)>;

// A PDF the suite wrote, unlocked with the handler's password when it is encrypted; none when it
// cannot be opened or unlocked.
SuiteDocument openSuiteDocument(const QString& path, const QVHGetImageModel::PasswordHandler& handler) {
    // The deleter travels with the pointer, so each return below releases the document where one
    // was opened.
    SuiteDocument none(nullptr, QvPDFDocumentRelease);
    if (path.isEmpty() || QFileInfo(path).isDir()) return none;
    SuiteDocument doc(QvPDFDocumentCreateWithPath(QFile::encodeName(path).constData(), nullptr),
                      QvPDFDocumentRelease);
    if (!doc) return none;
    if (QvPDFDocumentIsEncrypted(doc.get()) && !QvPDFDocumentIsUnlocked(doc.get())) {
        // The handler is asked only for a document that is encrypted and still locked. An empty
        // answer counts as no password.
        const std::optional<QString> password = handler ? handler() : std::nullopt;
        if (!password || password->isEmpty()) return none;
        if (!QvPDFDocumentUnlockWithPassword(doc.get(), password->toUtf8().constData())) return none;
    }
    return doc;
}

QImage renderedPage(QvPDFDocumentRef doc, int pageIndex) {
    QvImageRef image = nullptr;
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    const int rc = QvSvcPDFAcquireCGImageWithQuartz2(doc, pageIndex, &image, &desc);
    QImage out;
    // The conversion has to come before the releases below, because it reads the PDF maker's own
    // buffer.
    if (rc == 0 && image) out = toQImage(image);
    // Both handles are tested and released apart from the return code, so a call that fails
    // halfway leaves nothing behind.
    if (image) QvImageRelease(image);
    if (desc) QvSvcPDFDisposeImageDescription(desc);
    if (out.width() == 0 || out.height() == 0) return {};
    return out;
}

// The page's JPEG decoded at most `maxSide` on its longer side and turned as the page shows it, when
// the page is that one JPEG: turned, it is as large as the page the PDF maker draws (`whole`).
QImage embeddedPage(QvPDFDocumentRef doc, int pageIndex, int maxSide, const QSize& whole) {
    void* data = nullptr;
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    int rotation = 0;
    const int rc = QvSvcPDFAcquireImageWithQuartz(doc, pageIndex, &data, &desc, &rotation);
    QByteArray jpeg;
    QSize stored;
    // The bytes are used as they are only when the description calls them a JPEG. They are copied
    // here because the buffer is freed a few lines below.
    if (rc == 0 && data && desc && *desc &&
        std::strncmp((*desc)->name, "Quvindra_JPEG", sizeof(*desc)->name) == 0 && (*desc)->dataSize > 0) {
        jpeg = QByteArray(static_cast<const char*>(data), (*desc)->dataSize);
        stored = QSize((*desc)->width, (*desc)->height);
    }
    if (data) QvSvcPDFFreeData(data);
    if (desc) QvSvcPDFDisposeImageDescription(desc);
    // The picture's turn on the page and the page's own turn.
    int pageTurn = 0;
    if (QvSvcPDFGetPageRotation(doc, pageIndex, &pageTurn) != 0) return {};
    // Brings the sum into 0 to 359, since % keeps the sign in C++: -90 gives -90, then 270, and
    // 270 + 180 gives 90.
    rotation = (((rotation + pageTurn) % 360) + 360) % 360;
    if (jpeg.isEmpty() || rotation % 90 != 0) return {};
    // A quarter turn swaps the sides: a 3000 by 2000 picture turned by 90 degrees covers a page of
    // 2000 by 3000.
    const QSize turned = rotation % 180 ? stored.transposed() : stored;
    // Only a picture that covers the page stands for it; one pixel either way is the rounding of the
    // page's size.
    if (std::abs(turned.width() - whole.width()) > 1 || std::abs(turned.height() - whole.height()) > 1)
        return {};
    QBuffer buffer(&jpeg);
    QImageReader reader(&buffer, "jpeg");
    const QSize size = reader.size();
    // The JPEG's own header must agree with the description, otherwise the comparison with the
    // page above was made with the wrong size.
    if (size != stored) return {};
    // The size is set before reading so that the decoder can reduce while it decodes: with a limit
    // of 1000, 4000 by 3000 becomes 1000 by 750. The later turn only swaps the sides, so the limit
    // still holds.
    if (size.width() > maxSide || size.height() > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image;
    if (!reader.read(&image) || image.isNull()) return {};
    if (rotation != 0) image = image.transformed(QTransform().rotate(rotation));
    return image;
}

} // namespace

QImage QVHGetImageModel::getQuvindraPDFImage(const QString& path, int pageIndex,
                                             const PasswordHandler& handler) {
    const SuiteDocument doc = openSuiteDocument(path, handler);
    if (!doc) return {};
    return renderedPage(doc.get(), pageIndex);
}

// Tries the embedded JPEG first, which avoids drawing the page at full size, and draws the page
// only when that fails. `wholeSize` gets the size before reduction and is left untouched on
// failure.
QImage QVHGetImageModel::getQuvindraPDFImageScaled(const QString& path, int pageIndex,
                                                   const PasswordHandler& handler, int maxSide,
                                                   QSize* wholeSize) {
    const SuiteDocument doc = openSuiteDocument(path, handler);
    if (!doc || pageIndex < 0 || pageIndex >= QvPDFDocumentGetNumberOfPages(doc.get())) return {};
    QSize whole;
    // Pages are fetched by number counting from 1, while pageIndex counts from 0.
    if (QvPDFPageRef page = QvPDFDocumentGetPage(doc.get(), pageIndex + 1)) {
        int depth = 0, hRes = 0, vRes = 0, width = 0, height = 0;
        if (QvSvcPDFGetPageSizeInfo(page, 1, &depth, &hRes, &vRes, &width, &height) == 0)
            whole = QSize(width, height);
    }
    // Without a page size there is nothing to compare the embedded picture with, so the page is
    // drawn instead.
    if (!whole.isEmpty()) {
        const QImage fromJpeg = embeddedPage(doc.get(), pageIndex, maxSide, whole);
        if (!fromJpeg.isNull()) {
            if (wholeSize) *wholeSize = whole;
            return fromJpeg;
        }
    }
    const QImage drawn = renderedPage(doc.get(), pageIndex);
    if (drawn.isNull()) return {};
    if (wholeSize) *wholeSize = drawn.size();
    if (drawn.width() <= maxSide && drawn.height() <= maxSide) return drawn;
    return drawn.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

std::shared_ptr<poppler::document> QVHGetImageModel::getNoQuvindraPDFImage(const QString& path, int pageIndex,
                                                                           QVHGetImageError* error) {
    // The error is written on failure only, so the caller must give it a starting value.
    auto fail = [error](QVHGetImageError code) -> std::shared_ptr<poppler::document> {
        if (error) *error = code;
        return nullptr;
    };
    std::shared_ptr<poppler::document> doc(openPdfDocument(QFile::encodeName(path).toStdString()));
    if (!doc) return fail(QVHGetImageError::cannotOpenOrNoPage);
    // Tested before the page range, so a protected document is reported as locked and not as
    // lacking the page.
    if (doc->is_locked()) return fail(QVHGetImageError::locked);
    if (pageIndex < 0 || pageIndex >= doc->pages()) return fail(QVHGetImageError::cannotOpenOrNoPage);
    return doc;
}

QImage QVHGetImageModel::getJPEGImage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray data = file.readAll();
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    QImage image; // the first image of the file
    if (!reader.read(&image)) return {};
    if (image.width() == 0 || image.height() == 0) return {};
    return image;
}

// Reads the picture reduced to at most `maxSide` on its longer side and never enlarges it. If the
// format does not tell its size beforehand, the picture is read unreduced and its own size is
// reported.
QImage QVHGetImageModel::getJPEGImageScaled(const QString& path, int maxSide, QSize* wholeSize) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image;
    if (!reader.read(&image) || image.width() == 0 || image.height() == 0) return {};
    if (wholeSize) *wholeSize = size.isValid() ? size : image.size();
    return image;
}

QImage QVHGetImageModel::getThumbnail(const QImage& image) {
    constexpr int kMaxWidth = 400;
    if (image.width() <= kMaxWidth) return image;
    // Widened to 64 bits so that the product cannot overflow. 1000 by 700 gives a height of 280;
    // 5000 by 3 would give 0 and is raised to 1, as an image without height would be null.
    const int height = std::max(1, int(qint64(image.height()) * kMaxWidth / image.width()));
    QImage out(kMaxWidth, height,
               image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // Source copies the pixels with their alpha instead of blending them over the fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, kMaxWidth, height), image);
    return out;
}

QImage QVHGetImageModel::renderPage(const poppler::document& document, int pageIndex, int width) {
    if (pageIndex < 0 || pageIndex >= document.pages() || width <= 0) return {};
    const std::unique_ptr<poppler::page> page(document.create_page(pageIndex));
    if (!page) return {};
    const poppler::rectf box = page->page_rect();
    if (box.width() <= 0 || box.height() <= 0) return {};
    // PDF lengths are in points, 72 to the inch: a page 595 points wide asked for at 1190 pixels
    // needs 144 dpi.
    const double dpi = 72.0 * width / box.width();
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const poppler::image picture = renderer.render_page(page.get(), dpi, dpi);
    if (!picture.is_valid() || picture.format() != poppler::image::format_argb32) return {};
    // The QImage first only borrows poppler's pixels, which go away with `picture`, so a copy is
    // returned.
    return QImage(reinterpret_cast<const uchar*>(picture.const_data()), picture.width(), picture.height(),
                  picture.bytes_per_row(), QImage::Format_ARGB32)
        .copy();
}

} // namespace qv::dazu
