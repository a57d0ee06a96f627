#pragma once
// Change notifications of the registration engine cut down to the current search, and their
// option-kind parts collected per kind.

#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <utility>
#include <vector>

namespace qv::dazu {

// One change set of `entityName` out of a list of notifications, filtered by the current search:
// inserted records it does not match are dropped, updated records it no longer matches become
// deletions (unless `bwithAI` and they are hits of the search's AI results). Absent on a shape
// error, a failed filter or when no search is current.
std::optional<QVariant> mergeFilesArraywithFilter(const QVariant& notifications, const QString& entityName,
                                                  bool bwithAI);
// The records that the current search shows (AI hits included); absent without a search.
std::optional<QVariantList> filterSearchContents(const QVariantList& datas);
// Whether the current search has a keyword condition.
bool isKeywordSearching();

// The ten collected option kinds with the keys of their slices, in merge order.
const std::vector<std::pair<QString, QString>>& optionKindSlices();
// {kind: change set} of the ten collected option kinds; absent unless a list of dictionaries.
std::optional<QVariant> mergeOptionKinds(const QVariant& notifications);
// The same dictionary keyed by slice names; kinds without a slice are dropped.
std::optional<QVariant> replaceOptionkindToreducername(const QVariant& kinds);
// {key: change set} collected over the notifications; absent on any shape error.
std::optional<QVariant> mergeDataToArray(const QVariant& notifications, const QString& key);

} // namespace qv::dazu
