// The token search without a window: its vocabulary, the field model under scripted edits, the
// history it leaves, the query it builds and the lists its popup shows.
#include "dazu/mainwindow/QVHSearchQuery.h"
#include "dazu/mainwindow/QVHSearchTokens.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/QVHSearchViewCommon.h"

#include "QVDBManager/SearchKinds.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::db::QVContentQueryPredicate;
using Option = QVContentQueryPredicate::QueryOption;
using qv::db::searchdomain::DocType;
using qv::db::searchdomain::DocTypeStatus;

namespace {

// Writes the field as one line: tokens as kind and text, the placeholder in brackets, typed text
// in quotes. A title token "tax" followed by typed "red" reads "Title:tax 'red'".
QString texts(const QVHSearchTokenModel& model) {
    QStringList out;
    for (const auto& token : model.tokens())
        out << token.contentType + ":" + token.text;
    if (model.hasPlaceholder()) out << "[" + model.placeholderText() + "]";
    if (!model.typedText().isEmpty()) out << "'" + model.typedText() + "'";
    return out.join(' ');
}

// Keeps the order of the conditions, so a test can tell the base's from those added behind them.
std::vector<Option> optionsOf(const QVContentQueryPredicate& query) {
    std::vector<Option> out;
    for (const auto& condition : query.queryPredicates())
        out.push_back(condition.option);
    return out;
}

// A history entry as kinds other than the keyword store it; keyword entries carry isSingleKeyword
// as well.
QVariantMap entry(const QString& text, bool select = false) {
    return {{"content", text}, {"isSelectSuggestion", select}};
}

} // namespace

// Raw values name the kind in tokens and history, and display keys look up its text. Both are
// pinned here, since a changed spelling would no longer be recognised by searchTypeFromRaw.
TEST(SearchVocabulary, KindsRoundTripByTheirRawValuesAndKeys) {
    struct Row {
        SearchType type;
        const char* raw;
        const char* key;
    };
    // The spelling is uneven and has to stay so: "receipt_receipt" is all lower case while
    // "receipt_Invoice" is not, and the plain receipt's key ends in ReceiptInvoice.
    const Row rows[] = {
        {SearchType::keyword, "Keyword", "IDS_Title_SearchField_Keyword"},
        {SearchType::title, "Title", "IDS_Title_SearchField_MenuItem_Title"},
        {SearchType::date, "Date", "IDS_Title_SearchField_MenuItem_Date"},
        {SearchType::label, "Label", "IDS_Title_SearchField_MenuItem_Label"},
        {SearchType::companyName, "CompanyName", "IDS_Title_SearchField_MenuItem_CompanyName"},
        {SearchType::personName, "PersonName", "IDS_Title_SearchField_MenuItem_PersonName"},
        {SearchType::vendorName, "VendorName", "IDS_Title_SearchField_MenuItem_VendorName"},
        {SearchType::document, "Document", "IDS_Title_SearchField_MenuItem_Document"},
        {SearchType::card, "Card", "IDS_Title_SearchField_MenuItem_Card"},
        {SearchType::receipt, "Receipt", "IDS_Title_SearchField_MenuItem_ReceiptInvoice"},
        {SearchType::photo, "Photo", "IDS_Title_SearchField_MenuItem_Photo"},
        {SearchType::receipt_Receipt, "receipt_receipt", "IDS_Title_SearchField_MenuItem_Receipt"},
        {SearchType::receipt_Invoice, "receipt_Invoice", "IDS_Title_SearchField_MenuItem_Invoice"},
    };
    // A kind added to the vocabulary fails here until it has its own row.
    ASSERT_EQ(std::size(rows), size_t(kSearchTypeCount));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(rawValue(row.type), row.raw);
        EXPECT_EQ(displayKey(row.type), row.key);
        EXPECT_EQ(searchTypeFromRaw(row.raw), row.type);
    }
    // Near misses: a wrong capital, the receipt subtype with a capital, nothing, and a trailing
    // space. The match is exact, with no trimming or case folding.
    for (const char* none : {"keyword", "receipt_Receipt", "", "Keyword "})
        EXPECT_EQ(searchTypeFromRaw(none), std::nullopt) << none;

    // Each ideographic space (U+3000) becomes one ordinary space. Neighbours are not merged and
    // ends are not trimmed, so the text keeps its length.
    const std::pair<QString, QString> spaces[] = {
        {QString::fromUtf16(u"a\u3000\u3000b"), "a  b"},
        {"plain text", "plain text"},
        {"", ""},
        {QString::fromUtf16(u"\u3000x\u3000"), " x "},
    };
    for (const auto& [in, out] : spaces)
        EXPECT_EQ(spaceConvertToHalfWidth(in), out);
}

