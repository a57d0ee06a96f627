/*
 * Decides which files the viewer accepts, whether two pages can be merged and how, and where
 * results may be saved. The functions keep no state: they take values or property maps and answer
 * with a bool, a new value or an error code. canBeMerged() ties the merge rules together, running
 * the creator and page size checks, then judgeMergeMode() for the layout, then
 * isAllowableSizeAfterMerge() on the turned pages. Further helpers work out resolution, pixels,
 * device tag and keywords, reduce image information for previews, and check or clean paths on
 * disk.
 */
#include "qv/pageviewer/FileRules.h"

#include "qv/pageviewer/ImageInfo.h"
#include "qv/pageviewer/ViewerServices.h"

#include <QVHExchangeData/QVHContentInfo.h>
#include <qv/fs/Fs.h>

#include <QFileInfo>
#include <QImage>

#include <unistd.h>

#include <cmath>

namespace qv::pageviewer {
namespace {

QVariant valueOf(const QVariantMap& m, const char* key) {
    return m.value(QLatin1String(key));
}

bool sizeWithin(const QVariant& bytes, int64_t limit) {
    if (!isNumberValue(bytes)) return false;
    const double b = bytes.toDouble();
    return b >= 1 && b <= double(limit);
}

void fail(int* error, int code) {
    if (error) *error = code;
}

// A page size in whole millimetres, long side first.
std::pair<double, double> cutSides(QSizeF mm) {
    // Sorting the sides makes the result independent of orientation, and fractions are cut, not
    // rounded: 210.9 x 297.3 gives (297, 210).
    return {std::trunc(std::max(mm.width(), mm.height())), std::trunc(std::min(mm.width(), mm.height()))};
}

} // namespace

QStringList QVPMFileController::supportUTIs(int kind) {
    if (kind == kKindJpeg)
        return {QStringLiteral("public.jpeg"), QStringLiteral("public.jpeg-2000"),
                QLatin1String(QVHFileInfo::UTI_JpegCollection)};
    if (kind == kKindPdf) return {QStringLiteral("com.adobe.pdf")};
    // An unknown kind gets an empty list, so a contains() test on it simply fails.
    return {};
}

bool QVPMFileController::checkJpgFileSize(const QVariant& bytes) {
    return sizeWithin(bytes, kMaxFileBytes);
}

bool QVPMFileController::checkPdfFileSize(const QVariant& bytes) {
    // Systems older than 10.5 had half the limit; this system is above every such version.
    return sizeWithin(bytes, isMacOSXVersionAbove(0x1050) ? kMaxFileBytes : kMaxFileBytes / 2);
}

// The match is case-sensitive and may sit anywhere in the text. A null creator fails silently,
// while an empty but non-null one fails with a warning.
bool QVPMFileController::checkContentCreator(const QString& creator) {
    if (creator.contains(QLatin1String("Quvindra"))) return true;
    if (!creator.isNull())
        qvpmLog(kLogWarning, QStringLiteral("[checkContentCreator]is not from quvindra:[%1]").arg(creator));
    return false;
}

bool QVPMFileController::checkResolution(const QVariantMap& info) {
    const QVariant w = valueOf(info, QVPM_KEY_IMAGE_DPI_WIDTH), h = valueOf(info, QVPM_KEY_IMAGE_DPI_HEIGHT),
                   depth = valueOf(info, QVPM_KEY_IMAGE_DEPTH);
    if (!isNumberValue(w) || !isNumberValue(h) || !isNumberValue(depth)) {
        qvpmLog(kLogWarning, QStringLiteral("[checkResolution]no image info!"));
        return false;
    }
    // Resolutions are cut to whole numbers before the comparison, so 610.9 passes as 610 while 0.5
    // becomes 0 and fails.
    const long x = long(w.toDouble()), y = long(h.toDouble());
    qvpmLog(kLogInfo, QString::asprintf("checkResolution[%ld %ld]", x, y));
    const long d = depth.toLongLong();
    if (d <= 0) {
        qvpmLog(kLogWarning, QString::asprintf("[checkResolution]doesn't support:[%ld %ld]", x, y));
        return false;
    }
    // One-bit images may have about twice the resolution of deeper ones; both axes must stay
    // within the limit.
    const long limit = d == 1 ? 1210 : 610;
    return x >= 1 && x <= limit && y >= 1 && y <= limit;
}

// The sides are not sorted here, so callers pass the longer one first, as cutSides() delivers
// them. A zero side is refused, which also stops documents that report no page size.
bool QVPMFileController::checkPageSize(double longSide, double shortSide) {
    if (longSide > 0 && longSide <= kMaxLongSide && shortSide > 0 && shortSide <= kMaxShortSide) return true;
    qvpmLog(kLogWarning, QString::asprintf("[checkPageSize]more than maxsize:[%f %f]", longSide, shortSide));
    return false;
}

// The first failing check decides the error code, so the order of the checks is visible to
// callers. An unsupported page returns false without touching error. mergeMode is written only
// after the size comparison passes, and it stays filled even if the merged size is then refused.
bool QVPMFileController::canBeMerged(const MergeCandidate& first, const MergeCandidate& second,
                                     QVariantMap* mergeMode, int* error) {
    if (!first.supported || !second.supported) return false;
    if (first.documentClass != second.documentClass) {
        fail(error, kErrDifferentKinds);
        return false;
    }
    // The two answers only have to agree: two files from other creators pass this check, and just
    // a mixed pair is refused.
    if (checkContentCreator(first.contentCreator) != checkContentCreator(second.contentCreator)) {
        qvpmLog(kLogWarning,
                QStringLiteral("Check Error:exists the file which is not from quvIndra![%1 + %2]")
                    .arg(first.contentCreator, second.contentCreator));
        fail(error, kErrNotOurs);
        return false;
    }
    const auto [long1, short1] = cutSides(first.pageSizeMm);
    const auto [long2, short2] = cutSides(second.pageSizeMm);
    if (!checkPageSize(long1, short1) || !checkPageSize(long2, short2)) {
        fail(error, kErrPageSize);
        return false;
    }
    // Compares the cut sides, so a portrait and a landscape page of the same format count as
    // equal, and 297.9 against 297.0 is no difference.
    if (std::abs(long1 - long2) > kMaxSizeDifference || std::abs(short1 - short2) > kMaxSizeDifference) {
        qvpmLog(kLogWarning, QStringLiteral("the size of page1 is not as same as page2"));
        fail(error, kErrSizeDiffers);
        return false;
    }
    // The layout is needed below even when the caller does not want it, hence the local map.
    QVariantMap local;
    QVariantMap* mode = mergeMode ? mergeMode : &local;
    judgeMergeMode(first.pageSizeMm, second.pageSizeMm, mode);
    const auto turned = [](QSizeF s, const QVariant& degrees) {
        return degrees.toInt() == -90 ? s.transposed() : s;
    };
    // The uncut sizes go into the final check, so fractions of a millimetre count towards the
    // merged sum although they were ignored above.
    const QSizeF a = turned(first.pageSizeMm, valueOf(*mode, QVPM_KEY_ROTATE_DEGREE_IMAGE1));
    const QSizeF b = turned(second.pageSizeMm, valueOf(*mode, QVPM_KEY_ROTATE_DEGREE_IMAGE2));
    if (isAllowableSizeAfterMerge(a, b, valueOf(*mode, QVPM_KEY_MERGE_MODE_POSITION).toInt())) return true;
    fail(error, kErrPageSize);
    return false;
}

// The first page is never turned and sets the layout: portrait puts the pages side by side
// (position 0), landscape or square stacks them (position 1). The second page is turned by -90
// when its orientation is opposite. With 210 x 297 and 297 x 210 the position is 0 and the second
// page turns, giving a total width of 420. A square second page stays as it is.
void QVPMFileController::judgeMergeMode(QSizeF first, QSizeF second, QVariantMap* mode) {
    if (!mode) return;
    int position = 0, rotate2 = 0;
    if (first.height() > first.width()) {
        position = 0;
        rotate2 = second.width() > second.height() ? -90 : 0;
    } else {
        position = 1;
        rotate2 = second.height() > second.width() ? -90 : 0;
    }
    mode->insert(QLatin1String(QVPM_KEY_MERGE_MODE_SIDE), 0);
    mode->insert(QLatin1String(QVPM_KEY_MERGE_MODE_POSITION), position);
    mode->insert(QLatin1String(QVPM_KEY_ROTATE_DEGREE_IMAGE1), 0);
    mode->insert(QLatin1String(QVPM_KEY_ROTATE_DEGREE_IMAGE2), rotate2);
}

// Expects sizes already turned as the merge mode says. The sides that add up, heights for position
// 1 and widths otherwise, share one limit; the other side of each page is checked by itself.
bool QVPMFileController::isAllowableSizeAfterMerge(QSizeF first, QSizeF second, int position) {
    if (position == 1)
        return first.height() + second.height() <= kMaxMergedSum && first.width() <= kMaxMergedOther &&
               second.width() <= kMaxMergedOther;
    return first.width() + second.width() <= kMaxMergedSum && first.height() <= kMaxMergedOther &&
           second.height() <= kMaxMergedOther;
}

// Each axis takes the higher resolution of the two pages, cut to a whole number and capped: 300
// and 600.7 with a limit of 600 give 600.
QSizeF QVPMFileController::dpiAfterMerged(QSizeF first, QSizeF second, unsigned limit) {
    const auto pick = [limit](double a, double b) {
        return std::min(std::trunc(std::max(a, b)), double(limit));
    };
    return {pick(first.width(), second.width()), pick(first.height(), second.height())};
}

// Rounds up so that no partial pixel is lost: 1001 pixels going from 600 to 150 dpi make 250.25,
// hence 251. A current resolution of 0 returns the count unchanged, which avoids a division by
// zero.
unsigned QVPMFileController::pixelAfterDpiChanged(unsigned pixels, unsigned currentDpi, unsigned toDpi) {
    if (currentDpi == toDpi || currentDpi == 0) return pixels;
    return unsigned(std::ceil(double(toDpi) / double(currentDpi) * double(pixels)));
}

QSizeF QVPMFileController::sizeRotated(QSizeF size, int degrees) {
    // The sign does not matter for swapping sides. Angles are not reduced to one turn, so only 90
    // and 270 swap.
    const int a = std::abs(degrees);
    return a == 90 || a == 270 ? size.transposed() : size;
}

QRectF QVPMFileController::scaleImageSize(QSizeF image, QRectF rect, int /*alignment*/, bool zoomIn) {
    // Sides of zero or less become 1, which keeps the divisions for the scale below defined.
    const auto atLeastOne = [](double v) { return v <= 0 ? 1.0 : v; };
    const double iw = atLeastOne(image.width()), ih = atLeastOne(image.height());
    const double rw = atLeastOne(rect.width()), rh = atLeastOne(rect.height());
    QRectF out;
    if (zoomIn) {
        out = QRectF(0, 0, iw, ih);
    } else {
        // The smaller ratio keeps the whole image inside the rectangle, and the spare room is
        // split evenly. A 200 x 100 image in a 50 x 50 rectangle at the origin scales by 0.25 to
        // 50 x 25 with its top at 12.5; the rounding below widens that to top 12 and height 26.
        const double scale = std::min(rw / iw, rh / ih);
        const double w = iw * scale, h = ih * scale;
        out = QRectF(rect.x() + (rw - w) / 2.0, rect.y() + (rh - h) / 2.0, w, h);
    }
    // The smallest rectangle of whole points holding the result.
    const double left = std::floor(out.left()), top = std::floor(out.top());
    return QRectF(left, top, std::ceil(out.right()) - left, std::ceil(out.bottom()) - top);
}

void QVPMFileController::addImageInfo(QSizeF dpi, QSizeF pixels, int16_t depth, const QString& colorModel,
                                      const QVariant& imageObject, QVariantMap* into) {
    if (!into) return;
    // Resolution and pixel sizes lose their fractions on the way to whole numbers.
    into->insert(QLatin1String(QVPM_KEY_IMAGE_DPI_WIDTH), qint64(dpi.width()));
    into->insert(QLatin1String(QVPM_KEY_IMAGE_DPI_HEIGHT), qint64(dpi.height()));
    into->insert(QLatin1String(QVPM_KEY_IMAGE_PIXEL_WIDTH), qint64(pixels.width()));
    into->insert(QLatin1String(QVPM_KEY_IMAGE_PIXEL_HEIGHT), qint64(pixels.height()));
    into->insert(QLatin1String(QVPM_KEY_IMAGE_DEPTH), qint64(depth));
    // A null colour model or invalid image object adds no key, but it does not remove one that the
    // map already holds.
    if (!colorModel.isNull()) into->insert(QLatin1String(QVPM_KEY_IMAGE_COLOR_MODEL), colorModel);
    if (imageObject.isValid()) into->insert(QLatin1String(QVPM_KEY_IMAGE_OBJECT), imageObject);
}

void QVPMFileController::addImageInfo(QSizeF dpi, QSizeF pixels, int16_t depth, const QString& colorModel,
                                      const QVariant& imageObject, const QString& colorSpaceName,
                                      int16_t bitsPerComponent, int16_t samplesPerPixel, QVariantMap* into) {
    if (!into) return;
    addImageInfo(dpi, pixels, depth, colorModel, imageObject, into);
    if (!colorSpaceName.isNull())
        into->insert(QLatin1String(QVPM_KEY_IMAGE_COLOR_SPACE_NAME), colorSpaceName);
    into->insert(QLatin1String(QVPM_KEY_IMAGE_BITS_PER_COMPONENT), qint64(bitsPerComponent));
    into->insert(QLatin1String(QVPM_KEY_IMAGE_SAMPLES_PER_PIXEL), qint64(samplesPerPixel));
}

// An empty map means that there is no preview version: a number is missing, both resolutions are
// already low enough, or scaling failed.
QVariantMap QVPMFileController::newImageInfoForPreview(const QVariantMap& info) {
    const QVariant dw = valueOf(info, QVPM_KEY_IMAGE_DPI_WIDTH),
                   dh = valueOf(info, QVPM_KEY_IMAGE_DPI_HEIGHT),
                   pw = valueOf(info, QVPM_KEY_IMAGE_PIXEL_WIDTH),
                   ph = valueOf(info, QVPM_KEY_IMAGE_PIXEL_HEIGHT),
                   depth = valueOf(info, QVPM_KEY_IMAGE_DEPTH);
    if (!isNumberValue(dw) || !isNumberValue(dh) || !isNumberValue(pw) || !isNumberValue(ph) ||
        !isNumberValue(depth))
        return {};
    if (dw.toDouble() <= kPreviewDpi && dh.toDouble() <= kPreviewDpi) return {};
    // The axes are converted separately. If only one lies above the preview resolution, the other
    // is scaled up to it, so both end at the same resolution.
    const unsigned w = pixelAfterDpiChanged(unsigned(pw.toDouble()), unsigned(dw.toDouble()), kPreviewDpi);
    const unsigned h = pixelAfterDpiChanged(unsigned(ph.toDouble()), unsigned(dh.toDouble()), kPreviewDpi);
    QVariant reduced;
    const QVariant object = valueOf(info, QVPM_KEY_IMAGE_OBJECT);
    if (object.typeId() == QMetaType::QImage) {
        // Width and height already carry their own factors, so the aspect ratio is ignored to get
        // exactly the pixel counts reported below.
        const QImage image =
            object.value<QImage>().scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull()) return {};
        reduced = image;
    }
    QVariantMap out;
    // Without a QImage in the input, reduced stays invalid and the result holds only the numbers,
    // with no image object.
    addImageInfo(QSizeF(kPreviewDpi, kPreviewDpi), QSizeF(w, h), int16_t(depth.toInt()), QString(), reduced,
                 &out);
    return out;
}

