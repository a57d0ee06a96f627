#pragma once

// The labels of the store: the tag names of a content being registered become label records
// inside the caller's transaction, within the store's and the content's label limits; and the
// home application's label requests (add, remove, rename, reorder, list), each its own store
// transaction, read from and written to the request's action record.

#include "QVDBManager/Entities.h"
#include "QVDBManager/TransactionContext.h"

#include "TaskInfoFromDazu.h"

#include <QString>
#include <QStringList>

#include <exception>

#include <memory>
#include <vector>

namespace qv::reg {

struct LabelNames {
    std::vector<std::shared_ptr<db::QVLabelMO>> labels; // in the order of the names
    bool isOverCount = false;                           // the content's limit cut the list
};

// A label request the store refused: its domain and its action error code (27 a store failure,
// 32 a name already taken).
struct DBLabelError : std::exception {
    static constexpr int kCoreData = 27;
    static constexpr int kSameTagExist = 32;
    QString domain;
    int code = kCoreData;
    QByteArray text;
    DBLabelError(QString d, int c) : domain(std::move(d)), code(c), text(domain.toUtf8()) {}
    const char* what() const noexcept override { return text.constData(); }
};

class DBLabelHandle {
public:
    static constexpr qint64 kMaxLabelsInStore = 10000;
    static constexpr qsizetype kMaxLabelsInContent = 100;

    // The label of each name, the existing one or a new one at the end of the sidebar list. Never
    // throws: a failure is logged and ends the list where it is.
    static LabelNames addLabelNames(const QStringList& names, db::TransactionContext& t);

    // A new label named "_inLabelName", at the store's default place; "_outLabel" receives the
    // saved changes. A name a label has already is refused with 32, as a rename to it is: two
    // labels of one name could not be told apart in the sidebar. Throws DBLabelError.
    static void addLabel(ActionInfo& info);
    // Deletes the label "_inLabelID" ("_outLabel": the saved changes), then numbers the others
    // 0, 1, 2, … in their order. Throws DBLabelError.
    static void removeLabel(ActionInfo& info);
    // Renames "_inLabelID" to "_inLabelName", refused with 32 when a label has that name already
    // (its own included); "_outLabel" receives the saved changes. Throws DBLabelError.
    static void renameLabel(ActionInfo& info);
    // Gives each label of "_inLabelIDs" its position in the list as its place; any id that is no
    // label fails the whole request. Throws DBLabelError.
    static void orderLabel(ActionInfo& info);
    // Every label as the sidebar lists it, into "_outLabels". Never throws.
    static void initLabel(ActionInfo& info);
};

} // namespace qv::reg
