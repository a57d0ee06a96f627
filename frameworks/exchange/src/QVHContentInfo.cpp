/*
 * Models a file and a content made of files, and turns both into two stored forms: a dictionary
 * for property lists, where URLs are plain paths, and a tagged archive, where URLs and nested
 * records are archives of their own. Reading is tolerant, with defaults for missing or mistyped
 * fields, but a content without an id gives null. A file record also remembers size, inode and
 * date, which refresh() takes from disk and checkFileStatus() later compares. The rest supplies
 * path helpers, folder creation and the per-address locks taken through qvhMonitorEnter() and
 * qvhMonitorExit().
 */
#include "QVHExchangeData/QVHContentInfo.h"

#include "Internal.h"

#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <unordered_map>

using Kind = QVHExchangeDataError::Kind;
using namespace qvh::detail;

// Stored numbers can be anything, so the range is checked before the cast: 3 is kept, while 4 or
// -1 gives other.
QVHFileType qvhFileTypeFromValue(qint64 value) {
    return (value >= 0 && value <= 3) ? QVHFileType(int(value)) : QVHFileType::other;
}

// Accepts 0 to 4; a value outside gives unknown.
QVHContentType qvhContentTypeFromValue(qint64 value) {
    return (value >= 0 && value <= 4) ? QVHContentType(int(value)) : QVHContentType::unknown;
}

// Only 1 selects replace. Everything else, including the 0 used for a missing field, means saveAs.
QVHSaveType qvhSaveTypeFromValue(qint64 value) {
    return value == 1 ? QVHSaveType::replace : QVHSaveType::saveAs;
}

