#pragma once
// Folding change sets of option entries into an option-kind slice's flat list.

#include <QVariant>
#include <QVariantList>

#include <optional>

namespace qv::dazu {

// Inserted entries whose code is not listed are appended, updated ones replace the first entry
// with their code, deleted codes are removed. Absent when the data is not a change set.
std::optional<QVariantList> mergeDatatoModel(const QVariantList& list, const QVariant& data);

} // namespace qv::dazu

namespace qv::dazu {

// The two-level category list: top-level categories carry their subcategories under "children";
// every new top-level category gets a copy of the blank top-level entry as a child.
std::optional<QVariantList> mergeCategoryDatatoModel(const QVariantList& list, const QVariant& data);
// Adds inserted categories: top-level ones at the end (with the blank child), subcategories to the
// children of their parent listed before, taking the parent's updated record when it has children.
std::optional<QVariantList> insertCategoryDatatoModel(const QVariantList& list, const QVariant& data);
// Drops the entries with the given codes at both levels; `data` must be a list of codes.
std::optional<QVariantList> delCategoryDatafromModel(const QVariantList& list, const QVariant& data);

} // namespace qv::dazu
