/*
 * Builds, edits and stores content queries: an ordered list of conditions, each pairing an option
 * with a value search kind, plus sort entries, the keys to fetch and batch settings. The add calls
 * wrap their arguments in a kind, and the ready-made queries start from a trash condition and
 * append to it. A condition may carry a number from the query's key generator, by which it can
 * later be removed; conditions made without one share the number 0. The whole query converts to a
 * dictionary of plain values and back, where type checks decide whether a bad entry is skipped,
 * replaced by a default or rejects the query. Sort entries become descriptors in a separate step,
 * some of them marked to be left out of the effective sort.
 */
#include "QVDBManager/ContentQuery.h"

namespace qv::db {

using QP = QVContentQueryPredicate;
using Option = QP::QueryOption;

namespace {

// These checks compare the exact stored type and don't ask whether a conversion would succeed: the
// number 5 is no string, although QVariant could turn it into one. A missing key yields an invalid
// variant, which fails them too, so absent and mistyped entries are handled alike.
bool isString(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<QString>();
}
bool isMap(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<QVariantMap>();
}
// A QStringList counts as a list as well. Where the entries must be maps, a non-empty one then
// fails the entry check, while an empty one passes as an empty list.
bool isList(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<QVariantList>() ||
           v.metaType() == QMetaType::fromType<QStringList>();
}
bool isBool(const QVariant& v) {
    return v.metaType().id() == QMetaType::Bool;
}
// Accepts the integer types listed here. Booleans, doubles and numeric strings give nullopt, so a
// batch size stored as 3.0 is not read as 3 and the caller's default applies.
std::optional<qint64> asInteger(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return v.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 u = v.toULongLong();
        // A value above 9223372036854775807 would turn negative in the cast below, so it is
        // refused.
        if (u > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    default:
        return std::nullopt;
    }
}
std::optional<quint64> asUnsigned(const QVariant& v) {
    // Unsigned 64-bit values are taken directly, because asInteger refuses their upper half. Other
    // integer types are accepted when they are not negative, so a key that comes back signed can
    // still be read.
    if (v.metaType().id() == QMetaType::ULongLong) return v.toULongLong();
    auto i = asInteger(v);
    if (!i || *i < 0) return std::nullopt;
    return quint64(*i);
}

struct OptionRow {
    Option option;
    const char* raw;
};
// The names written into the dictionary form, searched in both directions. Changing a string makes
// conditions already stored under the old name unreadable, so the spelling must stay as it is,
// including synceStatus.
const OptionRow optionRows[] = {
    {Option::keyword, "keyword"},
    {Option::title, "title"},
    {Option::date, "date"},
    {Option::labels, "labels"},
    {Option::companyName, "companyName"},
    {Option::personName, "personName"},
    {Option::vendor, "vendor"},
    {Option::folderID, "folderID"},
    {Option::folderPath, "folderPath"},
    {Option::scanDate, "scanDate"},
    {Option::modifiedDate, "modifiedDate"},
    {Option::draftDate, "draftDate"},
    {Option::docType, "docType"},
    {Option::isInTrash, "isInTrash"},
    {Option::contentID, "contentID"},
    {Option::isFavorite, "isFavorite"},
    {Option::synceStatus, "synceStatus"},
    {Option::importDate, "importDate"},
    {Option::doctypeStatus, "doctypeStatus"},
};

// The type name selects the reader. An unknown name, or a form its reader rejects, gives null, and
// the caller then discards the condition.
ValueSearchKindPtr kindFromForm(const QString& type, const QVariantMap& info) {
    if (type == DateSearchKind::kDateSearchKind) {
        if (auto k = DateSearchKind::fromDictionary(info)) return makeSearchKind(*k);
    } else if (type == TextSearchKind::kTextSearchKind) {
        if (auto k = TextSearchKind::fromDictionary(info)) return makeSearchKind(*k);
    } else if (type == NumberSearchKind::kNumberSearchKind) {
        if (auto k = NumberSearchKind::fromDictionary(info)) return makeSearchKind(*k);
    } else if (type == RefObjectSearchKind::kRefObjectSearchKind) {
        if (auto k = RefObjectSearchKind::fromDictionary(info)) return makeSearchKind(*k);
    }
    return nullptr;
}

bool isOneOfTheFourKinds(const ValueSearchKind* k) {
    return dynamic_cast<const DateSearchKind*>(k) || dynamic_cast<const TextSearchKind*>(k) ||
           dynamic_cast<const NumberSearchKind*>(k) || dynamic_cast<const RefObjectSearchKind*>(k);
}

// The variant keeps its boolean type here, while intEq stores a 64-bit integer.
ValueSearchKindPtr boolEq(bool flag) {
    return makeSearchKind(NumberSearchKind(NumberSearchKind::eq, QVariant(flag)));
}
ValueSearchKindPtr intEq(qint64 n) {
    return makeSearchKind(NumberSearchKind(NumberSearchKind::eq, QVariant(n)));
}

} // namespace

// ---------------------------------------------------------------------------------------------

const QString AttributeKeyForm::kEntityName = QStringLiteral("EntityName");
const QString AttributeKeyForm::kKeyName = QStringLiteral("KeyName");

QVariantMap AttributeKeyForm::asDictionary(const QVItemAttributeKey& key) {
    return {{kEntityName, rawValue(key.entityName())}, {kKeyName, key.key()}};
}

// Both entries must be strings and the entity must be a known one. The key name is taken as it
// stands, without a check that the entity has such an attribute.
std::optional<QVItemAttributeKey> AttributeKeyForm::fromDictionary(const QVariantMap& d) {
    if (d.isEmpty()) return std::nullopt;
    const QVariant e = d.value(kEntityName), k = d.value(kKeyName);
    if (!isString(e) || !isString(k)) return std::nullopt;
    auto entity = entityNameFromRawValue(e.toString());
    if (!entity) return std::nullopt;
    return QVItemAttributeKey(*entity, k.toString());
}

// ---------------------------------------------------------------------------------------------

const QString QP::kContentQueryPredicate = QStringLiteral("ContentQueryPredicate");
const QString QP::kContentQuerySortInfos = QStringLiteral("ContentQuerySortInfos");
const QString QP::kContentQueryKeysToFetch = QStringLiteral("KeysToFetch");
const QString QP::kContentQueryKeysOfRelationToFetch = QStringLiteral("KeysOfRelationToFetch");
const QString QP::kContentQueryIncludesInfoOfSubEntity = QStringLiteral("IncludesInfoOfSubEntity");
const QString QP::kContentQueryBatchSize = QStringLiteral("BatchSize");
const QString QP::kContentQueryAPIVersion = QStringLiteral("SearchAPIVersion");
const QString QP::SortInfo::kSortInfoKeyName = QStringLiteral("KeyName");
const QString QP::SortInfo::kSortInfoIsAscending = QStringLiteral("IsAscending");

QString QP::rawValue(QueryOption o) {
    for (const auto& r : optionRows)
        if (r.option == o) return QString::fromLatin1(r.raw);
    return {};
}

std::optional<Option> QP::queryOptionFromRawValue(const QString& text) {
    for (const auto& r : optionRows)
        if (text == QLatin1String(r.raw)) return r.option;
    return std::nullopt;
}

// Holds the same options as the name table, each once, in a different order. The two lists are
// kept by hand, so a new option needs an entry in both.
const std::vector<Option>& QP::orderedOptions() {
    static const std::vector<Option> o = {
        Option::contentID,   Option::isInTrash,     Option::isFavorite, Option::folderID,
        Option::folderPath,  Option::docType,       Option::title,      Option::date,
        Option::companyName, Option::personName,    Option::vendor,     Option::modifiedDate,
        Option::draftDate,   Option::scanDate,      Option::labels,     Option::keyword,
        Option::importDate,  Option::doctypeStatus, Option::synceStatus};
    return o;
}

// The kind is written as its type name beside its own dictionary, since the reader needs the name
// to choose a class. A condition without a kind is written as UnknownTypeName, which kindFromForm
// does not read back.
QVariantMap QP::QueryPredicate::asDictionary() const {
    return {
        {"numKey", QVariant::fromValue<quint64>(key())},
        {"option", QP::rawValue(option)},
        {"searchKind", QVariantMap{{"type", searchKind ? searchKind->typeName() : QString("UnknownTypeName")},
                                   {"info", searchKind ? searchKind->asDictionary() : QVariantMap()}}}};
}

// Strict on every part: a missing or mistyped option, number or kind makes the whole condition
// unreadable. No partly filled condition comes out of here.
std::optional<QP::QueryPredicate> QP::QueryPredicate::fromDictionary(const QVariantMap& d) {
    if (d.isEmpty()) return std::nullopt;
    const QVariant o = d.value("option");
    if (!isString(o)) return std::nullopt;
    auto option = queryOptionFromRawValue(o.toString());
    if (!option) return std::nullopt;
    auto key = asUnsigned(d.value("numKey"));
    if (!key) return std::nullopt;
    const QVariant sk = d.value("searchKind");
    if (!isMap(sk)) return std::nullopt;
    const QVariantMap skm = sk.toMap();
    if (skm.isEmpty()) return std::nullopt;
    const QVariant type = skm.value("type"), info = skm.value("info");
    if (!isString(type) || !isMap(info)) return std::nullopt;
    auto kind = kindFromForm(type.toString(), info.toMap());
    if (!kind) return std::nullopt;
    return QueryPredicate(*option, kind, *key);
}

// A condition without a kind equals nothing, not even another one without a kind. The number takes
// part too, so two title conditions with the same text but the numbers 1 and 2 are unequal.
bool QP::QueryPredicate::operator==(const QueryPredicate& o) const {
    if (!searchKind || !o.searchKind) return false;
    // A kind outside the four known classes never compares equal, not even with itself.
    if (!isOneOfTheFourKinds(searchKind.get()) || searchKind->typeName() != o.searchKind->typeName())
        return false;
    return key() == o.key() && option == o.option && searchKind->isEqual(*o.searchKind);
}

QVariantMap QP::SortInfo::asDictionary() const {
    return {{kSortInfoKeyName, sortKeyName}, {kSortInfoIsAscending, isAscending}};
}

// The direction must be a real boolean; an integer 1 is refused and the entry is lost.
std::optional<QP::SortInfo> QP::SortInfo::fromDictionary(const QVariantMap& d) {
    const QVariant n = d.value(kSortInfoKeyName), a = d.value(kSortInfoIsAscending);
    if (!isString(n) || !isBool(a)) return std::nullopt;
    return SortInfo(n.toString(), a.toBool());
}

// ---------------------------------------------------------------------------------------------

QP::QVContentQueryPredicate(std::optional<std::vector<QueryPredicate>> predicates,
                            std::optional<std::vector<SortInfo>> sorts,
                            std::optional<std::vector<QVItemAttributeKey>> keys,
                            std::optional<KeysOfRelation> relations, bool includesSub, qint64 batch,
                            qint64 apiVersion)
    : sortInfos(std::move(sorts)), keysToFetch(std::move(keys)), includesInfoOfSubEntity(includesSub),
      batchSize(batch), searchAPIVersion(apiVersion), KeysOfRelationToFetch(std::move(relations)),
      predicates_(predicates ? std::move(*predicates) : std::vector<QueryPredicate>{}) {
    // The numbers are read from the member because the argument has already been moved from.
    // Seeding the generator with them tells it which ones the given conditions already hold, which
    // matters for a query read back from its dictionary.
    std::vector<quint64> used;
    for (const auto& p : predicates_)
        used.push_back(p.key());
    numKeyGenerator_ = std::make_shared<QueryNumKeyGenerator>(used);
}

// Appends when the position is unset, negative or not below the current size; otherwise the
// condition goes in front of the one now at that index. With three conditions, position 1 inserts
// before the second, while 3 or 7 appends.
void QP::place(QueryPredicate p, Position at) {
    if (!at || *at < 0 || *at >= qint64(predicates_.size()))
        predicates_.push_back(std::move(p));
    else
        predicates_.insert(predicates_.begin() + *at, std::move(p));
}

// The generator is asked only when a number is wanted. Otherwise the condition gets 0, which does
// not identify it, since several conditions may hold it.
QP::QueryPredicate QP::makeCondition(QueryOption o, ValueSearchKindPtr k, bool newKey) {
    return QueryPredicate(o, std::move(k), newKey ? numKeyGenerator_->next() : 0);
}

// Returns a copy of the placed condition, from which the caller learns the number to pass to
// remove. Changing the copy does not alter the query.
QP::QueryPredicate QP::add(QueryOption o, ValueSearchKindPtr k, Position at, bool newKey) {
    QueryPredicate p = makeCondition(o, std::move(k), newKey);
    place(p, at);
    return p;
}

// Trash, favorite and sync conditions are added without a number of their own. They are best taken
// out by option with removeAll, as remove with 0 takes whichever unnumbered condition comes first.
void QP::addIsInTrash(bool flag, Position at) {
    add(Option::isInTrash, boolEq(flag), at, false);
}
QP::QueryPredicate QP::addFavorite(bool flag, Position at) {
    return add(Option::isFavorite, boolEq(flag), at, false);
}
QP::QueryPredicate QP::addSynced(DataSyncStatus status, Position at) {
    return add(Option::synceStatus, intEq(qint64(status)), at, false);
}
// The ids travel as a text collection, so one condition covers the whole list instead of one
// condition per id.
QP::QueryPredicate QP::addContentID(const QStringList& ids, Position at) {
    return add(Option::contentID, makeSearchKind(TextSearchKind::makeInCollection(ids)), at);
}
QP::QueryPredicate QP::addImportDate(const QStringList& dates, Position at) {
    return add(Option::importDate, makeSearchKind(TextSearchKind::makeInCollection(dates)), at);
}
QP::QueryPredicate QP::addKeywordBegins(const QString& t, TextSearchOptions o, Position at) {
    return add(Option::keyword, makeSearchKind(TextSearchKind::makeBegins(t, o)), at);
}
QP::QueryPredicate QP::addKeywordContains(const QString& t, TextSearchOptions o, Position at) {
    return add(Option::keyword, makeSearchKind(TextSearchKind::makeContains(t, o)), at);
}
QP::QueryPredicate QP::addTitleEquals(const QString& t, TextSearchOptions o, Position at) {
    return add(Option::title, makeSearchKind(TextSearchKind::makeEquals(t, o)), at);
}
QP::QueryPredicate QP::addTitleBegins(const QString& t, TextSearchOptions o, Position at) {
    return add(Option::title, makeSearchKind(TextSearchKind::makeBegins(t, o)), at);
}
QP::QueryPredicate QP::addTitleContains(const QString& t, TextSearchOptions o, Position at) {
    return add(Option::title, makeSearchKind(TextSearchKind::makeContains(t, o)), at);
}
QP::QueryPredicate QP::addCompanyNameEquals(const QString& t, TextSearchOptions o, Position at) {
    return add(Option::companyName, makeSearchKind(TextSearchKind::makeEquals(t, o)), at);
}
QP::QueryPredicate QP::addCompanyNameBegins(const QString& t, TextSearchOptions o, Position at) {
    return add(Option::companyName, makeSearchKind(TextSearchKind::makeBegins(t, o)), at);
}
QP::QueryPredicate QP::addCompanyNameContains(const QString& t, TextSearchOptions o, Position at) {
    return add(Option::companyName, makeSearchKind(TextSearchKind::makeContains(t, o)), at);
}
QP::QueryPredicate QP::addPersonNameEquals(const QString& t, TextSearchOptions o, Position at) {
    return add(Option::personName, makeSearchKind(TextSearchKind::makeEquals(t, o)), at);
}
QP::QueryPredicate QP::addPersonNameBegins(const QString& t, TextSearchOptions o, Position at) {
    return add(Option::personName, makeSearchKind(TextSearchKind::makeBegins(t, o)), at);
}
QP::QueryPredicate QP::addPersonNameContains(const QString& t, TextSearchOptions o, Position at) {
    return add(Option::personName, makeSearchKind(TextSearchKind::makeContains(t, o)), at);
}
// The kind is stored, not the dates it covers. A relative case such as today therefore has its
// range computed when the query is used, not when the condition is added.
QP::QueryPredicate QP::addDate(const DateSearchKind& k, Position at) {
    return add(Option::date, makeSearchKind(k), at);
}
QP::QueryPredicate QP::addModifiedDate(const DateSearchKind& k, Position at) {
    return add(Option::modifiedDate, makeSearchKind(k), at);
}
QP::QueryPredicate QP::addScannedDate(const DateSearchKind& k, Position at) {
    return add(Option::scanDate, makeSearchKind(k), at);
}
QP::QueryPredicate QP::addDraft(const DateSearchKind& k, Position at) {
    return add(Option::draftDate, makeSearchKind(k), at);
}
// Takes labels already known by id, each paired with its display value. The text variant below
// names an attribute and a text instead.
QP::QueryPredicate QP::addLabel(const Pairs& pairs, Position at) {
    return add(Option::labels, makeSearchKind(RefObjectSearchKind::makeInCollection(pairs)), at);
}
// Stores the text and the label attribute to compare it with, not the labels that match now. Which
// labels match is settled by the object getter when the predicate is made, so the query holds no
// ids that could go stale.
QP::QueryPredicate QP::addLabelContains(const QString& text, TextSearchOptions o, Position at) {
    return add(Option::labels,
               makeSearchKind(RefObjectSearchKind::makeInTextSearchResults(
                   {QVEntityName::label, "name"}, TextSearchKind::makeContains(text, o))),
               at);
}
QP::QueryPredicate QP::addLabelTagged(Position at) {
    return add(Option::labels, makeSearchKind(RefObjectSearchKind::makeAtLeastOneExists()), at);
}
QP::QueryPredicate QP::addVendorEquals(const QString& id, const QString& name, Position at) {
    return add(Option::vendor, makeSearchKind(RefObjectSearchKind::makeEquals(id, name)), at);
}
QP::QueryPredicate QP::addVendor(const Pairs& pairs, Position at) {
    return add(Option::vendor, makeSearchKind(RefObjectSearchKind::makeInCollection(pairs)), at);
}
// The vendor is sought by its value text, whereas addVendorEquals names one vendor by id and keeps
// the name only for display.
QP::QueryPredicate QP::addVendorEqualsText(const QString& text, TextSearchOptions o, Position at) {
    return add(Option::vendor,
               makeSearchKind(RefObjectSearchKind::makeInTextSearchResults(
                   {QVEntityName::vendor, "value"}, TextSearchKind::makeEquals(text, o))),
               at);
}
QP::QueryPredicate QP::addVendorContainsText(const QString& text, TextSearchOptions o, Position at) {
    return add(Option::vendor,
               makeSearchKind(RefObjectSearchKind::makeInTextSearchResults(
                   {QVEntityName::vendor, "value"}, TextSearchKind::makeContains(text, o))),
               at);
}
QP::QueryPredicate QP::addDocType(searchdomain::DocType t, Position at) {
    return add(Option::docType, intEq(qint64(t)), at);
}
// Adds two conditions, since the status goes together with the docType value 4. Each gets its own
// number, but only the status condition is returned; the number of the other has to be read from
// the query's conditions.
QP::QueryPredicate QP::addDocTypeStatus(searchdomain::DocTypeStatus s, Position at) {
    QueryPredicate type = makeCondition(Option::docType, intEq(4), true);
    QueryPredicate status = makeCondition(Option::doctypeStatus, intEq(qint64(s)), true);
    place(type, at);
    // Both use the same position, so inside the list the status lands before the type: position 1
    // in A, B gives A, status, type, B. When no position is given both are appended, and the type
    // comes first.
    place(status, at);
    return status;
}

std::optional<QP::QueryPredicate> QP::remove(quint64 numKey) {
    for (auto it = predicates_.begin(); it != predicates_.end(); ++it) {
        if (it->key() != numKey) continue;
        // The copy must be made before the erase, which invalidates the iterator; the loop is left
        // at once for the same reason.
        QueryPredicate p = *it;
        predicates_.erase(it);
        // Returns the number to the generator, so callers should not keep using it for the removed
        // condition.
        numKeyGenerator_->giveBack(numKey);
        return p;
    }
    return std::nullopt;
}

std::vector<QP::QueryPredicate> QP::removeAll(QueryOption option) {
    std::vector<QueryPredicate> out;
    // Walks from the end so that an erase does not shift the entries still to be visited. The
    // index is signed to let the loop stop at -1, which also covers an empty list. The result is
    // in reverse order: matches at 0 and 2 come back as 2, then 0.
    for (qint64 i = qint64(predicates_.size()) - 1; i >= 0; --i) {
        if (predicates_[size_t(i)].option != option) continue;
        out.push_back(predicates_[size_t(i)]);
        predicates_.erase(predicates_.begin() + i);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

namespace {
// Common start of the ready-made queries: a single unnumbered condition that leaves out contents
// in the trash.
QP notInTrash() {
    QP q;
    q.addIsInTrash(false);
    return q;
}
} // namespace

QP QP::queryByHistory(const DateSearchKind& k) {
    QP q = notInTrash();
    q.add(Option::scanDate, makeSearchKind(k), std::nullopt, false);
    return q;
}
// The full path is kept as the display value of the reference. It is more than decoration, because
// queryBase later builds its path condition from it.
QP QP::queryByFolderID(const QString& id, const QString& fullPath) {
    QP q = notInTrash();
    q.add(Option::folderID, makeSearchKind(RefObjectSearchKind::makeEquals(id, fullPath)), std::nullopt,
          false);
    return q;
}
QP QP::queryByLabelIDs(const Pairs& pairs) {
    QP q = notInTrash();
    q.addLabel(pairs);
    return q;
}
QP QP::queryAllTagged() {
    QP q = notInTrash();
    q.addLabelTagged();
    return q;
}
// True selects the contents in the trash instead of those outside it; the two are not combined.
QP QP::queryAllContents(bool inTrash) {
    QP q;
    q.addIsInTrash(inTrash);
    return q;
}
QP QP::queryRecentlyScan() {
    return queryByHistory(DateSearchKind(DateSearchKind::recentScan));
}
QP QP::queryAllScan() {
    return queryByHistory(DateSearchKind(DateSearchKind::allScan));
}
QP QP::queryByDocType(searchdomain::DocType t) {
    QP q = notInTrash();
    q.add(Option::docType, intEq(qint64(t)), std::nullopt, false);
    return q;
}
// The same pair of conditions as addDocTypeStatus, but unnumbered and always with the type first.
QP QP::queryByDocTypeStatus(searchdomain::DocTypeStatus s) {
    QP q = notInTrash();
    q.add(Option::docType, intEq(4), std::nullopt, false);
    q.add(Option::doctypeStatus, intEq(qint64(s)), std::nullopt, false);
    return q;
}
QP QP::queryByCompany(const QString& t, TextSearchOptions o) {
    QP q = notInTrash();
    q.addCompanyNameEquals(t, o);
    return q;
}
QP QP::queryByPerson(const QString& t, TextSearchOptions o) {
    QP q = notInTrash();
    q.addPersonNameEquals(t, o);
    return q;
}
QP QP::queryByVendor(const QString& t, TextSearchOptions o) {
    QP q = notInTrash();
    q.addVendorEqualsText(t, o);
    return q;
}
QP QP::queryByVendorID(const QString& id, const QString& name) {
    QP q = notInTrash();
    q.addVendorEquals(id, name);
    return q;
}
QP QP::queryByContentIDs(const QStringList& ids) {
    QP q = notInTrash();
    q.addContentID(ids);
    return q;
}
QP QP::queryByImport(const QStringList& dates) {
    QP q = notInTrash();
    q.addImportDate(dates);
    return q;
}

// Makes a copy in which a condition on one folder id becomes a condition on the folder path, so
// contents are matched by the beginning of their path and not by one folder. Sorting, fetch keys
// and settings are carried over unchanged.
QP QP::queryBase(const QP& base) {
    std::vector<QueryPredicate> list;
    for (const auto& p : base.predicates_) {
        if (p.option == Option::folderID) {
            if (auto r = p.kindAs<RefObjectSearchKind>()) {
                // Only an equals reference has a single path to use; its one pair holds the path
                // as second member. The new condition gets the number 0 and takes the place of the
                // old one in the order.
                if (r->kind() == RefObjectSearchKind::equals)
                    list.emplace_back(Option::folderPath,
                                      makeSearchKind(TextSearchKind::makeBegins(
                                          r->pairs()[0].second, TextSearchOptions::defaultValue())),
                                      0);
                // The reference condition is not copied in any case, so a folder reference of
                // another case leaves nothing behind. A folderID condition whose kind is not a
                // reference falls through and is kept.
                continue;
            }
        }
        list.push_back(p);
    }
    // Going through the constructor gives the result a generator of its own, seeded with the
    // numbers of the conditions that were kept.
    return QP(std::move(list), base.sortInfos, base.keysToFetch, base.KeysOfRelationToFetch,
              base.includesInfoOfSubEntity, base.batchSize, base.searchAPIVersion);
}

PredicatePtr QP::predicateByIsInTrash(bool flag) {
    return Predicate::equal("isInTrash", flag);
}
// Matches contents whose docCollection is unset, which leaves out those that belong to a
// collection.
PredicatePtr QP::predicateNotIncludeSubItem() {
    return Predicate::isNull("docCollection");
}

// Keyword conditions of another kind than text are passed over. The texts come in the order of the
// conditions, duplicates included.
QStringList QP::allKeywords() const {
    QStringList out;
    for (const auto& p : predicates_)
        if (p.option == Option::keyword)
            if (auto t = p.kindAs<TextSearchKind>()) out << t->text();
    return out;
}

std::optional<QString> QP::firstKeyword() const {
    const QStringList k = allKeywords();
    if (k.isEmpty()) return std::nullopt;
    return k.first();
}

// Unset sort entries give nullopt, while an empty list gives an empty result, so a caller can tell
// the two apart.
std::optional<std::vector<QP::QuerySortDescriptor>> QP::sortDescriptors() const {
    if (!sortInfos) return std::nullopt;
    std::vector<QuerySortDescriptor> out;
    for (const auto& s : *sortInfos) {
        SortDescriptor d;
        d.keyPath = s.sortKeyName;
        d.ascending = s.isAscending;
        // Titles are compared by the localized standard rule, other keys by their plain value.
        d.comparator = s.sortKeyName == QLatin1String("title") ? SortDescriptor::Comparator::LocalizedStandard
                                                               : SortDescriptor::Comparator::Plain;
        out.push_back({d, false});
    }
    // Guards the access to the first entry below.
    if (!sortInfos->empty()) {
        const QString& first = sortInfos->front().sortKeyName;
        const QString scanDate =
            QVItemAttributeKey::keyPath({QVItemAttributeKey(QVEntityName::content, "scanInfo"),
                                         QVItemAttributeKey(QVEntityName::scanInfo, "createDate")});
        if (first == QLatin1String("modifiedDate") || first == QLatin1String("draftDate") ||
            first == scanDate) {
            // When the first sort key is one of these three dates, a descending descriptor on the
            // same key is put in front and marked as always equal. Sorting by modifiedDate
            // ascending thus gives two descriptors: the marked descending one, then the ascending
            // one asked for.
            SortDescriptor d;
            d.keyPath = first;
            d.ascending = false;
            out.insert(out.begin(), {d, true});
        }
    }
    return out;
}

// Drops the marked descriptors, since one that treats all rows as equal cannot affect the order.
// In the modifiedDate example only the ascending descriptor remains.
std::vector<SortDescriptor> QP::effective(const std::vector<QuerySortDescriptor>& descriptors) {
    std::vector<SortDescriptor> out;
    for (const auto& d : descriptors)
        if (!d.alwaysEqual) out.push_back(d.descriptor);
    return out;
}

QVariantMap QP::asDictionary() const {
    QVariantMap d;
    QVariantList conditions;
    for (const auto& p : predicates_)
        conditions << p.asDictionary();
    // Written even when there are no conditions, because fromDictionary rejects a dictionary
    // without this list.
    d[kContentQueryPredicate] = conditions;
    // Optional parts are written only when set. An empty sort list is still written, so it reads
    // back as empty and not as unset.
    if (sortInfos) {
        QVariantList l;
        for (const auto& s : *sortInfos)
            l << s.asDictionary();
        d[kContentQuerySortInfos] = l;
    }
    if (keysToFetch) {
        QVariantList l;
        for (const auto& k : *keysToFetch)
            l << AttributeKeyForm::asDictionary(k);
        d[kContentQueryKeysToFetch] = l;
    }
    if (KeysOfRelationToFetch) {
        // The map is written as a list of two-element lists, relation first and its keys second,
        // because a QVariantMap takes only strings as keys and a relation is itself a dictionary.
        QVariantList pairs;
        for (auto it = KeysOfRelationToFetch->cbegin(); it != KeysOfRelationToFetch->cend(); ++it) {
            QVariantList keys;
            for (const auto& k : it.value())
                keys << AttributeKeyForm::asDictionary(k);
            // The explicit QVariant keeps the pair together as one element. Streaming the bare
            // list would append its two members separately, and the reader would no longer find
            // pairs.
            pairs << QVariant(QVariantList{AttributeKeyForm::asDictionary(it.key()), keys});
        }
        d[kContentQueryKeysOfRelationToFetch] = pairs;
    }
    d[kContentQueryIncludesInfoOfSubEntity] = includesInfoOfSubEntity;
    d[kContentQueryBatchSize] = batchSize;
    d[kContentQueryAPIVersion] = searchAPIVersion;
    return d;
}

namespace {
// Entries that cannot be read are skipped, so the result may be shorter than the input or empty;
// nullopt means only that the value is no list.
std::optional<std::vector<QVItemAttributeKey>> keysFrom(const QVariant& v) {
    if (!isList(v)) return std::nullopt;
    std::vector<QVItemAttributeKey> out;
    for (const auto& e : v.toList())
        if (isMap(e))
            if (auto k = AttributeKeyForm::fromDictionary(e.toMap())) out.push_back(*k);
    return out;
}
bool allMaps(const QVariantList& l) {
    for (const auto& e : l)
        if (!isMap(e)) return false;
    return true;
}
bool allLists(const QVariantList& l) {
    for (const auto& e : l)
        if (!isList(e)) return false;
    return true;
}
} // namespace

// The condition list is the one required part. The other parts fall back to unset or to a default
// when they are missing or have the wrong type.
std::optional<QP> QP::fromDictionary(const QVariantMap& d) {
    if (d.isEmpty()) return std::nullopt;
    const QVariant c = d.value(kContentQueryPredicate);
    // An entry that is no map rejects the whole query, whereas a map that does not form a valid
    // condition is merely left out below.
    if (!isList(c) || !allMaps(c.toList())) return std::nullopt;
    std::vector<QueryPredicate> conditions;
    for (const auto& e : c.toList())
        if (auto p = QueryPredicate::fromDictionary(e.toMap())) conditions.push_back(*p);

    std::optional<std::vector<SortInfo>> sorts;
    const QVariant s = d.value(kContentQuerySortInfos);
    if (isList(s) && allMaps(s.toList())) {
        // Set before the entries are read, so a list whose entries are all unreadable yields an
        // empty sort and not an unset one.
        sorts.emplace();
        for (const auto& e : s.toList())
            if (auto i = SortInfo::fromDictionary(e.toMap())) sorts->push_back(*i);
    }

    std::optional<std::vector<QVItemAttributeKey>> keys;
    const QVariant k = d.value(kContentQueryKeysToFetch);
    if (isList(k) && allMaps(k.toList())) keys = keysFrom(k);

    std::optional<KeysOfRelation> relations;
    const QVariant r = d.value(kContentQueryKeysOfRelationToFetch);
    if (isList(r) && allLists(r.toList())) {
        KeysOfRelation map;
        for (const auto& e : r.toList()) {
            const QVariantList pair = e.toList();
            // A malformed pair is skipped alone and the remaining relations are still read. The
            // size is tested first because the two index accesses depend on it.
            if (pair.size() != 2 || !isMap(pair[0]) || !isList(pair[1]) || !allMaps(pair[1].toList()))
                continue;
            auto rel = AttributeKeyForm::fromDictionary(pair[0].toMap());
            if (!rel) continue;
            auto members = keysFrom(pair[1]);
            // A relation left without a readable key is dropped.
            if (!members || members->empty()) continue;
            map.insert(*rel, *members);
        }
        // An empty map stays unset, so a query holding an empty relation map does not get it back
        // from its dictionary form.
        if (!map.isEmpty()) relations = std::move(map);
    }

    const QVariant inc = d.value(kContentQueryIncludesInfoOfSubEntity);
    // Defaults to true when the entry is absent or is not a boolean; an integer 0 therefore does
    // not switch it off.
    const bool includes = isBool(inc) ? inc.toBool() : true;
    const qint64 batch = asInteger(d.value(kContentQueryBatchSize)).value_or(0);
    const qint64 api = asInteger(d.value(kContentQueryAPIVersion)).value_or(DefaultSearchAPIVersion);
    return QP(std::move(conditions), std::move(sorts), std::move(keys), std::move(relations), includes, batch,
              api);
}

// Compares the sort entries and the conditions, including their order and numbers. Fetch keys,
// relations, the sub-entity flag, batch size and API version are ignored, so equal queries may
// still fetch different data. An unset sort and an empty one are different.
bool QP::operator==(const QP& o) const {
    if (sortInfos.has_value() != o.sortInfos.has_value()) return false;
    if (sortInfos && *sortInfos != *o.sortInfos) return false;
    return predicates_ == o.predicates_;
}

} // namespace qv::db