// Scripted edits on the model: each step is a menu choice, typing, Return, a delete mark or a backward
// delete; the field's shape and whether a search runs are checked after each.
TEST(SearchTokenEditing, MenuChoicesTypingAndDeletionKeepTheFieldsShape) {
    QVHSearchTokenModel model;
    model.showKindPlaceholder();
    EXPECT_EQ(texts(model), "[IDS_Title_SearchField_Keyword]");
    // The placeholder is a hint and not content, so a field showing nothing else counts as blank.
    EXPECT_TRUE(model.isBlank());

    // The title item with text typed: that text becomes a title token at once and searches.
    model.textChanged("tax");
    EXPECT_EQ(texts(model), "'tax'");
    // The first argument is the kind, the second the item's own text. That text is not needed
    // here, since "tax" fills the token.
    auto edit = model.menuItemAction("Title", "Title item");
    EXPECT_TRUE(edit.search);
    EXPECT_EQ(texts(model), "Title:tax [IDS_Title_SearchField_Keyword]");

    // With nothing typed: a waiting title token; the label item replaces it; typing then Return
    // (insertToken with the waiting kind) fills it.
    edit = model.menuItemAction("Title", "Title item");
    // A token without a value gives nothing to search for. It has empty text and the item's name
    // as placeholder, and insertTokenFinished() stays false until it is filled.
    EXPECT_FALSE(edit.search);
    EXPECT_FALSE(model.insertTokenFinished());
    EXPECT_EQ(texts(model), "Title:tax Title: [Title item]");
    model.menuItemAction("Label", "Label item");
    EXPECT_EQ(texts(model), "Title:tax Label: [Label item]");
    edit = model.textChanged("red");
    // While a token waits, the kind for new input is that token's kind, not the keyword.
    EXPECT_EQ(model.searchContentType(), "Label");
    EXPECT_FALSE(edit.search); // still waiting
    // The arguments are text, kind, display text, whether a suggestion was picked, and whether it
    // is a single keyword. The text goes into the waiting label token instead of adding another
    // one.
    edit = model.insertToken(model.typedText(), model.searchContentType(), model.searchType(), false, true);
    EXPECT_TRUE(edit.search);
    EXPECT_EQ(texts(model), "Title:tax Label:red [IDS_Title_SearchField_Keyword]");
    // Two records for two filled tokens; the placeholder leaves none.
    EXPECT_EQ(model.records().size(), 2);

    // The document item discards typed text and shows its own name.
    model.textChanged("zzz");
    edit = model.menuItemAction("Document", "Documents");
    EXPECT_TRUE(edit.search);
    EXPECT_EQ(texts(model), "Title:tax Label:red Document:Documents [IDS_Title_SearchField_Keyword]");

    // The date item discards typed text and asks for the sheet.
    model.textChanged("abc");
    edit = model.menuItemAction("Date", "Date item");
    // The sheet supplies the dates later, so no search runs yet.
    EXPECT_TRUE(edit.openDateSheet);
    EXPECT_FALSE(edit.search);
    EXPECT_EQ(model.typedText(), "");
    // Cancelling leaves no half-made date token behind: the earlier tokens are as before, the
    // keyword placeholder is back and nothing waits for a value.
    model.dateSheetCancelled();
    EXPECT_EQ(texts(model), "Title:tax Label:red Document:Documents [IDS_Title_SearchField_Keyword]");
    EXPECT_TRUE(model.insertTokenFinished());

    // Two words give two tokens that are not single keywords; double spaces make no empty token.
    EXPECT_EQ(model.enterKeywords(QString::fromUtf16(u"a  b\u3000c")), 3);
    const auto& tokens = model.tokens();
    // Three tokens were there before (tax, red and Documents), so the new words are at positions 3
    // to 5.
    ASSERT_EQ(tokens.size(), 6u);
    for (size_t i = 3; i < 6; ++i)
        EXPECT_FALSE(tokens[i].isSingleKeyword);
    // A text of one word is marked as a single keyword. The history needs the mark: it skips words
    // split out of a longer text.
    EXPECT_EQ(model.enterKeywords("one"), 1);
    EXPECT_TRUE(model.tokens().back().isSingleKeyword);

    // Unknown kinds change nothing.
    const QString before = texts(model);
    // "keyword" in lower case is not a kind. The edit reports no change, and the field has to look
    // the same as before.
    EXPECT_FALSE(model.insertToken("x", "keyword", "x", false, true).changed);
    EXPECT_FALSE(model.menuItemAction("receipt_Receipt", "x").changed);
    EXPECT_EQ(texts(model), before);

    // Deleting every token, by marks and by backward delete, leaves the keyword placeholder only.
    model.deleteToken(model.tokens().front().id);
    // Seven tokens stood here and the delete mark took one, which leaves six for the loop. It ends
    // only if backward deletes really remove tokens.
    while (!model.tokens().empty())
        model.deleteBackwardAtStart();
    EXPECT_EQ(texts(model), "[IDS_Title_SearchField_Keyword]");
    EXPECT_TRUE(model.isBlank());
}

