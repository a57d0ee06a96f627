// What the feedback run reads and writes: the recent business cards and receipts a user's
// correction is passed on to, the contents whose feedback an earlier run left unfinished, the
// suggested fields written back, and the data-sync state of the contents it changed.

#include "DBController.h"
#include "FeedbackInfo.h"

#include "DBAttributeHandle.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <exception>

namespace qv::reg {

using namespace qv::db;

namespace {

using PS = QVContentProcessStatus;
constexpr qint64 kSyncing = 1;

// Recent contents of entity T, newest first, that came from a scan, are fully processed, are not
// in the trash and are not being synchronised; `keep` picks among them.
template <typename T>
std::optional<QStringList> latestContentIds(const char* label, int64_t days, const QDateTime& now,
                                            const std::function<bool(const T&)>& keep) {
    QVLOG_INFO("%s Start", label);
    std::optional<QStringList> out;
    if (DataStackManager* stack = DataStackManager::shared()) {
        try {
            const auto [start, end] = DBController::getDateRange(days, now);
            if (start && end) {
                FetchRequest request = FetchRequest::forClass<T>(Predicate::andPredicate({
                    Predicate::equal(QStringLiteral("isInTrash"), false),
                    Predicate::compare(QStringLiteral("createDate"), Op::GreaterOrEqual, *start),
                    Predicate::compare(QStringLiteral("createDate"), Op::Less, *end),
                    Predicate::isNotNull(QStringLiteral("scanInfo")),
                    Predicate::notEqual(QStringLiteral("reserveInteger1"), kSyncing),
                    Predicate::equal(QStringLiteral("processStatus"), qint64(PS::finished)),
                }));
                request.sortDescriptors = {SortDescriptor{QStringLiteral("createDate"), false}};
                out = stack->syncSearchForUI([&](ObjectContext& c) {
                    QStringList ids;
                    for (const auto& content : c.fetchObjects<T>(request)) {
                        if (!content || !keep(*content)) continue;
                        const QVariant id = content->value(ItemKey::contentIdKey.key());
                        if (!id.isNull()) ids << id.toString();
                    }
                    return ids;
                });
            }
        } catch (const std::exception& e) {
            QVLOG_ERROR("%s catch exception. %s", label, e.what());
            out.reset();
        }
    }
    QVLOG_INFO("%s End", label);
    return out;
}

// Runs `change` on the first content of entity T with the identifier in one transaction.
template <typename T>
void updateFirst(const char* label, const QString& contentID,
                 const std::function<void(TransactionContext&, const ObjectPtr&)>& change) {
    QVLOG_INFO("%s begin", label);
    if (DataStackManager* stack = DataStackManager::shared()) {
        try {
            stack->performAndWait([&](TransactionContext& t) {
                const auto found = t.fetchObjects<T>(
                    FetchRequest::forClass<T>(Predicate::equal(ItemKey::contentIdKey.key(), contentID)));
                if (found.empty() || !found.front()) return;
                change(t, std::static_pointer_cast<ManagedObject>(found.front()));
            });
        } catch (const std::exception& e) {
            QVLOG_ERROR("%s catch exception. %s", label, e.what());
        }
    }
    QVLOG_INFO("%s end", label);
}

} // namespace

std::pair<std::optional<QDateTime>, std::optional<QDateTime>>
DBController::getDateRange(int64_t days, const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    const QDate tomorrow = local.date().addDays(1);
    const QDate start = tomorrow.addDays(days);
    if (!tomorrow.isValid() || !start.isValid()) return {std::nullopt, std::nullopt};
    // The start of a day in local time, also on a day whose midnight a clock change skips.
    return {start.startOfDay(), tomorrow.startOfDay()};
}

std::optional<QStringList> DBController::getLatestBusinessCardIds(int64_t days, const QDateTime& now) {
    return latestContentIds<QVBusinessCardMO>("getLatestBusinessCardIds", days, now,
                                              [](const QVBusinessCardMO&) { return true; });
}

std::optional<QStringList>
DBController::getLatestReceiptIds(int64_t days, const std::optional<QString>& currentReceiptPhoneNumber,
                                  const QDateTime& now) {
    return latestContentIds<QVReceiptMO>("getLatestReceiptIds", days, now, [&](const QVReceiptMO& r) {
        const QVariant phone = r.value(QStringLiteral("receiptPhoneNumber"));
        if (phone.isNull() || !currentReceiptPhoneNumber) return phone.isNull() && !currentReceiptPhoneNumber;
        return phone.toString() == *currentReceiptPhoneNumber;
    });
}

std::vector<FeedbackInfoPtr> DBController::getAllFeedbackContentInfos() {
    std::vector<FeedbackInfoPtr> out;
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return out;
    try {
        out = stack->syncSearchForUI([](ObjectContext& c) {
            std::vector<FeedbackInfoPtr> list;
            // The store narrows the rows by the status bit; the test on each content decides.
            const auto inFeedback = Predicate::andPredicate(
                {Predicate::equal(QStringLiteral("isInTrash"), false),
                 Predicate::bitTest(QStringLiteral("processStatus"), PS::feedbacking)});
            for (const auto& content :
                 c.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(inFeedback))) {
                if (!content) continue;
                const int64_t status =
                    qv::plist::variantAsInteger(content->value(QStringLiteral("processStatus"))).value_or(0);
                if (!(status & PS::feedbacking)) continue;
                auto info = std::make_shared<FeedbackInfo>();
                const QVariant id = content->value(ItemKey::contentIdKey.key());
                if (!id.isNull()) info->_contentID = id.toString();
                info->_contentType = convertDocTypeToContentType(content->docType());
                list.push_back(std::move(info));
            }
            return list;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        out.clear();
    }
    return out;
}

void DBController::updateBusinessCard(const std::optional<QString>& contentId,
                                      const std::shared_ptr<crh::BusinessCard>& suggestedCardInfo) {
    if (!contentId || !suggestedCardInfo) {
        QVLOG_INFO("updateBusinessCard begin");
        QVLOG_INFO("updateBusinessCard end");
        return;
    }
    const crh::BusinessCard& card = *suggestedCardInfo;
    updateFirst<QVBusinessCardMO>(
        "updateBusinessCard", *contentId, [&](TransactionContext& t, const ObjectPtr& c) {
            t.update<QVBusinessCardMO>(c, [&](QVBusinessCardMO& m) {
                // Only the fields the suggestion carries: a field it lacks keeps the stored text.
                const auto write = [&](const char* key, const crh::OptText& value) {
                    if (value && !value->empty())
                        m.setValue(QLatin1String(key), QString::fromStdString(*value));
                };
                write("company", card.Company);
                write("companyKana", card.CompanyKana);
                write("address", card.CardAddress);
                write("email", card.Email);
                write("website", card.Website);
                m.setValue(QStringLiteral("modifiedDate"), QDateTime::currentDateTimeUtc());
            });
        });
}

void DBController::updateReceipt(const std::optional<QString>& contentId,
                                 const std::shared_ptr<crh::Receipt>& receipt) {
    if (!contentId || !receipt) {
        QVLOG_INFO("updateReceipt begin");
        QVLOG_INFO("updateReceipt end");
        return;
    }
    updateFirst<QVReceiptMO>("updateReceipt", *contentId, [&](TransactionContext& t, const ObjectPtr& r) {
        if (receipt->Vendor().empty()) return;
        const auto vendor = DBAttributeHandle::addVendorMO(QString::fromStdString(receipt->Vendor()), t);
        if (!vendor) return;
        t.update<QVReceiptMO>(r, [&](QVReceiptMO& m) {
            m.setObject(QStringLiteral("vendor"), vendor);
            // A suggestion without a reading keeps the stored one.
            if (!receipt->VendorKana().empty())
                m.setValue(QStringLiteral("vendorKana"), QString::fromStdString(receipt->VendorKana()));
            m.setValue(QStringLiteral("modifiedDate"), QDateTime::currentDateTimeUtc());
        });
    });
}

std::optional<QVariantMap> DBController::updateDataSyncStatus(const QStringList& contentIDs, int64_t status) {
    QVLOG_INFO("updateDataSyncStatus Start");
    std::optional<QVariantMap> saved;
    if (DataStackManager* stack = DataStackManager::shared(); stack && !contentIDs.isEmpty()) {
        try {
            QVariantList ids;
            for (const QString& id : contentIDs)
                ids << id;
            stack->performAndWait(
                [&](TransactionContext& t) {
                    for (const auto& content :
                         t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                             Predicate::in(ItemKey::contentIdKey.key(), ids))))
                        if (content)
                            t.update<QVContentMO>(
                                std::static_pointer_cast<ManagedObject>(content), [&](QVContentMO& c) {
                                    c.setValue(QStringLiteral("reserveInteger1"), qint64(status));
                                });
                },
                [&](TransactionContext&, const SaveInfo& info) {
                    saved = DictionaryForm::asDictionaryForUI(&info);
                });
        } catch (const std::exception& e) {
            QVLOG_ERROR("updateDataSyncStatus catch exception. %s", e.what());
            saved.reset();
        }
    }
    QVLOG_INFO("updateDataSyncStatus end");
    return saved;
}

} // namespace qv::reg
