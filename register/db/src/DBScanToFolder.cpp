// The store side of what a send-to program reported back after a scan: contents renamed, moved
// to the folder record of their new directory or dropped when their files left the managed
// folders, photo dates, and the scan-to-home program's titles, statuses and receipt information.
// Each runs inside the caller's transaction, the file journal's, so files and records commit
// together.

#include "DBCancelController.h"
#include "DBContentHandle.h"
#include "DBContextMethod.h"

#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/MetaInfo.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <QFileInfo>

namespace qv::reg {

using namespace qv::db;

namespace {

// Contents already deleted in this transaction are left out, so an empty result means there is
// nothing to change. Most callers work on the first match only; deleteContentsByID takes all of
// them.
std::vector<std::shared_ptr<QVContentMO>> contentsWithID(TransactionContext& t, const QString& contentID) {
    std::vector<std::shared_ptr<QVContentMO>> out;
    for (const auto& c : t.fetchObjects<QVContentMO>(
             FetchRequest::forClass<QVContentMO>(Predicate::equal(QStringLiteral("contentId"), contentID))))
        if (c && !c->isDeleted()) out.push_back(c);
    return out;
}

// The map is filled when the transaction reports its save, not when the calling method returns.
// Only its address is kept, so the caller's map must still exist at that time.
void keepSaved(TransactionContext& t, QVariantMap& saved) {
    QVariantMap* target = &saved;
    t.subscribe([target](TransactionContext&, const SaveInfo& s) {
        *target = DictionaryForm::asDictionaryForUI(&s);
    });
}

// Size and file number are written each time; a date that could not be supplied leaves the
// record's earlier date in place.
void setFileAttributes(QVContentMO& c, const ContentFileAttributes& a) {
    c.setValue("fileSize", qlonglong(a.fileSize));
    c.setValue("fileSystemNumber", qlonglong(a.fileSystemNumber));
    if (a.fileCreateDate) c.setValue("fileCreateDate", *a.fileCreateDate);
    if (a.fileModifiedDate) c.setValue("fileModifiedDate", *a.fileModifiedDate);
}

} // namespace

// Applies the plan of each content to its record: dropped, or renamed, retitled and moved. The
// photo dates follow in a second pass. One failure ends the whole call with an exception, leaving
// it to the caller's transaction to undo what was already changed.
void DBContentHandle::moveContentByContentID(TransactionContext& t, const STFMoveList& contentDataDics,
                                             const STFPhotoList& photoDateInfos,
                                             const QVariantList& rootResults,
                                             const QHash<QString, ContentFileAttributes>& photoFiles,
                                             QVariantMap& saved) {
    QVLOG_INFO("moveContentByContentID start");
    try {
        keepSaved(t, saved);
        bool deleted = false;
        for (const auto& [contentID, plan] : contentDataDics) {
            std::shared_ptr<QVFolderMO> target;
            // A plan that leads out of the managed folders has no folder record to look for, so
            // target stays null. For the others the folder is resolved before the content, and a
            // missing one fails the call even if the content is unknown.
            if (!plan.isOutManaged) {
                target = DBContextMethod::getCurrectFolderMO(plan.newFolderPath, rootResults, t);
                if (!target)
                    throw DBContentError(QStringLiteral("folder no found ") + plan.newFolderPath, 13);
            }
            const auto found = contentsWithID(t, contentID);
            if (found.empty()) continue;
            const auto& c = found.front();
            // Only the directories of the first files are compared: "/m/a/x.pdf" to "/m/b/x.pdf"
            // is a move, "/m/a/x.pdf" to "/m/a/y.pdf" merely a rename. An empty list on either
            // side counts as not moved.
            const bool moved =
                !plan.oldFilePaths.isEmpty() && !plan.newFilePaths.isEmpty() &&
                QFileInfo(plan.oldFilePaths.front()).path() != QFileInfo(plan.newFilePaths.front()).path();
            // Both conditions are needed to drop the record. A plan marked as out of the managed
            // folders whose directory did not change falls through and is only updated.
            if (moved && plan.isOutManaged) {
                DBContentCopyMove::deleteContent(t, c, true);
                deleted = true;
                continue;
            }
            const auto pages = c->documents();
            // Names are given to the pages by position, and the shorter of the two lists ends the
            // loop, so surplus pages keep their names.
            if (!pages.empty() && plan.isFileNameChanged)
                for (size_t i = 0; i < pages.size() && qsizetype(i) < plan.newFileNames.size(); ++i)
                    if (pages[i]) pages[i]->setValue("fileName", plan.newFileNames[qsizetype(i)]);
            // A plain move or file rename leaves the modified date alone; the title is written in
            // every case.
            if (plan.isFileEditOrTitleChange) c->setValue("modifiedDate", QDateTime::currentDateTimeUtc());
            c->setValue("title", plan.title);
            // A content without pages bears the file name itself, and only the first new name
            // applies to it.
            if (pages.empty() && plan.isFileNameChanged && !plan.newFileNames.isEmpty())
                c->setValue("fileName", plan.newFileNames.front());
            if (target && moved) c->move(target);
        }
        // One dropped content is enough to skip the photo pass for the whole call.
        if (deleted) {
            QVLOG_INFO("content delete!");
        } else {
            for (const auto& [contentID, data] : photoDateInfos) {
                std::shared_ptr<QVContentMO> photo;
                // The id alone does not say that the record is a photo; the first match of the
                // photo type is taken, and an id without one is passed over.
                for (const auto& c : contentsWithID(t, contentID))
                    if (std::dynamic_pointer_cast<QVPhotoMO>(c)) {
                        photo = c;
                        break;
                    }
                if (!photo) continue;
                if (data.photoDate) photo->setValue("photoDate", *data.photoDate);
                // The photo date is already set at this point; a rotated photo or one with files
                // to delete only skips the file attributes.
                if (data.isRotate || !data.delPaths.isEmpty()) continue;
                // The photo's file may have been edited: its attributes as read before the change.
                if (photo->documents().empty())
                    if (const auto a = photoFiles.constFind(contentID); a != photoFiles.constEnd())
                        setFileAttributes(*photo, *a);
            }
        }
    } catch (const std::exception& e) {
        // Whatever was thrown above, the folder error 13 included, reaches the caller as a store
        // failure; the original text is found only in the log.
        QVLOG_ERROR("%s", e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
    QVLOG_INFO("moveContentByContentID end");
}

// Title and status are written for every content found, while file names and modified date change
// only with isTitleChanged. The names are the last components of the new paths, so "/r/a_1.jpg"
// gives "a_1.jpg", matched to the pages by position.
void DBContentHandle::updateInvoiceInfo(TransactionContext& t, const STQVDazuMoveList& contentDataDics,
                                        QVariantMap& saved) {
    try {
        keepSaved(t, saved);
        for (const auto& [contentID, plan] : contentDataDics) {
            const auto found = contentsWithID(t, contentID);
            if (found.empty()) continue;
            const auto& c = found.front();
            const auto pages = c->documents();
            if (!pages.empty() && plan.isTitleChanged)
                for (size_t i = 0; i < pages.size() && qsizetype(i) < plan.newFilePaths.size(); ++i)
                    if (pages[i])
                        pages[i]->setValue("fileName", QFileInfo(plan.newFilePaths[qsizetype(i)]).fileName());
            if (plan.isTitleChanged) c->setValue("modifiedDate", QDateTime::currentDateTimeUtc());
            c->setValue("title", plan.title);
            c->setValue("reserveInteger0", qlonglong(plan.docTypeStatus));
            if (pages.empty() && plan.isTitleChanged && !plan.newFilePaths.isEmpty())
                c->setValue("fileName", QFileInfo(plan.newFilePaths.front()).fileName());
            // The receipt entries are copied because the plan is constant and one more key has to
            // be added. The update goes to all contents found under the id, not just to the first;
            // an empty receipt leaves the stored information untouched.
            if (!plan.receiptMetaInfo.isEmpty()) {
                QVariantMap receipt = plan.receiptMetaInfo;
                receipt.insert(QStringLiteral("IsUsingOptionNameKey"), true);
                MetaInfo::updateMetaInfo(t, ContentList(found.begin(), found.end()),
                                         QVariantMap{{QStringLiteral("Receipt"), receipt}});
            }
        }
    } catch (const std::exception& e) {
        QVLOG_ERROR("updateInvoiceInfo: %s", e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
}

// An id without a content is passed over silently, so a list that is partly out of date does not
// fail the call.
void DBContentHandle::deleteContentsByID(TransactionContext& t, const QStringList& contentIDs,
                                         QVariantMap& saved) {
    try {
        keepSaved(t, saved);
        for (const QString& id : contentIDs)
            for (const auto& c : contentsWithID(t, id))
                DBContentCopyMove::deleteContent(t, c, true);
    } catch (const std::exception& e) {
        QVLOG_ERROR("deleteContents: %s", e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
}

// Gives the content a new scan information record in place of the old one and returns false when
// no content has the id. Unlike the other methods here it catches nothing, so exceptions reach the
// caller unchanged.
bool DBContentHandle::updateScanInfoAfterQM(TransactionContext& t, const QString& contentID,
                                            const QVariantMap& scanInfo, QVariantMap& saved) {
    keepSaved(t, saved);
    const auto found = contentsWithID(t, contentID);
    if (found.empty()) return false;
    const auto& c = found.front();
    const auto old = c->object("scanInfo");
    auto fresh = t.create<QVScanInfoMO>();
    // Only the two named values and the reserve fields 0 to 9, the bound being inclusive, are
    // carried over. The old program path is not among them, so without a new one the fresh record
    // has none set.
    if (old) {
        for (const char* key : {"createDate", "scanDataPath"})
            fresh->setValue(key, old->value(key));
        for (int i = 0; i <= 9; ++i) {
            fresh->setValue(QStringLiteral("reserveInteger%1").arg(i),
                            old->value(QStringLiteral("reserveInteger%1").arg(i)));
            fresh->setValue(QStringLiteral("reserveText%1").arg(i),
                            old->value(QStringLiteral("reserveText%1").arg(i)));
        }
    }
    // A value of another type is ignored rather than converted to text.
    if (const QVariant app = scanInfo.value(QStringLiteral("ExtAppPath")); app.typeId() == QMetaType::QString)
        fresh->setValue("extAppPath", app.toString());
    // The content is pointed at the new record before the old one is deleted, so it does not refer
    // to a deleted object in between.
    c->setObject("scanInfo", fresh);
    if (old) t.deleteObject(old);
    c->setValue("modifiedDate", QDateTime::currentDateTimeUtc());
    return true;
}

} // namespace qv::reg