QString QVPMFileController::getDeviceType(const QString& creator) {
    const qsizetype hash = creator.indexOf(u'#');
    if (creator.isNull() || hash < 0) return {};
    // The tag keeps its hash sign and runs to the end of the text: "Quvindra #Wren " gives
    // "#Wren".
    return creator.mid(hash).trimmed();
}

// Matches the whole tag, with case, and returns a tag outside the table unchanged.
QString QVPMFileController::getDeviceTypeFormated(const QString& tag) {
    static const std::pair<const char*, const char*> table[] = {
        {"#Corrie", "#CorrieM"},  {"#Corrie2", "#Corrie2M"}, {"#Corrie3", "#Corrie3M"},
        {"#Thrush", "#ThrushM"},  {"#Pipit", "#PipitM"},     {"#Wren", "#WrenM"},
        {"#Egret", "#EgretM"},    {"#Egreti", "#EgretMi"},   {"#Raven (W)", "#Raven"},
        {"#Robin (W)", "#Robin"}, {"#robin", "#Robin"},      {"#robin (W)", "#Robin"},
    };
    if (tag.isNull()) return {};
    for (const auto& [from, to] : table)
        if (tag == QLatin1String(from)) return QLatin1String(to);
    return tag;
}

// Equal tags are kept as they are. If they differ, only the first is mapped and returned: "#Wren"
// with "#Pipit" gives "#WrenM". A missing tag on either side gives a null string.
QString QVPMFileController::mergeDeviceType(const QString& firstCreator, const QString& secondCreator) {
    const QString a = getDeviceType(firstCreator), b = getDeviceType(secondCreator);
    if (a.isNull() || b.isNull()) return {};
    if (a == b) return a;
    return getDeviceTypeFormated(a);
}

