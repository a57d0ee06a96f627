#pragma once

// The labels of a content being registered: its tag names become label records inside the
// caller's transaction, within the store's and the content's label limits.

#include "QVDBManager/Entities.h"
#include "QVDBManager/TransactionContext.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace qv::reg {

struct LabelNames {
    std::vector<std::shared_ptr<db::QVLabelMO>> labels; // in the order of the names
    bool isOverCount = false;                           // the content's limit cut the list
};

class DBLabelHandle {
public:
    static constexpr qint64 kMaxLabelsInStore = 10000;
    static constexpr qsizetype kMaxLabelsInContent = 100;

    // The label of each name, the existing one or a new one at the end of the sidebar list. Never
    // throws: a failure is logged and ends the list where it is.
    static LabelNames addLabelNames(const QStringList& names, db::TransactionContext& t);
};

} // namespace qv::reg
