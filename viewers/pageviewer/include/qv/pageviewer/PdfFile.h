#pragma once

// One PDF file as the page viewer works on it: its pages as page entries numbered for the life of
// the object, the document's creator, producer, keywords and version, the support checks of the
// file and of a page, the one-level undo of a page merge, the page image cache with the pages
// rendered as rasters, and the thumbnails of the file list and the page list.

#include "qv/pageviewer/FileModel.h"

#include <QSizeF>
#include <QStringList>

#include <vector>

struct QvPDFDocument;

namespace qv::pageviewer {

// Keys of a page entry.
inline constexpr const char* QVPM_KEY_PAGE_NUMBER = "QVPM_KEY_PAGE_NUMBER";
inline constexpr const char* QVPM_KEY_PAGE_IS_UNSAVED = "QVPM_KEY_PAGE_IS_UNSAVED";
inline constexpr const char* QVPM_KEY_PAGE_THUMNAIL_IMAGE = "QVPM_KEY_PAGE_THUMNAIL_IMAGE";
inline constexpr const char* QVPM_KEY_PAGE_TEMP_FILE = "QVPM_KEY_PAGE_TEMP_FILE";
inline constexpr const char* QVPM_KEY_PAGE_TEMP_FILE_UPD_DATE = "QVPM_KEY_PAGE_TEMP_FILE_UPD_DATE";
inline constexpr const char* QVPM_KEY_PAGE_TEMP_FILE_NUMBER = "QVPM_KEY_PAGE_TEMP_FILE_NUMBER";
inline constexpr const char* QVPM_KEY_PAGE_IS_SUPPORT = "QVPM_KEY_PAGE_IS_SUPPORT";

// Load types of a page.
enum QVPMLoadType : int { kLoadFullImage = 1, kLoadPreview = 2, kLoadInformation = 3 };

// Error codes of the PDF document.
enum QVPMPdfError : int {
    kErrPdfEncrypted = -5009,
    kErrPdfVersion = -5010,
    kErrResolution = -5004,
    kErrImageInfo = -1003,
    kErrTooLarge = -5002
};

class QVPMPdfFile;
using QVPMPdfFileRef = std::shared_ptr<QVPMPdfFile>;

class QVPMPdfFile : public QVPMFile {
public:
    // Null unless the file is a PDF that opens and has pages.
    static QVPMPdfFileRef initWithUrl(const QString& path);
    ~QVPMPdfFile() override;

    // The open document, opened on demand (null when it cannot be); closed again by thumbnails.
    QvPDFDocument* pdfDocRef();
    void releasePdfDocRef();
    void releaseResources() { releasePdfDocRef(); }

    // Page entries.
    uint64_t pageCount() const;
    uint64_t pageEntryCount() const;
    QList<QVariantMap> pageEntrys();
    void insertPageEntry(const QVariantMap& entry, uint64_t index);
    void removePageEntry(const QVariantMap& entry);
    void replacePageEntry(const QVariantMap& old, const QVariantMap& replacement);
    QVariantMap pageEntryAtIndex(uint64_t index) const;
    static constexpr int64_t kNotFound = INT64_MAX;
    int64_t indexOfPageEntry(const QVariantMap& entry) const;
    bool isMultiImage() override;
    bool hasUnSavedPages() const;
    QStringList allFilePaths() const;
    int checkFileStatus() const { return 0; }
    QString version();
    static QVariantMap newPageEntry(uint64_t pageNumber, bool unsaved, const QImage& thumbnail,
                                    const QString& tmpFile, const QDateTime& tmpFileDate,
                                    const QVariant& tmpFileNumber, bool supported);
    QList<QVariantMap> newPageEntrys();
    void incrementPageIndex();
    uint64_t maxPageIndex() const;

    // Document information.
    QString contentCreator() override;
    QString producer();
    std::optional<QStringList> keywords();

    bool isSupportFile(int* error) override;
    bool isSupportPage(const QVariantMap* entry, int* error);

    // Undo of the last page merge.
    std::optional<QVPMUndoPageInfo> currentUndoPageInfo() const;
    void setUndoPageInfo(std::optional<QVPMUndoPageInfo> info);
    void removeUndoPageInfo();
    std::optional<QVPMUndoPageInfo> undo();

