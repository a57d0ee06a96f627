#include "dazu/editors/QVHDazuExchange.h"

#include "qv/Paths.h"
#include "qv/bookmark/Bookmark.h"
#include "qv/fs/Fs.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#define QVH_THROW(kind, payload, function)                                                                   \
    throw QVHExchangeDataError(QVHExchangeDataError::Kind::kind, payload, QStringLiteral(__FILE__),          \
                               QString::fromLatin1(function), __LINE__)

using namespace qvh;
using namespace QVHFileManager;

namespace qv::dazu {

namespace {

std::optional<QString> text(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
}
std::optional<qint64> integer(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}
QVHFileType exchangeFileType(std::optional<qint64> store) {
    if (store && *store >= 1 && *store <= 3) return QVHFileType(*store);
    return QVHFileType::other;
}
// Algorithm 7: the byte count of a regular file at the path.
std::optional<quint64> sizeOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) return std::nullopt;
    return quint64(info.size());
}

} // namespace

std::optional<QVariantList> asListOfDictionaries(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    for (const QVariant& e : v.toList())
        if (e.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toList();
}

std::optional<QVHCropMode> cropModeFromRawValue(qint64 raw) {
    if (raw < 0 || raw > 5) return std::nullopt;
    return QVHCropMode(raw);
}

// ---- records from content dictionaries ----

std::optional<QUrl> QVHFileInfoFromDazu::fileURL(const QString& bookmarkPath) {
    const auto resolved = qv::bookmark::resolveFile(bookmarkPath.toStdString());
    if (!resolved) return std::nullopt;
    return fileURLWithPath(QString::fromStdString(*resolved), false);
}

std::optional<QUrl> QVHFileInfoFromDazu::fileURLOfDazu(const QVariantMap& dazu) {
    if (const auto full = text(dazu, "fullPath")) return fileURLWithPath(*full, false);
    if (const auto bookmark = text(dazu, "bookmarkPath")) return fileURL(*bookmark);
    return std::nullopt;
}

QVHFileInfoRef QVHFileInfoFromDazu::initFromDazu(const QVariantMap& dazu) {
    const QVariant pages = dazu.value(QStringLiteral("totalPages"));
    return QVHFileInfo::make(text(dazu, "objectId"), 0, 0, exchangeFileType(integer(dazu, "fileType")),
                             QDateTime(), fileURLOfDazu(dazu).value_or(QUrl()),
                             qv::plist::variantIsInteger(pages) ? pages.toLongLong() : 0);
}

std::vector<QVHFileInfoRef> QVHFileInfoFromDazu::subFileInfos(const QVariantList& dazu) {
    std::vector<QVHFileInfoRef> out;
    for (const QVariant& d : dazu) {
        QVHFileInfoRef info = initFromDazu(d.toMap());
        if (info->fileURL().isEmpty())
            QVH_THROW(required, info->encodeWithCoder(), "subFileInfos(fromDazu:)");
        try {
            info->refresh();
        } catch (...) {
        }
        out.push_back(std::move(info));
    }
    return out;
}

QVHContentInfoRef QVHContentInfoFromDazu::initFromDazu(const QVariantMap& dazu) {
    const auto id = text(dazu, "contentId");
    const auto docType = integer(dazu, "docType");
    const auto title = text(dazu, "title");
    const QVariant created = dazu.value(QStringLiteral("createDate"));
    const QVariant modified = dazu.value(QStringLiteral("modifiedDate"));
    if (!id || !docType || *docType < 0 || *docType > 4 || !title ||
        created.typeId() != QMetaType::QDateTime || modified.typeId() != QMetaType::QDateTime)
        return nullptr;
    QVHFileInfoRef main = QVHFileInfoFromDazu::initFromDazu(dazu);
    std::vector<QVHFileInfoRef> subs;
    try {
        subs = QVHFileInfoFromDazu::subFileInfos(
            asListOfDictionaries(dazu.value(QStringLiteral("documents"))).value_or(QVariantList()));
    } catch (const QVHExchangeDataError&) {
        return nullptr;
    }
    QUrl folder;
    if (const auto path = text(dazu, "contentFolderPath");
        path && QUrl(*path, QUrl::StrictMode).isValid() && !QUrl(*path, QUrl::StrictMode).isEmpty()) {
        folder = QUrl(*path, QUrl::StrictMode);
    } else if (main->fileType() == QVHFileType::jpegCollection) {
        if (!subs.empty() && !subs.front()->fileURL().isEmpty())
            folder = deletingLastPathComponent(subs.front()->fileURL());
    } else if (!main->fileURL().isEmpty()) {
        folder = deletingLastPathComponent(main->fileURL());
    }
    if (folder.isEmpty()) return nullptr;
    return QVHContentInfo::make(*id, QVHContentType(*docType), *title, created.toDateTime(),
                                modified.toDateTime(), folder, main, std::move(subs), QVHSaveType::saveAs,
                                QUrl(), std::nullopt);
}

std::vector<QVHContentInfoRef> QVHContentInfoFromDazu::contentInfos(const QVariantList& dazu) {
    std::vector<QVHContentInfoRef> out;
    for (const QVariant& d : dazu)
        if (auto c = initFromDazu(d.toMap())) out.push_back(std::move(c));
    return out;
}

QList<QUrl> QVHContentInfoFromDazu::contentsOfDirectory(const QUrl& folder) {
    const QString path = pathOfURL(folder);
    QDir dir(path);
    if (!dir.exists() || !QFileInfo(path).isReadable())
        throw QVHExchangeDataError(QVHExchangeDataError::Kind::fileManager,
                                   QVHExchangeDataError::systemError(dir.exists() ? EACCES : ENOENT, path),
                                   QStringLiteral(__FILE__), QStringLiteral("contentsOfDirectory(at:)"),
                                   __LINE__);
    QList<QUrl> out;
    for (const QFileInfo& e :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted))
        out << fileURLWithPath(e.filePath(), e.isDir());
    return out;
}

