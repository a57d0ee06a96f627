/*
 * Gives searches one place to ask which attributes a keyword is matched against, by forwarding
 * each request to the matching ItemKey list. It holds no data and adds no filtering, so a change
 * to what is searched belongs in ItemKey.
 */
#include "QVDBManager/SearchDomain.h"

#include <QStringList>

namespace qv::db::searchdomain {

// The reference is passed straight through, so the ItemKey function must itself return a reference
// to a lasting object; returning a temporary there would leave callers with a dangling one.
const std::vector<QVItemAttributeKey>& KeywordKeys::content() {
    return ItemKey::contentKeysForKeywordSearch();
}
const std::vector<QVItemAttributeKey>& KeywordKeys::document() {
    return ItemKey::documentKeysForKeywordSearch();
}
const std::vector<QVItemAttributeKey>& KeywordKeys::photo() {
    return ItemKey::photoKeysForKeywordSearch();
}
const std::vector<QVItemAttributeKey>& KeywordKeys::card() {
    return ItemKey::cardKeysForKeywordSearch();
}
const std::vector<QVItemAttributeKey>& KeywordKeys::receipt() {
    return ItemKey::receiptKeysForKeywordSearch();
}
const std::vector<QVItemAttributeKey>& KeywordKeys::invoice() {
    return ItemKey::invoiceKeysForKeywordSearch();
}
const std::vector<QVItemAttributeKey>& KeywordKeys::receiptNumber() {
    return ItemKey::receiptKeysForKeywordSearch_Number_Double();
}
const std::vector<QVItemAttributeKey>& KeywordKeys::receiptTaxes() {
    return ItemKey::receiptKeysForKeywordSearch_Number_Double_NotManaged();
}
const std::vector<std::pair<QVItemAttributeKey, QVItemAttributeKey>>& KeywordKeys::receiptRefs() {
    return ItemKey::receiptKeysForKeywordSearch_RefType();
}

// The client forms return by value, so callers own their copy and may change it.
QStringList KeywordKeys::contentForClient() {
    return ItemKey::contentKeysForKeywordSearchForClient();
}
QStringList KeywordKeys::documentForClient() {
    return ItemKey::documentKeysForKeywordSearchForClient();
}
QStringList KeywordKeys::photoForClient() {
    return ItemKey::photoKeysForKeywordSearchForClient();
}
QStringList KeywordKeys::cardForClient() {
    return ItemKey::cardKeysForKeywordSearchForClient();
}
QStringList KeywordKeys::receiptForClient() {
    return ItemKey::receiptKeysForKeywordSearchForClient();
}
QStringList KeywordKeys::invoiceForClient() {
    return ItemKey::invoiceKeysForKeywordSearchForClient();
}
QStringList KeywordKeys::receiptNumberForClient() {
    return ItemKey::receiptKeysForKeywordSearch_Number_Double_ForClient();
}
// Here each pair joins a string with an attribute key, while receiptRefs pairs two attribute keys,
// so the two results are not interchangeable.
std::vector<std::pair<QString, QVItemAttributeKey>> KeywordKeys::receiptRefsForClient() {
    return ItemKey::receiptKeysForKeywordSearch_RefType_ForClient();
}
std::vector<std::pair<QString, QVItemAttributeKey>> KeywordKeys::cardRefsForClient() {
    return ItemKey::cardKeysForKeywordSearch_RefType_ForClient();
}

} // namespace qv::db::searchdomain