// Tokens come first and typed text last, whatever is deleted in between. Removing a token must not
// take the typed text with it.
TEST(SearchTokenEditing, TypedTextAlwaysFollowsTheLastTokenAndIsKept) {
    QVHSearchTokenModel model;
    model.enterKeywords("one");
    model.enterKeywords("two");
    // What is typed lands after the last token: there is no place between tokens to lose it in.
    model.textChanged("three");
    EXPECT_EQ(texts(model), "Keyword:one Keyword:two 'three'");
    // A token takes one position and a letter one as well: two tokens put the text at 2, and the
    // five letters of "three" make a length of 7.
    EXPECT_EQ(model.typedLocation(), 2);
    EXPECT_EQ(model.length(), 7);
    model.deleteToken(model.tokens().front().id);
    EXPECT_EQ(texts(model), "Keyword:two 'three'");

    // A waiting token deleted while its value is typed: the kind is the keyword again.
    model.textChanged("");
    // The field was emptied first, so the item finds no text to take and leaves a waiting token.
    model.menuItemAction("PersonName", "Person");
    model.textChanged("Ann");
    EXPECT_EQ(model.searchContentType(), "PersonName");
    // Only the waiting token goes. "Ann" stays in the field and now counts as keyword text, and no
    // token is unfinished any more.
    model.deleteToken(model.tokens().back().id);
    EXPECT_EQ(model.searchContentType(), "Keyword");
    EXPECT_TRUE(model.insertTokenFinished());
    EXPECT_EQ(texts(model), "Keyword:two 'Ann'");
}

// Covers two special modes of the model: data sync, which holds a single title token, and the
// index lists, which come back when their token is deleted.
TEST(SearchTokenEditing, DataSyncTitleReplacesTheOneTokenAndIndexTokensComeBack) {
    QVHSearchTokenModel sync;
    // Switching the mode also changes the default kind, so plain typing makes a title and the
    // placeholder names the title.
    sync.setDataSync(true);
    EXPECT_EQ(sync.searchContentType(), "Title");
    sync.textChanged("first");
    sync.insertToken("first", "Title", "t", false, true);
    sync.textChanged("second");
    // With data sync on, inserting replaces the token instead of adding one. That fits
    // dataSyncFilter(), which looks at the first token only.
    sync.insertToken("second", "Title", "t", false, true);
    EXPECT_EQ(texts(sync), "Title:second [IDS_Title_SearchField_MenuItem_Title]");
    // Typing starts no timer in this mode, so no suggestions are asked for.
    EXPECT_FALSE(sync.textChanged("x").startTypingTimer);

    QVHSearchTokenModel index(
        [](const QString& key) { return key == "IDS_IndexData_NoName_Title" ? QString("No name") : key; });
    // An index entry may have an empty name. The token shows the localized "No name" in
    // parentheses, and the model remembers index list 2 for the vendor.
    index.indexListAddSearchToken("VendorName", "");
    EXPECT_EQ(index.indexListMode, 2);
    EXPECT_EQ(texts(index), "VendorName:(No name) [IDS_Title_SearchField_Keyword]");
    // The token is still in front of the placeholder: no switch.
    EXPECT_EQ(index.switchToIndexList(1), std::nullopt);
    // Deletion does not switch lists by itself. It reports the position to check, and the caller
    // passes that to switchToIndexList().
    const auto edit = index.deleteToken(index.tokens().front().id);
    EXPECT_FALSE(edit.search); // an index list is shown
    ASSERT_TRUE(edit.indexListCheckAt);
    // The call returns the remembered list, 2, as the one to show, and moves indexListMode on to
    // 3.
    EXPECT_EQ(index.switchToIndexList(*edit.indexListCheckAt), 2);
    EXPECT_EQ(index.indexListMode, 3);
    EXPECT_EQ(index.length(), 0);
}

