// Turning a content query into store predicates (search form) and in-memory filters (client
// form), with the keyword expansion over the six content groups.

#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/RegionTable.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <iostream>
#include <map>

namespace qv::db {

using QP = QVContentQueryPredicate;
using Option = QP::QueryOption;
using searchdomain::KeywordKeys;

namespace {

PredicatePtr docTypeIs(qint64 n) {
    return Predicate::equal("docType", n);
}
PredicatePtr invoiceRestriction() {
    return Predicate::andPredicate({Predicate::equal("docType", 4), Predicate::equal("reserveInteger0", 1)});
}

// AND(restriction, key predicate) only when the key gives one.
PredicatePtr restricted(qint64 docType, const PredicatePtr& p) {
    if (!p) return nullptr;
    return Predicate::andPredicate({docTypeIs(docType), p});
}

struct Keys {
    QStringList search;
    QStringList client;
};

QMutex regionMutex;
// By default the framework's region table, searched in every localisation.
QP::RegionIDSearcher defaultRegionSearcher() {
    return [](const TextSearchKind& t) -> std::optional<QStringList> {
        if (!RegionTable::bundlePath()) return std::nullopt;
        return RegionTable::searchRegionIDs(t.predicateWithSELF(), std::nullopt);
    };
}
QP::RegionIDSearcher& regionSearcher() {
    static QP::RegionIDSearcher s = defaultRegionSearcher();
    return s;
}

} // namespace

void QP::setRegionIDSearcher(RegionIDSearcher searcher) {
    QMutexLocker lock(&regionMutex);
    regionSearcher() = searcher ? std::move(searcher) : defaultRegionSearcher();
}

// ---------------------------------------------------------------------------------------------
// Assembly

std::vector<PredicatePtr> QP::allPredicates(const Translator& translate) const {
    std::map<Option, std::vector<PredicatePtr>> byOption;
    for (const auto& c : predicates_)
        if (auto p = translate(c)) byOption[c.option].push_back(p);
    std::vector<PredicatePtr> out;
    for (Option o : orderedOptions()) {
        auto it = byOption.find(o);
        if (it == byOption.end()) continue;
        out.insert(out.end(), it->second.begin(), it->second.end());
    }
    return out;
}

PredicatePtr QP::predicate(const Translator& translate) const {
    auto list = allPredicates(translate);
    if (list.empty()) return nullptr;
    list.insert(list.begin(), predicateNotIncludeSubItem());
    return Predicate::andPredicate(std::move(list));
}

// ---------------------------------------------------------------------------------------------
// Per-condition translation

namespace {

enum class Shape { Single, DocType, Or, Keyword };
struct OptionKeys {
    Shape shape;
    qint64 docType;
    QStringList search;
    QStringList client;
};

const OptionKeys& keysFor(Option o) {
    static const std::map<Option, OptionKeys> table = {
        {Option::keyword, {Shape::Keyword, 0, {}, {}}},
        {Option::title, {Shape::Single, 0, {"title"}, {"title"}}},
        {Option::date,
         {Shape::Or,
          0,
          {"modifiedDate", "documentDate", "photoDate", "cardDate", "receiptDate", "scanInfo.createDate"},
          {"modifiedDate", "documentInfo.documentDate", "photoInfo.photoDate", "businessCardInfo.cardDate",
           "receiptInfo.receiptDate", "scanInfo.createDate"}}},
        {Option::labels, {Shape::Single, 0, {"labels"}, {"labels"}}},
        {Option::companyName, {Shape::DocType, 3, {"company"}, {"businessCardInfo.company"}}},
        {Option::personName, {Shape::DocType, 3, {"fullName"}, {"businessCardInfo.fullName"}}},
        {Option::vendor, {Shape::DocType, 4, {"vendor"}, {"receiptInfo.vendor"}}},
        {Option::folderID, {Shape::Single, 0, {"contentFolder"}, {"contentFolder"}}},
        {Option::folderPath, {Shape::Single, 0, {"contentFolder.indexPath"}, {"contentFolderPath"}}},
        {Option::scanDate, {Shape::Single, 0, {"scanInfo.createDate"}, {"scanInfo.createDate"}}},
        {Option::modifiedDate, {Shape::Single, 0, {"modifiedDate"}, {"modifiedDate"}}},
        {Option::draftDate,
         {Shape::Or,
          0,
          {"documentDate", "photoDate", "cardDate", "receiptDate"},
          {"documentInfo.documentDate", "photoInfo.photoDate", "businessCardInfo.cardDate",
           "receiptInfo.receiptDate"}}},
        {Option::docType, {Shape::Single, 0, {"docType"}, {"docType"}}},
        {Option::isInTrash, {Shape::Single, 0, {"isInTrash"}, {"isInTrash"}}},
        {Option::contentID, {Shape::Single, 0, {"contentId"}, {"contentId"}}},
        {Option::isFavorite, {Shape::Single, 0, {"isFavorite"}, {"isFavorite"}}},
        {Option::synceStatus, {Shape::Single, 0, {"reserveInteger1"}, {"reserveInteger1"}}},
        {Option::importDate, {Shape::Single, 0, {"reserveText0"}, {"reserveText0"}}},
        {Option::doctypeStatus, {Shape::DocType, 4, {"reserveInteger0"}, {"reserveInteger0"}}},
    };
    return table.at(o);
}

PredicatePtr shaped(const OptionKeys& k, const QStringList& keys,
                    const std::function<PredicatePtr(const QString&)>& f) {
    switch (k.shape) {
    case Shape::Single:
        return f(keys.first());
    case Shape::DocType:
        return restricted(k.docType, f(keys.first()));
    case Shape::Or: {
        std::vector<PredicatePtr> members;
        for (const auto& key : keys)
            if (auto p = f(key)) members.push_back(p);
        return Predicate::orPredicate(std::move(members));
    }
    case Shape::Keyword:
        break;
    }
    return nullptr;
}

} // namespace

PredicatePtr QP::toPredicateForSearch(const QueryPredicate& c, const ObjectGetter& getter) {
    if (c.option == Option::keyword) return toPredicateForSearchForKeyword(c, getter);
    if (!c.searchKind) return nullptr;
    const OptionKeys& k = keysFor(c.option);
    const auto* ref = c.kindAs<RefObjectSearchKind>();
    if (ref && !getter)
        throw QVDB_ERROR(ErrorKind::makeParam(QStringLiteral("objectGetter is required!")),
                         QStringLiteral("_toNSPredicateForSearch(_:objectGetter:)"));
    return shaped(k, k.search, [&](const QString& key) -> PredicatePtr {
        if (ref) return ref->predicate(key, getter);
        return c.searchKind->predicate(key);
    });
}

PredicatePtr QP::toPredicateForClient(const QueryPredicate& c, const ObjectIDGetter& resolver) {
    if (c.option == Option::keyword) return toPredicateForClientForKeyword(c, resolver);
    if (!c.searchKind) return nullptr;
    const OptionKeys& k = keysFor(c.option);
    const auto* ref = c.kindAs<RefObjectSearchKind>();
    if (ref && !resolver)
        throw QVDB_ERROR(ErrorKind::makeParam(QStringLiteral("objectIDGetter is required!")),
                         QStringLiteral("predicateGetter(_:option:)"));
    std::optional<AggregateOperationOption> aggregate;
    if (c.option == Option::labels) aggregate = AggregateOperationOption::ANY;
    return shaped(k, k.client, [&](const QString& key) -> PredicatePtr {
        if (ref) return ref->predicateForClient(key, aggregate, resolver);
        return c.searchKind->predicateForClient(key);
    });
}

// ---------------------------------------------------------------------------------------------
// Keyword expansion

namespace {

std::vector<PredicatePtr> textMembers(const TextSearchKind& t, const QStringList& keys) {
    std::vector<PredicatePtr> out;
    for (const auto& k : keys)
        if (auto p = t.predicate(k)) out.push_back(p);
    return out;
}
QStringList names(const std::vector<QVItemAttributeKey>& keys) {
    QStringList out;
    for (const auto& k : keys)
        out << k.key();
    return out;
}
PredicatePtr orOrNull(std::vector<PredicatePtr> members) {
    if (members.empty()) return nullptr;
    return Predicate::orPredicate(std::move(members));
}
void numericMembers(const TextSearchKind& t, const QStringList& keys, std::vector<PredicatePtr>& out) {
    auto kinds = t.asNumberSearchKind([](const QString& s) { return StringToDoubleNumberConverter(s); });
    if (!kinds || kinds->empty()) return;
    for (const auto& key : keys) {
        std::vector<PredicatePtr> ors;
        for (const auto& n : *kinds)
            if (auto p = n.predicate(key)) ors.push_back(p);
        out.push_back(Predicate::orPredicate(std::move(ors)));
    }
}

template <typename CardGroup, typename ReceiptRefs>
PredicatePtr expand(const TextSearchKind& t, const QStringList& content, const QStringList& document,
                    const QStringList& photo, const QStringList& card, const QStringList& receipt,
                    const QStringList& number, const QStringList& invoice, CardGroup&& cardRefs,
                    ReceiptRefs&& receiptRefs) {
    std::vector<PredicatePtr> groups;
    if (auto g = orOrNull(textMembers(t, content))) groups.push_back(g);
    if (auto g = orOrNull(textMembers(t, document))) groups.push_back(restricted(1, g));
    if (auto g = orOrNull(textMembers(t, photo))) groups.push_back(restricted(2, g));

    auto cardMembers = textMembers(t, card);
    cardRefs(cardMembers);
    if (auto g = orOrNull(std::move(cardMembers))) groups.push_back(restricted(3, g));

    auto receiptMembers = textMembers(t, receipt);
    numericMembers(t, number, receiptMembers);
    receiptRefs(receiptMembers);
    if (auto g = orOrNull(std::move(receiptMembers))) groups.push_back(restricted(4, g));

    if (auto g = orOrNull(textMembers(t, invoice)))
        groups.push_back(Predicate::andPredicate({invoiceRestriction(), g}));
    return orOrNull(std::move(groups));
}

} // namespace

PredicatePtr QP::toPredicateForSearchForKeyword(const QueryPredicate& c, const ObjectGetter& getter) {
    const auto* t = c.kindAs<TextSearchKind>();
    if (!t) return nullptr;
    auto cardRefs = [&](std::vector<PredicatePtr>& members) {
        if (!getter) return;
        RegionIDSearcher searcher;
        {
            QMutexLocker lock(&regionMutex);
            searcher = regionSearcher();
        }
        if (searcher) {
            try {
                if (auto ids = searcher(*t)) {
                    auto kind = RefObjectSearchKind::makeInTextSearchResults(
                        {QVEntityName::region, "optionID"}, TextSearchKind::makeInCollection(*ids));
                    QVariantList objects;
                    for (const auto& o : getter(kind))
                        if (o) objects << QVariant::fromValue(o);
                    members.push_back(Predicate::in("region", objects, NoOptions, Modifier::Any));
                }
            } catch (const std::exception& e) {
                std::cout << "[Error] region search: " << e.what() << std::endl;
            }
        }
        try {
            members.push_back(
                t->asRefObjectSearchKind({QVEntityName::region, "value"}).predicate("region", getter));
        } catch (const std::exception& e) {
            std::cout << "[Error] region search: " << e.what() << std::endl;
        }
    };
    auto receiptRefs = [&](std::vector<PredicatePtr>& members) {
        if (!getter) return;
        for (const auto& [rel, value] : KeywordKeys::receiptRefs()) {
            try {
                if (auto p = t->asRefObjectSearchKind(value).predicate(rel.key(), getter))
                    members.push_back(p);
            } catch (const std::exception&) {
            }
        }
    };
    return expand(*t, names(KeywordKeys::content()), names(KeywordKeys::document()),
                  names(KeywordKeys::photo()), names(KeywordKeys::card()), names(KeywordKeys::receipt()),
                  names(KeywordKeys::receiptNumber()), names(KeywordKeys::invoice()), cardRefs, receiptRefs);
}

PredicatePtr QP::toPredicateForClientForKeyword(const QueryPredicate& c, const ObjectIDGetter& resolver) {
    const auto* t = c.kindAs<TextSearchKind>();
    if (!t) return nullptr;
    auto refs = [&](const std::vector<std::pair<QString, QVItemAttributeKey>>& pairs) {
        return [&, pairs](std::vector<PredicatePtr>& members) {
            if (!resolver) return;
            for (const auto& [path, value] : pairs)
                if (auto p = t->asRefObjectSearchKind(value).predicateForClient(path, std::nullopt, resolver))
                    members.push_back(p);
        };
    };
    return expand(*t, KeywordKeys::contentForClient(), KeywordKeys::documentForClient(),
                  KeywordKeys::photoForClient(), KeywordKeys::cardForClient(),
                  KeywordKeys::receiptForClient(), KeywordKeys::receiptNumberForClient(),
                  KeywordKeys::invoiceForClient(), refs(KeywordKeys::cardRefsForClient()),
                  refs(KeywordKeys::receiptRefsForClient()));
}

// ---------------------------------------------------------------------------------------------
// Getters

QP::ObjectGetter QP::objectGetter(DataStackManager& manager) {
    DataStackManager* m = &manager;
    return [m](const RefObjectSearchKind& kind) -> std::vector<ObjectPtr> {
        ObjectContext& context = m->mainContext();
        std::vector<ObjectPtr> out;
        switch (kind.kind()) {
        case RefObjectSearchKind::equals:
        case RefObjectSearchKind::inCollection:
            for (const auto& p : kind.pairs())
                if (auto o = context.fetchExistingObject(p.first)) out.push_back(o);
            break;
        case RefObjectSearchKind::inTextSearchResults: {
            auto p = kind.textKind()->predicate(kind.attributeKey()->key());
            if (!p) break;
            FetchRequest r(kind.attributeKey()->entityName(), p);
            r.returnsDistinctResults = true;
            try {
                out = context.fetchObjects(r);
            } catch (const std::exception&) {
                out.clear();
            }
            break;
        }
        case RefObjectSearchKind::atLeastOneExists:
            break;
        }
        return out;
    };
}

QP::ObjectIDGetter QP::referenceResolver(const OptionCodeGetter& getter) {
    return [getter](const RefObjectSearchKind& kind) -> QStringList {
        QStringList out;
        switch (kind.kind()) {
        case RefObjectSearchKind::equals:
        case RefObjectSearchKind::inCollection:
            for (const auto& p : kind.pairs())
                out << p.first;
            break;
        case RefObjectSearchKind::inTextSearchResults: {
            auto optionKind = searchdomain::optionKind(kind.attributeKey()->entityName());
            if (!optionKind) break;
            auto p = kind.textKind()->predicate("value");
            if (!p || !getter) break;
            out = getter(*optionKind, p);
            break;
        }
        case RefObjectSearchKind::atLeastOneExists:
            break;
        }
        return out;
    };
}

namespace {
void collectCodes(const QList<QVariantMap>& infos, const PredicatePtr& p, QStringList& codes) {
    for (const auto& info : infos) {
        const QVariant children = info.value("children");
        if (children.metaType() == QMetaType::fromType<QVariantList>()) {
            QList<QVariantMap> maps;
            bool all = true;
            for (const auto& c : children.toList()) {
                if (c.metaType() != QMetaType::fromType<QVariantMap>()) {
                    all = false;
                    break;
                }
                maps << c.toMap();
            }
            if (all) collectCodes(maps, p, codes);
        }
        const QVariant code = info.value("code");
        if (p && p->evaluate(QVariant(info)) && code.metaType() == QMetaType::fromType<QString>())
            codes << code.toString();
    }
}
} // namespace

QP::OptionCodeGetter QP::objectIDGetter(const OptionInfosGetter& f) {
    return [f](searchdomain::OptionKind kind, const PredicatePtr& p) -> QStringList {
        if (!f) return {};
        auto infos = f(kind, p);
        if (!infos) return {};
        QStringList codes;
        collectCodes(*infos, p, codes);
        codes.removeDuplicates();
        std::sort(codes.begin(), codes.end());
        return codes;
    };
}

// ---------------------------------------------------------------------------------------------
// Entry points

PredicatePtr QP::predicateForSearch(DataStackManager* manager) const {
    DataStackManager* m = manager ? manager : DataStackManager::shared();
    ObjectGetter getter =
        m ? objectGetter(*m)
          : ObjectGetter([](const RefObjectSearchKind&) { return std::vector<ObjectPtr>{}; });
    return predicate([&](const QueryPredicate& c) { return toPredicateForSearch(c, getter); });
}

std::optional<std::vector<PredicatePtr>> QP::predicateArrayForSearch(DataStackManager* manager,
                                                                     const ContentIDsGetter& getter) const {
    QStringList ids;
    if (firstKeyword() && getter) ids = getter(*this);
    if (ids.isEmpty()) {
        if (auto p = predicateForSearch(manager)) return std::vector<PredicatePtr>{p};
        return std::nullopt;
    }
    DataStackManager* m = manager ? manager : DataStackManager::shared();
    ObjectGetter objects =
        m ? objectGetter(*m)
          : ObjectGetter([](const RefObjectSearchKind&) { return std::vector<ObjectPtr>{}; });
    std::vector<PredicatePtr> out;
    if (auto p = predicateForSearch(manager)) out.push_back(p);
    std::vector<QueryPredicate> base;
    for (const auto& c : predicates_)
        if (c.option != Option::keyword) base.push_back(c);
    // A limit below 1 would never advance; one id per chunk is the least that makes progress.
    const qint64 limit = std::max<qint64>(1, MaxLimits_ContentID);
    const qint64 n = ids.size();
    for (qint64 start = 0; start < n; start += limit) {
        QP chunk(base, std::nullopt, std::nullopt, std::nullopt, true, 0, 1);
        chunk.addContentID(ids.mid(start, std::min(limit, n - start)));
        auto list =
            chunk.allPredicates([&](const QueryPredicate& c) { return toPredicateForSearch(c, objects); });
        if (list.empty()) continue;
        list.insert(list.begin(), predicateNotIncludeSubItem());
        out.push_back(Predicate::andPredicate(std::move(list)));
    }
    return out;
}

PredicatePtr QP::predicateForClient(const OptionCodeGetter& getter) const {
    const ObjectIDGetter resolver = referenceResolver(getter);
    return predicate([&](const QueryPredicate& c) { return toPredicateForClient(c, resolver); });
}

QVariantList QP::filter(const QVariantList& values, const OptionCodeGetter& getter) const {
    auto p = predicateForClient(getter);
    if (!p) return values;
    QVariantList out;
    for (const auto& v : values)
        if (p->evaluate(v)) out << v;
    return out;
}

std::pair<QVariantList, QVariantList> QP::arrange(const QVariantList& values,
                                                  const OptionCodeGetter& getter) const {
    auto p = predicateForClient(getter);
    if (!p) return {values, {}};
    std::pair<QVariantList, QVariantList> out;
    for (const auto& v : values)
        (p->evaluate(v) ? out.first : out.second) << v;
    return out;
}

} // namespace qv::db
