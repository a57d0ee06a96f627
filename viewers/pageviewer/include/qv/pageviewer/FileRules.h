#pragma once

// The viewer's file rules: which files it accepts, the checks a document passes before it is shown
// or merged, how two pages are merged and whether the result is allowed, resolution and pixel
// arithmetic, creator device tags and keywords, and the tests of output folders and save paths.
// Errors are the viewer's negative codes.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>

namespace qv::pageviewer {

// Error codes of the viewer's error domain that these rules hand out.
enum QVViewerError : int {
    kErrParameter = -1001,
    kErrFolderMissing = -2001,
    kErrNotWritable = -2003,
    kErrFileExists = -2007,
    kErrDiskFull = -3001,
    kErrFileType = -5001,
    kErrPageSize = -5003,
    kErrDifferentKinds = -5005,
    kErrSizeDiffers = -5006,
    kErrNotOurs = -5008,
};

// Keys of the merge option dictionary.
inline constexpr const char* QVPM_KEY_MERGE_MODE_SIDE = "QVPM_KEY_MERGE_MODE_SIDE";
inline constexpr const char* QVPM_KEY_MERGE_MODE_POSITION =
    "QVPM_KEY_MERGE_MODE_POSITION"; // 0 side by side, 1 above
inline constexpr const char* QVPM_KEY_ROTATE_DEGREE_IMAGE1 = "QVPM_KEY_ROTATE_DEGREE_IMAGE1";
inline constexpr const char* QVPM_KEY_ROTATE_DEGREE_IMAGE2 = "QVPM_KEY_ROTATE_DEGREE_IMAGE2";
// Further keys of the image information dictionary.
inline constexpr const char* QVPM_KEY_IMAGE_OBJECT = "QVPM_KEY_IMAGE_OBJECT"; // a QImage
inline constexpr const char* QVPM_KEY_IMAGE_COLOR_SPACE_NAME = "QVPM_KEY_IMAGE_COLOR_SPACE_NAME";
inline constexpr const char* QVPM_KEY_IMAGE_BITS_PER_COMPONENT = "QVPM_KEY_IMAGE_BITS_PER_COMPONENT";
inline constexpr const char* QVPM_KEY_IMAGE_SAMPLES_PER_PIXEL = "QVPM_KEY_IMAGE_SAMPLES_PER_PIXEL";

// Document kinds.
enum QVPMDocumentKind : int { kKindJpeg = 0, kKindPdf = 1 };

// What the merge check needs to know of a document.
struct MergeCandidate {
    int documentClass = -1; // the document's class: JPEG file, PDF file, JPEG collection (-1 none)
    bool supported = false; // the document's own support check passed
    QString contentCreator; // its creator text
    QSizeF pageSizeMm;      // its first page's size in millimetres
};

class QVPMFileController {
public:
    static QStringList supportUTIs(int kind);

    static bool checkJpgFileSize(const QVariant& bytes);
    static bool checkPdfFileSize(const QVariant& bytes);
    static bool checkContentCreator(const QString& creator);
    static bool checkResolution(const QVariantMap& imageInfo);
    static bool checkPageSize(double longSide, double shortSide);

    // Whether the first pages of two documents merge into one page; leaves the default merge mode
    // in `mergeMode`. A document that is not supported gives false without an error.
    static bool canBeMerged(const MergeCandidate& first, const MergeCandidate& second, QVariantMap* mergeMode,
                            int* error);
    static void judgeMergeMode(QSizeF first, QSizeF second, QVariantMap* mergeMode);
    static bool isAllowableSizeAfterMerge(QSizeF first, QSizeF second, int position);

    static QSizeF dpiAfterMerged(QSizeF first, QSizeF second, unsigned limit);
    static unsigned pixelAfterDpiChanged(unsigned pixels, unsigned currentDpi, unsigned toDpi);
    static QSizeF sizeRotated(QSizeF size, int degrees);
    static QRectF scaleImageSize(QSizeF image, QRectF rect, int alignment, bool zoomInImageSize);

    static void addImageInfo(QSizeF dpi, QSizeF pixels, int16_t depth, const QString& colorModel,
                             const QVariant& imageObject, QVariantMap* into);
    static void addImageInfo(QSizeF dpi, QSizeF pixels, int16_t depth, const QString& colorModel,
                             const QVariant& imageObject, const QString& colorSpaceName,
                             int16_t bitsPerComponent, int16_t samplesPerPixel, QVariantMap* into);
    // The description of a page reduced to the 200-dpi preview resolution; empty when the page needs
    // no reduction or a value is missing.
    static QVariantMap newImageInfoForPreview(const QVariantMap& imageInfo);

    static QString getDeviceType(const QString& creator);
    static QString getDeviceTypeFormated(const QString& tag);
    static QString mergeDeviceType(const QString& firstCreator, const QString& secondCreator);
    // Joins two keyword lists, trimmed, empty ones left out, cut to 512 characters in all; a null
    // list when both are null.
    static QStringList mergeKeywords(const QStringList* first, const QStringList* second);

    // A file-system error number as the viewer's code: permission and read-only give -2003, a full
    // disk -3001, anything else 0 (the caller chooses).
    static int convertSystemErrorToViewerError(int errnoValue);
    static int checkOutputFolder(const QString& path);
    // The path to save to: its folder exists and is writable and no file is at the path.
    static QString checkSavedFileUrl(const QString& path, int* error);
    static bool cleanTempFile(const QString& path);

    static constexpr int64_t kMaxFileBytes = 1073741824;
    static constexpr double kMaxLongSide = 453, kMaxShortSide = 314, kMaxSizeDifference = 16;
    static constexpr double kMaxMergedSum = 610, kMaxMergedOther = 566;
    static constexpr int kMaxKeywordLength = 512;
    static constexpr unsigned kPreviewDpi = 200;
};

} // namespace qv::pageviewer
