#include "QVDBManager/StackSearches.h"

#include "qv/plist/QtPlist.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>

#include <set>
#include <unordered_set>

namespace qv::db {

using QP = QVContentQueryPredicate;
using SS = StackSearches;
using OS = OptionSearches;

// ---------------------------------------------------------------------------------------------
// Dictionaries

namespace {

QVariantMap storedAttributes(const ManagedObject& o) {
    QVariantMap m{{"objectId", o.stringObjectID()}};
    for (const auto* a : o.entity().allAttributes()) {
        const QVariant v = o.value(a->name);
        if (v.isValid() && !v.isNull()) m[a->name] = v;
    }
    return m;
}

QVariant plainValue(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<ObjectPtr>()) {
        auto o = v.value<ObjectPtr>();
        return o ? QVariant(o->stringObjectID()) : QVariant();
    }
    if (v.metaType() == QMetaType::fromType<QVariantList>()) {
        QVariantList out;
        for (const auto& e : v.toList())
            out << plainValue(e);
        return out;
    }
    return v;
}

// Attributes of the list that the object has and that hold a value; relationships as id texts.
void putKeys(QVariantMap& m, const ManagedObject& o, const std::vector<QVItemAttributeKey>& keys) {
    for (const auto& k : keys) {
        if (!o.entity().attribute(k.key()) && !o.entity().relationship(k.key())) continue;
        const QVariant v = plainValue(o.value(k.key()));
        if (v.isValid() && !v.isNull()) m[k.key()] = v;
    }
}

QVariantMap defaultContent(const QVContentMO& c, const QStringList& relations) {
    QVariantMap m = storedAttributes(c);
    for (const auto& r : relations) {
        const auto* rel = c.entity().relationship(r);
        if (!rel) continue;
        if (rel->toMany) {
            QVariantList ids;
            for (const auto& o : c.objects(r))
                ids << o->stringObjectID();
            m[r] = ids;
        } else if (auto o = c.object(r)) {
            m[r] = storedAttributes(*o);
        }
    }
    return m;
}

std::vector<QVItemAttributeKey> keysOf(QVEntityName e, std::initializer_list<const char*> names) {
    std::vector<QVItemAttributeKey> out;
    for (const char* n : names)
        out.emplace_back(e, QString::fromLatin1(n));
    return out;
}

UIDictionaries defaults() {
    UIDictionaries d;
    d.folder = storedAttributes;
    d.label = storedAttributes;
    d.option = storedAttributes;
    d.content = defaultContent;
    d.documentKeys = keysOf(QVEntityName::document, {"documentMemo", "documentDate"});
    d.photoKeys = keysOf(QVEntityName::photo, {"photoMemo", "photoDate", "latitude", "longitude"});
    d.cardKeys = searchdomain::KeywordKeys::card();
    d.cardKeys.emplace_back(QVEntityName::businessCard, "cardDate");
    d.receiptKeys =
        keysOf(QVEntityName::receipt, {"amount", "comments", "receiptDate", "tax", "vendor", "vendorKana",
                                       "category", "paymentMethod", "currencySign"});
    d.invoiceKeys = d.receiptKeys;
    d.invoiceKeys.emplace_back(QVEntityName::receipt, "reserveText44");
    return d;
}

QMutex dictionariesMutex;
std::optional<UIDictionaries>& installed() {
    static std::optional<UIDictionaries> d;
    return d;
}

std::optional<qint64>& chunkLimitSetting() {
    static std::optional<qint64> l;
    return l;
}

QVariantMap fetched(const QVariant& results) {
    return {{kFetchedResultsKey, results}};
}
QVariantMap failed(std::exception_ptr e) {
    return {{kErrorKey, errorValue(e)}};
}

} // namespace

UIDictionaries UIDictionaries::current() {
    QMutexLocker lock(&dictionariesMutex);
    if (installed()) return *installed();
    return defaults();
}
void UIDictionaries::install(UIDictionaries d) {
    QMutexLocker lock(&dictionariesMutex);
    installed() = std::move(d);
}
void UIDictionaries::reset() {
    QMutexLocker lock(&dictionariesMutex);
    installed().reset();
}

QVariant errorValue(const std::exception_ptr& error) {
    return QVariant::fromValue(QVSearchError{error});
}

