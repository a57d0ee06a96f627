// The search view offscreen over scripted services: the searches it dispatches as the user types,
// picks kinds and deletes tokens, the history it keeps, the suggestion list and its completion, the
// index-list tokens and the reset, the modes, the token cell's geometry and press tracking, the
// field's notices and the date sheet.
#include "SearchTestSupport.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/QVHSearchViewCommon.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::db::QVContentQueryPredicate;
using Option = QVContentQueryPredicate::QueryOption;
using searchtest::Host;

namespace {

// The lambda runs once, on the first call, so each later call returns the same application. The
// platform variable must be set before the constructor, which is where Qt picks its platform
// plugin. argc and argv are static because QApplication keeps references to them for its whole
// life. The object is never deleted.
QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumainwindow_searchview_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// Initialising this at namespace scope calls app() while the program starts, so the application
// exists before a test body builds its first widget.
QApplication* const kApp = app();

// Removes the whole folder first, so nothing an earlier test stored there can show up in the next
// one, then recreates it and writes the given map as the history file. An ASSERT that fails here
// returns from this helper only; the calling test goes on.
void writeHistory(const QVariantMap& history) {
    QDir(getQuvindraDazuFolderPath()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(getQuvindraDazuFolderPath()));
    upDateSearchHistoryToLocalFile(history);
}

// Builds stored entries in the order given, each flagged as one word that was typed rather than
// picked. The order matters to the callers: a later entry counts as more recent.
QVariantList keywordEntries(std::initializer_list<const char*> texts) {
    QVariantList out;
    for (const char* t : texts)
        out << QVariantMap{{"content", t}, {"isSelectSuggestion", false}, {"isSingleKeyword", true}};
    return out;
}

QStringList contents(const QVariantMap& history, const char* kind) {
    return historyTexts(history, kind).value_or(QStringList{"<none>"});
}

} // namespace

// Walks one session from the first search to the last deleted token. The steps build on each
// other: the tokens, the history and the count of searches carry over from one block to the next,
// so a new step in the middle changes what the later expectations see.
TEST(SearchView, TypedWordsSearchOnTopOfTheSidebarsQuery) {
    writeHistory({{"Keyword", QVariantList{}}, {"Title", QVariantList{}}});
    Host host;
    EXPECT_EQ(host.editor()->placeholderText(), "IDS_Title_SearchField_Keyword");
    host.type("tax");
    EXPECT_TRUE(host.searches.empty()); // typing alone searches only after a first search
    host.key(Qt::Key_Return);
    ASSERT_EQ(host.searches.size(), 1u);
    EXPECT_EQ(host.searches.back().where, searchWhereType::searchbar);
    EXPECT_EQ(host.lastAdded(), std::vector<Option>{Option::keyword});
    EXPECT_EQ(contents(host.ctl->history(), "Keyword"), QStringList{"tax"});

    // Two words: two conditions; the history gets the whole text once, from Return.
    host.type("a b");
    host.key(Qt::Key_Return);
    EXPECT_EQ(host.tokens(), (QStringList{"Keyword:tax", "Keyword:a", "Keyword:b"}));
    // Tokens add up across searches: "tax" from the first Return is still there, so the two new
    // words make three keyword conditions, not two.
    EXPECT_EQ(host.lastAdded(), (std::vector<Option>{Option::keyword, Option::keyword, Option::keyword}));
    // Every search records its single keywords again: "tax" moves after "a b".
    EXPECT_EQ(contents(host.ctl->history(), "Keyword"), (QStringList{"a b", "tax"}));

    // The same query again dispatches nothing; a waiting token adds nothing.
    const size_t count = host.searches.size();
    // An unchanged query is recognised and dropped. The Title choice that follows creates a token
    // without a value, which adds no condition, so the query is still the same and the count must
    // not move.
    host.ctl->startSearch();
    host.ctl->menuItemAction("Title");
    EXPECT_EQ(host.searches.size(), count);

    // The waiting title token gets its value; a repeated title leaves one entry, at the end.
    host.type("Report");
    host.key(Qt::Key_Return);
    // The typed text fills the token that was already waiting instead of making a new keyword, so
    // the last condition is a title.
    EXPECT_EQ(host.lastAdded().back(), Option::title);
    host.ctl->menuItemAction("Title");
    host.type("Other");
    host.key(Qt::Key_Return);
    host.ctl->menuItemAction("Title");
    host.type("Report");
    host.key(Qt::Key_Return);
    // The title history goes through [Report], [Report, Other] and then [Other, Report]: recording
    // a known text moves its entry to the end rather than adding a second one.
    EXPECT_EQ(contents(host.ctl->history(), "Title"), (QStringList{"Other", "Report"}));
    // The history reaches the file through the writer, not on every search.
    EXPECT_TRUE(host.ctl->historyWriter().hasPending());
    // The write is still pending at this point. Without the flush, the read on the next line could
    // meet the file as it was before the session.
    host.ctl->historyWriter().flush();
    EXPECT_EQ(contents(readSearchHistory(), "Title"), (QStringList{"Other", "Report"}));

    // Deleting every token searches the base itself, from the sidebar.
    while (!host.ctl->model().tokens().empty())
        host.ctl->deleteImageAction(host.ctl->model().tokens().front().id);
    EXPECT_EQ(host.searches.back().where, searchWhereType::sidebar);
    EXPECT_EQ(host.searches.back().query, host.base);
    // isVisibleTo asks about the button relative to the host window, so the answer does not depend
    // on whether that window itself is on screen.
    EXPECT_FALSE(host.ctl->searchField()->cancelButton()->isVisibleTo(&host.window));
}

