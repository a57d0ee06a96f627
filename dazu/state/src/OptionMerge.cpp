/*
 * Applies change sets of inserted, updated and deleted entries to lists of option maps and returns
 * a new list, leaving the given one untouched. Entries are matched by their code. mergeDatatoModel
 * treats the list as flat, while the category functions treat it as two levels, where an entry
 * with a parent code belongs among that parent's children. Where a merge handles all three kinds,
 * insertions come first, then updates, then deletions, so an update can reach a new entry and a
 * deletion wins over both. Data of the wrong shape gives nullopt.
 */
#include "dazu/state/OptionMerge.h"
#include "dazu/state/Models.h"

#include <QHash>
#include <QSet>

namespace qv::dazu {

namespace {
// A non-map entry becomes an empty map here and so has no code.
std::optional<QString> codeOf(const QVariant& entry) {
    const QVariant v = entry.toMap().value(QStringLiteral("code"));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}
// A missing or malformed list counts as empty, so one bad part does not stop the others from being
// applied.
QVariantList listAt(const QVariantMap& changeSet, const char* key) {
    return asListOfMaps(changeSet.value(QLatin1String(key))).value_or(QVariantList());
}
} // namespace

// Example: given A, B with B', C, C' inserted, C2 updated and A deleted, B' is skipped because B
// is already listed, both C entries are appended, C2 replaces the first of them at index 2, and
// removing A leaves B, C2, C'.
std::optional<QVariantList> mergeDatatoModel(const QVariantList& given, const QVariant& data) {
    const auto changeSet = asStringMap(data);
    if (!changeSet) return std::nullopt;
    QVariantList list = given;
    const QVariantList inserted = listAt(*changeSet, ChangeKey::Inserted);
    const QVariantList updated = listAt(*changeSet, ChangeKey::Updated);
    // One index of each code's first position serves both the insert check (against the given
    // list only) and the updates (against the list with the insertions).
    QHash<QString, qsizetype> first;
    if (!inserted.isEmpty() || !updated.isEmpty()) {
        first.reserve(given.size() + inserted.size());
        for (qsizetype i = 0; i < given.size(); ++i)
            if (auto code = codeOf(given[i]); code && !first.contains(*code)) first.insert(*code, i);
    }
    const qsizetype givenSize = given.size();
    for (const QVariant& e : inserted) {
        const auto code = codeOf(e);
        if (code) {
            // Only a position below givenSize blocks an insertion, so duplicates within the
            // inserted list are all appended.
            const auto it = first.constFind(*code);
            if (it != first.constEnd() && *it < givenSize) continue;
        }
        list.append(e);
        if (code && !first.contains(*code)) first.insert(*code, list.size() - 1);
    }
    for (const QVariant& e : updated)
        if (auto code = codeOf(e)) {
            // Replacing in place keeps the order, and the new entry has the same code, so the
            // index stays correct. Updates for unknown codes are ignored.
            const auto it = first.constFind(*code);
            if (it != first.constEnd()) list[*it] = e;
        }
    // Deletion has to come last, since removing entries shifts the positions held in the index.
    QSet<QString> gone;
    for (const QVariant& e : listAt(*changeSet, ChangeKey::Deleted))
        if (auto code = codeOf(e)) gone.insert(*code);
    if (!gone.isEmpty())
        list.removeIf([&](const QVariant& e) {
            const auto code = codeOf(e);
            return code && gone.contains(*code);
        });
    return list;
}

} // namespace qv::dazu

#include "QVDBManager/Options.h"

