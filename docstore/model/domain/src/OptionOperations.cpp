/*
 * Creates, renames, merges and deletes the options that receipts and cards point at, such as
 * vendors, categories and regions, and rebuilds the preset category list. updateOptions takes a
 * request apart: single changes go through the diff form of mergeOptions, complete lists through
 * its other form or through mergeCategories. These rely on handleInsert, which finds or creates by
 * name, and on handleUpdate and handleDelete, which find by the text under "code". Changes are
 * made in the caller's TransactionContext, which is not committed here. restoreCategories stands
 * apart: it turns plain variant lists into new ones without a transaction.
 */
#include "QVDBManager/OptionOperations.h"

#include "QVDBManager/Presets.h"
#include "QVDBManager/RegionTable.h"

#include <QSet>

namespace qv::db {

namespace {
using OO = OptionOperations;

const QString kEmpty = QStringLiteral("");

QString invalidKind(const QString& text) {
    return QStringLiteral("Invalid OptionKind! ") + text;
}

// Regions have no case here because they are identified by optionID or name, not by a generated
// code. A new kind that takes the last branch of createOptionIfNotExists needs a case, since the
// result is dereferenced there unchecked.
std::optional<GeneratorKind> codeGenerator(OptionKind k) {
    switch (k) {
    case OptionKind::cardNumber:
        return GeneratorKind::cardNumberID;
    case OptionKind::cardType:
        return GeneratorKind::cardTypeID;
    case OptionKind::category:
        return GeneratorKind::categoryID;
    case OptionKind::currencySign:
        return GeneratorKind::currencySignID;
    case OptionKind::paymentMethod:
        return GeneratorKind::paymentMethodID;
    case OptionKind::vendor:
        return GeneratorKind::vendorID;
    case OptionKind::taxCategory:
        return GeneratorKind::taxCategoryID;
    case OptionKind::taxType:
        return GeneratorKind::taxTypeID;
    default:
        return std::nullopt;
    }
}

// Callers fetch their generators before they look up or create anything, so a missing generator
// ends the call with no half-filled object left behind.
QVGenerator& generatorOrThrow(TransactionContext& t, GeneratorKind g) {
    auto* gen = t.generator<QVGenerator>(g);
    if (!gen)
        throw QVDB_ERROR(ErrorKind::makeGenerateID(attributeKey(g)),
                         "_createOptionIfNotExists(optionKind:value:under:localizationName:)");
    return *gen;
}

// A null pointer gives false, so callers that accept a missing parent test for null separately.
bool isCategory(const ObjectPtr& o) {
    return o && o->entity().entity == QVEntityName::category;
}

// A non-empty text under "code", or none.
std::optional<QString> codeText(const QVariantMap& item) {
    const QVariant v = item.value(QVOptionsKey::code);
    // The type is tested as well as the text because toString would turn a number such as 12 into
    // "12" and let it pass.
    if (v.typeId() != QMetaType::QString || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

// The code goes to fetchExistingObject as it is; it is not compared with the numeric "code"
// attribute that createOptionIfNotExists generates. A deleted object, or one of another entity
// than the kind asks for, counts as not found, so a vendor's code cannot change or remove a
// category.
ObjectPtr resolveOption(TransactionContext& t, OptionKind kind, const QString& code) {
    auto o = t.fetchExistingObject(code);
    if (!o || o->isDeleted()) return nullptr;
    const auto e = entityName(kind);
    if (!e || o->entity().entity != *e) return nullptr;
    return o;
}

// The relationship of a receipt or card that points at an option through an inverse to-many.
struct Use {
    const char* inverse;  // on the option
    const char* relation; // on the receipt or card
};
// The inverses named here must match those that isInUse tests. A category has two because a
// receipt can point at it as its category or as its subcategory, and both have to be moved when it
// is deleted.
std::vector<Use> usesOf(QVEntityName e) {
    switch (e) {
    case QVEntityName::category:
        return {{"receipts", "category"}, {"receiptsOfSub", "subcategory"}};
    case QVEntityName::region:
        return {{"cards", "region"}};
    case QVEntityName::cardNumber:
        return {{"receipts", "cardNumber"}};
    case QVEntityName::cardType:
        return {{"receipts", "cardType"}};
    case QVEntityName::currencySign:
        return {{"receipts", "currencySign"}};
    case QVEntityName::paymentMethod:
        return {{"receipts", "paymentMethod"}};
    case QVEntityName::vendor:
        return {{"receipts", "vendor"}};
    case QVEntityName::taxCategory:
        return {{"receipts", "taxCategory"}};
    case QVEntityName::taxType:
        return {{"receipts", "taxType"}};
    default:
        return {};
    }
}

// Deletes an option; what used it falls back to the kind's default rather than to nothing.
void deleteOption(TransactionContext& t, const ObjectPtr& option) {
    const auto e = option->entity().entity;
    ObjectPtr fallback = DefaultOptions::defaultInTransaction(t, e);
    // When the default itself is deleted there is nothing to fall back to, so its users get a null
    // relation instead of a pointer to the object about to go.
    if (fallback == option) fallback = nullptr;
    for (const auto& u : usesOf(e))
        for (const auto& user : option->objects(u.inverse))
            user->setObject(u.relation, fallback);
    // Comes after the loop because the users are found through the option's own inverse
    // relationships.
    t.deleteObject(option);
}

std::vector<ObjectPtr> children(const ObjectPtr& category) {
    return category->objects("children");
}

// Keeps the order of the list and numbers only the options in use, counting on from start. With
// start 3 and a list of used, unused, used, the two used ones get 4 and 5. The unused ones are
// left unchanged for the caller to delete.
std::pair<std::vector<ObjectPtr>, std::vector<ObjectPtr>> splitByUsed(const std::vector<ObjectPtr>& list,
                                                                      qint64 start) {
    std::vector<ObjectPtr> used, unused;
    qint64 counter = start;
    for (const auto& c : list) {
        if (OO::isInUse(*c)) {
            c->setValue("sequence", qlonglong(++counter));
            used.push_back(c);
        } else {
            unused.push_back(c);
        }
    }
    return {used, unused};
}

// Removes the first match only and does nothing when there is none. The return right after erase
// matters, since erase invalidates the iterator.
void eraseFrom(std::vector<ObjectPtr>& list, const ObjectPtr& o) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == o) {
            list.erase(it);
            return;
        }
}

// Tries the record as an update of the category its code names, then as an insert by name. A
// record with an unknown code and the value "Food" therefore ends as the existing or a new "Food"
// under the given parent. When both attempts fail with a QVCoreDataError the result is null, and
// the callers skip that record.
ObjectPtr updateOrInsertCategory(TransactionContext& t, const QVariantMap& record, const ObjectPtr& parent) {
    try {
        auto o = OO::handleUpdate(t, OptionKind::category, record, parent).object();
        if (isCategory(o)) return o;
    } catch (const QVCoreDataError&) {
    }
    try {
        auto o = OO::handleInsert(t, OptionKind::category, record, parent).object();
        if (isCategory(o)) return o;
    } catch (const QVCoreDataError&) {
    }
    return nullptr;
}

// Makes the children of a category follow the record's list. With children A, B, C and a list of C
// and a new D, C gets sequence 1 and D gets 2; of the unlisted ones, A is in use and moves behind
// them as 3, while B is unused and is deleted.
void handleChildren(TransactionContext& t, const QVariantMap& record, const ObjectPtr& category) {
    std::vector<ObjectPtr> present = children(category);
    const QVariant list = record.value(QVOptionsKey::children);
    std::vector<ObjectPtr> result;
    qint64 counter = 0;
    // A record without a child list is treated like one with an empty list: children in use stay
    // and are renumbered from 1, the unused ones are deleted.
    if (list.typeId() == QMetaType::QVariantList) {
        for (const auto& c : list.toList()) {
            if (c.typeId() != QMetaType::QVariantMap) continue;
            auto child = updateOrInsertCategory(t, c.toMap(), category);
            if (!child) continue;
            child->setValue("sequence", qlonglong(++counter));
            eraseFrom(present, child);
            // A child listed twice is renumbered at its second place but enters the result once.
            if (std::find(result.begin(), result.end(), child) == result.end()) result.push_back(child);
        }
    }
    auto [used, unused] = splitByUsed(present, counter);
    t.deleteObjects(unused);
    result.insert(result.end(), used.begin(), used.end());
    // handleUpdate ignores its parent argument, so a child found by its code may still hang under
    // another category or at the top level. It is moved here, and parentCode is written along with
    // parent because the two must agree.
    for (const auto& c : result)
        if (c->object("parent") != category) {
            c->setObject("parent", category);
            c->setValue("parentCode", qlonglong(category->integerValue("code")));
        }
    category->setObjects("children", result);
}

// Builds a fresh record, so keys of the user's record that are not passed in, a change flag for
// instance, are dropped. The result is a visible preset with no references in the trash. Without a
// parent the key is left out altogether rather than set to null.
QVariantMap restoredRecord(const QVariant& code, const std::optional<QVariant>& parent, const QVariant& value,
                           qint64 referenceCount, qint64 sequence, qint64 optionID, qint64 parentID) {
    QVariantMap r;
    r.insert(QVOptionsKey::code, code);
    if (parent) r.insert(QVOptionsKey::parent, *parent);
    r.insert(QVOptionsKey::value, value);
    r.insert(QVOptionsKey::sequence, qlonglong(sequence));
    r.insert(QVOptionsKey::isHidden, false);
    r.insert(QVOptionsKey::isPreset, true);
    r.insert(QVOptionsKey::referenceCount, qlonglong(referenceCount));
    r.insert(QVOptionsKey::referenceCountInTrash, qlonglong(0));
    r.insert(QVOptionsKey::optionID, qlonglong(optionID));
    r.insert(QVOptionsKey::parentID, qlonglong(parentID));
    return r;
}

// Accepts the four integer types only. A count held as text or as a floating-point number gives 0,
// which keep then reads as not in use.
qint64 intOr0(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    default:
        return 0;
    }
}

// A record survives a restore only with at least one reference and no delete flag. A count of 2
// flagged for deletion is dropped, as is an unflagged count of 0.
bool keep(const QVariantMap& r) {
    return intOr0(r.value(QVOptionsKey::referenceCount)) > 0 &&
           changeFlagFromVariant(r.value(QVOptionsKey::changeFlag)) != ChangeFlag::delete_;
}

// The fallback applies to a missing key only; a value that is present is passed on whatever its
// type.
QVariant textOrEmpty(const QVariantMap& r, const QString& key) {
    return r.contains(key) ? r.value(key) : QVariant(kEmpty);
}
} // namespace

