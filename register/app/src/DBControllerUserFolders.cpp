// The facade's user folders: a folder tree registered in place with its sidebar alias, its files
// as documents (or the bookmarked contents of those files moved in), what the release of one
// concerns, and the bookmarked contents with the files their bookmarks resolve to.

#include "DBContextMethod.h"
#include "DBController.h"
#include "EngineTypes.h"
#include "FileNames.h"
#include "TaskInfoFromDazu.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/ContextSearches.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"
#include "qv/bookmark/Bookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::reg {

using namespace qv::db;

namespace {

using PS = QVContentProcessStatus;

// The handler keeps a reference to the map and replaces its whole content when the save is
// reported, so the map has to outlive the transaction. Both callers pass a field of the record
// they return after performAndWait.
TransactionContext::DidSaveHandler keepSaved(QVariantMap& into) {
    return [&into](TransactionContext&, const SaveInfo& saved) {
        into = DictionaryForm::asDictionaryForUI(&saved);
    };
}

// Serves two purposes: the size of the result gives a newly registered folder its sort index, and
// the entries are searched for aliases when a folder is released.
std::vector<std::shared_ptr<QVFolderMO>> topLevelItems(ObjectContext& c) {
    return c.fetchObjects<QVFolderMO>(
        FetchRequest::forClass<QVFolderMO>(ContextSearches::predicateTopLevelFolderItems()));
}

// Brings stored URLs to one spelling so that two folders can be compared as paths: a path
// "/a/./b/" becomes "/a/b". The root "/" survives because the loop stops at length 1.
QString pathOfURL(const QString& url) {
    QString p = QDir::cleanPath(pathForFileURL(url));
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

} // namespace

// Works in two steps: the search gathers pairs of object id and bookmark file, then each bookmark
// is resolved to a path. A search that throws gives nullopt, while a missing stack or a store
// without matches gives an empty list, so a caller can tell failure from nothing found.
std::optional<DBController::BookmarkList> DBController::getAllBookmarkFiles() {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return BookmarkList{};
    std::vector<std::pair<QString, QString>> marks; // (object id, bookmark file)
    try {
        marks = stack->syncSearchForUI([](ObjectContext& c) {
            std::vector<std::pair<QString, QString>> out;
            const auto contents = c.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                Predicate::andPredicate({Predicate::isNull(QStringLiteral("contentFolder")),
                                         Predicate::isNull(QStringLiteral("docCollection")),
                                         Predicate::equal(QStringLiteral("isInTrash"), false)})));
            for (const auto& content : contents) {
                const QString id = content->stringObjectID();
                // The bookmark's place is derived from the content (no stored attribute).
                if (content->integerValue(QStringLiteral("fileType")) == 3) {
                    // Each page with a bookmark adds its own entry, but under the id of the
                    // content that holds it: three bookmarked pages give three entries with the
                    // same fileID and different paths.
                    for (const auto& page : content->documents())
                        if (const auto b = page ? ContentProperties::bookmarkPath(*page) : std::nullopt)
                            out.emplace_back(id, *b);
                } else if (const auto b = ContentProperties::bookmarkPath(*content)) {
                    out.emplace_back(id, *b);
                }
            }
            return out;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        return std::nullopt;
    }
    // Resolving starts after the search has returned, so the file access does not prolong the work
    // on the store. A bookmark that does not resolve costs only its own entry.
    BookmarkList out;
    for (const auto& [id, file] : marks) {
        const auto path = qv::bookmark::resolveFile(QFile::encodeName(file).toStdString());
        if (!path) {
            QVLOG_ERROR("getFileFromBookmark(bookmarkFilePath:) %s does not resolve", qUtf8Printable(file));
            continue;
        }
        out << QHash<QString, QString>{
            {QStringLiteral("Path"), QFile::decodeName(QByteArray::fromStdString(*path))},
            {QStringLiteral("fileID"), id}};
    }
    return out;
}

// Everything is written in one transaction: the folder tree, a top-level alias pointing at its
// root, and the sort index of both. The lambda fills the id lists, and the save handler fills
// outfolder. The result is an empty record when there is no stack or the transaction throws.
DBController::UserFolderRecords
DBController::addUserFolder_Folder(const ActionInfo& info, bool isNetWorkPath,
                                   const std::optional<QVariantMap>& folderDicInfo) {
    UserFolderRecords out;
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return out;
    QString path = QDir::cleanPath(info.value("_inPath").toString());
    try {
        stack->performAndWait(
            [&](TransactionContext& t) {
                // Counted before the tree is added, so the new records cannot count themselves.
                // With five top-level items present, the alias and the folder both get index 5.
                const qlonglong sortIndex = qlonglong(topLevelItems(t.context()).size());
                FolderTreeRecords tree = DBContextMethod::addAllFolders(
                    path, nullptr, isNetWorkPath ? FolderType::networkFolder : FolderType::userFolder,
                    folderDicInfo, t);
                out.addContentIDs = tree.addContentIDs;
                out.modifyObjIDs = tree.modifyObjIDs;
                // Without a root folder there is nothing for an alias to point at. The ids copied
                // just above stay in the result.
                if (!tree.folder) return;
                const auto alias = t.create<QVFolderAliasMO>([&](QVFolderAliasMO& a) {
                    a.setValue("name", tree.folder->name());
                    a.setValue("isTopLevel", true);
                    a.setObject("originalFolder", tree.folder);
                    a.setValue("sortIndex", sortIndex);
                });
                // The alias is a new record as well, so its folderId joins the ids of the tree.
                out.addContentIDs << alias->stringValue(QStringLiteral("folderId"));
                tree.folder->setValue("sortIndex", sortIndex);
            },
            keepSaved(out.outfolder));
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        // Nothing of the transaction was kept: no id gathered in it names a record.
        return UserFolderRecords{};
    }
    return out;
}

// Has two modes. With bookmarkObjID, an existing content is moved into the folder registered for
// the file's directory; without it, a new document is created there with fileID as its contentId.
// Only the second mode sets addContentID and can set isNeedOCR, and only there does ocrLang
// matter.
DBController::UserFileRecord DBController::addUserFolder_Files(const QVariantMap& fileDic, int64_t ocrLang,
                                                               const std::optional<QString>& bookmarkObjID) {
    UserFileRecord out;
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return out;
    const QString path = fileDic.value(QStringLiteral("Path")).toString();
    const QString fileID = fileDic.value(QStringLiteral("fileID")).toString();
    // Both values are required in either mode, although a bookmarked content that is moved keeps
    // its own contentId and makes no use of fileID.
    if (path.isEmpty() || fileID.isEmpty()) return out;
    // The file's facts are read before the store is touched.
    const std::optional<ContentFileAttributes> facts = DBContextMethod::readFileAttributes(path);
    try {
        stack->performAndWait(
            [&](TransactionContext& t) {
                // For "/a/b/c.pdf" this looks up the folder registered for "/a/b". When several
                // match, the first is taken; when none does, the result is null and is stored as
                // the contentFolder.
                const auto parentFolder = [&]() -> std::shared_ptr<QVFolderMO> {
                    const auto found = DBContextMethod::searchFolderByUrl(
                        DBContextMethod::folderURLOf(QFileInfo(path).path()), t);
                    return found.empty() ? nullptr : found.front();
                };
                if (bookmarkObjID) {
                    const auto content = t.fetchExistingObject<QVContentMO>(*bookmarkObjID);
                    // A content that is gone or already lies in a folder is left alone, so
                    // repeating the request does not move it again or change its modifiedDate.
                    if (!content || content->contentFolder()) return;
                    const auto folder = parentFolder();
                    t.update<QVContentMO>(std::static_pointer_cast<ManagedObject>(content),
                                          [&](QVContentMO& c) {
                                              c.setObject("contentFolder", folder);
                                              c.setValue("modifiedDate", QDateTime::currentDateTimeUtc());
                                          });
                    return;
                }
                const auto folder = parentFolder();
                t.create<QVDocumentMO>([&](QVDocumentMO& mo) {
                    // The defaults have to come first: the lines below replace some of them and
                    // read fileCreateDate and processStatus back from the record.
                    DBContextMethod::createdefaultContentMOByPath(mo, path, ocrLang, true, true, 0, facts);
                    mo.setValue("contentId", fileID);
                    const QString fileName = QFileInfo(path).fileName();
                    mo.setValue("fileName", fileName);
                    const QString title = Common::trimContentTitle(QFileInfo(fileName).completeBaseName());
                    // A title with nothing left after trimming is stored as null, not as an empty
                    // string. Only the last suffix is removed before trimming: "plan.v2.pdf" gives
                    // "plan.v2".
                    mo.setValue("title", title.isEmpty() ? QVariant() : QVariant(title));
                    mo.setValue("documentMemo", QString());
                    const QVariant created = mo.value(QStringLiteral("fileCreateDate"));
                    // The document takes the file's creation date; when the record holds no
                    // QDateTime there, the current UTC time stands in.
                    mo.setValue("documentDate", created.typeId() == QMetaType::QDateTime
                                                    ? created
                                                    : QVariant(QDateTime::currentDateTimeUtc()));
                    qint64 status = mo.integerValue(QStringLiteral("processStatus"));
                    if (status & PS::summaryExtracting) out.isNeedOCR = true;
                    // Exchanges the import origin for the user folder origin and leaves the other
                    // status bits as they were. A status without the import bit is not written
                    // again.
                    if (status & PS::fromImport) {
                        status = (status & ~PS::fromImport) | PS::fromUserFolder;
                        mo.setValue("processStatus", status);
                    }
                    mo.setObject("contentFolder", folder);
                });
                out.addContentID = fileID;
            },
            keepSaved(out.outfile));
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        // A new record is returned because the lambda may have set isNeedOCR or addContentID
        // before the failure, and these would describe a document that was not kept.
        return UserFileRecord{};
    }
    return out;
}

// Maps the contentId of each content concerned to its DocType. An unknown folder id, a missing
// stack and a search that throws all lead to an empty map.
QVariantMap DBController::getRemoveUserFolderInfos(const QString& folderObjID) {
    QVLOG_INFO("getRemoveUserFolderInfos Start");
    QVariantMap out;
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) {
        QVLOG_INFO("getRemoveUserFolderInfos End");
        return out;
    }
    std::vector<std::pair<QString, int64_t>> found;
    try {
        found = stack->syncSearchForUI([&](ObjectContext& c) {
            std::vector<std::pair<QString, int64_t>> ids;
            const auto id = stack->managedObjectID(folderObjID);
            const auto folder = id ? c.fetchExistingObject<QVFolderMO>(*id) : nullptr;
            if (!folder) return ids;
            const QString removed = pathOfURL(folder->indexPath().toString());
            std::vector<std::shared_ptr<QVFolderMO>> nested;
            for (const auto& item : topLevelItems(c)) {
                const auto alias = std::dynamic_pointer_cast<QVFolderAliasMO>(item);
                const auto original = alias ? alias->originalFolder() : nullptr;
                if (!original || original->indexPath().toString().isEmpty()) continue;
                // Gathers folders that have an alias of their own and lie below the one being
                // released, such as "/a/b" when "/a" goes; enumerateFolderMO receives them along
                // with the folder. Both paths pass through pathOfURL first, so a trailing slash
                // cannot hide the relation.
                if (getFolderRelationShip(pathOfURL(original->indexPath().toString()), removed) ==
                    FolderRelationShip::ChildToParent)
                    nested.push_back(original);
            }
            for (const auto& content : DBContextMethod::enumerateFolderMO(*folder, nested).first) {
                const QString cid = content->stringValue(QStringLiteral("contentId"));
                // The contentId becomes the key of the result, so a content without one cannot be
                // listed.
                if (!cid.isEmpty()) ids.emplace_back(cid, content->docType());
            }
            return ids;
        });
    } catch (const std::exception&) {
    }
    // Should an id occur twice, the later entry replaces the earlier one.
    for (const auto& [id, type] : found)
        out.insert(id, QVariantMap{{QStringLiteral("DocType"), qint64(int16_t(type))}});
    QVLOG_INFO("getRemoveUserFolderInfos End");
    return out;
}

} // namespace qv::reg
