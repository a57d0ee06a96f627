/*
 * Runs the searches behind the UI and turns the found records into plain dictionaries. Content
 * searches fetch objects, then convert them on the calling thread and pack them into binary plist
 * chunks, which bounds how many dictionaries are held at once. Folder, label and option searches
 * build their lists directly. Most work runs inside syncSearchForUI of the DataStackManager, and
 * some of these calls nest, so it has to accept being entered again from its own block. Replies in
 * map form carry either the fetched results or an error value, while cancellation is polled
 * through an optional callback and reported as fewer or no results.
 */
#include "QVDBManager/StackSearches.h"

#include "qv/plist/QtPlist.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DictionaryForm.h"
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <unordered_set>

namespace qv::db {

using QP = QVContentQueryPredicate;
using SS = StackSearches;
using OS = OptionSearches;

namespace {

// Guards the chunk limit, which callers may set while a search on another thread reads it. Take it
// before touching chunkLimitSetting().
std::mutex settingsMutex;
// Hands out a reference to a function-local static, so the lock must be held for as long as the
// reference is used, not just for the call.
std::optional<qint64>& chunkLimitSetting() {
    static std::optional<qint64> l;
    return l;
}

// A reply has a single entry, under this key or under the error key, so a reader can tell success
// from failure by which key is present.
QVariantMap fetched(const QVariant& results) {
    return {{kFetchedResultsKey, results}};
}
QVariantMap failed(std::exception_ptr e) {
    return {{kErrorKey, errorValue(e)}};
}

} // namespace

// Wraps whatever exception was caught into the database's own error type and flattens it to a
// dictionary, so that it can travel inside a reply map. errorFromValue reads it back.
QVariant errorValue(const std::exception_ptr& error) {
    return QVDB_WRAP(error, QStringLiteral("search")).dictionaryForm();
}

// Only a value holding a QVariantMap is tried as an error; every other type gives nullopt before
// any parsing.
std::optional<QVCoreDataError> errorFromValue(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return QVCoreDataError::fromDictionaryForm(value.toMap());
}

// ---------------------------------------------------------------------------------------------
// Chunks

qint64 SS::chunkLimit() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    // The lower bound of 1 matters to splitContents, whose loop advances by this number and would
    // never end with 0. Unset gives 20000, and a setting of 0 or -5 gives 1.
    return std::max<qint64>(1, chunkLimitSetting().value_or(20000));
}

// Passing nullopt goes back to the default. splitContents reads the limit once at its start, so a
// change affects later searches and not one already being split.
void SS::setChunkLimit(std::optional<qint64> limit) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    chunkLimitSetting() = limit;
}

// A failed encoding is returned as an empty byte array instead of an exception, and splitContents
// stores that result as it comes. It uses no shared state of this class, which lets it run on
// worker threads.
QByteArray SS::encodeChunk(const QVariantList& dictionaries) {
    bool ok = false;
    QByteArray data = qv::plist::toPlistData(dictionaries, qv::plist::Format::Binary, &ok);
    return ok ? data : QByteArray();
}

// Reverses encodeChunk for a single chunk. A root value that cannot be read as a list gives an
// empty list.
QVariantList SS::decodeChunk(const QByteArray& data) {
    return qv::plist::fromPlistData(data).toList();
}

