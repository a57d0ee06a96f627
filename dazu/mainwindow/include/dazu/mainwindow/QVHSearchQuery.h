#pragma once

// What the token search makes of its tokens: the history entries they leave, the content query they
// add to the sidebar's query, the menu items that query still leaves useful, the data-sync title
// filter, and the lists the suggestion popup shows from the history and the store's candidates.

#include "dazu/mainwindow/QVHSearchTokens.h"

#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/ItemKeys.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace qv::dazu {

// A kind's history list keeps at most this many entries; the oldest go first.
inline constexpr int kSearchHistoryListCap = 100;
// The history file is read only up to this size; a larger one counts as the default history.
inline constexpr qint64 kSearchHistoryFileCap = 1024 * 1024;

// The history as read from its file: the default (seven empty lists) when the file is missing,
// larger than the cap, damaged, or holds a kind whose value is no list.
QVariantMap readSearchHistory();
// The record of one token goes to the end of its kind's list, replacing an entry of the same text
// (the keyword's only for a single keyword). False when it changed nothing.
enum class HistoryStep { recorded, unchanged, noKind };
HistoryStep recordTokenInHistory(QVariantMap& history, const QVariantMap& record);
// A whole text of several keywords entered at once goes to the end of the keyword list.
bool recordKeywordText(QVariantMap& history, const QString& text);
// A kind's remembered texts, oldest first; none when the list is absent or of another type.
std::optional<QStringList> historyTexts(const QVariantMap& history, const QString& kind);

// The base query narrowed by the token records in order; none when a record abandons the search
// (no kind, an unknown kind, a date kind other than 0 to 2).
std::optional<db::QVContentQueryPredicate> buildSearchQuery(const db::QVContentQueryPredicate& base,
                                                            const QVariantList& records);
std::optional<db::searchdomain::DocType> searchPredicatesDocType(const db::QVContentQueryPredicate& query);
std::optional<db::searchdomain::DocTypeStatus>
searchPredicatesDocTypStatus(const db::QVContentQueryPredicate& query);

// The menu's kind items by tag, and the tags a query restricted to these types leaves without action.
inline constexpr int kSearchMenuKindTags[] = {4, 5, 6, 7, 9, 10, 12, 13, 14};
QSet<int> disabledSearchMenuTags(std::optional<db::searchdomain::DocType> type,
                                 std::optional<db::searchdomain::DocTypeStatus> status);

// The data-sync view's filter: the first token's text as a title filter, and the sort always.
QVariantMap dataSyncFilter(const QVariantList& records, int sortKey, int sortOrder);

// The candidates of a "SearchCandidates" value for a kind: the values in order, and for vendors the
// code of each entry paired with its own value. Malformed entries are skipped.
struct QVHSearchCandidates {
    QStringList values;
    QVariantMap codes;
};
QVHSearchCandidates candidatesFor(const QVariantMap& slice, const QString& kind);

// The popup's two lists for typed text `typed`: the matching history (most recent first, at most
// `historyCount`), then, when `historyCount` is 2, the matching candidates not already listed, up to
// eight entries in all.
std::pair<QStringList, QStringList> suggestionLists(const QStringList& history, const QStringList& candidates,
                                                    const QString& typed, int historyCount);

} // namespace qv::dazu