bool QVHContentInfoFromDazu::checkFileChanged(const QVariantMap& dazu) {
    const auto managed = text(dazu, "contentManagedPath");
    if (!managed) return true;
    QList<QUrl> entries;
    try {
        entries = contentsOfDirectory(
            fileURLWithPath(QDir(*managed).filePath(QStringLiteral("ResultFiles")), true));
    } catch (const QVHExchangeDataError&) {
        return true;
    }
    QStringList files;
    for (const QUrl& u : entries)
        if (!urlIsDirectory(u) && !QFileInfo(pathOfURL(u)).isDir()) files << pathOfURL(u);
    const auto fileType = integer(dazu, "fileType");
    if (!fileType || *fileType < 1 || *fileType > 4) return true;
    // Equal byte counts alone do not prove an unchanged file: the file must also be no newer than
    // the scan's result.
    const auto differs = [](const QString& result, const QString& file) {
        const auto a = sizeOf(result), b = sizeOf(file);
        if (!a || !b) return true;
        return *a != *b || QFileInfo(file).lastModified() > QFileInfo(result).lastModified();
    };
    if (*fileType == 1 || *fileType == 2) {
        const auto url = QVHFileInfoFromDazu::fileURLOfDazu(dazu);
        if (files.isEmpty() || !url) return true;
        return differs(files.first(), pathOfURL(*url));
    }
    if (*fileType == 4) return true;
    const auto documents = asListOfDictionaries(dazu.value(QStringLiteral("documents")));
    if (!documents) return true;
    QStringList pages;
    for (const QVariant& d : *documents)
        if (const auto url = QVHFileInfoFromDazu::fileURLOfDazu(d.toMap())) pages << pathOfURL(*url);
    QStringList results;
    for (int n = 1; n <= pages.size(); ++n) {
        const QString plist = QDir(*managed).filePath(QStringLiteral("%1.plist").arg(n));
        if (!QFileInfo::exists(plist)) continue;
        const QVariantMap info = qv::plist::readPlist(plist).toMap();
        const auto mode = integer(info, kCropModeKeyName);
        if (!mode) continue;
        const char* key = (*mode >= 2 && *mode <= 4)   ? "Book Image Info"
                          : (*mode >= 0 && *mode <= 5) ? "Cut Image Info"
                                                       : nullptr;
        if (!key) continue;
        const QVariantList list = info.value(QLatin1String(key)).toList();
        if (list.isEmpty() || list.first().typeId() != QMetaType::QVariantMap) continue;
        if (const auto path = text(list.first().toMap(), "Result File Path")) results << *path;
    }
    if (results.size() != pages.size()) return true;
    for (qsizetype i = 0; i < results.size(); ++i)
        if (differs(results[i], pages[i])) return true;
    return false;
}