// Looks at direct users only. The children of a category do not count, which is why
// mergeCategories checks them separately before it deletes a parent.
bool OptionOperations::isInUse(const ManagedObject& o) {
    switch (o.entity().entity) {
    case QVEntityName::region:
        return !o.objects("cards").empty();
    case QVEntityName::category:
        return !o.objects("receipts").empty() || !o.objects("receiptsOfSub").empty();
    default:
        return !o.objects("receipts").empty();
    }
}

std::vector<ObjectPtr> OptionOperations::searchOptions(ObjectContext& c, QVEntityName entity,
                                                       const PredicatePtr& predicate) {
    FetchRequest r(entity, predicate);
    // Options with the same sequence are ordered by their value, compared by locale and without
    // regard to case.
    r.sortDescriptors = {{"sequence", true, SortDescriptor::Comparator::Plain},
                         {"value", true, SortDescriptor::Comparator::LocalizedCaseInsensitive}};
    // Leaves unsaved changes of the context out of the match.
    r.includesPendingChanges = false;
    r.returnsDistinctResults = true;
    try {
        return c.fetchObjects(r);
    } catch (const QVCoreDataError& e) {
        // The caught error is carried inside the new one, so the cause is not lost when the type
        // changes.
        throw QVDB_ERROR(ErrorKind::makeInternalError(std::make_exception_ptr(e)),
                         "searchOptions(_:predicate:sortDescriptors:)");
    }
}