std::optional<QVCoreDataError> errorFromValue(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QVSearchError>()) return std::nullopt;
    const auto e = value.value<QVSearchError>().error;
    if (!e) return std::nullopt;
    try {
        std::rethrow_exception(e);
    } catch (const QVCoreDataError& err) {
        return err;
    } catch (...) {
        return QVDB_WRAP(std::current_exception(), QStringLiteral("search"));
    }
}

// ---------------------------------------------------------------------------------------------
// Chunks

qint64 SS::chunkLimit() {
    QMutexLocker lock(&dictionariesMutex);
    return std::max<qint64>(1, chunkLimitSetting().value_or(20000));
}

void SS::setChunkLimit(std::optional<qint64> limit) {
    QMutexLocker lock(&dictionariesMutex);
    chunkLimitSetting() = limit;
}

QByteArray SS::encodeChunk(const QVariantList& dictionaries) {
    bool ok = false;
    QByteArray data = qv::plist::toPlistData(dictionaries, qv::plist::Format::Binary, &ok);
    return ok ? data : QByteArray();
}

QVariantList SS::decodeChunk(const QByteArray& data) {
    return qv::plist::fromPlistData(data).toList();
}

namespace {
template <typename Convert>
SS::Chunks splitContents(const SS::ContentList& contents, const Convert& convert, const SS::Cancel& cancel) {
    SS::Chunks result;
    const qint64 n = qint64(contents.size());
    if (n < 1) return result;
    const qint64 limit = SS::chunkLimit();
    auto cancelled = [&] { return cancel && cancel(); };
    for (qint64 start = 0;;) {
        if (cancelled()) return result;
        const qint64 end = std::min(n, start + limit);
        QVariantList array;
        for (qint64 i = start; i < end; ++i) {
            if (cancelled()) break;
            array << QVariant(convert(*contents[size_t(i)]));
        }
        const QByteArray data = SS::encodeChunk(array);
        if (cancelled()) return result;
        result << QVariantMap{{kFetchedResultsKey, data}};
        if (start + limit >= n) return result;
        start = end;
    }
}
} // namespace

const QStringList& SS::defaultRelationshipKeyPaths() {
    static const QStringList p = {"contentFolder", "labels", "scanInfo", "documents"};
    return p;
}

// ---------------------------------------------------------------------------------------------
// Predicate pair

SS::ContentList SS::searchContents(DataStackManager& m, const PredicatePtr& predicate,
                                   const std::optional<QStringList>& paths) {
    return ContextSearches::searchContents(m.mainContext(), predicate,
                                           paths ? *paths : defaultRelationshipKeyPaths(), std::nullopt);
}

SS::Chunks SS::asDictionaryForUI(const ContentList& contents, const std::optional<QStringList>& paths,
                                 const Cancel& cancel) {
    const UIDictionaries d = UIDictionaries::current();
    const QStringList relations = paths ? *paths : defaultRelationshipKeyPaths();
    return splitContents(
        contents, [&](const QVContentMO& c) { return d.content(c, relations); }, cancel);
}

void SS::searchContents(DataStackManager& m, const PredicatePtr& predicate,
                        const std::optional<QStringList>& paths, const Cancel& cancel,
                        const std::function<void(const QVariantMap&)>& completion) {
    QVariantMap result;
    m.syncSearchForUI([&](ObjectContext&) {
        ContentList contents;
        try {
            contents = searchContents(m, predicate, paths);
        } catch (...) {
            result = failed(std::current_exception());
            return;
        }
        result = fetched(QVariant::fromValue(asDictionaryForUI(contents, paths, cancel)));
    });
    if (completion) completion(result);
}

// ---------------------------------------------------------------------------------------------
// Query search

namespace {

// The five tax amounts of a receipt, kept as a JSON array in reserveText46.
QVariantMap taxesOf(const ManagedObject& receipt) {
    static const char* names[] = {"gst", "pst", "hst", "qst", "othertax"};
    QVariantMap m;
    const QJsonArray a = QJsonDocument::fromJson(receipt.stringValue("reserveText46").toUtf8()).array();
    for (int i = 0; i < 5; ++i)
        m[names[i]] = i < a.size() ? a[i].toDouble() : 0.0;
    return m;
}

bool isNumberText(const QString& t) {
    return StringToDoubleNumberConverter(t).has_value();
}

} // namespace