QStringList QVPMFileController::mergeKeywords(const QStringList* first, const QStringList* second) {
    if (!first && !second) return {};
    QStringList joined;
    if (first) joined += *first;
    if (second) joined += *second;
    QStringList out;
    int total = 0;
    for (const QString& keyword : joined) {
        const QString trimmed = keyword.trimmed();
        // The total is raised before the test, so it already includes the current keyword. Only
        // trimmed characters count, not separators, and duplicates are kept.
        total += int(trimmed.size());
        if (trimmed.isEmpty()) continue;
        if (total < kMaxKeywordLength) {
            out << trimmed;
            continue;
        }
        // Cuts the keyword by the excess and stops. With a limit of 10, words of 6 and 7
        // characters total 13, so the second keeps 7 - 3 = 4. A word that hits the limit exactly
        // stays whole, but still ends the list.
        out << trimmed.left(trimmed.size() - (total - kMaxKeywordLength));
        break;
    }
    return out;
}

int QVPMFileController::convertSystemErrorToViewerError(int errnoValue) {
    switch (qv::fs::errorKind(errnoValue)) {
    case qv::fs::ErrorKind::NoPermission:
    case qv::fs::ErrorKind::ReadOnly:
        return kErrNotWritable;
    case qv::fs::ErrorKind::OutOfDisk:
        return kErrDiskFull;
    default:
        // Zero means that no viewer code fits this errno value, not that the operation succeeded.
        return 0;
    }
}

