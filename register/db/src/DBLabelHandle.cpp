#include "DBLabelHandle.h"

#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

namespace qv::reg {

using namespace qv::db;

LabelNames DBLabelHandle::addLabelNames(const QStringList& names, TransactionContext& t) {
    QVLOG_INFO("addLabelNames Start");
    LabelNames out;
    qint64 count = 0;
    try {
        count = t.fetchCount(FetchRequest::forClass<QVLabelMO>(nullptr));
    } catch (const std::exception& e) {
        QVLOG_ERROR("addLabelNames catch exception. %s", e.what());
        return out;
    }
    try {
        for (const QString& name : names) {
            if (count >= kMaxLabelsInStore) {
                QVLOG_WARN("over the max count in DB!");
                break;
            }
            if (qsizetype(out.labels.size()) >= kMaxLabelsInContent) {
                QVLOG_WARN("over the max count in Content!");
                out.isOverCount = true;
                break;
            }
            const auto found = t.fetchObjects<QVLabelMO>(
                FetchRequest::forClass<QVLabelMO>(Predicate::equal(QStringLiteral("name"), name)));
            if (!found.empty()) {
                out.labels.push_back(found.front());
                continue;
            }
            auto label = t.create<QVLabelMO>([&](QVLabelMO& l) {
                l.setValue("name", name);
                l.setValue("sortIndex", count);
            });
            out.labels.push_back(label);
            ++count;
        }
    } catch (const std::exception& e) {
        QVLOG_ERROR("addLabelNames catch exception. %s", e.what());
        out.isOverCount = false;
    }
    QVLOG_INFO("addLabelNames End");
    return out;
}

} // namespace qv::reg