// Two document kinds are both kept as conditions, side by side; choosing the second does not
// replace the first.
TEST(SearchView, CardThenReceiptMatchesNothingAndNarrowsTheMenu) {
    Host host;
    host.ctl->menuItemAction("Card");
    host.ctl->menuItemAction("Receipt");
    EXPECT_EQ(host.lastAdded(), (std::vector<Option>{Option::docType, Option::docType}));
    // Each menu action carries its tag in data(). The loop looks at three tags and makes no
    // statement about the state of the others.
    for (QAction* action : host.ctl->searchMenu()->actions()) {
        const int tag = action->data().toInt();
        if (tag == 4 || tag == 6 || tag == 7) EXPECT_FALSE(action->isEnabled()) << tag;
    }
}

// In data-sync mode a Return goes to the filter callback, and the field holds one token at a time:
// "two" replaces "one", while both filters were sent, which is why two are recorded.
TEST(SearchView, DataSyncFiltersTheSyncedTitlesByOneToken) {
    Host host(true);
    EXPECT_EQ(host.ctl->searchField()->searchMenuTemplate(), nullptr);
    EXPECT_EQ(host.ctl->model().searchContentType(), "Title");
    host.type("one");
    host.key(Qt::Key_Return);
    host.type("two");
    host.key(Qt::Key_Return);
    EXPECT_EQ(host.tokens(), QStringList{"Title:two"});
    ASSERT_EQ(host.filters.size(), 2);
    EXPECT_EQ(host.filters.back().toMap().value("filter_content"), "two");
    host.type("x");
    EXPECT_FALSE(host.ctl->suggestionTimerPending()); // no suggestions in the data-sync view
    // QLineEdit::clear() is a change made by the program and does not emit textEdited, so the test
    // reports the empty text to the controller itself.
    host.editor()->clear();
    host.ctl->typedTextChanged("");
    // Removing the last token: the unfiltered list in the current order.
    host.ctl->deleteImageAction(host.ctl->model().tokens().front().id);
    // The whole map is compared, so a leftover filter_content key would fail the test just as a
    // wrong sort value would.
    EXPECT_EQ(host.filters.back().toMap(), (QVariantMap{{"sort_key", 2}, {"sort_order", 1}}));
}

// Follows one text through the pause, the request, the arriving candidates and the completion. The
// timer is fired by hand, so the test does not have to wait for it in real time.
TEST(SearchView, SuggestionsFollowAPauseAndCompleteTheBestKeyword) {
    writeHistory({{"Keyword", keywordEntries({"abc", "Abd", "xyz"})}});
    Host host;
    host.type("ab");
    ASSERT_TRUE(host.ctl->suggestionTimerPending());
    EXPECT_TRUE(host.requests.isEmpty()); // nothing asked per keystroke
    ASSERT_TRUE(host.ctl->fireSuggestionTimer());
    EXPECT_EQ(host.requests, QStringList{"ab|k"});
    host.ctl->candidatesArrived({{"KeywordCandicate", QStringList{"abc", "abz"}}});
    // The first group comes from the history, newest first: "Abd" was stored after "abc", matches
    // "ab" despite its capital, and "xyz" drops out. The second group holds the candidates,
    // without "abc", which the history already shows.
    EXPECT_EQ(host.ctl->displayList(), (QList<QStringList>{{"Abd", "abc"}, {"abz"}}));
    auto* list = host.ctl->suggestionsWindowController();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->rows().size(), 3u);
    EXPECT_TRUE(list->rows()[0]->isHistoryRow());
    EXPECT_FALSE(list->rows()[2]->isHistoryRow());
    // The completion: the most recent match, its rest selected.
    EXPECT_EQ(host.editor()->text(), "abd");
    // The typed "ab" keeps its own case and only "d" is appended, although the entry is stored as
    // "Abd". As the added part is selected, the next typed character replaces it.
    EXPECT_EQ(host.editor()->selectedText(), "d");

    // Esc closes the list and is consumed; without the list it is left to the field.
    EXPECT_TRUE(host.ctl->doCommandBy(SearchFieldCommand::cancel));
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(host.ctl->doCommandBy(SearchFieldCommand::cancel));
    // Late candidates after Esc are kept but not shown.
    host.ctl->candidatesArrived({{"KeywordCandicate", QStringList{"abq"}}});
    EXPECT_FALSE(list->isVisible());
    // The new candidates replace the earlier ones in the controller even while the list stays
    // closed.
    EXPECT_EQ(host.ctl->suggestion(), QStringList{"abq"});
}

