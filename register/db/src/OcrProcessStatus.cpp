#include "DBContentHandle.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

namespace qv::reg {

using namespace qv::db;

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
