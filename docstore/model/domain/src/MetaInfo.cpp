/*
 * Checks and writes changes to the metadata of contents: title, document, photo, card and receipt
 * values, and labels. An update arrives as a map of groups; updateMetaInfo validates each group,
 * turns references to options and labels into objects, checks that the groups fit every content,
 * and only then writes to the contents. Validation may already create or change options and
 * labels, so it needs a transaction that can be written to. The key lists come from ItemKeys.cpp,
 * and most values are finally set through ContentProperties.
 */
#include "QVDBManager/MetaInfo.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/OptionOperations.h"
#include "QVDBManager/Options.h"

#include <QDebug>
#include <qv/plist/QtPlist.h>

namespace qv::db {

namespace {
// UTC, so that stored dates don't depend on the time zone of the machine.
QDateTime now() {
    return QDateTime::currentDateTimeUtc();
}

QString describe(const QVariant& v) {
    QString out;
    // The temporary QDebug ends with this statement, which makes sure its text has reached the
    // string before it is returned.
    QDebug(&out).noquote() << v;
    return out;
}

// Whether a value can be written to an entity's attribute without being turned into something else.
bool fitsAttribute(QVEntityName entity, const QString& key, const QVariant& v) {
    // Looks for a plain attribute first, then for one of the receipt's taxes, then for a
    // relationship. A key that is none of these is refused.
    const auto& e = Model::shared().entity(entity);
    if (const auto* a = e.attribute(key)) {
        // Null is accepted for any plain attribute and clears it.
        if (v.isNull() || !v.isValid()) return true;
        switch (a->type) {
        case AttributeType::String:
            return v.typeId() == QMetaType::QString;
        case AttributeType::Date:
            return v.typeId() == QMetaType::QDateTime;
        default:
            return qv::plist::variantIsNumber(v);
        }
    }
    // Reached only by keys that the model doesn't know as attributes, so the taxes need their own
    // check.
    if (entity == QVEntityName::receipt && ReceiptTaxes::taxIndex(key)) return qv::plist::variantIsNumber(v);
    // A relationship needs a real object; null doesn't pass, so it can't be used to clear one.
    if (e.relationship(key)) return v.canConvert<ObjectPtr>() && v.value<ObjectPtr>();
    return false;
}

// Only builds the error; the caller has to throw it.
QVCoreDataError invalid(QVEntityName e, const QString& key, const QVariant& v, const char* fn) {
    return QVDB_ERROR(ErrorKind::makeInvalidValue(QVItemAttributeKey(e, key), v), QString::fromLatin1(fn));
}

QVariantMap filterKeys(const QVariantMap& group, const QStringList& keys) {
    QVariantMap out;
    // Keys outside the list are dropped without an error, so unknown entries in a group have no
    // effect.
    for (const auto& k : keys)
        if (group.contains(k)) out.insert(k, group.value(k));
    return out;
}

// Also true for entities derived from the given one, unlike the direct entity comparisons
// elsewhere in this file.
bool isKindOf(const QVContentMO& c, QVEntityName e) {
    return c.entity().isKindOf(&Model::shared().entity(e));
}

// Links a receipt relationship to the kind text used when an option is created by name and to the
// entity the resulting object must have.
struct RefKey {
    const char* attribute;
    const char* kindText;
    QVEntityName entity;
};
// The sub-category is missing on purpose: it is a category too, but it can't be resolved without
// its parent, so the resolvers treat it separately.
const RefKey kRefKeys[] = {
    {"taxCategory", "TaxCategory", QVEntityName::taxCategory},
    {"taxType", "TaxType", QVEntityName::taxType},
    {"cardNumber", "CardNumber", QVEntityName::cardNumber},
    {"cardType", "CardType", QVEntityName::cardType},
    {"category", "Category", QVEntityName::category},
    {"currencySign", "CurrencySign", QVEntityName::currencySign},
    {"paymentMethod", "PaymentMethod", QVEntityName::paymentMethod},
    {"vendor", "Vendor", QVEntityName::vendor},
};
// A null result means the key isn't a simple option reference. The pointer leads into the constant
// table and stays valid.
const RefKey* refKey(const QString& k) {
    for (const auto& r : kRefKeys)
        if (k == QLatin1String(r.attribute)) return &r;
    return nullptr;
}

// An option used in an update becomes visible again and gets a new date, even if it had been
// hidden.
void touch(const ObjectPtr& option) {
    option->setValue("modifiedDate", now());
    option->setValue("isHidden", false);
}

// ID form: text → URL → object id of this store → loaded object of the expected entity.
ObjectPtr resolveByID(TransactionContext& t, const QVariant& v, QVEntityName entity) {
    if (v.typeId() != QMetaType::QString) return nullptr;
    const QUrl url(v.toString(), QUrl::StrictMode);
    // A plain word is a valid relative URL, so the missing scheme is what tells a name from an ID.
    if (!url.isValid() || url.scheme().isEmpty()) return nullptr;
    auto o = t.fetchExistingObject(v.toString());
    // An ID of another kind must not pass, or a vendor could end up in the category relationship.
    if (!o || o->isDeleted() || o->entity().entity != entity) return nullptr;
    return o;
}

// Shared by both receipt forms, which differ only in how they turn a reference into an object. It
// goes through the editable keys and not through the group, so other entries are ignored. The
// first value that doesn't fit ends the whole check with an exception.
template <typename Resolve>
QVariantMap validateReceipt(const QVariantMap& group, const char* fn, Resolve resolve) {
    QVariantMap result;
    for (const auto& key : ItemKey::receiptKeysForUIEdit()) {
        const QString& name = key.key();
        if (!group.contains(name)) continue;
        const QVariant v = group.value(name);
        if (name == "subcategory" || refKey(name)) {
            ObjectPtr o = resolve(name, v);
            if (!o) throw invalid(QVEntityName::receipt, name, v, fn);
            touch(o);
            // From here on the map holds the object in place of the ID or name that was sent.
            result.insert(name, QVariant::fromValue(o));
            continue;
        }
        // Dates and the due-date text clear with an empty text.
        const bool clearing = (name == "receiptDate" || name == "reserveText42") &&
                              v.typeId() == QMetaType::QString && v.toString().isEmpty();
        // An empty text would fail the type check of a date, so clearing bypasses it. The empty
        // text stays in the result, and updateMetaInfoForReceipt turns it into null.
        if (!clearing && !fitsAttribute(QVEntityName::receipt, name, v))
            throw invalid(QVEntityName::receipt, name, v, fn);
        result.insert(name, v);
    }
    return result;
}
} // namespace

// --- Business cards ---

QVariantMap MetaInfo::validateForUpdateCard(TransactionContext& t, const QVariantMap& group) {
    static const char* fn = "validateForUpdateCard(_:context:)";
    std::optional<QString> localization;
    const QVariant l = group.value(kLocalizationName);
    // The localization is optional and is only passed on when a region option has to be created or
    // found. Any type other than text counts as absent.
    if (l.typeId() == QMetaType::QString) localization = l.toString();
    QVariantMap result;
    for (const auto& key : ItemKey::cardKeysForUI()) {
        const QString& name = key.key();
        if (!group.contains(name)) continue;
        const QVariant v = group.value(name);
        if (name == "region") {
            if (v.typeId() != QMetaType::QString) throw invalid(QVEntityName::businessCard, name, v, fn);
            // The region comes as a name, so a new one is created when needed; all other card
            // values are only checked and copied.
            auto region = OptionOperations::createOptionIfNotExists(t, OptionKind::region, v.toString(),
                                                                    nullptr, localization);
            if (!region || region->entity().entity != QVEntityName::region)
                throw invalid(QVEntityName::businessCard, name, v, fn);
            touch(region);
            result.insert(name, QVariant::fromValue(region));
            continue;
        }
        if (!fitsAttribute(QVEntityName::businessCard, name, v))
            throw invalid(QVEntityName::businessCard, name, v, fn);
        result.insert(name, v);
    }
    return result;
}

// --- Receipts ---

QVariantMap MetaInfo::validateForUpdateReceipt1(TransactionContext& t, const QVariantMap& group) {
    return validateReceipt(group, "_validateForUpdateReceipt1(_:context:)",
                           [&](const QString& name, const QVariant& v) -> ObjectPtr {
                               if (const RefKey* r = refKey(name)) return resolveByID(t, v, r->entity);
                               // Sub-category: its category must be in the change too.
                               auto category =
                                   resolveByID(t, group.value("category"), QVEntityName::category);
                               // A sub-category sent without a valid category is refused, even if
                               // the receipt already has a category.
                               if (!category) return nullptr;
                               auto sub = resolveByID(t, v, QVEntityName::category);
                               if (!sub) return nullptr;
                               // The parent must be the very category in this change. A
                               // sub-category with code 0 is exempt and goes with any category.
                               if (sub->integerValue("code") != 0 && sub->object("parent") != category)
                                   return nullptr;
                               return sub;
                           });
}

QVariantMap MetaInfo::validateForUpdateReceipt2(TransactionContext& t, const QVariantMap& group) {
    return validateReceipt(group, "_validateForUpdateReceipt2(_:context:)",
                           [&](const QString& name, const QVariant& v) -> ObjectPtr {
                               // In this form every reference is a text, and an option that
                               // doesn't exist yet is created, so an unknown name is no error.
                               if (v.typeId() != QMetaType::QString) return nullptr;
                               auto byName = [&](const RefKey& r, const QString& text,
                                                 const ObjectPtr& parent) {
                                   auto o = OptionOperations::createOptionIfNotExists(
                                       t, QString::fromLatin1(r.kindText), text, parent);
                                   return o && o->entity().entity == r.entity ? o : nullptr;
                               };
                               if (const RefKey* r = refKey(name)) return byName(*r, v.toString(), nullptr);
                               const RefKey& category = *refKey("category");
                               // A blank sub-category is looked up without a parent, and then the
                               // category need not be in the group.
                               if (trimBlanks(v.toString()).isEmpty())
                                   return byName(category, v.toString(), nullptr);
                               const QVariant c = group.value("category");
                               if (c.typeId() != QMetaType::QString) return nullptr;
                               // The category comes first because the sub-category needs it as
                               // parent. With "Travel" and "Taxi", Travel is found or created,
                               // then Taxi is requested with Travel as its parent.
                               auto parent = byName(category, c.toString(), nullptr);
                               if (!parent) return nullptr;
                               return byName(category, v.toString(), parent);
                           });
}

void MetaInfo::updateMetaInfoForReceipt(const ContentList& contents, const QVariantMap& validated) {
    for (const auto& c : contents)
        for (auto it = validated.cbegin(); it != validated.cend(); ++it) {
            const QVariant& v = it.value();
            // The counterpart of the clearing rule in validateReceipt: an empty text is stored as
            // null, directly on the object. Contents that aren't receipts are skipped for these
            // two keys.
            if ((it.key() == "receiptDate" || it.key() == "reserveText42") &&
                v.typeId() == QMetaType::QString && v.toString().isEmpty()) {
                if (c->entity().entity == QVEntityName::receipt) c->setValue(it.key(), QVariant());
                continue;
            }
            ContentProperties::setValue(*c, it.key(), v);
        }
}

// --- Labels ---

std::vector<ObjectPtr> MetaInfo::searchAllLabels(ObjectContext& c) {
    FetchRequest r(QVEntityName::label);
    r.sortDescriptors = {{"sortIndex", true, SortDescriptor::Comparator::Plain}};
    // Only saved labels are fetched. Labels created during the current validation are tracked by
    // validateForUpdateLabels in its own list. The sort order matters, because that list is later
    // renumbered from front to back.
    r.includesPendingChanges = false;
    r.returnsDistinctResults = true;
    try {
        return c.fetchObjects(r);
    } catch (const QVCoreDataError& e) {
        throw QVDB_ERROR(ErrorKind::makeInternalError(std::make_exception_ptr(e)), "searchAllLabels()");
    }
}

ObjectPtr MetaInfo::findLabel(const QString& name, const std::vector<ObjectPtr>& labels) {
    // Brings both names to the composed form, so an "é" stored as one character matches an "e"
    // followed by a combining accent. Upper and lower case still differ, and the first match wins.
    const QString wanted = name.normalized(QString::NormalizationForm_C);
    for (const auto& l : labels) {
        const QVariant n = l->value("name");
        if (n.isNull()) continue;
        if (n.toString().normalized(QString::NormalizationForm_C) == wanted) return l;
    }
    return nullptr;
}

ObjectPtr MetaInfo::createLabelIfNotExist(TransactionContext& t, const QString& name,
                                          const std::vector<ObjectPtr>& existed) {
    if (auto l = findLabel(name, existed)) return l;
    auto l = t.create(QVEntityName::label);
    if (!l || l->entity().entity != QVEntityName::label)
        throw QVDB_ERROR(ErrorKind::makeManagedObjectNotExist(QStringList{"Label", name}),
                         "_createLabelIfNotExist(with:existedLabels:context:)");
    // The name is stored as it was given, without normalization. The new label isn't added to the
    // existing ones here; the caller does that.
    l->setValue("name", name);
    return l;
}

std::optional<LabelChange> MetaInfo::validateForUpdateLabels(TransactionContext& t,
                                                             const QVariantMap& group) {
    static const QString fn = QStringLiteral("validateForUpdateLabels(_:context:)");
    const QVariant entries = group.value("labels");
    // Entries of the wrong shape give nullopt, which updateMetaInfo treats as no label change. A
    // missing flag or name inside a well-formed entry throws instead.
    if (entries.typeId() != QMetaType::QVariantList) return std::nullopt;
    for (const auto& e : entries.toList())
        if (e.typeId() != QMetaType::QVariantMap) return std::nullopt;
    std::vector<ObjectPtr> labels = searchAllLabels(t.context());
    LabelChange change;
    for (const auto& e : entries.toList()) {
        const QVariantMap entry = e.toMap();
        const auto flag = changeFlagFromVariant(entry.value(QVItemAttributeKey::labelChangeFlag.key()));
        if (!flag) throw QVDB_ERROR(ErrorKind::makeRequired(QVItemAttributeKey::labelChangeFlag), fn);
        const QVariant name = entry.value(QVItemAttributeKey::labelName.key());
        if (name.typeId() != QMetaType::QString)
            throw QVDB_ERROR(ErrorKind::makeRequired(QVItemAttributeKey::labelName), fn);
        if (*flag == ChangeFlag::insert) {
            auto l = createLabelIfNotExist(t, name.toString(), labels);
            // A new label joins the list so that a second entry with the same name finds it
            // instead of creating a twin, and so that it gets a sort index below.
            if (l->objectID().isTemporaryID() && std::find(labels.begin(), labels.end(), l) == labels.end())
                labels.push_back(l);
            change.added.push_back(l);
        } else if (*flag == ChangeFlag::delete_) {
            // Removing a label that doesn't exist is ignored, since the wanted state is already
            // reached.
            if (auto l = findLabel(name.toString(), labels)) change.removed.push_back(l);
        }
    }
    // Numbers the labels from 0 without gaps. With three saved labels and one new one, the new one
    // gets 3.
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i]->setValue("sortIndex", qlonglong(i));
    return change;
}