namespace {
// The records are converted on the calling thread (they are read from its context), chunk by chunk;
// each converted chunk is encoded on a thread of its own while the next is converted, at most two
// at a time, so that a large result is not converted and encoded one after the other and no more
// than three chunks of dictionaries are held at once.
template <typename Convert>
SS::Chunks splitContents(const SS::ContentList& contents, const Convert& convert, const SS::Cancel& cancel) {
    SS::Chunks result;
    const qint64 n = qint64(contents.size());
    // No contents means no chunks at all, not one chunk holding an empty list.
    if (n < 1) return result;
    const qint64 limit = SS::chunkLimit();
    auto cancelled = [&] { return cancel && cancel(); };
    std::deque<std::future<QByteArray>> encoding;
    // Waits for the oldest encoding and appends it. Taking from the front keeps the chunks in the
    // order of the contents even when a later one finishes first. An exception thrown in the
    // encoding task is rethrown here by get(), on the calling thread.
    const auto takeOldest = [&] {
        result << QVariantMap{{kFetchedResultsKey, encoding.front().get()}};
        encoding.pop_front();
    };
    // A cancel keeps the chunks made before it, as they are encoded.
    const auto finished = [&] {
        while (!encoding.empty())
            takeOldest();
        return result;
    };
    // With 50000 contents and a limit of 20000 the ranges are 0 to 19999, 20000 to 39999 and 40000
    // to 49999. The third is converted while the first two may still be encoding; the first is
    // then collected before the third is queued, and finished() collects the rest.
    for (qint64 start = 0; start < n; start += limit) {
        if (cancelled()) return finished();
        const qint64 end = std::min(n, start + limit);
        QVariantList array;
        array.reserve(end - start);
        for (qint64 i = start; i < end; ++i) {
            // A cancelled search ends here: the chunk it was making is never encoded.
            if (cancelled()) return finished();
            array << QVariant(convert(*contents[size_t(i)]));
        }
        // Once a chunk has been queued, the deque is never empty at this point again, because one
        // is taken only when two are waiting. The branch is therefore reached when the whole
        // result fits in one chunk, and it saves starting a thread for it.
        if (end == n && encoding.empty()) {
            // The only or last chunk with nothing else to wait for is encoded here.
            const QByteArray data = SS::encodeChunk(array);
            if (cancelled()) return finished();
            result << QVariantMap{{kFetchedResultsKey, data}};
            return result;
        }
        // Blocks until the oldest chunk is encoded, which is what holds the number of running
        // encodings to two. Queueing first and waiting afterwards would let a third run.
        if (encoding.size() == 2) takeOldest();
        // The task owns its dictionaries, since the array is moved into the closure and nothing
        // refers back to this stack frame. If a later conversion throws, destroying the futures
        // still waits for the running tasks, as std::async futures do.
        encoding.push_back(
            std::async(std::launch::async, [chunk = std::move(array)] { return SS::encodeChunk(chunk); }));
    }
    return finished();
}
} // namespace

// Stands in when a caller names no relationships of its own, both for predicate searches and for
// queries.
const QStringList& SS::defaultRelationshipKeyPaths() {
    static const QStringList p = {"contentFolder", "labels", "scanInfo", "documents"};
    return p;
}

// ---------------------------------------------------------------------------------------------
// Predicate pair

SS::ContentList SS::searchContents(DataStackManager& m, const PredicatePtr& predicate,
                                   const std::optional<QStringList>& paths) {
    // Only an unset list is replaced by the defaults; an empty list is passed on as empty.
    return ContextSearches::searchContents(m.mainContext(), predicate,
                                           paths ? *paths : defaultRelationshipKeyPaths(), std::nullopt);
}

// Unlike the search, this passes an unset path list on unchanged and does not put the default
// relationships in its place.
SS::Chunks SS::asDictionaryForUI(const ContentList& contents, const std::optional<QStringList>& paths,
                                 const Cancel& cancel) {
    return splitContents(
        contents, [&](const QVContentMO& c) { return DictionaryForm::asDictionaryForUI(c, paths); }, cancel);
}

// Delivers one reply through the completion, which may be empty. A failed search gives an error
// reply, whereas a cancel gives a normal reply with the chunks made so far.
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
    // The result is filled by reference inside the block, so this depends on the block having run
    // before syncSearchForUI returns. The completion is called after that call, not from within
    // it.
    if (completion) completion(result);
}

// ---------------------------------------------------------------------------------------------
// Query search

namespace {

// The five tax amounts of a receipt, by their keys.
QVariantMap taxesOf(const ManagedObject& receipt) {
    // The map is evaluated in place of the receipt by the tax predicate in searchContents. Both
    // take their keys from receiptTaxes(), so the names match; a key without a tax index is left
    // out.
    QVariantMap m;
    for (const auto& k : searchdomain::KeywordKeys::receiptTaxes())
        if (auto i = ReceiptTaxes::taxIndex(k.key())) m[k.key()] = ReceiptTaxes::amount(receipt, *i);
    return m;
}

// Uses the same converter that collects the numeric keywords, so a keyword counts as a number in
// both places or in neither.
bool isNumberText(const QString& t) {
    return StringToDoubleNumberConverter(t).has_value();
}

} // namespace

