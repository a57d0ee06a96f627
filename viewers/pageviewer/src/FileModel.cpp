/*
 * Describes a document on disk by a property map and turns paths, content records or stored
 * entries into document objects. Construction runs refresh(), which fills the map from the file
 * system; the typed getters then read it through entryValue(), so they show the state of the last
 * refresh plus whatever appendInfo() added. monitor_ guards the map and the path. The static
 * factories pick the document class from a record's file type and attach the record to the entry,
 * where content() and tmpSaveDirURL() find it again. Moving to trash, folder checks and committing
 * a temporary record work on their arguments alone.
 */
#include "qv/pageviewer/FileModel.h"
#include "qv/pageviewer/JpegCollection.h"

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/JpegFile.h"
#include "qv/pageviewer/PdfFile.h"
#include "qv/pageviewer/ViewerServices.h"

#include <QVHExchangeData/QVHExchangeDataError.h>
#include <qv/workspace/Workspace.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace qv::pageviewer {
namespace {

void fail(int* error, int code) {
    if (error) *error = code;
}

// Folders are refused as well as missing paths, and because exists() follows symbolic links, a
// link whose target is gone counts as missing too.
bool isFileAt(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

} // namespace

// MatchDefault looks at both the file name and the content, so the file may be opened here. A null
// string means either a kind outside pictures and PDF or a MIME type with no known identifier.
QString typeIdentifierOfFile(const QString& path) {
    static const QMimeDatabase db;
    const QMimeType mime = db.mimeTypeForFile(path, QMimeDatabase::MatchDefault);
    // Pictures and PDF files are what the image reader knows; anything else has no type here.
    if (!mime.isValid() ||
        !(mime.name().startsWith(QLatin1String("image/")) || mime.name() == u"application/pdf"))
        return QString();
    const auto uti = qv::workspace::typeIdentifierForMime(mime.name().toStdString());
    return uti ? QString::fromStdString(*uti) : QString();
}

// A null result is the only sign that the path is empty, missing or a folder, so callers must test
// it before use.
QVPMFileRef QVPMFile::initWithUrl(const QString& path) {
    if (!isFileAt(path)) return nullptr;
    return QVPMFileRef(new QVPMFile(path));
}

QVPMFile::QVPMFile(const QString& path) : fileUrl_(path) {
    refresh();
}

QVPMFile::~QVPMFile() = default;

// Rebuilds the entry from nothing under the lock. It reads fileUrl_ directly because fileUrl()
// takes the same lock. If the file has vanished or stat fails, the entry stays empty, and the
// getters fall back to their defaults.
void QVPMFile::refresh() {
    std::lock_guard lock(monitor_);
    // Clearing also drops what appendInfo() added, such as the content record, so a caller that
    // refreshes has to add it again.
    fileEntry_.clear();
    if (!isFileAt(fileUrl_)) return;
    struct stat st {};
    if (::stat(QFile::encodeName(fileUrl_).constData(), &st) != 0) return;
    const QFileInfo info(fileUrl_);
    fileEntry_.insert(QLatin1String(QVPM_KEY_FILE_URL), info.absoluteFilePath());
    fileEntry_.insert(QLatin1String(QVPM_KEY_FILE_DISPLAY_TITLE), info.fileName());
    // For an unknown kind this stores a null string, which is still a string variant, so
    // fileType() returns an empty text and not its fallback.
    fileEntry_.insert(QLatin1String(QVPM_KEY_FILE_TYPE), typeIdentifierOfFile(fileUrl_));
    fileEntry_.insert(QLatin1String(QVPM_KEY_FILE_FILE_SIZE), qint64(st.st_size));
    const QDateTime birth = info.birthTime();
    // Some file systems keep no birth time; the key is then left out and fileCreationDate() gives
    // an invalid date.
    if (birth.isValid()) fileEntry_.insert(QLatin1String(QVPM_KEY_FILE_CREATION_DATE), birth);
    uint64_t number = 0;
    QDateTime modified;
    // Modification date and file number are stored together or not at all, so a match on one is
    // never made with a stale other.
    if (fileIdentity(fileUrl_, &number, &modified)) {
        fileEntry_.insert(QLatin1String(QVPM_KEY_FILE_MODIFICATION_DATE), modified);
        fileEntry_.insert(QLatin1String(QVPM_KEY_FILE_NUMBER), QVariant::fromValue(number));
    }
    fileEntry_.insert(QLatin1String(QVPM_KEY_FILE_IS_SUPPORT), true);
}

bool QVPMFile::isSupportFile(int*) {
    return true;
}

// Returns a copy taken under one lock, so its values belong together. Separate getter calls lock
// one at a time and may straddle a refresh.
QVariantMap QVPMFile::fileEntry() const {
    std::lock_guard lock(monitor_);
    return fileEntry_;
}

QString QVPMFile::fileUrl() const {
    std::lock_guard lock(monitor_);
    return fileUrl_;
}

// Replaces a value already stored under the key; it lasts until the next refresh().
void QVPMFile::appendInfo(const QVariant& value, const QString& key) {
    std::lock_guard lock(monitor_);
    fileEntry_.insert(key, value);
}

QString QVPMFile::contentCreator() {
    return QString();
}

// The base class knows no page size, and zero sides are refused by
// QVPMFileController::checkPageSize().
QSizeF QVPMFile::pageSize(int) {
    return QSizeF(0, 0);
}

QImage QVPMFile::newThumbnailImage(int) {
    return QImage();
}

QVariantMap QVPMFile::copyImageInfoDicForPreview() {
    return {};
}

bool QVPMFile::isMultiImage() {
    return false;
}

// A missing key gives an invalid variant, which the getters convert to an empty text, zero, false
// or a null object.
QVariant QVPMFile::entryValue(const char* key) const {
    std::lock_guard lock(monitor_);
    return fileEntry_.value(QLatin1String(key));
}

QString QVPMFile::fileURL() const {
    return entryValue(QVPM_KEY_FILE_URL).toString();
}

// The type test separates a missing entry from an empty one: the fallback text appears only when
// no string is stored.
QString QVPMFile::fileType() const {
    const QVariant v = entryValue(QVPM_KEY_FILE_TYPE);
    return v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("No File Type!");
}

QString QVPMFile::displayName() const {
    const QVariant v = entryValue(QVPM_KEY_FILE_DISPLAY_TITLE);
    return v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("No Display Name!");
}

QImage QVPMFile::thumbnail() const {
    return entryValue(QVPM_KEY_FILE_THUMNAIL_IMAGE).value<QImage>();
}

uint64_t QVPMFile::fileSize() const {
    return entryValue(QVPM_KEY_FILE_FILE_SIZE).toULongLong();
}

QDateTime QVPMFile::fileCreationDate() const {
    return entryValue(QVPM_KEY_FILE_CREATION_DATE).toDateTime();
}

QDateTime QVPMFile::fileModificationDate() const {
    return entryValue(QVPM_KEY_FILE_MODIFICATION_DATE).toDateTime();
}

uint64_t QVPMFile::fileNumber() const {
    return entryValue(QVPM_KEY_FILE_NUMBER).toULongLong();
}

bool QVPMFile::isSupport() const {
    return entryValue(QVPM_KEY_FILE_IS_SUPPORT).toBool();
}

QVHContentInfoRef QVPMFile::content() const {
    return entryValue(QVPM_KEY_FILE_CONTENT).value<QVHContentInfoRef>();
}

// Despite reading like a getter, this creates the record's temporary folder when it does not exist
// yet. An empty result covers no record, no folder URL and a failed creation; only the last is
// logged.
QString QVPMFile::tmpSaveDirURL() const {
    const QVHContentInfoRef record = content();
    if (!record) return QString();
    const QUrl folder = record->tmpFilesFolderURL();
    if (folder.isEmpty()) return QString();
    const QString path = QDir::cleanPath(folder.toLocalFile());
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
        qvpmLog(kLogError, QStringLiteral("Failure to create Directory At Path:%1").arg(path));
        return QString();
    }
    return path;
}

