/*
 * Changes the processStatus of stored contents, either for one record found by its ID or for a
 * list of records at once. Each method does its fetch and update inside one performAndWait call on
 * the shared DataStackManager. The two single-record methods return what the save callback built
 * from SaveInfo, while the bulk one builds its answer from its own arguments. A std::exception
 * that comes out of a transaction is logged and leaves as DBOcrResultError, so callers handle one
 * error type for failed writes.
 */
#include "DBContentHandle.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

namespace qv::reg {

using namespace qv::db;

// The result is empty when contentID is empty, when there is no store, or when the save callback
// did not run. With mayFinish false the record stays as it is, though the fetch still takes place.
std::optional<QVariantMap> DBContentHandle::finishOCRProcessStatus(const QString& contentID, bool mayFinish) {
    QVLOG_INFO("finishOCRProcessStatus Start");
    if (contentID.isEmpty()) return std::nullopt;
    std::optional<QVariantMap> saved;
    if (DataStackManager* store = DataStackManager::shared()) {
        try {
            store->performAndWait(
                [&](TransactionContext& t) {
                    const auto found = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                        Predicate::equal(ItemKey::contentIdKey.key(), contentID)));
                    if (found.empty() || !mayFinish) return;
                    t.update<QVContentMO>(std::static_pointer_cast<ManagedObject>(found.front()),
                                          [](QVContentMO& c) {
                                              c.setValue(QStringLiteral("processStatus"),
                                                         qint64(QVContentProcessStatus::finished));
                                          });
                },
                [&](TransactionContext&, const SaveInfo& info) {
                    // saved is returned right after performAndWait, so it relies on both callbacks
                    // having finished by then.
                    saved = DictionaryForm::asDictionaryForUI(&info);
                });
        } catch (const std::exception& e) {
            QVLOG_ERROR("finishOCRProcessStatus catch exception. %s", e.what());
            throw DBOcrResultError();
        }
    }
    QVLOG_INFO("finishOCRProcessStatus End");
    return saved;
}

} // namespace qv::reg

namespace qv::reg {

// Works as finishOCRProcessStatus does, except that the caller's status is written as given and no
// flag can hold the write back.
std::optional<QVariantMap> DBContentHandle::setFeedbackStatus(const QString& contentID, int64_t status) {
    QVLOG_INFO("finishFeedbackStatus Start");
    if (contentID.isEmpty()) return std::nullopt;
    std::optional<QVariantMap> saved;
    if (DataStackManager* store = DataStackManager::shared()) {
        try {
            store->performAndWait(
                [&](TransactionContext& t) {
                    const auto found = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                        Predicate::equal(ItemKey::contentIdKey.key(), contentID)));
                    if (found.empty()) return;
                    t.update<QVContentMO>(
                        std::static_pointer_cast<ManagedObject>(found.front()),
                        [&](QVContentMO& c) { c.setValue(QStringLiteral("processStatus"), qint64(status)); });
                },
                [&](TransactionContext&, const SaveInfo& info) {
                    saved = DictionaryForm::asDictionaryForUI(&info);
                });
        } catch (const std::exception& e) {
            QVLOG_ERROR("finishFeedbackStatus catch exception. %s", e.what());
            throw DBOcrResultError();
        }
    }
    QVLOG_INFO("finishFeedbackStatus End");
    return saved;
}

// Gives status to the listed contents other than selContentID. With contentIDs A, B, C and
// selContentID B, records A and C are updated and the returned map is A: status, C: status.
QVariantMap DBContentHandle::setAllContentStatus(const QStringList& contentIDs, const QString& selContentID,
                                                 int64_t status) {
    if (DataStackManager* store = DataStackManager::shared(); store && !contentIDs.isEmpty()) {
        try {
            store->performAndWait([&](TransactionContext& t) {
                // Predicate::in is handed a QVariantList, so the string list is copied over item
                // by item.
                QVariantList ids;
                for (const QString& id : contentIDs)
                    ids << id;
                const auto found =
                    t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(Predicate::andPredicate(
                        {Predicate::in(ItemKey::contentIdKey.key(), ids),
                         Predicate::notEqual(ItemKey::contentIdKey.key(), selContentID)})));
                for (const auto& content : found) {
                    if (!content) continue;
                    t.update<QVContentMO>(std::static_pointer_cast<ManagedObject>(content),
                                          [&](QVContentMO& c) {
                                              c.setValue(QStringLiteral("processStatus"), qint64(status));
                                              // A content whose metadata is about to change is uploaded
                                              // again.
                                              if (c.integerValue(QStringLiteral("reserveInteger1")) != 0 &&
                                                  !c.stringValue(ItemKey::contentIdKey.key()).isEmpty())
                                                  c.setValue(QStringLiteral("reserveInteger1"), qint64(0));
                                          });
                }
            });
        } catch (const std::exception& e) {
            QVLOG_ERROR("setAllContentStatus catch exception. %s", e.what());
            throw DBOcrResultError();
        }
    }
    // Built from the arguments, not from the fetched records, so an ID without a record is listed
    // too and an ID given twice appears once. An empty contentIDs skips the transaction and yields
    // an empty map.
    QVariantMap out;
    for (const QString& id : contentIDs)
        if (id != selContentID) out.insert(id, qint64(status));
    return out;
}

} // namespace qv::reg
