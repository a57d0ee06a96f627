/*
 * Finds contents whose processing is unfinished, going by the bits of their processStatus and
 * leaving out those in the trash. One method yields OCRInfo objects for the summary and meta
 * extraction stages, the other yields UI dictionaries for the AIOCR stage. Both pass a lambda to
 * syncSearchForUI on the shared stack and convert the fetched objects inside it, so the managed
 * objects stay within the search. A std::exception is logged here and does not reach the caller.
 */
#include "DBController.h"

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

PredicatePtr notInTrash() {
    return Predicate::equal(QStringLiteral("isInTrash"), false);
}

// An attribute that variantAsInteger cannot turn into a number reads as 0, which for a status
// means that no bit is set.
int64_t integerOf(const ManagedObject& o, const char* key) {
    return qv::plist::variantAsInteger(o.value(QLatin1String(key))).value_or(0);
}

} // namespace

// An empty vector can mean that nothing is under way, that there is no stack or that the search
// threw; the return value does not tell these apart.
std::vector<OCRInfoPtr> DBController::getAllOCRingContentOCRInfos() {
    std::vector<OCRInfoPtr> out;
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return out;
    try {
        out = stack->syncSearchForUI([](ObjectContext& c) {
            std::vector<OCRInfoPtr> list;
            // The status is tested on the fetched contents: title extraction alone is no recognition.
            // The store narrows the rows by their status bits; the test on each content decides.
            const auto underWay = Predicate::andPredicate(
                {notInTrash(),
                 Predicate::orPredicate(
                     {Predicate::bitTest(QStringLiteral("processStatus"), PS::summaryExtracting),
                      Predicate::bitTest(QStringLiteral("processStatus"), PS::metaExtracting)})});
            for (const auto& content :
                 c.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(underWay))) {
                if (!content) continue;
                const int64_t status = integerOf(*content, "processStatus");
                // Either bit is enough to keep the content, whatever other bits are set.
                if (!(status & (PS::summaryExtracting | PS::metaExtracting))) continue;
                list.push_back(OCRInfo::fromContentMo(*content));
            }
            return list;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        out.clear();
    }
    return out;
}

// Unlike the method above, this one keeps failure apart from no match: nullopt means no stack or
// an exception, an empty list means the search ran and found nothing.
std::optional<QVariantList> DBController::getDatasInAIOCR() {
    QVLOG_INFO("getDatasInAIOCR Start");
    std::optional<QVariantList> out;
    if (DataStackManager* stack = DataStackManager::shared()) {
        try {
            out = stack->syncSearchForUI([](ObjectContext& c) {
                QVariantList list;
                // A content that belongs to a docCollection is left out, even when its own bit is
                // set.
                const auto predicate = Predicate::andPredicate(
                    {Predicate::bitTest(QStringLiteral("processStatus"), PS::AIOCRExtracting),
                     Predicate::isNull(QStringLiteral("docCollection")), notInTrash()});
                for (const auto& content :
                     c.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(predicate)))
                    if (content) list << DictionaryForm::asDictionaryForUI(*content);
                return list;
            });
        } catch (const std::exception& e) {
            QVLOG_ERROR("%s", e.what());
            out.reset();
        }
    }
    QVLOG_INFO("getDatasInAIOCR End");
    return out;
}

} // namespace qv::reg
