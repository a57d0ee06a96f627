#include "DBController.h"
#include "RawDataWatcher.h"

#include "QVDBManager/DataStackManager.h"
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

bool DBController::deleteContentRawDataBy(const QString& contentID) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack || contentID.isEmpty()) return false;
    try {
        stack->performAndWait([&](TransactionContext& t) {
            for (const auto& c : t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                     Predicate::equal(QStringLiteral("contentId"), contentID))))
                if (c) t.deleteObjects(c->objects(QStringLiteral("rawdatas")));
        });
        return true;
    } catch (const std::exception& e) {
        QVLOG_ERROR("raw data of %s not deleted: %s", qUtf8Printable(contentID), e.what());
        return false;
    }
}

} // namespace qv::reg