// --- Creation ---

ObjectPtr OptionOperations::createIfNotExists(TransactionContext& t, QVEntityName entity,
                                              const QString& value, const ObjectPtr& parent,
                                              const Setter& setter) {
    // Category names are unique only among siblings: "Other" under "Food" and "Other" under
    // "Travel" are two objects, and without a parent only top-level categories match. For the
    // other kinds the value alone decides.
    PredicatePtr p;
    if (parent)
        p = Predicate::andPredicate(
            {Predicate::equal("value", value), Predicate::equal("parent", QVariant::fromValue(parent))});
    else if (entity == QVEntityName::category)
        p = Predicate::andPredicate({Predicate::equal("value", value), Predicate::isNull("parent")});
    else
        p = Predicate::equal("value", value);
    auto found = t.context().fetchObjects(FetchRequest(entity, p));
    static const QString fn = QStringLiteral("createIfNotExists(_:value:under:attributeSetter:)");
    if (!found.empty()) {
        if (found.front()->entity().entity != entity)
            throw QVDB_ERROR(ErrorKind::makeParam(found.front()->stringObjectID()), fn);
        return found.front();
    }
    auto o = t.create(entity);
    if (!o || o->entity().entity != entity)
        throw QVDB_ERROR(ErrorKind::makeManagedObjectNotExist(QStringList{rawValue(entity), value}), fn);
    // Runs for a new object only. An option that was found keeps its attributes, and since the
    // setters draw their codes and sequences from the generators in here, a lookup that succeeds
    // uses up no number.
    if (setter) setter(*o);
    return o;
}