namespace qv::dazu {

namespace {

using db::QVOptionsKey;

// An entry with no value at all is not blank; the value must be present as an empty string.
bool isBlank(const QVariant& entry) {
    const QVariant v = entry.toMap().value(QVOptionsKey::value);
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}
// Both codes must exist. Comparing the optionals directly would make two entries without a code
// equal.
bool matches(const QVariant& a, const QVariant& b) {
    const auto ca = codeOf(a), cb = codeOf(b);
    return ca && cb && *ca == *cb;
}
// Having a parent string is what marks an entry as a subcategory, even if that string is empty.
std::optional<QString> parentOf(const QVariant& entry) {
    const QVariant v = entry.toMap().value(QVOptionsKey::parent);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}
// No value means there is no usable child list, which callers treat differently from an empty one.
std::optional<QVariantList> childrenOf(const QVariant& entry) {
    return asListOfMaps(entry.toMap().value(QVOptionsKey::children));
}
// Returns a copy of the entry with its child list replaced; other fields are kept.
QVariant withChildren(const QVariant& entry, const QVariantList& children) {
    QVariantMap m = entry.toMap();
    m.insert(QVOptionsKey::children, children);
    return m;
}
qsizetype indexOfCode(const QVariantList& list, const QString& code) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (codeOf(list[i]) == code) return i;
    return -1;
}
qsizetype indexMatching(const QVariantList& list, const QVariant& entry) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (matches(list[i], entry)) return i;
    return -1;
}

// Adds the copy of the given list's blank entry as a child of a new top-level category.
QVariant withBlankChild(const QVariant& entry, const QVariantList& given) {
    const auto children = childrenOf(entry);
    // A category that already brings a blank child is left alone, so it never gets a second one.
    if (children && std::any_of(children->begin(), children->end(), isBlank)) return entry;
    const auto blank = std::find_if(given.begin(), given.end(), isBlank);
    if (blank == given.end()) return entry;
    const QVariantMap b = blank->toMap();
    QVOptionsKey::Fields f;
    // The copy keeps the code of the original blank entry. That shared code is how a later update
    // of the blank entry finds its copies under each category.
    f.code = codeOf(*blank).value_or(QString());
    f.value = b.value(QVOptionsKey::value).toString();
    f.sequence = 0;
    f.isHidden = false;
    f.isPreset = true;
    f.referenceCount = 0;
    f.referenceCountInTrash = 0;
    const QVariant created = b.value(QVOptionsKey::createDate);
    // Without a stored date the current time is used, so the same input can give different
    // results.
    f.createDate =
        created.typeId() == QMetaType::QDateTime ? created.toDateTime() : QDateTime::currentDateTime();
    QVariantList list = children.value_or(QVariantList());
    list.append(QVOptionsKey::asDictionary(f));
    return withChildren(entry, list);
}

// Looks for the codes on both levels. Removing a category takes its children with it; otherwise
// only the matching children go.
QVariantList delCategories(const QVariantList& list, const QSet<QString>& codes) {
    QVariantList kept;
    for (const QVariant& entry : list) {
        if (auto code = codeOf(entry); code && codes.contains(*code)) continue;
        auto children = childrenOf(entry);
        if (!children) continue;
        children->removeIf([&](const QVariant& c) {
            const auto code = codeOf(c);
            return code && codes.contains(*code);
        });
        kept.append(withChildren(entry, *children));
    }
    return kept;
}

} // namespace

// Handles insertions only. The updated list is read just for the rows of parents that gain a
// subcategory, and the deleted list is not read.
std::optional<QVariantList> insertCategoryDatatoModel(const QVariantList& given, const QVariant& data) {
    const auto changeSet = asStringMap(data);
    if (!changeSet) return std::nullopt;
    QVariantList list = given;
    const QVariantList inserted = listAt(*changeSet, ChangeKey::Inserted);
    if (inserted.isEmpty()) return list;
    QVariantList subcategories;
    for (const QVariant& e : inserted) {
        if (parentOf(e))
            subcategories.append(e);
        else
            list.append(withBlankChild(e, given));
    }
    if (subcategories.isEmpty()) return list;
    const QVariant updatedValue = changeSet->value(QLatin1String(ChangeKey::Updated));
    const auto updated = asListOfMaps(updatedValue);
    if (!updated) return list;
    for (const QVariant& sub : subcategories) {
        const QString parent = *parentOf(sub);
        // Only the categories that were listed before this change set are parents here.
        const qsizetype i = indexOfCode(given, parent);
        if (i < 0) continue;
        // New top-level entries are only appended, so an index found in the given list points to
        // the same category here.
        if (auto children = childrenOf(list[i])) {
            children->append(sub);
            const qsizetype r = indexOfCode(*updated, parent);
            if (r >= 0) list[i] = withChildren((*updated)[r], *children);
        } else {
            list[i] = withChildren(list[i], {sub});
        }
    }
    return list;
}

