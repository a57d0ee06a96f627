#pragma once

// A receipt of the earlier receipt product and its page images, as the converter describes them
// in JSON: flat copies of rows of the product's receipt and image tables. Every field is optional.

#include <QString>

#include <cstdint>
#include <optional>

namespace qv::reg {

// clang-format off
// The receipt's keys in the table's order, each with its kind: I integer, T text.
#define QVHC_RECEIPT_FIELDS(I, T) \
    I(ReceiptID) \
    I(InboxID) \
    T(Inbox_Name) \
    I(InTrashBox) \
    I(Unchecked) \
    I(Vendor) \
    T(Vendor_Name) \
    I(TaxType) \
    I(Category) \
    T(Category_Name) \
    I(Subcategory) \
    T(Subcategory_Name) \
    I(TaxCategory) \
    T(ReceiptDate) \
    T(CreatedDate) \
    T(ModifiedDate) \
    T(Tax) \
    T(Amount) \
    I(PaymentMethod) \
    T(PaymentMethod_Value) \
    I(CardType) \
    T(CardType_Value) \
    I(CardNumber) \
    T(CardNumber_Value) \
    T(Tags) \
    T(Comments) \
    I(CurrencySign) \
    T(CurrencySign_Value) \
    I(OCRPageNumber) \
    T(VendorRect) \
    T(ReceiptDateRect) \
    T(TaxRect) \
    T(AmountRect) \
    T(PaymentMethodRect) \
    T(CardTypeRect) \
    T(CardNumberRect) \
    T(CurrencySignRect)
// clang-format on

struct QVHCReceiptEntity {
#define QVHC_INT_FIELD(name) std::optional<int32_t> name;
#define QVHC_TEXT_FIELD(name) std::optional<QString> name;
    QVHC_RECEIPT_FIELDS(QVHC_INT_FIELD, QVHC_TEXT_FIELD)
#undef QVHC_INT_FIELD
#undef QVHC_TEXT_FIELD

    static constexpr qsizetype kMaxJsonBytes = 1 << 20;
    // None for no text, a text over the cap, JSON that is no object, or a value of the wrong kind
    // for its key (an integer beyond 32 bits or with a fraction included).
    static std::optional<QVHCReceiptEntity> newInstance(const std::optional<QString>& jsonString);
    QString encode() const;
    int presentCount() const;
};

struct QVHCReceiptImageEntity {
    std::optional<int32_t> ImageID;
    std::optional<int32_t> ReceiptID;
    std::optional<int32_t> DeleteTarget;
    std::optional<int32_t> PageNumber;
    std::optional<int32_t> RotateType;
    std::optional<double> SkewAngle;
    std::optional<QString> ImageFile;
    static std::optional<QVHCReceiptImageEntity> newInstance(const QString& jsonString);
};

} // namespace qv::reg