ObjectPtr OptionOperations::createIfNotExists(TransactionContext& t, QVEntityName entity,
                                              const QString& optionID, const Setter& setter) {
    // Matches on optionID alone, so the name plays no part in finding such an option.
    auto found = t.context().fetchObjects(FetchRequest(entity, Predicate::equal("optionID", optionID)));
    static const QString fn = QStringLiteral("createIfNotExists(_:optionID:attributeSetter:)");
    if (!found.empty()) return found.front();
    auto o = t.create(entity);
    if (!o || o->entity().entity != entity)
        throw QVDB_ERROR(ErrorKind::makeManagedObjectNotExist(QStringList{rawValue(entity), optionID}), fn);
    if (setter) setter(*o);
    return o;
}

// Trims the text before any lookup, so " Visa " and "Visa" lead to the same option. Regions,
// categories and the remaining kinds then take separate branches, since each identifies and
// numbers its options differently.
ObjectPtr OptionOperations::createOptionIfNotExists(TransactionContext& t, OptionKind kind,
                                                    const QString& rawText, const ObjectPtr& parent,
                                                    const std::optional<QString>& localizationName) {
    static const QString fn =
        QStringLiteral("_createOptionIfNotExists(optionKind:value:under:localizationName:)");
    const QString value = trimBlanks(rawText);
    // This check must come before the next line, which dereferences entityName without testing it.
    if (!isOptionEntityKind(kind)) throw QVDB_ERROR(ErrorKind::makeParam(invalidKind(caseName(kind))), fn);
    const QVEntityName entity = *entityName(kind);
    if (kind == OptionKind::region) {
        // Without the table a preset region could not be told from a custom one, so the call fails
        // rather than storing a known name as custom.
        if (!RegionTable::bundlePath())
            throw QVDB_ERROR(ErrorKind::makeParam(QStringLiteral(
                                 "Failure to get Bundle object by QVBundleID.dbManager.rawValue!")),
                             fn);
        // A name found in the table is stored under its region ID and marked as preset. The
        // four-argument call selects the createIfNotExists overload that matches on optionID.
        if (auto id = RegionTable::searchFirstRegionID(RegionTable::nameEquals(value), localizationName))
            return createIfNotExists(t, entity, *id, [&](ManagedObject& o) {
                o.setValue("optionID", *id);
                o.setValue("value", kEmpty);
                o.setValue("isPreset", true);
                o.setValue("isHidden", false);
                o.setValue("sequence", 0);
            });
        // A name the table does not know becomes a custom region, which is found again by its
        // value.
        return createIfNotExists(t, entity, value, nullptr, [&](ManagedObject& o) {
            o.setValue("optionID", kEmpty);
            o.setValue("value", value);
            o.setValue("isPreset", false);
            o.setValue("isHidden", false);
            o.setValue("sequence", 0);
        });
    }
    if (kind == OptionKind::category) {
        QVGenerator& ids = generatorOrThrow(t, GeneratorKind::categoryID);
        QVGenerator& seqs = generatorOrThrow(t, GeneratorKind::categorySequence);
        // A null parent passes and makes a top-level category; what is refused is a parent of
        // another entity.
        if (parent && !isCategory(parent))
            throw QVDB_ERROR(ErrorKind::makeParam(QStringLiteral("parent can not be nil!")), fn);
        return createIfNotExists(t, entity, value, parent, [&](ManagedObject& o) {
            o.setValue("code", qlonglong(ids.generate(std::nullopt)));
            o.setValue("value", value);
            o.setValue("isPreset", false);
            // The generator is given the parent's object ID, or nothing at the top level. When the
            // category comes from a complete list, mergeCategories or handleChildren then
            // overwrites this number with its place in the list.
            o.setValue("sequence",
                       qlonglong(seqs.generate(parent ? std::optional<QString>(parent->stringObjectID())
                                                      : std::nullopt)));
            // Repeats the parent's code next to the relationship, with 0 for a top-level category.
            // Code that changes parent has to change this too, as handleChildren does.
            o.setValue("parentCode", qlonglong(parent ? parent->integerValue("code") : 0));
            o.setObject("parent", parent);
        });
    }
    if (parent)
        throw QVDB_ERROR(
            ErrorKind::makeParam(QStringLiteral("Only categories have a parent: ") + rawValue(kind)), fn);
    // Region and category have returned by now, so the kinds that get here must have a case in
    // codeGenerator.
    QVGenerator& gen = generatorOrThrow(t, *codeGenerator(kind));
    // For the other kinds of this branch, such as card type or payment method, isHidden is not
    // written and stays as t.create left it.
    const bool setsHidden =
        kind == OptionKind::vendor || kind == OptionKind::taxCategory || kind == OptionKind::taxType;
    return createIfNotExists(t, entity, value, nullptr, [&](ManagedObject& o) {
        o.setValue("code", qlonglong(gen.generate(std::nullopt)));
        o.setValue("value", value);
        o.setValue("isPreset", false);
        if (setsHidden) o.setValue("isHidden", false);
    });
}