// Differs from insertCategoryDatatoModel in replacing entries whose code is already listed, and in
// applying updates and deletions as well.
std::optional<QVariantList> mergeCategoryDatatoModel(const QVariantList& given, const QVariant& data) {
    const auto changeSet = asStringMap(data);
    if (!changeSet) return std::nullopt;
    QVariantList L = given;
    const QVariantList inserted = listAt(*changeSet, ChangeKey::Inserted);
    if (!inserted.isEmpty()) {
        QVariantList subs;
        for (const QVariant& e : inserted) {
            if (parentOf(e)) {
                subs << e;
                continue;
            }
            // The blank entry is looked up in the given list, so one that arrives in this change
            // set is not used as the source.
            const QVariant top = withBlankChild(e, given);
            const qsizetype at = indexMatching(L, top);
            if (at >= 0)
                L[at] = top;
            else
                L.append(top);
        }
        const auto updatedList = asListOfMaps(changeSet->value(QLatin1String(ChangeKey::Updated)));
        if (!subs.isEmpty() && updatedList) {
            for (const QVariant& s : subs) {
                const QString parent = *parentOf(s);
                // The search runs over the working list, so a parent inserted by this same change
                // set is found too.
                const qsizetype i = indexOfCode(L, parent);
                if (i < 0) continue;
                if (auto kids = childrenOf(L[i])) {
                    const qsizetype at = indexMatching(*kids, s);
                    if (at >= 0)
                        (*kids)[at] = s;
                    else
                        kids->append(s);
                    const qsizetype r = indexOfCode(*updatedList, parent);
                    if (r >= 0) L[i] = withChildren((*updatedList)[r], *kids);
                } else {
                    L[i] = withChildren(L[i], QVariantList{s});
                }
                // If the updated list has no row for the parent, the branch above has not stored a
                // new subcategory yet; it is added here.
                QVariantList now = childrenOf(L[i]).value_or(QVariantList());
                if (indexMatching(now, s) < 0) {
                    now.append(s);
                    L[i] = withChildren(L[i], now);
                }
            }
        }
    }
    for (const QVariant& n : listAt(*changeSet, ChangeKey::Updated)) {
        const qsizetype j = indexMatching(L, n);
        if (j >= 0) {
            // The children already in the list win over any in the updated row, so an update that
            // carries only the category's own fields does not wipe its subcategories.
            const auto kids = childrenOf(L[j]);
            L[j] = kids ? withChildren(n, *kids) : n;
        } else if (auto parent = parentOf(n)) {
            // No top-level match, so the row may be a subcategory. It is replaced only where its
            // parent already lists it; an unknown one is not added.
            const qsizetype p = indexOfCode(L, *parent);
            if (p >= 0) {
                if (auto kids = childrenOf(L[p])) {
                    const qsizetype at = indexMatching(*kids, n);
                    if (at >= 0) {
                        (*kids)[at] = n;
                        L[p] = withChildren(L[p], *kids);
                    }
                }
            }
        }
        // Copies of the blank entry sit under many categories with one code, so its update goes to
        // each of them, not just to a single parent.
        if (isBlank(n)) {
            for (QVariant& entry : L) {
                auto kids = childrenOf(entry);
                if (!kids) continue;
                const qsizetype at = indexMatching(*kids, n);
                if (at < 0) continue;
                (*kids)[at] = n;
                entry = withChildren(entry, *kids);
            }
        }
    }
    QSet<QString> gone;
    for (const QVariant& e : listAt(*changeSet, ChangeKey::Deleted))
        if (auto code = codeOf(e)) gone.insert(*code);
    if (!listAt(*changeSet, ChangeKey::Deleted).isEmpty()) L = delCategories(L, gone);
    return L;
}

// Takes plain code strings, unlike the deleted part of a change set, which holds entry maps.
std::optional<QVariantList> delCategoryDatafromModel(const QVariantList& list, const QVariant& data) {
    const auto codes = asStringList(data);
    if (!codes) return std::nullopt;
    return delCategories(list, QSet<QString>(codes->begin(), codes->end()));
}

} // namespace qv::dazu
