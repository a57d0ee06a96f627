/*
 * Sorts change notifications of the document store for the file list and the option lists. The
 * file merge takes the search now held by the shared store, runs inserted and updated records
 * through its predicate, and returns one change set with what belongs in the list and what must
 * leave it. The option functions never look at the search: they gather the changes of each kind
 * across notifications and rename the kinds to the slices that hold them. Where a function returns
 * an optional, nothing means unusable input or no current search, while an empty map or list is a
 * valid answer.
 */
#include "dazu/state/ChangeFilter.h"
#include "dazu/state/Models.h"

#include "QVDBManager/AttributeKey.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/SearchDomain.h"
#include "QVReduxKit/SharedStore.h"

#include <array>

namespace qv::dazu {

using db::QVContentQueryPredicate;
using db::searchdomain::OptionKind;

namespace {

constexpr std::array<const char*, 3> kChangeKeys = {ChangeKey::Inserted, ChangeKey::Updated,
                                                    ChangeKey::Deleted};

// State and predicate come from one reading of the store, so the slices consulted later in a merge
// belong to the same moment as the search.
struct CurrentSearch {
    redux::StateDict state;
    QVContentQueryPredicate query;
};

// Nothing when there is no store, no state, no search slice or a search without a predicate. The
// merge and filter functions pass that on as their own failure; isKeywordSearching() turns it into
// false.
std::optional<CurrentSearch> currentSearch() {
    auto store = redux::QVStore::shared();
    if (!store) return std::nullopt;
    auto state = store->currentState();
    if (!state) return std::nullopt;
    const auto dic = asStringMap(state->value(QLatin1String(SliceKey::SearchDic)));
    if (!dic) return std::nullopt;
    const auto search = sliceAs<QVHSearchDataModel>(*dic, QStringLiteral("searchDic"));
    if (!search || !search->queryPredicate) return std::nullopt;
    return CurrentSearch{std::move(*state), *search->queryPredicate};
}

// The slice that already holds the records of an option kind. A kind outside this list has no
// slice here, so the provider in the file merge then has only the notification to draw on.
std::optional<QString> sliceForKind(OptionKind k) {
    switch (k) {
    case OptionKind::cardNumber:
        return QStringLiteral("CardNumbers");
    case OptionKind::cardType:
        return QStringLiteral("CardTypes");
    case OptionKind::category:
        return QStringLiteral("Categorys");
    case OptionKind::currencySign:
        return QStringLiteral("CurrencySigns");
    case OptionKind::paymentMethod:
        return QStringLiteral("PaymentMethods");
    case OptionKind::vendor:
        return QStringLiteral("Vendors");
    case OptionKind::label:
        return QStringLiteral("Labels");
    default:
        return std::nullopt;
    }
}

// A missing key, or a value that is no list of maps, reads as an empty list and so counts as no
// change.
QVariantList listAt(const QVariantMap& m, const char* key) {
    return asListOfMaps(m.value(QLatin1String(key))).value_or(QVariantList());
}

QStringList aiResults(const redux::StateDict& state) {
    const auto files = sliceAs<QVFilesModel>(state, QLatin1String(SliceKey::Files));
    return files ? files->AIresults : QStringList();
}

// The id must be a string; a record without one is never a hit.
bool isAIHit(const QVariant& record, const QStringList& hits) {
    const QVariant id = record.toMap().value(db::ItemKey::contentIdKey.key());
    return id.typeId() == QMetaType::QString && hits.contains(id.toString());
}

} // namespace

// Gives up entirely on a value that is no list, on an entry that is no map, on a non-empty entry
// without a change set for `entityName`, and on a predicate that fails for inserted records. When
// everything is filtered out the result is an empty map, not nothing.
std::optional<QVariant> mergeFilesArraywithFilter(const QVariant& notifications, const QString& entityName,
                                                  bool bwithAI) {
    if (notifications.typeId() != QMetaType::QVariantList) return std::nullopt;
    const auto search = currentSearch();
    if (!search) return std::nullopt;
    QVariantList inserted, updated, deleted;
    for (const QVariant& n : notifications.toList()) {
        const auto notification = asStringMap(n);
        if (!notification) return std::nullopt;
        // Skipped before the entity is looked up, because an entry without that entity ends the
        // whole merge.
        if (notification->isEmpty()) continue;
        const auto changeSet = asStringMap(notification->value(entityName));
        if (!changeSet) return std::nullopt;

        const redux::StateDict& state = search->state;
        // Gives the predicate the option records it needs to resolve an option of kind `k`. Those
        // carried by this notification come first, then those of the slice, so an option that
        // arrives together with the file using it is found even if the slice does not hold it yet.
        const auto provider = [&notification,
                               &state](OptionKind k,
                                       const db::PredicatePtr&) -> std::optional<QList<QVariantMap>> {
            QList<QVariantMap> r;
            if (auto entity = db::searchdomain::entityName(k)) {
                const auto kindSet = asStringMap(notification->value(db::rawValue(*entity)));
                // Both lists must be present; a kind set with only one of them contributes
                // nothing.
                if (kindSet && kindSet->contains(QLatin1String(ChangeKey::Inserted)) &&
                    kindSet->contains(QLatin1String(ChangeKey::Updated))) {
                    for (const char* key : {ChangeKey::Inserted, ChangeKey::Updated})
                        for (const QVariant& e : listAt(*kindSet, key))
                            r << e.toMap();
                }
            }
            if (auto slice = sliceForKind(k))
                if (auto model = sliceAs<QVMetasModel>(state, *slice))
                    for (const QVariant& e : model->_info)
                        r << e.toMap();
            return r;
        };
        const auto getter = QVContentQueryPredicate::objectIDGetter(provider);

        if (const QVariantList ins = listAt(*changeSet, ChangeKey::Inserted); !ins.isEmpty()) {
            try {
                // A failure here ends the merge, whereas a failure among the updates below costs
                // only this notification's updates.
                inserted << search->query.filter(ins, getter);
            } catch (...) {
                return std::nullopt;
            }
        }
        if (const QVariantList upd = listAt(*changeSet, ChangeKey::Updated); !upd.isEmpty()) {
            try {
                // An updated record may have stopped matching the search. With three updates of
                // which two still match, two go to `updated` and the third to `deleted`, so that
                // the list drops it.
                auto [matching, leaving] = search->query.arrange(upd, getter);
                updated << matching;
                // In a keyword search a file may be listed because the AI found it, not because
                // its fields match. Such a file stays in `updated`; treating it as leaving would
                // remove it from the list at its next change.
                if (bwithAI && search->query.firstKeyword()) {
                    const QStringList hits = aiResults(state);
                    for (const QVariant& r : leaving)
                        (isAIHit(r, hits) ? updated : deleted) << r;
                } else {
                    deleted << leaving;
                }
            } catch (...) {
                // This notification's updates are dropped; the others go on.
            }
        }
        // Taken over unfiltered, so it can name records the list does not show.
        deleted << listAt(*changeSet, ChangeKey::Deleted);
    }
    // Keys without records are left out, so a reader must take a missing key as no change.
    QVariantMap out;
    if (!inserted.isEmpty()) out.insert(QLatin1String(ChangeKey::Inserted), inserted);
    if (!updated.isEmpty()) out.insert(QLatin1String(ChangeKey::Updated), updated);
    if (!deleted.isEmpty()) out.insert(QLatin1String(ChangeKey::Deleted), deleted);
    return QVariant(out);
}

// AI hits are appended after all predicate matches, so the input order is not kept: if of a, b and
// c only b is a mere AI hit, b comes last. Unlike the file merge, this does not ask whether the
// search has a keyword.
std::optional<QVariantList> filterSearchContents(const QVariantList& datas) {
    const auto search = currentSearch();
    if (!search) return std::nullopt;
    try {
        auto [matching, leftOver] = search->query.arrange(datas);
        if (leftOver.isEmpty()) return matching;
        const QStringList hits = aiResults(search->state);
        if (!hits.isEmpty())
            for (const QVariant& r : leftOver)
                if (isAIHit(r, hits)) matching << r;
        return matching;
    } catch (...) {
        return std::nullopt;
    }
}

bool isKeywordSearching() {
    const auto search = currentSearch();
    if (!search) return false;
    for (const auto& condition : search->query.queryPredicates())
        if (condition.option == QVContentQueryPredicate::QueryOption::keyword) return true;
    return false;
}

namespace {
// The kinds mergeOptionKinds() gathers. The slice table below knows more of them, such as Company
// and History, which are renamed when given but not gathered here.
const std::array<const char*, 10> kCollectedKinds = {
    "Vendor",   "TaxType",  "TaxCategory", "PaymentMethod", "CurrencySign",
    "Category", "CardType", "CardNumber",  "Label",         "Region"};
// A table because the slice names follow no single rule: TaxType becomes Taxtypes, and FullName
// becomes Cardnames.
const std::vector<std::pair<const char*, const char*>> kSliceNames = {
    {"Vendor", "Vendors"},
    {"TaxType", "Taxtypes"},
    {"TaxCategory", "TaxCategorys"},
    {"PaymentMethod", "PaymentMethods"},
    {"CurrencySign", "CurrencySigns"},
    {"Category", "Categorys"},
    {"CardType", "CardTypes"},
    {"CardNumber", "CardNumbers"},
    {"Label", "Labels"},
    {"Company", "Companys"},
    {"FullName", "Cardnames"},
    {"DocType", "DocTypes"},
    {"History", "Historys"},
    {"Region", "Regions"},
    {"ImportHistory", "ImportHistorys"},
};
} // namespace

// Built once, at the first call, in the order of kCollectedKinds; a kind added there appears here
// only if kSliceNames has a row for it.
const std::vector<std::pair<QString, QString>>& optionKindSlices() {
    static const std::vector<std::pair<QString, QString>> pairs = [] {
        std::vector<std::pair<QString, QString>> out;
        for (const char* kind : kCollectedKinds)
            for (const auto& [k, slice] : kSliceNames)
                if (QLatin1String(k) == QLatin1String(kind))
                    out.emplace_back(QLatin1String(k), QLatin1String(slice));
        return out;
    }();
    return pairs;
}

// Each collected kind gets all three change keys, even when their lists are empty. Two
// notifications that each insert one Vendor give two inserted Vendor records, empty updated and
// deleted lists, and empty lists for the other kinds. Unreadable parts inside a notification are
// passed over.
std::optional<QVariant> mergeOptionKinds(const QVariant& notifications) {
    const auto list = asListOfMaps(notifications);
    if (!list) return std::nullopt;
    QVariantMap out;
    for (const char* kind : kCollectedKinds) {
        QVariantMap changeSet;
        for (const char* key : kChangeKeys) {
            QVariantList collected;
            for (const QVariant& n : *list)
                if (auto kindSet = asStringMap(n.toMap().value(QLatin1String(kind))))
                    if (auto records = asListOfMaps(kindSet->value(QLatin1String(key))))
                        collected << *records;
            changeSet.insert(QLatin1String(key), collected);
        }
        out.insert(QLatin1String(kind), changeSet);
    }
    return QVariant(out);
}

// Kinds without a row in kSliceNames are dropped; the change sets themselves pass through
// unchanged.
std::optional<QVariant> replaceOptionkindToreducername(const QVariant& kinds) {
    const auto map = asStringMap(kinds);
    if (!map) return std::nullopt;
    QVariantMap out;
    for (const auto& [kind, slice] : kSliceNames)
        if (auto it = map->constFind(QLatin1String(kind)); it != map->constEnd())
            out.insert(QLatin1String(slice), *it);
    return QVariant(out);
}

// Joins the change sets of one entity without consulting the search. It is stricter than
// mergeOptionKinds(): one entry without a readable change set for `key` fails the whole call.
// Change keys without records are left out, and `key` is present even when nothing was collected.
std::optional<QVariant> mergeDataToArray(const QVariant& notifications, const QString& key) {
    if (notifications.typeId() != QMetaType::QVariantList) return std::nullopt;
    QVariantMap collected;
    for (const QVariant& n : notifications.toList()) {
        const auto notification = asStringMap(n);
        if (!notification) return std::nullopt;
        const auto changeSet = asStringMap(notification->value(key));
        if (!changeSet) return std::nullopt;
        for (const char* k : kChangeKeys) {
            auto records = asListOfMaps(changeSet->value(QLatin1String(k)));
            if (!records || records->isEmpty()) continue;
            // toList() gives a copy, so the extended list has to be inserted again.
            QVariantList l = collected.value(QLatin1String(k)).toList();
            l << *records;
            collected.insert(QLatin1String(k), l);
        }
    }
    return QVariant(QVariantMap{{key, collected}});
}

} // namespace qv::dazu
