// The store side of moving the home folder: the new home's tree registered as the home folder
// record, and the old home's tree moved into it, deleted, made its sub-folder or cut down to the
// registered sub-folder that becomes the new home.
#include "DBCancelController.h"
#include "DBContextMethod.h"
#include "DBController.h"
#include "DBFolderFrame.h"
#include "DBFolderHandle.h"
#include "EngineTypes.h"
#include "FeedBackController.h"
#include "FileNames.h"
#include "OCRControllerPro.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"

#include <QDir>
#include <QUrl>

namespace qv::reg {

using namespace qv::db;
using folderframe::transact;

namespace {

// The record that becomes the home folder bears this name whatever its directory is called, which
// is why changeRoot_Child2Parent has to take the name of a former home from its path again.
const QString kHomeName = QStringLiteral("Quvindra Zove");

// The record's index path is a file URL; the result is a plain cleaned path without a closing
// slash, except for "/" itself. changeRoot_Child2Parent relies on that when it splits the path at
// its last slash.
QString pathOf(const QVFolderMO& f) {
    QString p = QDir::cleanPath(pathForFileURL(f.indexPath().toString()));
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

// The home folder record: the root folder of the home type.
std::shared_ptr<QVFolderMO> homeFolder(TransactionContext& t) {
    // Type and missing parent together mark the home: a record of this type that has a parent does
    // not match, and one in the trash is passed over. With no match the request fails with 13.
    const auto found = t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(Predicate::andPredicate(
        {Predicate::equal(QStringLiteral("folderType"), int(FolderType::qvDazuFolder)),
         Predicate::isNull(QStringLiteral("parentFolder"))})));
    for (const auto& f : found)
        if (f && !f->isInTrash()) return f;
    throw DBFolderError(QStringLiteral("FolderID is not exist"), 13);
}

// Deletes the contents and folders of an enumeration, the contents first; their ids into the lists.
void deleteEnumerated(TransactionContext& t,
                      const std::pair<std::vector<std::shared_ptr<QVContentMO>>,
                                      std::vector<std::shared_ptr<QVFolderMO>>>& items,
                      QStringList& contentIDs, QList<int16_t>* contentTypes, QStringList& folderIDs) {
    for (const auto& c : items.first) {
        if (!c || c->isDeleted()) continue;
        // The id and the type are read before the deletion and appended in the same step, so an
        // entry of one list belongs to the entry at the same position in the other. Callers
        // without use for the types pass null.
        contentIDs << c->stringValue(QStringLiteral("contentId"));
        if (contentTypes) *contentTypes << int16_t(c->docType());
        DBContentCopyMove::deleteContent(t, c, true);
    }
    for (const auto& f : items.second) {
        if (!f || f->isDeleted()) continue;
        folderIDs << f->stringValue(QStringLiteral("folderId"));
        t.deleteObject(f);
    }
}

// The move records of one sub-folder of the old home: the first list with an entry at or below
// the folder, by whole path components.
std::optional<MergeList> movesOf(const QString& folderPath, const std::optional<QList<MergeList>>& lists) {
    if (!lists) return std::nullopt;
    for (const MergeList& l : *lists)
        for (const auto& r : l) {
            // One matching entry decides for its whole list. For the folder "/h/a" an entry from
            // "/h/a/x.pdf" is ParentToChild and selects the list, while "/h/ab/x.pdf" does not.
            const auto rel = getFolderRelationShip(folderPath, QDir::cleanPath(r->srcFullPath));
            if (rel == FolderRelationShip::Equal || rel == FolderRelationShip::ParentToChild) return l;
        }
    return std::nullopt;
}

} // namespace

// Makes a folder below the old home the new home. What the old home holds outside that folder is
// deleted, the folder's record N takes over the home's role, and the old record goes last. The
// returned ids name the deleted contents, their labels and the deleted folders, the old home
// included.
DBContextMethod::Parent2ChildRecords
DBContextMethod::changeRoot_Parent2Child(TransactionContext& t, QVFolderMO& oldFolderMO,
                                         const QVariantList& rootResults, const QString& newRootFolderPath) {
    QVLOG_INFO("changeRoot_Parent2Child Start");
    Parent2ChildRecords out;
    try {
        std::shared_ptr<QVFolderMO> N;
        // A record that exists already is preferred, such as the one changeRootFolder has just
        // registered; getCurrectFolderMO is asked only when the search finds none. With neither,
        // the request fails with 12 before anything is deleted.
        const auto found = searchFolderByUrl(folderURLOf(newRootFolderPath), t);
        if (!found.empty()) N = found.front();
        if (!N) N = getCurrectFolderMO(newRootFolderPath, rootResults, t);
        if (!N) throw DBFolderError(QStringLiteral("Folder no found"), 12);
        // N is handed over as the exception: everything enumerated here is deleted next, while N
        // is still written to below and has to survive.
        const auto items = enumerateFolderMO(oldFolderMO, {N});
        // The label ids are gathered ahead of the deletion, while the contents still have their
        // labels to read.
        for (const auto& c : items.first) {
            if (!c || c->isDeleted()) continue;
            for (const auto& l : c->objects("labels"))
                if (l) out.tagIDs << l->stringObjectID();
        }
        deleteEnumerated(t, items, out.delContentIds, nullptr, out.delFolderIDs);
        if (!out.delContentIds.isEmpty()) {
            OCRControllerPro::shared().removeOCRInfo(out.delContentIds);
            FeedBackController::shared().removeFeedbackInfo(out.delContentIds);
        }
        // N leaves the old home before the old home record goes.
        N->setValue("name", kHomeName);
        // No parent and the home type are what homeFolder() searches for, so from here on N is the
        // record later requests find. The old home's sort index is taken over too, which keeps the
        // home's place among the folders.
        N->setObject("parentFolder", nullptr);
        N->setValue("isTopLevel", true);
        N->setValue("folderType", int(FolderType::qvDazuFolder));
        N->setValue("sortIndex", oldFolderMO.integerValue(QStringLiteral("sortIndex")));
        out.delFolderIDs << oldFolderMO.stringValue(QStringLiteral("folderId"));
        // The method holds only a reference, but deleteObject takes the shared object, so the
        // record is fetched again by its object id. Its sort index and folder id had to be read
        // before this.
        t.deleteObject(t.fetchExistingObject<QVFolderMO>(oldFolderMO.stringObjectID()));
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        throw;
    }
    QVLOG_INFO("changeRoot_Parent2Child End");
    return out;
}

// Turns the old home into an ordinary sub-folder after the home has moved to a directory above it.
// Its folderType is not touched here; having a parent is what keeps homeFolder() from finding it
// again.
void DBContextMethod::changeRoot_Child2Parent(TransactionContext& t, QVFolderMO& oldFolderMO) {
    QVLOG_INFO("changeRoot_Child2Parent Start");
    const QUrl url(oldFolderMO.indexPath().toString());
    // An index path that is no local file URL has no parent directory to look up; the method then
    // returns without a change and without an error.
    if (!url.isValid() || !url.isLocalFile()) {
        QVLOG_INFO("changeRoot_Child2Parent End");
        return;
    }
    try {
        const QString path = pathOf(oldFolderMO);
        // For "/data/a/home" the last slash is at 7, giving the parent "/data/a" and the name
        // "home". For "/home" the part before the slash is empty, and "/" is searched instead.
        const QString parent = path.left(path.lastIndexOf(u'/'));
        const auto found = searchFolderByUrl(folderURLOf(parent.isEmpty() ? QStringLiteral("/") : parent), t);
        // The directory above must have a record by now, so the new home's tree has to be
        // registered before this method is called.
        if (found.empty()) throw DBFolderError(QStringLiteral("ParentFolder no Found"), 12);
        oldFolderMO.setValue("name", path.mid(path.lastIndexOf(u'/') + 1));
        oldFolderMO.setObject("parentFolder", found.front());
        oldFolderMO.setValue("isTopLevel", false);
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        throw;
    }
    QVLOG_INFO("changeRoot_Child2Parent End");
}

// Registers the tree at "_inPath" as the new home, then settles the old home by how the two paths
// relate: cut down when the new one lies below it, hung into the new tree when it lies above,
// otherwise moved over or deleted as "_inMoveData" says. All record changes share one transaction.
DBFolderHandle::RootChangeRecords
DBFolderHandle::changeRootFolder(ActionInfo& info, const std::optional<QVariantMap>& registerFolderDic,
                                 const std::optional<QVariantMap>& registerFileAttr,
                                 const std::optional<QList<MergeList>>& srcFolderMoveInfos,
                                 const std::optional<MergeList>& srcFileMoveInfos,
                                 const std::optional<QList<QHash<QString, QString>>>& bookMarkInfoDics,
                                 bool isCaseSensitive) {
    RootChangeRecords out;
    QStringList gone; // contents whose recognition entries go once the change is saved
    transact(
        "changeRootFolder",
        [&](TransactionContext& t, DataStackManager&) {
            // The old home and the root list are fetched before addAllSubItems runs, because that
            // registers a second folder of the home type without a parent, and homeFolder() could
            // then return the new one.
            const auto H = homeFolder(t);
            const QVariantList roots = DBContextMethod::rootResults(t);
            QString P = QDir::cleanPath(info.value("_inPath").toString());
            while (P.size() > 1 && P.endsWith(u'/'))
                P.chop(1);
            const QString oldPath = pathOf(*H);
            // The old path comes first, so the result reads from old to new: "/a" to "/a/b" is
            // ParentToChild, "/a/b" to "/a" is ChildToParent.
            const auto relation = getFolderRelationShip(oldPath, P);
            const auto N = DBContextMethod::addAllSubItems(
                P, nullptr, FolderType::qvDazuFolder, registerFolderDic, t,
                info.value("_inOCRLang").toLongLong(), registerFileAttr, bookMarkInfoDics);
            if (!N) throw DBFolderError(QStringLiteral("Root Folder no found"), 13);
            N->setValue("name", kHomeName);
            N->setValue("isTopLevel", true);
            N->setValue("isExpanded", true);
            N->setValue("sortIndex", H->integerValue(QStringLiteral("sortIndex")));
            switch (relation) {
            case FolderRelationShip::ParentToChild: {
                // Only the folder ids are passed on. The recognition entries of the deleted
                // contents are dealt with inside the call, so "gone" stays empty on this path.
                const auto r = DBContextMethod::changeRoot_Parent2Child(t, *H, roots, P);
                out.removeFolderIDs << r.delFolderIDs;
                if (info.value("_isDelSyncedData").toBool()) QVLOG_INFO("removeSyncData");
                return;
            }
            case FolderRelationShip::ChildToParent:
                DBContextMethod::changeRoot_Child2Parent(t, *H);
                return;
            case FolderRelationShip::NONE:
            case FolderRelationShip::Equal:
                break;
            }
            if (info.value("_inMoveData").toBool()) {
                // The sub-folders are merged into N one at a time, each with the move records that
                // concern it; the returned id pairs tell the caller which folder went into which.
                const auto subs = H->subFolders();
                for (const auto& S : subs) {
                    if (!S || S->isDeleted()) continue;
                    out.mergeFolderIDPairs << DBContextMethod::moveSubItems(
                        S, N, t, movesOf(pathOf(*S), srcFolderMoveInfos), isCaseSensitive);
                }
                const auto contents = H->contents();
                for (const auto& X : contents) {
                    if (!X || X->isDeleted()) continue;
                    // The new name of a file, or nothing when it kept its name or has no record.
                    // Both paths are cleaned before the comparison, so "/h//x.pdf" and "/h/x.pdf"
                    // count as the same file.
                    const auto renamed = [&](const QString& fullPath) -> std::optional<QString> {
                        if (!srcFileMoveInfos) return std::nullopt;
                        for (const auto& r : *srcFileMoveInfos)
                            if (r->isNameChanged &&
                                QDir::cleanPath(r->srcFullPath) == QDir::cleanPath(fullPath))
                                return r->desName;
                        return std::nullopt;
                    };
                    // In a content with pages each page has a file of its own and is looked up
                    // separately; a content without pages is looked up itself. This has to come
                    // before the move, as the records are keyed by the path the file had in the
                    // old home.
                    const auto pages = X->documents();
                    if (!pages.empty()) {
                        for (const auto& D : pages)
                            if (D)
                                if (const auto full = ContentProperties::fullPath(*D))
                                    if (const auto name = renamed(*full)) D->rename(*name);
                    } else if (const auto full = ContentProperties::fullPath(*X)) {
                        if (const auto name = renamed(*full)) X->rename(*name);
                    }
                    X->move(N);
                }
                // The old home's own contents went straight into N, so the two homes form a pair
                // as well. The ids are read while H still exists, and H is deleted only after its
                // sub-folders and contents have been handled.
                out.mergeFolderIDPairs << std::pair{H->stringValue(QStringLiteral("folderId")),
                                                    N->stringValue(QStringLiteral("folderId"))};
                t.deleteObject(H);
                return;
            }
            // Without "_inMoveData" the old tree leaves the store. The ids are kept for the
            // caller, and the old home's own id is added after those of its sub-folders.
            deleteEnumerated(t, DBContextMethod::enumerateFolderMO(*H), out.removeContentIDs,
                             &out.removeContentTypes, out.removeFolderIDs);
            gone = out.removeContentIDs;
            out.removeFolderIDs << H->stringValue(QStringLiteral("folderId"));
            t.deleteObject(H);
        },
        &info);
    // Runs after transact has returned: if it throws, this line is not reached and the contents
    // that stay in the store keep their recognition entries.
    if (!gone.isEmpty()) OCRControllerPro::shared().removeOCRInfo(gone);
    return out;
}

// The cut-down alone, for a new home below the old one, without registering a tree first. Its
// record is found or obtained inside changeRoot_Parent2Child.
QStringList DBFolderHandle::changeRootFolder_Parent2Child(ActionInfo& info) {
    QStringList out;
    transact(
        "changeRootFolder_Parent2Child",
        [&](TransactionContext& t, DataStackManager&) {
            const auto H = homeFolder(t);
            const QVariantList roots = DBContextMethod::rootResults(t);
            const auto r = DBContextMethod::changeRoot_Parent2Child(
                t, *H, roots, QDir::cleanPath(info.value("_inPath").toString()));
            out = r.delFolderIDs;
        },
        &info);
    return out;
}

} // namespace qv::reg