// Works in three steps: one fetch for each predicate of the query, a separate pass over receipts
// when there are numeric keywords, then a sort of the joined list. A record found by several steps
// is kept once.
SS::ContentList SS::searchContents(DataStackManager& m, const QP& query, const QP::ContentIDsGetter& getter,
                                   const Cancel& cancel) {
    auto cancelled = [&] { return cancel && cancel(); };
    const auto predicates = query.predicateArrayForSearch(&m, getter);
    // Relations named by the query win outright. Otherwise the defaults are filtered by
    // keysToFetch: if that holds labels but none of the other three, only labels is read, and if
    // it is unset all four are.
    QStringList relations;
    if (query.KeysOfRelationToFetch)
        for (auto it = query.KeysOfRelationToFetch->cbegin(); it != query.KeysOfRelationToFetch->cend(); ++it)
            relations << it.key().key();
    // Without relations of its own the query's records read the standard relationships among the keys
    // they fetch: their members are read for all the found contents at once, not content by content.
    if (relations.isEmpty())
        for (const QString& r : defaultRelationshipKeyPaths())
            if (!query.keysToFetch || std::any_of(query.keysToFetch->cbegin(), query.keysToFetch->cend(),
                                                  [&](const QVItemAttributeKey& k) { return k.key() == r; }))
                relations << r;

    ContentList found;
    // Duplicates are recognised by object address, so this works as long as the context hands out
    // the same object for the same record. The raw pointers stay valid because found shares
    // ownership of each object.
    std::unordered_set<const QVContentMO*> seen;
    // Null pointers are dropped here because the later conversion dereferences every entry without
    // checking.
    auto addFound = [&](const std::shared_ptr<QVContentMO>& c) {
        if (c && seen.insert(c.get()).second) found.push_back(c);
    };
    if (predicates)
        for (const auto& p : *predicates) {
            // After a cancel the remaining predicates are passed over without a fetch; the empty
            // result is returned at the check before sorting.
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
        // Each number must equal at least one tax amount. For the keywords 120 and 30 this becomes
        // (some tax is 120) and (some tax is 30), so a receipt with amounts 120 and 30 matches and
        // one with only 120 does not.
        std::vector<PredicatePtr> taxAnd;
        for (double n : numbers) {
            std::vector<PredicatePtr> ors;
            for (const auto& k : searchdomain::KeywordKeys::receiptTaxes())
                ors.push_back(Predicate::equal(k.key(), n));
            taxAnd.push_back(Predicate::orPredicate(std::move(ors)));
        }
        const PredicatePtr tax = Predicate::andPredicate(std::move(taxAnd));

        // The conditions that are not keywords still have to hold for a receipt found by its
        // taxes, so they are put into a query of their own and turned into one predicate. If that
        // throws a std::exception, other stays null and adds no condition.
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

        // Each text keyword becomes one group of alternatives over the content and receipt keys,
        // and all groups must hold. For the keywords cafe and 120 only cafe gets a group, since
        // 120 is already covered by the tax condition. A keyword that yields no predicate adds no
        // group.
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
            // A text that is not a plain number may still describe a number search, in which case
            // the receipt number keys join the same group as further alternatives.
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
        // With nothing but numeric keywords rest is empty, so the receipts are found only if an
        // empty AND evaluates to true.
        const PredicatePtr restPredicate = Predicate::andPredicate(std::move(rest));

        try {
            // The fetch narrows by docType alone. The amounts come from ReceiptTaxes::amount, so
            // they are compared in memory on the map from taxesOf, and the remaining conditions
            // are evaluated only for receipts that pass. A std::exception ends this pass without
            // an error and keeps what was found up to then.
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

    // A cancelled search returns nothing instead of a partial list, which could otherwise be taken
    // for the full result.
    if (cancelled()) return {};
    // The list is joined from several fetches, so its order has to be made here. Without
    // descriptors it stays in the order of discovery: predicate by predicate, then the receipts
    // added by the tax pass.
    if (auto descriptors = query.sortDescriptors()) {
        const auto effective = QP::effective(*descriptors);
        QVariantList objects;
        for (const auto& c : found)
            objects << QVariant::fromValue<ObjectPtr>(c);
        // The sort works on variants, so the contents are boxed as ObjectPtr and cast back
        // afterwards. The cast succeeds because each boxed object came from a QVContentMO.
        sortInMemory(objects, effective);
        ContentList sorted;
        for (const auto& v : objects)
            sorted.push_back(std::dynamic_pointer_cast<QVContentMO>(v.value<ObjectPtr>()));
        return sorted;
    }
    return found;
}

// Builds the dictionary for one content as the query asks: its relation details by key name, and a
// key list chosen by entity through the callback below.
QVariantMap SS::contentDictionary(const QVContentMO& c, const QP& query) {
    RelationDetails details;
    if (query.KeysOfRelationToFetch)
        for (auto it = query.KeysOfRelationToFetch->cbegin(); it != query.KeysOfRelationToFetch->cend(); ++it)
            details[it.key().key()] = it.value();
    const bool sub = query.includesInfoOfSubEntity;
    // Decides which key list a receipt gets: 1 selects the invoice keys, any other value the
    // receipt keys.
    const bool invoice = c.integerValue("reserveInteger0") == 1;
    // Only the content's own keys come from the query. The four sub-entities get their fixed UI
    // lists when includesInfoOfSubEntity is set, and nullopt otherwise, as do all other entities.
    auto keys = [&](QVEntityName e) -> std::optional<KeyList> {
        switch (e) {
        case QVEntityName::content:
            return query.keysToFetch;
        case QVEntityName::document:
            return sub ? std::optional<KeyList>(ItemKey::documentKeysForUI()) : std::nullopt;
        case QVEntityName::photo:
            return sub ? std::optional<KeyList>(ItemKey::photoKeysForUI()) : std::nullopt;
        case QVEntityName::businessCard:
            return sub ? std::optional<KeyList>(ItemKey::cardKeysForUI()) : std::nullopt;
        case QVEntityName::receipt:
            if (!sub) return std::nullopt;
            return invoice ? ItemKey::invoiceKeysForUI() : ItemKey::receiptKeysForUI();
        default:
            return std::nullopt;
        }
    };
    return DictionaryForm::asDictionaryForUI(c, true, &details, keys);
}

// Search and conversion share one syncSearchForUI block, so the records are read in the same block
// that fetched them. A cancel during the search gives no chunks, while one during conversion keeps
// the chunks already made. Exceptions are not turned into a reply here.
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
    // The callbacks supply the children, the test for a folder that is not expanded, the folder's
    // own dictionary, and the step that joins it with the dictionaries of its children.
    auto r = enumerateTreeNode<QVFolderMO>(
        folder, [](QVFolderMO& f) { return f.subFolders(); },
        [](QVFolderMO& f) { return !f.boolValue("isExpanded"); },
        [](QVFolderMO& f) -> std::optional<QVariantMap> { return DictionaryForm::asDictionaryForUI(f); },
        [](const std::optional<QVariantMap>& self,
           const std::vector<QVariantMap>& subs) -> std::optional<QVariantMap> {
            QVariantMap m = self.value_or(QVariantMap());
            QVariantList list;
            for (const auto& s : subs)
                list << s;
            // Set on every joined dictionary, so a folder for which no children were passed
            // carries an empty list and not a missing key.
            m["subFolders"] = list;
            return m;
        });
    return r.value_or(QVariantMap());
}

// With expanded set each root folder comes as a nested tree, otherwise as its own dictionary only.
// Exceptions are caught inside the block, so they become an error reply.
QVariantMap SS::searchAllRootFolders(DataStackManager& m, bool expanded) {
    return m.syncSearchForUI([&](ObjectContext& c) -> QVariantMap {
        try {
            QVariantList out;
            for (const auto& f : ContextSearches::searchAllRootFolders(c))
                out << (expanded ? folderTree(*f) : DictionaryForm::asDictionaryForUI(*f));
            return fetched(out);
        } catch (...) {
            return failed(std::current_exception());
        }
    });
}

QVariantMap SS::searchAllTopLevelItems(DataStackManager& m, bool expanded) {
    return m.syncSearchForUI([&](ObjectContext& c) -> QVariantMap {
        try {
            QVariantList out;
            for (const auto& f : ContextSearches::searchAllTopLevelFolderItems(c)) {
                // An alias is written as a flat dictionary even when expanded is set; only real
                // folders go through folderTree.
                if (std::dynamic_pointer_cast<QVFolderAliasMO>(f) || !expanded)
                    out << DictionaryForm::asDictionaryForUI(*f);
                else
                    out << folderTree(*f);
            }
            return fetched(out);
        } catch (...) {
            return failed(std::current_exception());
        }
    });
}

// Gives the folders below the given one as flat dictionaries, without descending through
// folderTree.
QVariantMap SS::searchSubFolders(DataStackManager& m, const ObjectID& id) {
    return m.syncSearchForUI([&](ObjectContext& c) -> QVariantMap {
        try {
            QVariantList out;
            for (const auto& f : ContextSearches::searchSubFolders(c, id))
                out << DictionaryForm::asDictionaryForUI(*f);
            return fetched(out);
        } catch (...) {
            return failed(std::current_exception());
        }
    });
}

QVariantMap SS::searchAllLabels(DataStackManager& m) {
    // searchAllLabel enters syncSearchForUI itself, so the try encloses that whole call and no
    // second block is opened here.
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
    // The null predicate means no condition is given, so the entity alone selects the options.
    return m.syncSearchForUI([&](ObjectContext& c) {
        OptionList out;
        for (const auto& o : ContextSearches::searchOptions(c, entity, PredicatePtr()))
            out << DictionaryForm::asDictionaryForUI(*o);
        return out;
    });
}

// Lists the top-level categories, those without a parent. Each dictionary is built with the
// default category's dictionary at hand, so the default has to be found before the output loop.
OS::OptionList OS::searchAllCategory(DataStackManager& m) {
    return m.syncSearchForUI([&](ObjectContext& c) {
        const auto top =
            ContextSearches::searchOptions(c, QVEntityName::category, Predicate::isNull("parent"));
        std::vector<ObjectPtr> defaults;
        for (const auto& o : top) {
            const QVariant v = o->value("value");
            // The default has code 0 and a value that is set but empty. The null test is needed
            // because a null variant also converts to an empty string.
            if (o->integerValue("code") == 0 && !v.isNull() && v.toString().isEmpty()) defaults.push_back(o);
        }
        // Exactly one default is required: none or two both throw. Through searchOptions that
        // turns the whole reply into an error.
        if (defaults.size() != 1)
            throw QVDB_ERROR(ErrorKind::makeManagedObjectNotExist(QStringLiteral("Default Category Value")),
                             QStringLiteral("_searchAllCategory()"));
        const QVariantMap defaultDictionary = DictionaryForm::asDictionaryForUI(*defaults[0]);
        OptionList out;
        for (const auto& o : top)
            out << DictionaryForm::categoryAsDictionaryForUI(*o, defaultDictionary);
        return out;
    });
}

OS::OptionList OS::searchAllLabel(DataStackManager& m) {
    return m.syncSearchForUI([&](ObjectContext& c) {
        OptionList out;
        for (const auto& l : ContextSearches::searchAllLabels(c))
            out << DictionaryForm::asDictionaryForUI(*l);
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
        // No starting text is given, and the largest qint64 serves as a limit that is never
        // reached in practice.
        return ContextSearches::searchImportHistoryOptions(c, QString(), std::numeric_limits<qint64>::max());
    });
}

OS::OptionList OS::searchAllHistoryOptions(DataStackManager& m) {
    return m.syncSearchForUI([&](ObjectContext& c) {
        OptionList out;
        for (const auto& period : DateSearchKind::history()) {
            // Each period is turned into a content query of its own and only counted, so no
            // content objects are loaded. Periods without contents are still listed, with a count
            // of 0.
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
        // The output follows this fixed order and has all four rows whatever the counts are. If
        // counts has 3 for photo and no entry for receipt, photo shows 3 and receipt shows 0 with
        // isHidden set.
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
            // Only the receipt row carries the invoice count, which comes from the grouping by
            // status and not from the one by type.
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
        OptionList out;
        for (const auto& o : ContextSearches::searchOptions(c, QVEntityName::vendor, begins, limit,
                                                            ContextSearches::defaultOptionSort()))
            out << DictionaryForm::asDictionaryForUI(*o);
        return out;
    });
}

namespace {
// Rewraps the maps as variants, so that the list can be stored as a value in the results map.
QVariantList asList(const OS::OptionList& l) {
    QVariantList out;
    for (const auto& m : l)
        out << m;
    return out;
}
} // namespace

// Answers several kinds in one reply, keyed by the names as they were passed in. Unknown names and
// title are skipped and get no entry. One failing kind makes the whole reply an error and drops
// the lists gathered before it.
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
                    // These eight kinds share one path because each is stored as an entity of its
                    // own. A kind added here must have an entity name, as the optional is
                    // dereferenced without a check.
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
                    // The test before the try already skips title. Like there, continue moves on
                    // to the next name, so no empty list is stored for it.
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

// Looks up suggestions for a typed key, at most limit for each kind as passed to the searches.
// Only the four kinds below are supported; title is one of them here, though searchOptions leaves
// it out.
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
                    // Continues the loop over the names, not just the switch, so an unsupported
                    // kind is absent from the results instead of appearing with an empty list.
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