SS::ContentList SS::searchContents(DataStackManager& m, const QP& query, const QP::ContentIDsGetter& getter,
                                   const Cancel& cancel) {
    auto cancelled = [&] { return cancel && cancel(); };
    const auto predicates = query.predicateArrayForSearch(&m, getter);
    QStringList relations;
    if (query.KeysOfRelationToFetch)
        for (auto it = query.KeysOfRelationToFetch->cbegin(); it != query.KeysOfRelationToFetch->cend(); ++it)
            relations << it.key().key();

    ContentList found;
    std::unordered_set<const QVContentMO*> seen;
    auto addFound = [&](const std::shared_ptr<QVContentMO>& c) {
        if (c && seen.insert(c.get()).second) found.push_back(c);
    };
    if (predicates)
        for (const auto& p : *predicates) {
            if (cancelled()) continue;
            for (const auto& c : ContextSearches::searchContents(
                     m.mainContext(), p,
                     relations.isEmpty() ? std::nullopt : std::optional<QStringList>(relations),
                     std::nullopt))
                addFound(c);
        }

    // Receipts whose tax amounts equal every numeric keyword.
    std::vector<double> numbers;
    for (const auto& k : query.allKeywords())
        if (auto n = StringToDoubleNumberConverter(k)) numbers.push_back(n->toDouble());
    if (!numbers.empty()) {
        std::vector<PredicatePtr> taxAnd;
        for (double n : numbers) {
            std::vector<PredicatePtr> ors;
            for (const auto& k : searchdomain::KeywordKeys::receiptTaxes())
                ors.push_back(Predicate::equal(k.key(), n));
            taxAnd.push_back(Predicate::orPredicate(std::move(ors)));
        }
        const PredicatePtr tax = Predicate::andPredicate(std::move(taxAnd));

        std::vector<QP::QueryPredicate> others;
        for (const auto& c : query.queryPredicates())
            if (c.option != QP::QueryOption::keyword) others.push_back(c);
        PredicatePtr other;
        if (!others.empty()) {
            try {
                other =
                    QP(others, std::nullopt, std::nullopt, std::nullopt, true, 0, 1).predicateForSearch(&m);
            } catch (const std::exception&) {
                other = nullptr;
            }
        }

        std::vector<PredicatePtr> keywordConditions;
        std::vector<QVItemAttributeKey> textKeys = searchdomain::KeywordKeys::content();
        for (const auto& k : searchdomain::KeywordKeys::receipt())
            textKeys.push_back(k);
        for (const auto& c : query.queryPredicates()) {
            if (c.option != QP::QueryOption::keyword) continue;
            const auto* t = c.kindAs<TextSearchKind>();
            if (!t || isNumberText(t->text())) continue;
            std::vector<PredicatePtr> members;
            for (const auto& k : textKeys)
                if (auto p = t->predicate(k.key())) members.push_back(p);
            if (auto kinds =
                    t->asNumberSearchKind([](const QString& s) { return StringToDoubleNumberConverter(s); }))
                for (const auto& n : *kinds)
                    for (const auto& k : searchdomain::KeywordKeys::receiptNumber())
                        if (auto p = n.predicate(k.key())) members.push_back(p);
            if (!members.empty()) keywordConditions.push_back(Predicate::orPredicate(std::move(members)));
        }
        std::vector<PredicatePtr> rest;
        if (other) rest.push_back(other);
        for (const auto& k : keywordConditions)
            rest.push_back(k);
        const PredicatePtr restPredicate = Predicate::andPredicate(std::move(rest));

        try {
            FetchRequest r(QVEntityName::content, Predicate::equal("docType", 4));
            r.includesSubentities = true;
            r.returnsObjectsAsFaults = false;
            for (const auto& o : m.mainContext().fetchObjects<QVContentMO>(r))
                if (tax->evaluate(QVariant(taxesOf(*o))) &&
                    restPredicate->evaluate(QVariant::fromValue<ObjectPtr>(o)))
                    addFound(o);
        } catch (const std::exception&) {
        }
    }

    if (cancelled()) return {};
    if (auto descriptors = query.sortDescriptors()) {
        const auto effective = QP::effective(*descriptors);
        QVariantList objects;
        for (const auto& c : found)
            objects << QVariant::fromValue<ObjectPtr>(c);
        sortInMemory(objects, effective);
        ContentList sorted;
        for (const auto& v : objects)
            sorted.push_back(std::dynamic_pointer_cast<QVContentMO>(v.value<ObjectPtr>()));
        return sorted;
    }
    return found;
}

