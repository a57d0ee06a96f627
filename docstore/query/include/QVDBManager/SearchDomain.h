#pragma once
// Names of the store's domain that the searches need: option kinds, document types and statuses,
// and the key lists of the keyword search. Kept in their own namespace so that the domain layer's
// own definitions can take their place without clashing.

#include "QVDBManager/AttributeKey.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace qv::db::searchdomain {

enum class OptionKind {
    cardNumber,
    cardType,
    category,
    currencySign,
    paymentMethod,
    vendor,
    indexVendors,
    taxCategory,
    taxType,
    region,
    company,
    fullName,
    title,
    history,
    docType,
    label,
    importHistory,
};
QVDB_EXPORT QString rawValue(OptionKind k); // "CardNumber", "IndexVendors", ...
QVDB_EXPORT std::optional<OptionKind> optionKindFromRawValue(const QString& text);
// The entity of an option kind that has one of its own; and the reverse.
QVDB_EXPORT std::optional<QVEntityName> entityName(OptionKind k);
QVDB_EXPORT std::optional<OptionKind> optionKind(QVEntityName e);

enum class DocType : qint64 { document = 1, photo = 2, businessCard = 3, receipt = 4 };
enum class DocTypeStatus : qint64 { normal = 0, invoice = 1 };

// Key lists of the keyword search, by group (attribute names of the store).
struct QVDB_EXPORT KeywordKeys {
    static const std::vector<QVItemAttributeKey>& content();  // title
    static const std::vector<QVItemAttributeKey>& document(); // documentMemo
    static const std::vector<QVItemAttributeKey>& photo();    // photoMemo
    static const std::vector<QVItemAttributeKey>& card();
    static const std::vector<QVItemAttributeKey>& receipt();
    static const std::vector<QVItemAttributeKey>& invoice();       // reserveText44
    static const std::vector<QVItemAttributeKey>& receiptNumber(); // amount, tax
    static const std::vector<QVItemAttributeKey>& receiptTaxes();  // gst, pst, hst, qst, othertax
    // (relationship of Receipt, attribute key of the related option's text)
    static const std::vector<std::pair<QVItemAttributeKey, QVItemAttributeKey>>& receiptRefs();

    // Client forms: key paths into the user-interface content dictionary.
    static QStringList contentForClient();
    static QStringList documentForClient();
    static QStringList photoForClient();
    static QStringList cardForClient();
    static QStringList receiptForClient();
    static QStringList invoiceForClient();
    static QStringList receiptNumberForClient();
    static std::vector<std::pair<QString, QVItemAttributeKey>> receiptRefsForClient();
    static std::vector<std::pair<QString, QVItemAttributeKey>> cardRefsForClient();
};

} // namespace qv::db::searchdomain
