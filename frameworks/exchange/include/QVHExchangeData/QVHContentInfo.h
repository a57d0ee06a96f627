#pragma once

// Content and file records of a hand-over between the home application and the suite's viewers and
// editors, their dictionary form ("content.plist"), their keyed-archive form, the working and result
// folders of a hand-over and the file-manager helpers they use.

#include "QVHExchangeData/QVHExchangeDataError.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

enum class QVHFileType : int { other = 0, pdf = 1, jpeg = 2, jpegCollection = 3 };
enum class QVHContentType : int { unknown = 0, document = 1, photo = 2, businessCard = 3, receipt = 4 };
enum class QVHSaveType : int { replace = 1, saveAs = 2 };

// Integer readings of the stored forms: anything outside the known values gives the default.
QVH_EXPORT QVHFileType qvhFileTypeFromValue(qint64 value);
QVH_EXPORT QVHContentType qvhContentTypeFromValue(qint64 value);
QVH_EXPORT QVHSaveType qvhSaveTypeFromValue(qint64 value);

// ---- URLs of files and folders ----
namespace qvh {

// A file URL for a local path; a folder URL's path ends with "/".
QVH_EXPORT QUrl fileURLWithPath(const QString& path, bool isDirectory);
// The local path without a trailing "/" (except for "/" itself); empty for an empty URL.
QVH_EXPORT QString pathOfURL(const QUrl& url);
QVH_EXPORT bool urlIsDirectory(const QUrl& url);
QVH_EXPORT QUrl appendingPathComponent(const QUrl& base, const QString& name, bool isDirectory);
QVH_EXPORT QString lastPathComponent(const QUrl& url);
// The parent folder, as a folder URL.
QVH_EXPORT QUrl deletingLastPathComponent(const QUrl& url);
// True for one name that stays inside its folder: not empty, not "." or "..", no "/" and no NUL.
QVH_EXPORT bool isSafePathComponent(const QString& name);

} // namespace qvh

// ---- Keyed archives ----
// Every record in an archive is stored as its own tagged archive (qv/plist/Archive.h) and decoded
// only when its tag is one of the framework's record types; a URL is such a record too.
class QVH_EXPORT QVHKeyedArchiver {
public:
    static QByteArray archivedData(const QString& typeTag, const QVariantMap& dictForm);
    static QVariant encodeURL(const QUrl& url);
};

class QVH_EXPORT QVHKeyedUnarchiver {
public:
    static const QStringList& allowedTypes();

    // The dictionary of a nested record of type `expectedTag`; nullopt when the value is not an
    // archived record of that type. A record of a type outside the allow-list also marks the whole
    // decode as failed.
    std::optional<QVariantMap> decodeObject(const QVariant& value, const QString& expectedTag);
    std::optional<QUrl> decodeURL(const QVariant& value);
    // The root record, when it has the expected tag.
    std::optional<QVariantMap> decodeRoot(const QByteArray& data, const QString& expectedTag);

    bool failed() const { return failed_; }

private:
    bool failed_ = false;
};

class QVHFileInfo;
class QVHContentInfo;
using QVHFileInfoRef = std::shared_ptr<QVHFileInfo>;
using QVHContentInfoRef = std::shared_ptr<QVHContentInfo>;

// One file of a content.
class QVH_EXPORT QVHFileInfo {
public:
    static constexpr const char* kObjectID = "ObjectID";
    static constexpr const char* kFileType = "FileType";
    static constexpr const char* kFileURL = "FileURL";
    static constexpr const char* kPageCount = "PageCount";
    static constexpr const char* kFileSize = "FileSize";
    static constexpr const char* kFileNumber = "FileNumber";
    static constexpr const char* kFileModifiedDate = "FileModifiedDate";
    static constexpr const char* UTI_JpegCollection = "jp.co.quelt.jpegCollection";
    static constexpr const char* kArchiveType = "QVHFileInfo";

    // An absent date is an invalid QDateTime; an absent URL an empty QUrl.
    QVHFileInfo(std::optional<QString> strObjectID, qint64 fileSize, qint64 fileNumber, QVHFileType fileType,
                QDateTime fileModifiedDate, QUrl fileURL, qint64 pageCount);
    virtual ~QVHFileInfo();

    static QVHFileInfoRef make(std::optional<QString> strObjectID, qint64 fileSize, qint64 fileNumber,
                               QVHFileType fileType, QDateTime fileModifiedDate, QUrl fileURL,
                               qint64 pageCount);