QVariantMap SS::contentDictionary(const QVContentMO& c, const QP& query) {
    const UIDictionaries d = UIDictionaries::current();
    QVariantMap m{{"objectId", c.stringObjectID()}};
    if (query.keysToFetch) putKeys(m, c, *query.keysToFetch);
    if (query.KeysOfRelationToFetch)
        for (auto it = query.KeysOfRelationToFetch->cbegin(); it != query.KeysOfRelationToFetch->cend();
             ++it) {
            const auto* rel = c.entity().relationship(it.key().key());
            if (!rel) continue;
            if (rel->toMany) {
                QVariantList list;
                for (const auto& o : c.objects(it.key().key())) {
                    QVariantMap sub{{"objectId", o->stringObjectID()}};
                    putKeys(sub, *o, it.value());
                    list << sub;
                }
                m[it.key().key()] = list;
            } else if (auto o = c.object(it.key().key())) {
                QVariantMap sub{{"objectId", o->stringObjectID()}};
                putKeys(sub, *o, it.value());
                m[it.key().key()] = sub;
            }
        }
    if (!query.includesInfoOfSubEntity) return m;
    const qint64 type = c.docType();
    const std::vector<QVItemAttributeKey>* keys = nullptr;
    QString name;
    if (dynamic_cast<const QVDocumentMO*>(&c)) {
        keys = &d.documentKeys;
        name = "documentInfo";
    } else if (dynamic_cast<const QVPhotoMO*>(&c)) {
        keys = &d.photoKeys;
        name = "photoInfo";
    } else if (dynamic_cast<const QVBusinessCardMO*>(&c)) {
        keys = &d.cardKeys;
        name = "businessCardInfo";
    } else if (dynamic_cast<const QVReceiptMO*>(&c)) {
        keys = c.integerValue("reserveInteger0") == 1 ? &d.invoiceKeys : &d.receiptKeys;
        name = "receiptInfo";
    } else {
        return {};
    }
    (void)type;
    QVariantMap sub;
    putKeys(sub, c, *keys);
    m[name] = sub;
    return m;
}

SS::Chunks SS::searchContentsForUI(DataStackManager& m, const QP& query, const QP::ContentIDsGetter& getter,
                                   const Cancel& cancel) {
    return m.syncSearchForUI([&](ObjectContext&) -> Chunks {
        const ContentList contents = searchContents(m, query, getter, cancel);
        if (cancel && cancel()) return {};
        return splitContents(
            contents, [&](const QVContentMO& c) { return contentDictionary(c, query); }, cancel);
    });
}

// ---------------------------------------------------------------------------------------------
// Folders and labels

QVariantMap SS::folderTree(QVFolderMO& folder) {
    const UIDictionaries d = UIDictionaries::current();
    auto r = enumerateTreeNode<QVFolderMO>(
        folder, [](QVFolderMO& f) { return f.subFolders(); },
        [](QVFolderMO& f) { return !f.boolValue("isExpanded"); },
        [&](QVFolderMO& f) -> std::optional<QVariantMap> { return d.folder(f); },
        [](const std::optional<QVariantMap>& self,
           const std::vector<QVariantMap>& subs) -> std::optional<QVariantMap> {
            QVariantMap m = self.value_or(QVariantMap());
            QVariantList list;
            for (const auto& s : subs)
                list << s;
            m["subFolders"] = list;
            return m;
        });
    return r.value_or(QVariantMap());
}

QVariantMap SS::searchAllRootFolders(DataStackManager& m, bool expanded) {
    return m.syncSearchForUI([&](ObjectContext& c) -> QVariantMap {
        try {
            const UIDictionaries d = UIDictionaries::current();
            QVariantList out;
            for (const auto& f : ContextSearches::searchAllRootFolders(c))
                out << (expanded ? folderTree(*f) : d.folder(*f));
            return fetched(out);
        } catch (...) {
            return failed(std::current_exception());
        }
    });
}

QVariantMap SS::searchAllTopLevelItems(DataStackManager& m, bool expanded) {
    return m.syncSearchForUI([&](ObjectContext& c) -> QVariantMap {
        try {
            const UIDictionaries d = UIDictionaries::current();
            QVariantList out;
            for (const auto& f : ContextSearches::searchAllTopLevelFolderItems(c)) {
                if (std::dynamic_pointer_cast<QVFolderAliasMO>(f) || !expanded)
                    out << d.folder(*f);
                else
                    out << folderTree(*f);
            }
            return fetched(out);
        } catch (...) {
            return failed(std::current_exception());
        }
    });
}