// Each row builds a query from one token and compares only the conditions that follow the base's,
// so the base may gain or lose conditions without changing the rows.
TEST(SearchQuery, EachKindAddsItsConditionOnTopOfTheBase) {
    const auto base = QVContentQueryPredicate::queryAllContents(false);
    const size_t baseCount = base.queryPredicates().size();
    const QVariantMap dates{{"startDate", QDateTime(QDate(2020, 1, 1), QTime(0, 0))},
                            {"endDate", QDateTime(QDate(2020, 2, 1), QTime(0, 0))},
                            {"dateType", 1}};
    struct Row {
        const char* kind;
        QVariantMap dic;
        std::vector<Option> added;
    };
    // The dateType picks the date field: 0 the scan date, 1 the modified date, 2 the draft date.
    // An invoice needs two conditions, the document type and its status.
    const Row rows[] = {
        {"Keyword", {}, {Option::keyword}},
        {"Title", {}, {Option::title}},
        {"Label", {}, {Option::labels}},
        {"CompanyName", {}, {Option::companyName}},
        {"PersonName", {}, {Option::personName}},
        {"VendorName", {}, {Option::vendor}},
        {"Date", dates, {Option::modifiedDate}},
        {"Date",
         {{"dateType", 0}, {"startDate", dates["startDate"]}, {"endDate", dates["endDate"]}},
         {Option::scanDate}},
        {"Date",
         {{"dateType", 2}, {"startDate", dates["startDate"]}, {"endDate", dates["endDate"]}},
         {Option::draftDate}},
        {"Date", {{"dateType", 1}}, {}}, // no dates: nothing added
        {"Document", {}, {Option::docType}},
        {"Photo", {}, {Option::docType}},
        {"receipt_Invoice", {}, {Option::docType, Option::doctypeStatus}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // The text is full of pattern characters for every kind; building the query must not fail
        // on them.
        QVHSearchToken token{"50% off_\\*", row.kind, false, row.dic, true, 1};
        const auto query = buildSearchQuery(base, {token.record()});
        ASSERT_TRUE(query);
        const auto options = optionsOf(*query);
        // The smaller of the two counts keeps the start inside the list should a query come back
        // shorter than the base. The comparison then fails instead of reading past the end.
        const std::vector<Option> added(options.begin() + qsizetype(std::min(options.size(), baseCount)),
                                        options.end());
        EXPECT_EQ(added, row.added);
    }
    // No token: the base itself; an unknown kind or a date kind 7 abandons the search.
    EXPECT_EQ(buildSearchQuery(base, {}), base);
    // No query at all differs from a query with nothing added: a date token without dates is
    // passed over and the search goes on, while an unknown kind stops it.
    EXPECT_EQ(buildSearchQuery(base, {QVariantMap{{"SearchContentType", "Nope"}}}), std::nullopt);
    QVariantMap seven = dates;
    seven["dateType"] = 7;
    EXPECT_EQ(buildSearchQuery(base, {QVHSearchToken{"d", "Date", false, seven, true, 1}.record()}),
              std::nullopt);
    // The text is kept as given, never turned into a pattern.
    const auto query = buildSearchQuery(base, {QVHSearchToken{"50%_", "Title", false, {}, true, 1}.record()});
    // kindAs gives null when the condition holds another class, so the pointer is checked before
    // its text is read.
    const auto* text = query->queryPredicates().back().kindAs<qv::db::TextSearchKind>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "50%_");
}