ObjectPtr OptionOperations::createOptionIfNotExists(TransactionContext& t, const QString& optionKind,
                                                    const QString& value, const ObjectPtr& parent) {
    const auto kind = optionKindFromRawValue(optionKind);
    if (!kind)
        throw QVDB_ERROR(ErrorKind::makeParam(invalidKind(optionKind)),
                         "createOptionIfNotExists(optionKind:value:under:)");
    return createOptionIfNotExists(t, *kind, value, parent, std::nullopt);
}

ObjectPtr OptionOperations::createOptionIfNotExistsByOptionID(TransactionContext& t,
                                                              const QString& optionKind,
                                                              const QString& optionID) {
    static const QString fn = QStringLiteral("createOptionIfNotExists(optionKind:optionID:)");
    const auto kind = optionKindFromRawValue(optionKind);
    if (!kind) throw QVDB_ERROR(ErrorKind::makeParam(invalidKind(optionKind)), fn);
    // Only regions can be created from an ID; the other kinds draw their codes from a generator.
    if (*kind != OptionKind::region) throw QVDB_ERROR(ErrorKind::makeParam(invalidKind(caseName(*kind))), fn);
    // The ID is not looked up in RegionTable; after trimming it is taken as given and the region
    // is marked as preset.
    const QString id = trimBlanks(optionID);
    return createIfNotExists(t, QVEntityName::region, id, [&](ManagedObject& o) {
        o.setValue("optionID", id);
        o.setValue("value", kEmpty);
        o.setValue("isPreset", true);
        o.setValue("isHidden", false);
        o.setValue("sequence", 0);
    });
}

ObjectPtr OptionOperations::createRegionIfNotExists(TransactionContext& t, const QString& name,
                                                    const std::optional<QString>& localizationName) {
    return createOptionIfNotExists(t, OptionKind::region, name, nullptr, localizationName);
}

OptionEntity OptionOperations::handleInsert(TransactionContext& t, OptionKind kind, const QVariantMap& item,
                                            const ObjectPtr& parent) {
    static const QString fn = QStringLiteral("_handleInsert(kind:item:parentMO:)");
    const QVariant v = item.value(QVOptionsKey::value);
    // Only the value is read from the item, so an isHidden sent along with an insert has no
    // effect. Inserting a value that already exists returns the stored option instead of a second
    // one.
    if (v.typeId() != QMetaType::QString || v.toString().isEmpty())
        throw QVDB_ERROR(ErrorKind::makeParam(item), fn);
    auto o = OptionEntity::from(createOptionIfNotExists(t, kind, v.toString(), parent, std::nullopt));
    if (!o) throw QVDB_ERROR(ErrorKind::makeParam(item), fn);
    return *o;
}

// --- Update, merge, removal ---

OptionEntity OptionOperations::handleUpdate(TransactionContext& t, OptionKind kind, const QVariantMap& item,
                                            const ObjectPtr&) {
    static const QString fn = QStringLiteral("_handleUpdate(kind:item:parentMO:)");
    const auto code = codeText(item);
    if (!code) throw QVDB_ERROR(ErrorKind::makeParam(item), fn);
    auto option = OptionEntity::from(resolveOption(t, kind, *code));
    if (!option) throw QVDB_ERROR(ErrorKind::makeManagedObjectNotExist(*code), fn);
    const QVariant v = item.value(QVOptionsKey::value);
    // A missing value, or one that is not text, leaves the name alone, while a blank text is an
    // error. The checks that throw come before the first write, so a refused item leaves the
    // option as it was. " Food " for an option already named "Food" writes nothing.
    if (v.typeId() == QMetaType::QString) {
        const QString trimmed = trimBlanks(v.toString());
        if (trimmed.isEmpty()) throw QVDB_ERROR(ErrorKind::makeParam(item), fn);
        const QVariant current = option->value();
        if (current.isNull() || current.toString() != trimmed) option->setValue(trimmed);
    }
    const QVariant h = item.value(QVOptionsKey::isHidden);
    // Only a real boolean is taken; a 0 or 1 sent as a number leaves the option's visibility
    // unchanged.
    if (h.typeId() == QMetaType::Bool && h.toBool() != option->isHidden()) option->setIsHidden(h.toBool());
    return *option;
}