// A completion accepted with Return is treated like typed text: it is split at the space for the
// tokens, but stored whole in the history.
TEST(SearchView, ACompletedTextEntersAsTokensAndOneHistoryEntry) {
    writeHistory({{"Keyword", QVariantList{}}});
    Host host;
    host.type("inv");
    host.ctl->fireSuggestionTimer();
    host.ctl->candidatesArrived({{"KeywordCandicate", QStringList{"invoice 2020"}}});
    EXPECT_EQ(host.editor()->text(), "invoice 2020");
    // "invoice 2020" has 12 characters; the 3 typed ones stay unselected, which leaves "oice 2020"
    // with 9.
    EXPECT_EQ(host.editor()->selectedText().size(), 9);
    host.key(Qt::Key_Return);
    EXPECT_EQ(host.tokens(), (QStringList{"Keyword:invoice", "Keyword:2020"}));
    const QVariantList keywords = host.ctl->history().value("Keyword").toList();
    ASSERT_EQ(keywords.size(), 1);
    // isSingleKeyword is false because the text has two words, and isSelectSuggestion is false
    // because it was entered with Return, not picked from the list.
    EXPECT_EQ(keywords[0].toMap(),
              (QVariantMap{
                  {"content", "invoice 2020"}, {"isSelectSuggestion", false}, {"isSingleKeyword", false}}));
}