// The document type found in a query decides which menu items lose their action, since a content
// cannot match two document types at once.
TEST(SearchQuery, DocumentTypesNarrowTheMenu) {
    const auto base = QVContentQueryPredicate::queryAllContents(false);
    // Dereferences the result at once, so it may be given known kinds only.
    auto build = [&](std::initializer_list<const char*> kinds) {
        QVariantList records;
        for (const char* kind : kinds)
            records << QVHSearchToken{"x", kind, false, {}, true, 1}.record();
        return *buildSearchQuery(base, records);
    };
    struct Row {
        std::initializer_list<const char*> kinds;
        std::optional<DocType> type;
        std::optional<DocTypeStatus> status;
        QSet<int> disabled;
    };
    // The first type wins: card then receipt counts as a card. Company names imply a card and
    // vendor names a receipt. Among the typed rows, tags 9 and 10 stay enabled only for a card and
    // 12 only for a receipt; a receipt's status also disables the other status, 14 or 13.
    const Row rows[] = {
        {{"Keyword"}, std::nullopt, std::nullopt, {}},
        {{"Card", "Receipt"}, DocType::bussinessCard, std::nullopt, {4, 6, 7, 12, 13, 14}},
        {{"CompanyName"}, DocType::bussinessCard, std::nullopt, {4, 6, 7, 12, 13, 14}},
        {{"VendorName"}, DocType::receipt, std::nullopt, {4, 5, 7, 9, 10}},
        {{"receipt_receipt"}, DocType::receipt, DocTypeStatus::normal, {4, 5, 7, 9, 10, 14}},
        {{"receipt_Invoice"}, DocType::receipt, DocTypeStatus::invoice, {4, 5, 7, 9, 10, 13}},
        {{"Photo"}, DocType::photo, std::nullopt, {4, 5, 6, 9, 10, 12, 13, 14}},
        {{"Document"}, DocType::document, std::nullopt, {5, 6, 7, 9, 10, 12, 13, 14}},
    };
    for (const Row& row : rows) {
        const auto query = build(row.kinds);
        const auto type = searchPredicatesDocType(query);
        const auto status = searchPredicatesDocTypStatus(query);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(disabledSearchMenuTags(type, status), row.disabled);
    }
    // Card then receipt: every document-type item (4 to 7) is left without action but the card's.
    const auto disabled = disabledSearchMenuTags(DocType::bussinessCard, std::nullopt);
    for (int tag : {4, 6, 7})
        EXPECT_TRUE(disabled.contains(tag));
}

TEST(SearchQuery, DataSyncFiltersByTheFirstTokenOnly) {
    const QVariantList two{QVHSearchToken{"a", "Title", false, {}, true, 1}.record(),
                           QVHSearchToken{"b", "Title", false, {}, true, 2}.record()};
    // The second token, "b", is ignored. Sort key and order are passed through as given, and
    // without tokens they are all that remains.
    EXPECT_EQ(
        dataSyncFilter(two, 3, 1),
        (QVariantMap{{"filter_type", "title"}, {"filter_content", "a"}, {"sort_key", 3}, {"sort_order", 1}}));
    EXPECT_EQ(dataSyncFilter({}, 3, 1), (QVariantMap{{"sort_key", 3}, {"sort_order", 1}}));
}

