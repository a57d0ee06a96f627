#pragma once
// Metadata edits of contents: one change description, grouped by kind of information ("Base",
// "Document", "Photo", "BusinessCard", "Receipt", "Label"), checked as a whole and then written onto
// every content named. Nothing is written when any part is refused.

#include "QVDBManager/Entities.h"
#include "QVDBManager/TransactionContext.h"

#include <QVariantMap>

#include <optional>

namespace qv::db {

using ContentList = std::vector<std::shared_ptr<QVContentMO>>;

struct QVDB_EXPORT LabelChange {
    std::vector<ObjectPtr> added;
    std::vector<ObjectPtr> removed;
};

struct QVDB_EXPORT MetaInfo {
    // The contents named by object-id texts (all must be contents), changed and returned in order.
    static ContentList updateMetaInfo(TransactionContext& t, const QStringList& stringIDs,
                                      const QVariantMap& changes);
    static void updateMetaInfo(TransactionContext& t, const ContentList& contents,
                               const QVariantMap& changes);
    // Writes attribute values by name (tax keys routed, option objects as relations).
    static void writeValues(const ContentList& contents, const QVariantMap& values);

    // The checked business-card group: only card keys, "region" resolved to a Region row.
    static QVariantMap validateForUpdateCard(TransactionContext& t, const QVariantMap& group);
    // The checked receipt group: option references given as object-id texts (1) or as names (2).
    static QVariantMap validateForUpdateReceipt1(TransactionContext& t, const QVariantMap& group);
    static QVariantMap validateForUpdateReceipt2(TransactionContext& t, const QVariantMap& group);
    static void updateMetaInfoForReceipt(const ContentList& contents, const QVariantMap& validated);

    // Labels: {"labels": [{"changeFlag": 1|2|3, "name": text}]}.
    static std::optional<LabelChange> validateForUpdateLabels(TransactionContext& t,
                                                              const QVariantMap& group);
    static void assignLabels(TransactionContext& t, const LabelChange& change, const ContentList& contents);
    static void updateLabels(QVContentMO& content, const std::vector<ObjectPtr>& added,
                             const std::vector<ObjectPtr>& removed);
    static ObjectPtr findLabel(const QString& name, const std::vector<ObjectPtr>& labels);
    static ObjectPtr createLabelIfNotExist(TransactionContext& t, const QString& name,
                                           const std::vector<ObjectPtr>& existedLabels);
    // Every saved label by "sortIndex".
    static std::vector<ObjectPtr> searchAllLabels(ObjectContext& c);
};

} // namespace qv::db