QVariantMap QVPMFile::createFileEntry(const QString& fileURL, const QString& fileType,
                                      const QString& displayName, const QImage& thumbnail, uint64_t fileSize,
                                      const QDateTime& creation, const QDateTime& modification,
                                      uint64_t fileNumber, bool isSupport, const QVHContentInfoRef& content) {
    QVariantMap entry{{QLatin1String(QVPM_KEY_FILE_TYPE), fileType},
                      {QLatin1String(QVPM_KEY_FILE_DISPLAY_TITLE), displayName},
                      {QLatin1String(QVPM_KEY_FILE_FILE_SIZE), QVariant::fromValue(fileSize)},
                      {QLatin1String(QVPM_KEY_FILE_NUMBER), QVariant::fromValue(fileNumber)},
                      {QLatin1String(QVPM_KEY_FILE_IS_SUPPORT), isSupport}};
    // Optional values are left out when empty, null or invalid, so a reader sees a missing key and
    // not a blank value.
    if (!fileURL.isEmpty()) entry.insert(QLatin1String(QVPM_KEY_FILE_URL), fileURL);
    if (!thumbnail.isNull()) entry.insert(QLatin1String(QVPM_KEY_FILE_THUMNAIL_IMAGE), thumbnail);
    if (creation.isValid()) entry.insert(QLatin1String(QVPM_KEY_FILE_CREATION_DATE), creation);
    if (modification.isValid()) entry.insert(QLatin1String(QVPM_KEY_FILE_MODIFICATION_DATE), modification);
    if (content) entry.insert(QLatin1String(QVPM_KEY_FILE_CONTENT), QVariant::fromValue(content));
    return entry;
}