std::optional<qv::db::QVOperations> QVHContentInfoFromDazu::qvOperations(const QVariantMap& dazu) {
    const auto managed = text(dazu, "contentManagedPath");
    if (!managed) return std::nullopt;
    const QDir dir(*managed);
    if (!dir.exists()) return std::nullopt;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        if (!name.endsWith(QLatin1String(".plist"))) continue;
        const QVariant v = qv::plist::readPlist(dir.filePath(name));
        if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
        const auto mode = integer(v.toMap(), kCropModeKeyName);
        if (mode && *mode >= 2 && *mode <= 4) return qv::db::QVOperations(qv::db::QVOperations::curveMend);
        if (mode && *mode == 5)
            return qv::db::QVOperations(qv::db::QVOperations::removeFinger |
                                        qv::db::QVOperations::removeBgColor);
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- checks before a hand-off ----

namespace {
constexpr char kValidator[] = "QVHSendInfo";

void checkTarget(const QVHSendInfo& s) {
    const QVHAppInfoRef& to = s.to();
    if (!to || to->bundleURL().isEmpty()) {
        const QString what = to ? to->bundleIdentifier().value_or(QStringLiteral("<no identifier>"))
                                : QStringLiteral("<none>");
        QVH_THROW(appNotExists, QStringLiteral("QVHAppInfo(%1)").arg(what), kValidator);
    }
    // An editor here is one program file (or its folder).
    const QString path = pathOfURL(to->bundleURL());
    const QFileInfo info(path);
    if (!info.exists() || !(info.isDir() || info.isExecutable())) QVH_THROW(appNotExists, path, kValidator);
}

void checkFile(const QUrl& url) {
    const QString path = pathOfURL(url);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) QVH_THROW(pathNotExists, path, kValidator);
    // Readability as the kernel decides it for this user, so that root's test runs see it too.
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        QVH_THROW(pathInaccessible, path, kValidator);
}

void checkRawPlists(const QVHSendInfo& s) {
    for (const QVHContentInfoRef& c : s.contents()) {
        const auto folder = QVHSendInfoEditing::rawDataFolder(c->contentId());
        if (!folder) QVH_THROW(invalidValue, c->contentId(), kValidator);
        const QDir dir(*folder);
        if (!dir.exists())
            throw QVHExchangeDataError(QVHExchangeDataError::Kind::fileManager,
                                       QVHExchangeDataError::systemError(ENOENT, *folder),
                                       QStringLiteral(__FILE__), QLatin1String(kValidator), __LINE__);
        bool any = false;
        for (const QString& name :
             dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            any = any || QFileInfo(name).suffix() == QLatin1String("plist");
        if (!any) QVH_THROW(notSupportContents, QStringLiteral("no plist"), kValidator);
    }
}

QString described(const QVHContentInfo& c) {
    return QStringLiteral("QVHContentInfo(%1)").arg(c.contentId());
}
} // namespace

std::optional<QString> QVHSendInfoEditing::rawDataFolder(const QString& contentId) {
    if (contentId.isEmpty() || !isSafePathComponent(contentId)) return std::nullopt;
    return QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/Managed/Content/raw/") +
           contentId.left(2) + u'/' + contentId;
}

void QVHSendInfoEditing::validateForMergePages(const QVHSendInfo& s) {
    checkTarget(s);
    for (const QVHContentInfoRef& c : s.contents()) {
        const QVHFileInfoRef& main = c->fileInfo();
        if (!main) QVH_THROW(required, c->encodeWithCoder(), kValidator);
        if (main->fileType() == QVHFileType::other) QVH_THROW(invalidValue, c->encodeWithCoder(), kValidator);
        if (main->fileType() != QVHFileType::jpegCollection && main->fileURL().isEmpty())
            QVH_THROW(required, c->encodeWithCoder(), kValidator);
        if (!main->fileURL().isEmpty()) checkFile(main->fileURL());
        for (const QVHFileInfoRef& sub : c->subDocuments())
            if (sub && !sub->fileURL().isEmpty()) checkFile(sub->fileURL());
    }
}

void QVHSendInfoEditing::validateEditJpegCollection(const QVHSendInfo& s) {
    checkTarget(s);
}

void QVHSendInfoEditing::validateRemoveNewsBackgroundColor(const QVHSendInfo& s) {
    checkTarget(s);
    checkRawPlists(s);
}

void QVHSendInfoEditing::validateCurveMend(const QVHSendInfo& s) {
    checkTarget(s);
    checkRawPlists(s);
}

namespace {
QVariantMap registerInfo(const QVHSendInfo& s, const QVHContentInfo& result, bool jpegEdit,
                         const char* function) {
    const QVHFileInfoRef& main = result.fileInfo();
    if (!main) QVH_THROW(required, "The fileInfo is required! [" + described(result) + "]", function);
    QVariantList src;
    for (const QVHContentInfoRef& c : s.contents()) {
        if (c->contentId().isEmpty())
            QVH_THROW(required, "The contentId is required! [" + described(result) + "]", function);
        src << QVariantMap{{QStringLiteral("ContentID"), c->contentId()}};
    }
    QVariantMap fileInfo{{QStringLiteral("FileType"), int(main->fileType())}};
    if (!main->fileURL().isEmpty()) fileInfo.insert(QStringLiteral("FileURL"), pathOfURL(main->fileURL()));
    if (jpegEdit && main->strObjectID())
        fileInfo.insert(QStringLiteral("kFileObjectId"), *main->strObjectID());
    QVariantList subs;
    for (const QVHFileInfoRef& sub : result.subDocuments()) {
        if (jpegEdit) {
            if (sub->strObjectID()) {
                subs << QVariantMap{{QStringLiteral("kFileObjectId"), *sub->strObjectID()}};
                continue;
            }
            if (sub->fileURL().isEmpty())
                QVH_THROW(required, "The fileURL is required! [" + described(result) + "]", function);
            subs << QVariantMap{{QStringLiteral("FileType"), int(sub->fileType())},
                                {QStringLiteral("FileURL"), pathOfURL(sub->fileURL())}};
            continue;
        }
        if (sub->fileType() != QVHFileType::jpeg)
            QVH_THROW(required, "The fileType is incorrect! [" + described(result) + "]", function);
        if (sub->fileURL().isEmpty())
            QVH_THROW(required, "The fileURL is required! [" + described(result) + "]", function);
        const QString path = pathOfURL(sub->fileURL());
        if (!QFileInfo::exists(path) || QFileInfo(path).isDir()) QVH_THROW(pathNotExists, path, function);
        QVariantMap m{{QStringLiteral("FileType"), 2}, {QStringLiteral("FileURL"), path}};
        if (sub->strObjectID()) m.insert(QStringLiteral("kFileObjectId"), *sub->strObjectID());
        subs << m;
    }
    return {{QStringLiteral("SaveType"), int(result.saveType())},
            {QStringLiteral("ContentType"), int(result.contentType())},
            {QStringLiteral("WorkingPath"), pathOfURL(s.tempSaveFolder())},
            {QStringLiteral("SrcContents"), src},
            {QStringLiteral("DstContent"), QVariantMap{{QStringLiteral("Title"), result.title()},
                                                       {QStringLiteral("FileInfo"), fileInfo},
                                                       {QStringLiteral("SubDocuments"), subs}}}};
}
} // namespace

QVariantMap QVHSendInfoEditing::makeRegisterInfo(const QVHSendInfo& s, const QVHContentInfo& result) {
    return registerInfo(s, result, false, "makeRegisterInfo(forMergeResult:)");
}

QVariantMap QVHSendInfoEditing::makeJpegCollectionEditRegisterInfo(const QVHSendInfo& s,
                                                                   const QVHContentInfo& result) {
    return registerInfo(s, result, true, "makeJpegCollectionEditRegisterInfo(with:)");
}

QString QVHSendInfoEditing::editorWorkRoot() {
    const std::string root = qv::paths::joinPath(qv::paths::workDir(), "Editors");
    qv::paths::ensureDir(root, 0700);
    return QString::fromStdString(root);
}

QVHSendInfoRef QVHSendInfoEditing::makeSendInfo(const QVariantList& contents, const QVHAppInfoRef& to) {
    const std::string made = qv::paths::makeTempDir(editorWorkRoot().toStdString(), "SendInfo");
    if (made.empty()) return nullptr;
    return QVHSendInfo::make(QVHSendInfo::defaultFrom(), to, QVHSendInfo::defaultSendInfoID(),
                             QVHContentInfoFromDazu::contentInfos(contents),
                             fileURLWithPath(QString::fromStdString(made), true));
}

bool QVHSendInfoEditing::cleanTmpSaveFolder(const QVHSendInfo& s) {
    const QString path = pathOfURL(s.tempSaveFolder());
    const QFileInfo info(path);
    if (!info.exists() || !info.isDir()) return true;
    const QString root = QFileInfo(editorWorkRoot()).canonicalFilePath();
    if (info.isSymLink() || QFileInfo(info.canonicalFilePath()).path() != root) return false;
    // Links inside are removed themselves, never followed.
    if (qv::fs::removeTree(QFile::encodeName(info.canonicalFilePath()).toStdString()).code != 0) {
        std::fprintf(stdout, "cleanTmpSaveFolder: cannot remove %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace qv::dazu
