#pragma once
// Folding change sets into the content list of the Files slice, and its ordering.

#include "dazu/state/Models.h"

#include "QVDBManager/Predicate.h"

#include <optional>
#include <vector>

namespace qv::dazu {

// Merges a change set ({"inserted", "updated", "deleted"} lists of content dictionaries) into the
// model's list, contents identified by their object id. Absent when the change set is not a
// string-keyed dictionary. With `updateignorMdyDate` false an update replaces a listed content only
// when it brings another processing status or a later modification date. When it only replaced
// listed contents, the places it replaced are told in the model's `replaced`; else that is absent.
std::optional<QVFilesModel> mergeDatatoFilesModel(const QVFilesModel& model, const QVariant& changeSet,
                                                  bool updateignorMdyDate);

// The data-sync list's merge: contents identified by their content id; absent outside the
// data-sync view or for a change set of the wrong shape.
std::optional<QVFilesModel> mergeSyncDatatoFilesModel(const QVFilesModel& model, const QVariant& changeSet);

// The sort descriptors of the current search in the shared store, or none.
std::optional<std::vector<db::QVContentQueryPredicate::QuerySortDescriptor>> currentSortDescriptors();

// Orders contents by the descriptors: each content's sort keys (collation keys for texts) are
// computed once, then the list is sorted stably. The same order as an in-memory sort comparing
// values pair by pair. A list already in that order is given back as it is, sharing its array.
QVariantList sortContents(const QVariantList& contents, const std::vector<db::SortDescriptor>& descriptors);

// The list in the order of the current search; unchanged without one.
QVariantList sortMergeFilemodel(const QVariantList& contents);

} // namespace qv::dazu
