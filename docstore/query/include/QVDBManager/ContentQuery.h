#pragma once
// The content query: the model of every content search of the suite. The home application builds
// one, sends its dictionary form over the bus, and the registration engine rebuilds it and turns
// it into store predicates (search form) or in-memory filters over content dictionaries (client
// form).

#include "QVDBManager/Generators.h"
#include "QVDBManager/SearchDomain.h"
#include "QVDBManager/SearchKinds.h"

#include <QHash>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qv::db {

class DataStackManager;

// Dictionary form of an attribute key: {"EntityName": "Content", "KeyName": "title"}.
struct QVDB_EXPORT AttributeKeyForm {
    static const QString kEntityName; // "EntityName"
    static const QString kKeyName;    // "KeyName"
    static QVariantMap asDictionary(const QVItemAttributeKey& key);
    static std::optional<QVItemAttributeKey> fromDictionary(const QVariantMap& dictionary);
};

// Condition number keys of a query: the store's number-key generator (smallest free positive
// number; a number given back is free again), shared by a query and the copies made from it.
class QVDB_EXPORT QueryNumKeyGenerator {
public:
    explicit QueryNumKeyGenerator(const std::vector<quint64>& used)
        : generator_(QVNumKeyGenerator::generator(used)) {}
    quint64 next() { return generator_(std::nullopt).value_or(0); }
    void giveBack(quint64 n) { generator_(n); }

private:
    QVNumKeyGenerator::Generator generator_;
};

class QVDB_EXPORT QVContentQueryPredicate : public QVDictionaryConvertible {
public:
    enum class QueryOption {
        keyword,
        title,
        date,
        labels,
        companyName,
        personName,
        vendor,
        folderID,
        folderPath,
        scanDate,
        modifiedDate,
        draftDate,
        docType,
        isInTrash,
        contentID,
        isFavorite,
        synceStatus,
        importDate,
        doctypeStatus,
    };
    static QString rawValue(QueryOption o);
    static std::optional<QueryOption> queryOptionFromRawValue(const QString& text);
    // The order of the per-option predicates in every translation.
    static const std::vector<QueryOption>& orderedOptions();

    struct QVDB_EXPORT QueryPredicate : QVDictionaryConvertible {
        QueryOption option;
        ValueSearchKindPtr searchKind;
        std::optional<quint64> numKey;

        QueryPredicate(QueryOption o, ValueSearchKindPtr k, std::optional<quint64> key)
            : option(o), searchKind(std::move(k)), numKey(key) {}
        quint64 key() const { return numKey.value_or(0); }
        QVariantMap asDictionary() const override;
        static std::optional<QueryPredicate> fromDictionary(const QVariantMap& dictionary);
        bool operator==(const QueryPredicate& o) const;
        template <typename K> const K* kindAs() const { return dynamic_cast<const K*>(searchKind.get()); }
    };

    struct QVDB_EXPORT SortInfo : QVDictionaryConvertible {
        static const QString kSortInfoKeyName;     // "KeyName"
        static const QString kSortInfoIsAscending; // "IsAscending"
        QString sortKeyName;
        bool isAscending = true;
        SortInfo(QString name, bool ascending) : sortKeyName(std::move(name)), isAscending(ascending) {}
        QVariantMap asDictionary() const override;
        static std::optional<SortInfo> fromDictionary(const QVariantMap& dictionary);
        bool operator==(const SortInfo& o) const {
            return sortKeyName == o.sortKeyName && isAscending == o.isAscending;
        }
    };

    using KeysOfRelation = QHash<QVItemAttributeKey, std::vector<QVItemAttributeKey>>;

    static const QString kContentQueryPredicate, kContentQuerySortInfos, kContentQueryKeysToFetch,
        kContentQueryKeysOfRelationToFetch, kContentQueryIncludesInfoOfSubEntity, kContentQueryBatchSize,
        kContentQueryAPIVersion;
    static constexpr qint64 DefaultSearchAPIVersion = 1;
    static constexpr qint64 DefaultMaxLimitsContentID = 200000;

    explicit QVContentQueryPredicate(
        std::optional<std::vector<QueryPredicate>> predicates = std::nullopt,
        std::optional<std::vector<SortInfo>> sortInfos = std::nullopt,
        std::optional<std::vector<QVItemAttributeKey>> keysToFetch = std::nullopt,
        std::optional<KeysOfRelation> keysOfRelationToFetch = std::nullopt,
        bool includesInfoOfSubEntity = true, qint64 batchSize = 0,
        qint64 searchAPIVersion = DefaultSearchAPIVersion);

    // --- Settings ---
    qint64 MaxLimits_ContentID = DefaultMaxLimitsContentID;
    std::optional<std::vector<SortInfo>> sortInfos;
    std::optional<std::vector<QVItemAttributeKey>> keysToFetch;
    bool includesInfoOfSubEntity = true;
    qint64 batchSize = 0;
    qint64 searchAPIVersion = DefaultSearchAPIVersion;
    std::optional<KeysOfRelation> KeysOfRelationToFetch;

