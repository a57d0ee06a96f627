/*
 * Turns managed objects into QVariantMap trees for the user interface. asDictionary() is the
 * general walker over a key list; the asDictionaryForUI() overloads choose the key lists and the
 * relationships to expand, and nest the attributes of a content kind under its info key. Labels
 * and receipt options take another route, through optionForm(), which fills one common set of
 * fields. The SaveInfo overload sits on top: it sends each changed object through the per-entity
 * overload and groups the results.
 */
#include "QVDBManager/DictionaryForm.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/Options.h"

namespace qv::db {

namespace {
// Only these types get into a dictionary; asDictionary() silently leaves out a value of another
// type, such as a list.
bool isStoredValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

std::optional<QDateTime> dateOf(const ManagedObject& o, const char* key) {
    const QVariant v = o.value(key);
    if (v.isNull()) return std::nullopt;
    return v.toDateTime();
}

// Brings labels and the option entities to one shape. A null name or value becomes an empty
// string, so the field is set in either case.
QVariantMap optionForm(const ManagedObject& o) {
    QVOptionsKey::Fields f;
    f.code = o.stringObjectID();
    const auto e = o.entity().entity;
    if (e == QVEntityName::label) {
        f.value = o.value("name").isNull() ? QString("") : o.stringValue("name");
        f.sequence = o.integerValue("sortIndex");
        f.isHidden = false;
        f.isPreset = false;
        const auto contents = o.objects("contents");
        qint64 inTrash = 0;
        // Trashed contents are counted a second time, not subtracted: five contents with two in
        // the trash give a reference count of 5 and a trash count of 2.
        for (const auto& c : contents)
            if (c->boolValue("isInTrash")) ++inTrash;
        f.referenceCount = qint64(contents.size());
        f.referenceCountInTrash = inTrash;
        return QVOptionsKey::asDictionary(f);
    }
    f.value = o.value("value").isNull() ? QString("") : o.stringValue("value");
    f.sequence = o.integerValue("sequence");
    f.isHidden = o.boolValue("isHidden");
    f.isPreset = o.boolValue("isPreset");
    f.referenceCountInTrash = 0;
    f.createDate = dateOf(o, "createDate");
    f.modifiedDate = dateOf(o, "modifiedDate");
    // Regions are referenced by cards, while the remaining options are referenced by receipts.
    if (e == QVEntityName::region) {
        f.referenceCount = qint64(o.objects("cards").size());
        const QVariant id = o.value("optionID");
        if (!id.isNull()) f.optionID = id;
    } else if (e == QVEntityName::category) {
        const auto parent = o.object("parent");
        // A category with a parent is linked to its receipts through a different relationship than
        // a top-level one, so the parent decides which is counted.
        f.referenceCount = qint64(o.objects(parent ? "receiptsOfSub" : "receipts").size());
        // This is the parent's object ID; categoryAsDictionaryForUI() adds the numeric parentCode
        // attribute separately as parentID.
        if (parent) f.parentCode = parent->stringObjectID();
    } else {
        f.referenceCount = qint64(o.objects("receipts").size());
    }
    return QVOptionsKey::asDictionary(f);
}

// Returns a borrowed pointer to a shared key list, or null for entities without kind-specific
// keys. The caller must not delete it.
const KeyList* kindList(const QVContentMO& c) {
    switch (c.entity().entity) {
    case QVEntityName::document:
        return &ItemKey::documentKeysForUI();
    case QVEntityName::photo:
        return &ItemKey::photoKeysForUI();
    case QVEntityName::businessCard:
        return &ItemKey::cardKeysForUI();
    case QVEntityName::receipt:
        // Receipts and invoices are the same entity; the value 1 in reserveInteger0 selects the
        // invoice keys.
        return c.integerValue("reserveInteger0") == 1 ? &ItemKey::invoiceKeysForUI()
                                                      : &ItemKey::receiptKeysForUI();
    default:
        return nullptr;
    }
}
} // namespace

// Must cover each entity for which kindList() returns a list, because asDictionaryForUI()
// dereferences this result unchecked.
std::optional<QString> DictionaryForm::infoKey(QVEntityName e) {
    switch (e) {
    case QVEntityName::document:
        return ItemKey::documentInfoKey.key();
    case QVEntityName::photo:
        return ItemKey::photoInfoKey.key();
    case QVEntityName::businessCard:
        return ItemKey::businessCardInfoKey.key();
    case QVEntityName::receipt:
        return ItemKey::receiptInfoKey.key();
    default:
        return std::nullopt;
    }
}

// Walks the keys in order and writes attributes as values and relationships as object IDs, or as
// nested maps when details names them. Nested calls get no details, so expansion stops after one
// level and objects that point back at each other cannot recurse endlessly.
QVariantMap DictionaryForm::asDictionary(const ManagedObject& o, const KeyList& keys, bool containsObjectID,
                                         const RelationDetails* details) {
    QVariantMap d;
    if (containsObjectID) d.insert(QVItemAttributeKey::objectIdKey.key(), o.stringObjectID());
    for (const auto& k : keys) {
        const QString& name = k.key();
        // The first entry wins: a repeated key, or one equal to the object ID key written above,
        // does not overwrite it.
        if (d.contains(name)) continue;
        const RelationshipDescription* rel = o.entity().relationship(name);
        const KeyList* follow = nullptr;
        if (details) {
            auto it = details->find(name);
            if (it != details->end()) follow = &it->second;
        }
        if (rel) {
            if (!rel->toMany) {
                const auto target = o.object(name);
                // A missing to-one target leaves the key out, whereas an ordered to-many
                // relationship without targets still writes an empty list.
                if (!target) continue;
                if (follow)
                    d.insert(name, asDictionary(*target, *follow, true, nullptr));
                else
                    d.insert(name, target->stringObjectID());
            } else if (rel->ordered) {
                QVariantList list;
                for (const auto& target : o.objects(name)) {
                    if (follow)
                        list << asDictionary(*target, *follow, true, nullptr);
                    else
                        list << target->stringObjectID();
                }
                d.insert(name, list);
            }
            // Unordered to-many relationships are never written.
            continue;
        }
        // Read through ContentProperties so that derived keys such as "fullPath" and the receipt
        // taxes work like stored ones.
        const QVariant v = ContentProperties::value(o, name);
        // Null values are omitted, so a reader has to treat an absent key as "no value".
        if (v.isNull() || !v.isValid()) continue;
        if (isStoredValue(v)) d.insert(name, v);
    }
    return d;
}

// Without a relationship list, the shorter key set is used and scanInfo and documents are
// expanded. With a list, the full key set is used and only the named relationships are expanded;
// an empty list therefore differs from none and expands nothing.
QVariantMap DictionaryForm::asDictionaryForUI(const QVContentMO& c,
                                              const std::optional<QStringList>& relationships) {
    QVariantMap d;
    if (!relationships) {
        const RelationDetails details{{"scanInfo", ItemKey::scanInfoKeysForUI()},
                                      {"documents", ItemKey::subDocKeysForUI()}};
        d = asDictionary(c, ItemKey::contentKeysForUI(), true, &details);
    } else {
        RelationDetails details;
        const std::map<QString, const KeyList*> table{
            {"contentFolder", &ItemKey::folderKeysForUI()},
            {"docCollection", &ItemKey::contentKeysForUI()},
            {"documents", &ItemKey::subDocKeysForUI()},
            {"labels", &QVItemAttributeKey::labelKeysForUI()},
            {"rawdatas", &QVItemAttributeKey::rawDataKeysForUI()},
            {"scanInfo", &ItemKey::scanInfoKeysForUI()},
            {"extractedDateInfos", &QVItemAttributeKey::extractedDateInfoForUI()},
            {"extractedTitleInfos", &ItemKey::extractedTitleInfoForUI()}};
        // Names that are not in the table are ignored.
        for (const auto& name : *relationships) {
            auto it = table.find(name);
            if (it != table.end()) details[name] = *it->second;
        }
        d = asDictionary(c, ItemKey::contentKeysForUI_All(), true, &details);
    }
    // The kind's own attributes go into a nested map without an object ID, since the outer map
    // already carries it.
    if (const KeyList* list = kindList(c))
        d.insert(*infoKey(c.entity().entity), asDictionary(c, *list, false, nullptr));
    return d;
}

// The caller supplies the key lists through the getter. Without a getter, or without a list for
// plain content, the outer map holds at most the object ID; the kind's map is added only when the
// getter returns a list for that kind.
QVariantMap
DictionaryForm::asDictionaryForUI(const QVContentMO& c, bool containsObjectID, const RelationDetails* details,
                                  const std::function<std::optional<KeyList>(QVEntityName)>& getter) {
    const auto contentKeys = getter ? getter(QVEntityName::content) : std::nullopt;
    QVariantMap d = asDictionary(c, contentKeys.value_or(KeyList{}), containsObjectID, details);
    const auto key = infoKey(c.entity().entity);
    if (!key || !getter) return d;
    const auto kindKeys = getter(c.entity().entity);
    if (!kindKeys) return d;
    d.insert(*key, asDictionary(c, *kindKeys, false, details));
    return d;
}

// Extends the option form with one level of children. The optional default entry comes first,
// ahead of the stored subcategories, and the children list is written even when empty.
QVariantMap DictionaryForm::categoryAsDictionaryForUI(const ManagedObject& category,
                                                      const std::optional<QVariantMap>& defaultValue) {
    QVariantMap d = optionForm(category);
    QVariantList children;
    if (defaultValue) children << *defaultValue;
    for (const auto& c : category.objects("children"))
        if (c->entity().entity == QVEntityName::category) children << optionForm(*c);
    d.insert(QVOptionsKey::children, children);
    // Set after optionForm(), so the category's numeric code is what ends up under this key.
    d.insert(QVOptionsKey::optionID, qlonglong(category.integerValue("code")));
    d.insert(QVOptionsKey::parentID, qlonglong(category.integerValue("parentCode")));
    return d;
}

// Picks the form by entity; an entity with no case gives an empty map.
QVariantMap DictionaryForm::asDictionaryForUI(const ManagedObject& o) {
    switch (o.entity().entity) {
    case QVEntityName::folder:
        return asDictionary(o, ItemKey::folderKeysForUI(), true, nullptr);
    case QVEntityName::folderAlias: {
        // Alias keys are appended to a copy of the folder keys; names in both lists are dropped by
        // asDictionary(). The original folder is expanded, not just given as an ID.
        KeyList keys = ItemKey::folderKeysForUI();
        const auto& alias = QVItemAttributeKey::folderAliasKeysForUI();
        keys.insert(keys.end(), alias.begin(), alias.end());
        const RelationDetails details{{"originalFolder", ItemKey::folderKeysForUI()}};
        return asDictionary(o, keys, true, &details);
    }
    case QVEntityName::scanInfo:
        return asDictionary(o, ItemKey::scanInfoKeysForUI(), true, nullptr);
    case QVEntityName::content:
    case QVEntityName::document:
    case QVEntityName::photo:
    case QVEntityName::businessCard:
    case QVEntityName::receipt:
        // The cast is unchecked and relies on objects of these five entities being QVContentMO.
        // The empty optional selects the default relationships.
        return asDictionaryForUI(static_cast<const QVContentMO&>(o), std::optional<QStringList>());
    case QVEntityName::label:
    case QVEntityName::cardNumber:
    case QVEntityName::cardType:
    case QVEntityName::category:
    case QVEntityName::currencySign:
    case QVEntityName::paymentMethod:
    case QVEntityName::vendor:
    case QVEntityName::taxCategory:
    case QVEntityName::taxType:
    case QVEntityName::region:
        return optionForm(o);
    default:
        return {};
    }
}

// Result is keyed by entity, then by kind of change. The five content entities share the group
// "Content": one inserted document and one inserted receipt give two entries in its "inserted"
// list. A null info gives an empty map.
QVariantMap DictionaryForm::asDictionaryForUI(const SaveInfo* info) {
    QVariantMap out;
    if (!info) return out;
    const std::pair<const char*, const std::map<QString, std::vector<ObjectPtr>>*> kinds[] = {
        {"inserted", &info->inserted}, {"updated", &info->updated}, {"deleted", &info->deleted}};
    for (const auto& [kindKey, byEntity] : kinds)
        for (const auto& [entity, objects] : *byEntity) {
            const auto e = entityNameFromRawValue(entity);
            if (!e) continue;
            const bool isContent = *e == QVEntityName::content || *e == QVEntityName::document ||
                                   *e == QVEntityName::photo || *e == QVEntityName::businessCard ||
                                   *e == QVEntityName::receipt;
            const QString resultKey = isContent ? QStringLiteral("Content") : entity;
            // The group is fetched back and extended because an earlier entity or kind of change
            // may have filled it already; starting afresh would lose those entries.
            QVariantMap group = out.value(resultKey).toMap();
            // Each group gets all three lists, so a reader finds an empty list where nothing
            // changed.
            for (const char* k : {"inserted", "updated", "deleted"})
                if (!group.contains(k)) group.insert(k, QVariantList());
            QVariantList list = group.value(kindKey).toList();
            for (const auto& o : objects)
                if (o) list << asDictionaryForUI(*o);
            group.insert(kindKey, list);
            out.insert(resultKey, group);
        }
    return out;
}

} // namespace qv::db
