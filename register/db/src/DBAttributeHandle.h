#pragma once

// The option records a business card or receipt links to (region, card number, card type, currency
// sign, payment method, vendor), found or made inside the caller's transaction. A use makes a hidden
// option visible again. Failures are logged and give no record.

#include "QVDBManager/Entities.h"
#include "QVDBManager/TransactionContext.h"

#include <QString>

#include <memory>
#include <optional>

namespace qv::reg {

class DBAttributeHandle {
public:
    using Value = std::optional<QString>;
    static std::shared_ptr<db::QVRegionMO> addRegionMO(const Value& value, db::TransactionContext& t);
    static std::shared_ptr<db::QVCardNumberMO> addCardNumberMO(const Value& value, db::TransactionContext& t);
    static std::shared_ptr<db::QVCardTypeMO> addCardTypeMO(const Value& value, db::TransactionContext& t);
    static std::shared_ptr<db::QVCurrencySignMO> addCurrencySignMO(const Value& value,
                                                                   db::TransactionContext& t);
    static std::shared_ptr<db::QVPaymentMethodMO> addPaymentMethodMO(const Value& value,
                                                                     db::TransactionContext& t);
    static std::shared_ptr<db::QVVendorMO> addVendorMO(const Value& value, db::TransactionContext& t);
    // A category below `under` (none: a top-level category).
    static std::shared_ptr<db::QVCategoryMO> addCategoryMO(const Value& value, const db::ObjectPtr& under,
                                                           db::TransactionContext& t);
    static std::shared_ptr<db::QVTaxCategoryMO> addTaxCategoryMO(const Value& value,
                                                                 db::TransactionContext& t);
    static std::shared_ptr<db::QVTaxTypeMO> addTaxTypeMO(const Value& value, db::TransactionContext& t);
};

} // namespace qv::reg