QVariantMap SS::searchSubFolders(DataStackManager& m, const ObjectID& id) {
    return m.syncSearchForUI([&](ObjectContext& c) -> QVariantMap {
        try {
            const UIDictionaries d = UIDictionaries::current();
            QVariantList out;
            for (const auto& f : ContextSearches::searchSubFolders(c, id))
                out << d.folder(*f);
            return fetched(out);
        } catch (...) {
            return failed(std::current_exception());
        }
    });
}

QVariantMap SS::searchAllLabels(DataStackManager& m) {
    try {
        QVariantList out;
        for (const auto& l : OS::searchAllLabel(m))
            out << l;
        return fetched(out);
    } catch (...) {
        return failed(std::current_exception());
    }
}

// ---------------------------------------------------------------------------------------------
// Option searches

OS::OptionList OS::searchAllStored(DataStackManager& m, QVEntityName entity) {
    return m.syncSearchForUI([&](ObjectContext& c) {
        const UIDictionaries d = UIDictionaries::current();
        OptionList out;
        for (const auto& o : ContextSearches::searchOptions(c, entity, PredicatePtr()))
            out << d.option(*o);
        return out;
    });
}

OS::OptionList OS::searchAllCategory(DataStackManager& m) {
    return m.syncSearchForUI([&](ObjectContext& c) {
        const UIDictionaries d = UIDictionaries::current();
        const auto top =
            ContextSearches::searchOptions(c, QVEntityName::category, Predicate::isNull("parent"));
        std::vector<ObjectPtr> defaults;
        for (const auto& o : top) {
            const QVariant v = o->value("value");
            if (o->integerValue("code") == 0 && !v.isNull() && v.toString().isEmpty()) defaults.push_back(o);
        }
        if (defaults.size() != 1)
            throw QVDB_ERROR(ErrorKind::makeManagedObjectNotExist(QStringLiteral("Default Category Value")),
                             QStringLiteral("_searchAllCategory()"));
        const QVariantMap defaultDictionary = d.option(*defaults[0]);
        OptionList out;
        for (const auto& o : top) {
            QVariantMap m = d.option(*o);
            QVariantList children{defaultDictionary};
            for (const auto& child : o->objects("children"))
                children << d.option(*child);
            m["children"] = children;
            out << m;
        }
        return out;
    });
}

OS::OptionList OS::searchAllLabel(DataStackManager& m) {
    return m.syncSearchForUI([&](ObjectContext& c) {
        const UIDictionaries d = UIDictionaries::current();
        OptionList out;
        for (const auto& l : ContextSearches::searchAllLabels(c))
            out << d.label(*l);
        return out;
    });
}

OS::OptionList OS::searchAllIndexVendors(DataStackManager& m) {
    return m.syncSearchForUI([&](ObjectContext& c) { return ContextSearches::searchAllIndexVendors(c); });
}
OS::OptionList OS::searchAllCompany(DataStackManager& m) {
    return ContextSearches::searchAllCompany(m.mainContext());
}
OS::OptionList OS::searchAllFullName(DataStackManager& m) {
    return ContextSearches::searchAllFullName(m.mainContext());
}
OS::OptionList OS::searchImportHistoryOptions(DataStackManager& m) {
    return m.syncSearchForUI([&](ObjectContext& c) {
        return ContextSearches::searchImportHistoryOptions(c, QString(), std::numeric_limits<qint64>::max());
    });
}

OS::OptionList OS::searchAllHistoryOptions(DataStackManager& m) {
    return m.syncSearchForUI([&](ObjectContext& c) {
        OptionList out;
        for (const auto& period : DateSearchKind::history()) {
            FetchRequest r(QVEntityName::content, QP::queryByHistory(period).predicateForSearch(&m));
            const qint64 count = c.fetchCount(r);
            out << QVariantMap{{"code", period.code()},   {"value", period.description()},
                               {"isHidden", false},       {"isPreset", false},
                               {"referenceCount", count}, {"referenceCountInTrash", 0}};
        }
        return out;
    });
}

