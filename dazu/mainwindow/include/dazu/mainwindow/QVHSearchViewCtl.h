#pragma once

// The token search view: the search field, its kind menu, the suggestion list and the date sheet,
// over the token model. Every change of the tokens runs the search: the sidebar's query in the store
// narrowed by the tokens (or, in the data-sync view, a title filter of the synced documents). While
// the user types, a pause of 2 s fills the suggestion list from the history and the store's
// candidates and completes the best keyword in place. Index lists put their pick in as a token and
// get their list back when it is deleted; a new sidebar choice resets the search.
//
// The history is kept in memory and written through the coalescing writer only when it changed.

#include "dazu/mainwindow/QVHSearchField.h"
#include "dazu/mainwindow/QVHSearchForDateWndCtl.h"
#include "dazu/mainwindow/QVHSearchQuery.h"
#include "dazu/mainwindow/QVHSearchSuggestListWndCtl.h"
#include "dazu/mainwindow/QVHSearchTokens.h"

#include "dazu/common/QVHSearchViewCommon.h"
#include "dazu/state/Models.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/ReduxViewController.h"
#include "qv/appkit/Appearance.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

namespace qv::dazu {

// The notifications the view observes.
namespace SearchViewNotification {
inline constexpr char closeSearchView[] = "closeSearchView";
inline constexpr char keyEquivalentToSearchKey[] = "keyEquivalentToSearchKey";
inline constexpr char addSearchToken[] = "addSearchToken";
} // namespace SearchViewNotification

class QVHSearchViewCtl : public redux::QVReduxViewController, public appkit::ThemeObserver {
    Q_OBJECT
public:
    // What the view reaches of the rest of the application; the defaults are the shipped program's.
    struct Services {
        std::function<QString(const QString&)> localize;
        // The search the sidebar put into the store.
        std::function<std::optional<QVHSearchDataModel>()> storedSearch;
        // The store's state (for the label and company lists); none without a store.
        std::function<std::optional<QVariantMap>()> storeState;
        // Dispatches the content search; false when it could not be dispatched.
        std::function<bool(const db::QVContentQueryPredicate&, searchWhereType)> searchFiles;
        // Asks for candidates of the typed text; the answer arrives in the store's candidate slice.
        std::function<void(const QString& content, bool isKeywordSearch,
                           const std::optional<db::QVContentQueryPredicate>&)>
            requestCandidates;
        // Dispatches the data-sync list with a filter; false when it could not be dispatched.
        std::function<bool(const QVariantMap& filter)> getSyncFiles;
        std::function<bool()> isDataSync;
        std::function<bool()> isArabic;
        std::function<bool()> invoiceLayout;
        std::function<int()> sortKey;
        std::function<int()> sortOrder;
        std::function<std::optional<qint64>()> indexListMode;
        std::function<void(const QVariantMap&)> writeDefaults;
        // Registers the candidate slice and follows the shared store.
        bool followStore = true;
        // The pause after typing before the list is filled.
        int suggestionDelayMs = 2000;
    };
    static Services defaultServices();

    explicit QVHSearchViewCtl(Services services = defaultServices(), QWidget* parent = nullptr);
    ~QVHSearchViewCtl() override;

    QVHSearchField* searchField() const { return searchField_; }
    QMenu* searchMenu() const { return searchMenu_; }
    QVHSearchTokenModel& model() { return model_; }
    QVHSearchSuggestListWndCtl* suggestionsWindowController() const { return suggestions_; }
    QVHSearchForDateWndCtl* dateSearchWindowController() const { return dateSheet_; }
    QVHSearchViewSizeControlImageView* sizeControl() const { return sizeControl_; }
    const QVariantMap& history() const { return history_; }
    QVHSearchHistoryWriter& historyWriter() { return writer_; }
    const std::optional<db::QVContentQueryPredicate>& previousSearchPredicate() const { return previous_; }
    const QList<QStringList>& displayList() const { return displayList_; }
    bool isFocusInSearchField = true;
    bool isSuggestWindowWillShow() const { return willShow_; }
    bool isKeywordSupplement() const { return isKeywordSupplement_; }
    QString keywordSupplement() const { return keywordSupplement_; }
    const QStringList& suggestion() const { return suggestion_; }

    // ---- the search ----
    void startSearch();
    void enableSearchMenuItem();
    void disableSearchMenuItem(std::optional<db::searchdomain::DocType> type,
                               std::optional<db::searchdomain::DocTypeStatus> status);
    // ---- editing ----
    void menuItemAction(const QString& contentType);
    void typedTextChanged(const QString& text);
    void deleteImageAction(int tokenId);
    void selectSuggestion(const QString& content, const QString& contentType, bool isSelectSuggestion,
                          bool isSingleKeyword);
    bool doCommandBy(SearchFieldCommand command);
    // ---- suggestions ----
    // The pending suggestion timer, run now (as if the pause had ended); false when none is pending.
    bool fireSuggestionTimer();
    bool suggestionTimerPending() const { return timer_.isActive(); }
    void getSearchHistoryAndSuggestData();
    void popSuggestionWindow(const QString& searchcontent, int historyListDispalyNumber);
    void candidatesArrived(const QVariantMap& slice);
    // ---- dates, index lists, reset ----
    void showDateRangeSelectedSheet();
    void dateSheetFinished(int result);
    void indexListAddSearchToken(const QVariantMap& userInfo);
    void closeSearchView(const QVariantMap& userInfo);
    void setVariablesValue();
    void searchFieldDidEndSearching();
    // ---- modes and focus ----
    void setDataSync(bool dataSync);
    void indexListModeChanged(const QVariant& mode);
    void focusToSearchField();
    void moveToSearchField();
    void updateMenu();
    void doThemeChange() override;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;
    void handleChange(const QVariant& oldState, const QVariant& newState) override;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpSearchField();
    void setUpSearchMenu();
    void addObserver();
    void apply(const QVHSearchEdit& edit, bool caretToEnd = true);
    void refreshField();
    void resetTimer();
    void startTimer(bool typing);
    void suggestionTimerFired();
    void switchToIndexList(int location);
    void recordHistoryChange();
    QString typedWithoutCompletion() const;
    QString text(const char* key) const;
    QAction* itemAt(int position) const;
    void placeCaret();

    Services services_;
    QVHSearchTokenModel model_;
    QVHSearchField* searchField_;
    QVHSearchViewSizeControlImageView* sizeControl_;
    QMenu* searchMenu_;
    QList<QAction*> menuItems_;
    QList<QLabel*> headings_;
    QVHSearchSuggestListWndCtl* suggestions_;
    QVHSearchForDateWndCtl* dateSheet_;
    QTimer timer_;
    bool timerForTyping_ = false;
    int timerRangeEnd_ = -1;
    QVariantMap history_;
    QVHSearchHistoryWriter writer_;
    std::optional<db::QVContentQueryPredicate> base_;
    std::optional<db::QVContentQueryPredicate> previous_;
    QVariantList previousInfoArrays_;
    QStringList historyList_;
    QStringList suggestion_;
    QList<QStringList> displayList_;
    QString keywordSupplement_;
    bool isKeywordSupplement_ = false;
    bool willShow_ = false;
    bool deleteBackwardTokenForAr_ = false;
    bool reducerAdded_ = false;
    std::vector<ObserverToken> observers_;
    QMetaObject::Connection defaultsConnection_;
};

// Puts a search view into the main window's toolbar area (the object named "toolbarArea"), 250 points
// from the left edge where the suggestion list is kept; none when the window has no such area.
QVHSearchViewCtl* placeSearchView(QWidget* mainWindow);

} // namespace qv::dazu
