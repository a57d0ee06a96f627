#include "QVDBManager/SearchDomain.h"

#include <QStringList>

namespace qv::db::searchdomain {

namespace {
struct KindRow {
    OptionKind kind;
    const char* raw;
    std::optional<QVEntityName> entity;
};
const KindRow kindRows[] = {
    {OptionKind::cardNumber, "CardNumber", QVEntityName::cardNumber},
    {OptionKind::cardType, "CardType", QVEntityName::cardType},
    {OptionKind::category, "Category", QVEntityName::category},
    {OptionKind::currencySign, "CurrencySign", QVEntityName::currencySign},
    {OptionKind::paymentMethod, "PaymentMethod", QVEntityName::paymentMethod},
    {OptionKind::vendor, "Vendor", QVEntityName::vendor},
    {OptionKind::indexVendors, "IndexVendors", std::nullopt},
    {OptionKind::taxCategory, "TaxCategory", QVEntityName::taxCategory},
    {OptionKind::taxType, "TaxType", QVEntityName::taxType},
    {OptionKind::region, "Region", QVEntityName::region},
    {OptionKind::company, "Company", std::nullopt},
    {OptionKind::fullName, "FullName", std::nullopt},
    {OptionKind::title, "Title", std::nullopt},
    {OptionKind::history, "History", std::nullopt},
    {OptionKind::docType, "DocType", std::nullopt},
    {OptionKind::label, "Label", QVEntityName::label},
    {OptionKind::importHistory, "ImportHistory", std::nullopt},
};

std::vector<QVItemAttributeKey> keys(QVEntityName e, std::initializer_list<const char*> names) {
    std::vector<QVItemAttributeKey> out;
    for (const char* n : names)
        out.emplace_back(e, QString::fromLatin1(n));
    return out;
}

QStringList prefixed(const QString& prefix, const std::vector<QVItemAttributeKey>& list) {
    QStringList out;
    for (const auto& k : list)
        out << (prefix.isEmpty() ? k.key() : prefix + "." + k.key());
    return out;
}
} // namespace

QString rawValue(OptionKind k) {
    for (const auto& r : kindRows)
        if (r.kind == k) return QString::fromLatin1(r.raw);
    return {};
}

std::optional<OptionKind> optionKindFromRawValue(const QString& text) {
    for (const auto& r : kindRows)
        if (text == QLatin1String(r.raw)) return r.kind;
    return std::nullopt;
}

std::optional<QVEntityName> entityName(OptionKind k) {
    for (const auto& r : kindRows)
        if (r.kind == k) return r.entity;
    return std::nullopt;
}

std::optional<OptionKind> optionKind(QVEntityName e) {
    for (const auto& r : kindRows)
        if (r.entity == e) return r.kind;
    return std::nullopt;
}

const std::vector<QVItemAttributeKey>& KeywordKeys::content() {
    static const auto k = keys(QVEntityName::content, {"title"});
    return k;
}
const std::vector<QVItemAttributeKey>& KeywordKeys::document() {
    static const auto k = keys(QVEntityName::document, {"documentMemo"});
    return k;
}
const std::vector<QVItemAttributeKey>& KeywordKeys::photo() {
    static const auto k = keys(QVEntityName::photo, {"photoMemo"});
    return k;
}
const std::vector<QVItemAttributeKey>& KeywordKeys::card() {
    static const auto k =
        keys(QVEntityName::businessCard, {"address", "company", "companyKana", "countryName", "department",
                                          "email", "faxNumber", "fullName", "fullNameKana", "jobTitle",
                                          "memo", "mobilePhone", "phoneNumber", "website", "zipCode"});
    return k;
}
const std::vector<QVItemAttributeKey>& KeywordKeys::receipt() {
    static const auto k = keys(QVEntityName::receipt,
                               {"comments", "vendorKana", "reserveText43", "reserveText45", "reserveText41"});
    return k;
}
const std::vector<QVItemAttributeKey>& KeywordKeys::invoice() {
    static const auto k = keys(QVEntityName::receipt, {"reserveText44"});
    return k;
}
const std::vector<QVItemAttributeKey>& KeywordKeys::receiptNumber() {
    static const auto k = keys(QVEntityName::receipt, {"amount", "tax"});
    return k;
}
const std::vector<QVItemAttributeKey>& KeywordKeys::receiptTaxes() {
    static const auto k = keys(QVEntityName::receipt, {"gst", "pst", "hst", "qst", "othertax"});
    return k;
}
const std::vector<std::pair<QVItemAttributeKey, QVItemAttributeKey>>& KeywordKeys::receiptRefs() {
    using E = QVEntityName;
    static const std::vector<std::pair<QVItemAttributeKey, QVItemAttributeKey>> k = {
        {{E::receipt, "taxCategory"}, {E::taxCategory, "value"}},
        {{E::receipt, "taxType"}, {E::taxType, "value"}},
        {{E::receipt, "cardNumber"}, {E::cardNumber, "value"}},
        {{E::receipt, "cardType"}, {E::cardType, "value"}},
        {{E::receipt, "category"}, {E::category, "value"}},
        {{E::receipt, "currencySign"}, {E::currencySign, "value"}},
        {{E::receipt, "paymentMethod"}, {E::paymentMethod, "value"}},
        {{E::receipt, "subcategory"}, {E::category, "value"}},
        {{E::receipt, "vendor"}, {E::vendor, "value"}},
    };
    return k;
}

QStringList KeywordKeys::contentForClient() {
    return prefixed({}, content());
}
QStringList KeywordKeys::documentForClient() {
    return prefixed("documentInfo", document());
}
QStringList KeywordKeys::photoForClient() {
    return prefixed("photoInfo", photo());
}
QStringList KeywordKeys::cardForClient() {
    return prefixed("businessCardInfo", card());
}
QStringList KeywordKeys::receiptForClient() {
    return prefixed("receiptInfo", receipt());
}
QStringList KeywordKeys::invoiceForClient() {
    return prefixed("receiptInfo", invoice());
}
QStringList KeywordKeys::receiptNumberForClient() {
    return prefixed("receiptInfo", receiptNumber());
}
std::vector<std::pair<QString, QVItemAttributeKey>> KeywordKeys::receiptRefsForClient() {
    std::vector<std::pair<QString, QVItemAttributeKey>> out;
    for (const auto& [rel, value] : receiptRefs())
        out.emplace_back("receiptInfo." + rel.key(), value);
    return out;
}
std::vector<std::pair<QString, QVItemAttributeKey>> KeywordKeys::cardRefsForClient() {
    return {{"businessCardInfo.region", QVItemAttributeKey(QVEntityName::region, "value")}};
}

} // namespace qv::db::searchdomain
