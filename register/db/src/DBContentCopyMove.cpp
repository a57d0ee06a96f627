/*
 * Copies, moves, renames and deletes stored contents within a transaction that the caller owns,
 * and takes back a move or a copy. Nothing here saves, and file paths serve only for names and
 * attributes; the changes are made to records. Requests arrive in an ActionInfo under _in keys,
 * and results go back under _out keys. Undoing a move needs the same ActionInfo that moveContent
 * filled, as the old folder and paths are read from it. A content may have page records, so each
 * operation handles the pages together with their parent.
 */
#include "DBCancelController.h"

#include "DBContentHandle.h"
#include "DBContextMethod.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVDBManager/Schema.h"
#include "QVLog/QVLog.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace qv::reg {

using namespace qv::db;

namespace {

// What a copy never takes from its source: the store gives a new record its own.
const QSet<QString>& notCopied() {
    // The names are matched whatever the entity, so the list holds for contents, pages, scan
    // information and duplicated owned records alike.
    static const QSet<QString> keys{QStringLiteral("createDate"),       QStringLiteral("docType"),
                                    QStringLiteral("contentId"),        QStringLiteral("bookmarkPath"),
                                    QStringLiteral("draftDate"),        QStringLiteral("thumbnail"),
                                    QStringLiteral("documentInfo"),     QStringLiteral("photoInfo"),
                                    QStringLiteral("businessCardInfo"), QStringLiteral("receiptInfo")};
    return keys;
}

// Expects the object identifier as a string. Any other type, a missing stack, an unknown
// identifier and a deleted folder all end in the same error 13, so callers never get a null
// folder.
std::shared_ptr<QVFolderMO> folderOf(TransactionContext& t, const QVariant& objID) {
    DataStackManager* stack = DataStackManager::shared();
    const auto id = stack && objID.typeId() == QMetaType::QString ? stack->managedObjectID(objID.toString())
                                                                  : std::nullopt;
    auto f = id ? t.fetchExistingObject<QVFolderMO>(*id) : nullptr;
    if (!f || f->isDeleted()) throw DBContentError(QStringLiteral("folder no found ") + objID.toString(), 13);
    return f;
}

// A list of paths that fits the content: empty, one per page record, or one for a content without
// pages.
bool pathsFit(const QVContentMO& c, const QStringList& paths) {
    // Three pages accept no path or exactly three, and one path is refused; a content without
    // pages accepts none or one. As an empty list passes, callers must check the size before they
    // index into it.
    const auto pages = c.documents();
    if (paths.isEmpty()) return true;
    if (!pages.empty()) return qsizetype(pages.size()) == paths.size();
    return paths.size() == 1;
}

// Plain attribute values of `src` onto `dst` (same entity), but those the store makes itself.
void copyAttributes(ManagedObject& dst, const ManagedObject& src) {
    // The attributes come from the schema, so one added to the entity later is copied without a
    // change here unless notCopied names it.
    for (const AttributeDescription* a : src.entity().allAttributes())
        if (!notCopied().contains(a->name)) dst.setValue(a->name, src.value(a->name));
}

// A duplicate of an owned record (raw data, extracted dates and titles): its attributes only.
ObjectPtr duplicate(TransactionContext& t, const ManagedObject& src) {
    // The new record starts without any relationships; linking it to the copy is left to the
    // caller.
    auto d = t.create(src.entity().entity);
    copyAttributes(*d, src);
    return d;
}

// The copy of one content record: attributes, shared relationships by reference, owned records
// duplicated, the folder and scan information given.
std::shared_ptr<QVContentMO> cloneRecord(TransactionContext& t, const QVContentMO& src,
                                         const std::shared_ptr<QVFolderMO>& folder,
                                         const ObjectPtr& scanInfo) {
    // Creating from the source's own entity keeps the kind: the copy of a receipt is again a
    // receipt.
    auto c = std::dynamic_pointer_cast<QVContentMO>(t.create(src.entity().entity));
    if (!c) throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    // Must come before the two values below, which would otherwise be overwritten with those of
    // the source.
    copyAttributes(*c, src);
    c->setValue("reserveInteger1", qlonglong(0)); // a copy was never synchronised
    c->setValue("modifiedDate", QDateTime::currentDateTimeUtc());
    for (const RelationshipDescription* r : src.entity().allRelationships()) {
        const QString& n = r->name;
        // The folder and scan information come from the caller, and copyContent builds the pages
        // itself. Linking the documents by reference would tie the source's own pages to the copy.
        if (n == u"contentFolder" || n == u"scanInfo" || n == u"docCollection" || n == u"documents") continue;
        if (r->toMany) {
            std::vector<ObjectPtr> targets;
            // Targets under a cascade rule are deleted along with their owner. If source and copy
            // shared them, deleting one would take the data of the other, so those are duplicated
            // and the rest are shared.
            const bool owned = r->deleteRule == DeleteRule::Cascade;
            for (const auto& o : src.objects(n))
                if (o && !o->isDeleted()) targets.push_back(owned ? duplicate(t, *o) : o);
            if (!targets.empty()) c->setObjects(n, targets);
        } else if (const auto o = src.object(n)) {
            // A to-one target, such as the option a receipt points to, is shared with the source.
            c->setObject(n, o);
        }
    }
    if (folder) c->setObject("contentFolder", folder);
    if (scanInfo) c->setObject("scanInfo", scanInfo);
    return c;
}

// The scan information of the copy: the source's, its data path under the copy's content id.
ObjectPtr cloneScanInfo(TransactionContext& t, const QVContentMO& src, const QString& srcID,
                        const QString& newID) {
    // A source without scan information gives null, and cloneRecord then leaves the relationship
    // unset.
    const auto s = src.object("scanInfo");
    if (!s) return nullptr;
    auto c = duplicate(t, *s);
    QString path = s->value("scanDataPath").toString();
    // Every occurrence of the old identifier is replaced: with A1 and B2, "scan/A1/raw" becomes
    // "scan/B2/raw". The check for an empty srcID is needed because replacing an empty string
    // would insert the new identifier all through the path.
    if (!path.isEmpty() && !srcID.isEmpty()) c->setValue("scanDataPath", path.replace(srcID, newID));
    return c;
}

// The name is always set, but the rest only when the attributes can be read. Otherwise the size
// and dates that cloneRecord took from the source remain.
void setFileFacts(QVContentMO& c, const QString& path) {
    c.setValue("fileName", QFileInfo(path).fileName());
    if (const auto a = DBContextMethod::readFileAttributes(path)) {
        c.setValue("fileSize", qlonglong(a->fileSize));
        c.setValue("fileSystemNumber", qlonglong(a->fileSystemNumber));
        if (a->fileCreateDate) c.setValue("fileCreateDate", *a->fileCreateDate);
        if (a->fileModifiedDate) c.setValue("fileModifiedDate", *a->fileModifiedDate);
    }
}

// Whatever standard exception the body throws, the caller sees kCoreData; the specific codes 12
// and 13 and their messages reach only the log. The "End" line is written on success alone.
template <typename F> void inFrame(const char* label, F&& body) {
    QVLOG_INFO("%s Start", label);
    try {
        body();
    } catch (const DBContentError& e) {
        QVLOG_ERROR("%s catch exception. %s", label, e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s catch exception. %s", label, e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
    QVLOG_INFO("%s End", label);
}

// The callback fires with the save information, after the calling operation has returned, and
// writes through a bare pointer. The ActionInfo must therefore outlive the transaction's save.
void keepSavedChanges(TransactionContext& t, ActionInfo& info) {
    ActionInfo* target = &info;
    t.subscribe([target](TransactionContext&, const SaveInfo& saved) {
        target->set("_outFile", DictionaryForm::asDictionaryForUI(&saved));
    });
}

} // namespace

// Follows the same rules as folderOf, but with error 12. Callers outside inFrame see that code;
// those inside get kCoreData instead.
std::shared_ptr<QVContentMO> DBContentCopyMove::contentOf(TransactionContext& t, const QVariant& objID) {
    DataStackManager* stack = DataStackManager::shared();
    const auto id = stack && objID.typeId() == QMetaType::QString ? stack->managedObjectID(objID.toString())
                                                                  : std::nullopt;
    auto c = id ? t.fetchExistingObject<QVContentMO>(*id) : nullptr;
    if (!c || c->isDeleted()) throw DBContentError(QStringLiteral("file no found ") + objID.toString(), 12);
    return c;
}

void DBContentCopyMove::copyContent(TransactionContext& t, ActionInfo& info, const QStringList& filePaths) {
    inFrame("copyContent", [&] {
        // Folder, source and path count are all checked before the first record is created, so a
        // bad request throws without leaving a partial copy.
        const auto folder = folderOf(t, info.value("_inDSTFolderID"));
        const auto src = contentOf(t, info.value("_inFileID"));
        if (!pathsFit(*src, filePaths)) throw DBContentError(QStringLiteral("file's count Error!"), 12);
        const QString newID = info.value("_inContentID").toString();
        const QString srcID = src->value("contentId").toString();
        auto c = cloneRecord(t, *src, folder, cloneScanInfo(t, *src, srcID, newID));
        // Has to be set by hand, since notCopied keeps the source's identifier from being carried
        // over. cancelCopyFile later finds the copy by this value.
        c->setValue("contentId", newID);
        const auto pages = src->documents();
        // A content with fileType 3 keeps the file name and size copied from the source, even when
        // a path is given.
        if (filePaths.size() == 1 && pages.empty() && src->integerValue(QStringLiteral("fileType")) != 3)
            setFileFacts(*c, filePaths.front());
        // The index runs over pages and paths together, so a deleted page is skipped but still
        // uses up its path.
        for (size_t i = 0; i < pages.size(); ++i) {
            if (!pages[i] || pages[i]->isDeleted()) continue;
            // Pages get no folder or scan information of their own; they belong to the copy
            // through docCollection, set below.
            auto p = cloneRecord(t, *pages[i], nullptr, nullptr);
            if (!pages[i]->fileName().isEmpty() && qsizetype(i) < filePaths.size() && !filePaths[i].isEmpty())
                setFileFacts(*p, filePaths[i]);
            p->setObject("docCollection", c);
        }
        keepSavedChanges(t, info);
    });
}

void DBContentCopyMove::moveContent(TransactionContext& t, ActionInfo& info, const QStringList& filePaths) {
    inFrame("moveContent", [&] {
        const auto folder = folderOf(t, info.value("_inDSTFolderID"));
        const auto c = contentOf(t, info.value("_inFileID"));
        if (!pathsFit(*c, filePaths)) throw DBContentError(QStringLiteral("file's count Error!"), 12);
        // Read before the folder is replaced further down. When there was no folder the key is not
        // written, and cancelMoveFile then puts the content back without one.
        if (const auto old = c->contentFolder()) info.set("_outOriginalFolderID", old->stringObjectID());
        QStringList before = info.value("_outOriginalFilePath").toStringList();
        const auto pages = c->documents();
        if (pages.empty()) {
            // The old path is noted before the name is overwritten, as cancelMoveFile takes the
            // former name from it.
            if (const auto p = ContentProperties::fullPath(*c)) before << *p;
            if (filePaths.size() == 1) c->setValue("fileName", QFileInfo(filePaths.front()).fileName());
        } else {
            for (size_t i = 0; i < pages.size(); ++i) {
                if (!pages[i]) continue;
                // A page without a path adds no entry. cancelMoveFile restores page names only
                // when the list has exactly one entry for each page.
                if (const auto p = ContentProperties::fullPath(*pages[i])) before << *p;
                if (qsizetype(i) < filePaths.size() && !filePaths[i].isEmpty())
                    pages[i]->setValue("fileName", QFileInfo(filePaths[i]).fileName());
            }
        }
        info.set("_outOriginalFilePath", before);
        c->setObject("contentFolder", folder);
        // A page moved by itself leaves its collection and stands in the new folder as a content
        // of its own.
        c->setObject("docCollection", nullptr);
        c->setValue("modifiedDate", QDateTime::currentDateTimeUtc());
        keepSavedChanges(t, info);
    });
}

void DBContentCopyMove::renameContent(TransactionContext& t, const QString& objID, const QString& title,
                                      const QStringList& newFileNames) {
    // The title changes even when the names do not fit: three pages and two names alter the title
    // and leave all file names as they were. No result is reported through an ActionInfo here.
    inFrame("renameContent", [&] {
        const auto c = contentOf(t, objID);
        c->setValue("title", title);
        const auto pages = c->documents();
        if (pages.empty()) {
            if (newFileNames.size() == 1) c->setValue("fileName", newFileNames.front());
        } else if (qsizetype(pages.size()) == newFileNames.size()) {
            for (size_t i = 0; i < pages.size(); ++i)
                if (pages[i]) pages[i]->setValue("fileName", newFileNames[qsizetype(i)]);
        }
        c->setValue("modifiedDate", QDateTime::currentDateTimeUtc());
    });
}

void DBContentCopyMove::deleteContent(TransactionContext& t, const std::shared_ptr<QVContentMO>& content,
                                      bool isDelTag) {
    // Makes repeated calls harmless and ends the recursion at pages that are already gone.
    if (!content || content->isDeleted()) return;
    // Labels are gathered before anything is deleted, because the relationships of deleted records
    // can no longer be relied on.
    std::vector<ObjectPtr> labels = content->objects("labels");
    for (const auto& page : content->documents())
        if (page && !page->isDeleted()) {
            for (const auto& l : page->objects("labels"))
                labels.push_back(l);
            // Passes false so that labels are not judged page by page; the outermost call does it
            // once, after all the pages are gone.
            deleteContent(t, page, false);
        }
    // A scan's information is shared by its copies: it goes with the last content that uses it.
    if (const auto s = content->object("scanInfo")) {
        const auto users = s->objects("contents");
        // The content itself is still alive at this point, so it is left out of the count by
        // comparison. Any other live user keeps the scan information.
        if (std::all_of(users.begin(), users.end(),
                        [&](const ObjectPtr& u) { return !u || u->isDeleted() || u == content; }))
            t.deleteObject(s);
    }
    t.deleteObject(content); // raw data and extracted records go with it (cascade)
    if (!isDelTag) return;
    // The content and its pages now count as deleted, so only labels that some other live content
    // uses remain. A label shared by two pages is listed twice; the isDeleted check skips it the
    // second time.
    for (const auto& l : labels)
        if (l && !l->isDeleted()) {
            const auto users = l->objects("contents");
            if (std::all_of(users.begin(), users.end(),
                            [](const ObjectPtr& u) { return !u || u->isDeleted(); }))
                t.deleteObject(l);
        }
}

// Needs the ActionInfo as moveContent left it, with the original paths in page order.
void DBCancelController::cancelMoveFile(TransactionContext& t, const ActionInfo& move) {
    inFrame("cancelMoveFile", [&] {
        const auto c = DBContentCopyMove::contentOf(t, move.value("_inFileID"));
        const QStringList before = move.value("_outOriginalFilePath").toStringList();
        const auto pages = c->documents();
        // Names are restored only when the counts agree, since each path is matched to its page by
        // position. Equal names are not written again, which spares unchanged records an update.
        if (!pages.empty() && qsizetype(pages.size()) == before.size()) {
            for (size_t i = 0; i < pages.size(); ++i) {
                const QString name = QFileInfo(before[i]).fileName();
                if (pages[i] && pages[i]->fileName() != name) pages[i]->setValue("fileName", name);
            }
        } else if (pages.empty() && before.size() == 1) {
            const QString name = QFileInfo(before.front()).fileName();
            if (c->fileName() != name) c->setValue("fileName", name);
        }
        // A missing or empty identifier means that the content had no folder before the move, so
        // the folder is cleared rather than treated as an error.
        const QVariant folderID = move.value("_outOriginalFolderID");
        if (folderID.isValid() && !folderID.toString().isEmpty()) {
            c->setObject("contentFolder", folderOf(t, folderID));
            c->setObject("docCollection", nullptr);
        } else {
            c->setObject("contentFolder", nullptr);
        }
    });
}

// Finding no copy is not an error, so this can run even if the copy was never made. The false
// keeps the labels, which the source may still be using.
void DBCancelController::cancelCopyFile(TransactionContext& t, const ActionInfo& copy) {
    inFrame("cancelCopyFile", [&] {
        const auto found = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
            Predicate::equal(QStringLiteral("contentId"), copy.value("_inContentID").toString())));
        if (!found.empty()) DBContentCopyMove::deleteContent(t, found.front(), false);
    });
}

} // namespace qv::reg