    virtual const std::optional<QString>& strObjectID() const { return strObjectID_; }
    virtual void setStrObjectID(std::optional<QString> value) { strObjectID_ = std::move(value); }
    virtual qint64 fileSize() const { return fileSize_; }
    virtual void setFileSize(qint64 value) { fileSize_ = value; }
    virtual qint64 fileNumber() const { return fileNumber_; }
    virtual void setFileNumber(qint64 value) { fileNumber_ = value; }
    virtual QVHFileType fileType() const { return fileType_; }
    virtual void setFileType(QVHFileType value) { fileType_ = value; }
    virtual const QDateTime& fileModifiedDate() const { return fileModifiedDate_; }
    virtual void setFileModifiedDate(QDateTime value) { fileModifiedDate_ = std::move(value); }
    virtual const QUrl& fileURL() const { return fileURL_; }
    virtual void setFileURL(QUrl value) { fileURL_ = std::move(value); }
    virtual qint64 pageCount() const { return pageCount_; }
    virtual void setPageCount(qint64 value) { pageCount_ = value; }

    // Dictionary form; never refused.
    static QVHFileInfoRef fromDictionary(const QVariantMap& dictionary);
    virtual QVariantMap dictionary() const;

    // Keyed-archive form; never refused.
    virtual QVariantMap encodeWithCoder() const;
    static QVHFileInfoRef initWithCoder(QVHKeyedUnarchiver& coder, const QVariantMap& archived);
    QByteArray archivedData() const;

    virtual QVHFileInfoRef copy() const;

    // Takes size, file number and modification date from the file; throws getFileAttributes.
    virtual void refresh();
    // Throws pathNotExists or fileContentChanged.
    void checkFileStatus() const;
    // The same, with the error handed out; false on failure.
    bool checkFileStatusAndReturnError(QVHExchangeDataError* error) const;

    bool operator==(const QVHFileInfo& other) const;

private:
    std::optional<QString> strObjectID_;
    qint64 fileSize_;
    qint64 fileNumber_;
    QVHFileType fileType_;
    QDateTime fileModifiedDate_;
    QUrl fileURL_;
    qint64 pageCount_;
};

// One handed-out content.
class QVH_EXPORT QVHContentInfo {
public:
    static constexpr const char* kContentId = "ContentId";
    static constexpr const char* kContentType = "ContentType";
    static constexpr const char* kTitle = "Title";
    static constexpr const char* kCreationDate = "CreationDate";
    static constexpr const char* kModifiedDate = "ModifiedDate";
    static constexpr const char* kFolderURL = "FolderURL";
    static constexpr const char* kSubDocuments = "SubDocuments";
    static constexpr const char* kFileInfo = "FileInfo";
    static constexpr const char* kSaveType = "SaveType";
    static constexpr const char* kTmpSaveFolderURL = "TmpSaveFolderURL";
    static constexpr const char* kUniqueDirName = "UniqueDirName";
    static constexpr const char* Name_ContentFile = "content.plist";
    static constexpr const char* Name_FilesFolder = "Files";
    static constexpr const char* Name_TmpContentFile = "content~.plist";
    static constexpr const char* Name_TmpFilesFolder = "Files~";
    static constexpr const char* kWorkingFolderPrefix = "Src";
    static constexpr const char* kArchiveType = "QVHContentInfo";

    QVHContentInfo(QString contentId, QVHContentType contentType, QString title, QDateTime creationDate,
                   QDateTime modifiedDate, QUrl folderURL, QVHFileInfoRef fileInfo,
                   std::vector<QVHFileInfoRef> subDocuments, QVHSaveType saveType, QUrl tmpSaveFolderURL,
                   std::optional<QString> uniqueDirName);
    virtual ~QVHContentInfo();

    static QVHContentInfoRef make(QString contentId, QVHContentType contentType, QString title,
                                  QDateTime creationDate, QDateTime modifiedDate, QUrl folderURL,
                                  QVHFileInfoRef fileInfo, std::vector<QVHFileInfoRef> subDocuments,
                                  QVHSaveType saveType, QUrl tmpSaveFolderURL,
                                  std::optional<QString> uniqueDirName);

    virtual const QString& contentId() const { return contentId_; }
    virtual void setContentId(QString value) { contentId_ = std::move(value); }
    virtual QVHContentType contentType() const { return contentType_; }
    virtual void setContentType(QVHContentType value) { contentType_ = value; }
    virtual const QString& title() const { return title_; }
    virtual void setTitle(QString value) { title_ = std::move(value); }
    virtual const QDateTime& creationDate() const { return creationDate_; }
    virtual void setCreationDate(QDateTime value) { creationDate_ = std::move(value); }
    virtual const QDateTime& modifiedDate() const { return modifiedDate_; }
    virtual void setModifiedDate(QDateTime value) { modifiedDate_ = std::move(value); }
    virtual const QUrl& folderURL() const { return folderURL_; }
    virtual void setFolderURL(QUrl value) { folderURL_ = std::move(value); }
    virtual const QVHFileInfoRef& fileInfo() const { return fileInfo_; }
    virtual void setFileInfo(QVHFileInfoRef value) { fileInfo_ = std::move(value); }
    virtual const std::vector<QVHFileInfoRef>& subDocuments() const { return subDocuments_; }
    virtual void setSubDocuments(std::vector<QVHFileInfoRef> value) { subDocuments_ = std::move(value); }
    virtual QVHSaveType saveType() const { return saveType_; }
    virtual void setSaveType(QVHSaveType value) { saveType_ = value; }
    virtual const QUrl& tmpSaveFolderURL() const { return tmpSaveFolderURL_; }
    virtual void setTmpSaveFolderURL(QUrl value) { tmpSaveFolderURL_ = std::move(value); }
    virtual const std::optional<QString>& uniqueDirName() const { return uniqueDirName_; }
    virtual void setUniqueDirName(std::optional<QString> value) { uniqueDirName_ = std::move(value); }

