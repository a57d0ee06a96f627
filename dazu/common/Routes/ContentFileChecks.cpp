#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/DocumentPaths.h"

#include "dazu/state/Models.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ItemKeys.h"
#include "QVLog/QVLog.h"
#include "qv/defaults/StoredPassword.h"
#include "qv/fs/KeptAnswers.h"
#include "qv/plist/QtPlist.h"
#include "qv/volumes/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <poppler-document.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <memory>
#include <string_view>

namespace qv::dazu {

namespace {

namespace K = qv::db::ItemKey;

QString keyOf(const qv::db::QVItemAttributeKey& key) {
    return key.key();
}

std::optional<QString> textOf(const QVariantMap& m, const qv::db::QVItemAttributeKey& key) {
    const auto it = m.constFind(key.key());
    if (it == m.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
    return it->toString();
}

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Page records of a collection; none when the record holds no list of dictionaries.
std::optional<QVariantList> pagesOf(const QVariantMap& record) {
    return asListOfMaps(record.value(keyOf(K::documentsKey)));
}

bool isCollection(const QVariantMap& record) {
    return asInteger(record.value(keyOf(K::fileTypeKey))) == 3;
}

// The immutable flag of an item whose status was read; a file system without flags (tmpfs) has none
// set. Taken from the status where the file system reports it there, else read through the item's
// flags.
bool isImmutable(const std::string& path, const struct statx& status) {
    if (status.stx_attributes_mask & STATX_ATTR_IMMUTABLE)
        return status.stx_attributes & STATX_ATTR_IMMUTABLE;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return read && (flags & FS_IMMUTABLE_FL);
}

struct stat stateOf(const struct statx& status) {
    struct stat state {};
    state.st_dev = makedev(status.stx_dev_major, status.stx_dev_minor);
    state.st_ino = status.stx_ino;
    state.st_size = off_t(status.stx_size);
    state.st_mode = status.stx_mode;
    state.st_mtim = {time_t(status.stx_mtime.tv_sec), long(status.stx_mtime.tv_nsec)};
    state.st_ctim = {time_t(status.stx_ctime.tv_sec), long(status.stx_ctime.tv_nsec)};
    return state;
}

// The user may read the file whose status was read. A yes is kept while the file stays as it was:
// a change of its owner, mode or access list changes its status too, and a folder on the way that
// may no longer be passed fails the status read. A no is asked again each time.
bool isReadable(const std::string& file, const struct statx& status) {
    static qv::fs::KeptAnswers<bool> kept;
    const struct stat state = stateOf(status);
    if (kept.find(file, state)) return true;
    if (!qv::volumes::accessCheck()(file, R_OK)) return false;
    kept.keep(file, state, true);
    return true;
}

// checkFileAccess() with the verdicts on folders already checked in the same pass kept in `folders`.
bool checkFileAccess(const QString& filePath, QHash<QString, bool>* folders) {
    const std::string file = native(filePath);
    // The file exists, is not locked and may be read: one status read for all three.
    const auto status = qv::volumes::itemStatus(file, STATX_BASIC_STATS);
    if (!status || isImmutable(file, *status) || !isReadable(file, *status)) return false;
    const QString parent = QFileInfo(filePath).path();
    if (folders)
        if (const auto known = folders->constFind(parent); known != folders->constEnd()) return *known;
    // Write access is refused to a locked (immutable) folder too, and to none: one check answers all.
    const bool writable = qv::volumes::accessCheck()(native(parent), W_OK);
    if (folders) folders->insert(parent, writable);
    return writable;
}

bool isHexText(const QString& text) {
    if (text.isEmpty() || text.size() % 2) return false;
    for (QChar c : text)
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f')) return false;
    return true;
}

} // namespace

std::optional<QString> contentFilePath(const QVariantMap& data) {
    if (const auto full = textOf(data, K::fullPathKey)) return full;
    if (const auto bookmark = textOf(data, K::bookmarkPathKey)) return getFileFromBookmark(*bookmark);
    return std::nullopt;
}

int isHasRawData(const QVariantMap& content) {
    const auto folder = textOf(content, K::contentManagedPathKey);
    if (!folder) return 0;
    const std::string path = native(*folder);
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0 || !S_ISDIR(before.st_mode)) return 0;
    // Kept while the folder is unchanged: adding, removing or renaming an entry changes its times.
    static qv::fs::KeptAnswers<int> kept;
    if (const auto answer = kept.find(path, before)) return *answer;
    // The first raw page answers: the folder is neither listed whole nor sorted.
    int found = 0;
    if (DIR* entries = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view name(entry->d_name);
            if (name.size() >= 4 && name.substr(name.size() - 4) == ".raw") {
                found = 1;
                break;
            }
        }
        ::closedir(entries);
    } else {
        return 0;
    }
    kept.keep(path, before, found);
    return found;
}

bool isPdfFileHasPsw(const QString& strImagePath) {
    if (strImagePath.isEmpty()) return false;
    std::unique_ptr<poppler::document> doc = openPdfDocument(native(strImagePath));
    // A document with a user password opens locked, and only then tells nothing of its encryption.
    return doc && (doc->is_locked() || doc->is_encrypted());
}