bool QVPMFile::movePathsToTrash(const QStringList& paths, QMap<QString, QString>* newPaths) {
    if (paths.isEmpty()) return false;
    // All paths are checked before the first move, so a relative or empty path anywhere in the
    // list leaves the disk untouched.
    for (const QString& path : paths)
        if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return false;
    bool all = true;
    for (const QString& path : paths) {
        QString inTrash;
        // The first failure ends the loop without undoing earlier moves. With three paths and a
        // failure on the second, the first stays in the trash and is listed in newPaths, the third
        // is not tried, and the result is false.
        if (!QFile::moveToTrash(path, &inTrash)) {
            all = false;
            break;
        }
        if (newPaths) newPaths->insert(path, inTrash);
    }
    return all;
}

bool QVPMFile::checkDstFolderPermission(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray p = QFile::encodeName(path);
    return QFileInfo(path).isDir() && ::access(p.constData(), R_OK | W_OK) == 0;
}

QVPMFileRef QVPMFile::qvpmFileFrom(const QVHContentInfoRef& record) {
    if (!record || !record->fileInfo()) {
        qvpmLog(kLogError, QStringLiteral("No fileInfo!"));
        return nullptr;
    }
    const QVHFileInfoRef& file = record->fileInfo();
    QVPMFileRef document;
    switch (file->fileType()) {
    case QVHFileType::jpeg:
        document = QVPMJpegFile::initWithUrl(file->fileURL().toLocalFile());
        break;
    case QVHFileType::pdf:
        document = QVPMPdfFile::initWithUrl(file->fileURL().toLocalFile());
        break;
    case QVHFileType::jpegCollection:
        // The collection's own entry names its record.
        return QVPMJpegCollection::initWith(record);
    default:
        qvpmLog(kLogError, QStringLiteral("unknown fileType!"));
        return nullptr;
    }
    // The record is added after construction because refresh() in the constructor clears the
    // entry.
    if (document) document->appendInfo(QVariant::fromValue(record), QLatin1String(QVPM_KEY_FILE_CONTENT));
    return document;
}

QVPMFileRef QVPMFile::qvpmFileWithContentsOf(const QString& contentFile) {
    return qvpmFileFrom(QVHContentInfo::initWithContentsOf(QUrl::fromLocalFile(contentFile)));
}

// The content record is preferred; path and type serve when there is none or it yields no
// document. That second way opens only the JPEG kinds, so a PDF entry without a usable record
// gives null.
QVPMFileRef QVPMFile::qvpmFileForDazu(const QVariantMap& entry) {
    const QVHContentInfoRef record =
        entry.value(QLatin1String(QVPM_KEY_FILE_CONTENT)).value<QVHContentInfoRef>();
    if (record)
        if (QVPMFileRef document = qvpmFileFrom(record)) return document;
    const QVariant url = entry.value(QLatin1String(QVPM_KEY_FILE_URL)),
                   type = entry.value(QLatin1String(QVPM_KEY_FILE_TYPE));
    if (url.typeId() != QMetaType::QString || type.typeId() != QMetaType::QString) return nullptr;
    const QString lower = type.toString().toLower();
    if (QVPMFileController::supportUTIs(kKindJpeg).contains(lower))
        return QVPMJpegFile::initWithUrl(url.toString());
    return nullptr;
}

QString QVPMFile::commitContent(const QVHContentInfoRef& temporary, const QString& saveUrl, int* error) {
    if (!temporary) return {};
    QVHContentInfoRef moved;
    try {
        // Only the folder of saveUrl is used; its file name plays no part, and the returned path
        // is the moved record's own content file.
        moved = temporary->moveTo(QUrl::fromLocalFile(QFileInfo(saveUrl).absolutePath()));
    } catch (const QVHExchangeDataError& e) {
        qvpmLog(kLogError, e.description());
        // A full disk gets its own code so that callers can tell it from other failures of the
        // move.
        fail(error, e.kind() == QVHExchangeDataError::Kind::diskNoFreeCapacity ? -3001 : -2005);
        return {};
    }
    const QUrl record = moved ? moved->contentFileURL() : QUrl();
    if (record.isEmpty()) {
        qvpmLog(kLogError, QStringLiteral("No contentFileURL!"));
        fail(error, -2005);
        return {};
    }
    return record.toLocalFile();
}

std::optional<QVPMUndoPageInfo> QVPMUndoPageInfo::undoPageInfo(uint64_t firstIndex, uint64_t secondIndex,
                                                               const QVariantMap* first,
                                                               const QVariantMap* second,
                                                               const QVariantMap* merged) {
    // An undo needs both source pages and the merged one, so a single null pointer gives no value.
    // The maps are copied, and the caller's originals may go away afterwards.
    if (!first || !second || !merged) return std::nullopt;
    return QVPMUndoPageInfo{firstIndex, secondIndex, *first, *second, *merged};
}

} // namespace qv::pageviewer