    // Derived paths; empty when the temporary save folder or the working-folder name is absent, or
    // when that name is not a single safe path component.
    virtual QUrl contentWorkingURL() const;
    virtual QUrl contentFileURL() const;
    virtual QUrl filesFolderURL() const;
    virtual QUrl tmpContentFileURL() const;
    virtual QUrl tmpFilesFolderURL() const;

    // Dictionary form (also "content.plist"); null when refused.
    static QVHContentInfoRef fromDictionary(const QVariantMap& dictionary);
    virtual QVariantMap dictionary() const;
    // Reads a content file; only a path ending in ".plist" (case-sensitive) is opened.
    static QVHContentInfoRef initWithContentsOf(const QUrl& url);
    // Writes the content file atomically as an XML property list; creates no folder.
    bool writeTo(const QUrl& url) const;

    // Keyed-archive form; null when the archive has no content identifier.
    virtual QVariantMap encodeWithCoder() const;
    static QVHContentInfoRef initWithCoder(QVHKeyedUnarchiver& coder, const QVariantMap& archived);
    QByteArray archivedData() const;
    static QVHContentInfoRef fromArchivedData(const QByteArray& data);

    // A deep copy: no file record is shared with this one.
    virtual QVHContentInfoRef copy() const;

    // Checks every sub-document in order; throws the first one's error. The own file takes no part.
    void checkFileStatus() const;
    bool checkFileStatusAndReturnError(QVHExchangeDataError* error) const;

    // Gives the record a new working folder "Src<nnn>" in its temporary save folder and writes the
    // record there as "content.plist". False (with a diagnostic) when that fails.
    static bool createDummyFileFor(QVHContentInfo& content);

    // Turns the working folder's "Files~" into the result folder named by the destination's last
    // path component inside the same temporary save folder, and writes the result's "content.plist".
    // The result is staged first and renamed into place, so a failure leaves any earlier result as
    // it was and puts "Files~" back. Throws param, invalidValue, save or fileManager.
    QVHContentInfoRef moveTo(const QUrl& destination) const;
    QVHContentInfoRef moveTo(const QUrl& destination, QVHExchangeDataError* error) const;

    // Compares the values, file records by their values.
    bool operator==(const QVHContentInfo& other) const;

private:
    QString contentId_;
    QVHContentType contentType_;
    QString title_;
    QDateTime creationDate_;
    QDateTime modifiedDate_;
    QUrl folderURL_;
    QVHFileInfoRef fileInfo_;
    std::vector<QVHFileInfoRef> subDocuments_;
    QVHSaveType saveType_;
    QUrl tmpSaveFolderURL_;
    std::optional<QString> uniqueDirName_;
};

// ---- File manager ----
namespace QVHFileManager {

// Creates the folder and its missing parents when nothing, or something other than a folder, is
// there; throws std::filesystem::filesystem_error when that fails.
QVH_EXPORT void ensureFolderExists(const QUrl& folderURL);
QVH_EXPORT void ensureFolderExistsOfFileURL(const QUrl& fileURL);
QVH_EXPORT bool ensureFolderExists(const QUrl& folderURL, QVHExchangeDataError* error);
// Creates the first free folder prefix + "%03d" (1, 2, ...) under the parent; empty on failure.
// Creation is the test: a name taken in between by another process is skipped.
QVH_EXPORT QUrl createUniqueDir(const QUrl& parentURL, const QString& prefix);

} // namespace QVHFileManager

// ---- Mutual exclusion ----
// One recursive monitor per lock identity, shared by every caller that names the same object.
QVH_EXPORT void qvhMonitorEnter(const void* lock);
QVH_EXPORT void qvhMonitorExit(const void* lock);

template <class F> auto synchronized(const void* lock, F&& invoking) -> decltype(invoking()) {
    struct Guard {
        const void* lock;
        explicit Guard(const void* l) : lock(l) { qvhMonitorEnter(lock); }
        ~Guard() { qvhMonitorExit(lock); }
    } guard(lock);
    return invoking();
}
