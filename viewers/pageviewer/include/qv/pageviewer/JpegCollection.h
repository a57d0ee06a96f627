#pragma once

// A content whose pages are separate JPEG files, as the page viewer keeps it: the ordered page
// entries (a page's number is its identity and is never reused), the merge of two pages into a new
// one with its one-level undo, the check whether the content's files changed, thumbnails of a page
// and of the document, and the saves into a new content.

#include "qv/pageviewer/FileModel.h"
#include "qv/pageviewer/JpegFile.h"
#include "qv/pageviewer/PdfFile.h"

#include <QDateTime>
#include <QImage>

#include <mutex>
#include <optional>

namespace qv::pageviewer {

inline constexpr const char* QVPM_KEY_PAGE_REPRESENTED_FILE = "QVPM_KEY_PAGE_REPRESENTED_FILE";
inline constexpr const char* QVPM_KEY_PAGE_ContentMOID = "ContentMOID";

// Error codes of collections.
enum QVPMCollectionError : int {
    kErrCollectionArgument = -1001,
    kErrCollectionUnreadable = -1002,
    kErrPageFileSize = -2001,
    kErrNoSupportedPage = -2002,
    kErrCollectionWrite = -2005,
    kErrCollectionDiskFull = -3001,
    kErrPageModel = -5001
};

// The typed view of one page entry.
class QVPMPageEntry {
public:
    explicit QVPMPageEntry(QVariantMap entry) : representedObject(std::move(entry)) {}
    QVariantMap representedObject;

    uint64_t pageNumber() const;
    QString representedFile() const;
    bool isUnsaved() const;
    QImage thumbnail() const;
    QString pageTmpFile() const;
    QDateTime tmpFileUpdDate() const;
    std::optional<uint64_t> tmpFileNumber() const;
    bool isSupport() const;
    void setIsSupport(bool value);
    QString contentMOID() const;

    static QVariantMap newPageEntry(uint64_t pageNumber, const QString& representedFile, bool isUnsaved,
                                    const QImage& thumbnail, const QString& pageTmpFile,
                                    const QDateTime& tmpFileUpdDate, std::optional<uint64_t> tmpFileNumber,
                                    bool isSupport, const QString& contentMOID);
    // The temporary file of an unsaved page, else the saved file; empty without one.
    QString getFileURL() const;
    QVPMJpegFileRef getQVPMJpegFile() const;
    std::optional<uint64_t> getFileSize() const;
};

class QVPMCollection : public QVPMFile {
public:
    ~QVPMCollection() override;

    // The file entries of the handed-over records: 0 the JPEG documents, 1 the PDF ones; none for an
    // empty list.
    static std::optional<QMap<int, QList<QVariantMap>>>
    fileEntriesFrom(const QList<QVHContentInfoRef>& records, const QStringList& jpegTypes,
                    const QStringList& pdfTypes);

    bool isSupportFile(int* error) override;
    bool isMultiImage() override;
    uint64_t pageCount() const;
    uint64_t pageEntryCount() const;
    QList<QVariantMap> pageEntrys() const;
    std::optional<QVariantMap> pageEntryAtIndex(uint64_t index) const;
    // -1 when no entry has the page number.
    int64_t indexOfPageEntry(const QVariantMap& entry) const;
    QList<QVariantMap> pageEntriesAtIndexes(const std::vector<uint64_t>& indexes) const;
    std::vector<uint64_t> indexesOfPageEntries(const QVariantList& entries) const;
    void insertPageEntry(const QVariantMap& entry, uint64_t index);
    void removePageEntry(const QVariantMap& entry);
    void replacePageEntry(const QVariantMap& old, const QVariantMap& with);
    bool hasUnSavedPages() const;
    QStringList allFilePaths() const;

    virtual bool isSupportPage(const QVariantMap& entry, int* error);
    virtual bool canBeMerged(const QVariantMap& first, const QVariantMap& second, QVariantMap* mergeMode,
                             int* error) = 0;
    virtual bool addPageEntryByMerge(const QVariantMap& first, const QVariantMap& second,
                                     const QVariantMap& options, int* error) = 0;
    bool replacePageEntryByMerge(const QVariantMap& first, const QVariantMap& second,
                                 const QVariantMap& options, int* error);

    std::optional<QVPMUndoPageInfo> undoPageInfo() const;
    void setUndoPageInfo(std::optional<QVPMUndoPageInfo> info);
    void removeUndoPageInfo() { setUndoPageInfo(std::nullopt); }
    std::optional<QVPMUndoPageInfo> undo();

    // 0 unchanged, 2 a page file gone, 1 a page file changed.
    int checkFileStatus() const;

    uint64_t incrementPageIndex();
    uint64_t maxPageIndex() const;
    // folder + "<number>.<ext>".
    static QString tmpSaveFileURL(uint64_t number, const QString& folder, const QString& pathExt);

protected:
    explicit QVPMCollection(const QVHContentInfoRef& content);
    void initPageEntries();

    mutable std::recursive_mutex monitor_;
    mutable std::mutex undoQueue_;
    QList<QVariantMap> pageEntries_;
    uint64_t pageCount_ = 0;
    uint64_t maxPageIndex_ = 0;
    std::optional<QVPMUndoPageInfo> undoPageInfo_;
    QVHContentInfoRef contentInfo_;
};

class QVPMJpegCollection;
using QVPMJpegCollectionRef = std::shared_ptr<QVPMJpegCollection>;

class QVPMJpegCollection : public QVPMCollection {
public:
    // Null without a content file or when the record's "content.plist" is not there.
    static QVPMJpegCollectionRef initWith(const QVHContentInfoRef& content);

    bool isSupportPage(const QVariantMap& entry, int* error) override;
    QImage newThumbnailImage(int size) override;
    QImage newThumbnailImage(int size, const QVariantMap& entry, bool withMultiPageIcon);
    QVariantMap copyImageInfoDicForPreview() override;
    QVariantMap copyImageInfoDicForPreview(const QVariantMap& entry);
    QVariantMap loadImage(const QVariantMap& entry, int loadType);
    QVPMJpegFileRef first() const;
    QString contentCreator() override;
    QSizeF pageSize(int unit) override;
    bool canBeMerged(const QVariantMap& first, const QVariantMap& second, QVariantMap* mergeMode,
                     int* error) override;
    bool addPageEntryByMerge(const QVariantMap& first, const QVariantMap& second, const QVariantMap& options,
                             int* error) override;

    // Saves the pages as a new content named after the target; the new record file's path.
    QString contentFileUrlBySaveToURL(const QString& saveUrl, int* error);
    // A new one-page content of this collection's first page merged with the other's.
    QString contentFileUrlByMergeWith(QVPMFile* other, const QVariantMap& options, const QString& saveUrl,
                                      int* error);

    // Where the multi-page icon is drawn, in the thumbnail's coordinates (origin top left).
    static QRect multiPageIconRect(int size) { return QRect(52, size - 32, 32, 32); }

private:
    explicit QVPMJpegCollection(const QVHContentInfoRef& content) : QVPMCollection(content) {}
    QVHContentInfoRef saveTemporarily(QVHSaveType saveType, const QString& fileName, int* error);
    QVHContentInfoRef saveTemporarilyByMerge(QVPMJpegCollection* other, const QVariantMap& options,
                                             QVHSaveType saveType, const QString& fileName, int* error);
};

} // namespace qv::pageviewer
