#pragma once

// Page collections: the editable list of pages that a viewer or editor keeps for one handed-out
// content, and the JPEG collection that saves itself as a new result content.

#include "QVHExchangeData/QVHContentInfo.h"

#include <QImage>

#include <functional>
#include <set>

class QVHPageEntry;
using QVHPageEntryRef = std::shared_ptr<QVHPageEntry>;

class QVH_EXPORT QVHPageEntry {
public:
    enum class ChangeFlag : int { unchanged = 0, added = 1, modified = 2, removed = 3 };
    enum class LoadImageStatus : quint8 { initStatus = 0, loading = 1, success = 2, failure = 3 };

    QVHPageEntry(qint64 pageNumber, QVHFileInfoRef represented, ChangeFlag changeFlag, QImage thumbnail,
                 bool isSupport);
    virtual ~QVHPageEntry();
    static QVHPageEntryRef make(qint64 pageNumber, QVHFileInfoRef represented, ChangeFlag changeFlag,
                                QImage thumbnail = QImage(), bool isSupport = true);

    virtual qint64 pageNumber() const { return pageNumber_; }
    virtual void setPageNumber(qint64 value) { pageNumber_ = value; }
    virtual const QVHFileInfoRef& representedOld() const { return representedOld_; }
    virtual void setRepresentedOld(QVHFileInfoRef value) { representedOld_ = std::move(value); }
    virtual const QVHFileInfoRef& representedNew() const { return representedNew_; }
    virtual void setRepresentedNew(QVHFileInfoRef value) { representedNew_ = std::move(value); }
    virtual ChangeFlag changeFlag() const { return changeFlag_; }
    virtual void setChangeFlag(ChangeFlag value) { changeFlag_ = value; }
    virtual bool hasChanges() const { return changeFlag() != ChangeFlag::unchanged; }
    virtual const QImage& thumbnail() const { return thumbnail_; }
    virtual void setThumbnail(QImage value) { thumbnail_ = std::move(value); }
    virtual bool isSupport() const { return isSupport_; }
    virtual void setIsSupport(bool value) { isSupport_ = value; }
    virtual QVHFileInfoRef currentRepresented() const {
        return representedNew() ? representedNew() : representedOld();
    }
    virtual LoadImageStatus loadImageStatus() const { return loadImageStatus_; }
    virtual void setLoadImageStatus(LoadImageStatus value) { loadImageStatus_ = value; }

    QUrl getFileURL() const;
    // folder + "<pageNumber>.<pathExt>"; nothing is created.
    static QUrl tmpSaveFileURL(qint64 pageNumber, const QUrl& folder, const QString& pathExt);

    // Size of the current file; absent for a folder, a missing file or a failed read.
    std::optional<quint64> getFileSize() const;
    // True when the volume holding `path` has at least `lessThan` bytes free. Throws fileManager
    // when the volume cannot be asked.
    static bool checkDiskFreeSize(const QString& path, quint64 lessThan);

    // Free bytes of the volume holding a path: nullopt with *errnoOut set when it cannot be asked,
    // nullopt with 0 when the volume reports no free size. Tests install their own.
    using FreeSpaceQuery = std::function<std::optional<quint64>(const QString& path, int* errnoOut)>;
    static void setFreeSpaceQuery(FreeSpaceQuery query); // empty: statvfs
    static std::optional<quint64> systemFreeSpace(const QString& path, int* errnoOut);

private:
    qint64 pageNumber_;
    QVHFileInfoRef representedOld_;
    QVHFileInfoRef representedNew_;
    ChangeFlag changeFlag_;
    QImage thumbnail_;
    bool isSupport_;
    LoadImageStatus loadImageStatus_ = LoadImageStatus::initStatus;
};

struct QVH_EXPORT QVHPageNumberGenerator {
    qint64 _maxValue = 0;
    qint64 next() { return ++_maxValue; }
};

struct QVH_EXPORT QVHSaveOptions {
    qint64 rawValue = 0;

    static constexpr qint64 contentInfo = 1;
    static constexpr qint64 files = 2;
    static constexpr qint64 all = 3;

    bool contains(qint64 option) const { return (rawValue & option) == option; }
    // The process-wide default, empty until a program sets it.
    static QVHSaveOptions& defaultOptions();
};

class QVH_EXPORT QVHSaveProtocol {
public:
    virtual ~QVHSaveProtocol();
    // The URL of the result's "content.plist"; throws QVHExchangeDataError.
    virtual QUrl contentFileUrlBySave(const QUrl& to, QVHSaveOptions options) = 0;
};

// What a viewer or editor needs of a collection.
class QVH_EXPORT QVHCollectionProtocol {
public:
    // didLoad gets the entry and its current position, absent when it left the collection.
    using DidLoad = std::function<void(const QVHPageEntryRef&, std::optional<qint64>)>;
    // May throw; the entry is then not inserted.
    using AttributeSetter = std::function<void(const QVHPageEntryRef&)>;