    const std::vector<QueryPredicate>& queryPredicates() const { return predicates_; }

    // --- Builders (each returns the condition it made) ---
    using Pairs = std::vector<RefObjectSearchKind::Pair>;
    using Position = std::optional<qint64>;
    void addIsInTrash(bool flag, Position at = std::nullopt);
    QueryPredicate addFavorite(bool flag, Position at = std::nullopt);
    QueryPredicate addSynced(DataSyncStatus status, Position at = std::nullopt);
    QueryPredicate addContentID(const QStringList& ids, Position at = std::nullopt);
    QueryPredicate addImportDate(const QStringList& dates, Position at = std::nullopt);
    QueryPredicate addKeywordBegins(const QString& text, TextSearchOptions o = TextSearchOptions::both(),
                                    Position at = std::nullopt);
    QueryPredicate addKeywordContains(const QString& text, TextSearchOptions o = TextSearchOptions::both(),
                                      Position at = std::nullopt);
    QueryPredicate addTitleEquals(const QString& t, TextSearchOptions o = TextSearchOptions::both(),
                                  Position at = std::nullopt);
    QueryPredicate addTitleBegins(const QString& t, TextSearchOptions o = TextSearchOptions::both(),
                                  Position at = std::nullopt);
    QueryPredicate addTitleContains(const QString& t, TextSearchOptions o = TextSearchOptions::both(),
                                    Position at = std::nullopt);
    QueryPredicate addCompanyNameEquals(const QString& t, TextSearchOptions o = TextSearchOptions::both(),
                                        Position at = std::nullopt);
    QueryPredicate addCompanyNameBegins(const QString& t, TextSearchOptions o = TextSearchOptions::both(),
                                        Position at = std::nullopt);
    QueryPredicate addCompanyNameContains(const QString& t, TextSearchOptions o = TextSearchOptions::both(),
                                          Position at = std::nullopt);
    QueryPredicate addPersonNameEquals(const QString& t, TextSearchOptions o = TextSearchOptions::both(),
                                       Position at = std::nullopt);
    QueryPredicate addPersonNameBegins(const QString& t, TextSearchOptions o = TextSearchOptions::both(),
                                       Position at = std::nullopt);
    QueryPredicate addPersonNameContains(const QString& t, TextSearchOptions o = TextSearchOptions::both(),
                                         Position at = std::nullopt);
    QueryPredicate addDate(const DateSearchKind& k, Position at = std::nullopt);
    QueryPredicate addModifiedDate(const DateSearchKind& k, Position at = std::nullopt);
    QueryPredicate addScannedDate(const DateSearchKind& k, Position at = std::nullopt);
    QueryPredicate addDraft(const DateSearchKind& k, Position at = std::nullopt);
    QueryPredicate addLabel(const Pairs& pairs, Position at = std::nullopt);
    QueryPredicate addLabelContains(const QString& text, TextSearchOptions o = TextSearchOptions::both(),
                                    Position at = std::nullopt);
    QueryPredicate addLabelTagged(Position at = std::nullopt);
    QueryPredicate addVendorEquals(const QString& id, const QString& name, Position at = std::nullopt);
    QueryPredicate addVendor(const Pairs& pairs, Position at = std::nullopt);
    QueryPredicate addVendorEqualsText(const QString& text, TextSearchOptions o = TextSearchOptions::both(),
                                       Position at = std::nullopt);
    QueryPredicate addVendorContainsText(const QString& text, TextSearchOptions o = TextSearchOptions::both(),
                                         Position at = std::nullopt);
    QueryPredicate addDocType(searchdomain::DocType t, Position at = std::nullopt);
    // Adds docType == receipt and the status condition; returns the status condition.
    QueryPredicate addDocTypeStatus(searchdomain::DocTypeStatus s, Position at = std::nullopt);

    // --- Removers ---
    std::optional<QueryPredicate> remove(quint64 numKey);
    std::vector<QueryPredicate> removeAll(QueryOption option);

    // --- Standard queries ---
    static QVContentQueryPredicate queryByHistory(const DateSearchKind& k);
    static QVContentQueryPredicate queryByFolderID(const QString& id, const QString& fullPath);
    static QVContentQueryPredicate queryByLabelIDs(const Pairs& pairs);
    static QVContentQueryPredicate queryAllTagged();
    static QVContentQueryPredicate queryAllContents(bool inTrash);
    static QVContentQueryPredicate queryRecentlyScan();
    static QVContentQueryPredicate queryAllScan();
    static QVContentQueryPredicate queryByDocType(searchdomain::DocType t);
    static QVContentQueryPredicate queryByDocTypeStatus(searchdomain::DocTypeStatus s);
    static QVContentQueryPredicate queryByCompany(const QString& t, TextSearchOptions o);
    static QVContentQueryPredicate queryByPerson(const QString& t, TextSearchOptions o);
    static QVContentQueryPredicate queryByVendor(const QString& t, TextSearchOptions o);
    static QVContentQueryPredicate queryByVendorID(const QString& id, const QString& name);
    static QVContentQueryPredicate queryByContentIDs(const QStringList& ids);
    static QVContentQueryPredicate queryByImport(const QStringList& dates);
    static QVContentQueryPredicate queryBase(const QVContentQueryPredicate& base);