void MetaInfo::updateLabels(QVContentMO& content, const std::vector<ObjectPtr>& added,
                            const std::vector<ObjectPtr>& removed) {
    std::vector<ObjectPtr> labels = content.objects("labels");
    // Removal runs before adding, so a label in both lists ends up attached.
    if (!removed.empty())
        labels.erase(std::remove_if(labels.begin(), labels.end(),
                                    [&](const ObjectPtr& l) {
                                        return std::find(removed.begin(), removed.end(), l) != removed.end();
                                    }),
                     labels.end());
    // Skips labels already attached, which also covers a label listed twice in the additions.
    for (const auto& l : added)
        if (std::find(labels.begin(), labels.end(), l) == labels.end()) labels.push_back(l);
    content.setObjects("labels", labels);
}

void MetaInfo::assignLabels(TransactionContext& t, const LabelChange& change, const ContentList& contents) {
    for (const auto& c : contents)
        updateLabels(*c, change.added, change.removed);
    // Runs after all given contents have been changed, because a label may be deleted only once no
    // content uses it. This relies on the label's "contents" following the change made from the
    // content's side.
    for (const auto& l : change.removed)
        if (l->objects("contents").empty()) t.deleteObject(l);
}

// --- The whole update ---

void MetaInfo::writeValues(const ContentList& contents, const QVariantMap& values) {
    for (const auto& c : contents)
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ContentProperties::setValue(*c, it.key(), it.value());
}