// ---- URLs ----
namespace qvh {

// A trailing slash is what marks a folder URL, as urlIsDirectory() reads it. For a folder one is
// added if missing; for a file trailing slashes are removed, so /a/b/ becomes /a/b. The root keeps
// its slash, and an empty path gives an empty URL.
QUrl fileURLWithPath(const QString& path, bool isDirectory) {
    if (path.isEmpty()) return {};
    QString p = path;
    if (isDirectory && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    if (!isDirectory) {
        while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
            p.chop(1);
    }
    return QUrl::fromLocalFile(p);
}

QString pathOfURL(const QUrl& url) {
    if (url.isEmpty()) return {};
    QString p = url.isLocalFile() ? url.toLocalFile() : url.path();
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

// Goes by the spelling of the URL alone and does not look at the disk.
bool urlIsDirectory(const QUrl& url) {
    return url.path().endsWith(QLatin1Char('/'));
}

// The name is joined as given, so one that comes from outside must pass isSafePathComponent()
// first. The root is a special case, because /name is wanted and not //name. An empty base gives
// an empty URL, which lets failures travel through chained calls.
QUrl appendingPathComponent(const QUrl& base, const QString& name, bool isDirectory) {
    const QString parent = pathOfURL(base);
    if (parent.isEmpty()) return {};
    const QString joined = parent == QLatin1String("/") ? parent + name : parent + QLatin1Char('/') + name;
    return fileURLWithPath(joined, isDirectory);
}

// /a/b/ gives b, since pathOfURL() has already dropped the trailing slash. The root gives /, which
// isSafePathComponent() refuses.
QString lastPathComponent(const QUrl& url) {
    const QString p = pathOfURL(url);
    if (p == QLatin1String("/")) return p;
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? p : p.mid(slash + 1);
}

QUrl deletingLastPathComponent(const QUrl& url) {
    const QString p = pathOfURL(url);
    if (p.isEmpty()) return {};
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    // Covers a slash at index 0 and no slash at all: /a gives /, and so does / itself. For /a/b
    // the slash is at index 2 and the result is /a/.
    if (slash <= 0) return fileURLWithPath(QStringLiteral("/"), true);
    return fileURLWithPath(p.left(slash), true);
}

// True only for a name that stays inside its folder when appended. A NUL is refused because the
// path is later passed on as a C string, which would end there.
bool isSafePathComponent(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace qvh

// ---- Keyed archives ----
namespace {
// The tag names the archive type and the key names its one entry. They share a spelling but are
// used in different places.
const QString kURLType = QStringLiteral("URL");
const QString kURLKey = QStringLiteral("URL");
} // namespace

QByteArray QVHKeyedArchiver::archivedData(const QString& typeTag, const QVariantMap& dictForm) {
    return qv::plist::archiveRecord(typeTag, dictForm);
}

// Stores the percent-encoded text in a small archive of its own, the form that decodeURL() expects
// to find.
QVariant QVHKeyedArchiver::encodeURL(const QUrl& url) {
    QVariantMap map;
    map.insert(kURLKey, QString::fromUtf8(url.toEncoded()));
    return archivedData(kURLType, map);
}

// These tags are handed to unarchiveRecord() as the accepted types. A new kind of record has to be
// listed here before it can be decoded.
const QStringList& QVHKeyedUnarchiver::allowedTypes() {
    static const QStringList types = {QStringLiteral("QVHSendInfo"), QStringLiteral("QVHAppInfo"),
                                      QStringLiteral("QVHContentInfo"), QStringLiteral("QVHFileInfo"),
                                      kURLType};
    return types;
}

// Returns the fields only if the archive carries the expected tag. A readable tag without decoded
// fields also sets failed_, which makes unarchiveRecord() discard the whole record. Data without a
// tag, or with an allowed but different tag, only gives nothing, and the caller uses its default.
std::optional<QVariantMap> QVHKeyedUnarchiver::decodeRoot(const QByteArray& data,
                                                          const QString& expectedTag) {
    QString tag;
    std::optional<QVariantMap> map = qv::plist::unarchiveRecord(data, allowedTypes(), &tag);
    if (!map) {
        if (!tag.isEmpty()) failed_ = true; // an archive of a type we do not decode
        return std::nullopt;
    }
    if (tag != expectedTag) return std::nullopt;
    return map;
}

std::optional<QVariantMap> QVHKeyedUnarchiver::decodeObject(const QVariant& value,
                                                            const QString& expectedTag) {
    // A missing field or a value that is not bytes counts as absent and does not set failed_.
    if (value.typeId() != QMetaType::QByteArray) return std::nullopt;
    return decodeRoot(value.toByteArray(), expectedTag);
}

std::optional<QUrl> QVHKeyedUnarchiver::decodeURL(const QVariant& value) {
    const std::optional<QVariantMap> map = decodeObject(value, kURLType);
    if (!map) return std::nullopt;
    const std::optional<QString> text = stringValue(map->value(kURLKey));
    if (!text) return std::nullopt;
    // Strict mode turns malformed text into an invalid URL instead of repairing it. Invalid and
    // empty URLs are both reported as no value.
    const QUrl url = QUrl::fromEncoded(text->toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) return std::nullopt;
    return url;
}

// ---- QVHFileInfo ----
QVHFileInfo::QVHFileInfo(std::optional<QString> strObjectID, qint64 fileSize, qint64 fileNumber,
                         QVHFileType fileType, QDateTime fileModifiedDate, QUrl fileURL, qint64 pageCount)
    : strObjectID_(std::move(strObjectID)), fileSize_(fileSize), fileNumber_(fileNumber), fileType_(fileType),
      fileModifiedDate_(std::move(fileModifiedDate)), fileURL_(std::move(fileURL)), pageCount_(pageCount) {}

QVHFileInfo::~QVHFileInfo() = default;

QVHFileInfoRef QVHFileInfo::make(std::optional<QString> strObjectID, qint64 fileSize, qint64 fileNumber,
                                 QVHFileType fileType, QDateTime fileModifiedDate, QUrl fileURL,
                                 qint64 pageCount) {
    return std::make_shared<QVHFileInfo>(std::move(strObjectID), fileSize, fileNumber, fileType,
                                         std::move(fileModifiedDate), std::move(fileURL), pageCount);
}

// Always yields a record. Absent or mistyped fields fall back to 0, a null date, no object id or
// an empty URL. The file URL is stored as a plain path here, so it is rebuilt with
// fileURLWithPath().
QVHFileInfoRef QVHFileInfo::fromDictionary(const QVariantMap& d) {
    const std::optional<QString> path = stringValue(d.value(QString::fromLatin1(kFileURL)));
    return make(stringValue(d.value(QString::fromLatin1(kObjectID))),
                integerValue(d.value(QString::fromLatin1(kFileSize))).value_or(0),
                integerValue(d.value(QString::fromLatin1(kFileNumber))).value_or(0),
                qvhFileTypeFromValue(integerValue(d.value(QString::fromLatin1(kFileType))).value_or(0)),
                dateValue(d.value(QString::fromLatin1(kFileModifiedDate))),
                path ? qvh::fileURLWithPath(*path, false) : QUrl(),
                integerValue(d.value(QString::fromLatin1(kPageCount))).value_or(0));
}

// Writes what fromDictionary() reads. A missing object id, an empty URL and an invalid date are
// left out instead of being stored as empty values, so they read back as missing.
QVariantMap QVHFileInfo::dictionary() const {
    QVariantMap d;
    if (strObjectID()) d.insert(QString::fromLatin1(kObjectID), *strObjectID());
    d.insert(QString::fromLatin1(kFileType), qint64(fileType()));
    if (!fileURL().isEmpty()) d.insert(QString::fromLatin1(kFileURL), qvh::pathOfURL(fileURL()));
    d.insert(QString::fromLatin1(kPageCount), pageCount());
    d.insert(QString::fromLatin1(kFileSize), fileSize());
    d.insert(QString::fromLatin1(kFileNumber), fileNumber());
    if (fileModifiedDate().isValid()) d.insert(QString::fromLatin1(kFileModifiedDate), fileModifiedDate());
    return d;
}

QVariantMap QVHFileInfo::encodeWithCoder() const {
    QVariantMap d;
    if (strObjectID()) d.insert(QString::fromLatin1(kObjectID), *strObjectID());
    // Uses the same keys as dictionary(), but the URL goes in as a nested archive and not as a
    // path. The two forms therefore cannot be read by each other's reader.
    if (!fileURL().isEmpty()) d.insert(QString::fromLatin1(kFileURL), QVHKeyedArchiver::encodeURL(fileURL()));
    d.insert(QString::fromLatin1(kFileType), qint64(fileType()));
    d.insert(QString::fromLatin1(kPageCount), pageCount());
    d.insert(QString::fromLatin1(kFileSize), fileSize());
    d.insert(QString::fromLatin1(kFileNumber), fileNumber());
    if (fileModifiedDate().isValid()) d.insert(QString::fromLatin1(kFileModifiedDate), fileModifiedDate());
    return d;
}

// The coder is passed on by reference so that a failure while decoding the nested URL is
// remembered there. The returned record alone does not show it, as the URL simply stays empty.
QVHFileInfoRef QVHFileInfo::initWithCoder(QVHKeyedUnarchiver& coder, const QVariantMap& a) {
    return make(stringValue(a.value(QString::fromLatin1(kObjectID))),
                integerValue(a.value(QString::fromLatin1(kFileSize))).value_or(0),
                integerValue(a.value(QString::fromLatin1(kFileNumber))).value_or(0),
                qvhFileTypeFromValue(integerValue(a.value(QString::fromLatin1(kFileType))).value_or(0)),
                dateValue(a.value(QString::fromLatin1(kFileModifiedDate))),
                coder.decodeURL(a.value(QString::fromLatin1(kFileURL))).value_or(QUrl()),
                integerValue(a.value(QString::fromLatin1(kPageCount))).value_or(0));
}

QByteArray QVHFileInfo::archivedData() const {
    return QVHKeyedArchiver::archivedData(QString::fromLatin1(kArchiveType), encodeWithCoder());
}

// Gives an independent record, so setters called on the copy leave this one alone.
// _saveTemporarily() depends on that when it redirects pages to new files.
QVHFileInfoRef QVHFileInfo::copy() const {
    return make(strObjectID(), fileSize(), fileNumber(), fileType(), fileModifiedDate(), fileURL(),
                pageCount());
}

// Reads size, inode and date from disk into the record. The setters run only after the check, so a
// raised error leaves the old values in place. A record without a URL is left as it is.
void QVHFileInfo::refresh() {
    if (fileURL().isEmpty()) return;
    const QString path = qvh::pathOfURL(fileURL());
    struct stat st {};
    // An empty file or an inode of 0 is treated like a failed stat.
    if (!statPath(path, &st) || st.st_size == 0 || st.st_ino == 0)
        QVH_RAISE(getFileAttributes, path, "QVHFileInfo", "refresh()");
    setFileSize(qint64(st.st_size));
    setFileNumber(qint64(st.st_ino));
    setFileModifiedDate(modificationDate(st));
}

// Raises if the file on disk is no longer the one that was recorded. A record without a URL
// passes. A missing file or a folder gives pathNotExists; a difference in date, inode or size
// gives fileContentChanged, and the first one found ends the check.
void QVHFileInfo::checkFileStatus() const {
    if (fileURL().isEmpty()) return;
    const QString path = qvh::pathOfURL(fileURL());
    struct stat st {};
    if (!statPath(path, &st) || S_ISDIR(st.st_mode))
        QVH_RAISE(pathNotExists, path, "QVHFileInfo", "checkFileStatus()");
    // A record without a valid date counts as changed. Both sides hold whole milliseconds, as
    // refresh() stores the result of the same modificationDate().
    if (!fileModifiedDate().isValid() || fileModifiedDate() != modificationDate(st))
        QVH_RAISE(fileContentChanged, path, "QVHFileInfo", "checkFileStatus()");
    // Catches a file that was replaced by another with the same date and size.
    if (fileNumber() != qint64(st.st_ino))
        QVH_RAISE(fileContentChanged, path, "QVHFileInfo", "checkFileStatus()");
    if (fileSize() < 0 || fileSize() != qint64(st.st_size))
        QVH_RAISE(fileContentChanged, path, "QVHFileInfo", "checkFileStatus()");
}

namespace {
// Runs a record's status check and hands its error to the caller instead of throwing it.
template <class Record> bool statusOrError(const Record& record, QVHExchangeDataError* error) {
    // Works for both record types, since each has a checkFileStatus() that throws. Exceptions
    // other than QVHExchangeDataError pass through.
    try {
        record.checkFileStatus();
        return true;
    } catch (const QVHExchangeDataError& e) {
        // Callers that need only the yes or no may pass null.
        if (error) *error = e;
        return false;
    }
}
} // namespace

bool QVHFileInfo::checkFileStatusAndReturnError(QVHExchangeDataError* error) const {
    return statusOrError(*this, error);
}

// Compares the recorded values only; the disk is not consulted. Two separate records with equal
// fields are equal.
bool QVHFileInfo::operator==(const QVHFileInfo& o) const {
    return strObjectID() == o.strObjectID() && fileSize() == o.fileSize() && fileNumber() == o.fileNumber() &&
           fileType() == o.fileType() && fileModifiedDate() == o.fileModifiedDate() &&
           fileURL() == o.fileURL() && pageCount() == o.pageCount();
}

// ---- QVHContentInfo ----
QVHContentInfo::QVHContentInfo(QString contentId, QVHContentType contentType, QString title,
                               QDateTime creationDate, QDateTime modifiedDate, QUrl folderURL,
                               QVHFileInfoRef fileInfo, std::vector<QVHFileInfoRef> subDocuments,
                               QVHSaveType saveType, QUrl tmpSaveFolderURL,
                               std::optional<QString> uniqueDirName)
    : contentId_(std::move(contentId)), contentType_(contentType), title_(std::move(title)),
      creationDate_(std::move(creationDate)), modifiedDate_(std::move(modifiedDate)),
      folderURL_(std::move(folderURL)), fileInfo_(std::move(fileInfo)),
      subDocuments_(std::move(subDocuments)), saveType_(saveType),
      tmpSaveFolderURL_(std::move(tmpSaveFolderURL)), uniqueDirName_(std::move(uniqueDirName)) {}

QVHContentInfo::~QVHContentInfo() = default;

QVHContentInfoRef QVHContentInfo::make(QString contentId, QVHContentType contentType, QString title,
                                       QDateTime creationDate, QDateTime modifiedDate, QUrl folderURL,
                                       QVHFileInfoRef fileInfo, std::vector<QVHFileInfoRef> subDocuments,
                                       QVHSaveType saveType, QUrl tmpSaveFolderURL,
                                       std::optional<QString> uniqueDirName) {
    return std::make_shared<QVHContentInfo>(
        std::move(contentId), contentType, std::move(title), std::move(creationDate), std::move(modifiedDate),
        std::move(folderURL), std::move(fileInfo), std::move(subDocuments), saveType,
        std::move(tmpSaveFolderURL), std::move(uniqueDirName));
}

// Base of the file and folder URLs below: a save folder /t/save and the name job001 give
// /t/save/job001/. Without a folder or a name the result is empty, and so are the URLs built on
// it.
QUrl QVHContentInfo::contentWorkingURL() const {
    if (tmpSaveFolderURL().isEmpty() || !uniqueDirName()) return {};
    // The name comes from a file or an archive: it must not lead out of the temporary save folder.
    if (!qvh::isSafePathComponent(*uniqueDirName())) return {};
    return qvh::appendingPathComponent(tmpSaveFolderURL(), *uniqueDirName(), true);
}

// The empty check must stay in front: it passes the missing working folder on to the caller as an
// empty URL.
QUrl QVHContentInfo::contentFileURL() const {
    const QUrl w = contentWorkingURL();
    return w.isEmpty() ? QUrl()
                       : qvh::appendingPathComponent(w, QString::fromLatin1(Name_ContentFile), false);
}

QUrl QVHContentInfo::filesFolderURL() const {
    const QUrl w = contentWorkingURL();
    return w.isEmpty() ? QUrl() : qvh::appendingPathComponent(w, QString::fromLatin1(Name_FilesFolder), true);
}

QUrl QVHContentInfo::tmpContentFileURL() const {
    const QUrl w = contentWorkingURL();
    return w.isEmpty() ? QUrl()
                       : qvh::appendingPathComponent(w, QString::fromLatin1(Name_TmpContentFile), false);
}

// QVHCollection::tmpSaveDirURL() creates this folder and returns it as the place for page files
// during a save.
QUrl QVHContentInfo::tmpFilesFolderURL() const {
    const QUrl w = contentWorkingURL();
    return w.isEmpty() ? QUrl()
                       : qvh::appendingPathComponent(w, QString::fromLatin1(Name_TmpFilesFolder), true);
}

// Rebuilds a record from its property list form. The content id is the one required field; without
// it the result is null. Other fields fall back to defaults, as in QVHFileInfo::fromDictionary().
QVHContentInfoRef QVHContentInfo::fromDictionary(const QVariantMap& d) {
    const std::optional<QString> contentId = stringValue(d.value(QString::fromLatin1(kContentId)));
    if (!contentId) return nullptr;
    const std::optional<QString> folder = stringValue(d.value(QString::fromLatin1(kFolderURL)));
    const std::optional<QString> tmpFolder = stringValue(d.value(QString::fromLatin1(kTmpSaveFolderURL)));
    const QVariant fileInfo = d.value(QString::fromLatin1(kFileInfo));
    std::vector<QVHFileInfoRef> subs;
    const QVariant subValue = d.value(QString::fromLatin1(kSubDocuments));
    if (subValue.typeId() == QMetaType::QVariantList) {
        const QVariantList list = subValue.toList();
        // The list is taken whole or not at all. If one of three items is not a map, the record is
        // still made, but with no sub-documents instead of two that have lost their place.
        bool allMaps = true;
        for (const QVariant& v : list)
            allMaps = allMaps && v.typeId() == QMetaType::QVariantMap;
        if (allMaps) {
            for (const QVariant& v : list)
                subs.push_back(QVHFileInfo::fromDictionary(v.toMap()));
            if (subs.size() != size_t(list.size())) return nullptr;
        }
    }
    return make(*contentId,
                qvhContentTypeFromValue(integerValue(d.value(QString::fromLatin1(kContentType))).value_or(0)),
                stringValue(d.value(QString::fromLatin1(kTitle))).value_or(QString()),
                dateValue(d.value(QString::fromLatin1(kCreationDate))),
                dateValue(d.value(QString::fromLatin1(kModifiedDate))),
                folder ? qvh::fileURLWithPath(*folder, true) : QUrl(),
                fileInfo.typeId() == QMetaType::QVariantMap ? QVHFileInfo::fromDictionary(fileInfo.toMap())
                                                            : nullptr,
                std::move(subs),
                qvhSaveTypeFromValue(integerValue(d.value(QString::fromLatin1(kSaveType))).value_or(0)),
                tmpFolder ? qvh::fileURLWithPath(*tmpFolder, true) : QUrl(),
                stringValue(d.value(QString::fromLatin1(kUniqueDirName))));
}

// Writes the form that fromDictionary() reads, with URLs as plain paths. Unset optional fields are
// left out, but the sub-document list is written even when empty. Null sub-documents are skipped,
// so later ones move up.
QVariantMap QVHContentInfo::dictionary() const {
    QVariantMap d;
    d.insert(QString::fromLatin1(kContentId), contentId());
    d.insert(QString::fromLatin1(kContentType), qint64(contentType()));
    d.insert(QString::fromLatin1(kTitle), title());
    if (creationDate().isValid()) d.insert(QString::fromLatin1(kCreationDate), creationDate());
    if (modifiedDate().isValid()) d.insert(QString::fromLatin1(kModifiedDate), modifiedDate());
    if (!folderURL().isEmpty()) d.insert(QString::fromLatin1(kFolderURL), qvh::pathOfURL(folderURL()));
    QVariantList subs;
    for (const QVHFileInfoRef& f : subDocuments())
        if (f) subs.push_back(f->dictionary());
    d.insert(QString::fromLatin1(kSubDocuments), subs);
    if (fileInfo()) d.insert(QString::fromLatin1(kFileInfo), fileInfo()->dictionary());
    d.insert(QString::fromLatin1(kSaveType), qint64(saveType()));
    if (!tmpSaveFolderURL().isEmpty())
        d.insert(QString::fromLatin1(kTmpSaveFolderURL), qvh::pathOfURL(tmpSaveFolderURL()));
    if (uniqueDirName()) d.insert(QString::fromLatin1(kUniqueDirName), *uniqueDirName());
    return d;
}

// Reads a record from a property list file, with null for a wrong name, content that is not a map,
// or a missing content id.
QVHContentInfoRef QVHContentInfo::initWithContentsOf(const QUrl& url) {
    const QString path = qvh::pathOfURL(url);
    const QString name = qvh::lastPathComponent(url);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The suffix must be plist in lower case and follow at least one character: job.plist passes,
    // while .plist and job.PLIST do not.
    if (dot <= 0 || name.mid(dot + 1) != QLatin1String("plist")) return nullptr;
    const QVariant value = qv::plist::readPlist(path);
    if (value.typeId() != QMetaType::QVariantMap) return nullptr;
    return fromDictionary(value.toMap());
}

// Stores dictionary() as an XML property list, which initWithContentsOf() can read back if the
// name ends in .plist. Failure is returned and not thrown; an empty path fails without a
// diagnostic line.
bool QVHContentInfo::writeTo(const QUrl& url) const {
    const QString path = qvh::pathOfURL(url);
    if (path.isEmpty()) return false;
    QString error;
    if (!qv::plist::writePlist(path, dictionary(), qv::plist::Format::Xml, &error)) {
        diagnostic(QStringLiteral("cannot write %1: %2").arg(path, error));
        return false;
    }
    return true;
}

// Uses the keys of dictionary(), but URLs, the file record and the sub-documents go in as archived
// bytes, each with its own type tag. That tag is what decodeObject() checks on the way back.
QVariantMap QVHContentInfo::encodeWithCoder() const {
    QVariantMap a;
    a.insert(QString::fromLatin1(kContentId), contentId());
    a.insert(QString::fromLatin1(kTitle), title());
    if (creationDate().isValid()) a.insert(QString::fromLatin1(kCreationDate), creationDate());
    if (modifiedDate().isValid()) a.insert(QString::fromLatin1(kModifiedDate), modifiedDate());
    if (!folderURL().isEmpty())
        a.insert(QString::fromLatin1(kFolderURL), QVHKeyedArchiver::encodeURL(folderURL()));
    if (!tmpSaveFolderURL().isEmpty())
        a.insert(QString::fromLatin1(kTmpSaveFolderURL), QVHKeyedArchiver::encodeURL(tmpSaveFolderURL()));
    QVariantList subs;
    for (const QVHFileInfoRef& f : subDocuments())
        if (f) subs.push_back(f->archivedData());
    a.insert(QString::fromLatin1(kSubDocuments), subs);
    if (fileInfo()) a.insert(QString::fromLatin1(kFileInfo), fileInfo()->archivedData());
    a.insert(QString::fromLatin1(kContentType), qint64(contentType()));
    a.insert(QString::fromLatin1(kSaveType), qint64(saveType()));
    if (uniqueDirName()) a.insert(QString::fromLatin1(kUniqueDirName), *uniqueDirName());
    return a;
}

// Counterpart of encodeWithCoder(). It may return a record even though a nested archive failed;
// the coder remembers that, and unarchiveRecord() then drops the record, so callers should go
// through fromArchivedData().
QVHContentInfoRef QVHContentInfo::initWithCoder(QVHKeyedUnarchiver& coder, const QVariantMap& a) {
    const std::optional<QString> contentId = stringValue(a.value(QString::fromLatin1(kContentId)));
    if (!contentId) return nullptr;
    std::vector<QVHFileInfoRef> subs;
    const QVariant subValue = a.value(QString::fromLatin1(kSubDocuments));
    if (subValue.typeId() == QMetaType::QVariantList) {
        for (const QVariant& v : subValue.toList()) {
            const std::optional<QVariantMap> f =
                coder.decodeObject(v, QString::fromLatin1(QVHFileInfo::kArchiveType));
            // One item that does not decode empties the list, so a partial set of pages is not
            // mistaken for the full one.
            if (!f) {
                subs.clear();
                break;
            }
            subs.push_back(QVHFileInfo::initWithCoder(coder, *f));
        }
    }
    // Stays null if the field is absent or is not an archived file record.
    QVHFileInfoRef fileInfo;
    if (const std::optional<QVariantMap> f = coder.decodeObject(
            a.value(QString::fromLatin1(kFileInfo)), QString::fromLatin1(QVHFileInfo::kArchiveType)))
        fileInfo = QVHFileInfo::initWithCoder(coder, *f);
    return make(*contentId,
                qvhContentTypeFromValue(integerValue(a.value(QString::fromLatin1(kContentType))).value_or(0)),
                stringValue(a.value(QString::fromLatin1(kTitle))).value_or(QString()),
                dateValue(a.value(QString::fromLatin1(kCreationDate))),
                dateValue(a.value(QString::fromLatin1(kModifiedDate))),
                coder.decodeURL(a.value(QString::fromLatin1(kFolderURL))).value_or(QUrl()),
                std::move(fileInfo), std::move(subs),
                qvhSaveTypeFromValue(integerValue(a.value(QString::fromLatin1(kSaveType))).value_or(0)),
                coder.decodeURL(a.value(QString::fromLatin1(kTmpSaveFolderURL))).value_or(QUrl()),
                stringValue(a.value(QString::fromLatin1(kUniqueDirName))));
}

QByteArray QVHContentInfo::archivedData() const {
    return QVHKeyedArchiver::archivedData(QString::fromLatin1(kArchiveType), encodeWithCoder());
}

// Gives null for data that is not an archive of this type, for a missing content id, and for a
// nested archive that set the failure flag.
QVHContentInfoRef QVHContentInfo::fromArchivedData(const QByteArray& data) {
    return unarchiveRecord<QVHContentInfo>(data, QString::fromLatin1(kArchiveType));
}

// The file records are copied as well, so changes to the copy's pages do not reach this record.
// Null sub-documents keep their place, which keeps positions aligned between the two.
QVHContentInfoRef QVHContentInfo::copy() const {
    std::vector<QVHFileInfoRef> subs;
    subs.reserve(subDocuments().size());
    for (const QVHFileInfoRef& f : subDocuments())
        subs.push_back(f ? f->copy() : nullptr);
    return make(contentId(), contentType(), title(), creationDate(), modifiedDate(), folderURL(),
                fileInfo() ? fileInfo()->copy() : nullptr, std::move(subs), saveType(), tmpSaveFolderURL(),
                uniqueDirName());
}

// Raises the error of the first sub-document that fails and does not look at later ones. The
// record's own fileInfo() is not part of this check.
void QVHContentInfo::checkFileStatus() const {
    for (const QVHFileInfoRef& f : subDocuments())
        if (f) f->checkFileStatus();
}

bool QVHContentInfo::checkFileStatusAndReturnError(QVHExchangeDataError* error) const {
    return statusOrError(*this, error);
}

bool QVHContentInfo::operator==(const QVHContentInfo& o) const {
    // Compares records by value and not by pointer. Two nulls are equal; a null and a record are
    // not.
    auto sameFile = [](const QVHFileInfoRef& a, const QVHFileInfoRef& b) {
        return (!a && !b) || (a && b && *a == *b);
    };
    // Must come before the loop, which uses this record's size to index the other's list.
    if (subDocuments().size() != o.subDocuments().size()) return false;
    for (size_t i = 0; i < subDocuments().size(); ++i)
        if (!sameFile(subDocuments()[i], o.subDocuments()[i])) return false;
    return contentId() == o.contentId() && contentType() == o.contentType() && title() == o.title() &&
           creationDate() == o.creationDate() && modifiedDate() == o.modifiedDate() &&
           folderURL() == o.folderURL() && sameFile(fileInfo(), o.fileInfo()) && saveType() == o.saveType() &&
           tmpSaveFolderURL() == o.tmpSaveFolderURL() && uniqueDirName() == o.uniqueDirName();
}

// ---- File manager ----
namespace QVHFileManager {

// Creates missing parents too. Failure to create arrives as a std::filesystem::filesystem_error;
// use the overload with an error argument to get a bool instead.
void ensureFolderExists(const QUrl& folderURL) {
    const std::string path = nativePath(qvh::pathOfURL(folderURL));
    struct stat st {};
    // stat() follows symbolic links, so a link to a folder is accepted as the folder.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    std::filesystem::create_directories(std::filesystem::path(path));
}

void ensureFolderExistsOfFileURL(const QUrl& fileURL) {
    ensureFolderExists(qvh::deletingLastPathComponent(fileURL));
}

// Turns the exception of the overload above into a false result and, if error is not null, an
// exchange error that carries the system code and the path. Other exception types are not caught.
bool ensureFolderExists(const QUrl& folderURL, QVHExchangeDataError* error) {
    try {
        ensureFolderExists(folderURL);
        return true;
    } catch (const std::filesystem::filesystem_error& e) {
        if (error)
            *error = QVHExchangeDataError(
                Kind::fileManager,
                QVHExchangeDataError::systemError(e.code().value(), qvh::pathOfURL(folderURL)),
                QStringLiteral("QVHFileManager"), QStringLiteral("ensureFolderExists(folderURL:)"), __LINE__);
        return false;
    }
}

// Creates a new numbered folder under the parent and returns its URL, or an empty URL on failure.
// With the prefix job, and job001 and job002 already there, the result is job003. From 1000 on the
// number simply grows to four digits.
QUrl createUniqueDir(const QUrl& parentURL, const QString& prefix) {
    const QString parent = qvh::pathOfURL(parentURL);
    try {
        // Thrown just to reach the handler below, so a missing parent and a failed creation are
        // reported in the same way.
        if (parent.isEmpty())
            throw std::filesystem::filesystem_error("no parent folder",
                                                    std::error_code(ENOENT, std::generic_category()));
        ensureFolderExists(qvh::fileURLWithPath(parent, true));
    } catch (const std::exception& e) {
        diagnostic(QStringLiteral("createUniqueDir: %1").arg(QString::fromLocal8Bit(e.what())));
        return {};
    }
    for (qint64 count = 1;; ++count) {
        const QString name = prefix + QString::asprintf("%03lld", count);
        const QUrl url = qvh::appendingPathComponent(parentURL, name, true);
        // mkdir() both tests the name and claims it in one step. Checking for the folder first
        // would let two processes pick the same number; this way one of them gets EEXIST and goes
        // on to the next.
        if (::mkdir(nativePath(qvh::pathOfURL(url)).c_str(), 0777) == 0) return url;
        // Only a taken name is worth another try. Any other error, such as missing permission,
        // would repeat for each number and keep the loop running without end.
        if (errno != EEXIST) {
            diagnostic(QStringLiteral("createUniqueDir: cannot create %1: %2")
                           .arg(qvh::pathOfURL(url), QString::fromLocal8Bit(std::strerror(errno))));
            return {};
        }
    }
}

} // namespace QVHFileManager

// ---- Monitors ----
namespace {

// Lock state for one address. The mutex is recursive so that a thread may enter again while
// inside. users counts the enters not yet matched by an exit, waiting threads included, and is
// changed only under monitorTableLock().
struct Monitor {
    std::recursive_mutex mutex;
    int users = 0;
};

std::mutex& monitorTableLock() {
    static std::mutex m;
    return m;
}

// Maps an address to its monitor. An entry exists only while somebody holds or awaits it, so a
// later object at the same address starts with a fresh one. Access needs monitorTableLock().
std::unordered_map<const void*, Monitor*>& monitorTable() {
    static std::unordered_map<const void*, Monitor*> table;
    return table;
}

} // namespace

// Blocks until the calling thread holds the monitor of this address. Each enter needs one exit on
// the same thread.
void qvhMonitorEnter(const void* lock) {
    Monitor* monitor = nullptr;
    {
        std::lock_guard<std::mutex> g(monitorTableLock());
        Monitor*& slot = monitorTable()[lock];
        if (!slot) slot = new Monitor;
        // Counted before the wait begins, so the current holder's exit cannot delete the monitor
        // while this thread is about to lock it.
        ++slot->users;
        monitor = slot;
    }
    // Must happen after the table lock is released. A thread waiting here with the table locked
    // would keep the holder from getting into qvhMonitorExit(), and neither could go on.
    monitor->mutex.lock();
}

// Call this on the thread that entered, as a recursive mutex may be unlocked only by its owner. An
// address without an entry is ignored.
void qvhMonitorExit(const void* lock) {
    std::lock_guard<std::mutex> g(monitorTableLock());
    auto it = monitorTable().find(lock);
    if (it == monitorTable().end()) return;
    Monitor* monitor = it->second;
    // Unlocking comes before the count is lowered, because a mutex must not be destroyed while it
    // is held. The table lock keeps new users out in between.
    monitor->mutex.unlock();
    // If one thread enters twice and another waits, users is 3. The first thread's two exits leave
    // 1, so the monitor survives for the waiter, whose own exit brings it to 0 and frees it.
    if (--monitor->users == 0) {
        monitorTable().erase(it);
        delete monitor;
    }
}