bool checkFileHasPsw(const QVariantList& arrSelFiles) {
    for (const QVariant& v : arrSelFiles) {
        const QVariantMap record = v.toMap();
        if (asInteger(record.value(keyOf(K::fileTypeKey))) != 1) continue;
        const auto path = contentFilePath(record);
        if (path && !path->isEmpty() && isPdfFileHasPsw(*path)) return true;
    }
    return false;
}

bool isContentFileExisted(const QVariantMap& aFileItem) {
    if (isCollection(aFileItem)) {
        if (const auto pages = pagesOf(aFileItem)) {
            for (const QVariant& page : *pages) {
                const auto path = contentFilePath(page.toMap());
                if (!path || !QFileInfo::exists(*path) || !isPathExists(*path)) return false;
            }
            return true;
        }
    }
    const auto path = contentFilePath(aFileItem);
    if (!path || !QFileInfo::exists(*path)) return false;
    return isPathExists(*path);
}

bool checkFileAccess(const QString& filePath) {
    return checkFileAccess(filePath, nullptr);
}

bool isContentFileAccess(const QVariantMap& aFileItem) {
    if (isCollection(aFileItem)) {
        if (const auto pages = pagesOf(aFileItem)) {
            // Pages mostly share a folder: each folder is checked once.
            QHash<QString, bool> folders;
            for (const QVariant& page : *pages) {
                const auto path = contentFilePath(page.toMap());
                if (path && !checkFileAccess(*path, &folders)) return false;
            }
            return true;
        }
    }
    const auto path = contentFilePath(aFileItem);
    return !path || checkFileAccess(*path, nullptr);
}

QString scanResultInfoPath(const QString& contentID) {
    if (!isValidContentId(contentID)) return {};
    const auto content = qv::db::DefaultPathDirectory::contentURL();
    if (!content) return {};
    QString folder = qv::db::pathForFileURL(*content);
    while (folder.endsWith(u'/'))
        folder.chop(1);
    return folder + QStringLiteral("/ScanResultInfo/") + contentID.left(2) + u'/' + contentID +
           QStringLiteral("/ScanResultInfo.plist");
}

std::optional<QVariantMap> getScanResultInfo(const QString& contentID) {
    const QString path = scanResultInfoPath(contentID);
    if (path.isEmpty() || !QFileInfo::exists(path)) return std::nullopt;
    const QVariant info = qv::plist::readPlist(path);
    if (info.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return info.toMap();
}

QString getScanPDFFilePsw(const QVariantMap& contentInfo) {
    const QVariant scanInfo = contentInfo.value(keyOf(K::scanInfoKey));
    if (scanInfo.typeId() != QMetaType::QVariantMap) return {};
    const auto path = textOf(scanInfo.toMap(), K::scanDataPathKey);
    const auto id = textOf(contentInfo, K::contentIdKey);
    const auto type = asInteger(contentInfo.value(keyOf(K::docTypeKey)));
    if (!path || !id || !type) return {};
    return getScanPDFFilePsw(*path, *type, *id);
}

QString getScanPDFFilePsw(const std::optional<QString>& scanSettingPath, qint64 curDoctype,
                          const QString& contentId) {
    if (!scanSettingPath || scanSettingPath->isEmpty() || !QFileInfo::exists(*scanSettingPath)) return {};
    const QVariant root = qv::plist::readPlist(*scanSettingPath);
    if (root.typeId() != QMetaType::QVariantMap) return {};
    const QVariantMap settings = root.toMap();
    static const char* const byMode[] = {nullptr, "Document Settings", "Card Settings", "Receipt Settings",
                                         "Photo Settings"};
    static const char* const byStoreType[] = {nullptr, "Document Settings", "Photo Settings", "Card Settings",
                                              "Receipt Settings"};
    const char* section = nullptr;
    if (const auto mode = asInteger(settings.value(QStringLiteral("Document Mode")))) {
        if (*mode >= 1 && *mode <= 4) {
            section = byMode[*mode];
        } else if (*mode == 0) {
            if (const auto info = getScanResultInfo(contentId))
                if (const auto type = asInteger(info->value(QStringLiteral("ContentType")));
                    type && *type >= 1 && *type <= 4)
                    section = byMode[*type];
        }
    }
    if (!section) {
        if (curDoctype < 1 || curDoctype > 4) return {};
        section = byStoreType[curDoctype];
    }
    const QVariant part = settings.value(QLatin1String(section));
    if (part.typeId() != QMetaType::QVariantMap) return {};
    const QVariantMap values = part.toMap();
    const auto save = asInteger(values.value(QStringLiteral("SavePassword")));
    const QVariant password = values.value(QStringLiteral("Password"));
    if (!save || *save == 0 || password.typeId() != QMetaType::QString) return {};
    if (!isHexText(password.toString())) return {};
    return qv::aes256Decrypt(password.toString(), qv::storedPasswordKey()).value_or(QString());
}

} // namespace qv::dazu