    virtual ~QVHCollectionProtocol();
    virtual qint64 pageCount() const = 0;
    virtual bool isMultiImage() const = 0;
    virtual void isSupport() = 0;
    virtual void isSupportPage(const QVHPageEntryRef& entry) = 0;
    virtual bool hasChangedPages() const = 0;
    virtual qint64 pageEntryCount() const = 0;
    virtual std::vector<QVHPageEntryRef> pageEntries() const = 0;
    virtual QVHPageEntryRef pageEntry(qint64 at) const = 0;
    virtual std::optional<qint64> index(const QVHPageEntryRef& entry) const = 0;
    virtual std::vector<QVHPageEntryRef> pageEntries(const std::set<qint64>& at) const = 0;
    virtual std::set<qint64> indexes(const std::vector<QVHPageEntryRef>& entries) const = 0;
    virtual QVHPageEntryRef createPageEntry(qint64 at, const AttributeSetter& attributeSetter) = 0;
    virtual bool insert(const QVHPageEntryRef& entry, qint64 at) = 0;
    virtual QVHPageEntryRef remove(const QVHPageEntryRef& entry) = 0;
    virtual QVHPageEntryRef move(qint64 from, qint64 to) = 0;
    virtual void loadImage(const QVHPageEntryRef& entry, int preferredSize, DidLoad didLoad) = 0;
    virtual void releaseResources() = 0;
};

class QVH_EXPORT QVHCollection : public QVHCollectionProtocol,
                                 public std::enable_shared_from_this<QVHCollection> {
public:
    static std::shared_ptr<QVHCollection> create(QVHContentInfoRef content);
    virtual ~QVHCollection();

    virtual const QVHContentInfoRef& content() const { return contentInfo_; }
    // The working folder's "Files~", created when missing; empty when there is none.
    virtual QUrl tmpSaveDirURL() const;
    // Throws notSupportContents when no page is supported; marks rejected pages.
    virtual void isSupport();
    // Throws when the page cannot be handled; the base accepts every page.
    virtual void isSupportPage(const QVHPageEntryRef& entry);
    virtual bool isMultiImage() const;
    virtual qint64 maxPageIndex() const;
    virtual QVariantList allFilePaths() const;
    virtual qint64 pageCount() const;
    virtual bool hasChangedPages() const;
    virtual qint64 pageEntryCount() const;
    virtual std::vector<QVHPageEntryRef> pageEntries() const;
    virtual QVHPageEntryRef createPageEntry(qint64 at, const AttributeSetter& attributeSetter);
    // Refuses a position out of range, an entry with neither file, and a page number already listed.
    virtual bool insert(const QVHPageEntryRef& entry, qint64 at);
    virtual QVHPageEntryRef remove(const QVHPageEntryRef& entry);
    virtual QVHPageEntryRef move(qint64 from, qint64 to);
    virtual QVHPageEntryRef pageEntry(qint64 at) const;
    virtual std::optional<qint64> index(const QVHPageEntryRef& entry) const;
    virtual std::vector<QVHPageEntryRef> pageEntries(const std::set<qint64>& at) const;
    virtual std::set<qint64> indexes(const std::vector<QVHPageEntryRef>& entries) const;
    // At most one load per entry; didLoad comes later on the main thread.
    virtual void loadImage(const QVHPageEntryRef& entry, int preferredSize, DidLoad didLoad);
    virtual void releaseResources();
    // No collection saves through this; it throws std::logic_error.
    virtual QUrl save(const QUrl& to);

protected:
    explicit QVHCollection(QVHContentInfoRef content);
    virtual void _isSupport();
    std::optional<qint64> indexLocked(qint64 pageNumber) const;

    QVHContentInfoRef contentInfo_;
    std::vector<QVHPageEntryRef> pageEntries_;
    qint64 pageCount_;
    QVHPageNumberGenerator pageNumberGenerator_;
};

class QVH_EXPORT QVHJpegCollection : public QVHCollection, public QVHSaveProtocol {
public:
    static std::shared_ptr<QVHJpegCollection> create(QVHContentInfoRef content);

    // Accepts a page only while its file is there unchanged.
    void isSupportPage(const QVHPageEntryRef& entry) override;
    QUrl contentFileUrlBySave(const QUrl& to, QVHSaveOptions options) override;

protected:
    explicit QVHJpegCollection(QVHContentInfoRef content);

private:
    QUrl _contentFileUrlBySave(const QUrl& to, QVHSaveOptions options);
    QVHContentInfoRef _saveTemporarily(QVHSaveType saveType, const QString& fileName, QVHSaveOptions options);
};