// Unlike removeOptions, this also deletes an option that is in use, and deleteOption moves its
// users to the default. The object returned has already been deleted, so it serves to tell which
// one it was.
ObjectPtr OptionOperations::handleDelete(TransactionContext& t, OptionKind kind, const QVariantMap& item) {
    static const QString fn = QStringLiteral("_handleDelete(kind:item:)");
    const auto code = codeText(item);
    if (!code) throw QVDB_ERROR(ErrorKind::makeParam(item), fn);
    auto o = resolveOption(t, kind, *code);
    if (!o) throw QVDB_ERROR(ErrorKind::makeParam(item), fn);
    deleteOption(t, o);
    return o;
}

// Stops at the first entry it cannot apply. The entries before it have already changed the
// transaction, so the caller has to discard the transaction if the list is to count as a whole.
void OptionOperations::mergeOptions(TransactionContext& t, OptionKind kind, const QVariantList& diffs) {
    static const QString fn = QStringLiteral("_mergeOptions(kind:diffs:)");
    if (!isOptionEntityKind(kind)) throw QVDB_ERROR(ErrorKind::makeParam(invalidKind(caseName(kind))), fn);
    for (const auto& entry : diffs) {
        const QVariantMap item = entry.toMap();
        const auto flag = changeFlagFromVariant(item.value(QVOptionsKey::changeFlag));
        // toMap gives an empty map for an entry that is no map, so reading the flag above does no
        // harm before this check.
        if (entry.typeId() != QMetaType::QVariantMap || !flag)
            throw QVDB_ERROR(ErrorKind::makeParam(entry), fn);
        switch (*flag) {
        case ChangeFlag::insert:
            // No parent is passed, so a category inserted by a diff lands at the top level. Nested
            // categories come in through the complete lists, in handleChildren.
            handleInsert(t, kind, item, nullptr);
            break;
        case ChangeFlag::update:
            handleUpdate(t, kind, item, nullptr);
            break;
        case ChangeFlag::delete_:
            handleDelete(t, kind, item);
            break;
        }
    }
}

std::vector<ObjectPtr> OptionOperations::searchAllOptions(TransactionContext& t, OptionKind kind) {
    auto list = searchOptions(t.context(), *entityName(kind), nullptr);
    // The default vendor is taken off the list because mergeOptions deletes what remains unlisted,
    // and the default is what the users of deleted vendors fall back to.
    const QString def = PresetData::defaultVendor().value;
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->stringValue("value") == def) {
            list.erase(it);
            break;
        }
    return list;
}

// Treats the list as complete: what it does not name is deleted. With A, B and C stored and a list
// of B and a new D, B is updated, D is created, and A and C are deleted. The returned objects
// include the deleted ones, after the others.
std::vector<ObjectPtr> OptionOperations::mergeOptions(TransactionContext& t, OptionKind kind,
                                                      const QVariantList& all,
                                                      std::vector<ObjectPtr> remaining) {
    std::vector<ObjectPtr> touched;
    for (const auto& entry : all) {
        if (entry.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap item = entry.toMap();
        ObjectPtr o;
        try {
            o = handleUpdate(t, kind, item).object();
        } catch (const QVCoreDataError&) {
            try {
                // An entry without a usable code can still name a stored option. handleInsert then
                // returns that option, and eraseFrom below saves it from deletion.
                o = handleInsert(t, kind, item, nullptr).object();
            } catch (const QVCoreDataError&) {
            }
        }
        if (!o) continue;
        eraseFrom(remaining, o);
        touched.push_back(o);
    }
    for (const auto& o : remaining) {
        deleteOption(t, o);
        touched.push_back(o);
    }
    return touched;
}

// Applies the single changes first and the complete lists after them, so a complete list has the
// last word on its kind. Within each section the kinds come in the key order of QVariantMap, not
// in the order of the request. A missing section reads as an empty map and is passed over.
void OptionOperations::updateOptions(TransactionContext& t, const QVariantMap& request) {
    const QVariantMap diffs = request.value(rawValue(ChangesDataKindKey::diff)).toMap();
    for (auto it = diffs.cbegin(); it != diffs.cend(); ++it) {
        const auto kind = optionKindFromRawValue(it.key());
        if (!kind) continue;
        mergeOptions(t, *kind, it.value().toList());
    }
    const QVariantMap all = request.value(rawValue(ChangesDataKindKey::all)).toMap();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const auto kind = optionKindFromRawValue(it.key());
        if (!kind) continue;
        // Keys that name no kind are skipped above, but a known kind without support for complete
        // lists is an error. An empty vendor list is valid and deletes the stored vendors except
        // the default that searchAllOptions holds back.
        if (*kind == OptionKind::category)
            mergeCategories(t, it.value().toList());
        else if (*kind == OptionKind::vendor)
            mergeOptions(t, *kind, it.value().toList(), searchAllOptions(t, *kind));
        else
            throw QVDB_ERROR(ErrorKind::makeParam(QStringLiteral("Complete lists are taken for vendors and "
                                                                 "categories only: ") +
                                                  it.key()),
                             "updateOptions(with:)");
    }
}

