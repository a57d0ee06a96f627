/*
 * Makes a document record for a file placed in a folder, brings an existing content's record in
 * line with its files after an edit, and removes a content's raw-data records. The import and the
 * raw-data removal work inside the transaction passed in, while the edit runs and waits for one of
 * its own. An edit first settles whether the text has to be read again, then compares the files
 * with the stored size and date. Input and results travel through the same ActionInfo, whose
 * "_outFile" is filled from the saved changes.
 */
#include "DBContentImportEdit.h"
#include "TaskInfoScanEdit.h"

#include "DBCancelController.h"
#include "DBContentHandle.h"
#include "DBContextMethod.h"
#include "FileAttributes.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "QVLog/QVLog.h"

#include <QFileInfo>

namespace qv::reg {

using namespace qv::db;

namespace {

using PS = QVContentProcessStatus;

// The file facts of one record brought in line with its file: (record or none, whether it changed).
std::pair<std::shared_ptr<QVContentMO>, bool>
refresh(TransactionContext& t, const std::shared_ptr<QVContentMO>& mo, const QString& path) {
    // The record's own path wins over the caller's; with neither there is nothing to compare and
    // the record counts as unchanged. A path whose file is gone deletes the record, so a null
    // first result means `mo` must no longer be used.
    const auto full = ContentProperties::fullPath(*mo);
    const QString p = full ? *full : path;
    if (p.isEmpty()) return {mo, false};
    if (!QFileInfo(p).isFile()) {
        QVLOG_WARN("%s no exist!", qUtf8Printable(p));
        DBContentCopyMove::deleteContent(t, mo, true);
        return {nullptr, true};
    }
    const auto a = DBContextMethod::readFileAttributes(p);
    // Attributes that cannot be read count as size 0 and no date, so a record that held either is
    // then treated as changed.
    const qint64 size = a ? a->fileSize : 0;
    const QVariant modified = a && a->fileModifiedDate ? QVariant(*a->fileModifiedDate) : QVariant();
    const QVariant stored = mo->value("fileModifiedDate");
    // Two absent dates are equal, a single absent one is a difference. With 2048 bytes both stored
    // and found and equal dates, nothing is written and modifiedDate keeps its value.
    const bool sameDate =
        (modified.isNull() && stored.isNull()) ||
        (!modified.isNull() && !stored.isNull() && modified.toDateTime() == stored.toDateTime());
    if (size == mo->integerValue(QStringLiteral("fileSize")) && sameDate) return {mo, false};
    mo->setValue("fileSize", size);
    mo->setValue("fileSystemNumber", a ? a->fileSystemNumber : qint64(0));
    mo->setValue("fileModifiedDate", modified);
    // The stored totalPages survives when no pages could be counted.
    if (mo->integerValue(QStringLiteral("fileType")) == 1)
        if (const auto pages = getPDFAttribute(p); pages.pageCount > 0)
            mo->setValue("totalPages", qlonglong(pages.pageCount));
    mo->setValue("modifiedDate", QDateTime::currentDateTimeUtc());
    return {mo, true};
}

} // namespace

void DBContentImportEdit::importContent_Document(TransactionContext& t, ActionInfo& info) {
    QVLOG_INFO("importContent_Document Start");
    DataStackManager* stack = DataStackManager::shared();
    const QVariant folderID = info.value("_inDSTFolderID");
    // A missing store, an id that is no string and an id that yields no folder all end in error
    // 13, thrown before any record is created.
    const auto id = stack && folderID.typeId() == QMetaType::QString
                        ? stack->managedObjectID(folderID.toString())
                        : std::nullopt;
    const auto folder = id ? t.fetchExistingObject<QVFolderMO>(*id) : nullptr;
    if (!folder) throw DBContentError(QStringLiteral("DB Folder no found"), 13);
    const QString path = info.value("_inFile").toString();
    auto c = t.create<QVDocumentMO>(QVEntityName::document);
    DBContextMethod::createdefaultContentMOByPath(*c, path, info.value("_inOCRLang").toLongLong(), true, true,
                                                  0);
    c->setValue("contentId", info.value("_inContentID").toString());
    c->setValue("isImportContent", true);
    const QVariant created = c->value("fileCreateDate");
    c->setValue("documentDate", created.isNull() ? QVariant(QDateTime::currentDateTimeUtc()) : created);
    c->setValue("documentMemo", QString());
    // The flag is only raised here, so otherwise the key keeps what it held before the call.
    if (c->integerValue(QStringLiteral("processStatus")) & PS::summaryExtracting)
        info.set("_outIsNeedOCR", true);
    c->setObject("contentFolder", folder);
    // The handler keeps a bare pointer, so `info` must outlive the caller's transaction.
    ActionInfo* target = &info;
    t.subscribe([target](TransactionContext&, const SaveInfo& saved) {
        target->set("_outFile", DictionaryForm::asDictionaryForUI(&saved));
    });
    QVLOG_INFO("importContent_Document End");
}

DBContentImportEdit::EditResult
DBContentImportEdit::editContent(ActionInfo& info, const QStringList& filePaths, bool isFromScanEdit) {
    QVLOG_INFO("editContent Start");
    EditResult r;
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    ActionInfo* target = &info;
    std::optional<QString> folderID;
    try {
        stack->performAndWait(
            [&](TransactionContext& t) {
                r = EditResult{};
                const auto c = DBContentCopyMove::contentOf(t, info.value("_inFileID"));
                // Read before anything is deleted, so the folder can still be reported when the
                // content itself goes.
                if (const auto f = c->contentFolder()) folderID = f->stringObjectID();
                // The emptiness test matters because all_of is true for an empty list: without it,
                // a call with no paths would delete the content.
                if (!filePaths.isEmpty() && std::all_of(filePaths.begin(), filePaths.end(),
                                                        [](const QString& p) { return p.isEmpty(); })) {
                    DBContentCopyMove::deleteContent(t, c, true);
                    QVLOG_WARN("content Delete");
                    return;
                }
                // A content sent here by the scan-to program right after its scan is not read again.
                bool markable = !isFromScanEdit;
                // Only an edit coming from a scan can be exempt, and only if its scan record names
                // the scan-to-home program; a content without a scan record stays markable.
                if (!markable) {
                    const auto scan = c->object("scanInfo");
                    markable = !scan || !isScanToHomeProgram(scan->value("extAppPath").toString());
                    if (!markable) QVLOG_NOTICE("QVDazu ExtApp do not need OCR!");
                }
                const qint64 fileType = c->integerValue(QStringLiteral("fileType"));
                const bool needsOcr = fileType >= 1 && fileType <= 3;
                if (markable && needsOcr) {
                    const qint64 status = c->integerValue(QStringLiteral("processStatus"));
                    // The status is replaced as a whole, not combined with the old bits. One that
                    // is not yet finished keeps its pending work, and a finished content of
                    // docType 2 stays finished.
                    if (status & PS::finished) {
                        const qint64 docType = c->docType();
                        if (docType == 1)
                            c->setValue("processStatus",
                                        qint64(PS::summaryExtracting | PS::titleExtracting | PS::fromEdit));
                        else if (docType != 2)
                            c->setValue("processStatus", qint64(PS::fromEdit | PS::metaExtracting));
                    }
                    c->setValue("modifiedDate", QDateTime::currentDateTimeUtc());
                    for (const char* k : {"title1", "title2", "title3"})
                        c->setValue(QLatin1String(k), QVariant());
                    // Has to follow the choice above, because it overrides it: with 9999 a
                    // finished docType 1 content first gets the extracting bits and then ends as
                    // finished again.
                    if (info.value("_inOCRLang").toLongLong() == 9999)
                        c->setValue("processStatus", qint64(PS::finished));
                }
                const auto pages = c->documents();
                if (!pages.empty()) {
                    // Paths belong to pages by index, so lists of different length cannot be
                    // paired. The body then ends without touching a page, but the status and
                    // titles set above are still saved.
                    if (qsizetype(pages.size()) != filePaths.size()) return;
                    std::vector<std::shared_ptr<QVContentMO>> skip;
                    for (size_t i = 0; i < pages.size(); ++i) {
                        if (!pages[i]) continue;
                        if (filePaths[qsizetype(i)].isEmpty()) {
                            DBContentCopyMove::deleteContent(t, pages[i], false);
                            QVLOG_WARN("content Delete");
                            skip.push_back(pages[i]);
                            r.isHasEdited = true;
                            if (i == 0) r.isFirstJPGEdited = true;
                            continue;
                        }
                        const bool edited = refresh(t, pages[i], filePaths[qsizetype(i)]).second;
                        // Once true the flag stays true, whereas isFirstJPGEdited depends on page
                        // 0 alone. If only the second of three pages changed, isHasEdited ends
                        // true and isFirstJPGEdited false.
                        if (!r.isHasEdited) r.isHasEdited = edited;
                        if (i == 0) r.isFirstJPGEdited = edited;
                    }
                    DBContextMethod::updateJPGCollection(t, *c, skip);
                } else if (filePaths.size() == 1) {
                    const bool edited = refresh(t, c, filePaths.front()).second;
                    r.isHasEdited = edited;
                    r.isFirstJPGEdited = edited;
                }
            },
            [target, &folderID](TransactionContext&, const SaveInfo& saved) {
                target->set("_outFile", DictionaryForm::asDictionaryForUI(&saved));
                if (folderID) target->set("_outDSTFolderID", *folderID);
            });
    } catch (const std::exception& e) {
        // Whatever was thrown inside, a DBContentError with another code included, reaches the
        // caller as code 27; the original text is only in the log.
        QVLOG_ERROR("editContent catch exception. %s", e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
    QVLOG_INFO("editContent End");
    return r;
}

void DBContentImportEdit::deleteContentRawData(TransactionContext& t, const ActionInfo& info) {
    QVLOG_INFO("deleteContentRawData Start");
    const auto c = DBContentCopyMove::contentOf(t, info.value("_inFileID"));
    const auto pages = c->documents();
    // For a collection only the pages' raw-data records go; those attached to the collection
    // record itself are not touched.
    if (!pages.empty()) {
        for (const auto& p : pages)
            if (p) t.deleteObjects(p->objects("rawdatas"));
    } else {
        t.deleteObjects(c->objects("rawdatas"));
    }
    QVLOG_INFO("deleteContentRawData End");
}

} // namespace qv::reg
