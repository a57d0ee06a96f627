/*
 * Finds or creates the small lookup records that cards and receipts point to. The public methods
 * are thin wrappers over one template, option(), and give it a name for the log, the entity kind
 * and how to look the text up. A null pointer stands alike for no value, a failure and a record of
 * the wrong class, so callers test it before linking. The methods keep no state of their own; they
 * work in the transaction passed in.
 */
#include "DBAttributeHandle.h"

#include "QVDBManager/CoreDataError.h"
#include "QVDBManager/OptionOperations.h"
#include "QVLog/QVLog.h"

#include <QDateTime>

namespace qv::reg {

using namespace qv::db;

namespace {

// One option of `kind` for the value: found or made, then shown and dated; none for no value, a
// failure or a record of another entity.
template <typename T>
std::shared_ptr<T> option(TransactionContext& t, const char* name, const QString& kind,
                          const DBAttributeHandle::Value& value, bool byOptionID,
                          const ObjectPtr& parent = nullptr) {
    // Start and End are logged even when there is no value, so the pair does not show that a
    // record was found.
    QVLOG_INFO("%s Start", name);
    std::shared_ptr<T> found;
    if (value) {
        try {
            // The parent counts only for the lookup by text; the lookup by option id ignores it.
            const ObjectPtr o = byOptionID
                                    ? OptionOperations::createOptionIfNotExistsByOptionID(t, kind, *value)
                                    : OptionOperations::createOptionIfNotExists(t, kind, *value, parent);
            // The cast gives null for a record of another entity, and that record's flag and date
            // then stay untouched.
            found = std::dynamic_pointer_cast<T>(o);
            if (found) {
                found->setValue(QStringLiteral("isHidden"), false);
                found->setValue(QStringLiteral("modifiedDate"), QDateTime::currentDateTimeUtc());
            }
        } catch (const std::exception& e) {
            QVLOG_ERROR("%s catch exception. %s", name, e.what());
            // The exception may come from setValue after the record was found, so the pointer is
            // cleared to keep a half-updated record from being returned.
            found.reset();
        }
    }
    QVLOG_INFO("%s End", name);
    return found;
}

} // namespace

// The text of a region is an option id, unlike that of the other kinds here, which are looked up
// by their value.
std::shared_ptr<QVRegionMO> DBAttributeHandle::addRegionMO(const Value& value, TransactionContext& t) {
    return option<QVRegionMO>(t, "addRegionMO", QStringLiteral("Region"), value, true);
}
std::shared_ptr<QVCardNumberMO> DBAttributeHandle::addCardNumberMO(const Value& value,
                                                                   TransactionContext& t) {
    return option<QVCardNumberMO>(t, "addCardNumberMO", QStringLiteral("CardNumber"), value, false);
}
std::shared_ptr<QVCardTypeMO> DBAttributeHandle::addCardTypeMO(const Value& value, TransactionContext& t) {
    return option<QVCardTypeMO>(t, "addCardTypeMO", QStringLiteral("CardType"), value, false);
}
std::shared_ptr<QVCurrencySignMO> DBAttributeHandle::addCurrencySignMO(const Value& value,
                                                                       TransactionContext& t) {
    return option<QVCurrencySignMO>(t, "addCurrencySignMO", QStringLiteral("CurrencySign"), value, false);
}
std::shared_ptr<QVPaymentMethodMO> DBAttributeHandle::addPaymentMethodMO(const Value& value,
                                                                         TransactionContext& t) {
    return option<QVPaymentMethodMO>(t, "addPaymentMethodMO", QStringLiteral("PaymentMethod"), value, false);
}
std::shared_ptr<QVVendorMO> DBAttributeHandle::addVendorMO(const Value& value, TransactionContext& t) {
    return option<QVVendorMO>(t, "addVendorMO", QStringLiteral("Vendor"), value, false);
}
// A subcategory is made by passing the category as `under`, so the category has to be resolved
// first.
std::shared_ptr<QVCategoryMO> DBAttributeHandle::addCategoryMO(const Value& value, const ObjectPtr& under,
                                                               TransactionContext& t) {
    return option<QVCategoryMO>(t, "addCategoryMO", QStringLiteral("Category"), value, false, under);
}
std::shared_ptr<QVTaxCategoryMO> DBAttributeHandle::addTaxCategoryMO(const Value& value,
                                                                     TransactionContext& t) {
    return option<QVTaxCategoryMO>(t, "addTaxCategoryMO", QStringLiteral("TaxCategory"), value, false);
}
std::shared_ptr<QVTaxTypeMO> DBAttributeHandle::addTaxTypeMO(const Value& value, TransactionContext& t) {
    return option<QVTaxTypeMO>(t, "addTaxTypeMO", QStringLiteral("TaxType"), value, false);
}

} // namespace qv::reg