// Two cases in which the pause ends without a request for candidates. In the first the history is
// still searched: of the ten entries only "a " matches the text with its space.
TEST(SearchView, TrailingSpaceAndCaretMovedBackAskForNothing) {
    writeHistory({{"Keyword", keywordEntries({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a "})}});
    Host host;
    host.type("a ");
    host.ctl->fireSuggestionTimer();
    EXPECT_TRUE(host.requests.isEmpty());
    // value(0) gives an empty list when there is no group at all, so a failure shows up as a
    // mismatch instead of an out-of-range access.
    EXPECT_EQ(host.ctl->displayList().value(0), QStringList{"a "});

    host.editor()->clear();
    host.ctl->typedTextChanged("");
    host.type("abc");
    // The caret now stands behind "a", so "x" lands at index 1 and leaves the caret at 2 of 4.
    // With text behind the caret there is no request, and the text stays free of an appended
    // completion.
    host.editor()->setCursorPosition(1);
    host.type("x"); // typing inside the text keeps the caret there
    EXPECT_EQ(host.editor()->text(), "axbc");
    EXPECT_EQ(host.editor()->cursorPosition(), 2);
    host.ctl->fireSuggestionTimer();
    EXPECT_TRUE(host.requests.isEmpty());
}

TEST(SearchView, APressOutsideTheFieldOrLeavingTheWindowClosesTheList) {
    writeHistory({{"Keyword", keywordEntries({"abc"})}});
    Host host;
    auto* list = host.ctl->suggestionsWindowController();
    // Brings the list up from a closed state, so the test can close it in two ways. setText does
    // not emit textEdited, hence the explicit typedTextChanged. A failed ASSERT in here leaves the
    // lambda only, not the test.
    auto open = [&] {
        host.editor()->setFocus();
        host.editor()->setText("a");
        host.ctl->typedTextChanged("a");
        host.ctl->fireSuggestionTimer();
        host.ctl->candidatesArrived({{"KeywordCandicate", QStringList{"ab"}}});
        ASSERT_TRUE(list->isVisible());
    };
    open();
    // A press inside the field must leave the list open; the same kind of press on a widget next
    // to it closes it.
    QTest::mouseClick(host.ctl->searchField(), Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_TRUE(list->isVisible());
    QTest::mouseClick(host.button, Qt::LeftButton);
    EXPECT_FALSE(list->isVisible());
    open();
    // sendEvent delivers at once, so the result can be checked without running the event loop.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&host.window, &deactivate);
    EXPECT_FALSE(list->isVisible());
}

// Drives the list without a search view: the delegate callbacks work on a local copy of the
// history and record what the list asks for. Two stored entries share the text "dup" but differ in
// their flags, which makes it visible which of them a pick or a deletion used.
TEST(SearchSuggestList, ArrowsCycleHoverShowsDeleteAndPicksCarryTheirFlags) {
    writeHistory(
        {{"Keyword",
          QVariantList{
              QVariantMap{{"content", "dup"}, {"isSelectSuggestion", false}, {"isSingleKeyword", false}},
              QVariantMap{{"content", "dup"}, {"isSelectSuggestion", true}, {"isSingleKeyword", true}}}},
         {"Title", QVariantList{}}});
    QWidget window;
    window.resize(400, 300);
    auto* field = new QWidget(&window);
    field->setGeometry(10, 10, 200, 24);
    window.show();
    QVHSearchSuggestListWndCtl list;
    QVariantMap history = readSearchHistory();
    QList<QVariantList> picks;
    int refreshes = 0;
    list.suggestionDelegate.readHistory = [&] { return history; };
    list.suggestionDelegate.writeHistory = [&](const QVariantMap& h) { history = h; };
    list.suggestionDelegate.selectSuggestion = [&](const QString& c, const QString& t, bool s, bool k) {
        picks << QVariantList{c, t, s, k};
    };
    list.suggestionDelegate.upDateSuggestions = [&] { ++refreshes; };
    int backToField = 0;
    // The observer writes to the local counter by reference, so it has to be removed before the
    // test returns normally.
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        kMoveToSearchFieldNotification, nullptr, [&](const qv::Notification&) { ++backToField; });

    list.beginForTextField(field);
    list.setSuggestions(QList<QStringList>{{"dup", "old"}, {"cand"}}, "Keyword");
    ASSERT_EQ(list.rows().size(), 3u);
    // The list opens 5 pixels below the field: top 10 plus height 24 plus 5 gives 39.
    EXPECT_EQ(list.window()->geometry().top(), 10 + 24 + 5);
    for (int i = 0; i < 3; ++i)
        list.moveDown();
    // The position starts at -1, meaning no row. Three steps down reach 0, 1 and 2; one more
    // leaves the list for the field, returns to -1 and posts the notice that is counted below.
    EXPECT_EQ(list.position(), 2);
    list.moveDown();
    EXPECT_EQ(list.position(), -1);
    EXPECT_EQ(backToField, 1);
    list.moveUp();
    EXPECT_EQ(list.position(), 2); // from the field up: the bottom row

    // A selected history row shows its delete button; a candidate row does not.
    list.moveUp();
    list.moveUp();
    EXPECT_TRUE(list.rows()[0]->deleteButton()->isVisibleTo(list.window()));
    EXPECT_FALSE(list.rows()[2]->deleteButton()->isVisibleTo(list.window()));
    list.selectSuggestData();
    // A pick clears the selection, so three steps from -1 end on row 2, the candidate. Had the
    // position stayed on row 0, the third step would have left the list.
    list.moveDown();
    list.moveDown();
    list.moveDown();
    list.selectSuggestData();
    ASSERT_EQ(picks.size(), 2);
    // The first stored entry of the text gives the flags; a candidate is (true, true).
    EXPECT_EQ(picks[0], (QVariantList{"dup", "Keyword", false, false}));
    EXPECT_EQ(picks[1], (QVariantList{"cand", "Keyword", true, true}));

    // Deleting removes the first of two equal entries only, and asks for a refresh.
    list.moveDown();
    list.deleteAction();
    EXPECT_EQ(refreshes, 1);
    const QVariantList kept = history.value("Keyword").toList();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].toMap().value("isSelectSuggestion"), true);
    // upDateSuggestions does no more than count here, so the drop from three rows to two is made
    // by the list itself.
    EXPECT_EQ(list.rows().size(), 2u);
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

// Covers what reaches the field from other parts of the window by notification: a token picked in
// the index list, and a folder change in the sidebar.
TEST(SearchView, IndexTokensComeBackAndTheSidebarResetsTheField) {
    Host host;
    qv::NotificationCenter::defaultCenter().post(SearchViewNotification::addSearchToken, nullptr,
                                                 {{"searchType", "VendorName"}, {"searchContent", "Shop"}});
    EXPECT_EQ(host.tokens(), QStringList{"VendorName:Shop"});
    EXPECT_TRUE(host.searches.empty()); // the index list shows the entry's contents itself
    host.ctl->deleteImageAction(host.ctl->model().tokens().front().id);
    ASSERT_EQ(host.defaults.size(), 1);
    // Deleting the index token writes one set of defaults that returns the window to its index
    // list, instead of dispatching a search.
    EXPECT_EQ(host.defaults[0], (QVariantMap{{"currentIndexListModeTagKey", 2},
                                             {"currentSortModeKey", 3},
                                             {"collectBtnIsEnabled", false}}));
    EXPECT_EQ(host.ctl->model().length(), 0);
    EXPECT_EQ(host.editor()->text(), "");

    // A malformed pick is ignored.
    qv::NotificationCenter::defaultCenter().post(SearchViewNotification::addSearchToken, nullptr,
                                                 {{"searchType", 3}});
    EXPECT_TRUE(host.tokens().isEmpty());

    host.type("abc");
    qv::NotificationCenter::defaultCenter().post(SearchViewNotification::closeSearchView, nullptr,
                                                 {{"folderType", 20}});
    // The reaction to closeSearchView is checked after the event loop has run, while the effect of
    // addSearchToken above is read directly after the post.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.ctl->model().length(), 0);
    EXPECT_FALSE(host.ctl->searchField()->isEnabled());
    qv::NotificationCenter::defaultCenter().post(SearchViewNotification::closeSearchView, nullptr,
                                                 {{"folderType", 12}});
    QCoreApplication::processEvents();
    // Type 20 has already disabled the field, so this shows that type 12 does not enable it again;
    // type 1 then does.
    EXPECT_FALSE(host.ctl->searchField()->isEnabled());
    qv::NotificationCenter::defaultCenter().post(SearchViewNotification::closeSearchView, nullptr,
                                                 {{"folderType", 1}});
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.ctl->searchField()->isEnabled());
}

TEST(SearchView, ModesMenuLayoutsAndTheEndOfTheView) {
    Host host(false, true);
    QVHSearchViewCtl* ctl = host.ctl;
    ctl->setDataSync(true);
    EXPECT_EQ(ctl->searchField()->searchMenuTemplate(), nullptr);
    EXPECT_EQ(ctl->model().searchContentType(), "Title");
    ctl->setDataSync(false);
    EXPECT_EQ(ctl->searchField()->searchMenuTemplate(), ctl->searchMenu());
    EXPECT_EQ(ctl->model().searchContentType(), "Keyword");

    // Only the integer 3 enables the field. The string "3" is listed because it would convert to
    // the same number and must still be refused; 3 comes twice to show that the field recovers
    // after being disabled.
    const std::pair<QVariant, bool> modes[] = {{0, false},   {3, true},  {1, false}, {7, false},
                                               {"3", false}, {2, false}, {3, true}};
    for (const auto& [mode, enabled] : modes) {
        ctl->indexListModeChanged(mode);
        EXPECT_EQ(ctl->searchField()->isEnabled(), enabled) << mode.toString().toStdString();
    }

    // Invoice layout: entries 12 and 13 shown; 12, 13 and 14 make their kinds.
    ctl->updateMenu();
    const auto actions = ctl->searchMenu()->actions();
    ASSERT_EQ(actions.size(), 15);
    EXPECT_TRUE(actions[12]->isVisible());
    EXPECT_TRUE(actions[13]->isVisible());
    // Pairs a menu position with the token it makes. The two receipt kinds arrive with their value
    // filled in, while VendorName has nothing after the colon and waits for typed text.
    const std::pair<int, QString> made[] = {{12, "receipt_receipt:IDS_Title_SearchField_MenuItem_Receipt"},
                                            {13, "receipt_Invoice:IDS_Title_SearchField_MenuItem_Invoice"},
                                            {14, "VendorName:"}};
    // Each round starts from an empty field. Ending the search removes the token, and the items
    // must be enabled again before the next round, because trigger() does nothing on a disabled
    // action.
    for (const auto& [position, token] : made) {
        actions[position]->trigger();
        EXPECT_EQ(host.tokens(), QStringList{token});
        ctl->searchFieldDidEndSearching();
        ctl->enableSearchMenuItem(); // the next focus gives the items back
    }
    // The menu keeps its 15 actions in both layouts; updateMenu shows or hides them, so the
    // actions fetched earlier stay usable here.
    host.invoice = false;
    ctl->updateMenu();
    EXPECT_FALSE(actions[12]->isVisible());
    EXPECT_FALSE(actions[13]->isVisible());
    EXPECT_TRUE(actions[14]->isVisible());

    // A candidate value that is no dictionary changes nothing.
    ctl->handleChange({}, QVariant(5));
    // An empty dictionary is a valid value that simply carries no candidates, so it must leave the
    // suggestions empty too.
    ctl->handleChange({}, QVariant(QVariantMap()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ctl->suggestion().isEmpty());

    // After the view is gone, its notifications reach nothing.
    delete host.ctl;
    // delete leaves the pointer dangling, so it is cleared to keep the host from using it again.
    host.ctl = nullptr;
    // The posts and the click below have no expectation of their own: the test passes if none of
    // them runs into the destroyed view.
    qv::NotificationCenter::defaultCenter().post(kFocusToSearchFieldNotification);
    qv::NotificationCenter::defaultCenter().post(SearchViewNotification::addSearchToken, nullptr,
                                                 {{"searchType", "Title"}, {"searchContent", "x"}});
    qv::NotificationCenter::defaultCenter().post(SearchViewNotification::closeSearchView, nullptr,
                                                 {{"folderType", 1}});
    QCoreApplication::processEvents();
    QTest::mouseClick(host.button, Qt::LeftButton);
}

// The cell is 52 wider than its text, so 100 becomes 152. The title starts 26 into the frame,
// which puts it at 10 + 26 = 36 and leaves another 26 behind the text.
TEST(SearchTokenCell, GeometryFollowsTheTextAndMirrors) {
    QVHSearchTokenAttachmentCell cell(QVHSearchToken{"text", "Title", false, {}, true, 1});
    EXPECT_EQ(cell.cellSize(QSizeF(100, 14)), QSizeF(152, 14));
    const QRectF frame(10, 20, 152, 14);
    EXPECT_EQ(cell.titleRect(frame).x(), 36);
    // Offsets from the left edge of the frame. Mirroring turns x into 152 - x, so the press area
    // 126 to 148 becomes 4 to 26, and the mark and the kind icon swap 131 and 9.
    struct Row {
        bool rtl;
        double hitLeft, hitRight, mark, icon;
    };
    for (const Row& row : {Row{false, 126, 148, 131, 9}, Row{true, 4, 26, 9, 131}}) {
        // This call works out the press area that deleteImageBtnRect() returns, so it has to come
        // first, again for each direction.
        cell.deleteImageBtnPath(frame, row.rtl);
        EXPECT_EQ(cell.deleteImageBtnRect().left(), 10 + row.hitLeft);
        EXPECT_EQ(cell.deleteImageBtnRect().right(), 10 + row.hitRight);
        EXPECT_EQ(cell.deleteMarkX(frame, row.rtl), 10 + row.mark);
        EXPECT_EQ(cell.kindIconX(frame, row.rtl), 10 + row.icon);
    }
    // The flag chooses between two images for the same kind; a kind without an image gives an
    // empty name.
    EXPECT_EQ(QVHSearchTokenAttachmentCell::searchContentImageName("Receipt", true),
              "icn_documenttype_receipt_invoice");
    EXPECT_EQ(QVHSearchTokenAttachmentCell::searchContentImageName("Receipt", false), "icn_documenttype_rec");
    EXPECT_EQ(QVHSearchTokenAttachmentCell::searchContentImageName("nope", false), "");
}

TEST(SearchTokenCell, OnlyASinglePressInsideTheMarkDeletes) {
    QVHSearchTokenAttachmentCell cell(QVHSearchToken{"text", "Title", false, {}, true, 1});
    cell.cellSize(QSizeF(100, 14));
    // Sets the press area to x 126 to 148, so the presses at 130 fall inside it and the one at 60
    // falls outside.
    cell.deleteImageBtnPath(QRectF(0, 0, 152, 14), false);
    struct Row {
        const char* name;
        QPointF press;
        int clicks;
        bool dragged;
        bool deletes;
    };
    const Row rows[] = {
        {"inside", {130, 7}, 1, false, true},
        {"inside then drag", {130, 7}, 1, true, false},
        {"outside", {60, 7}, 1, false, false},
        {"second press of a double click", {130, 7}, 2, false, false},
    };
    for (const Row& row : rows) {
        // One cell serves all the rows, so each press has to start afresh: the drag of the second
        // row must not influence the third.
        cell.press(row.press, row.clicks);
        if (row.dragged) cell.drag();
        EXPECT_EQ(cell.release(), row.deletes) << row.name;
    }

    // On the field: a press inside the mark and a release elsewhere deletes the token.
    Host host;
    host.type("one");
    host.key(Qt::Key_Return);
    QVHSearchField* field = host.ctl->searchField();
    ASSERT_EQ(field->cellFrames().size(), 1u);
    // The field has laid out its cell by now, so the rectangle is in the field's coordinates and
    // its centre can be pressed directly.
    const QRectF hit = field->cells()[0].deleteImageBtnRect();
    QTest::mousePress(field, Qt::LeftButton, {}, hit.center().toPoint());
    // No move event is sent between press and release, so this does not count as a drag, and the
    // release position is not looked at.
    QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(host.tokens().isEmpty());
}

TEST(SearchField, FocusAndTheHandlePostTheirNotices) {
    QWidget window;
    auto* field = new QVHSearchField(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    auto* handle = new QVHSearchViewSizeControlImageView(&window);
    handle->setGeometry(300, 0, 6, 24);
    window.show();
    window.activateWindow();
    // Focus changes take effect only in an active window. The observers are added after this wait,
    // so focus given during activation is not counted.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int focus = 0;
    QList<double> deltas;
    auto& centre = qv::NotificationCenter::defaultCenter();
    const auto a = centre.addObserver(kFocusToSearchFieldNotification, nullptr,
                                      [&](const qv::Notification&) { ++focus; });
    const auto b = centre.addObserver(kChangeSizeNotification, nullptr, [&](const qv::Notification& n) {
        deltas << n.userInfo.value("deltaX").toDouble();
    });
    // Moving the focus away first makes sure that the next line is a real change, which posts one
    // notice.
    other->setFocus();
    field->editor()->setFocus();
    EXPECT_EQ(focus, 1);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(3, 10));
    for (int x : {8, 5})
        QTest::mouseMove(handle, QPoint(x, 10));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(5, 10));
    // Each delta is measured from the previous pointer position, not from the press: 3 to 8 gives
    // 5, then 8 to 5 gives -3.
    EXPECT_EQ(deltas, (QList<double>{5, -3}));
    EXPECT_FALSE(handle->isMouseDown);
    centre.removeObserver(a);
    centre.removeObserver(b);
}

// Uses one sheet through several openings, because part of the test is that its values survive a
// cancel. The dates set early on are the ones the later tokens are made from.
TEST(SearchDateSheet, TheRangeRuleOkCancelAndTheCalendar) {
    Host host;
    host.type("kept?");
    host.ctl->menuItemAction("Date");
    QVHSearchForDateWndCtl* sheet = host.ctl->dateSearchWindowController();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->dateTypeSelectPopUpBtn->currentIndex(), 0);
    EXPECT_EQ(sheet->startDatePicker->date(), QDate::currentDate());
    std::vector<std::function<void()>> later;
    // Collects the delayed range rule instead of starting a 200 ms timer, so the test decides when
    // it runs and can press OK before it.
    sheet->runAfter = [&](int ms, std::function<void()> task) {
        EXPECT_EQ(ms, 200);
        later.push_back(std::move(task));
    };
    const QDateTime day(QDate(2021, 5, 10), QTime(9, 0));
    sheet->endDatePicker->setDateTime(day);
    sheet->startDatePicker->setDateTime(day.addDays(3));
    // OK before the rule ran: the reversed range is refused.
    sheet->entrueButtonAction();
    EXPECT_TRUE(sheet->isVisible());
    for (auto& task : later)
        task();
    later.clear();
    // The picker changed last wins. The start was set to day + 3 after the end, so the end follows
    // it; below, the end goes back to day and the start follows in turn.
    EXPECT_EQ(sheet->endDatePicker->dateTime(), day.addDays(3));
    sheet->endDatePicker->setDateTime(day);
    for (auto& task : later)
        task();
    later.clear();
    EXPECT_EQ(sheet->startDatePicker->dateTime(), day);

    // The calendar: a second press on the same button closes it, the other button moves it.
    auto* calendar = sheet->datePickerWindowCtl();
    sheet->startDateImageButtonAction();
    EXPECT_EQ(calendar->isStartDateWindow, true);
    sheet->endDateImageButtonAction();
    EXPECT_EQ(calendar->isStartDateWindow, false);
    sheet->endDateImageButtonAction();
    EXPECT_FALSE(calendar->isVisible());
    sheet->startDateImageButtonAction();
    // A press elsewhere on the sheet closes the calendar as well, not just its own buttons.
    QTest::mouseClick(sheet->dateSearchText, Qt::LeftButton);
    EXPECT_FALSE(calendar->isVisible());

    // Cancel: the keyword placeholder again; values kept for the next time.
    sheet->dateTypeSelectPopUpBtn->setCurrentIndex(2);
    sheet->cancelButtonAction();
    EXPECT_TRUE(host.tokens().isEmpty());
    EXPECT_EQ(host.editor()->placeholderText(), "IDS_Title_SearchField_Keyword");
    host.ctl->menuItemAction("Date");
    EXPECT_EQ(sheet->dateTypeSelectPopUpBtn->currentIndex(), 2);
    EXPECT_EQ(sheet->startDatePicker->dateTime(), day);
    // One day: one date; the search asks for the document date.
    sheet->entrueButtonAction();
    ASSERT_EQ(host.tokens().size(), 1);
    // Start and end are both on 10 May 2021, so the token holds a single date. The expected text
    // is built with the same locale format, so it holds on machines with other regional settings.
    EXPECT_EQ(host.tokens()[0], "Date:" + QLocale().toString(day.date(), QLocale::ShortFormat));
    EXPECT_EQ(host.lastAdded(), std::vector<Option>{Option::draftDate});
    // A range: two dates and a dash.
    host.ctl->menuItemAction("Date");
    // The collected range rule is not run here. The range is already in order, so OK accepts it at
    // once.
    sheet->endDatePicker->setDateTime(day.addDays(1));
    sheet->entrueButtonAction();
    EXPECT_EQ(host.tokens().last(), "Date:" + QLocale().toString(day.date(), QLocale::ShortFormat) + "-" +
                                        QLocale().toString(day.addDays(1).date(), QLocale::ShortFormat));
}

// The tooltip depends on what lies under the pointer: a token shows its own content, the editor
// shows the hint for the current kind, and the cancel button has none.
TEST(SearchView, TooltipsFollowThePointer) {
    Host host;
    host.type("one");
    host.key(Qt::Key_Return);
    QVHSearchField* field = host.ctl->searchField();
    ASSERT_EQ(field->cellFrames().size(), 1u);
    QTest::mouseMove(field, field->cellFrames()[0].center().toPoint());
    EXPECT_EQ(field->toolTip(), "one");
    QTest::mouseMove(field->editor(), QPoint(10, 5));
    EXPECT_EQ(field->editor()->toolTip(), "IDS_Search_Keyword_Tooltip");
    EXPECT_EQ(field->cancelButton()->toolTip(), "");
}

TEST(SearchDateSheet, ARangeUnderArabicSpacesItsDash) {
    Host host(false, false, true);
    host.ctl->menuItemAction("Date");
    auto* sheet = host.ctl->dateSearchWindowController();
    const QDateTime day(QDate(2022, 1, 3), QTime(9, 0));
    sheet->startDatePicker->setDateTime(day);
    sheet->endDatePicker->setDateTime(day.addDays(2));
    sheet->entrueButtonAction();
    ASSERT_EQ(host.tokens().size(), 1);
    // The counterpart to the range in the earlier sheet test: the same two short dates, but with a
    // space on each side of the dash.
    EXPECT_EQ(host.tokens()[0], "Date:" + QLocale().toString(day.date(), QLocale::ShortFormat) + " - " +
                                    QLocale().toString(day.addDays(2).date(), QLocale::ShortFormat));
}

// Clearing the field after a search dispatches the base query once more as a sidebar search, so
// the list does not stay on the old results.
TEST(SearchView, ClearingTheFieldBringsBackTheListingOfBeforeTheSearch) {
    Host host;
    host.ctl->searchFieldDidEndSearching();
    EXPECT_TRUE(host.searches.empty()); // nothing searched yet: nothing to bring back
    host.type("tax");
    host.key(Qt::Key_Return);
    ASSERT_EQ(host.searches.size(), 1u);
    host.ctl->searchFieldDidEndSearching();
    ASSERT_EQ(host.searches.size(), 2u);
    EXPECT_EQ(host.searches.back().query, host.base);
    EXPECT_EQ(host.searches.back().where, searchWhereType::sidebar);
    EXPECT_TRUE(host.tokens().isEmpty());
    // The session is back at its start, so typing alone waits for Return again before it searches.
    EXPECT_TRUE(host.ctl->model().isFirstSearch);
}

// Reaches the same switch as setDataSync, but through the stored default, whose change arrives by
// way of the event loop; hence processEvents before each check.
TEST(SearchView, TheDataSyncDefaultSwitchesTheMenuAndTheKind) {
    Host host;
    qv::Defaults::standard()->setValue("isDataSync", true);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.ctl->searchField()->searchMenuTemplate(), nullptr);
    EXPECT_EQ(host.ctl->model().searchContentType(), "Title");
    qv::Defaults::standard()->setValue("isDataSync", false);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.ctl->searchField()->searchMenuTemplate(), host.ctl->searchMenu());
    EXPECT_EQ(host.ctl->model().searchContentType(), "Keyword");
    // The standard defaults are shared by the whole process, so the key is removed to keep it from
    // reaching the tests that run afterwards.
    qv::Defaults::standard()->remove("isDataSync");
}
