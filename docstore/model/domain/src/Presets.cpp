#include "QVDBManager/Presets.h"

#include "QVDBManager/RegionTable.h"

#include <map>

namespace qv::db {

namespace {
const QString kEmpty = QStringLiteral("");

template <typename T>
std::shared_ptr<T> createCoded(TransactionContext& t, qint64 code, const QString& value, bool isPreset,
                               std::optional<qint64> sequence = std::nullopt) {
    return t.create<T>([&](T& o) {
        o.setValue("code", qlonglong(code));
        o.setValue("value", value.isNull() ? kEmpty : value);
        o.setValue("isPreset", isPreset);
        if (sequence) o.setValue("sequence", qlonglong(*sequence));
    });
}

std::vector<SortDescriptor> optionOrder() {
    return {{"sequence", true, SortDescriptor::Comparator::Plain},
            {"value", true, SortDescriptor::Comparator::LocalizedCaseInsensitive}};
}

// The saved options of an entity that match, in display order.
std::vector<ObjectPtr> searchSaved(ObjectContext& c, QVEntityName entity, const PredicatePtr& p) {
    FetchRequest r(entity, p);
    r.sortDescriptors = optionOrder();
    r.includesPendingChanges = false;
    r.returnsDistinctResults = true;
    return c.fetchObjects(r);
}

PredicatePtr codedDefault(qint64 code, const QString& value) {
    return Predicate::andPredicate({Predicate::equal("code", qlonglong(code)),
                                    Predicate::equal("value", value), Predicate::equal("isPreset", true)});
}

template <typename T>
std::shared_ptr<T> searchDefault(DataStackManager& stack, QVEntityName entity,
                                 const std::function<void(TransactionContext&)>& create) {
    const PredicatePtr p = DefaultOptions::defaultPredicate(entity);
    auto find = [&]() -> ObjectPtr {
        try {
            ObjectPtr found;
            stack.syncSearchForUI([&](ObjectContext& c) {
                auto list = searchSaved(c, entity, p);
                if (!list.empty()) found = list.front();
            });
            return found;
        } catch (...) {
            return nullptr;
        }
    };
    ObjectPtr o = find();
    if (!o) {
        try {
            stack.checkStoreStatus();
            stack.performAndWait([&](TransactionContext& t) { create(t); });
        } catch (...) {
            // Not creatable now: the caller gets none.
        }
        o = find();
    }
    return std::dynamic_pointer_cast<T>(o);
}

struct CacheEntry {
    QVEntityName entity;
    const char* message;
};
const CacheEntry kCacheOrder[] = {
    {QVEntityName::vendor, "Default Vendor Object!"},
    {QVEntityName::paymentMethod, "Default PaymentMethod Object!"},
    {QVEntityName::cardType, "Default CardType Object!"},
    {QVEntityName::category, "Default Category Object!"},
    {QVEntityName::cardNumber, "Default CardNumber Object!"},
    {QVEntityName::currencySign, "Default CurrencySign Object!"},
    {QVEntityName::taxCategory, "Default TaxCategory Object!"},
    {QVEntityName::taxType, "Default TaxType Object!"},
    {QVEntityName::region, "Default Region Object!"},
};
} // namespace

// --- Single-row creators ---

std::shared_ptr<QVVendorMO> PresetCreator::createVendor(TransactionContext& t, qint64 code,
                                                        const QString& value, bool isPreset, qint64) {
    return createCoded<QVVendorMO>(t, code, value, isPreset);
}
std::shared_ptr<QVCardTypeMO> PresetCreator::createCardType(TransactionContext& t, qint64 code,
                                                            const QString& value, bool isPreset, qint64) {
    return createCoded<QVCardTypeMO>(t, code, value, isPreset);
}
std::shared_ptr<QVCardNumberMO> PresetCreator::createCardNumber(TransactionContext& t, qint64 code,
                                                                const QString& value, bool isPreset, qint64) {
    return createCoded<QVCardNumberMO>(t, code, value, isPreset);
}
std::shared_ptr<QVCurrencySignMO> PresetCreator::createCurrencySign(TransactionContext& t, qint64 code,
                                                                    const QString& value, bool isPreset,
                                                                    qint64) {
    return createCoded<QVCurrencySignMO>(t, code, value, isPreset);
}
std::shared_ptr<QVPaymentMethodMO> PresetCreator::createPaymentMethod(TransactionContext& t, qint64 code,
                                                                      qint64 sequence, const QString& value,
                                                                      bool isPreset, qint64) {
    return createCoded<QVPaymentMethodMO>(t, code, value, isPreset, sequence);
}
std::shared_ptr<QVTaxCategoryMO> PresetCreator::createTaxCategory(TransactionContext& t, qint64 code,
                                                                  qint64 sequence, const QString& value,
                                                                  bool isPreset, qint64) {
    return createCoded<QVTaxCategoryMO>(t, code, value, isPreset, sequence);
}
std::shared_ptr<QVTaxTypeMO> PresetCreator::createTaxType(TransactionContext& t, qint64 code, qint64 sequence,
                                                          const QString& value, bool isPreset, qint64) {
    return createCoded<QVTaxTypeMO>(t, code, value, isPreset, sequence);
}
std::shared_ptr<QVCategoryMO> PresetCreator::createCategory(TransactionContext& t, qint64 code,
                                                            qint64 parentCode, const QString& value,
                                                            bool isPreset, qint64 sequence,
                                                            const std::shared_ptr<QVCategoryMO>& parent) {
    return t.create<QVCategoryMO>([&](QVCategoryMO& o) {
        o.setValue("code", qlonglong(code));
        o.setValue("parentCode", qlonglong(parentCode));
        o.setValue("value", value.isNull() ? kEmpty : value);
        o.setValue("sequence", qlonglong(sequence));
        o.setValue("isPreset", isPreset);
        o.setObject("parent", parent);
    });
}
std::shared_ptr<QVRegionMO> PresetCreator::createRegion(TransactionContext& t, const QString& optionID,
                                                        const QString& value, bool isPreset, bool isHidden,
                                                        qint64 sequence) {
    return t.create<QVRegionMO>([&](QVRegionMO& o) {
        o.setValue("optionID", optionID);
        o.setValue("value", value.isNull() ? kEmpty : value);
        o.setValue("isPreset", isPreset);
        o.setValue("isHidden", isHidden);
        o.setValue("sequence", qlonglong(sequence));
    });
}

// --- Seeding ---

void PresetCreator::createPresetData(TransactionContext& t) {
    t.updateDBVersion(std::nullopt, DBVersion{1.0f, 10.0f, 1.0f});
    for (const auto& r : PresetData::vendor())
        createVendor(t, r.code, r.value, r.isPreset, r.refCount);
    for (const auto& r : PresetData::paymentMethod())
        createPaymentMethod(t, r.code, sequenceOf(r.code, PresetData::defaultSequenceOfPaymentMethod()),
                            r.value, r.isPreset, r.refCount);
    for (const auto& r : PresetData::cardType())
        createCardType(t, r.code, r.value, r.isPreset, r.refCount);
    for (const auto& r : PresetData::cardNumber())
        createCardNumber(t, r.code, r.value, r.isPreset, r.refCount);
    for (const auto& r : PresetData::currencySign())
        createCurrencySign(t, r.code, r.value, r.isPreset, r.refCount);
    for (const auto& r : PresetData::taxCategory())
        createTaxCategory(t, r.code, 0, r.value, r.isPreset, r.refCount);
    for (const auto& r : PresetData::taxType())
        createTaxType(t, r.code, 0, r.value, r.isPreset, r.refCount);
    {
        std::map<qint64, std::shared_ptr<QVCategoryMO>> byCode;
        for (const auto& r : PresetData::category()) {
            auto it = byCode.find(r.parentCode);
            auto parent = it == byCode.end() ? nullptr : it->second;
            byCode[r.code] = createCategory(t, r.code, r.parentCode, r.value, true, r.sequence, parent);
        }
    }
    const LanguageType language = AppLanguage::appLanguageType();
    createCategory(t, language);
    createTaxCategory(t, language);
    createTaxType(t, language);
    createPaymentMethod(t, language);
    createRegion(t);
}

void PresetCreator::createCategory(TransactionContext& t, LanguageType language) {
    std::map<qint64, std::shared_ptr<QVCategoryMO>> byCode;
    for (const auto& r : CategoryResource::categories(language)) {
        auto it = byCode.find(r.parentCode);
        auto parent = it == byCode.end() ? nullptr : it->second;
        byCode[r.code] = createCategory(t, r.code, r.parentCode, r.value, true, r.sequence, parent);
    }
}
void PresetCreator::createTaxCategory(TransactionContext& t, LanguageType language) {
    for (const auto& r : TaxCategoryResource::taxCategories(language))
        createTaxCategory(t, r.code, sequenceOf(r.code, TaxCategoryResource::sequence()), r.value, r.isPreset,
                          r.refCount);
}
void PresetCreator::createTaxType(TransactionContext& t, LanguageType language) {
    for (const auto& r : TaxTypeResource::taxTypes(language))
        createTaxType(t, r.code, sequenceOf(r.code, TaxTypeResource::sequence()), r.value, r.isPreset,
                      r.refCount);
}
void PresetCreator::createPaymentMethod(TransactionContext& t, LanguageType language) {
    for (const auto& r : PaymentMethodResource::paymentMethods(language))
        createPaymentMethod(t, r.code, sequenceOf(r.code, PaymentMethodResource::sequence()), r.value,
                            r.isPreset, r.refCount);
}
void PresetCreator::createRegion(TransactionContext& t) {
    if (!RegionTable::bundlePath()) return;
    const QStringList& defaults = RegionTable::defaultRegionIDs();
    for (const auto& id : RegionTable::allRegionIDs())
        createRegion(t, id, kEmpty, true, !defaults.contains(id), 0);
}

// --- Defaults ---

PredicatePtr DefaultOptions::defaultPredicate(QVEntityName entity) {
    switch (entity) {
    case QVEntityName::taxCategory: {
        const auto r = TaxCategoryResource::defaultTaxCategory();
        return codedDefault(r.code, r.value);
    }
    case QVEntityName::taxType: {
        const auto r = TaxTypeResource::defaultTaxType();
        return codedDefault(r.code, r.value);
    }
    case QVEntityName::region:
        return Predicate::andPredicate({Predicate::equal("optionID", RegionTable::kRegionID_Unknown),
                                        Predicate::equal("isPreset", true)});
    default:
        return codedDefault(0, kEmpty);
    }
}

ObjectPtr DefaultOptions::defaultInTransaction(TransactionContext& t, QVEntityName entity) {
    FetchRequest r(entity, defaultPredicate(entity));
    r.sortDescriptors = optionOrder();
    auto list = t.context().fetchObjects(r);
    return list.empty() ? nullptr : list.front();
}

std::shared_ptr<QVVendorMO> DefaultOptions::defaultVendor(DataStackManager& s) {
    return searchDefault<QVVendorMO>(s, QVEntityName::vendor, [](TransactionContext& t) {
        const auto& r = PresetData::defaultVendor();
        PresetCreator::createVendor(t, r.code, r.value, r.isPreset);
    });
}
std::shared_ptr<QVPaymentMethodMO> DefaultOptions::defaultPaymentMethod(DataStackManager& s) {
    return searchDefault<QVPaymentMethodMO>(s, QVEntityName::paymentMethod, [](TransactionContext& t) {
        const auto& r = PresetData::defaultPaymentMethod();
        PresetCreator::createPaymentMethod(t, r.code, 0, r.value, r.isPreset);
    });
}
std::shared_ptr<QVCardTypeMO> DefaultOptions::defaultCardType(DataStackManager& s) {
    return searchDefault<QVCardTypeMO>(s, QVEntityName::cardType, [](TransactionContext& t) {
        const auto& r = PresetData::defaultCardType();
        PresetCreator::createCardType(t, r.code, r.value, r.isPreset);
    });
}
std::shared_ptr<QVCategoryMO> DefaultOptions::defaultCategory(DataStackManager& s) {
    return searchDefault<QVCategoryMO>(s, QVEntityName::category, [](TransactionContext& t) {
        const auto& r = PresetData::defaultCategory();
        PresetCreator::createCategory(t, r.code, r.parentCode, r.value, true, r.sequence, nullptr);
    });
}
std::shared_ptr<QVCardNumberMO> DefaultOptions::defaultCardNumber(DataStackManager& s) {
    return searchDefault<QVCardNumberMO>(s, QVEntityName::cardNumber, [](TransactionContext& t) {
        const auto& r = PresetData::defaultCardNumber();
        PresetCreator::createCardNumber(t, r.code, r.value, r.isPreset);
    });
}
std::shared_ptr<QVCurrencySignMO> DefaultOptions::defaultCurrencySign(DataStackManager& s) {
    return searchDefault<QVCurrencySignMO>(s, QVEntityName::currencySign, [](TransactionContext& t) {
        const auto& r = PresetData::defaultCurrencySign();
        PresetCreator::createCurrencySign(t, r.code, r.value, r.isPreset);
    });
}
std::shared_ptr<QVTaxCategoryMO> DefaultOptions::defaultTaxCategory(DataStackManager& s) {
    return searchDefault<QVTaxCategoryMO>(s, QVEntityName::taxCategory, [](TransactionContext& t) {
        const auto r = TaxCategoryResource::defaultTaxCategory();
        PresetCreator::createTaxCategory(t, r.code, 0, r.value, true);
    });
}
std::shared_ptr<QVTaxTypeMO> DefaultOptions::defaultTaxType(DataStackManager& s) {
    return searchDefault<QVTaxTypeMO>(s, QVEntityName::taxType, [](TransactionContext& t) {
        const auto r = TaxTypeResource::defaultTaxType();
        PresetCreator::createTaxType(t, r.code, 0, r.value, true);
    });
}
std::shared_ptr<QVRegionMO> DefaultOptions::defaultRegion(DataStackManager& s) {
    return searchDefault<QVRegionMO>(s, QVEntityName::region, [](TransactionContext& t) {
        PresetCreator::createRegion(t, RegionTable::kRegionID_Unknown, kEmpty, true, false, 0);
    });
}

void DefaultOptions::cacheDefaultMOs(DataStackManager& stack) {
    std::vector<std::pair<QString, ObjectID>> found;
    for (const auto& e : kCacheOrder) {
        ObjectPtr o;
        switch (e.entity) {
        case QVEntityName::vendor:
            o = defaultVendor(stack);
            break;
        case QVEntityName::paymentMethod:
            o = defaultPaymentMethod(stack);
            break;
        case QVEntityName::cardType:
            o = defaultCardType(stack);
            break;
        case QVEntityName::category:
            o = defaultCategory(stack);
            break;
        case QVEntityName::cardNumber:
            o = defaultCardNumber(stack);
            break;
        case QVEntityName::currencySign:
            o = defaultCurrencySign(stack);
            break;
        case QVEntityName::taxCategory:
            o = defaultTaxCategory(stack);
            break;
        case QVEntityName::taxType:
            o = defaultTaxType(stack);
            break;
        default:
            o = defaultRegion(stack);
            break;
        }
        if (!o)
            throw QVDB_ERROR(ErrorKind::makeManagedObjectNotExist(QString::fromLatin1(e.message)),
                             "cacheDefaultMOs()");
        found.emplace_back(rawValue(e.entity), o->objectID());
    }
    for (const auto& [name, id] : found)
        DataStackManager::setCachedDefaultObjectID(stack.storeUUID(), name, id);
}

void DefaultOptions::applyReceiptDefaults(QVReceiptMO& receipt) {
    auto* c = receipt.managedObjectContext();
    if (!c) return;
    struct Slot {
        QVEntityName entity;
        const char* relation;
    };
    const Slot kSlots[] = {
        {QVEntityName::vendor, "vendor"},           {QVEntityName::paymentMethod, "paymentMethod"},
        {QVEntityName::cardType, "cardType"},       {QVEntityName::category, "category"},
        {QVEntityName::cardNumber, "cardNumber"},   {QVEntityName::currencySign, "currencySign"},
        {QVEntityName::taxCategory, "taxCategory"}, {QVEntityName::taxType, "taxType"}};
    for (const auto& s : kSlots) {
        const auto id = DataStackManager::cachedDefaultObjectID(c->storeUUID(), rawValue(s.entity));
        if (!id) continue;
        auto o = c->fetchExistingObject(*id);
        if (!o || o->entity().entity != s.entity) continue;
        receipt.setObject(s.relation, o);
        if (s.entity == QVEntityName::category) receipt.setObject("subcategory", o);
    }
}

} // namespace qv::db