OS::OptionList OS::searchAllDocumentType(DataStackManager& m) {
    return m.syncSearchForUI([&](ObjectContext& c) {
        using searchdomain::DocType;
        const auto counts = ContextSearches::countGroupByDocType(c);
        const auto status = ContextSearches::countGroupByReceiptStatus(c);
        struct Row {
            DocType type;
            const char* value;
        };
        const Row rows[] = {{DocType::document, "document"},
                            {DocType::photo, "photo"},
                            {DocType::bussinessCard, "bussiness card"},
                            {DocType::receipt, "receipt"}};
        OptionList out;
        for (const auto& r : rows) {
            auto it = counts.find(r.type);
            const qint64 n = it == counts.end() ? 0 : it->second;
            QVariantMap e{{"code", qint64(r.type)},
                          {"value", r.value},
                          {"referenceCount", n},
                          {"isHidden", n == 0},
                          {"referenceCountInTrash", 0}};
            if (r.type == DocType::receipt) {
                auto inv = status.find(searchdomain::DocTypeStatus::invoice);
                e["invoicereferenceCount"] = inv == status.end() ? 0 : inv->second;
            }
            out << e;
        }
        return out;
    });
}

OS::OptionList OS::searchVendor(DataStackManager& m, const QString& begins, qint64 limit) {
    return m.syncSearchForUI([&](ObjectContext& c) {
        const UIDictionaries d = UIDictionaries::current();
        OptionList out;
        for (const auto& o : ContextSearches::searchOptions(c, QVEntityName::vendor, begins, limit,
                                                            ContextSearches::defaultOptionSort()))
            out << d.option(*o);
        return out;
    });
}

namespace {
QVariantList asList(const OS::OptionList& l) {
    QVariantList out;
    for (const auto& m : l)
        out << m;
    return out;
}
} // namespace

QVariantMap OS::searchOptions(DataStackManager& m, const QStringList& kinds) {
    return m.syncSearchForUI([&](ObjectContext&) -> QVariantMap {
        QVariantMap results;
        for (const auto& name : kinds) {
            auto kind = searchdomain::optionKindFromRawValue(name);
            if (!kind || *kind == OptionKind::title) continue;
            try {
                OptionList list;
                switch (*kind) {
                case OptionKind::cardNumber:
                case OptionKind::cardType:
                case OptionKind::currencySign:
                case OptionKind::paymentMethod:
                case OptionKind::vendor:
                case OptionKind::taxCategory:
                case OptionKind::taxType:
                case OptionKind::region:
                    list = searchAllStored(m, *searchdomain::entityName(*kind));
                    break;
                case OptionKind::category:
                    list = searchAllCategory(m);
                    break;
                case OptionKind::indexVendors:
                    list = searchAllIndexVendors(m);
                    break;
                case OptionKind::company:
                    list = searchAllCompany(m);
                    break;
                case OptionKind::fullName:
                    list = searchAllFullName(m);
                    break;
                case OptionKind::history:
                    list = searchAllHistoryOptions(m);
                    break;
                case OptionKind::docType:
                    list = searchAllDocumentType(m);
                    break;
                case OptionKind::label:
                    list = searchAllLabel(m);
                    break;
                case OptionKind::importHistory:
                    list = searchImportHistoryOptions(m);
                    break;
                case OptionKind::title:
                    continue;
                }
                results[name] = asList(list);
            } catch (...) {
                return failed(std::current_exception());
            }
        }
        return fetched(results);
    });
}

QVariantMap OS::searchCandidates(DataStackManager& m, const QStringList& kinds, const QString& key,
                                 qint64 limit) {
    return m.syncSearchForUI([&](ObjectContext& c) -> QVariantMap {
        QVariantMap results;
        for (const auto& name : kinds) {
            auto kind = searchdomain::optionKindFromRawValue(name);
            if (!kind) continue;
            try {
                OptionList list;
                switch (*kind) {
                case OptionKind::vendor:
                    list = searchVendor(m, key, limit);
                    break;
                case OptionKind::fullName:
                    list = ContextSearches::searchFullName(c, key, limit);
                    break;
                case OptionKind::title:
                    list = ContextSearches::searchTitle(c, key, limit);
                    break;
                case OptionKind::importHistory:
                    list = ContextSearches::searchImportHistoryOptions(c, key, limit);
                    break;
                default:
                    continue;
                }
                results[name] = asList(list);
            } catch (...) {
                return failed(std::current_exception());
            }
        }
        return fetched(results);
    });
}

} // namespace qv::db
