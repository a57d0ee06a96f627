#include "CardReceiptHints/Receipt.h"

namespace crh {

Receipt::Receipt() : ReceiptDate_(Utility::InitializeDate()) {}

Receipt::Receipt(std::string receiptAddress, std::string amount, std::string cardNumber, std::string cardType,
                 std::string category, std::string comments, std::string currencySign,
                 std::string paymentMethod, std::string receiptPhoneNumber, Date receiptDate,
                 std::string subcategory, std::string tax, std::string taxCategory, std::string taxType,
                 std::string vendor, std::string vendorKana, std::string contentID)
    : Receipt() {
    ReceiptAddress_ = std::move(receiptAddress);
    Amount_ = std::move(amount);
    CardNumber_ = std::move(cardNumber);
    CardType_ = std::move(cardType);
    Category_ = std::move(category);
    Comments_ = std::move(comments);
    CurrencySign_ = std::move(currencySign);
    PaymentMethod_ = std::move(paymentMethod);
    ReceiptPhoneNumber_ = std::move(receiptPhoneNumber);
    ReceiptDate_ = receiptDate;
    Subcategory_ = std::move(subcategory);
    Tax_ = std::move(tax);
    TaxCategory_ = std::move(taxCategory);
    TaxType_ = std::move(taxType);
    Vendor_ = std::move(vendor);
    VendorKana_ = std::move(vendorKana);
    ContentID_ = std::move(contentID);
}

std::shared_ptr<Receipt> Receipt::copy() const {
    auto out = std::make_shared<Receipt>();
    std::lock_guard lock(mutex_);
    out->Vendor_ = Vendor_;
    out->VendorKana_ = VendorKana_;
    out->TaxType_ = TaxType_;
    out->TaxCategory_ = TaxCategory_;
    out->Category_ = Category_;
    out->Subcategory_ = Subcategory_;
    out->ReceiptDate_ = ReceiptDate_;
    out->Amount_ = Amount_;
    out->Tax_ = Tax_;
    out->PaymentMethod_ = PaymentMethod_;
    out->CardType_ = CardType_;
    out->CardNumber_ = CardNumber_;
    out->Comments_ = Comments_;
    out->CurrencySign_ = CurrencySign_;
    out->ReceiptAddress_ = ReceiptAddress_;
    out->ReceiptPhoneNumber_ = ReceiptPhoneNumber_;
    out->ContentID_ = ContentID_;
    return out;
}

std::string Receipt::field(const std::string& name) const {
    static const char* const names[] = {
        "Vendor",      "VendorKana", "TaxType",      "TaxCategory",    "Category",
        "Subcategory", "Amount",     "Tax",          "PaymentMethod",  "CardType",
        "CardNumber",  "Comments",   "CurrencySign", "ReceiptAddress", "ReceiptPhoneNumber",
        "ContentID"};
    auto values = texts();
    for (size_t i = 0; i < values.size(); ++i)
        if (name == names[i]) return values[i];
    return {};
}

std::vector<std::string> Receipt::texts() const {
    std::lock_guard lock(mutex_);
    return {Vendor_,      VendorKana_, TaxType_,      TaxCategory_,    Category_,
            Subcategory_, Amount_,     Tax_,          PaymentMethod_,  CardType_,
            CardNumber_,  Comments_,   CurrencySign_, ReceiptAddress_, ReceiptPhoneNumber_,
            ContentID_};
}

} // namespace crh
