#pragma once
// The preset data of a new store, the single-row creators that re-create a missing default option,
// the default-option accessors of a stack and the per-store cache of the defaults' object ids.

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Resources.h"

namespace qv::db {

struct QVDB_EXPORT PresetCreator {
    // Seeds a new store: the version record, the default rows, currency signs, the categories, tax
    // categories, tax types and payment methods of the application language, and the regions.
    static void createPresetData(TransactionContext& t);

    static void createCategory(TransactionContext& t, LanguageType language);
    static void createTaxCategory(TransactionContext& t, LanguageType language);
    static void createTaxType(TransactionContext& t, LanguageType language);
    static void createPaymentMethod(TransactionContext& t, LanguageType language);
    // One Region row per identifier of the framework's region table; those not among the default
    // ids are hidden.
    static void createRegion(TransactionContext& t);

    static std::shared_ptr<QVVendorMO> createVendor(TransactionContext& t, qint64 code, const QString& value,
                                                    bool isPreset, qint64 refCount = 0);
    static std::shared_ptr<QVCardTypeMO> createCardType(TransactionContext& t, qint64 code,
                                                        const QString& value, bool isPreset,
                                                        qint64 refCount = 0);
    static std::shared_ptr<QVCardNumberMO> createCardNumber(TransactionContext& t, qint64 code,
                                                            const QString& value, bool isPreset,
                                                            qint64 refCount = 0);
    static std::shared_ptr<QVCurrencySignMO> createCurrencySign(TransactionContext& t, qint64 code,
                                                                const QString& value, bool isPreset,
                                                                qint64 refCount = 0);
    static std::shared_ptr<QVPaymentMethodMO> createPaymentMethod(TransactionContext& t, qint64 code,
                                                                  qint64 sequence, const QString& value,
                                                                  bool isPreset, qint64 refCount = 0);
    static std::shared_ptr<QVTaxCategoryMO> createTaxCategory(TransactionContext& t, qint64 code,
                                                              qint64 sequence, const QString& value,
                                                              bool isPreset, qint64 refCount = 0);
    static std::shared_ptr<QVTaxTypeMO> createTaxType(TransactionContext& t, qint64 code, qint64 sequence,
                                                      const QString& value, bool isPreset,
                                                      qint64 refCount = 0);
    static std::shared_ptr<QVCategoryMO> createCategory(TransactionContext& t, qint64 code, qint64 parentCode,
                                                        const QString& value, bool isPreset, qint64 sequence,
                                                        const std::shared_ptr<QVCategoryMO>& parent);
    static std::shared_ptr<QVRegionMO> createRegion(TransactionContext& t, const QString& optionID,
                                                    const QString& value, bool isPreset, bool isHidden,
                                                    qint64 sequence);
};

// The default option of each list ("nothing chosen"), found in the stack's main context and
// re-created in a transaction of its own when it is missing. None when it can be neither found nor
// made; they never throw and must not be called from inside a transaction.
struct QVDB_EXPORT DefaultOptions {
    static std::shared_ptr<QVVendorMO> defaultVendor(DataStackManager& stack);
    static std::shared_ptr<QVPaymentMethodMO> defaultPaymentMethod(DataStackManager& stack);
    static std::shared_ptr<QVCardTypeMO> defaultCardType(DataStackManager& stack);
    static std::shared_ptr<QVCategoryMO> defaultCategory(DataStackManager& stack);
    static std::shared_ptr<QVCardNumberMO> defaultCardNumber(DataStackManager& stack);
    static std::shared_ptr<QVCurrencySignMO> defaultCurrencySign(DataStackManager& stack);
    static std::shared_ptr<QVTaxCategoryMO> defaultTaxCategory(DataStackManager& stack);
    static std::shared_ptr<QVTaxTypeMO> defaultTaxType(DataStackManager& stack);
    static std::shared_ptr<QVRegionMO> defaultRegion(DataStackManager& stack);

    // The predicate that identifies the default row of an option entity.
    static PredicatePtr defaultPredicate(QVEntityName entity);
    // The default row of an entity inside a running transaction (its own inserts seen), or none.
    static ObjectPtr defaultInTransaction(TransactionContext& t, QVEntityName entity);

    // Records the nine defaults' object ids for the stack's store; throws managedObjectNotExist
    // ("Default Vendor Object!" ...) naming the first one that is missing.
    static void cacheDefaultMOs(DataStackManager& stack);
    // Sets the default options on a new receipt from its store's cache (nothing without an entry).
    static void applyReceiptDefaults(QVReceiptMO& receipt);
};

} // namespace qv::db
