/*
 * Runs the searches over contents, folders, options and labels, and builds the two folder
 * predicates they share. A search usually fills a FetchRequest, passes it to the ObjectContext
 * inside guarded, and either returns the fetched objects or turns the dictionary rows into option
 * maps through optionDictionary. Every FetchRequest built here turns pending changes off, so
 * results reflect saved data; a new search should do the same to agree with the others. No state
 * is kept between calls apart from one cached C locale used to read numbers.
 */
#include "QVDBManager/ContextSearches.h"

#include <QTimeZone>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

namespace qv::db {

using CS = ContextSearches;

namespace {

using C = SortDescriptor::Comparator;

SortDescriptor sortBy(const QString& key, bool ascending, C c) {
    SortDescriptor d;
    d.keyPath = key;
    d.ascending = ascending;
    d.comparator = c;
    return d;
}

// Narrows a 64-bit limit to the int that fetchLimit takes. Zero and negative limits become 0, and
// anything above the int maximum is capped rather than wrapped: 3000000000 becomes 2147483647.
int limitOf(qint64 limit) {
    if (limit <= 0) return 0;
    return int(std::min<qint64>(limit, std::numeric_limits<int>::max()));
}

// Runs a fetch, turning any failure into internalError of the named search.
template <typename F> auto guarded(const char* function, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (...) {
        throw QVDB_ERROR(ErrorKind::makeInternalError(std::current_exception()),
                         QString::fromLatin1(function));
    }
}

PredicatePtr notTrashed() {
    return Predicate::equal("isInTrash", false);
}
PredicatePtr notInCollection() {
    return Predicate::isNull("docCollection");
}

// Builds a request for distinct dictionary rows holding just the listed key paths. Distinctness
// therefore covers those keys together: adding a key can split what used to be one row into
// several. The predicates are joined with AND, and sorting and limit are left to the caller.
FetchRequest dictionaryRequest(QVEntityName entity, std::vector<PredicatePtr> predicates, QStringList keys) {
    FetchRequest r(entity, Predicate::andPredicate(std::move(predicates)));
    r.resultType = FetchRequest::ResultType::Dictionaries;
    r.returnsDistinctResults = true;
    r.includesPendingChanges = false;
    for (const auto& k : keys)
        r.propertiesToFetch.push_back(PropertyDescription::keyPathProperty(k));
    return r;
}

// Tests the exact stored type instead of convertibility, because a number would also convert to a
// string. A missing column gives an invalid variant and fails the test too.
bool isText(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<QString>();
}

// Builds the full list of name and kana pairs for non-trashed items of docType 3 outside a
// collection. Unlike prefixSearch it takes no limit and keeps rows whose name is not text, giving
// them an empty value.
CS::OptionList nameIndex(ObjectContext& c, const char* function, const QString& nameKey,
                         const QString& kanaKey) {
    return guarded(function, [&] {
        FetchRequest r = dictionaryRequest(QVEntityName::businessCard,
                                           {notTrashed(), Predicate::equal("docType", 3), notInCollection()},
                                           {nameKey, kanaKey});
        r.sortDescriptors = {sortBy(nameKey, true, C::LocalizedCaseInsensitive)};
        CS::OptionList out;
        // Distinct rows can still coincide once a column that isn't text has become an empty
        // string: a row with "Abe" and no kana and a row with "Abe" and an empty kana both give
        // the key "Abe##". The set keeps the first of them in sort order.
        std::set<QString> seen;
        qint64 position = 0;
        for (const auto& row : c.fetchDictionaries(r)) {
            // The code is the row's position in the fetch, advanced before duplicates are dropped,
            // so codes rise but may have gaps: if row 1 repeats row 0, the options carry 0, 2, 3.
            const qint64 code = position++;
            const QString name = isText(row.value(nameKey)) ? row.value(nameKey).toString() : QString();
            const QString kana = isText(row.value(kanaKey)) ? row.value(kanaKey).toString() : QString();
            const QString key = name + "##" + kana;
            if (!seen.insert(key).second) continue;
            out << CS::optionDictionary(code, name, kana);
        }
        return out;
    });
}

// Shared body of the prefix searches. The caller supplies the fixed filters, and the prefix
// condition is added to them here, ignoring case and diacritics. Only the key itself is fetched,
// so distinct rows mean distinct values.
CS::OptionList prefixSearch(ObjectContext& c, const char* function, QVEntityName entity, const QString& key,
                            std::vector<PredicatePtr> predicates, const QString& prefix, qint64 limit) {
    return guarded(function, [&] {
        predicates.push_back(Predicate::beginsWith(key, prefix, CaseDiacriticInsensitive));
        FetchRequest r = dictionaryRequest(entity, std::move(predicates), {key});
        // The limit applies to fetched rows. Rows without a text value are skipped afterwards and
        // not replaced, so fewer options than the limit may come back.
        r.fetchLimit = limitOf(limit);
        r.sortDescriptors = {sortBy(key, true, C::LocalizedCaseInsensitive)};
        CS::OptionList out;
        qint64 position = 0;
        for (const auto& row : c.fetchDictionaries(r)) {
            const qint64 code = position++;
            const QVariant v = row.value(key);
            if (!isText(v)) continue;
            out << CS::optionDictionary(code, v);
        }
        return out;
    });
}

// Import dates are seconds from 1 January 2001; beyond about 285 million years either way their
// milliseconds no longer fit in 64 bits.
constexpr double kMaxImportSeconds = 9.0e15;

// A whole text read as a decimal floating-point number (the C locale), or none.
std::optional<double> wholeNumber(const QString& text) {
    // strtod skips leading white space, so " 5" would pass as 5 without this test.
    if (text.isEmpty() || text[0].isSpace()) return std::nullopt;
    const QByteArray b = text.toUtf8();
    // Created once, on the first call, and kept for the life of the process. With it the decimal
    // separator is a point even when the process locale uses a comma.
    static locale_t posix = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const double v = strtod_l(b.constData(), &end, posix);
    // The first test catches text with no number at all, the second a number followed by something
    // else: for "12x" the end pointer stops at the x and the text is refused.
    if (end == b.constData() || *end != '\0') return std::nullopt;
    return v;
}

} // namespace

// Gives every option the same set of keys. The pronunciation key is present only when one is
// passed, so a reader must tell a missing key from an empty string. Both reference counts are the
// constant 0 here, not counted values.
QVariantMap CS::optionDictionary(qint64 code, const QVariant& value,
                                 const std::optional<QString>& pronunciation) {
    QVariantMap m{{"code", code},      {"value", value},      {"isHidden", false},
                  {"isPreset", false}, {"referenceCount", 0}, {"referenceCountInTrash", 0}};
    if (pronunciation) m["pronunciation"] = *pronunciation;
    return m;
}

PredicatePtr CS::predicateRootFolders() {
    return Predicate::andPredicate({Predicate::isNull("parentFolder"), Predicate::notEqual("folderType", 4)});
}

PredicatePtr CS::predicateTopLevelFolderItems() {
    return Predicate::andPredicate({Predicate::isNull("parentFolder"), Predicate::equal("isTopLevel", true)});
}

// Every argument after the context refines the request: absent key paths or sort descriptors leave
// the request's own defaults in place. Trash is not filtered here, so the caller's predicate must
// exclude trashed contents if they are unwanted.
CS::ContentList CS::searchContents(ObjectContext& c, const PredicatePtr& predicate,
                                   const std::optional<QStringList>& relationshipKeyPaths,
                                   const std::optional<std::vector<SortDescriptor>>& sortDescriptors) {
    return guarded("searchContents(_:relationshipKeyPaths:sortDescriptors:)", [&] {
        FetchRequest r(QVEntityName::content, predicate);
        r.includesPendingChanges = false;
        r.returnsObjectsAsFaults = false;
        if (relationshipKeyPaths) r.relationshipKeyPathsForPrefetching = *relationshipKeyPaths;
        if (sortDescriptors) r.sortDescriptors = *sortDescriptors;
        return c.fetchObjects<QVContentMO>(r);
    });
}

// Adds the trash filter to predicateRootFolders, which on its own does not look at isInTrash. No
// sort is set, so callers must not rely on the order.
CS::FolderList CS::searchAllRootFolders(ObjectContext& c) {
    return guarded("searchAllRootFolders()", [&] {
        FetchRequest r(QVEntityName::folder, Predicate::andPredicate({notTrashed(), predicateRootFolders()}));
        r.includesPendingChanges = false;
        return c.fetchObjects<QVFolderMO>(r);
    });
}

CS::FolderList CS::searchAllTopLevelFolderItems(ObjectContext& c) {
    return guarded("searchAllTopLevelFolderItems()", [&] {
        FetchRequest r(QVEntityName::folder,
                       Predicate::andPredicate({notTrashed(), predicateTopLevelFolderItems()}));
        r.includesPendingChanges = false;
        return c.fetchObjects<QVFolderMO>(r);
    });
}

// Reads the children through the folder's subFolders relationship instead of a fetch, so neither
// the trash filter nor a sort applies. It stays outside guarded so that a missing folder reaches
// the caller as managedObjectNotExist and not as internalError.
CS::FolderList CS::searchSubFolders(ObjectContext& c, const ObjectID& id) {
    auto folder = c.fetchExistingObject<QVFolderMO>(id);
    if (!folder)
        throw QVDB_ERROR(ErrorKind::makeManagedObjectNotExist(id.uriRepresentation()),
                         QStringLiteral("searchSubFolders(under:)"));
    // An alias stands for another folder, so the children come from the original. An alias without
    // an original gives an empty list, not an error.
    if (auto alias = std::dynamic_pointer_cast<QVFolderAliasMO>(folder)) {
        folder = alias->originalFolder();
        if (!folder) return {};
    }
    const auto all = folder->objects("subFolders");
    FolderList out;
    for (const auto& o : all) {
        auto f = std::dynamic_pointer_cast<QVFolderMO>(o);
        // All or nothing: one child that is not a folder empties the whole result, including the
        // folders gathered before it.
        if (!f) return {};
        out.push_back(f);
    }
    return out;
}

CS::OptionList CS::searchFullName(ObjectContext& c, const QString& prefix, qint64 limit) {
    return prefixSearch(c, "searchFullName(begins:limit:)", QVEntityName::businessCard, "fullName",
                        {notTrashed(), Predicate::equal("docType", 3), notInCollection()}, prefix, limit);
}

CS::OptionList CS::searchTitle(ObjectContext& c, const QString& prefix, qint64 limit) {
    return prefixSearch(c, "searchTitle(begins:limit:)", QVEntityName::content, "title",
                        {notTrashed(), notInCollection()}, prefix, limit);
}

// Lists import times as options, taken from the text column reserveText0, which holds seconds
// since the reference date below. Rows that cannot be read as a date are skipped but still use up
// a code.
CS::OptionList CS::searchImportHistoryOptions(ObjectContext& c, const QString&, qint64 limit) {
    return guarded("searchImportHistoryOptions(begins:limit:)", [&] {
        FetchRequest r =
            dictionaryRequest(QVEntityName::content, {notTrashed(), notInCollection()}, {"reserveText0"});
        r.fetchLimit = limitOf(limit);
        r.sortDescriptors = {sortBy("reserveText0", false, C::Plain)};
        // The reference is midnight UTC, so the stored number means the same instant in any time
        // zone. A stored "86400.5" becomes 86400500 milliseconds and gives 2 January 2001,
        // 00:00:00.500 UTC.
        const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
        OptionList out;
        qint64 position = 0;
        for (const auto& row : c.fetchDictionaries(r)) {
            const qint64 code = position++;
            const QVariant v = row.value("reserveText0");
            if (!isText(v)) continue;
            auto seconds = wholeNumber(v.toString());
            // NaN, infinities and values beyond any date's reach name no import date (and would not
            // convert to milliseconds).
            if (!seconds || !std::isfinite(*seconds) || std::fabs(*seconds) > kMaxImportSeconds) continue;
            // Rounded, not truncated: the product of a stored millisecond time may fall just below it.
            const QDateTime date = reference.addMSecs(std::llround(*seconds * 1000.0));
            if (!date.isValid()) continue;
            out << optionDictionary(code, date);
        }
        return out;
    });
}

// Sequence decides first; value, compared without regard to case, only orders options that share a
// sequence.
std::vector<SortDescriptor> CS::defaultOptionSort() {
    return {sortBy("sequence", true, C::Plain), sortBy("value", true, C::LocalizedCaseInsensitive)};
}

// Without sort descriptors this overload falls back to defaultOptionSort, whereas the prefix
// overload below leaves its request unsorted. The predicate is used as given, with no filter
// added.
std::vector<ObjectPtr> CS::searchOptions(ObjectContext& c, QVEntityName entity, const PredicatePtr& predicate,
                                         const std::optional<std::vector<SortDescriptor>>& sort) {
    return guarded("searchOptions(_:predicate:sortDescriptors:)", [&] {
        FetchRequest r(entity, predicate);
        r.sortDescriptors = sort ? *sort : defaultOptionSort();
        r.returnsDistinctResults = true;
        r.includesPendingChanges = false;
        return c.fetchObjects(r);
    });
}

std::vector<ObjectPtr> CS::searchOptions(ObjectContext& c, QVEntityName entity, const QString& begins,
                                         qint64 limit,
                                         const std::optional<std::vector<SortDescriptor>>& sort) {
    return guarded("searchOptions(_:begins:limit:sortDescriptors:)", [&] {
        // An empty prefix selects every option whose value is not the empty string, so blank
        // options stay out of an unfiltered list as well.
        PredicatePtr value = begins.isEmpty()
                                 ? Predicate::notEqual("value", QString(""))
                                 : Predicate::beginsWith("value", begins, CaseDiacriticInsensitive);
        // Keeps only options used by at least one receipt outside the trash. An option whose
        // receipts are all trashed is not offered.
        PredicatePtr used =
            Predicate::subquery("receipts", Predicate::equal("isInTrash", false), Op::Greater, 0);
        FetchRequest r(entity, Predicate::andPredicate({value, used}));
        r.fetchLimit = limitOf(limit);
        r.returnsDistinctResults = true;
        r.includesPendingChanges = false;
        r.returnsObjectsAsFaults = false;
        if (sort) r.sortDescriptors = *sort;
        return c.fetchObjects(r);
    });
}

// Rows are distinct on vendor name and kana together, so a vendor written with two kana forms
// appears twice, each with its own pronunciation. Kana that isn't text leaves the pronunciation
// key out, while a vendor name that isn't text drops the row.
CS::OptionList CS::searchAllIndexVendors(ObjectContext& c) {
    return guarded("searchAllIndexVendors()", [&] {
        FetchRequest r = dictionaryRequest(QVEntityName::receipt,
                                           {notTrashed(), Predicate::equal("docType", 4), notInCollection()},
                                           {"vendorKana", "vendor.value"});
        r.sortDescriptors = {sortBy("vendor.value", true, C::LocalizedCaseInsensitive)};
        OptionList out;
        qint64 position = 0;
        for (const auto& row : c.fetchDictionaries(r)) {
            const qint64 code = position++;
            const QVariant v = row.value("vendor.value");
            if (!isText(v)) continue;
            const QVariant kana = row.value("vendorKana");
            out << optionDictionary(code, v,
                                    isText(kana) ? std::optional<QString>(kana.toString()) : std::nullopt);
        }
        return out;
    });
}

CS::OptionList CS::searchAllCompany(ObjectContext& c) {
    return nameIndex(c, "searchAllCompany()", "company", "companyKana");
}

CS::OptionList CS::searchAllFullName(ObjectContext& c) {
    return nameIndex(c, "searchAllFullName()", "fullName", "fullNameKana");
}

namespace {
// Counts non-pending contents per value of one column. The name argument labels the computed count
// column and is the key used to read it back from each row, so it must differ from the grouping
// key. toKey turns the raw number into the enum, or returns none to leave that group out.
template <typename K>
std::map<K, qint64> countGroupBy(ObjectContext& c, const char* function, const QString& name,
                                 const QString& key, PredicatePtr predicate,
                                 const std::function<std::optional<K>(qint64)>& toKey) {
    return guarded(function, [&] {
        FetchRequest r(QVEntityName::content, std::move(predicate));
        r.resultType = FetchRequest::ResultType::Dictionaries;
        r.includesPendingChanges = false;
        r.propertiesToFetch = {
            PropertyDescription::keyPathProperty(key),
            PropertyDescription::expression(name, PropertyDescription::Function::Count, key)};
        r.propertiesToGroupBy = {key};
        std::map<K, qint64> out;
        for (const auto& row : c.fetchDictionaries(r)) {
            const QVariant k = row.value(key), n = row.value(name);
            // Contents without a value for the column form a group with a null key, which has no
            // place in the map. The sum of the counts can therefore be smaller than the number of
            // contents.
            if (!k.isValid() || k.isNull() || !n.isValid() || n.isNull()) continue;
            // Assignment replaces rather than adds, so toKey must not map two raw values to one
            // key. With countGroupByDocType, rows (1, 5) and (9, 2) give a map with the single
            // entry 1 to 5.
            if (auto kk = toKey(k.toLongLong())) out[*kk] = n.toLongLong();
        }
        return out;
    });
}
} // namespace

std::map<searchdomain::DocType, qint64> CS::countGroupByDocType(ObjectContext& c) {
    return countGroupBy<searchdomain::DocType>(c, "countGroupByDocType()", "countGroupByDocType", "docType",
                                               notTrashed(),
                                               [](qint64 v) -> std::optional<searchdomain::DocType> {
                                                   // Checked before the cast, since a cast would accept
                                                   // any number and produce a value the enum does not
                                                   // name.
                                                   if (v < 1 || v > 4) return std::nullopt;
                                                   return searchdomain::DocType(v);
                                               });
}

// Only contents of docType 4 are counted; without that condition, values of reserveInteger0 on
// other types would be added to the same groups. Statuses with no contents are absent from the
// map, not zero.
std::map<searchdomain::DocTypeStatus, qint64> CS::countGroupByReceiptStatus(ObjectContext& c) {
    return countGroupBy<searchdomain::DocTypeStatus>(
        c, "countGroupByReceiptStatus()", "countGroupByReceiptStatus", "reserveInteger0",
        Predicate::andPredicate({notTrashed(), Predicate::equal("docType", 4)}),
        [](qint64 v) -> std::optional<searchdomain::DocTypeStatus> {
            if (v != 0 && v != 1) return std::nullopt;
            return searchdomain::DocTypeStatus(v);
        });
}

// The contents relationship is prefetched along with the labels, which spares a caller walking
// each label's contents a separate load per label.
std::vector<std::shared_ptr<QVLabelMO>> CS::searchAllLabels(ObjectContext& c) {
    return guarded("searchAllLabels()", [&] {
        FetchRequest r(QVEntityName::label);
        r.returnsDistinctResults = true;
        r.includesPendingChanges = false;
        r.relationshipKeyPathsForPrefetching = {"contents"};
        r.sortDescriptors = {sortBy("sortIndex", true, C::LocalizedCaseInsensitive)};
        return c.fetchObjects<QVLabelMO>(r);
    });
}

} // namespace qv::db