ContentList MetaInfo::updateMetaInfo(TransactionContext& t, const QStringList& ids,
                                     const QVariantMap& changes) {
    auto contents = t.fetchExistingObjects<QVContentMO>(ids);
    // One ID that can't be loaded refuses the whole call, so no part of the selection is updated
    // alone.
    if (qsizetype(contents.size()) != ids.size())
        throw QVDB_ERROR(ErrorKind::makeManagedObjectNotExist(ids),
                         "updateMetaInfo(byStringIDs:withChanges:)");
    for (const auto& c : contents)
        if (c->isDeleted())
            throw QVDB_ERROR(ErrorKind::makeManagedObjectNotExist(ids),
                             "updateMetaInfo(byStringIDs:withChanges:)");
    updateMetaInfo(t, contents, changes);
    return contents;
}

void MetaInfo::updateMetaInfo(TransactionContext& t, const ContentList& contents,
                              const QVariantMap& changes) {
    static const char* fn = "updateMetaInfo(by:withChanges:)";
    // An empty optional means the group wasn't sent, which is different from a group that was sent
    // without usable keys.
    std::optional<QVariantMap> base, document, photo, card, receipt;
    std::optional<LabelChange> labels;
    // 1. Check every group before anything is written.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const auto kind = metaInfoKindFromRawValue(it.key());
        // An unknown group name is an error, whereas unknown keys inside a known group are
        // ignored.
        if (!kind || it.value().typeId() != QMetaType::QVariantMap)
            throw QVDB_ERROR(ErrorKind::makeParam(QStringLiteral("Invalid prameters. ") + it.key() + ", " +
                                                  describe(it.value())),
                             QString::fromLatin1(fn));
        const QVariantMap group = it.value().toMap();
        // For groups without references: keeps the named keys and refuses the first value of a
        // wrong type.
        auto checkPlain = [&](QVEntityName e, const QStringList& keys) {
            QVariantMap g = filterKeys(group, keys);
            for (auto k = g.cbegin(); k != g.cend(); ++k)
                if (!fitsAttribute(e, k.key(), k.value())) throw invalid(e, k.key(), k.value(), fn);
            return g;
        };
        switch (*kind) {
        case MetaInfoKind::base:
            base = checkPlain(QVEntityName::content, {"title", "docType"});
            break;
        case MetaInfoKind::document:
            document = checkPlain(QVEntityName::document, {"documentMemo", "documentDate"});
            break;
        case MetaInfoKind::photo:
            photo = checkPlain(QVEntityName::photo, {"latitude", "longitude", "photoDate", "photoMemo"});
            break;
        case MetaInfoKind::card:
            card = validateForUpdateCard(t, group);
            break;
        case MetaInfoKind::receipt: {
            // Names are used only when the switch is a real boolean true. A missing switch, a
            // number or a text selects the ID form.
            const QVariant byName = group.value(IsUsingOptionNameKey);
            receipt = byName.typeId() == QMetaType::Bool && byName.toBool()
                          ? validateForUpdateReceipt2(t, group)
                          : validateForUpdateReceipt1(t, group);
            break;
        }
        case MetaInfoKind::label:
            labels = validateForUpdateLabels(t, group);
            break;
        }
    }
    // 2. Every group must fit every content: a kind's keys on another kind, or a document type
    // that would no longer match the stored entity, refuse the whole update.
    auto requireKind = [&](const std::optional<QVariantMap>& g, QVEntityName e) {
        // A group left with no usable keys writes nothing, so it may be sent for any kind of
        // content.
        if (!g || g->isEmpty()) return;
        for (const auto& c : contents)
            if (!isKindOf(*c, e)) {
                const auto first = g->cbegin();
                throw invalid(e, first.key(), first.value(), fn);
            }
    };
    requireKind(document, QVEntityName::document);
    requireKind(photo, QVEntityName::photo);
    requireKind(card, QVEntityName::businessCard);
    requireKind(receipt, QVEntityName::receipt);
    if (base && base->contains("docType")) {
        const QVariant v = base->value("docType");
        // The document type can be repeated but not changed: it must equal the type of each
        // content, and null is refused.
        for (const auto& c : contents)
            if (v.isNull() || v.toLongLong() != c->docType())
                throw invalid(QVEntityName::content, "docType", v, fn);
    }
    // 3. Write.
    for (const auto& c : contents) {
        // Handles one content completely before the next, so assignLabels sees one content at a
        // time. A removed label used by two of them survives the first pass and is deleted in the
        // second, if nothing else uses it.
        const ContentList one{c};
        for (const auto* g : {&base, &document, &photo, &card})
            if (*g) writeValues(one, **g);
        if (receipt) updateMetaInfoForReceipt(one, *receipt);
        if (labels) assignLabels(t, *labels, one);
        // Has to come last, since hasChanges must see the writes above. A content that nothing
        // changed keeps its old date.
        if (c->isInserted() || c->hasChanges()) c->setValue("modifiedDate", now());
    }
}

} // namespace qv::db