// Entries are kept oldest first. Recording a text again moves it to the end instead of listing it
// twice.
TEST(SearchHistory, TokensLeaveOneEntryEachAtTheEndOfTheirKind) {
    QVariantMap history{{"Keyword", QVariantList{}},
                        {"Title", QVariantList{entry("a"), entry("b")}},
                        {"Date", QVariantList{}}};
    // The defaults describe a token typed as a single word and not picked from the suggestions.
    const auto rec = [](const char* text, const char* kind, bool single = true, bool select = false) {
        return QVHSearchToken{text, kind, select, {}, single, 1}.record();
    };
    // Entries are matched by text, not by flags: the old "a" goes although it was not a picked
    // suggestion, and the new one follows "b" with its flag set.
    EXPECT_EQ(recordTokenInHistory(history, rec("a", "Title", true, true)), HistoryStep::recorded);
    EXPECT_EQ(history["Title"].toList(), (QVariantList{entry("b"), entry("a", true)}));
    // The entry is already last and equal, so the history is left as it is.
    EXPECT_EQ(recordTokenInHistory(history, rec("a", "Title", true, true)), HistoryStep::unchanged);
    // A keyword split out of a longer text, a date and a missing list record nothing.
    EXPECT_EQ(recordTokenInHistory(history, rec("w", "Keyword", false)), HistoryStep::unchanged);
    EXPECT_EQ(recordTokenInHistory(history, rec("d", "Date")), HistoryStep::unchanged);
    EXPECT_EQ(recordTokenInHistory(history, rec("v", "VendorName")), HistoryStep::unchanged);
    // A kind without a list is passed over, and no list is made for it.
    EXPECT_FALSE(history.contains("VendorName"));
    // An unknown kind has a result of its own, apart from a known kind that merely had nothing to
    // record.
    EXPECT_EQ(recordTokenInHistory(history, rec("v", "Nope")), HistoryStep::noKind);
    EXPECT_EQ(recordTokenInHistory(history, rec("w", "Keyword")), HistoryStep::recorded);
    EXPECT_EQ(history["Keyword"].toList(),
              (QVariantList{
                  QVariantMap{{"content", "w"}, {"isSelectSuggestion", false}, {"isSingleKeyword", true}}}));

    // The whole text of several words; an equal earlier entry goes.
    EXPECT_TRUE(recordKeywordText(history, "invoice 2020"));
    // The list now reads "w", "invoice 2020", "x". Recording the longer text again takes it out of
    // the middle and puts it last.
    EXPECT_TRUE(recordTokenInHistory(history, rec("x", "Keyword")) == HistoryStep::recorded);
    EXPECT_TRUE(recordKeywordText(history, "invoice 2020"));
    EXPECT_EQ(*historyTexts(history, "Keyword"), (QStringList{"w", "x", "invoice 2020"}));

    // Lists are capped, the oldest going first.
    for (int i = 0; i < kSearchHistoryListCap + 5; ++i)
        recordTokenInHistory(history, rec(QByteArray::number(i).constData(), "Title"));
    // The list held "b" and "a" and got cap + 5 numbers, seven entries too many. "b", "a" and 0 to
    // 4 drop out, and the last one is cap + 4.
    const auto titles = *historyTexts(history, "Title");
    EXPECT_EQ(titles.size(), kSearchHistoryListCap);
    EXPECT_EQ(titles.last(), QString::number(kSearchHistoryListCap + 4));
}