std::vector<ObjectPtr> OptionOperations::removeOptions(TransactionContext& t, const QString& optionKind,
                                                       const QStringList& ids) {
    const auto kind = optionKindFromRawValue(optionKind);
    if (!kind || !isOptionEntityKind(*kind))
        throw QVDB_ERROR(ErrorKind::makeParam(invalidKind(optionKind)),
                         "_removeOptions(byOptionKind:stringObjectIDs:)");
    std::vector<ObjectPtr> removed;
    for (const auto& text : ids) {
        auto o = resolveOption(t, *kind, text);
        // Options in use are passed over silently, so the caller has to compare the result with
        // its request to see what stayed.
        if (!o || isInUse(*o)) continue;
        // Deletion waits until after the loop, so an ID given twice resolves both times. For the
        // IDs a, a, b with b in use, the result holds a once.
        if (std::find(removed.begin(), removed.end(), o) != removed.end()) continue;
        removed.push_back(o);
    }
    t.deleteObjects(removed);
    return removed;
}

std::map<QString, std::vector<ObjectPtr>> OptionOperations::removeOptions(TransactionContext& t,
                                                                          const QVariantMap& request) {
    std::map<QString, std::vector<ObjectPtr>> out;
    // Each requested kind gets an entry, even when nothing was removed. An unknown kind throws,
    // after the kinds that sort before it have been handled.
    for (auto it = request.cbegin(); it != request.cend(); ++it)
        out[it.key()] = removeOptions(t, it.key(), it.value().toStringList());
    return out;
}

// --- Categories ---

