/*
 * Applies change sets of inserted, updated and deleted contents to a copy of the files model, and
 * sorts content lists. Both merges work in that fixed order, so an update can find an item
 * inserted by the same set and a deletion can remove it again. One merge matches by object id and
 * also maintains the stored selection and a record of replaced places; the other matches by
 * content id and runs only during data sync. Neither sorts: they clear isSorted after inserts or
 * updates, and sorting is a separate call that takes its descriptors from the shared store.
 */
#include "dazu/state/FileMerge.h"
#include "dazu/state/Restricted.h"

#include "QVDBManager/AttributeKey.h"
#include "QVDBManager/ItemKeys.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/defaults/Defaults.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <numeric>

namespace qv::dazu {

using db::QVItemAttributeKey;
namespace ItemKey = db::ItemKey;

namespace {

// The key is built once, and the static keeps the returned reference valid for the callers.
const QString& objectIdKey() {
    static const QString key = QVItemAttributeKey::objectIdKey.key();
    return key;
}

// The string under `key` of a content dictionary, or none.
std::optional<QString> stringAt(const QVariant& content, const QString& key) {
    if (content.typeId() != QMetaType::QVariantMap) return std::nullopt;
    // A missing key gives an invalid QVariant, which fails the type test and so ends as none. An
    // empty string passes and counts as an id.
    const QVariant v = content.toMap().value(key);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// Treats a missing, mistyped or empty list alike, so its whole step is skipped. An empty insert
// list thus neither clears isSorted nor overwrites the stored selection.
std::optional<QVariantList> nonEmptyList(const QVariantMap& changeSet, const char* key) {
    auto list = asListOfMaps(changeSet.value(QLatin1String(key)));
    if (!list || list->isEmpty()) return std::nullopt;
    return list;
}

// Whether an update with flag false may replace the listed content.
bool updateIsNewer(const QVariant& listed, const QVariant& update) {
    const QVariantMap a = listed.toMap(), b = update.toMap();
    const QVariant da = a.value(ItemKey::modifiedDateKey.key()), db = b.value(ItemKey::modifiedDateKey.key());
    const auto sa = asInteger(a.value(ItemKey::processStatusKey.key()));
    const auto sb = asInteger(b.value(ItemKey::processStatusKey.key()));
    // Without a date and a status on both sides the two can't be compared, and the listed content
    // stays.
    if (da.typeId() != QMetaType::QDateTime || db.typeId() != QMetaType::QDateTime || !sa || !sb)
        return false;
    // A changed status wins even with an older date. With equal statuses the update must be
    // strictly later: 10:00 against 10:00 keeps the listed content, 10:01 replaces it.
    return *sa != *sb || da.toDateTime() < db.toDateTime();
}

void writeSelection(const QStringList& ids) {
    Defaults::standard()->setValue(QLatin1String(DefaultsKey::SelectedContents), ids);
}

} // namespace

// Returns none if the change set isn't a map. The passed model is never altered, which lets the
// delta at the end pair the old list with the new one.
std::optional<QVFilesModel> mergeDatatoFilesModel(const QVFilesModel& model, const QVariant& changeSetValue,
                                                  bool updateignorMdyDate) {
    const auto changeSet = asStringMap(changeSetValue);
    if (!changeSet) return std::nullopt;
    QVFilesModel out = model;
    QVariantList& list = out.filesModel;
    // While contents are only replaced, the places replaced, told with the list.
    std::vector<qsizetype> replaced;
    // Turns false as soon as an item is appended or removed, since the two lists then no longer
    // match place by place.
    bool placesKept = true;

    // Object id → index of its first listed content; kept valid while items are appended or
    // replaced by one with the same id.
    QHash<QString, qsizetype> firstIndex;
    firstIndex.reserve(list.size());
    // Walking backwards lets the earliest duplicate write last. For ids A, B, A the entry for A is
    // first 2, then 0.
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (auto id = stringAt(list[i], objectIdKey())) firstIndex[*id] = i;

    if (auto inserted = nonEmptyList(*changeSet, ChangeKey::Inserted)) {
        out.isSorted = false;
        // Listed before this step: indexed below the original length.
        const qsizetype listedBefore = list.size();
        QStringList selection;
        for (const QVariant& content : *inserted) {
            const auto id = stringAt(content, objectIdKey());
            if (!id) continue;
            // The id is noted before the duplicate test, so contents that were already listed are
            // selected too.
            selection << *id;
            // Only items listed before this step block an insert. With the list [A] and inserts B,
            // B, the second B is found at index 1, which is not below listedBefore = 1, so it is
            // appended as well; the index keeps pointing at the first B.
            if (auto found = firstIndex.constFind(*id);
                found != firstIndex.constEnd() && *found < listedBefore)
                continue;
            list.append(content);
            placesKept = false;
            if (!firstIndex.contains(*id)) firstIndex.insert(*id, list.size() - 1);
            out.existMOIDs.insert(*id);
        }
        if (isSelAfterScanInRecentlyScan()) writeSelection(selection);
    }

    if (auto updated = nonEmptyList(*changeSet, ChangeKey::Updated)) {
        out.isSorted = false;
        // Every updated id is recorded, including those whose update is turned down below as not
        // newer.
        for (const QVariant& content : *updated)
            if (auto id = stringAt(content, objectIdKey())) out.existMOIDs.insert(*id);
        for (const QVariant& content : *updated) {
            const auto id = stringAt(content, objectIdKey());
            const auto found = id ? firstIndex.constFind(*id) : firstIndex.constEnd();
            // An update for an unlisted content, or one without an id, is added as a new item.
            // Once indexed, a later update in the same set meets it as listed.
            if (found == firstIndex.constEnd()) {
                list.append(content);
                placesKept = false;
                if (id) firstIndex.insert(*id, list.size() - 1);
            } else if (updateignorMdyDate || updateIsNewer(list[*found], content)) {
                // The new content has the same id as the old, so firstIndex needs no change.
                list[*found] = content;
                replaced.push_back(*found);
            }
        }
    }

    if (auto deleted = nonEmptyList(*changeSet, ChangeKey::Deleted)) {
        QSet<QString> gone;
        for (const QVariant& content : *deleted)
            if (auto id = stringAt(content, objectIdKey())) gone.insert(*id);
        // Removes all items with a deleted id, duplicates included; contents without an id stay.
        // The indexes in firstIndex are stale after this and must not be used further down.
        // isSorted is left alone because removal keeps the order of the rest.
        if (list.removeIf([&](const QVariant& content) {
                const auto id = stringAt(content, objectIdKey());
                return id && gone.contains(*id);
            }))
            placesKept = false;
        const QVariant stored = Defaults::standard()->value(QLatin1String(DefaultsKey::SelectedContents));
        // Deleted ids also leave the stored selection. A stored value that isn't a string list is
        // not touched.
        if (auto selection = asStringList(stored)) {
            selection->removeIf([&](const QString& id) { return gone.contains(id); });
            writeSelection(*selection);
        }
    }
    if (placesKept && !replaced.empty()) {
        // One place can be replaced twice, and unique only drops neighbouring repeats, so the sort
        // must come first: 4, 1, 4 becomes 1, 4, 4 and then 1, 4.
        std::sort(replaced.begin(), replaced.end());
        replaced.erase(std::unique(replaced.begin(), replaced.end()), replaced.end());
        out.replaced =
            std::make_shared<const QVHListDelta>(QVHListDelta{model.filesModel, list, std::move(replaced)});
    } else {
        // The copy may have brought along a delta from an earlier merge, which would not describe
        // this list.
        out.replaced.reset();
    }
    return out;
}

// Gives none outside data sync or when the change set isn't a map. Inserts are appended without a
// duplicate test, and updates replace without comparing dates.
std::optional<QVFilesModel> mergeSyncDatatoFilesModel(const QVFilesModel& model,
                                                      const QVariant& changeSetValue) {
    const auto changeSet = asStringMap(changeSetValue);
    if (!isDataSync() || !changeSet) return std::nullopt;
    const QString contentId = ItemKey::contentIdKey.key();
    QVFilesModel out = model;
    QVariantList& list = out.filesModel;
    if (auto inserted = nonEmptyList(*changeSet, ChangeKey::Inserted)) {
        list.append(*inserted);
        out.isSorted = false;
    }
    if (auto updated = nonEmptyList(*changeSet, ChangeKey::Updated)) {
        out.isSorted = false;
        // Built after the inserts, so that updates can also reach items just appended.
        QHash<QString, qsizetype> firstIndex;
        for (qsizetype i = list.size() - 1; i >= 0; --i)
            if (auto id = stringAt(list[i], contentId)) firstIndex[*id] = i;
        for (const QVariant& content : *updated) {
            const auto id = stringAt(content, contentId);
            const auto found = id ? firstIndex.constFind(*id) : firstIndex.constEnd();
            if (found != firstIndex.constEnd()) {
                list[*found] = content;
            } else {
                list.append(content);
                if (id) firstIndex.insert(*id, list.size() - 1);
            }
        }
    }
    if (auto deleted = nonEmptyList(*changeSet, ChangeKey::Deleted)) {
        QSet<QString> gone;
        for (const QVariant& content : *deleted)
            if (auto id = stringAt(content, contentId)) gone.insert(*id);
        list.removeIf([&](const QVariant& content) {
            const auto id = stringAt(content, contentId);
            return id && gone.contains(*id);
        });
    }
    return out;
}

// Any gap on the way from the store to the query predicate gives none, which sortMergeFilemodel
// takes as leaving the order alone.
std::optional<std::vector<db::QVContentQueryPredicate::QuerySortDescriptor>> currentSortDescriptors() {
    auto store = redux::QVStore::shared();
    if (!store) return std::nullopt;
    const auto state = store->currentState();
    if (!state) return std::nullopt;
    const auto searchDic = asStringMap(state->value(QLatin1String(SliceKey::SearchDic)));
    if (!searchDic) return std::nullopt;
    const auto search = sliceAs<QVHSearchDataModel>(*searchDic, QStringLiteral("searchDic"));
    if (!search || !search->queryPredicate) return std::nullopt;
    return search->queryPredicate->sortDescriptors();
}

namespace {

// One content's value under one descriptor, prepared for repeated comparison.
struct SortValue {
    QVariant raw; // compared with the store's value order
    // Optional because QCollatorSortKey has no default constructor. It is filled only for the
    // Collated kind, as folded is only for Folded.
    std::optional<QCollatorSortKey> key;
    QString folded;
    enum class Kind { Absent, Raw, Collated, Folded } kind = Kind::Absent;
};

// Absent values rank lowest, so they come first when ascending and last when descending. Prepared
// forms are compared only if both sides have the same one; a string against a number falls back to
// the raw values.
int compareSortValues(const SortValue& a, const SortValue& b, db::SortDescriptor::Comparator c) {
    using K = SortValue::Kind;
    if (a.kind == K::Absent || b.kind == K::Absent)
        return a.kind == b.kind ? 0 : (a.kind == K::Absent ? -1 : 1);
    if (a.kind == K::Collated && b.kind == K::Collated) {
        const int r = a.key->compare(*b.key);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    if (a.kind == K::Folded && b.kind == K::Folded) {
        const int r = QString::compare(a.folded, b.folded);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    return db::compareValues(a.raw, b.raw, c);
}

bool isAbsentValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

} // namespace

// Prepares each value once, then sorts indexes rather than contents, so the comparisons repeat no
// lookup, folding or collation work.
QVariantList sortContents(const QVariantList& contents, const std::vector<db::SortDescriptor>& descriptors) {
    if (descriptors.empty() || contents.size() < 2) return contents;
    QCollator collator;
    // Digits are compared as characters, so "file10" comes before "file2".
    collator.setNumericMode(false);
    const qsizetype n = contents.size();
    const size_t d = descriptors.size();
    std::vector<SortValue> values(static_cast<size_t>(n) * d);
    for (qsizetype i = 0; i < n; ++i) {
        for (size_t k = 0; k < d; ++k) {
            // The values lie row by row: with two descriptors, the second value of content 3 is at
            // 3 * 2 + 1 = 7.
            SortValue& v = values[static_cast<size_t>(i) * d + k];
            const QString& path = descriptors[k].keyPath;
            // A path without a dot is a plain key and can be read from the map directly; nested
            // paths and other content types go through the key path lookup.
            v.raw = !path.contains(u'.') && contents[i].typeId() == QMetaType::QVariantMap
                        ? contents[i].toMap().value(path)
                        : db::valueForKeyPath(contents[i], path);
            if (isAbsentValue(v.raw)) continue;
            v.kind = SortValue::Kind::Raw;
            // Values other than strings stay Raw, as do strings under the Plain comparator.
            if (v.raw.typeId() != QMetaType::QString) continue;
            switch (descriptors[k].comparator) {
            case db::SortDescriptor::Comparator::Plain:
                break;
            case db::SortDescriptor::Comparator::LocalizedCaseInsensitive:
                v.folded = v.raw.toString().toCaseFolded();
                v.kind = SortValue::Kind::Folded;
                break;
            case db::SortDescriptor::Comparator::LocalizedStandard:
                v.key.emplace(collator.sortKey(v.raw.toString()));
                v.kind = SortValue::Kind::Collated;
                break;
            }
        }
    }
    std::vector<qsizetype> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // The first descriptor that tells two contents apart decides. If none does, the stable sort
    // keeps their incoming order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
        for (size_t k = 0; k < d; ++k) {
            const int c =
                compareSortValues(values[static_cast<size_t>(x) * d + k],
                                  values[static_cast<size_t>(y) * d + k], descriptors[k].comparator);
            if (c != 0) return descriptors[k].ascending ? c < 0 : c > 0;
        }
        return false;
    });
    // A list already in order stays the same list, so that what holds it sees it unchanged.
    bool inOrder = true;
    for (qsizetype i = 0; i < n && inOrder; ++i)
        inOrder = order[size_t(i)] == i;
    if (inOrder) return contents;
    QVariantList sorted;
    sorted.reserve(n);
    for (qsizetype i : order)
        sorted.append(contents[i]);
    return sorted;
}

// The list comes back unchanged when no descriptors can be read. Otherwise they pass through
// effective() before the sort.
QVariantList sortMergeFilemodel(const QVariantList& contents) {
    const auto descriptors = currentSortDescriptors();
    if (!descriptors) return contents;
    return sortContents(contents, db::QVContentQueryPredicate::effective(*descriptors));
}

} // namespace qv::dazu