// Returns 0 for a usable folder. Existence is tested before write permission, so a missing folder
// is not reported as one that cannot be written.
int QVPMFileController::checkOutputFolder(const QString& path) {
    if (path.isEmpty()) return kErrParameter;
    const QFileInfo info(path);
    if (!info.exists() || !info.isDir()) return kErrFolderMissing;
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0) return kErrNotWritable;
    return 0;
}

QString QVPMFileController::checkSavedFileUrl(const QString& path, int* error) {
    if (path.isEmpty()) {
        fail(error, kErrParameter);
        return {};
    }
    const QFileInfo info(path);
    // The parent folder is checked first, so its error takes precedence over the one for an
    // existing file.
    const int folder = checkOutputFolder(info.absolutePath());
    if (folder != 0) {
        fail(error, folder);
        return {};
    }
    if (info.exists() && !info.isDir()) {
        fail(error, kErrFileExists);
        return {};
    }
    return info.absoluteFilePath();
}

// False also covers an empty path or nothing to remove, and only a failed removal is logged. A
// non-zero result of removeTree() is treated as failure, and folders go with their contents.
bool QVPMFileController::cleanTempFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    if (qv::fs::removeTree(QFile::encodeName(path).toStdString())) {
        qvpmLog(kLogWarning, QStringLiteral("Clean temp file failure!"));
        return false;
    }
    return true;
}

} // namespace qv::pageviewer
