/*
 * Lists the raw scan records attached to contents and deletes them for one content. The listing
 * runs on the read connection, while the deletions run in a transaction and share
 * deleteRawDataRecords. A caller that already has a transaction can pass it in; the other
 * overloads open their own and return either a success flag or the saved changes. Only store
 * records are handled here, and no raw file is touched.
 */
#include "DBController.h"
#include "RawDataWatcher.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <exception>

namespace qv::reg {

using namespace qv::db;

std::optional<RawDataDic> DBController::getRawDataDic() {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return std::nullopt;
    try {
        return stack->syncSearchForUI([](ObjectContext& c) {
            RawDataDic out;
            // Every content is fetched and those without raw records are skipped, so each key of
            // the result had at least one related record.
            for (const auto& content : c.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>())) {
                if (!content) continue;
                const auto raws = content->objects(QStringLiteral("rawdatas"));
                if (raws.empty()) continue;
                const QString id = content->stringValue("contentId");
                auto& list = out[id];
                for (const auto& r : raws) {
                    if (!r) continue;
                    RawDataInfo info;
                    const QVariant sheet = r->value(QStringLiteral("sheetNumber"));
                    const QVariant side = r->value(QStringLiteral("sheetSide"));
                    // The relative path is derived, not stored: id "ABCD", sheet 3, side 1 gives
                    // "AB/ABCD/3-1.raw". An id shorter than two characters or a missing number
                    // leaves the path unset, but the entry is still listed.
                    if (id.size() >= 2 && !sheet.isNull() && !side.isNull())
                        info._rawDataPath =
                            id.left(2) + u'/' + id + u'/' +
                            QStringLiteral("%1-%2.raw").arg(sheet.toLongLong()).arg(side.toLongLong());
                    const QVariant date = r->value(QStringLiteral("createDate"));
                    if (date.typeId() == QMetaType::QDateTime && date.toDateTime().isValid())
                        info._createDate = date.toDateTime();
                    list.push_back(info);
                }
            }
            return out;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("raw data look-up failed: %s", e.what());
        return std::nullopt;
    }
}

// Deletes the raw records of every content with the id and keeps the contents themselves. It
// neither saves nor catches, so both are left to whoever owns the transaction.
void DBController::deleteRawDataRecords(TransactionContext& t, const QString& contentID) {
    if (contentID.isEmpty()) return;
    for (const auto& c : t.fetchObjects<QVContentMO>(
             FetchRequest::forClass<QVContentMO>(Predicate::equal(QStringLiteral("contentId"), contentID))))
        if (c) t.deleteObjects(c->objects(QStringLiteral("rawdatas")));
}

// True means that the transaction completed, even when the content was unknown or had no raw
// records.
bool DBController::deleteContentRawDataBy(const QString& contentID) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack || contentID.isEmpty()) return false;
    QVLOG_INFO("deleteContentRawDataBy Start");
    try {
        stack->performAndWait([&](TransactionContext& t) { deleteRawDataRecords(t, contentID); });
    } catch (const std::exception& e) {
        QVLOG_ERROR("deleteContentRawDataBy catch exception. %s", e.what());
        QVLOG_INFO("deleteContentRawDataBy End");
        return false;
    }
    QVLOG_INFO("deleteContentRawDataBy End");
    return true;
}

// Joins a transaction owned by the caller. saved is filled when that transaction saves, not on
// return, so the referenced map must stay alive until then.
void DBController::deleteRawDataByContentID(TransactionContext& t, const QString& contentID,
                                            QVariantMap& saved) {
    deleteRawDataRecords(t, contentID);
    QVariantMap* target = &saved;
    t.subscribe([target](TransactionContext&, const SaveInfo& info) {
        *target = DictionaryForm::asDictionaryForUI(&info);
    });
}

QVariantMap DBController::deleteRawDataByContentID(const QString& contentID) {
    DataStackManager* stack = DataStackManager::shared();
    QVariantMap saved;
    if (!stack || contentID.isEmpty()) return saved;
    QVLOG_INFO("deleteRawDataByContentID Start");
    try {
        stack->performAndWait([&](TransactionContext& t) { deleteRawDataByContentID(t, contentID, saved); });
    } catch (const std::exception& e) {
        QVLOG_ERROR("deleteRawDataByContentID catch exception. %s", e.what());
        // A failure can come after the subscriber has filled the map, so it is cleared to avoid
        // reporting changes from a failed transaction. An empty map thus stands for failure as
        // well as for no changes.
        saved.clear();
    }
    QVLOG_INFO("deleteRawDataByContentID End");
    return saved;
}

} // namespace qv::reg