    QString tmpSaveDir();
    QString temporaryPDFURL();

    // Page images.
    int loadImage(const QVariantMap* entry, int loadType);
    int loadImageWinAdobe(uint64_t pageNumber, int loadType);
    int loadImageFromTmpFile(const QVariantMap* entry, int loadType);
    void addPageImageInfo(uint64_t pageNumber, const QVariantMap& info);
    void removeCachedImageInfo(const QVariantMap& entry, bool force);
    QVariantMap copyImageInfoDic(const QVariantMap* entry, int loadType);
    QVariantMap copyImageInfoDic(int loadType);
    QVariantMap copyImageInfoDicForPreview(const QVariantMap& entry);
    QVariantMap copyImageInfoDicForPreview() override;
    QSizeF pageSize(const QVariantMap& entry, int unit);
    QSizeF pageSize(int unit) override;
    QImage newThumbnailImage(int side, const QVariantMap* entry, bool withMultiPageIcon);
    QImage newThumbnailImage(int side) override;

    // Page information of page `pageIndex` (from 0) of a document in the crop box.
    static bool parsePdfPage(QvPDFDocument* doc, int pageIndex, QVariantMap* result);
    static bool getInfoByDepth(int depth, QString* colorSpaceName, int* bitsPerSample, int* samplesPerPixel);
    static bool isRGB(const QVariantMap& info);
    static bool isGray(const QVariantMap& info);
    static bool isMonochrome(const QVariantMap& info);

    // A one-page object without a file, holding a merged page image under page number 1.
    static QVPMPdfFileRef initWithImageInfo(const QVariantMap& imageInfo);

    // Page merges.
    bool canBeMerged(const QVariantMap& first, const QVariantMap& second, QVariantMap* mergeMode, int* error);
    bool mergeImage(const QVariantMap& first, const QVariantMap& second, const QVariantMap& options,
                    QVariantMap* out);
    static void downgradeDpiIfMonochrome(const QVariantMap& info, QSizeF* dpi);
    bool addPageEntryByMerge(const QVariantMap& first, const QVariantMap& second, const QVariantMap& options,
                             int* error);
    bool replacePageEntryByMerge(const QVariantMap& first, const QVariantMap& second,
                                 const QVariantMap& options, int* error);
    // Merges the first pages of this file and another into a new one-page PDF at `saveUrl`.
    QString newFileUrlByMergeWith(QVPMPdfFile* other, const QVariantMap& options, const QString& saveUrl,
                                  int* error);
    // Writes the cached page images of the numbers as an image-only PDF; `url` holds what was written.
    bool writePageToURL(QString* url, const QList<uint64_t>& pageNumbers, const QVariantMap& documentInfo,
                        int* error);

    // Saving the edited file: the source's kept pages with their text, the merged pages inserted at
    // their places in the list. The path written, or empty with `error` set.
    QString saveToURL(const QString& url, int* error);
    int fixErrorPDFPage(const QString& savedPath);
    QString contentFileUrlBySaveToURL(const QString& saveUrl, int* error);
    QString contentFileUrlByMergeWith(QVPMFile* other, const QVariantMap& options, const QString& saveUrl,
                                      int* error);

private:
    explicit QVPMPdfFile(const QString& path);
    // The new content of a save (or, with `mergeWith`, of a merge) in the content's temporary folder.
    QVHContentInfoRef saveTemporarily(QVPMPdfFile* mergeWith, const QVariantMap& options,
                                      const QString& fileName, int* error);
    QImage render(int pageIndex, const QVariantMap& info);

    mutable std::recursive_mutex lock_;
    QvPDFDocument* doc_ = nullptr;
    std::optional<QList<QVariantMap>> pageEntrys_;
    QMap<uint64_t, QVariantMap> pageImageInfos_;
    uint64_t pageCount_ = 0;
    uint64_t maxPageIndex_ = 0;
    QString tmpSaveDir_;
    std::optional<QVPMUndoPageInfo> undoPageInfo_;
};

} // namespace qv::pageviewer
