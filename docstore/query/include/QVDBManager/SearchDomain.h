#pragma once
// The names of the store's domain that the searches use: option kinds, document types and
// statuses, and the key lists of the keyword search, gathered under one roof.

#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Options.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace qv::db::searchdomain {

using qv::db::DocType;
using qv::db::DocTypeStatus;
using qv::db::OptionKind;
using qv::db::optionKindFromRawValue;
using qv::db::rawValue;

// The entity of an option kind that has one of its own; and the reverse.
inline std::optional<QVEntityName> entityName(OptionKind k) {
    return qv::db::entityName(k);
}
// Label gives label, as every other entity of an option list.
inline std::optional<OptionKind> optionKind(QVEntityName e) {
    for (int k = int(OptionKind::cardNumber); k <= int(OptionKind::importHistory); ++k)
        if (qv::db::entityName(OptionKind(k)) == e) return OptionKind(k);
    return std::nullopt;
}

// Key lists of the keyword search, by group.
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
