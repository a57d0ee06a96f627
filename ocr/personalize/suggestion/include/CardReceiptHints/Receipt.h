#pragma once
// The record in which a receipt's metadata passes between the suite and the library, and the result of
// a search in a receipt dictionary or history file.

#include "CardReceiptHints/Utility.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace crh {

// Each field is read and replaced atomically through its accessor. Receipts are handed around as
// std::shared_ptr<Receipt> and compared by address.
class CRH_EXPORT Receipt {
public:
    // Sixteen empty texts and the no-date value.
    Receipt();
    // The first argument is the store's address.
    Receipt(std::string receiptAddress, std::string amount, std::string cardNumber, std::string cardType,
            std::string category, std::string comments, std::string currencySign, std::string paymentMethod,
            std::string receiptPhoneNumber, Date receiptDate, std::string subcategory, std::string tax,
            std::string taxCategory, std::string taxType, std::string vendor, std::string vendorKana,
            std::string contentID);
    Receipt(const Receipt&) = delete;
    Receipt& operator=(const Receipt&) = delete;

    // A new, independent receipt with every field of this one.
    std::shared_ptr<Receipt> copy() const;

    // The text field of that name ("Vendor", ..., "ContentID"); "" for any other name.
    std::string field(const std::string& name) const;
    // All sixteen texts, in field order (for comparing receipts).
    std::vector<std::string> texts() const;

#define CRH_RECEIPT_FIELD(Name)                                                                              \
    std::string Name() const {                                                                               \
        std::lock_guard lock(mutex_);                                                                        \
        return Name##_;                                                                                      \
    }                                                                                                        \
    void set##Name(std::string value) {                                                                      \
        std::lock_guard lock(mutex_);                                                                        \
        Name##_ = std::move(value);                                                                          \
    }
    CRH_RECEIPT_FIELD(Vendor)
    CRH_RECEIPT_FIELD(VendorKana)
    CRH_RECEIPT_FIELD(TaxType)
    CRH_RECEIPT_FIELD(TaxCategory)
    CRH_RECEIPT_FIELD(Category)
    CRH_RECEIPT_FIELD(Subcategory)
    CRH_RECEIPT_FIELD(Amount)
    CRH_RECEIPT_FIELD(Tax)
    CRH_RECEIPT_FIELD(PaymentMethod)
    CRH_RECEIPT_FIELD(CardType)
    CRH_RECEIPT_FIELD(CardNumber)
    CRH_RECEIPT_FIELD(Comments)
    CRH_RECEIPT_FIELD(CurrencySign)
    CRH_RECEIPT_FIELD(ReceiptAddress)
    CRH_RECEIPT_FIELD(ReceiptPhoneNumber)
    CRH_RECEIPT_FIELD(ContentID)
#undef CRH_RECEIPT_FIELD

    Date ReceiptDate() const {
        std::lock_guard lock(mutex_);
        return ReceiptDate_;
    }
    void setReceiptDate(Date value) {
        std::lock_guard lock(mutex_);
        ReceiptDate_ = value;
    }

private:
    mutable std::mutex mutex_;
    std::string Vendor_, VendorKana_, TaxType_, TaxCategory_, Category_, Subcategory_;
    Date ReceiptDate_;
    std::string Amount_, Tax_, PaymentMethod_, CardType_, CardNumber_, Comments_, CurrencySign_,
        ReceiptAddress_, ReceiptPhoneNumber_, ContentID_;
};

using ReceiptRecords = std::vector<std::vector<std::string>>;

// Every record of the file searched, a copy of the first match (or empty) and its position (or -1).
struct SearchReceiptDictionaryResult {
    ReceiptRecords records;
    std::vector<std::string> record;
    int32_t index = -1;
};

} // namespace crh