// Reading never gives a partly usable history: a file is taken whole, or the default with an empty
// list for each kind stands in for it.
TEST(SearchHistory, DamagedMistypedOrOversizedFilesCountAsTheDefault) {
    QDir(getQuvindraDazuFolderPath()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(getSearchHistoryFolderPath()));
    QVariantMap defaults;
    for (const char* kind : kSearchHistoryTypes)
        defaults.insert(kind, QVariantList());
    const QVariantMap good{{"Keyword", QVariantList{entry("a")}}};
    upDateSearchHistoryToLocalFile(good);
    // A valid file comes back as written; kinds it does not have are not filled in.
    EXPECT_EQ(readSearchHistory(), good);
    // One value of the wrong type is enough to drop the whole file.
    upDateSearchHistoryToLocalFile({{"Keyword", "not a list"}});
    EXPECT_EQ(readSearchHistory(), defaults);
    {
        // The inner block closes the file at its end, so the damaged bytes are on disk before the
        // history is read.
        QFile file(getSearchHistoryFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml damaged");
    }
    EXPECT_EQ(readSearchHistory(), defaults);
    QVariantList many;
    for (int i = 0; i < 40000; ++i)
        many << entry(QString(20, QChar('a' + i % 26)));
    upDateSearchHistoryToLocalFile({{"Keyword", many}});
    // Makes sure the case tests what it means to: 40000 entries of 20 letters are 800000 letters
    // of text alone, and the file must really be over the cap.
    EXPECT_GT(QFile(getSearchHistoryFilePath()).size(), kSearchHistoryFileCap);
    EXPECT_EQ(readSearchHistory(), defaults);
}

// The popup has two parts, history and candidates, with eight lines between them. historyCount
// limits the first part, and candidates fill what is left.
TEST(SearchSuggestions, HistoryFirstThenCandidatesUpToEight) {
    const QStringList history{"abc", "Abd", "xyz"};
    struct Row {
        QStringList candidates;
        QString typed;
        int historyCount;
        QStringList recent, found;
    };
    // History is matched by its beginning without regard to case and shown newest first, so "ab"
    // gives "Abd" before "abc". In the third row two history lines leave room for six of the eight
    // candidates. In the last row "q" does not match "zz" and is dropped.
    const Row rows[] = {
        {{}, "ab", 2, {"Abd", "abc"}, {}},
        {{"abc", "abz"}, "ab", 2, {"Abd", "abc"}, {"abz"}}, // a value in both parts shows once
        {{"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"},
         "a",
         2,
         {"Abd", "abc"},
         {"a1", "a2", "a3", "a4", "a5", "a6"}},
        {{"a1"}, "", 8, {"xyz", "Abd", "abc"}, {}}, // the trailing-space listing: history only
        {{"q"}, "zz", 2, {}, {}},
    };
    for (const Row& row : rows) {
        const auto [recent, found] = suggestionLists(history, row.candidates, row.typed, row.historyCount);
        EXPECT_EQ(recent, row.recent) << row.typed.toStdString();
        EXPECT_EQ(found, row.found) << row.typed.toStdString();
    }
}

TEST(SearchSuggestions, CandidatesComeFromTheirKindsListWithCodesPairedPerEntry) {
    // Keywords come as plain strings, the other kinds as maps with a value and sometimes a code.
    // Some entries are malformed on purpose: a bare number, a code without a value, and text in
    // place of a list.
    const QVariantMap slice{
        {"KeywordCandicate", QStringList{"invoice 2020", "invoice"}},
        {"titles", QVariantList{QVariantMap{{"value", "T1"}}, 5, QVariantMap{{"code", "x"}}}},
        {"vendors",
         QVariantList{QVariantMap{{"value", "Shop A"}}, QVariantMap{{"value", "Shop B"}, {"code", "B"}},
                      QVariantMap{{"code", "C"}}}},
        {"personNames", "not a list"},
    };
    EXPECT_EQ(candidatesFor(slice, "Keyword").values, (QStringList{"invoice 2020", "invoice"}));
    // The number and the entry without a value are skipped, and the good one still counts.
    EXPECT_EQ(candidatesFor(slice, "Title").values, QStringList{"T1"});
    const auto vendors = candidatesFor(slice, "VendorName");
    EXPECT_EQ(vendors.values, (QStringList{"Shop A", "Shop B"}));
    // The code of the second entry stays with its own value, not with the first value.
    EXPECT_EQ(vendors.codes, (QVariantMap{{"B", "Shop B"}}));
    // A list of the wrong type gives no candidates rather than an error, and so does a kind that
    // has no list, such as the date.
    EXPECT_TRUE(candidatesFor(slice, "PersonName").values.isEmpty());
    EXPECT_TRUE(candidatesFor(slice, "Date").values.isEmpty());
}

// The token shows "(No name)", but the query has to look for the empty name and not for the words
// displayed.
TEST(SearchQuery, TheIndexEntryWithoutANameSearchesTheEmptyName) {
    QVHSearchTokenModel model(
        [](const QString& key) { return key == "IDS_IndexData_NoName_Title" ? QString("No name") : key; });
    model.indexListAddSearchToken("CompanyName", "");
    const auto query = buildSearchQuery(QVContentQueryPredicate::queryAllContents(false), model.records());
    ASSERT_TRUE(query);
    // The token's condition comes after those of the base, so it is the last one.
    const auto& condition = query->queryPredicates().back();
    EXPECT_EQ(condition.option, Option::companyName);
    const auto* text = condition.kindAs<qv::db::TextSearchKind>();
    ASSERT_NE(text, nullptr);
    // The comparison has to be equality: a search for names containing an empty text would match
    // every name.
    EXPECT_EQ(text->kind(), qv::db::TextSearchKind::equals);
    EXPECT_EQ(text->text(), "");
}