    static PredicatePtr predicateByIsInTrash(bool flag);
    static PredicatePtr predicateNotIncludeSubItem();

    // --- Derived views ---
    QStringList allKeywords() const;
    std::optional<QString> firstKeyword() const;
    // For "modifiedDate", "draftDate" and "scanInfo.createDate" as the first key, a descending
    // descriptor on that key whose comparison reports every pair as equal comes first.
    struct QuerySortDescriptor {
        SortDescriptor descriptor;
        bool alwaysEqual = false;
    };
    std::optional<std::vector<QuerySortDescriptor>> sortDescriptors() const;
    // The descriptors that order anything, for a fetch or an in-memory sort.
    static std::vector<SortDescriptor> effective(const std::vector<QuerySortDescriptor>& descriptors);

    // --- Dictionary form ---
    QVariantMap asDictionary() const override;
    static std::optional<QVContentQueryPredicate> fromDictionary(const QVariantMap& dictionary);

    bool operator==(const QVContentQueryPredicate& o) const;

    // --- Translation into store predicates and in-memory filters ---
    using ObjectGetter = RefObjectSearchKind::ObjectGetter;
    using ObjectIDGetter = RefObjectSearchKind::ObjectIDGetter;
    // (option kind, predicate over option dictionaries) -> option codes
    using OptionCodeGetter = std::function<QStringList(searchdomain::OptionKind, const PredicatePtr&)>;
    // (option kind, predicate) -> option-info dictionaries, or none
    using OptionInfosGetter =
        std::function<std::optional<QList<QVariantMap>>(searchdomain::OptionKind, const PredicatePtr&)>;
    using ContentIDsGetter = std::function<QStringList(const QVContentQueryPredicate&)>;
    using Translator = std::function<PredicatePtr(const QueryPredicate&)>;

    // Search form over Content, resolving references on the manager's main context (the shared
    // stack when none is given). Throws QVCoreDataError.
    PredicatePtr predicateForSearch(DataStackManager* manager = nullptr) const;
    // The query, widened by the ids the getter gives, split into predicates of at most
    // MaxLimits_ContentID ids each; fetch with each and unite the results.
    std::optional<std::vector<PredicatePtr>> predicateArrayForSearch(DataStackManager* manager,
                                                                     const ContentIDsGetter& getter) const;
    PredicatePtr predicateForClient(const OptionCodeGetter& getter = {}) const;
    QVariantList filter(const QVariantList& values, const OptionCodeGetter& getter = {}) const;
    std::pair<QVariantList, QVariantList> arrange(const QVariantList& values,
                                                  const OptionCodeGetter& getter = {}) const;
    static OptionCodeGetter objectIDGetter(const OptionInfosGetter& optionInfosGetter);

    std::vector<PredicatePtr> allPredicates(const Translator& translate) const;
    PredicatePtr predicate(const Translator& translate) const;
    static PredicatePtr toPredicateForSearch(const QueryPredicate& condition,
                                             const ObjectGetter& objectGetter);
    static PredicatePtr toPredicateForClient(const QueryPredicate& condition, const ObjectIDGetter& resolver);
    // Keyword expansion over the six content groups; never throws.
    static PredicatePtr toPredicateForSearchForKeyword(const QueryPredicate& condition,
                                                       const ObjectGetter& objectGetter);
    static PredicatePtr toPredicateForClientForKeyword(const QueryPredicate& condition,
                                                       const ObjectIDGetter& resolver);
    // The search-form object getter over a manager's main context.
    static ObjectGetter objectGetter(DataStackManager& manager);
    // The client-form reference resolver made from an option-code getter.
    static ObjectIDGetter referenceResolver(const OptionCodeGetter& getter);

    // Region ids whose localised names match a text (any language); none when the region table is
    // not available or nothing matches. By default the framework's region table; an empty
    // function restores it.
    using RegionIDSearcher = std::function<std::optional<QStringList>(const TextSearchKind&)>;
    static void setRegionIDSearcher(RegionIDSearcher searcher);

private:
    QueryPredicate makeCondition(QueryOption o, ValueSearchKindPtr k, bool newKey);
    QueryPredicate add(QueryOption o, ValueSearchKindPtr k, Position at, bool newKey = true);
    void place(QueryPredicate p, Position at);

    std::vector<QueryPredicate> predicates_;
    std::shared_ptr<QueryNumKeyGenerator> numKeyGenerator_;
};

} // namespace qv::db
