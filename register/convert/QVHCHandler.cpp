#include "QVHCHandler.h"

#include "DBContentHandle.h"
#include "DBContentImportEdit.h"
#include "DBController.h"
#include "DBFolderHandle.h"
#include "FileAttributes.h"
#include "FileNames.h"
#include "FolderOperate.h"
#include "ScanContentOperate.h"
#include "TaskInfoFromDazu.h"
#include "TaskInfoScan.h"
#include "Util/QVHCExtensions.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/CoreDataError.h"
#include "QVHCFileHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <sys/stat.h>

namespace qv::reg {

namespace {

using L = QVHCLog;

// An absolute path of a regular file, its last component no link.
bool isSourceFile(const QString& path) {
    return QDir::isAbsolutePath(path) && isRegularFile(path);
}

// A path below the root, by whole components after "." and ".." are resolved.
bool isInside(const QString& path, const QString& root) {
    const QString p = QDir::cleanPath(path);
    const QString r = QDir::cleanPath(root);
    return p.startsWith(r + u'/');
}

// Ends a step of the receiver: the line goes into the record with the step's place, then the
// error is raised.
[[noreturn]] void raise(ActionInfoDataConverter& r, ActionErr code, const QString& text, const char* file,
                        const char* function, int line) {
    r.appendErrorStr(L::LogError, code, text, file, function, line);
    throw QVHCError(code, text);
}
#define fail(record, code, text) raise(record, code, text, __FILE__, __func__, __LINE__)

// The content of a converted item as the scan road registers it: its files taken from the
// sources into the destination folder under the item's file name and a serial, the store row
// written in the same journalled change. `values` are the row's own attributes.
struct Registration {
    int64_t contentType = kContentDocument;
    QString title;
    QString fileName;  // the name the files take, without extension
    QStringList names; // the files' own names in the folder, in place of names from `fileName`
    QStringList sources;
    std::optional<QStringList> labels;
    std::optional<QDateTime> date;
    QVariantMap values;
    int64_t ocrLanguage = kNoOcrLanguage;
};

void registerThroughScanRoad(ActionInfoDataConverter& r, const Registration& reg, QStringList* placed) {
    FileJournal* journal = engineJournal();
    if (!journal) fail(r, ActErr_DBCoreDataError, QStringLiteral("The library's store cannot be opened."));
    if (!r._folderUrl) fail(r, ActErr_DBFolderNotExist, QStringLiteral("The destination folder is unknown."));
    ActionInfo_SCAN info;
    info._contentID = r._contentID;
    info._contentType = reg.contentType;
    const bool pdf =
        reg.sources.size() == 1 && reg.sources.front().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    info._scanFormat = pdf ? 1 : 2;
    info._title = reg.title;
    info._saveFolderPath = *r._folderUrl;
    info._labelData = reg.labels;
    info._documentDate = reg.date;
    info._ocrLanguage = reg.ocrLanguage;
    info._needRawData = 0;
    info._storeValues = reg.values;
    ScanDataList pages;
    for (const QString& s : reg.sources) {
        auto page = std::make_shared<ScanData>();
        page->imgPath = s;
        page->totalPages = 1;
        pages.push_back(page);
    }
    info._scanData = pages;
    // The files' facts are read at their sources, before the store is touched.
    const ScanFileFacts facts = DBContentHandle::probe(info);
    const QString folder = QDir::cleanPath(*r._folderUrl);
    int64_t sn = -1;
    if (const ActionErr e = titleSerialBase(reg.fileName, folder, sn, ActErr_FolderAccessError);
        e != ActErr_OK)
        fail(r, e, QStringLiteral("The destination folder cannot be read. path=") + folder);
    FileTransaction files(*journal, QStringLiteral("data convert"));
    int32_t counter = 1;
    QStringList destinations;
    for (const auto& page : pages) {
        const QString name =
            (size_t(reg.names.size()) == pages.size()
                 ? reg.names.value(counter++ - 1)
                 : FileUtility::getNewFileNameWithTitle(QFileInfo(page->imgPath).fileName(), reg.fileName,
                                                        int32_t(sn) + counter++))
                .normalized(QString::NormalizationForm_C);
        if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.'))
            fail(r, ActErr_InvalidFileName, QStringLiteral("Invalid file name. fileName=") + reg.fileName);
        const QString to = folder + u'/' + name;
        files.copy(page->imgPath, to);
        page->imgPath = to;
        destinations << to;
    }
    bool inFolder = true;
    const ActionErr code =
        files.run([&](db::TransactionContext& t) { inFolder = DBContentHandle::addContent(t, info, facts); });
    if (code != ActErr_OK)
        fail(r, code, QStringLiteral("Fail to register file to db. fileName=") + reg.fileName);
    if (!inFolder) QVLOG_WARN("converted content lies outside the library's folders");
    r._outContent = info._outContent;
    r._dstFileUrl = destinations.isEmpty() ? std::optional<QString>() : destinations.front();
    if (placed) *placed = destinations;
}

} // namespace

ActionErr QVHCError::getActionErr(const std::exception& error) {
    if (const auto* e = dynamic_cast<const QVHCError*>(&error))
        return e->code < ActionErr(36) ? e->code : ActErr_IoUnknownError;
    if (dynamic_cast<const DBContentError*>(&error) || dynamic_cast<const DBFolderError*>(&error) ||
        dynamic_cast<const db::QVCoreDataError*>(&error))
        return ActErr_DBCoreDataError;
    return ActErr_IoUnknownError;
}

// ---- folders ----

namespace {

QString orNil(const std::optional<QString>& s) {
    return s ? *s : QStringLiteral("nil");
}

// The name with every character of `removed` and then its leading full stops gone; "NewFolder"
// when nothing is left.
QString cleanedName(const QString& name, const QRegularExpression& removed) {
    QString n = name;
    n.remove(removed);
    n = leftTrimmingCharacters(n, QStringLiteral("."));
    return n.isEmpty() ? QStringLiteral("NewFolder") : n;
}

QString candidate(const QString& name, qint64 n) {
    return n == 0 ? name : name + u'_' + QString::number(n);
}

// Anything at the path, a link included.
bool existsOnDisk(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A folder to link must be a directory of its own, no link, and lie outside every folder the
// library manages, neither inside one nor around one.
void checkFolderToLink(ActionInfoDataConverter& r, const QString& path) {
    struct stat st {};
    if (!QDir::isAbsolutePath(path) || ::lstat(QFile::encodeName(path).constData(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        fail(r, ActErr_FolderNotExist, QStringLiteral("The folder to link is not a directory. path=") + path);
    for (const QString& url : DBController::getRootFolderURLs().value_or(QStringList())) {
        const QString root = QDir::cleanPath(db::pathForFileURL(url));
        if (root.isEmpty()) continue;
        const auto rel = getFolderRelationShip(root, path);
        if (rel == FolderRelationShip::Equal || rel == FolderRelationShip::ParentToChild ||
            getFolderRelationShip(path, root) == FolderRelationShip::ParentToChild)
            fail(r, ActErr_InvalidDesFolder,
                 QStringLiteral("The folder to link lies in a folder of the library. path=") + path);
    }
}

} // namespace

void QVHCHandler::createFolder(ActionInfo_CREATE_FOLDER& r) {
    std::optional<DBFolder> parent;
    if (r._parentFolderID) {
        parent = QVHCDBController::findFolder(r._parentFolderID);
    } else {
        parent = QVHCDBController::getQVDazuFolder();
        r.isExpanded = true;
    }
    if (!parent || !parent->folderid)
        fail(r, ActErr_DBFolderNotExist,
             QStringLiteral("Parent folder fetch failed. _parentFolderId=") + orNil(r._parentFolderID) +
                 QStringLiteral(", folderName=") + orNil(r.folderName));
    createChildFolder(r, *parent);
}

void QVHCHandler::createChildFolder(ActionInfo_CREATE_FOLDER& r, const DBFolder& parent) {
    if (!parent.indexpath || !r.folderName || !parent.objectid)
        fail(r, ActErr_InfoError, QStringLiteral("Parameter error."));
    static const QRegularExpression removed(QStringLiteral(R"([¥/:*?\\"<>|])"));
    const QString name = cleanedName(*r.folderName, removed);
    const QString parentPath = QDir::cleanPath(*parent.indexpath);
    std::vector<QVHCLog> log;
    // The lines of the loop reach the record whichever way it ends.
    struct Flush {
        ActionInfoDataConverter& r;
        std::vector<QVHCLog>& log;
        ~Flush() { r._Logs.insert(r._Logs.end(), log.begin(), log.end()); }
    } flush{r, log};
    std::optional<DBFolder> created;
    for (qint64 n = 0;; ++n) {
        const QString name_n = candidate(name, n);
        const QString path = parentPath + u'/' + name_n;
        if (QVHCDBController::findFolderAt(path) || existsOnDisk(path)) continue;
        ActionInfo add;
        add.className = QStringLiteral("ActionInfo_ACTION_FOLDER_ADD");
        add.set("_inFolderName", name_n);
        add.set("_inDSTFolderID", *parent.objectid);
        created = createFolder(add, r.isExpanded, log);
        break;
    }
    if (!created || !created->folderid || !created->name)
        fail(r, ActErr_DBCoreDataError,
             QStringLiteral("Return value set failed. folderid=") +
                 orNil(created ? created->folderid : std::nullopt) + QStringLiteral(", folderName=") +
                 orNil(created ? created->name : std::nullopt));
    r.createdFolderID = created->folderid;
    r.createdFolderName = created->name;
}

std::optional<QVHCDBController::DBFolder> QVHCHandler::createFolder(ActionInfo& add, bool isExpanded,
                                                                    std::vector<QVHCLog>& log) {
    const QString name = add.value("_inFolderName").toString();
    const FolderOperate::Plan plan = FolderOperate::createNewFolder(add);
    if (plan.code != ActErr_OK) {
        if (auto l =
                QVHCLog::make(L::LogError, plan.code, QStringLiteral("Make folder error. folderName=") + name,
                              __FILE__, __func__, __LINE__))
            log.push_back(*l);
        throw QVHCError(plan.code, QString());
    }
    try {
        QVHCDBController::addFolder(add, isExpanded);
        const QVariantList inserted = add.value("_outFolder")
                                          .toMap()
                                          .value(QStringLiteral("Folder"))
                                          .toMap()
                                          .value(QStringLiteral("inserted"))
                                          .toList();
        if (inserted.size() == 1 && inserted.front().typeId() == QMetaType::QVariantMap)
            return DBFolder(inserted.front().toMap());
        throw QVHCError(ActErr_DBCoreDataError, QString());
    } catch (const std::exception& e) {
        FolderOperate::rollbackAddFolder(plan);
        if (auto l = QVHCLog::make(L::LogError, std::nullopt,
                                   QStringLiteral("DB registration error of folder info. folderName=") +
                                       name + QStringLiteral(" Error=") + QString::fromUtf8(e.what()),
                                   __FILE__, __func__, __LINE__))
            log.push_back(*l);
        throw;
    }
}

void QVHCHandler::linkAliasFolder(ActionInfo_LINK_ALIAS_FOLDER& r) {
    if (!r.srcFolderPath || !r.aliasName) fail(r, ActErr_InfoError, QStringLiteral("Parameter error."));
    const QString path = QDir::cleanPath(*r.srcFolderPath);
    checkFolderToLink(r, path);
    static const QRegularExpression removed(QStringLiteral("[/:]"));
    const QString name = cleanedName(*r.aliasName, removed);
    QString alias;
    for (qint64 n = 0;; ++n) {
        alias = candidate(name, n);
        if (!QVHCDBController::findFolderNamed(alias, true, db::FolderType::folderAlias)) break;
    }
    const auto result = QVHCDBController::linkAliasFolder(path, alias);
    if (!result || !result->folderid)
        fail(r, ActErr_DBCoreDataError,
             QStringLiteral("Return value set failed. folderid=") +
                 (result ? result->folderid.value_or(QString()) : QString()) +
                 QStringLiteral(", folderName=") + (result ? result->name.value_or(QString()) : QString()));
    r.createdFolderID = result->folderid;
    r.createdFolderName = alias;
}

void QVHCHandler::linkFolder(ActionInfo_LINK_FOLDER& r) {
    if (!r.srcFolderPath || !r._parentFolderID) fail(r, ActErr_InfoError, QStringLiteral("Parameter error."));
    const QString path = QDir::cleanPath(*r.srcFolderPath);
    checkFolderToLink(r, path);
    const auto result = QVHCDBController::linkFolder(path, *r._parentFolderID);
    if (!result || !result->folderid || !result->name)
        fail(r, ActErr_IoUnknownError,
             QStringLiteral("Return value set failed. folderid=") +
                 orNil(result ? result->folderid : std::nullopt) + QStringLiteral(", folderName=") +
                 orNil(result ? result->name : std::nullopt));
    r.createdFolderID = result->folderid;
    r.createdFolderName = result->name;
}

// ---- organizer documents ----

void QVHCHandler::registerOrganizerFileInfo(ActionInfo_CONVERT_ORGANIZER& r) {
    const QString src = QDir::cleanPath(*r.srcFilePath);
    r.qvjpgs.clear();
    r.raws.clear();
    if (!isJPGCollection(src)) {
        if (!isSourceFile(src))
            fail(r, ActErr_FileNotExist, QStringLiteral("File not exist. filepath=") + src);
        return;
    }
    QStringList pages = QDir(src).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                                            QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& p : pages) {
        const QString path = src + u'/' + p;
        if (!isSourceFile(path)) continue;
        r.qvjpgs.push_back({path, r._contentID, InfoPlist::init(path)});
    }
    if (r.qvjpgs.empty())
        fail(r, ActErr_0Page, QStringLiteral("JPEG collection has no page. filepath=") + src);
}

void QVHCHandler::registerOrganizerFileToDB(ActionInfo_CONVERT_ORGANIZER& r) {
    const QString src = QDir::cleanPath(*r.srcFilePath);
    if (!r._folderUrl) {
        const auto parent = QVHCDBController::findFolder(r._parentFolderID);
        if (!parent || !parent->indexpath)
            fail(r, ActErr_DBFolderNotExist, QStringLiteral("Parent folder fetch failed. filepath=") + src);
        r._folderUrl = *parent->indexpath;
    }
    Registration reg;
    if (r.qvjpgs.empty()) {
        if (!isSourceFile(src))
            fail(r, ActErr_FileNotExist, QStringLiteral("File not exist. filepath=") + src);
        reg.sources = {src};
    } else {
        for (const auto& p : r.qvjpgs)
            reg.sources << p.srcFileURL;
    }
    const QString base = QFileInfo(src).completeBaseName();
    reg.title = Common::trimContentTitle(base);
    reg.fileName = convertedFileName(reg.title);
    if (reg.fileName.isEmpty())
        fail(r, ActErr_InvalidFileName, QStringLiteral("Invalid file name. filepath=") + src);
    reg.labels = r._tags;
    reg.date = r.documentDate();
    reg.ocrLanguage = r._ocrLanguage;
    // The document's own dates: when it was made and when the organizer last changed it.
    if (const auto modified = r.modifiedDate()) reg.values.insert("modifiedDate", *modified);
    registerThroughScanRoad(r, reg, nullptr);
    r._canOCR = true;
}

// ---- business cards ----

ActionErr QVHCHandler::copyNomiroFileToDst(ActionInfo_CONVERT_NOMIRO& r) {
    // The card's images are gathered here and placed with its store row.
    r._dstFileUrl.reset();
    return ActErr_OK;
}

void QVHCHandler::registerCardToDB(ActionInfo_CONVERT_NOMIRO& r) {
    Registration reg;
    reg.contentType = kContentCard;
    reg.title = r.title();
    reg.fileName = r.filename();
    if (r._srcRootFolder && r.srcEntity && r.srcEntity->cardid && checkFileNameValid(*r.srcEntity->cardid)) {
        const QString folder = *r._srcRootFolder + QStringLiteral("/Images/") + *r.srcEntity->cardid;
        for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString path = folder + u'/' + f;
            if (isSourceFile(path) && isInside(path, *r._srcRootFolder)) reg.sources << path;
        }
    }
    if (reg.sources.isEmpty())
        QVHC_APPEND(r, L::LogWarn, ActErr_FileNotExist,
                    QStringLiteral("Card image not exist. fileName=") + r.filename());
    if (r.srcEntity) {
        if (r.srcEntity->company) reg.values.insert("company", *r.srcEntity->company);
        if (r.srcEntity->full_name) reg.values.insert("fullName", *r.srcEntity->full_name);
    }
    registerThroughScanRoad(r, reg, nullptr);
    r._tags = std::nullopt;
}

// ---- attached files ----

ActionErr QVHCHandler::copyConvertFileToDst(ActionInfo_CONVERT_FILE& r) {
    if (!r.srcFilePath || !r._folderUrl) fail(r, ActErr_InfoError, QStringLiteral("Failsafe."));
    const QString src = QDir::cleanPath(*r.srcFilePath);
    if (!isSourceFile(src) || (r._srcRootFolder && !isInside(src, *r._srcRootFolder))) {
        QVHC_APPEND(r, L::LogError, ActErr_FileNotExist,
                    QStringLiteral("Invalid attatched file. path=") + *r.srcFilePath);
        return ActErr_FileNotExist;
    }
    if (const ActionErr e = FileHandler::checkIsValidFileForDataConvert(src, false); e != ActErr_OK) {
        QVHC_APPEND(r, L::LogError, e, QStringLiteral("Invalid attatched file. path=") + *r.srcFilePath);
        return e;
    }
    // The copy's name: the file's own with the characters names refuse as "_", free in the folder.
    static const QRegularExpression refused(QStringLiteral(R"([¥/:*?\\"<>|])"));
    const QFileInfo info(src);
    QString base = info.completeBaseName();
    base.replace(refused, QStringLiteral("_"));
    const QString candidate = base + (info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
    const QString folder = QDir::cleanPath(*r._folderUrl);
    const QString name = FileUtility::getNewFileName(folder + u'/' + candidate, folder, false);
    if (name.isEmpty() || name.contains(u'/'))
        fail(r, ActErr_InvalidFileName, QStringLiteral("Invalid file name. filepath=") + src);
    const ImportFileType type = getFileType(src);
    if (type == ImportFileType::pdf || type == ImportFileType::jpg)
        if (const ActionErr e = QVHCFileHandler::createThumbnailFileByFilePath(
                src, QStringLiteral("1.thumbnail.jpg"), r._contentID);
            e != ActErr_OK)
            QVHC_APPEND(r, L::LogError, e,
                        QStringLiteral("Create thumbnail error. path=") + src + QStringLiteral(", id=") +
                            r._contentID);
    // The file itself is copied with the store row, in one journalled change.
    r._dstFileUrl = folder + u'/' + name;
    return ActErr_OK;
}

void QVHCHandler::registerConvertFileToDB(ActionInfo_CONVERT_FILE& r) {
    if (!r.srcFilePath || !r._dstFileUrl)
        fail(r, ActErr_InfoError,
             QStringLiteral(
                 "Skip db registration for attatched file info because of parameter error. srcFilePath=") +
                 r.srcFilePath.value_or(QStringLiteral("nil")));
    const QString src = QDir::cleanPath(*r.srcFilePath);
    if (!isSourceFile(src))
        fail(r, ActErr_FileNotExist,
             QStringLiteral(
                 "Skip db registration for attatched file info because of file not found. srcFilePath=") +
                 *r.srcFilePath);
    const QString destination = *r._dstFileUrl;
    Registration reg;
    reg.sources = {src};
    reg.names = {QFileInfo(destination).fileName()};
    reg.title = Common::trimContentTitle(QFileInfo(src).completeBaseName());
    reg.fileName = QFileInfo(destination).completeBaseName();
    reg.labels = r._tags;
    if (!r._tags)
        QVHC_APPEND(r, L::LogWarn, std::nullopt,
                    QStringLiteral("There was no tag for attatched file. filePath=") + destination);
    reg.ocrLanguage = r._ocrLanguage;
    try {
        registerThroughScanRoad(r, reg, nullptr);
    } catch (const std::exception& e) {
        FileHandler::delManagedFileByPath(FileUtility::getThumbnailManagedFolderPath(r._contentID));
        QVHC_APPEND(r, L::LogError, std::nullopt,
                    QStringLiteral("DB registration error of nomiro attatched file meta-info. file=") +
                        destination + QStringLiteral(", Error=") + QString::fromUtf8(e.what()));
        throw;
    }
    // A JPEG, or a PDF that opens without a password, can be recognised.
    const ImportFileType type = getFileType(src);
    r._canOCR = type == ImportFileType::jpg || (type == ImportFileType::pdf && !isPDFEncrypted(src));
}

// ---- receipts ----

ActionErr QVHCHandler::copyReceiptFileToDst(ActionInfo_CONVERT_RECEIPT& r) {
    r.dstFileUrls.clear();
    r.registerImageType.reset();
    std::vector<QVHCReceiptImageEntity> images;
    for (const auto& e : r.srcImageEntities)
        if (e.DeleteTarget.value_or(0) == 0 && e.ImageFile) images.push_back(e);
    std::stable_sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
        return a.PageNumber.value_or(0) < b.PageNumber.value_or(0);
    });
    ActionErr result = ActErr_OK;
    for (const auto& e : images) {
        const QString path = QDir::cleanPath(*r._srcRootFolder + u'/' + *e.ImageFile);
        if (!isInside(path, *r._srcRootFolder) || !isSourceFile(path)) {
            QVHC_APPEND(r, L::LogError, ActErr_FileNotExist,
                        QStringLiteral("Receipt image not exist. fileName=") + r.filename());
            result = ActErr_FileNotExist;
            continue;
        }
        r.dstFileUrls << path;
    }
    if (result != ActErr_OK) return result;
    if (r.dstFileUrls.size() == 1 &&
        r.dstFileUrls.front().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        r.registerImageType = ActionInfo_CONVERT_RECEIPT::ConvertImageType::pdf;
    else if (r.dstFileUrls.size() == 1)
        r.registerImageType = ActionInfo_CONVERT_RECEIPT::ConvertImageType::jpg;
    else if (r.dstFileUrls.size() > 1)
        r.registerImageType = ActionInfo_CONVERT_RECEIPT::ConvertImageType::jpg_group;
    return ActErr_OK;
}

void QVHCHandler::registerReceiptToDB(ActionInfo_CONVERT_RECEIPT& r) {
    Registration reg;
    reg.contentType = kContentReceipt;
    reg.title = r.title();
    reg.fileName = r.filename();
    reg.sources = r.registerImageType ? r.dstFileUrls : QStringList();
    if (r.srcEntity && r.srcEntity->ReceiptDate) {
        QDateTime d = QDateTime::fromString(r.srcEntity->ReceiptDate->left(19), Qt::ISODate);
        if (!d.isValid())
            d = QDateTime::fromString(r.srcEntity->ReceiptDate->left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) reg.values.insert("receiptDate", d);
    }
    QStringList placed;
    registerThroughScanRoad(r, reg, &placed);
    if (r.registerImageType) r.dstFileUrls = placed;
}

} // namespace qv::reg
