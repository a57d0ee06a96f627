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

#include <QList>
#include <QMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace qv::pageviewer {

class QVPMFile;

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

    // ---- Listing, document objects and the transactions that write files (FileController.cpp) ----

    // A listing: kind 0 gives the JPEG entries, kind 1 the PDF entries.
    using Listing = QMap<int, QList<QVariantMap>>;
    // The documents at the paths, or the documents directly inside a folder; none when the kinds
    // name neither kind (or the folder is not one). Both kinds are listed whatever was asked for.
    static std::optional<Listing> newFilePaths(const QStringList& paths, const QList<int>& kinds);
    static std::optional<Listing> newFileEntrys(const QString& folder, const QList<int>& kinds);
    // The JPEG or PDF document of a file entry.
    static std::shared_ptr<QVPMFile> newQVPMFILE(const QVariantMap& entry);
    // The complete entry of a file: with its thumbnail when supported, else flagged unsupported.
    static std::optional<QVariantMap> newFileEntryByUrl(const QString& path);

    // Merges two documents straight into `saveUrl` (the options' swap is resolved in place).
    static std::optional<QVariantMap> newFileEntryByMerge(QVPMFile* first, QVPMFile* second,
                                                          QVariantMap* options, const QString& saveUrl,
                                                          int* error);
    static std::optional<QVariantMap> newFileEntryBySave(QVPMFile* document, const QString& saveUrl,
                                                         int* error);
    // The transactions of the user's own files: the result is made in a hidden staging folder beside
    // the destination, an existing destination is set aside as a hard link there, the sources of a
    // merge go to the Trash, and any failure puts every file back as it was.
    static std::optional<QVariantMap> newFileEntryByMerge(QVPMFile* first, QVPMFile* second,
                                                          const QVariantMap& options, const QString& saveUrl,
                                                          bool isReplace, int* error);
    static std::optional<QVariantMap> newFileEntryBySave(QVPMFile* document, const QString& saveUrl,
                                                         bool isReplace, int* error);
    static bool moveFile(const QString& source, const QString& destination, bool isReplace,
                         const QStringList& pathsMoveToTrash, int* error);
    // The question asked before an existing destination is replaced; true for Replace. Tests replace it.
    using ReplaceQuestion = std::function<bool(const QString& destination)>;
    static void setReplaceQuestion(ReplaceQuestion question);

    // The contents handed over by the home application save themselves as new contents.
    static std::optional<QVariantMap> fileEntryBySave(QVPMFile* document, const QString& saveUrl, int* error);
    static std::optional<QVariantMap> fileEntryByMerge(QVPMFile* first, QVPMFile* second,
                                                       const QVariantMap& options, const QString& saveUrl,
                                                       int* error);
    static std::optional<QVariantMap> fileEntryByContentFileURL(const QString& contentFile);

    // Whether the document's file is still the one listed (size, modification time and file number).
    static bool isUnchangedOnDisk(const QVPMFile& document);

    static constexpr int64_t kMaxFileBytes = 1073741824;
    static constexpr double kMaxLongSide = 453, kMaxShortSide = 314, kMaxSizeDifference = 16;
    static constexpr double kMaxMergedSum = 610, kMaxMergedOther = 566;
    static constexpr int kMaxKeywordLength = 512;
    static constexpr unsigned kPreviewDpi = 200;
};

} // namespace qv::pageviewer
