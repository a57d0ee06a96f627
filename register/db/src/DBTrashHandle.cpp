/*
 * Marks contents as trashed, brings them back and deletes them, each on the record named by
 * "_inFileID". All four operations run through one frame, which logs them, turns any standard
 * exception into a store failure and arranges for the saved changes to be written to the request.
 * That happens when the caller's transaction saves, so "_outFile" is not yet filled when an
 * operation returns.
 */
#include "DBTrashHandle.h"

#include "DBCancelController.h"
#include "DBContentHandle.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <QDateTime>

namespace qv::reg {

using namespace qv::db;

namespace {

// The listener is added only after the body has succeeded, so a failed operation reports no
// changes. It keeps a pointer to the request's record, which must live until the save. Codes and
// texts thrown in the body end up in the log only.
template <typename F> void inFrame(const char* label, ActionInfo& info, TransactionContext& t, F&& body) {
    QVLOG_INFO("%s Start", label);
    try {
        body();
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s catch exception. %s", label, e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
    ActionInfo* target = &info;
    t.subscribe([target](TransactionContext&, const SaveInfo& saved) {
        target->set("_outFile", DictionaryForm::asDictionaryForUI(&saved));
    });
    QVLOG_INFO("%s End", label);
}

using PS = QVContentProcessStatus;
// The mask covers bits 10 to 13, and the default sets bit 10 alone.
constexpr qint64 kAIErrorAll = 0x3C00;
constexpr qint64 kAIErrorDefault = 0x400;

} // namespace

void DBTrashHandle::removeContentToTrash(TransactionContext& t, ActionInfo& info) {
    inFrame("removeContentToTrash", info, t, [&] {
        const auto c = DBContentCopyMove::contentOf(t, info.value("_inFileID"));
        c->moveToTrash(QDateTime::currentDateTimeUtc());
    });
}

void DBTrashHandle::returnFromTrash(TransactionContext& t, ActionInfo& info, const QStringList& fileNames) {
    inFrame("returnFromTrash", info, t, [&] {
        const auto c = DBContentCopyMove::contentOf(t, info.value("_inFileID"));
        if (!c->isInTrash()) throw DBContentError(QStringLiteral("not in the trash"), 27);
        const auto pages = c->documents();
        // Names go to the pages only if there is exactly one for each; otherwise the first name
        // goes to the content itself.
        if (!pages.empty() && qsizetype(pages.size()) == fileNames.size()) {
            for (size_t i = 0; i < pages.size(); ++i)
                if (pages[i]) pages[i]->setValue("fileName", fileNames[qsizetype(i)]);
        } else if (!fileNames.isEmpty()) {
            c->setValue("fileName", fileNames.front());
        }
        const qint64 status = c->integerValue(QStringLiteral("processStatus"));
        // An extraction still marked as running is ended as an error. With reserveInteger2 at
        // 0x2801, clearing the mask leaves 1 and the default makes it 0x401. Other status bits
        // stay; if none remain, the status becomes finished.
        if (status & PS::AIOCRExtracting) {
            const qint64 ai = c->integerValue(QStringLiteral("reserveInteger2"));
            c->setValue("reserveInteger2", (ai & ~kAIErrorAll) | kAIErrorDefault);
            const qint64 left = status & ~qint64(PS::AIOCRExtracting);
            c->setValue("processStatus", left == 0 ? qint64(PS::finished) : left);
        }
        if (c->contentFolder()) {
            c->putBack();
            return;
        }
        // The former folder is gone, so putBack has nowhere to return to. The content goes into
        // the parentless folder of type 1 that is not itself in the trash, and the trash marks are
        // cleared by hand.
        const auto roots = t.fetchObjects<QVFolderMO>(
            FetchRequest::forClass<QVFolderMO>(Predicate::equal(QStringLiteral("folderType"), 1)));
        for (const auto& f : roots)
            if (f && !f->object("parentFolder") && !f->isInTrash()) {
                c->setObject("contentFolder", f);
                c->setValue("isInTrash", false);
                c->setValue("trashedDate", QVariant());
                return;
            }
    });
}

void DBTrashHandle::deleteFromTrash(TransactionContext& t, ActionInfo& info) {
    inFrame("deleteFromTrash", info, t, [&] {
        const auto c = DBContentCopyMove::contentOf(t, info.value("_inFileID"));
        // Only a content of the trash is deleted from it; pages go with their collection.
        if (!c->isInTrash() || c->docCollection())
            throw DBContentError(QStringLiteral("not a content of the trash"), 27);
        DBContentCopyMove::deleteContent(t, c, true);
    });
}

void DBTrashHandle::deleteContent(TransactionContext& t, ActionInfo& info) {
    inFrame("deleteContentByContentID", info, t, [&] {
        const auto c = DBContentCopyMove::contentOf(t, info.value("_inFileID"));
        // A page is refused here as well, but unlike deleteFromTrash the content need not be in
        // the trash.
        if (c->docCollection()) throw DBContentError(QStringLiteral("a page of a collection"), 27);
        DBContentCopyMove::deleteContent(t, c, true);
    });
}

} // namespace qv::reg
