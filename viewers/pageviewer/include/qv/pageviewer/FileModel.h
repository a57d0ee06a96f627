#pragma once

// The documents the page viewer shows: the base document of one file with its file entry (the
// dictionary the file list shows), the factories that make the right kind of document from an
// exchange record or a file entry, the Trash move, and the undo record of a page merge.

#include <QVHExchangeData/QVHContentInfo.h>

#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

Q_DECLARE_METATYPE(QVHContentInfoRef)

namespace qv::pageviewer {

// Keys of the file entry.
inline constexpr const char* QVPM_KEY_FILE_URL = "QVPM_KEY_FILE_URL"; // a local path
inline constexpr const char* QVPM_KEY_FILE_DISPLAY_TITLE = "QVPM_KEY_FILE_DISPLAY_TITLE";
inline constexpr const char* QVPM_KEY_FILE_TYPE = "QVPM_KEY_FILE_TYPE";
inline constexpr const char* QVPM_KEY_FILE_FILE_SIZE = "QVPM_KEY_FILE_FILE_SIZE";
inline constexpr const char* QVPM_KEY_FILE_CREATION_DATE = "QVPM_KEY_FILE_CREATION_DATE";
inline constexpr const char* QVPM_KEY_FILE_MODIFICATION_DATE = "QVPM_KEY_FILE_MODIFICATION_DATE";
inline constexpr const char* QVPM_KEY_FILE_IS_SUPPORT = "QVPM_KEY_FILE_IS_SUPPORT";
inline constexpr const char* QVPM_KEY_FILE_NUMBER = "QVPM_KEY_FILE_NUMBER";
inline constexpr const char* QVPM_KEY_FILE_THUMNAIL_IMAGE = "QVPM_KEY_FILE_THUMNAIL_IMAGE";
inline constexpr const char* QVPM_KEY_FILE_CONTENT = "QVPM_KEY_FILE_CONTENT"; // a QVHContentInfoRef
inline constexpr const char* QVPM_KEY_IMAGE_PREVIEW_DPI_WIDTH = "QVPM_KEY_IMAGE_PREVIEW_DPI_WIDTH";
inline constexpr const char* QVPM_KEY_IMAGE_PREVIEW_DPI_HEIGHT = "QVPM_KEY_IMAGE_PREVIEW_DPI_HEIGHT";

// The type identifier of a picture or PDF file by its name and content ("public.jpeg",
// "com.adobe.pdf");
// empty for any other file.
QString typeIdentifierOfFile(const QString& path);

class QVPMFile;
using QVPMFileRef = std::shared_ptr<QVPMFile>;

class QVPMFile {
public:
    // Null for an empty path, a path where nothing is, or a folder.
    static QVPMFileRef initWithUrl(const QString& path);
    virtual ~QVPMFile();

    // Rebuilds the file entry from the file system; an entry of a file that is gone stays empty.
    void refresh();
    virtual bool isSupportFile(int* error);

    QVariantMap fileEntry() const;
    QString fileUrl() const;
    void appendInfo(const QVariant& value, const QString& key);

    // What every kind of document answers.
    virtual QString contentCreator();
    virtual QSizeF pageSize(int unit);
    virtual QImage newThumbnailImage(int maximumSize);
    virtual QVariantMap copyImageInfoDicForPreview();
    virtual bool isMultiImage();

    // The file entry read as typed values.
    QString fileURL() const;
    QString fileType() const;    // "No File Type!" without one
    QString displayName() const; // "No Display Name!" without one
    QImage thumbnail() const;
    uint64_t fileSize() const;
    QDateTime fileCreationDate() const;
    QDateTime fileModificationDate() const;
    uint64_t fileNumber() const;
    bool isSupport() const;
    QVHContentInfoRef content() const;
    // The temporary files folder of the document's content record, made when missing; empty without
    // a record or when it cannot be made.
    QString tmpSaveDirURL() const;

    static QVariantMap createFileEntry(const QString& fileURL, const QString& fileType,
                                       const QString& displayName, const QImage& thumbnail, uint64_t fileSize,
                                       const QDateTime& creation, const QDateTime& modification,
                                       uint64_t fileNumber, bool isSupport, const QVHContentInfoRef& content);

    // Moves the items to the freedesktop Trash; `newPaths` receives each item's place there under
    // its old path. False (with nothing touched) for an empty list.
    static bool movePathsToTrash(const QStringList& paths, QMap<QString, QString>* newPaths);
    static bool checkDstFolderPermission(const QString& path);

    // The document of an exchange record (PDF, JPEG or JPEG collection), of a content record file,
    // or of a file entry of the file list. Null when there is none.
    static QVPMFileRef qvpmFileFrom(const QVHContentInfoRef& content);
    static QVPMFileRef qvpmFileWithContentsOf(const QString& contentFile);
    static QVPMFileRef qvpmFileForDazu(const QVariantMap& entry);

protected:
    explicit QVPMFile(const QString& path);
    // Moves a new content made in the temporary folder of a content next to `saveUrl`; the path of
    // its record file, or empty with `error` set.
    static QString commitContent(const QVHContentInfoRef& temporary, const QString& saveUrl, int* error);

private:
    QVariant entryValue(const char* key) const;

    mutable std::recursive_mutex monitor_;
    QString fileUrl_;
    QVariantMap fileEntry_;
};

// The record of one page merge, kept so that the merge can be undone.
struct QVPMUndoPageInfo {
    uint64_t firstIndex = 0;
    uint64_t secondIndex = 0;
    QVariantMap dicFirstEntry, dicSecondEntry, dicMergedEntry;

    static std::optional<QVPMUndoPageInfo> undoPageInfo(uint64_t firstIndex, uint64_t secondIndex,
                                                        const QVariantMap* first, const QVariantMap* second,
                                                        const QVariantMap* merged);
};

} // namespace qv::pageviewer
