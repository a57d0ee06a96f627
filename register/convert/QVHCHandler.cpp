/*
 * Carries out the converter's requests on the library: it creates and links folders and brings in
 * organizer documents, business cards, attached files and receipts. An item is imported in two
 * steps that share their state through the request record: the first checks the sources and makes
 * managed files in a staging folder, the second writes the store row and plans the file copies in
 * one FileTransaction. The second step therefore needs the same record after the first has run.
 * Most items are registered through registerThroughScanRoad; organizer documents that already lie
 * in their destination folder get their rows directly. `fail` logs into the record and raises a
 * QVHCError, while the copy steps also return codes for faults of a single item.
 */
#include "QVHCHandler.h"

#include "DBContentHandle.h"
#include "DBContentImportEdit.h"
#include "DBContextMethod.h"
#include "DBController.h"
#include "DBFolderHandle.h"
#include "Entity/QVHCBookInfoPlist.h"
#include "FileAttributes.h"
#include "FileNames.h"
#include "FolderOperate.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/TransactionContext.h"
#include "ScanContentOperate.h"
#include "TaskInfoFromDazu.h"
#include "TaskInfoQVMScan.h"
#include "TaskInfoScan.h"
#include "Util/QVHCExtensions.h"
#include <QUuid>

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"

#include "DBAttributeHandle.h"
#include "EngineStrings.h"
#include "QVDBManager/Constants.h"
#include "QVDBManager/CoreDataError.h"
#include "QVHCFileHandler.h"
#include "QVHCImageHandler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>

#include <sys/stat.h>

namespace qv::reg {

namespace {

using L = QVHCLog;

// An absolute path of a regular file, its last component no link.
bool isSourceFile(const QString& path) {
    // A relative path is refused because its meaning would depend on the working directory of the
    // process.
    return QDir::isAbsolutePath(path) && isRegularFile(path);
}

// A path below the root, by whole components after "." and ".." are resolved.
bool isInside(const QString& path, const QString& root) {
    // The slash added to the root makes the comparison one of whole components: with the root
    // "/data/lib", "/data/lib/a" is inside, while "/data/lib2/a" and "/data/lib" itself are not.
    // The clean-up works on the text, so "/data/lib/../x" becomes "/data/x" and is outside.
    const QString p = QDir::cleanPath(path);
    const QString r = QDir::cleanPath(root);
    return p.startsWith(r + u'/');
}

// Ends a step of the receiver: the line goes into the record with the step's place, then the
// error is raised.
[[noreturn]] void raise(ActionInfoDataConverter& r, ActionErr code, const QString& text, const char* file,
                        const char* function, int line) {
    // The code goes into both the record and the exception, so getActionErr can still find it
    // after the stack has unwound.
    r.appendErrorStr(L::LogError, code, text, file, function, line);
    throw QVHCError(code, text);
}
// A macro, so that the file, function and line are those of the calling place. `raise` does not
// return, which is why the code after a `fail` may dereference the values that were just tested.
#define fail(record, code, text) raise(record, code, text, __FILE__, __func__, __LINE__)

// The content of a converted item as the scan road registers it: its files taken from the
// sources into the destination folder under the item's file name and a serial, the store row
// written in the same journalled change. `values` are the row's own attributes.
struct Registration {
    int64_t contentType = kContentDocument;
    QString title;
    QString fileName;  // the name the files take, without extension
    // These are used only when there is exactly one for each source; otherwise names are generated
    // from `fileName`.
    QStringList names; // the files' own names in the folder, in place of names from `fileName`
    QStringList sources;
    std::optional<QStringList> labels;
    std::optional<QDateTime> date;
    QVariantMap values;
    int64_t ocrLanguage = kNoOcrLanguage;
    // Handed to the store together with the values. It sets what a plain value cannot express:
    // related objects such as a region or a vendor, which have to be found or created in the same
    // transaction.
    std::function<void(db::TransactionContext&, db::QVContentMO&)> hook;
};

// The managed folder of a kind ("thumbnail", "raw", "profile") of the item's content.
QString finalFolder(const ActionInfoDataConverter& r, const QString& kind) {
    // A kind that is not named here falls through to the thumbnail folder, so a new kind needs its
    // own line here and an entry in the lists of planStaged and convertBookInfo.
    if (kind == u"raw") return FileUtility::getRawManagedFolderPath(r._contentID);
    if (kind == u"profile") return FileUtility::getProfileManagedFolderPath(r._contentID);
    return FileUtility::getThumbnailManagedFolderPath(r._contentID);
}

// Where the item's managed files of a kind are made: its staging folder, else the managed folder.
QString managedFolder(const ActionInfoDataConverter& r, const QString& kind) {
    // planStaged reads this same layout, one subfolder for each kind, when it copies the files to
    // their managed places.
    return r._staging ? *r._staging + u'/' + kind : finalFolder(r, kind);
}

// Called at the start of an item's first step. Without a work folder the item goes on and writes
// its managed files straight into the final folders; managedFolder, dropManaged and planStaged all
// decide by r._staging which of the two ways is in use.
void beginStaging(ActionInfoDataConverter& r) {
    const QString work = QVHCFileHandler::createWorkFolder(QStringLiteral("item-"));
    if (work.isEmpty()) {
        // The record may still name a staging folder from an earlier run, which must not be taken
        // for this item's.
        r._staging.reset();
        return;
    }
    r._staging = work;
}

// Removes the managed files of a kind made so far.
void dropManaged(const ActionInfoDataConverter& r, const QString& kind) {
    // With staging, only the subfolder of this kind goes, so files staged for the other kinds are
    // kept.
    if (r._staging)
        QDir(managedFolder(r, kind)).removeRecursively();
    else
        FileHandler::delManagedFileByPath(finalFolder(r, kind));
}

// The staged managed files join the change: each is copied to its managed place with it.
void planStaged(const ActionInfoDataConverter& r, FileTransaction& files) {
    // Without staging the files were made in their final places, so there is nothing to copy.
    if (!r._staging) return;
    for (const QString& kind :
         {QStringLiteral("thumbnail"), QStringLiteral("raw"), QStringLiteral("profile")}) {
        const QString from = managedFolder(r, kind);
        // A kind that was never made has no folder here, and the iterator then simply yields
        // nothing.
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The rest of the path keeps its leading slash: from "/w/item-1/raw", the file
            // "/w/item-1/raw/p/2.jpg" gives "/p/2.jpg", which is put behind the final folder.
            // Subfolders are preserved that way.
            const QString to = finalFolder(r, kind) + file.mid(from.size());
            QDir().mkpath(QFileInfo(to).path());
            files.copy(file, to);
        }
    }
}

// Turns `reg` into a scan request, reads the facts of the sources, then plans the staged managed
// files and the page copies in one FileTransaction that also inserts the row. r._folderUrl must be
// set, and r._contentID must still be the id under which the managed files were made. On success
// the record receives the new content and the first destination; `placed`, when given, receives
// the destinations in the order of the sources. On failure it raises, so code after a call runs
// only for a registered item.
void registerThroughScanRoad(ActionInfoDataConverter& r, const Registration& reg, QStringList* placed) {
    FileJournal* journal = engineJournal();
    if (!journal) fail(r, ActErr_DBCoreDataError, QStringLiteral("The library's store cannot be opened."));
    if (!r._folderUrl) fail(r, ActErr_DBFolderNotExist, QStringLiteral("The destination folder is unknown."));
    ActionInfo_SCAN info;
    info._contentID = r._contentID;
    info._contentType = reg.contentType;
    // Only a single source ending in ".pdf", in either letter case, counts as a PDF. Several
    // sources, or none at all, take the other format.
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
    info._storeHook = reg.hook;
    ScanDataList pages;
    for (const QString& s : reg.sources) {
        // One entry for each source file: a PDF is a single entry too, however many pages it has.
        auto page = std::make_shared<ScanData>();
        page->imgPath = s;
        page->totalPages = 1;
        pages.push_back(page);
    }
    info._scanData = pages;
    // The files' facts are read at their sources, before the store is touched.
    const ScanFileFacts facts = DBContentHandle::probe(info);
    const QString folder = QDir::cleanPath(*r._folderUrl);
    // titleSerialBase looks into the destination folder and sets the number from which the serials
    // of generated names go on.
    int64_t sn = -1;
    if (const ActionErr e = titleSerialBase(reg.fileName, folder, sn, ActErr_FolderAccessError);
        e != ActErr_OK)
        fail(r, e, QStringLiteral("The destination folder cannot be read. path=") + folder);
    FileTransaction files(*journal, QStringLiteral("data convert"));
    // Planned in the same change as the row, so that thumbnails and raw data come in together with
    // the content they belong to.
    planStaged(r, files);
    // One counter serves both ways of naming. As an index into the given names it yields 0, 1, 2;
    // as an offset to the serial base it yields 1, 2, 3, so a base of 4 gives the first two pages
    // the serials 5 and 6.
    int32_t counter = 1;
    QStringList destinations;
    for (const auto& page : pages) {
        // The normalisation to form C gives a letter with a separate accent mark the same spelling
        // as the single composed character, so that equal-looking names compare equal.
        const QString name =
            (size_t(reg.names.size()) == pages.size()
                 ? reg.names.value(counter++ - 1)
                 : FileUtility::getNewFileNameWithTitle(QFileInfo(page->imgPath).fileName(), reg.fileName,
                                                        int32_t(sn) + counter++))
                .normalized(QString::NormalizationForm_C);
        // A slash would lead out of the destination folder, and a leading full stop would make the
        // file hidden.
        if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.'))
            fail(r, ActErr_InvalidFileName, QStringLiteral("Invalid file name. fileName=") + reg.fileName);
        const QString to = folder + u'/' + name;
        files.copy(page->imgPath, to);
        // From here on the request names the destination, as the row has to. That is why the facts
        // were probed earlier, while imgPath still named a file that exists.
        page->imgPath = to;
        destinations << to;
    }
    // addContent reports through this flag whether the content lies in a folder of the library.
    // False is only logged; the registration still counts as done.
    bool inFolder = true;
    const ActionErr code =
        files.run([&](db::TransactionContext& t) { inFolder = DBContentHandle::addContent(t, info, facts); });
    if (code != ActErr_OK)
        fail(r, code, QStringLiteral("Fail to register file to db. fileName=") + reg.fileName);
    if (!inFolder) QVLOG_WARN("converted content lies outside the library's folders");
    // The content went in with the labels there was room for.
    if (info._outIsTagOverCount)
        QVHC_APPEND(r, L::LogError, std::nullopt, QStringLiteral("Tag is over max count."));
    // Reached only after the change succeeded, so a failed item leaves no new content in the
    // record.
    r._outContent = info._outContent;
    // An item without files, such as a card that has only its data, gets no destination.
    r._dstFileUrl = destinations.isEmpty() ? std::optional<QString>() : destinations.front();
    if (placed) *placed = destinations;
}

} // namespace