void OptionOperations::mergeCategories(TransactionContext& t, const QVariantList& all) {
    // Holds the top-level categories as they were before the merge. Listed ones are struck off one
    // by one, and the rest is dealt with at the end.
    std::vector<ObjectPtr> present =
        searchOptions(t.context(), QVEntityName::category, Predicate::isNull("parent"));
    // The default category is struck off at once so that it is not deleted merely because the list
    // leaves it out.
    const QString def = PresetData::defaultCategory().value;
    for (auto it = present.begin(); it != present.end(); ++it)
        if ((*it)->stringValue("value") == def) {
            present.erase(it);
            break;
        }
    qint64 counter = 0;
    for (const auto& entry : all) {
        if (entry.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap record = entry.toMap();
        const QVariant parent = record.value(QVOptionsKey::parent);
        // A record that names a parent is not a top-level one. Subcategories are read from the
        // child list of their parent's record instead.
        if (parent.typeId() == QMetaType::QString && !parent.toString().isEmpty()) continue;
        auto category = updateOrInsertCategory(t, record, nullptr);
        if (!category) continue;
        // A QVCoreDataError among the children does not cost the category its place: it is still
        // numbered and struck off below, with the child changes made before the error left in
        // place.
        try {
            handleChildren(t, record, category);
        } catch (const QVCoreDataError&) {
        }
        category->setValue("sequence", qlonglong(++counter));
        eraseFrom(present, category);
    }
    for (const auto& category : present) {
        // The list was fetched before the merge, and handleChildren may since have moved one of
        // these categories under another, where it already has its number.
        if (category->object("parent")) continue;
        // An unlisted category loses its unused children, and the others are renumbered from 1. It
        // stays if a child or the category itself is in use. After two listed categories the first
        // one that stays gets sequence 3; one without any use is deleted.
        auto [used, unused] = splitByUsed(children(category), 0);
        t.deleteObjects(unused);
        category->setObjects("children", used);
        if (!used.empty() || isInUse(*category))
            category->setValue("sequence", qlonglong(++counter));
        else
            t.deleteObject(category);
    }
}

// Merges the preset table of a language with what the user has in use. Say the table holds Food
// with Fruit and Bread, then Car, and the user uses Food with Bread and Sushi, and Pets. The
// result is Food 1 with Fruit 1, Bread 2 and Sushi 3, then Car 2 and Pets 3.
QVariantList CategoryUtility::restoreCategories(LanguageType language, const QVariantList& existed) {
    // 1. What the user has in use.
    QVariantList kept;
    for (const auto& e : existed) {
        if (e.typeId() != QMetaType::QVariantMap) continue;
        QVariantMap r = e.toMap();
        // A top-level record that is dropped here takes its children with it, whatever their own
        // counts are.
        if (!keep(r)) continue;
        const QVariant ch = r.value(QVOptionsKey::children);
        if (ch.typeId() == QMetaType::QVariantList) {
            QVariantList keptChildren;
            for (const auto& c : ch.toList())
                if (c.typeId() == QMetaType::QVariantMap && keep(c.toMap())) keptChildren << c;
            r.insert(QVOptionsKey::children, keptChildren);
        }
        kept << r;
    }
    // 2. The preset groups.
    const auto& table = CategoryResource::categories(language);
    // Grouping depends on the order of the table: a row with parentCode 0 opens a group, and the
    // rows after it join that group until the next 0. The first row opens one in any case, so that
    // back() has something to return.
    std::vector<std::pair<CategoryRow, std::vector<CategoryRow>>> groups;
    for (const auto& row : table) {
        if (row.parentCode == 0 || groups.empty())
            groups.push_back({row, {}});
        else
            groups.back().second.push_back(row);
    }
    QVariantList out;
    qint64 counter = 0;
    for (const auto& [head, subs] : groups) {
        int match = -1;
        // Matches by the exact value. A category the user renamed, or one named in another
        // language than the table, is not recognized as a preset and goes to the end as the user's
        // own.
        for (int i = 0; i < kept.size(); ++i)
            if (kept[i].toMap().value(QVOptionsKey::value) == QVariant(head.value)) {
                match = i;
                break;
            }
        QVariantMap matching = match >= 0 ? kept[match].toMap() : QVariantMap();
        QVariantList matchChildren;
        if (match >= 0 && matching.value(QVOptionsKey::children).typeId() == QMetaType::QVariantList)
            matchChildren = matching.value(QVOptionsKey::children).toList();
        QVariantList builtChildren;
        qint64 childCounter = 0;
        for (const auto& sub : subs) {
            ++childCounter;
            int found = -1;
            for (int i = 0; i < matchChildren.size(); ++i)
                if (matchChildren[i].toMap().value(QVOptionsKey::value) == QVariant(sub.value)) {
                    found = i;
                    break;
                }
            if (found >= 0) {
                // Taking the child out leaves in matchChildren only those that no preset row has
                // claimed, which are appended further down.
                const QVariantMap c = matchChildren.takeAt(found).toMap();
                std::optional<QVariant> parent;
                if (c.contains(QVOptionsKey::parent)) parent = c.value(QVOptionsKey::parent);
                // A matched child keeps its code, value, parent and reference count, while its
                // place and its IDs come from the table.
                builtChildren << restoredRecord(
                    textOrEmpty(c, QVOptionsKey::code), parent, textOrEmpty(c, QVOptionsKey::value),
                    intOr0(c.value(QVOptionsKey::referenceCount)), childCounter, sub.code, sub.parentCode);
            } else {
                builtChildren << restoredRecord(kEmpty, std::nullopt, sub.value, 0, childCounter, sub.code,
                                                sub.parentCode);
            }
        }
        ++counter;
        QVariantMap top;
        if (match >= 0) {
            // Removed so that the final loop does not list it a second time. matching is a copy
            // and stays valid after the removal.
            kept.removeAt(match);
            // The user's own subcategories follow the presets: after three preset rows the first
            // of them gets sequence 4. Apart from the sequence their records are unchanged.
            qint64 next = childCounter;
            for (const auto& c : matchChildren) {
                QVariantMap m = c.toMap();
                m.insert(QVOptionsKey::sequence, qlonglong(++next));
                builtChildren << m;
            }
            std::optional<QVariant> parent;
            if (matching.contains(QVOptionsKey::parent)) parent = matching.value(QVOptionsKey::parent);
            top = restoredRecord(
                textOrEmpty(matching, QVOptionsKey::code), parent, textOrEmpty(matching, QVOptionsKey::value),
                intOr0(matching.value(QVOptionsKey::referenceCount)), counter, head.code, head.parentCode);
        } else {
            top = restoredRecord(kEmpty, std::nullopt, head.value, 0, counter, head.code, head.parentCode);
        }
        // restoredRecord does not carry children over, so the rebuilt list has to be set here for
        // both cases.
        top.insert(QVOptionsKey::children, builtChildren);
        out << top;
    }
    // What no preset group claimed keeps its record, children included, and is numbered on from
    // the last group.
    for (const auto& k : kept) {
        QVariantMap m = k.toMap();
        m.insert(QVOptionsKey::sequence, qlonglong(++counter));
        out << m;
    }
    return out;
}

} // namespace qv::db
