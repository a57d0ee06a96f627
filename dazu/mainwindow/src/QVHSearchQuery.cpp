/*
 * Turns the search tokens of the main window, passed around as variant maps, into database
 * predicates, and keeps the history of past searches. A record names its kind under
 * SearchContentType; that kind decides both the history list it goes to and the predicate it adds.
 * History functions change only the map they are given, so after readSearchHistory and a recording
 * call the caller still has to store the result. The later functions read a finished query back to
 * find its document type and the menu tags to disable, and build the suggestion lists from history
 * and candidates. Badly typed input is mostly skipped or reported through an empty optional.
 */
#include "dazu/mainwindow/QVHSearchQuery.h"

#include "dazu/common/QVHSearchViewCommon.h"

#include "QVDBManager/SearchKinds.h"
#include "qv/plist/QtPlist.h"

#include <QFile>
#include <QMetaType>

namespace qv::dazu {

using db::QVContentQueryPredicate;
using db::TextSearchOptions;
using db::searchdomain::DocType;
using db::searchdomain::DocTypeStatus;
namespace K = SingleTokenSearchInfoKey;

namespace {

// Each known kind gets an empty list, not just an empty map, because appendEntry refuses a kind
// whose value is not a list. A history without these keys could not take its first entry.
QVariantMap defaultHistory() {
    QVariantMap history;
    for (const char* kind : kSearchHistoryTypes)
        history.insert(QLatin1String(kind), QVariantList());
    return history;
}

// Compares the stored type exactly. A missing key gives an invalid variant and so counts as "not a
// list".
bool isList(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantList;
}

// Gives the history list for a token, or nothing when such tokens are not remembered. A keyword
// token counts only when its isSingleKeyword flag is true; dates and document types fall to the
// default and leave no trace in the history.
std::optional<QString> historyKindOf(SearchType type, const QVariantMap& record) {
    switch (type) {
    case SearchType::keyword:
        if (!record.value(QLatin1String(K::isSingleKeyword)).toBool()) return std::nullopt;
        return QStringLiteral("Keyword");
    case SearchType::title:
    case SearchType::label:
    case SearchType::companyName:
    case SearchType::personName:
    case SearchType::vendorName:
        return rawValue(type);
    default:
        return std::nullopt;
    }
}

// Puts `entry` at the end of `kind`'s list, dropping the first entry of the same text and the oldest
// beyond the cap. False when the list already ended with an equal entry.
bool appendEntry(QVariantMap& history, const QString& kind, const QVariantMap& entry) {
    // A kind that is missing from the map ends here with false; the function does not create the
    // list.
    const QVariant value = history.value(kind);
    if (!isList(value)) return false;
    QVariantList list = value.toList();
    // One item that is not a map makes the whole list off limits, so data in an unexpected shape
    // is left untouched instead of being partly rewritten.
    for (const QVariant& item : list)
        if (item.typeId() != QMetaType::QVariantMap) return false;
    // Compares the whole map, flags included. An entry with the same text but another flag passes
    // this test, and the loop below then replaces the older one.
    if (!list.isEmpty() && list.last().toMap() == entry) return false;
    const QString text = entry.value(QStringLiteral("content")).toString();
    // Moves a repeated text to the end instead of storing it twice: with a, b, c in the list,
    // adding a gives b, c, a. The break is needed because removeAt shifts the items being walked.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QVariant content = list[i].toMap().value(QStringLiteral("content"));
        if (content.typeId() == QMetaType::QString && content.toString() == text) {
            list.removeAt(i);
            break;
        }
    }
    list.append(entry);
    // The oldest entries sit at the front, so trimming there keeps the newest ones. A loop rather
    // than a single removal also shortens a list that was already longer than the cap.
    while (list.size() > kSearchHistoryListCap)
        list.removeFirst();
    history.insert(kind, list);
    return true;
}

// Accepts a stored string only. QVariant would turn a number into text, which the callers want to
// treat as missing.
std::optional<QString> stringOf(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

// Takes the integer types and refuses doubles, booleans and numeric strings, so "1" does not pass
// for 1.
std::optional<qint64> integerOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

// Reads the number of an "equals" condition. Other comparisons, text that does not parse and
// fractions give nothing: 2.5 is cut to 2, and 2.0 differs from 2.5.
std::optional<qint64> equalNumber(const QVContentQueryPredicate::QueryPredicate& condition) {
    const auto* number = condition.kindAs<db::NumberSearchKind>();
    if (!number || number->kind() != db::NumberSearchKind::eq) return std::nullopt;
    bool ok = false;
    const double value = number->number().toDouble(&ok);
    if (!ok || value != double(qint64(value))) return std::nullopt;
    return qint64(value);
}

} // namespace

// Loads the stored history, falling back to empty lists when the file is too big or one known kind
// holds something other than a list. In the second case the other kinds are dropped too, since the
// default replaces the whole map. A kind that is absent is accepted and stays absent.
QVariantMap readSearchHistory() {
    QFile file(getSearchHistoryFilePath());
    // The size is tested before the content is read, so an oversized file is not loaded. A file of
    // exactly the cap is still read.
    if (file.exists() && file.size() > kSearchHistoryFileCap) return defaultHistory();
    QVariantMap history = getSearchHistoryFromLocalFile();
    for (const char* kind : kSearchHistoryTypes) {
        const auto it = history.constFind(QLatin1String(kind));
        if (it != history.constEnd() && !isList(*it)) return defaultHistory();
    }
    return history;
}

// Adds one token to the history map. The result separates a record whose kind is missing or
// unknown (noKind) from a valid one that leaves the map as it was (unchanged), either because its
// kind is not remembered or because appendEntry declined it.
HistoryStep recordTokenInHistory(QVariantMap& history, const QVariantMap& record) {
    const auto kindText = stringOf(record.value(QLatin1String(K::SearchContentType)));
    const auto type = kindText ? searchTypeFromRaw(*kindText) : std::nullopt;
    if (!type) return HistoryStep::noKind;
    const auto kind = historyKindOf(*type, record);
    if (!kind) return HistoryStep::unchanged;
    QVariantMap entry{
        {QStringLiteral("content"), record.value(QLatin1String(K::SearchContent)).toString()},
        {QStringLiteral("isSelectSuggestion"), record.value(QLatin1String(K::IsSelectSuggestion)).toBool()}};
    // Only keyword entries carry this flag. It is part of the comparison in appendEntry, and
    // selectSuggestData skips keyword entries that lack it.
    if (*type == SearchType::keyword) entry.insert(QStringLiteral("isSingleKeyword"), true);
    return appendEntry(history, *kind, entry) ? HistoryStep::recorded : HistoryStep::unchanged;
}

// Records free text in the same list as keyword tokens, told apart by isSingleKeyword being false.
// Since appendEntry matches on text alone, "tax" typed here replaces an earlier single-keyword
// entry "tax".
bool recordKeywordText(QVariantMap& history, const QString& text) {
    return appendEntry(history, QStringLiteral("Keyword"),
                       {{QStringLiteral("content"), text},
                        {QStringLiteral("isSelectSuggestion"), false},
                        {QStringLiteral("isSingleKeyword"), false}});
}

// Returns the texts in stored order, oldest first. Nothing is returned when the kind has no list,
// an empty list when it has one without usable entries; single bad items are passed over.
std::optional<QStringList> historyTexts(const QVariantMap& history, const QString& kind) {
    const QVariant value = history.value(kind);
    if (!isList(value)) return std::nullopt;
    QStringList out;
    for (const QVariant& item : value.toList()) {
        if (item.typeId() != QMetaType::QVariantMap) continue;
        if (auto content = stringOf(item.toMap().value(QStringLiteral("content")))) out << *content;
    }
    return out;
}

// Builds the query for the given tokens. One record without a known kind fails the whole build,
// while a known kind with missing text merely adds no condition.
std::optional<QVContentQueryPredicate> buildSearchQuery(const QVContentQueryPredicate& base,
                                                        const QVariantList& records) {
    // Without tokens the base query is used whole; with tokens the start is what queryBase derives
    // from it, and the loop adds the conditions.
    QVContentQueryPredicate query = records.isEmpty() ? base : QVContentQueryPredicate::queryBase(base);
    const TextSearchOptions both = TextSearchOptions::both();
    for (const QVariant& item : records) {
        const QVariantMap record = item.toMap();
        const auto kindText = stringOf(record.value(QLatin1String(K::SearchContentType)));
        // toMap gives an empty map for an item that is not a map, so such items are rejected here
        // as well.
        if (record.isEmpty() || !kindText) return std::nullopt;
        const auto type = searchTypeFromRaw(*kindText);
        if (!type) return std::nullopt;
        const auto text = stringOf(record.value(QLatin1String(K::SearchContent)));
        const QVariantMap dic = record.value(QLatin1String(K::SuggestionDic)).toMap();
        // An index entry without a name stands for the empty name.
        const bool noName = dic.value(QStringLiteral("noName")).toBool();
        switch (*type) {
        case SearchType::keyword:
            if (text) query.addKeywordContains(*text, both);
            break;
        case SearchType::title:
            if (text) query.addTitleContains(*text, both);
            break;
        case SearchType::label:
            if (text) query.addLabelContains(*text, both);
            break;
        case SearchType::companyName:
            // noName is tested before the text, so a record holding both searches for the empty
            // name. Equality is needed for that, because an empty string is contained in any name.
            if (noName)
                query.addCompanyNameEquals(QString(), both);
            else if (text)
                query.addCompanyNameContains(*text, both);
            break;
        case SearchType::personName:
            if (noName)
                query.addPersonNameEquals(QString(), both);
            else if (text)
                query.addPersonNameContains(*text, both);
            break;
        case SearchType::vendorName:
            if (noName)
                query.addVendorEqualsText(QString(), both);
            else if (text)
                query.addVendorContainsText(*text, both);
            break;
        case SearchType::date: {
            const QVariant dicValue = record.value(QLatin1String(K::SuggestionDic));
            if (dicValue.typeId() != QMetaType::QVariantMap) break;
            const QVariant start = dic.value(QLatin1String(SearchDateKey::startDate));
            const QVariant end = dic.value(QLatin1String(SearchDateKey::endDate));
            const auto dateType = integerOf(dic.value(QLatin1String(SearchDateKey::dateType)));
            // Both ends must be real date-times and the date type an integer. Otherwise the record
            // adds no condition and the loop goes on with the next one.
            if (start.typeId() != QMetaType::QDateTime || end.typeId() != QMetaType::QDateTime || !dateType)
                break;
            const auto range = db::DateSearchKind::makeRangeYMD(start.toDateTime(), end.toDateTime());
            // The date type picks which date the range applies to: 0 scanned, 1 modified, 2 draft.
            // Any other number, such as 3, gives up on the whole query, unlike a missing one,
            // which is skipped above.
            if (*dateType == 0)
                query.addScannedDate(range);
            else if (*dateType == 1)
                query.addModifiedDate(range);
            else if (*dateType == 2)
                query.addDraft(range);
            else
                return std::nullopt;
            break;
        }
        // From here on the kind alone says everything; text and suggestion data of the record are
        // not used.
        case SearchType::document:
            query.addDocType(DocType::document);
            break;
        case SearchType::card:
            query.addDocType(DocType::bussinessCard);
            break;
        case SearchType::receipt:
            query.addDocType(DocType::receipt);
            break;
        case SearchType::photo:
            query.addDocType(DocType::photo);
            break;
        case SearchType::receipt_Receipt:
            query.addDocTypeStatus(DocTypeStatus::normal);
            break;
        case SearchType::receipt_Invoice:
            query.addDocTypeStatus(DocTypeStatus::invoice);
            break;
        }
    }
    return query;
}

// The first condition that settles the type wins, in the order of the predicates. With a title
// condition followed by a vendor condition, the title is passed over and the vendor gives receipt.
// A person or company name implies a business card in the same way.
std::optional<DocType> searchPredicatesDocType(const QVContentQueryPredicate& query) {
    using Option = QVContentQueryPredicate::QueryOption;
    for (const auto& condition : query.queryPredicates()) {
        switch (condition.option) {
        case Option::docType:
            // The range check comes before the cast, so a number outside 1 to 4 does not become a
            // DocType; the search then moves on to the next condition.
            if (const auto n = equalNumber(condition); n && *n >= 1 && *n <= 4) return DocType(int(*n));
            break;
        case Option::companyName:
        case Option::personName:
            return DocType::bussinessCard;
        case Option::vendor:
            return DocType::receipt;
        default:
            break;
        }
    }
    return std::nullopt;
}

std::optional<DocTypeStatus> searchPredicatesDocTypStatus(const QVContentQueryPredicate& query) {
    for (const auto& condition : query.queryPredicates()) {
        if (condition.option != QVContentQueryPredicate::QueryOption::doctypeStatus) continue;
        const auto n = equalNumber(condition);
        // An empty optional equals neither 0 nor 1, so conditions that are not whole-number
        // equalities are skipped along with other numbers.
        if (n == 0) return DocTypeStatus::normal;
        if (n == 1) return DocTypeStatus::invoice;
    }
    return std::nullopt;
}

// Gives the tags to disable for the type found in the query. Without a type nothing is disabled,
// and the status matters for receipts only.
QSet<int> disabledSearchMenuTags(std::optional<DocType> type, std::optional<DocTypeStatus> status) {
    if (!type) return {};
    switch (*type) {
    case DocType::document:
        return {5, 6, 7, 9, 10, 12, 13, 14};
    case DocType::photo:
        return {4, 5, 6, 9, 10, 12, 13, 14};
    case DocType::bussinessCard:
        return {4, 6, 7, 12, 13, 14};
    case DocType::receipt: {
        // A known status adds the tag of the opposite case: invoice gives 4, 5, 7, 9, 10 and 13.
        // With no status neither comparison holds, and both 13 and 14 stay enabled.
        QSet<int> tags{4, 5, 7, 9, 10};
        if (status == DocTypeStatus::normal) tags.insert(14);
        if (status == DocTypeStatus::invoice) tags.insert(13);
        return tags;
    }
    }
    return {};
}

// Only the first record is looked at, and filter_type is written as "title" whatever its kind. If
// its content is not a string, filter_type is present without filter_content.
QVariantMap dataSyncFilter(const QVariantList& records, int sortKey, int sortOrder) {
    QVariantMap filter{{QStringLiteral("sort_key"), sortKey}, {QStringLiteral("sort_order"), sortOrder}};
    if (records.isEmpty()) return filter;
    filter.insert(QStringLiteral("filter_type"), QStringLiteral("title"));
    if (auto text = stringOf(records.first().toMap().value(QLatin1String(K::SearchContent))))
        filter.insert(QStringLiteral("filter_content"), *text);
    return filter;
}

// Collects the suggestion values for one kind from a slice of data. A kind without a source here,
// or a value of the wrong type, gives empty candidates.
QVHSearchCandidates candidatesFor(const QVariantMap& slice, const QString& kind) {
    QVHSearchCandidates out;
    if (kind == QLatin1String("Keyword")) {
        const QVariant words = slice.value(QStringLiteral("KeywordCandicate"));
        // QStringList and QVariantList are different stored types, so each needs its own branch;
        // in the second one, words that are not strings are dropped.
        if (words.typeId() == QMetaType::QStringList) return {words.toStringList(), {}};
        if (!isList(words)) return out;
        for (const QVariant& word : words.toList())
            if (auto text = stringOf(word)) out.values << *text;
        return out;
    }
    const char* key = kind == QLatin1String("Title")        ? "titles"
                      : kind == QLatin1String("PersonName") ? "personNames"
                      : kind == QLatin1String("VendorName") ? "vendors"
                                                            : nullptr;
    if (!key) return out;
    const QVariant list = slice.value(QLatin1String(key));
    if (!isList(list)) return out;
    const bool vendors = kind == QLatin1String("VendorName");
    for (const QVariant& item : list.toList()) {
        if (item.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap entry = item.toMap();
        const auto value = stringOf(entry.value(QStringLiteral("value")));
        if (!value) continue;
        out.values << *value;
        // Each code goes with the value of its own entry.
        if (vendors)
            if (auto code = stringOf(entry.value(QStringLiteral("code")))) out.codes.insert(*code, *value);
    }
    return out;
}

// Picks the history and candidate entries that start with the typed text, ignoring case. An empty
// text matches everything.
std::pair<QStringList, QStringList> suggestionLists(const QStringList& history, const QStringList& candidates,
                                                    const QString& typed, int historyCount) {
    const QString stem = typed.toUpper();
    auto matches = [&](const QString& entry) { return entry.toUpper().startsWith(stem); };
    QStringList recent;
    // Walks from the end because new entries are appended there, which puts the latest first.
    for (qsizetype i = history.size() - 1; i >= 0 && recent.size() < historyCount; --i)
        if (matches(history[i])) recent << history[i];
    QStringList found;
    // Candidates are offered only with a history count of 2, and both lists together hold at most
    // 8: two recent entries leave room for 6, none leaves 8.
    if (historyCount == 2) {
        const qsizetype room = 8 - recent.size();
        for (const QString& entry : candidates) {
            if (found.size() >= room) break;
            // The prefix test ignores case but the duplicate tests do not, so "Invoice" and
            // "INVOICE" can both appear.
            if (matches(entry) && !recent.contains(entry) && !found.contains(entry)) found << entry;
        }
    }
    return {recent, found};
}

} // namespace qv::dazu