// Reduces an exception to one code. A QVHCError keeps its own code when that lies in the range 0
// to 35; a code of 36 gives ActErr_IoUnknownError. The store's error types share
// ActErr_DBCoreDataError, and anything else is unknown.
ActionErr QVHCError::getActionErr(const std::exception& error) {
    if (const auto* e = dynamic_cast<const QVHCError*>(&error))
        return e->code >= ActionErr(0) && e->code < ActionErr(36) ? e->code : ActErr_IoUnknownError;
    // The casts work on pointers, so a type that does not match gives null instead of throwing.
    if (dynamic_cast<const DBContentError*>(&error) || dynamic_cast<const DBFolderError*>(&error) ||
        dynamic_cast<const db::QVCoreDataError*>(&error))
        return ActErr_DBCoreDataError;
    return ActErr_IoUnknownError;
}

// ---- folders ----

namespace {

// For log lines, where a missing value has to look different from an empty one.
QString orNil(const std::optional<QString>& s) {
    return s ? *s : QStringLiteral("nil");
}

// The name with every character of `removed` and then its leading full stops gone; "NewFolder"
// when nothing is left.
QString cleanedName(const QString& name, const QRegularExpression& removed) {
    // The order matters: with "/" and ":" removed, "/.a:b" first becomes ".ab" and then "ab".
    // Trimming the full stops first would have left the name with a leading one. A name such as
    // "..." ends up empty and becomes "NewFolder".
    QString n = name;
    n.remove(removed);
    n = leftTrimmingCharacters(n, QStringLiteral("."));
    return n.isEmpty() ? QStringLiteral("NewFolder") : n;
}

// The plain name is tried first, then numbered ones: "Photos", "Photos_1", "Photos_2".
QString candidate(const QString& name, qint64 n) {
    return n == 0 ? name : name + u'_' + QString::number(n);
}

// Anything at the path, a link included.
bool existsOnDisk(const QString& path) {
    // A link whose target is gone still occupies its name; lstat sees it, whereas a test that
    // follows links would report nothing there.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A folder to link must be a directory of its own, no link, and lie outside every folder the
// library manages, neither inside one nor around one.
void checkFolderToLink(ActionInfoDataConverter& r, const QString& path) {
    struct stat st {};
    // The mode is read only after lstat has succeeded; a relative path ends the test before the
    // disk is asked.
    if (!QDir::isAbsolutePath(path) || ::lstat(QFile::encodeName(path).constData(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        fail(r, ActErr_FolderNotExist, QStringLiteral("The folder to link is not a directory. path=") + path);
    for (const QString& url : DBController::getRootFolderURLs().value_or(QStringList())) {
        const QString root = QDir::cleanPath(db::pathForFileURL(url));
        // A root whose URL gives no path cannot be compared with anything.
        if (root.isEmpty()) continue;
        // The relation is asked in both directions. With the root "/data/lib", the folders
        // "/data/lib" and "/data/lib/a" are refused by the first question and "/data" by the
        // second, since linking it would take in the whole root.
        const auto rel = getFolderRelationShip(root, path);
        if (rel == FolderRelationShip::Equal || rel == FolderRelationShip::ParentToChild ||
            getFolderRelationShip(path, root) == FolderRelationShip::ParentToChild)
            fail(r, ActErr_InvalidDesFolder,
                 QStringLiteral("The folder to link lies in a folder of the library. path=") + path);
    }
}

} // namespace

// Settles which folder is the parent and leaves the naming and creation to createChildFolder. A
// request without a parent id goes to the home folder and is then always marked as expanded.
void QVHCHandler::createFolder(ActionInfo_CREATE_FOLDER& r) {
    std::optional<DBFolder> parent;
    if (r._parentFolderID) {
        parent = QVHCDBController::findFolder(r._parentFolderID);
    } else {
        parent = QVHCDBController::getQVDazuFolder();
        r.isExpanded = true;
    }
    // Both tests are needed: when the store has no home folder, the look-up gives a record that
    // exists but has no field set.
    if (!parent || !parent->folderid)
        fail(r, ActErr_DBFolderNotExist,
             QStringLiteral("Parent folder fetch failed. _parentFolderId=") + orNil(r._parentFolderID) +
                 QStringLiteral(", folderName=") + orNil(r.folderName));
    createChildFolder(r, *parent);
}

// Needs the parent's path for the directory and its object id for the store record. The given name
// is cleaned and, when taken, numbered; the record receives the name that was really used, which
// can differ from the one asked for.
void QVHCHandler::createChildFolder(ActionInfo_CREATE_FOLDER& r, const DBFolder& parent) {
    if (!parent.indexpath || !r.folderName || !parent.objectid)
        fail(r, ActErr_InfoError, QStringLiteral("Parameter error."));
    // These characters are dropped, not replaced: "a/b?" becomes "ab". The doubled backslash in
    // the raw string is one literal backslash to the regular expression.
    static const QRegularExpression removed(QStringLiteral(R"([¥/:*?\\"<>|])"));
    const QString name = cleanedName(*r.folderName, removed);
    const QString parentPath = QDir::cleanPath(*parent.indexpath);
    std::vector<QVHCLog> log;
    // The lines of the loop reach the record whichever way it ends.
    struct Flush {
        ActionInfoDataConverter& r;
        std::vector<QVHCLog>& log;
        // `flush` is declared after `log` and so is destroyed before it, while the lines still
        // exist. This also runs when createFolder throws.
        ~Flush() { r._Logs.insert(r._Logs.end(), log.begin(), log.end()); }
    } flush{r, log};
    std::optional<DBFolder> created;
    // The loop ends at the first number that is free, and no directory is made before that.
    for (qint64 n = 0;; ++n) {
        const QString name_n = candidate(name, n);
        const QString path = parentPath + u'/' + name_n;
        // Store and disk are both asked: a registered folder may be missing on disk, and a
        // directory on disk may never have been registered.
        if (QVHCDBController::findFolderAt(path) || existsOnDisk(path)) continue;
        ActionInfo add;
        add.className = QStringLiteral("ActionInfo_ACTION_FOLDER_ADD");
        add.set("_inFolderName", name_n);
        // This is the object id of the parent, not its folder id; addFolder looks the parent up by
        // it.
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

// Makes the directory first and the store record second. When the second part fails, the directory
// is taken back and the error passed on. Lines go into `log` because there is no converter record
// here; the caller moves them into its own.
std::optional<QVHCDBController::DBFolder> QVHCHandler::createFolder(ActionInfo& add, bool isExpanded,
                                                                    std::vector<QVHCLog>& log) {
    const QString name = add.value("_inFolderName").toString();
    const FolderOperate::Plan plan = FolderOperate::createNewFolder(add);
    if (plan.code != ActErr_OK) {
        if (auto l =
                QVHCLog::make(L::LogError, plan.code, QStringLiteral("Make folder error. folderName=") + name,
                              __FILE__, __func__, __LINE__))
            log.push_back(*l);
        // Nothing has been registered at this point, so there is no record to undo; the code of
        // the plan is what the converter will be told.
        throw QVHCError(plan.code, QString());
    }
    try {
        QVHCDBController::addFolder(add, isExpanded);
        // The saved changes are nested maps: "_outFolder", then "Folder", then "inserted". A level
        // that is missing reads as empty, so the list ends up empty and the size test below fails.
        const QVariantList inserted = add.value("_outFolder")
                                          .toMap()
                                          .value(QStringLiteral("Folder"))
                                          .toMap()
                                          .value(QStringLiteral("inserted"))
                                          .toList();
        if (inserted.size() == 1 && inserted.front().typeId() == QMetaType::QVariantMap)
            return DBFolder(inserted.front().toMap());
        // Thrown inside the try block on purpose, so that the handler below also takes the
        // directory back when the insert did not report exactly one folder.
        throw QVHCError(ActErr_DBCoreDataError, QString());
    } catch (const std::exception& e) {
        FolderOperate::rollbackAddFolder(plan);
        if (auto l = QVHCLog::make(L::LogError, std::nullopt,
                                   QStringLiteral("DB registration error of folder info. folderName=") +
                                       name + QStringLiteral(" Error=") + QString::fromUtf8(e.what()),
                                   __FILE__, __func__, __LINE__))
            log.push_back(*l);
        // A bare throw passes on the original exception with its real type, which getActionErr
        // needs to choose the code.
        throw;
    }
}

// Registers a directory where it lies and makes it reachable from the top level under an alias.
// The path is checked before a name is looked for, so a refused folder costs no search.
void QVHCHandler::linkAliasFolder(ActionInfo_LINK_ALIAS_FOLDER& r) {
    if (!r.srcFolderPath || !r.aliasName) fail(r, ActErr_InfoError, QStringLiteral("Parameter error."));
    const QString path = QDir::cleanPath(*r.srcFolderPath);
    checkFolderToLink(r, path);
    // Fewer characters are removed than for a created folder, because no directory is made under
    // this name.
    static const QRegularExpression removed(QStringLiteral("[/:]"));
    const QString name = cleanedName(*r.aliasName, removed);
    QString alias;
    for (qint64 n = 0;; ++n) {
        alias = candidate(name, n);
        // Only other top-level aliases count as taken, so an alias may share its name with an
        // ordinary folder. With "Docs" in use the next try is "Docs_1".
        if (!QVHCDBController::findFolderNamed(alias, true, db::FolderType::folderAlias)) break;
    }
    const auto result = QVHCDBController::linkAliasFolder(path, alias);
    if (!result || !result->folderid)
        fail(r, ActErr_DBCoreDataError,
             QStringLiteral("Return value set failed. folderid=") +
                 (result ? result->folderid.value_or(QString()) : QString()) +
                 QStringLiteral(", folderName=") + (result ? result->name.value_or(QString()) : QString()));
    r.createdFolderID = result->folderid;
    // The alias is returned and not result->name, because the result describes the linked folder,
    // whose own name may be different.
    r.createdFolderName = alias;
}

// Links a directory below a given parent. No name is chosen here: the folder is registered under
// the one it has, and the record of the new folder supplies it.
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

namespace {

using Raw = ActionInfo_CONVERT_ORGANIZER::RawInfo;

// Succeeds as well when the folder is already there, which is the usual case from the second page
// record on, as the pages of a document share their folders.
bool makeFolder(const QString& path) {
    return QFileInfo(path).isDir() || QDir().mkpath(path);
}

// One page record of the document converted into the content's managed folders.
void convertBookInfo(RawConvertError& err, ActionInfo_CONVERT_ORGANIZER& r, const QString& file) {
    // Problems are collected in `err` instead of being raised, so the caller can look at all
    // records of the document before it decides. Errors in the raw or dat list make it discard the
    // raw data; thumbnail errors are only counted in its log.
    QVHC_APPEND(r, L::LogInfo, std::nullopt, QStringLiteral("QVHCFileHandler convertBookInfo start."));
    if (!r.srcFilePath) {
        err.raw.push_back(ActErr_InfoError);
        return;
    }
    QVHC_APPEND(r, L::LogNotice, std::nullopt,
                QStringLiteral("convertBookInfo:contentID=") + r._contentID + QStringLiteral(", file=") +
                    *r.srcFilePath);
    const QString raw = managedFolder(r, QStringLiteral("raw"));
    if (!makeFolder(raw)) {
        QVHC_APPEND(r, L::LogError, std::nullopt, QStringLiteral("Raw folder creation failed. Error") + raw);
        err.raw.push_back(ActErr_FolderNotExist);
        return;
    }
    QVHC_APPEND(r, L::LogNotice, std::nullopt, QStringLiteral("QvhRawFolderPath:") + raw);
    const QString thumb = managedFolder(r, QStringLiteral("thumbnail"));
    if (!makeFolder(thumb)) {
        QVHC_APPEND(r, L::LogError, std::nullopt,
                    QStringLiteral("Thumbnail folder creation failed. Error") + thumb);
        err.thumb.push_back(ActErr_FolderNotExist);
        return;
    }
    const QString profile = managedFolder(r, QStringLiteral("profile"));
    if (!makeFolder(profile)) {
        QVHC_APPEND(r, L::LogError, std::nullopt,
                    QStringLiteral("Profile folder creation failed. Error") + profile);
        err.raw.push_back(ActErr_FolderNotExist);
        return;
    }
    auto record = QVHCBookInfoPlist::init(file);
    if (!record) {
        QVHC_APPEND(r, L::LogError, std::nullopt, QStringLiteral("Failed to load bookInfo_*.plist. ") + file);
        err.raw.push_back(ActErr_FileReadError);
        return;
    }
    // The page number is required because the converted record is filed under it.
    const auto page = record->getPageNum();
    if (!page) {
        QVHC_APPEND(r, L::LogError, std::nullopt,
                    QStringLiteral("Failed to get page number in bookInfo_*.plist. ") + file);
        err.raw.push_back(ActErr_FileReadError);
        return;
    }
    // A record without a crop mode is treated as singleCrop, which adds no raw page.
    switch (record->cropMode.value_or(CropModeType::singleCrop)) {
    case CropModeType::bookCorrectNoSplit:
    case CropModeType::bookCorrectLeftRightSplit:
    case CropModeType::bookCorrectRightLeftSplit:
        // A side that does not fit the record's 16 bits makes no raw page.
        if (const auto side = record->getSheetSideForBookImageInfo();
            record->scannedIndex && side && *side >= INT16_MIN && *side <= INT16_MAX)
            r.raws.push_back(Raw{0, int16_t(*side), *record->scannedIndex});
        break;
    case CropModeType::cutPaper:
        // Cut paper uses the page number for the sheet as well: page 5 gives Raw{5, 1, 5}.
        r.raws.push_back(Raw{*page, 1, *page});
        break;
    default:
        break;
    }
    // The paths of a record are relative to the record's own folder.
    record->update(QFileInfo(file).path(), raw, thumb, profile, err);
    // `err` is shared by the records of one document, so an error from an earlier page ends this
    // one too. The caller then drops the raw data of the whole document, and a record written now
    // would be of no use.
    if (!err.raw.empty() || !err.dat.empty()) return;
    // The record names the files where they will lie.
    for (const QString& kind :
         {QStringLiteral("raw"), QStringLiteral("thumbnail"), QStringLiteral("profile")})
        record->relocate(managedFolder(r, kind), finalFolder(r, kind));
    // Page 3 is written as "3.plist". The file itself goes into the staging folder, although the
    // paths inside it already name the final folders.
    const QString target = raw + QStringLiteral("/%1.plist").arg(*page);
    if (!record->write(target)) {
        QVHC_APPEND(r, L::LogError, std::nullopt,
                    QStringLiteral("Failed to write bookInfo_*.plist. path=") + target);
        err.raw.push_back(ActErr_FileWriteError);
        return;
    }
    // The first record that has a settings file decides for the whole document; later ones do not
    // replace it.
    if (!r.imgScannedSettingsURL) r.imgScannedSettingsURL = record->imgScannedSettingsURL;
    QVHC_APPEND(r, L::LogInfo, std::nullopt, QStringLiteral("QVHCFileHandler convertBookInfo end."));
}

// A document file or collection of the earlier library: below its root by whole components, no
// link.
void checkOrganizerSource(ActionInfo_CONVERT_ORGANIZER& r, const QString& src) {
    struct stat st {};
    // A missing file, a link and a path outside the root all end in the same code. The root test
    // applies only when the request names a root.
    if (::lstat(QFile::encodeName(src).constData(), &st) != 0 || S_ISLNK(st.st_mode) ||
        (r._srcRootFolder && !isInside(src, *r._srcRootFolder)))
        fail(r, ActErr_FileNotExist, QStringLiteral("Failed to target file not found. path=") + src);
}

} // namespace

// The first step for an organizer document: it gathers pages, raw pages and thumbnails and leaves
// the store alone. The sources are tried in a fixed order, and the first that applies ends the
// search: the pages of a JPEG collection, raw page records that pass the date check, the
// organizer's own numbered thumbnails, and last a thumbnail made from the document itself.
void QVHCHandler::registerOrganizerFileInfo(ActionInfo_CONVERT_ORGANIZER& r) {
    if (!r.srcFilePath) fail(r, ActErr_InfoError, QStringLiteral("Failsafe."));
    const QString src = QDir::cleanPath(*r.srcFilePath);
    checkOrganizerSource(r, src);
    // The steps below append to both lists, so entries of an earlier run on the same record would
    // be registered twice.
    r.qvjpgs.clear();
    r.raws.clear();
    beginStaging(r);
    if (isJPGCollection(src)) {
        int n = 0;
        // Counting starts at 1, so that the thumbnail "2.thumbnail.jpg" belongs to the page that
        // registerOrganizerFileToDB later stores with page number 2. A page keeps its place even
        // when its thumbnail fails.
        for (const QString& page : contentsOfJPGCollection(src)) {
            ++n;
            if (const ActionErr e = QVHCFileHandler::createThumbnailFileInFolder(
                    page, QStringLiteral("%1.thumbnail.jpg").arg(n),
                    managedFolder(r, QStringLiteral("thumbnail")));
                e != ActErr_OK)
                QVHC_APPEND(r, L::LogError, e,
                            QStringLiteral("Failed to creation for thumbnail in qvjpgs. file=") +
                                *r.srcFilePath);
            // Each page gets an id of its own here; the second step stores it as the contentId of
            // the page's row.
            r.qvjpgs.push_back(
                {page, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), InfoPlist::init(page)});
        }
        return;
    }
    const QFileInfo doc(src);
    // The records lie in a hidden folder named after the document with its extension: for
    // "/docs/a.pdf" that is "/docs/.organizerraw/a.pdf".
    const QStringList records = getContentFilesOfDir(
        doc.path() + QStringLiteral("/.organizerraw/") + doc.fileName(), QVHCfileExtension::plist);
    // Records that fail the date check are passed over, and the document goes on to the thumbnail
    // steps as if it had none.
    if (!records.isEmpty() && isSameDateAtFileAndInfoPlist(src)) {
        RawConvertError err;
        for (const QString& record : records)
            convertBookInfo(err, r, record);
        QVHC_APPEND(r, L::LogNotice, std::nullopt,
                    QStringLiteral("Rawdata convert result:Raw=%1, Dat=%2, Thumbnail=%3")
                        .arg(err.raw.size())
                        .arg(err.dat.size())
                        .arg(err.thumb.size()));
        // Raw data is kept completely or not at all: a failure on one page of ten discards the raw
        // and profile files of all ten. A failed thumbnail alone does not lead here.
        if (!err.raw.empty() || !err.dat.empty()) {
            r.imgScannedSettingsURL.reset();
            dropManaged(r, QStringLiteral("raw"));
            dropManaged(r, QStringLiteral("profile"));
            fail(r, ActErr_IoUnknownError,
                 QStringLiteral("Failed to hardlink bookInfo_*.plist. file=") + *r.srcFilePath);
        }
        // No other thumbnail is made in this case, since the page records have been given the
        // thumbnail folder already.
        return;
    }
    // Only names made of digits are page thumbnails: "12.jpg" is taken, "cover.jpg" and "12a.jpg"
    // are not.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    QStringList thumbnails;
    for (const QString& f : getContentFilesOfDir(doc.path() + QStringLiteral("/.organizer/") + doc.fileName(),
                                                 QVHCfileExtension::jpg))
        if (digits.match(QFileInfo(f).completeBaseName()).hasMatch()) thumbnails << f;
    if (!thumbnails.isEmpty()) {
        const QString folder = managedFolder(r, QStringLiteral("thumbnail"));
        // A missing folder concerns every thumbnail and ends the step, whereas a single thumbnail
        // that fails below is only logged.
        if (!makeFolder(folder))
            fail(r, ActErr_FolderNotExist,
                 QStringLiteral("Thumbnail folder creation failed. Error") + folder);
        for (const QString& t : thumbnails) {
            std::optional<QString> placed;
            // "3.jpg" arrives as "3.thumbnail.jpg". The final argument has no effect, as the
            // function always copies.
            if (const ActionErr e = QVHCFileHandler::linkOrCopyThumbnail(t, folder, placed, true);
                e != ActErr_OK)
                QVHC_APPEND(r, L::LogError, e,
                            QStringLiteral("Failed to hardlink for thumbnail. file=") + *r.srcFilePath);
        }
        return;
    }
    // The last resort. Other file types go without a thumbnail, and that is no error.
    const ImportFileType type = getFileType(src);
    if (type == ImportFileType::pdf || type == ImportFileType::jpg)
        if (const ActionErr e = QVHCFileHandler::createThumbnailFileInFolder(
                src, QStringLiteral("1.thumbnail.jpg"), managedFolder(r, QStringLiteral("thumbnail")));
            e != ActErr_OK)
            QVHC_APPEND(r, L::LogError, e,
                        QStringLiteral("Failed to creation for thumbnail. file=") + *r.srcFilePath);
}

namespace {

// The way for a document that does not lie in its destination folder. The caller has already made
// sure that srcFilePath is set and has checked it. A destination already known to the record is
// used as it is; only without one is the parent folder looked up.
void copyOrganizerFileToFolder(ActionInfo_CONVERT_ORGANIZER& r) {
    const QString src = QDir::cleanPath(*r.srcFilePath);
    if (!r._folderUrl) {
        const auto parent = QVHCDBController::findFolder(r._parentFolderID);
        if (!parent || !parent->indexpath)
            fail(r, ActErr_DBFolderNotExist, QStringLiteral("Parent folder fetch failed. filepath=") + src);
        r._folderUrl = *parent->indexpath;
    }
    Registration reg;
    // A plain document is one source. A collection gives one source for each page, and since no
    // names are set, its pages are filed under the document's name with serials.
    if (r.qvjpgs.empty()) {
        if (!isSourceFile(src))
            fail(r, ActErr_FileNotExist, QStringLiteral("File not exist. filepath=") + src);
        reg.sources = {src};
    } else {
        for (const auto& p : r.qvjpgs)
            reg.sources << p.srcFileURL;
    }
    // Two forms of the same base name: the title is the one shown in the library, and the file
    // name is derived from that title. A title that leaves no usable file name is refused here,
    // before any copy is planned.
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
    // Reached only for a registered document, because the call above raises on failure.
    r._canOCR = true;
}

// The organizer's keywords as the document's memo: each split into its parts, the first place of
// a part kept, joined by blanks, at most 256 characters.
QString keywordMemo(ActionInfo_CONVERT_ORGANIZER& r, const QString& path, const QStringList& keywords) {
    // A part that occurs again is skipped: keywords that split into "tax", "2020" and "2020",
    // "home" give "tax 2020 home". The comparison is exact, so "Tax" and "tax" both stay.
    QStringList parts;
    for (const QString& k : keywords) {
        const auto split = parseToArray(k, true);
        if (!split) {
            QVHC_APPEND(r, L::LogWarn, std::nullopt,
                        QStringLiteral("Failed to parse keyword. keyword=") + k + QStringLiteral(", file=") +
                            path);
            // One keyword that cannot be split costs only itself; the others still reach the memo.
            continue;
        }
        for (const QString& p : *split)
            if (!parts.contains(p)) parts << p;
    }
    // The limit applies to the joined text, so the cut may fall inside a word.
    return substringTo(parts.join(u' '), 256);
}

} // namespace

// The second step for an organizer document; it relies on the pages, raw pages and staged files
// that registerOrganizerFileInfo left in the record. A document outside its destination folder is
// handed to copyOrganizerFileToFolder. One that lies there already keeps its file, and a single
// transaction adds either a collection with a row for each page, or one document with its raw
// pages and scan information.
void QVHCHandler::registerOrganizerFileToDB(ActionInfo_CONVERT_ORGANIZER& r) {
    if (!r.srcFilePath || !r._parentFolderID) fail(r, ActErr_InfoError, QStringLiteral("Failsafe."));
    const QString src = QDir::cleanPath(*r.srcFilePath);
    if (!QFileInfo::exists(src))
        fail(r, ActErr_FileNotExist,
             QStringLiteral("Failed to target file not found. path=") + *r.srcFilePath);
    checkOrganizerSource(r, src);
    // A folder that cannot be found also takes the copying way, where the second look-up raises
    // the error unless the record already has a destination path.
    const auto destination = QVHCDBController::findFolder(r._parentFolderID);
    // The organizer's folders are linked in place: a document in its destination folder is
    // registered where it lies; one elsewhere is copied into the destination.
    if (!destination || !destination->indexpath ||
        QDir::cleanPath(*destination->indexpath) != QFileInfo(src).path()) {
        copyOrganizerFileToFolder(r);
        return;
    }
    db::DataStackManager* stack = db::DataStackManager::shared();
    if (!stack) return;
    const QString parentID = *r._parentFolderID;
    // The files' facts are read before the store is touched.
    const bool collection = isJPGCollection(src);
    // Kept in the order of r.qvjpgs, because the loop in the transaction picks the facts by the
    // page's index.
    std::vector<std::optional<ContentFileAttributes>> pageFacts;
    for (const auto& p : r.qvjpgs)
        pageFacts.push_back(DBContextMethod::readFileAttributes(p.srcFileURL));
    // The path of a collection has no facts of a single file; those of its pages were read above.
    const auto facts = collection ? std::nullopt : DBContextMethod::readFileAttributes(src);
    const auto documentDate = r.documentDate();
    const auto modifiedDate = r.modifiedDate();
    // Keywords are read only when the request asks for them; otherwise the memo stays empty.
    const std::optional<QStringList> keywords =
        r.convertKeyword.value_or(false) ? keywordsOf(src) : std::nullopt;
    QString memo;
    if (keywords) memo = keywordMemo(r, src, *keywords);
    static const QRegularExpression slashColon(QStringLiteral("[/:]"));
    // Used below as a bit mask: the status counts as waiting for extraction only when all bits of
    // this value are set in it.
    const qint64 summary = db::QVContentProcessStatus::summaryExtracting;
    FileJournal* journal = engineJournal();
    if (!journal) fail(r, ActErr_DBCoreDataError, QStringLiteral("The library's store cannot be opened."));
    // The managed files made for the document go in with its store rows.
    FileTransaction files(*journal, QStringLiteral("data convert"));
    planStaged(r, files);
    const ActionErr code = files.run([&](db::TransactionContext& t) {
        // Registered before any row is created, so that the dictionary for the interface is built
        // from what this transaction saves.
        t.subscribe([&r](db::TransactionContext&, const db::SaveInfo& saved) {
            r._outContent = db::DictionaryForm::asDictionaryForUI(&saved);
        });
        using namespace qv::db;
        if (collection) {
            // The directory of the collection itself becomes a linked folder below the parent; the
            // rows made below belong to that folder.
            const auto linked = QVHCDBController::addLinkFolder(t, parentID, src);
            const auto folder = QVHCDBController::findFolderMO(
                linked ? linked->stringValue(QStringLiteral("folderId")) : QString(), t);
            // The look-up gives nothing when it does not find exactly one folder with the id. The
            // object just returned by addLinkFolder is then used directly.
            const auto pending = linked && !folder ? linked : folder;
            if (!pending)
                fail(r, ActErr_DBFolderNotExist,
                     QStringLiteral("Failed to creation parent folder. path=") + src);
            std::vector<ObjectPtr> pages;
            qint64 size = 0, total = 0;
            for (size_t i = 0; i < r.qvjpgs.size(); ++i) {
                const auto& p = r.qvjpgs[i];
                auto d = t.create<QVDocumentMO>();
                // Fills the row with its defaults, so it has to come first: the values set
                // afterwards replace some of them.
                DBContextMethod::createdefaultContentMOByPath(*d, p.srcFileURL, r._ocrLanguage, true, false,
                                                              0, pageFacts[i]);
                d->setValue("pageNumber", qlonglong(i + 1));
                d->setValue("contentId", p.contentID);
                d->setValue("isImportContent", true);
                d->setValue("fileType", 2);
                if (const auto dd = p.documentDate()) d->setValue("documentDate", *dd);
                if (const auto md = p.modifiedDate()) d->setValue("modifiedDate", *md);
                d->setValue("documentMemo", QString());
                // The status must be read before the next statement overwrites it. One page that
                // could be recognised is enough for the whole collection.
                if (!r._canOCR && (d->integerValue(QStringLiteral("processStatus")) & summary) == summary)
                    r._canOCR = true;
                // The pages count as finished; whether text is still to be extracted is noted only
                // in the collection's own row.
                d->setValue("processStatus", qlonglong(QVContentProcessStatus::finished));
                size += d->integerValue(QStringLiteral("fileSize"));
                total += d->integerValue(QStringLiteral("totalPages"));
                pages.push_back(d);
            }
            // The row of the collection as a whole. It has no file of its own, hence the empty
            // path and empty facts; type, size and page count are taken from the pages.
            auto c = t.create<QVDocumentMO>();
            DBContextMethod::createdefaultContentMOByPath(*c, QString(), r._ocrLanguage, true, false, 0,
                                                          ContentFileAttributes{});
            // The first page with a path stands for the collection's file type.
            for (const auto& p : r.qvjpgs)
                if (!p.srcFileURL.isEmpty()) {
                    const auto uti = getUniformTypeId(p.srcFileURL);
                    c->setValue("uniformTypeId", uti ? QVariant(*uti) : QVariant());
                    break;
                }
            // The title is cut to 64 characters first. Each "/" or ":" is then replaced by one
            // "_", so the length stays within the limit.
            QString title = substringTo(QFileInfo(src).completeBaseName(), 64);
            title.replace(slashColon, QStringLiteral("_"));
            c->setValue("title", title);
            c->setValue("contentId", r._contentID);
            c->setValue("ocrLanguage", QString::number(r._ocrLanguage));
            c->setValue("summary", QString());
            // Extraction is requested only when a recognition language is set and at least one
            // page allows it; otherwise the collection is finished at once.
            qint64 status = QVContentProcessStatus::finished;
            if (r._ocrLanguage != kNoOcrLanguage && r._canOCR)
                status = QVContentProcessStatus::summaryExtracting | QVContentProcessStatus::fromImport;
            else
                QVLOG_WARN("Not do OCR");
            c->setValue("processStatus", status);
            c->setValue("fileType", 3);
            if (documentDate) c->setValue("documentDate", *documentDate);
            if (modifiedDate) c->setValue("modifiedDate", *modifiedDate);
            c->setValue("documentMemo", QString());
            c->setValue("isImportContent", true);
            c->setObject("contentFolder", pending);
            c->setObjects("documents", pages);
            // The sums over the pages, so a collection of three files of 100, 200 and 300 bytes is
            // stored with a size of 600.
            c->setValue("fileSize", size);
            c->setValue("totalPages", total);
            return;
        }
        // Fetched again inside the transaction: `destination` is a plain copy of the folder's
        // fields, while the relation set at the end needs the managed object.
        const auto folder = QVHCDBController::findFolderMO(parentID, t);
        if (!folder)
            fail(r, ActErr_DBFolderNotExist, QStringLiteral("Failed to fetch parent folder. file=") + src);
        std::vector<ObjectPtr> raws;
        // Each raw page gathered by convertBookInfo becomes an object of its own, attached to the
        // document further down. A document without raw data leaves the list empty, and the
        // relation is then not set.
        for (const Raw& raw : r.raws) {
            auto o = t.create(QVEntityName::rawData);
            o->setValue("createDate", QDateTime::currentDateTimeUtc());
            o->setValue("pageNumber", qlonglong(raw.pageNumber));
            o->setValue("sheetSide", int(raw.SheetSide));
            o->setValue("sheetNumber", qlonglong(raw.SheetNumber));
            raws.push_back(o);
        }
        auto d = t.create<QVDocumentMO>();
        DBContextMethod::createdefaultContentMOByPath(*d, src, r._ocrLanguage, true, false, 0, facts);
        // A row without a title stays without one; only an existing text has its characters
        // replaced.
        if (d->value(QStringLiteral("title")).typeId() == QMetaType::QString) {
            QString title = d->stringValue(QStringLiteral("title"));
            title.replace(slashColon, QStringLiteral("_"));
            d->setValue("title", title);
        }
        // The id has to be the one from the first step, because the thumbnail and raw folders were
        // chosen by it.
        d->setValue("contentId", r._contentID);
        d->setValue("isImportContent", true);
        if (documentDate) d->setValue("documentDate", *documentDate);
        if (modifiedDate) d->setValue("modifiedDate", *modifiedDate);
        d->setValue("documentMemo", memo);
        // Unlike in a collection, the status set by the defaults is kept here and only reported to
        // the caller.
        if ((d->integerValue(QStringLiteral("processStatus")) & summary) == summary) r._canOCR = true;
        if (!raws.empty()) d->setObjects("rawdatas", raws);
        if (r.imgScannedSettingsURL) {
            auto scan = t.create<QVScanInfoMO>();
            scan->setValue("scanDataPath", *r.imgScannedSettingsURL);
            // Takes over the modified date from the row, so it has to come after the line that may
            // replace that date with the organizer's.
            scan->setValue("createDate", d->value(QStringLiteral("modifiedDate")));
            d->setObject("scanInfo", scan);
        }
        d->setObject("contentFolder", folder);
    });
    if (code != ActErr_OK)
        fail(r, code, QStringLiteral("Fail to register file to db. filepath=") + *r.srcFilePath);
}

// ---- business cards ----

namespace {

// Counts from midnight UTC on 1 January 2001 and keeps fractions to the millisecond: 86400.5 gives
// 2 January 2001, 00:00:00.500. A negative number gives an earlier date.
QDateTime referenceDate(double seconds) {
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)
        .addMSecs(qint64(std::llround(seconds * 1000.0)));
}

// The low 16 bits as a signed number.
int low16(int32_t v) {
    // 40000 becomes -25536 and 65537 becomes 1, while values that fit 16 bits, such as -1, stay as
    // they are. The steps through unsigned types cut off the upper half without relying on signed
    // overflow.
    return int(int16_t(uint16_t(uint32_t(v) & 0xffffu)));
}

// A limit of 0 leaves the text uncut. A missing text gives an invalid variant, which stays
// distinct from an empty text.
QVariant textOr(const std::optional<QString>& v, int limit = 0) {
    if (!v) return QVariant();
    return limit > 0 ? substringTo(*v, limit) : *v;
}

// The card's attributes in the store, from the card product's fields.
QVariantMap cardValues(const QVHCNomiroEntity& e) {
    // The text fields other than the address get an entry even when the card lacks them, with an
    // empty variant as value. The address, dates and numbers are left out when missing.
    QVariantMap v;
    if (e.address) {
        QString a = *e.address;
        // The pair is replaced first, so a Windows line break becomes one blank and not two. The
        // cut to 255 characters comes last and applies to the text as it is stored.
        a.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        a.replace(u'\r', u' ');
        a.replace(u'\n', u' ');
        v.insert("address", substringTo(a, 255));
    }
    v.insert("addressXY", textOr(e.address_xy));
    if (e.register_date) v.insert("cardDate", referenceDate(*e.register_date));
    if (e.check) v.insert("check", low16(*e.check));
    v.insert("city", textOr(e.city));
    v.insert("company", textOr(e.company, 128));
    v.insert("companyKana", textOr(e.company_kana, 128));
    v.insert("companyXY", textOr(e.company_xy));
    if (e.countryid) v.insert("countryID", low16(*e.countryid));
    // The fields that are stored uncut. The pointers refer to members of `e` and are used only
    // within this call.
    const std::pair<const char*, const std::optional<QString>*> texts[] = {
        {"countryName", &e.country},
        {"department", &e.department},
        {"departmentXY", &e.department_xy},
        {"emailXY", &e.e_mail_xy},
        {"familyName", &e.family_name},
        {"familyNameKana", &e.family_name_kana},
        {"faxNumber", &e.fax_number},
        {"faxNumberXY", &e.fax_number_xy},
        {"firstName", &e.first_name},
        {"firstNameKana", &e.first_name_kana},
        {"fullNameXY", &e.full_name_xy},
        {"jobTitle", &e.job_title},
        {"jobTitleXY", &e.job_title_xy},
        {"memo", &e.memo},
        {"memoXY", &e.memo_xy},
        {"middleName", &e.middle_name},
        {"middleNameKana", &e.middle_name_kana},
        {"mobilePhone", &e.mobile_number},
        {"mobilePhoneXY", &e.mobile_number_xy},
        {"phoneNumberXY", &e.telephone_number_xy},
        {"prefixName", &e.prefix_name},
        {"prefixNameKana", &e.prefix_name_kana},
        {"state", &e.state},
        {"street", &e.street},
        {"suffixName", &e.suffix_name},
        {"suffixNameKana", &e.suffix_name_kana},
        {"syncID", &e.syncid},
        {"syncEmail", &e.sync_email},
        {"syncPhoneFax", &e.sync_phone_fax},
        {"syncPhoneMobile", &e.sync_phone_mobile},
        {"syncPhoneWork", &e.sync_phone_work},
        {"syncStreet", &e.sync_street},
        {"syncURL", &e.sync_url},
        {"website", &e.web_page_address},
        {"websiteXY", &e.web_page_address_xy},
        {"zipCode", &e.zip_postalcode},
        {"zipCode_XY", &e.zip_postalcode_xy},
    };
    for (const auto& [key, value] : texts)
        v.insert(QLatin1String(key), textOr(*value));
    // These fields have a length limit in common with company above: a text beyond the limit is
    // shortened, and the card is still taken.
    v.insert("email", textOr(e.e_mail, 128));
    v.insert("fullName", textOr(e.full_name, 64));
    v.insert("fullNameKana", textOr(e.full_name_kana, 64));
    v.insert("phoneNumber", textOr(e.telephone_number, 40));
    if (e.status) v.insert("status", low16(*e.status));
    return v;
}

// An image of the card in the product's Images folder: one name, no way out, no link.
std::optional<QString> cardImage(const QString& images, const QString& name) {
    // This judges the name alone. Whether the file exists and is no link is left to the caller's
    // isSourceFile test.
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..") return std::nullopt;
    return images + u'/' + name;
}

} // namespace

// The first step for a card. It settles the source, which is the face image alone or a PDF joined
// from face and back, then a free name in the destination and the thumbnail. The results lie in
// r._cardSource, r._dstFileUrl and r._pendingTempPdf until registerCardToDB copies the file and
// clears the work folder. Faults of the card's images are returned as codes; missing parameters
// are raised.
ActionErr QVHCHandler::copyNomiroFileToDst(ActionInfo_CONVERT_NOMIRO& r) {
    if (!r._srcRootFolder || !r.srcEntity || !r._folderUrl)
        fail(r, ActErr_InfoError, QStringLiteral("Failsafe"));
    // Cleared before anything can fail: without a destination registerCardToDB registers the
    // card's data without a file.
    r._dstFileUrl.reset();
    r._pendingTempPdf.reset();
    beginStaging(r);
    const QVHCNomiroEntity& e = *r.srcEntity;
    const QString images = QDir::cleanPath(*r._srcRootFolder) + QStringLiteral("/Images");
    // Only a missing name ends here; an empty one is refused by cardImage just below.
    if (!e.face_image_file) {
        QVHC_APPEND(r, L::LogError, ActErr_FileNotExist,
                    QStringLiteral("Face image file is nil. name=") + r.filename());
        return ActErr_FileNotExist;
    }
    const auto face = cardImage(images, *e.face_image_file);
    if (!face || !isSourceFile(*face)) {
        QVHC_APPEND(r, L::LogError, ActErr_FileNotExist,
                    QStringLiteral("Face image file not exist. path=") + images + u'/' + *e.face_image_file);
        return ActErr_FileNotExist;
    }
    QString source = *face;
    // A back side turns the card into a PDF of two images. With the face alone, the image itself
    // is the source and no work folder is needed.
    if (e.back_image_file && !e.back_image_file->isEmpty()) {
        const auto back = cardImage(images, *e.back_image_file);
        const QString work = QVHCFileHandler::createWorkFolder(QStringLiteral("card-"));
        // Named after the face, so "12.jpg" gives "12.pdf" in the work folder.
        const QString joined = work + u'/' + QFileInfo(*face).completeBaseName() + QStringLiteral(".pdf");
        // The joining comes last in the condition, so nothing is written unless both images are
        // there and the work folder exists.
        if (!back || !isSourceFile(*back) || work.isEmpty() ||
            !QVHCImageHandler::joinPdf({*face, *back}, joined)) {
            if (!work.isEmpty()) QDir(work).removeRecursively();
            QVHC_APPEND(r, L::LogError, ActErr_InvalidFile,
                        QStringLiteral("Failure join PDFs. name=") + r.filename());
            return ActErr_InvalidFile;
        }
        source = joined;
        // From here on an exit without success has to call dropTemp. On success the folder must
        // stay, because the joined PDF is copied only in the second step.
        r._pendingTempPdf = work;
    }
    const auto dropTemp = [&] {
        if (r._pendingTempPdf) QDir(*r._pendingTempPdf).removeRecursively();
        r._pendingTempPdf.reset();
    };
    // The joined PDF lies in a work folder of ours: the face it is named after is what is checked.
    if (const ActionErr c = FileHandler::checkIsValidFileForDataConvert(*face, true); c != ActErr_OK) {
        QVHC_APPEND(r, L::LogError, c,
                    QStringLiteral("Invalid file. path=") + *face + QStringLiteral(", actErr=") +
                        QString::number(c));
        dropTemp();
        return c;
    }
    const QString folder = QDir::cleanPath(*r._folderUrl);
    const QString suffix = QFileInfo(source).suffix();
    // The name carries the suffix of the real source, so a joined card ends in ".pdf" even when
    // its face is a JPEG. A source without a suffix gets no trailing full stop.
    const QString name = FileUtility::getNewFileName(
        folder + u'/' + r.filename() + (suffix.isEmpty() ? QString() : u'.' + suffix), folder, false);
    if (name.isEmpty() || name.contains(u'/')) {
        dropTemp();
        fail(r, ActErr_InvalidFileName, QStringLiteral("Invalid file name. fileName=") + r.filename());
    }
    r._dstFileUrl = folder + u'/' + name;
    r._cardSource = source;
    // A card without a thumbnail is still worth importing, so the failure is only logged.
    if (const ActionErr c = QVHCFileHandler::createThumbnailFileInFolder(
            source, QStringLiteral("1.thumbnail.jpg"), managedFolder(r, QStringLiteral("thumbnail")));
        c != ActErr_OK)
        QVHC_APPEND(r, L::LogError, c,
                    QStringLiteral("Failed to creation for thumbnail in card. file=") + source);
    // The file itself is copied with the store row, in one journalled change.
    return ActErr_OK;
}

// The second step for a card: builds the row from the card's fields and registers it, with the
// file chosen by copyNomiroFileToDst when there is one, or with the data alone.
void QVHCHandler::registerCardToDB(ActionInfo_CONVERT_NOMIRO& r) {
    struct DropTemp {
        ActionInfo_CONVERT_NOMIRO& r;
        // Declared before the first check, so the work folder goes on every way out, an exception
        // included. It must not go earlier: the joined PDF is the source of the copy made during
        // the registration.
        ~DropTemp() {
            if (r._pendingTempPdf) QDir(*r._pendingTempPdf).removeRecursively();
            r._pendingTempPdf.reset();
        }
    } dropTemp{r};
    if (!r.srcEntity || !r._folderUrl) fail(r, ActErr_InfoError, QStringLiteral("Failsafe"));
    const QVHCNomiroEntity& e = *r.srcEntity;
    Registration reg;
    reg.contentType = kContentCard;
    reg.title = substringTo(r.title(), 64);
    reg.fileName = r.filename();
    const bool withFile = r._dstFileUrl && r._cardSource && isSourceFile(*r._cardSource);
    if (withFile) {
        reg.sources = {*r._cardSource};
        // The name settled in the first step. One name for one source makes
        // registerThroughScanRoad use it instead of generating one with a serial.
        reg.names = {QFileInfo(*r._dstFileUrl).fileName()};
    }
    std::optional<QString> label;
    if (r.existsAttachedFile() && r._dstFileUrl) {
        // Only a card with attached files needs the label. It is the name of the card's file, cut
        // to 32 characters, so "Smith_1.pdf" gives "Smith_1".
        label = substringTo(QFileInfo(*r._dstFileUrl).completeBaseName(), 32);
        reg.labels = QStringList{*label};
    }
    reg.ocrLanguage = r._ocrLanguage;
    reg.values = cardValues(e);
    reg.values.insert("pageNumber", 1);
    // Counts the sides that have an image name: 2 with face and back, 1 with the face alone. A
    // card registered without a file is stored with 0 pages whatever names it has.
    const int pages = (e.face_image_file && !e.face_image_file->isEmpty() ? 1 : 0) +
                      (e.back_image_file && !e.back_image_file->isEmpty() ? 1 : 0);
    reg.values.insert("totalPages", withFile ? pages : 0);
    reg.values.insert("processStatus", qlonglong(db::QVContentProcessStatus::finished));
    reg.values.insert("isImportContent", true);
    // The date of the last update comes first and the date of acceptance is the substitute. With
    // neither, no value is set here.
    if (e.update_date)
        reg.values.insert("modifiedDate", referenceDate(*e.update_date));
    else if (e.accept_date)
        reg.values.insert("modifiedDate", referenceDate(*e.accept_date));
    // Copied so that the hook holds its own values and does not refer back to the record.
    const std::optional<QString> country = e.country;
    const std::optional<double> registered = e.register_date;
    reg.hook = [country, registered](db::TransactionContext& t, db::QVContentMO& card) {
        if (registered) {
            auto scan = t.create<db::QVScanInfoMO>();
            scan->setValue("createDate", referenceDate(*registered));
            card.setObject("scanInfo", scan);
        } else {
            // Clears the relation explicitly, so a card without a registration date has no scan
            // information.
            card.setObject("scanInfo", nullptr);
        }
        std::shared_ptr<db::ManagedObject> region;
        if (country) {
            // A country that is known by id gets its region through that id. Only when this gives
            // no region is one found or made by the name as written on the card.
            if (const auto id = findRegionId(*country)) region = DBAttributeHandle::addRegionMO(*id, t);
            if (!region) region = QVHCDBController::addRegionMO(*country, t);
        }
        card.setObject("region", region);
    };
    try {
        registerThroughScanRoad(r, reg, nullptr);
    } catch (const std::exception& error) {
        QVHC_APPEND(r, L::LogError, std::nullopt,
                    QStringLiteral("DB registration error of nomiro file meta-info. file=") +
                        r._dstFileUrl.value_or(QStringLiteral("nil")) + QStringLiteral(", Error=") +
                        QString::fromUtf8(error.what()));
        // The cause was already chosen where the error arose; this handler only adds which card it
        // was.
        throw;
    }
    // Put into the record only after the registration, so a failed card hands out no label.
    if (label) r._tags = QStringList{*label};
}

// ---- attached files ----

ActionErr QVHCHandler::copyConvertFileToDst(ActionInfo_CONVERT_FILE& r) {
    // The first step for a file attached to a card: it checks the source, settles a free name and
    // makes the thumbnail. r._dstFileUrl only announces the place, as the file itself is not there
    // until registerConvertFileToDB has run.
    if (!r.srcFilePath || !r._folderUrl) fail(r, ActErr_InfoError, QStringLiteral("Failsafe."));
    beginStaging(r);
    const QString src = QDir::cleanPath(*r.srcFilePath);
    // An existing file is not enough: when the request names a root folder, the file must also lie
    // below it. Both faults give the same code.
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
    // Here the characters are replaced and not dropped, so "a:b.pdf" becomes "a_b.pdf" and two
    // names differing only in the position of such a character stay different.
    base.replace(refused, QStringLiteral("_"));
    const QString candidate = base + (info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
    const QString folder = QDir::cleanPath(*r._folderUrl);
    const QString name = FileUtility::getNewFileName(folder + u'/' + candidate, folder, false);
    if (name.isEmpty() || name.contains(u'/'))
        fail(r, ActErr_InvalidFileName, QStringLiteral("Invalid file name. filepath=") + src);
    const ImportFileType type = getFileType(src);
    // Other file types are imported without a thumbnail, and a thumbnail that fails does not stop
    // the import either.
    if (type == ImportFileType::pdf || type == ImportFileType::jpg)
        if (const ActionErr e = QVHCFileHandler::createThumbnailFileInFolder(
                src, QStringLiteral("1.thumbnail.jpg"), managedFolder(r, QStringLiteral("thumbnail")));
            e != ActErr_OK)
            QVHC_APPEND(r, L::LogError, e,
                        QStringLiteral("Create thumbnail error. path=") + src + QStringLiteral(", id=") +
                            r._contentID);
    // The file itself is copied with the store row, in one journalled change.
    r._dstFileUrl = folder + u'/' + name;
    return ActErr_OK;
}

// The second step for an attached file; it takes the name from r._dstFileUrl and so needs
// copyConvertFileToDst to have succeeded. The source is checked again because it is read only now,
// when the copy and the row are made.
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
    // Exactly one name for the one source, so that the file really arrives at the announced
    // destination.
    reg.names = {QFileInfo(destination).fileName()};
    // The title comes from the source's name and the file name from the destination, so characters
    // that file names refuse are not yet replaced in the text the title is made from.
    reg.title = Common::trimContentTitle(QFileInfo(src).completeBaseName());
    reg.fileName = QFileInfo(destination).completeBaseName();
    reg.labels = r._tags;
    // A missing tag is worth a line in the log but does not stop the file, which is then
    // registered without a label.
    if (!r._tags)
        QVHC_APPEND(r, L::LogWarn, std::nullopt,
                    QStringLiteral("There was no tag for attatched file. filePath=") + destination);
    reg.ocrLanguage = r._ocrLanguage;
    try {
        registerThroughScanRoad(r, reg, nullptr);
    } catch (const std::exception& e) {
        // The thumbnail was made in the first step and would otherwise be left without a content.
        dropManaged(r, QStringLiteral("thumbnail"));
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

namespace {

// A number at the start of the text as the receipt product wrote amounts: blanks, a sign, digits
// with at most one decimal point and an exponent; 0 when none is there.
double leadingNumber(const QString& text) {
    // Reading stops at the first character that does not fit: " 12.50 EUR" gives 12.5, ".5e2"
    // gives 50 and "abc" gives 0. Text after the number is ignored.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

// A date of the receipt product: "yyyy-MM-dd HH:mm:ss" in the machine's time zone.
std::optional<QDateTime> receiptDate(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    // The C locale keeps the reading independent of the user's language settings. A text with an
    // impossible date, such as month 13, gives no value.
    const QDateTime d = QLocale::c().toDateTime(*text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid()) return std::nullopt;
    return d;
}

// An image of the receipt in the product's body folder: one name, no way out, no link.
std::optional<QString> bodyImage(const QString& body, const QString& name) {
    // The name is judged before a path is built from it. Unlike cardImage, this also tests the
    // file, so a result always names a regular file found at that moment.
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..") return std::nullopt;
    const QString path = body + u'/' + name;
    if (!isSourceFile(path)) return std::nullopt;
    return path;
}

} // namespace

ActionErr QVHCHandler::copyReceiptFileToDst(ActionInfo_CONVERT_RECEIPT& r) {
    if (!r._folderUrl) fail(r, ActErr_InfoError, QStringLiteral("Failsafe."));
    // A record used again must not carry over files from its earlier run, since both steps read
    // these fields.
    r.dstFileUrls.clear();
    r.registerImageType.reset();
    r._receiptSources.clear();
    r._pendingWork.reset();
    beginStaging(r);
    const QString body =
        QDir::cleanPath(r._srcRootFolder.value_or(QString())) + QStringLiteral("/qvrimg/body");
    if (!r._srcRootFolder || !QFileInfo(body).isDir()) {
        QVHC_APPEND(r, L::LogWarn, ActErr_FolderNotExist,
                    QStringLiteral("Receipt image body folder not exist. filePath=") + body);
        return ActErr_FolderNotExist;
    }
    // A receipt without images is valid. registerImageType stays empty, and the second step stores
    // the data alone.
    if (r.srcImageEntities.empty()) return ActErr_OK;
    const QString folder = QDir::cleanPath(*r._folderUrl);
    // One image whose name begins with "T" is enough to send all images of the receipt into a
    // single PDF.
    const bool pdf = std::any_of(r.srcImageEntities.begin(), r.srcImageEntities.end(),
                                 [](const auto& e) { return e.ImageFile && e.ImageFile->startsWith(u'T'); });
    // Every image is there before anything is made; the files are copied with the store row.
    QStringList sources;
    for (const auto& e : r.srcImageEntities) {
        const QString name = e.ImageFile.value_or(QString());
        // An entry without a name is passed over for JPEG receipts. For a PDF it goes on to
        // bodyImage, which refuses the empty name, and the step ends with ActErr_FileNotExist.
        if (name.isEmpty() && !pdf) continue;
        const auto path = bodyImage(body, name);
        if (!path) {
            dropManaged(r, QStringLiteral("thumbnail"));
            QVHC_APPEND(r, L::LogError, ActErr_FileNotExist,
                        QStringLiteral("Receipt image not exist. fileName=") + body + u'/' + name);
            return ActErr_FileNotExist;
        }
        sources << *path;
    }
    if (pdf) {
        r.registerImageType = ActionInfo_CONVERT_RECEIPT::ConvertImageType::pdf;
        // The name is looked up in the destination folder, but the PDF is made under it in the
        // work folder and copied from there by the second step.
        const QString name =
            FileUtility::getNewFileName(folder + u'/' + r.filename() + QStringLiteral(".pdf"), folder, false);
        const QString work = QVHCFileHandler::createWorkFolder(QStringLiteral("receipt-"));
        const QString made = work + u'/' + name;
        // Both strings are tested before imageToPdf is called, because `made` is a usable path
        // only when neither is empty.
        if (work.isEmpty() || name.isEmpty() || !QVHCImageHandler::imageToPdf(sources, made)) {
            if (!work.isEmpty()) QDir(work).removeRecursively();
            QVHC_APPEND(r, L::LogError, ActErr_FileWriteError,
                        QStringLiteral("PDF file creation failure. filePath=") + folder + u'/' + name);
            return ActErr_FileWriteError;
        }
        // Recorded only once the PDF exists. The folder has to outlive this function, and
        // registerReceiptToDB removes it.
        r._pendingWork = work;
        if (const ActionErr c = QVHCFileHandler::createThumbnailFileInFolder(
                made, QStringLiteral("1.thumbnail.jpg"), managedFolder(r, QStringLiteral("thumbnail")));
            c != ActErr_OK) {
            dropManaged(r, QStringLiteral("thumbnail"));
            QVHC_APPEND(r, L::LogError, c,
                        QStringLiteral("Thumbnail file creation failed. filePath=") + folder + u'/' + name);
        }
        r._receiptSources = {made};
        r.dstFileUrls = {folder + u'/' + name};
        return ActErr_OK;
    }
    r.registerImageType = r.srcImageEntities.size() == 1
                              ? ActionInfo_CONVERT_RECEIPT::ConvertImageType::jpg
                              : ActionInfo_CONVERT_RECEIPT::ConvertImageType::jpg_group;
    // The files are not on disk yet, so the folder alone would offer the same free name for each
    // page. The names already given out are passed along, in lower case to match names that differ
    // only in case.
    QStringList planned;
    int n = 1;
    for (const QString& src : sources) {
        const QString name = FileUtility::getNewFileName(
            folder + u'/' + r.filename() + QStringLiteral(".jpg"), folder, false, planned);
        planned << name.toLower();
        // Page n of the receipt has the thumbnail "n.thumbnail.jpg". The number rises even when
        // one fails, so the later ones keep their pages.
        if (const ActionErr c =
                QVHCFileHandler::createThumbnailFileInFolder(src, QStringLiteral("%1.thumbnail.jpg").arg(n),
                                                             managedFolder(r, QStringLiteral("thumbnail")));
            c != ActErr_OK)
            QVHC_APPEND(r, L::LogError, c,
                        QStringLiteral("Thumbnail file creation failed. filePath=") + folder + u'/' + name);
        r.dstFileUrls << folder + u'/' + name;
        ++n;
    }
    r._receiptSources = sources;
    return ActErr_OK;
}

// The second step for a receipt: it turns the receipt's fields into row values, leaves the related
// objects to a hook and registers everything with the files of copyReceiptFileToDst.
void QVHCHandler::registerReceiptToDB(ActionInfo_CONVERT_RECEIPT& r) {
    struct DropWork {
        ActionInfo_CONVERT_RECEIPT& r;
        // Runs on every way out, after the PDF in the work folder has been copied or the
        // registration has failed.
        ~DropWork() {
            if (r._pendingWork) QDir(*r._pendingWork).removeRecursively();
            r._pendingWork.reset();
        }
    } dropWork{r};
    // The four entity fields are tested here because they are dereferenced further down without
    // another check.
    if (!r.srcEntity || !r._folderUrl || !r.srcEntity->Amount || !r.srcEntity->OCRPageNumber ||
        !r.srcEntity->Tax || !r.srcEntity->Unchecked)
        fail(r, ActErr_InfoError, QStringLiteral("Failsafe."));
    const QVHCReceiptEntity& e = *r.srcEntity;
    using Type = ActionInfo_CONVERT_RECEIPT::ConvertImageType;
    Registration reg;
    reg.contentType = kContentReceipt;
    reg.title = substringTo(r.title(), 64);
    reg.fileName = r.filename();
    // Names are matched to sources by position, so they are used only when both lists have the
    // same length.
    if (r.registerImageType && r._receiptSources.size() == r.dstFileUrls.size()) {
        reg.sources = r._receiptSources;
        for (const QString& d : r.dstFileUrls)
            reg.names << QFileInfo(d).fileName();
    }
    // Only the value 1 gives the label; other values are still stored as "unchecked" below when
    // they fit. A missing translation falls back to the English word.
    if (e.Unchecked == 1) {
        const QString tag = localizedString(QStringLiteral("receipt_label_unchecked"));
        reg.labels = QStringList{tag.isEmpty() ? QStringLiteral("Unchecked") : tag};
    }
    reg.ocrLanguage = r._ocrLanguage;
    QVariantMap& v = reg.values;
    v.insert("processStatus", qlonglong(db::QVContentProcessStatus::finished));
    v.insert("isImportContent", true);
    if (const auto d = receiptDate(e.ModifiedDate)) v.insert("modifiedDate", *d);
    const qlonglong images = qlonglong(r.srcImageEntities.size());
    // Without an image type the value -1 matches no case, so the receipt is stored as one without
    // a file. For a group of JPEG files no page count is set here, unlike in the other cases.
    switch (r.registerImageType ? int(*r.registerImageType) : -1) {
    case int(Type::jpg):
        v.insert("fileType", 2);
        v.insert("totalPages", 1);
        break;
    case int(Type::jpg_group):
        v.insert("fileType", 3);
        break;
    case int(Type::pdf):
        v.insert("fileType", 1);
        v.insert("totalPages", images);
        break;
    default:
        v.insert("fileType", 4);
        v.insert("totalPages", images);
        break;
    }
    // The amount arrives as text and is stored as a number; a text that does not begin with a
    // number is stored as 0.
    v.insert("amount", leadingNumber(*e.Amount));
    v.insert("comments", e.Comments ? QVariant(*e.Comments) : QVariant());
    v.insert("ocrPageNumber", *e.OCRPageNumber);
    const auto date = receiptDate(e.ReceiptDate);
    v.insert("receiptDate", date ? QVariant(*date) : QVariant());
    const std::pair<const char*, const std::optional<QString>*> rects[] = {
        {"rectAmount", &e.AmountRect},
        {"rectCardNumber", &e.CardNumberRect},
        {"rectCardType", &e.CardTypeRect},
        {"rectCurrencySign", &e.CurrencySignRect},
        {"rectPaymentMethod", &e.PaymentMethodRect},
        {"rectReceiptDate", &e.ReceiptDateRect},
        {"rectTax", &e.TaxRect},
        {"rectVendor", &e.VendorRect},
    };
    // `*value` is the optional field, which tells whether there is a rectangle, and `**value` is
    // its text. A missing one is stored as an empty variant.
    for (const auto& [key, value] : rects)
        v.insert(QLatin1String(key), *value ? QVariant(**value) : QVariant());
    v.insert("tax", leadingNumber(*e.Tax));
    // The review mark is 16 bits wide in the store; a value beyond is not kept.
    if (*e.Unchecked >= INT16_MIN && *e.Unchecked <= INT16_MAX)
        v.insert("unchecked", int(*e.Unchecked));
    else
        QVHC_APPEND(r, L::LogWarn, std::nullopt,
                    QStringLiteral("Unchecked out of range. value=") + QString::number(*e.Unchecked));
    // The hook keeps this copy, so it does not depend on the record while the transaction runs.
    const QVHCReceiptEntity entity = e;
    reg.hook = [entity](db::TransactionContext& t, db::QVContentMO& c) {
        const auto& x = entity;
        c.setObject("cardNumber", DBAttributeHandle::addCardNumberMO(x.CardNumber_Value, t));
        c.setObject("cardType", DBAttributeHandle::addCardTypeMO(x.CardType_Value, t));
        c.setObject("currencySign", DBAttributeHandle::addCurrencySignMO(x.CurrencySign_Value, t));
        c.setObject("paymentMethod", DBAttributeHandle::addPaymentMethodMO(x.PaymentMethod_Value, t));
        c.setObject("category", QVHCDBController::addCategoryMO(x.Category_Name, std::nullopt, t));
        // The category's name is passed as the parent, so the subcategory is looked for below it.
        // A receipt without a category gets its subcategory at the top level.
        c.setObject("subcategory", QVHCDBController::addCategoryMO(x.Subcategory_Name, x.Category_Name, t));
        // The name is cut to 80 characters before the look-up, so a long vendor name is found
        // again under its shortened form. A missing vendor stays missing and does not become an
        // empty name.
        c.setObject(
            "vendor",
            DBAttributeHandle::addVendorMO(
                x.Vendor_Name ? std::optional<QString>(substringTo(*x.Vendor_Name, 80)) : std::nullopt, t));
        c.setObject("taxType", QVHCDBController::findTaxType(t, x.TaxType));
        c.setObject("taxCategory", QVHCDBController::findTaxCatetory(t, x.TaxCategory));
    };
    QStringList placed;
    try {
        registerThroughScanRoad(r, reg, &placed);
    } catch (const std::exception& error) {
        // Removes the thumbnails made in the first step, because no content will refer to them;
        // the error then goes on to the caller unchanged.
        dropManaged(r, QStringLiteral("thumbnail"));
        QVLOG_ERROR("registerReceiptToDB: %s", error.what());
        throw;
    }
    // The planned paths give way to those really used, whose names have been normalised on the
    // way.
    if (r.registerImageType) r.dstFileUrls = placed;
}

} // namespace qv::reg
