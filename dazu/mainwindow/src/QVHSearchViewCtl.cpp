/*
 * Connects a search field, its menu of kinds, a suggestion list and a date sheet to the token
 * model and the shared store. User actions change model_, and most of the edits it returns go
 * through apply(), which redraws, searches, starts the suggestion timer or opens the sheet.
 * startSearch() joins the finished tokens with a base query and sends the result through
 * services_, a set of replaceable functions for store and settings. Candidates come back later
 * through handleChange() and candidatesArrived(). viewDidLoad() must run before menu, observers
 * and suggestion callbacks work.
 */
#include "dazu/mainwindow/QVHSearchViewCtl.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVCustomUI.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/Restricted.h"
#include "dazu/state/SmallSlices.h"

#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QThread>
#include <QWidgetAction>

#include <cstdio>

namespace qv::dazu {

using db::QVContentQueryPredicate;

namespace {

// This setting carries the index list mode both ways: switchToIndexList() and
// searchFieldDidEndSearching() write it, and the observer in addObserver() reacts to it by
// enabling or disabling the field.
constexpr char kIndexListModeKey[] = "currentIndexListModeTagKey";
constexpr char kDataSyncKey[] = "isDataSync";

// Gives nullopt as soon as the store, its state or the expected entry is missing, which
// startSearch() takes as a reason not to search.
std::optional<QVHSearchDataModel> storedSearchOfSharedStore() {
    auto store = redux::QVStore::shared();
    if (!store) return std::nullopt;
    const auto state = store->currentState();
    if (!state) return std::nullopt;
    const QVariant dic = state->value(QLatin1String(SliceKey::SearchDic));
    if (dic.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant search = dic.toMap().value(QStringLiteral("searchDic"));
    // The exact type is compared because value() on a variant of an unrelated type would return a
    // default-constructed model that looks like a real result.
    if (search.metaType() != QMetaType::fromType<QVHSearchDataModel>()) return std::nullopt;
    return search.value<QVHSearchDataModel>();
}

// Turns a missing store and any exception from dispatch into false. Callers record a query as sent
// only on true, so a failed one can be sent again.
bool dispatchShared(const redux::ActionPtr& action) {
    auto store = redux::QVStore::shared();
    if (!store) return false;
    try {
        store->dispatch(action);
        return true;
    } catch (...) {
        std::puts("Failed to dispath!");
        return false;
    }
}

// The menu's fifteen entries: title key, tooltip key, tag (0 for none) and kind; headings have no kind.
struct MenuEntry {
    // Position and tag are different numbers. updateMenu() addresses entries by position and the
    // enabling code by tag: VendorName stands at position 14 but has tag 12, while receipt_receipt
    // stands at 12 with tag 13.
    const char* title;
    const char* tooltip;
    int tag;
    const char* kind;
};
// The order is fixed by its users: updateMenu() addresses positions 6, 12, 13 and 14 and the third
// heading, and menuItemAction() pairs this table with menuItems_ index by index. An entry added in
// the middle shifts all of these.
constexpr MenuEntry kMenuEntries[] = {
    {"IDS_Title_SearchField_MenuItem_Title", "IDS_ToolTip_SearchField_MenuItem_Title", 0, "Title"},
    {"IDS_Title_SearchField_MenuItem_Date", "IDS_ToolTip_SearchField_MenuItem_Date", 0, "Date"},
    {"IDS_Title_SearchField_MenuItem_Label", "IDS_ToolTip_SearchField_MenuItem_Label", 0, "Label"},
    {"IDS_Title_SearchField_MenuItem_DocumentsType", nullptr, -1, nullptr},
    {"IDS_Title_SearchField_MenuItem_Document", "IDS_ToolTip_SearchField_MenuItem_Document", 4, "Document"},
    {"IDS_Title_SearchField_MenuItem_Card", "IDS_ToolTip_SearchField_MenuItem_Card", 5, "Card"},
    {"IDS_Title_SearchField_MenuItem_Receipt", "IDS_ToolTip_SearchField_MenuItem_Receipt", 6, "Receipt"},
    {"IDS_Title_SearchField_MenuItem_Photo", "IDS_ToolTip_SearchField_MenuItem_Photo", 7, "Photo"},
    {"IDS_Title_SearchField_MenuItem_Card", nullptr, -1, nullptr},
    {"IDS_Title_SearchField_MenuItem_CompanyName", "IDS_ToolTip_SearchField_MenuItem_CompanyName", 9,
     "CompanyName"},
    {"IDS_Title_SearchField_MenuItem_PersonName", "IDS_ToolTip_SearchField_MenuItem_PersonName", 10,
     "PersonName"},
    {"IDS_Title_SearchField_MenuItem_Receipt", nullptr, -1, nullptr},
    {"IDS_Title_SearchField_MenuItem_Receipt", "IDS_ToolTip_SearchField_MenuItem_Receipt", 13,
     "receipt_receipt"},
    {"IDS_Title_SearchField_MenuItem_Invoice", "IDS_ToolTip_SearchField_MenuItem_Invoice", 14,
     "receipt_Invoice"},
    {"IDS_Title_SearchField_MenuItem_VendorName", "IDS_ToolTip_SearchField_MenuItem_VendorName", 12,
     "VendorName"},
};

} // namespace

// Binds the services to the shared store and the stored settings. The class tests most of these
// functions before calling them, so a caller may pass a Services with some left empty.
QVHSearchViewCtl::Services QVHSearchViewCtl::defaultServices() {
    Services s;
    s.localize = [](const QString& key) { return routesLocalizer()(key); };
    s.storedSearch = storedSearchOfSharedStore;
    s.storeState = []() -> std::optional<QVariantMap> {
        auto store = redux::QVStore::shared();
        if (!store) return std::nullopt;
        return store->currentState();
    };
    s.searchFiles = [](const QVContentQueryPredicate& query, searchWhereType where) {
        return dispatchShared(QVFileActionCreator::searchFiles(query, where));
    };
    s.requestCandidates = [](const QString& content, bool keyword,
                             const std::optional<QVContentQueryPredicate>& query) {
        dispatchShared(QVHSearchCandidateActionCreator::loadInitState(content, keyword, query));
    };
    s.getSyncFiles = [](const QVariantMap& filter) {
        return dispatchShared(QVFileActionCreator::getSyncFiles(filter, searchWhereType::searchbar));
    };
    s.isDataSync = [] { return qv::dazu::isDataSync(); };
    s.isArabic = [] { return qv::dazu::isArabic(); };
    s.invoiceLayout = [] { return getIsCondorEXRAdd(); };
    s.sortKey = [] { return getSortKey(); };
    s.sortOrder = [] { return getSortOrder(); };
    s.indexListMode = []() -> std::optional<qint64> {
        const QVariant value = qv::Defaults::standard()->value(QLatin1String(kIndexListModeKey));
        bool ok = false;
        const qint64 mode = value.toLongLong(&ok);
        // A string is refused even if it reads as a number, so only a value stored as a number
        // counts as a mode.
        if (!value.isValid() || value.typeId() == QMetaType::QString || !ok) return std::nullopt;
        return mode;
    };
    s.writeDefaults = [](const QVariantMap& values) { qv::Defaults::standard()->setValues(values); };
    return s;
}

// model_ is built from services_.localize, not from the parameter, which has already been moved
// from. This requires services_ to be declared before model_, since members are initialised in the
// order of their declaration.
QVHSearchViewCtl::QVHSearchViewCtl(Services services, QWidget* parent)
    : QVReduxViewController(parent), services_(std::move(services)), model_(services_.localize),
      searchField_(new QVHSearchField(this)), sizeControl_(new QVHSearchViewSizeControlImageView(this)),
      searchMenu_(new QMenu(this)), suggestions_(new QVHSearchSuggestListWndCtl(this)), dateSheet_(nullptr) {
    setObjectName(QStringLiteral("QVHSearchView"));
    dateSheet_ = new QVHSearchForDateWndCtl(services_.localize, this);
    dateSheet_->setWindowModality(Qt::WindowModal);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(sizeControl_);
    layout->addWidget(searchField_, 1);
    searchField_->setModel(&model_);
    searchField_->localize = services_.localize;
    // Each start gives at most one lookup, and a new start during the wait begins the delay again,
    // so fast typing leads to a single lookup at the end.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &QVHSearchViewCtl::suggestionTimerFired);
    history_ = readSearchHistory();
}

QVHSearchViewCtl::~QVHSearchViewCtl() {
    unsubscribeFromStore();
    // Removed only if viewDidLoad() did append it, so a view that does not follow the store leaves
    // the store's reducers alone.
    if (reducerAdded_) {
        auto store = redux::QVStore::shared();
        if (!store || !store->removeReducers({QLatin1String(SliceKey::SearchCandidates)}))
            std::puts("Failed to removeReducers!");
    }
    for (ObserverToken token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
    if (defaultsConnection_) disconnect(defaultsConnection_);
    appkit::removeObserverForThemeChange(this);
    qApp->removeEventFilter(this);
    // A history change that was scheduled but not yet written is stored now, before the members
    // are destroyed.
    writer_.flush();
}

// Without a localizer the key itself is shown.
QString QVHSearchViewCtl::text(const char* key) const {
    return services_.localize ? services_.localize(QLatin1String(key)) : QString::fromLatin1(key);
}

// Wires everything up once. With followStore off, the subscription of the base class and the
// reducer are skipped, while field, menu, suggestions and observers work as usual. The field comes
// before the menu because setUpSearchField() sets the data sync mode that updateMenu() reads.
void QVHSearchViewCtl::viewDidLoad() {
    if (services_.followStore) QVReduxViewController::viewDidLoad();
    setUpSearchField();
    suggestions_->suggestionDelegate.selectSuggestion = [this](const QString& c, const QString& t, bool s,
                                                               bool k) { selectSuggestion(c, t, s, k); };
    suggestions_->suggestionDelegate.upDateSuggestions = [this] { getSearchHistoryAndSuggestData(); };
    suggestions_->suggestionDelegate.readHistory = [this] { return history_; };
    suggestions_->suggestionDelegate.writeHistory = [this](const QVariantMap& h) {
        // history_ changes at once and the write follows later, so the next lookup already sees
        // the new entries.
        history_ = h;
        writer_.schedule(history_);
    };
    suggestions_->suggestionDelegate.localize = services_.localize;
    setUpSearchMenu();
    // Presses anywhere in the application and the window's deactivation close the suggestions.
    qApp->installEventFilter(this);
    addObserver();
    if (services_.followStore) {
        if (auto store = redux::QVStore::shared()) {
            // The result is remembered because the destructor may remove the reducer only if this
            // call added it.
            reducerAdded_ = store->appendReducers({QVHSearchCandidateReducer::reducer()});
            if (!reducerAdded_) std::puts("Failed to appendReducers!");
        } else {
            std::puts("Failed to get store!");
        }
    }
}

void QVHSearchViewCtl::setUpSearchField() {
    const bool sync = services_.isDataSync && services_.isDataSync();
    model_.setDataSync(sync);
    searchField_->rightToLeft = services_.isArabic && services_.isArabic();
    searchField_->invoiceLayout = services_.invoiceLayout && services_.invoiceLayout();
    searchField_->setToolTip(text(sync ? "IDS_Search_Keyword_Tooltip" : "IDS_ToolBar_SearchView_ToolTip"));
    searchField_->editor()->setPlaceholderText(text("IDS_SearchField_placeholderString"));
    connect(searchField_, &QVHSearchField::textEdited, this, &QVHSearchViewCtl::typedTextChanged);
    connect(searchField_, &QVHSearchField::cleared, this, &QVHSearchViewCtl::searchFieldDidEndSearching);
    searchField_->doCommandBy = [this](SearchFieldCommand c) { return doCommandBy(c); };
    searchField_->deleteToken = [this](int id) { deleteImageAction(id); };
    searchField_->deleteBackwardAtStart = [this] {
        resetTimer();
        apply(model_.deleteBackwardAtStart());
    };
    // Applies a mode stored earlier, since the observer reports only later changes. A stored 0, 1
    // or 2 starts the field disabled.
    if (services_.indexListMode)
        if (const auto mode = services_.indexListMode()) indexListModeChanged(QVariant(*mode));
}

// Returns null outside the list, so updateMenu() can also run before the menu has been filled.
QAction* QVHSearchViewCtl::itemAt(int position) const {
    return position >= 0 && position < menuItems_.size() ? menuItems_[position] : nullptr;
}

// Fills the menu from kMenuEntries. clear() deletes the actions the menu owns, so the two lists
// that point to them or to their labels are emptied with it.
void QVHSearchViewCtl::setUpSearchMenu() {
    searchMenu_->clear();
    menuItems_.clear();
    headings_.clear();
    for (const MenuEntry& entry : kMenuEntries) {
        if (!entry.kind) {
            auto* action = new QWidgetAction(searchMenu_);
            auto* heading = new QLabel(text(entry.title));
            heading->setContentsMargins(8, 4, 8, 4);
            heading->setFixedHeight(26);
            // The action takes ownership of the label; headings_ keeps only a plain pointer for
            // later text and colour changes.
            action->setDefaultWidget(heading);
            action->setEnabled(false);
            searchMenu_->addAction(action);
            // Headings take a place in menuItems_ too, otherwise its positions would no longer
            // match those in kMenuEntries.
            menuItems_ << action;
            headings_ << heading;
            continue;
        }
        QAction* action = searchMenu_->addAction(text(entry.title));
        action->setToolTip(text(entry.tooltip));
        action->setData(entry.tag);
        const QString kind = QLatin1String(entry.kind);
        connect(action, &QAction::triggered, this, [this, kind] { menuItemAction(kind); });
        menuItems_ << action;
    }
    searchMenu_->setToolTipsVisible(true);
    updateMenu();
    doThemeChange();
}

// Adapts the menu to the current mode and layout, and runs again whenever the field gets focus
// through focusToSearchField(). In data sync mode the field has no menu at all.
void QVHSearchViewCtl::updateMenu() {
    if (model_.dataSync()) {
        searchField_->setSearchMenuTemplate(nullptr);
        return;
    }
    const bool invoice = services_.invoiceLayout && services_.invoiceLayout();
    searchField_->invoiceLayout = invoice;
    // With the invoice layout this entry is named after both receipts and invoices, and the
    // separate entries at 12 and 13 appear; without it those two are hidden and the entry is
    // called receipt alone.
    if (QAction* receipt = itemAt(6)) {
        receipt->setText(text(invoice ? "IDS_Title_SearchField_MenuItem_ReceiptInvoice"
                                      : "IDS_Title_SearchField_MenuItem_Receipt"));
        receipt->setToolTip(text(invoice ? "IDS_ToolTip_SearchField_MenuItem_ReceiptInvoice"
                                         : "IDS_ToolTip_SearchField_MenuItem_Receipt"));
    }
    if (QAction* plain = itemAt(12)) plain->setVisible(invoice);
    if (QAction* invoices = itemAt(13)) invoices->setVisible(invoice);
    if (QAction* vendor = itemAt(14)) vendor->setVisible(true);
    if (headings_.size() == 3)
        headings_[2]->setText(text(invoice ? "IDS_Title_SearchField_MenuItem_ReceiptInvoice"
                                           : "IDS_Title_SearchField_MenuItem_Receipt"));
    // The headings share one width: the widest heading text (14 points) plus the lead-in.
    QFont font = searchMenu_->font();
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    int width = searchMenu_->sizeHint().width();
    // The 16 pixels are the label's left and right margins of 8 each, so a heading 100 pixels wide
    // asks for at least 116.
    for (QLabel* heading : headings_)
        width = std::max(width, metrics.horizontalAdvance(heading->text()) + 16);
    for (QLabel* heading : headings_)
        heading->setMinimumWidth(width);
    searchField_->setSearchMenuTemplate(searchMenu_);
}

void QVHSearchViewCtl::doThemeChange() {
    const bool dark = isDark();
    const QColor fg = dark ? QColor(225, 225, 225) : QColor(106, 106, 106);
    const QColor bg = dark ? QColor(45, 45, 45) : QColor(225, 225, 225);
    for (QLabel* heading : headings_) {
        // Without this the label would not paint the Window colour of its palette and the
        // heading's background would stay unchanged.
        heading->setAutoFillBackground(true);
        QPalette palette = heading->palette();
        palette.setColor(QPalette::WindowText, fg);
        palette.setColor(QPalette::Window, bg);
        heading->setPalette(palette);
    }
    searchField_->setSearchMenuTemplate(model_.dataSync() ? nullptr : searchMenu_);
    searchField_->update();
}

// Registers for notifications, settings and theme changes; the destructor undoes each of these.
// The callbacks hold a QPointer, because a call already queued can run after the view is gone.
void QVHSearchViewCtl::addObserver() {
    auto& centre = NotificationCenter::defaultCenter();
    QPointer<QVHSearchViewCtl> self(this);
    // Observers may be posted to from any thread; the work always runs on the GUI thread.
    auto onMain = [self](std::function<void(QVHSearchViewCtl*, const QVariantMap&)> f) {
        return [self, f](const Notification& n) {
            // The data is copied before the change of thread, so it no longer depends on the
            // notification, which may have ended by the time the queued call runs.
            const QVariantMap info = n.userInfo;
            if (QThread::currentThread() == qApp->thread()) {
                if (self) f(self, info);
                return;
            }
            qv::mainQueueAsync([self, f, info] {
                if (self) f(self, info);
            });
        };
    };
    observers_.push_back(centre.addObserver(QLatin1String(SearchViewNotification::closeSearchView), nullptr,
                                            [self](const Notification& n) {
                                                // Unlike the handlers made by onMain, this one is
                                                // queued even on the GUI thread, so the poster
                                                // carries on before the field is reset.
                                                const QVariantMap info = n.userInfo;
                                                // Deferred to the main queue.
                                                qv::mainQueueAsync([self, info] {
                                                    if (self) self->closeSearchView(info);
                                                });
                                            }));
    observers_.push_back(centre.addObserver(QLatin1String(SearchViewNotification::keyEquivalentToSearchKey),
                                            nullptr, onMain([](QVHSearchViewCtl* c, const QVariantMap&) {
                                                if (c->window())
                                                    c->searchField_->editor()->setFocus(
                                                        Qt::ShortcutFocusReason);
                                            })));
    observers_.push_back(
        centre.addObserver(QLatin1String(kMoveToSearchFieldNotification), nullptr,
                           onMain([](QVHSearchViewCtl* c, const QVariantMap&) { c->moveToSearchField(); })));
    observers_.push_back(
        centre.addObserver(QLatin1String(kFocusToSearchFieldNotification), nullptr,
                           onMain([](QVHSearchViewCtl* c, const QVariantMap&) { c->focusToSearchField(); })));
    observers_.push_back(centre.addObserver(
        QLatin1String(SearchViewNotification::addSearchToken), nullptr,
        onMain([](QVHSearchViewCtl* c, const QVariantMap& info) { c->indexListAddSearchToken(info); })));
    // The connection is queued, so a mode that this class writes itself is handled only after the
    // writing method has finished. The value is read when the slot runs and is therefore the
    // latest one, not necessarily the one that raised the signal.
    defaultsConnection_ = connect(
        qv::Defaults::standard(), &qv::Defaults::valueChanged, this,
        [this](const QString& key) {
            if (key == QLatin1String(kIndexListModeKey))
                indexListModeChanged(qv::Defaults::standard()->value(key));
            else if (key == QLatin1String(kDataSyncKey)) {
                const QVariant value = qv::Defaults::standard()->value(key);
                if (value.typeId() == QMetaType::Bool) setDataSync(value.toBool());
            }
        },
        Qt::QueuedConnection);
    appkit::addObserverForThemeChange(this);
}

// ---- the search ----

void QVHSearchViewCtl::enableSearchMenuItem() {
    if (model_.dataSync()) {
        searchField_->setSearchMenuTemplate(nullptr);
        return;
    }
    // Only entries with a tag are enabled again. Title, date and label carry 0, and headings have
    // no data, which also reads as 0, so the headings stay disabled.
    for (QAction* action : menuItems_)
        if (action->data().toInt() > 0) action->setEnabled(true);
    searchField_->setSearchMenuTemplate(searchMenu_);
}

// Only ever disables. Callers run enableSearchMenuItem() first, otherwise entries ruled out by an
// earlier query would stay disabled after its document type was removed.
void QVHSearchViewCtl::disableSearchMenuItem(std::optional<db::searchdomain::DocType> type,
                                             std::optional<db::searchdomain::DocTypeStatus> status) {
    if (model_.dataSync()) {
        searchField_->setSearchMenuTemplate(nullptr);
        return;
    }
    if (!type) return;
    const QSet<int> tags = disabledSearchMenuTags(type, status);
    for (QAction* action : menuItems_)
        if (tags.contains(action->data().toInt())) action->setEnabled(false);
    searchField_->setSearchMenuTemplate(searchMenu_);
}

void QVHSearchViewCtl::recordHistoryChange() {
    writer_.schedule(history_);
}

// Sends the finished tokens as a search, or does nothing if they lead to the same request as last
// time. Data sync mode sends a filter map built from the records; otherwise the tokens are
// recorded in the history and combined with base_. What was sent is remembered only after the
// service reports success, so a failed request can be repeated unchanged.
void QVHSearchViewCtl::startSearch() {
    enableSearchMenuItem();
    const QVariantList records = model_.records();
    if (model_.dataSync()) {
        // Both lists start empty, so an empty field causes no request until something has been
        // sent.
        if (records == previousInfoArrays_) return;
        const QVariantMap filter = dataSyncFilter(records, services_.sortKey ? services_.sortKey() : 0,
                                                  services_.sortOrder ? services_.sortOrder() : 0);
        if (!services_.getSyncFiles || !services_.getSyncFiles(filter)) return;
        previousInfoArrays_ = records;
        model_.isFirstSearch = false;
        return;
    }
    // Works on a copy: if one record turns out to have no kind, the return below leaves history_
    // untouched and no search starts.
    QVariantMap history = history_;
    bool changed = false;
    for (const QVariant& record : records) {
        const HistoryStep step = recordTokenInHistory(history, record.toMap());
        if (step == HistoryStep::noKind) return;
        changed = changed || step == HistoryStep::recorded;
    }
    // Written only when an entry changed, through the writer that coalesces a burst of searches.
    if (changed) {
        history_ = history;
        recordHistoryChange();
    }
    // The base is read from the store only for the first search after a reset. Later ones keep it,
    // so each query is built from the same starting point and the tokens now in the field, and a
    // removed token really disappears from the query.
    if (model_.isFirstSearch) {
        const auto search = services_.storedSearch ? services_.storedSearch() : std::nullopt;
        if (!search) return;
        base_ = search->queryPredicate;
    }
    if (!base_) return;
    const auto query = buildSearchQuery(*base_, records);
    if (!query) return;
    // Done even if the query turns out to be a repeat, because enableSearchMenuItem() above has
    // already enabled every tagged entry again.
    disableSearchMenuItem(searchPredicatesDocType(*query), searchPredicatesDocTypStatus(*query));
    if (previous_ && *previous_ == *query) return;
    // With no tokens left the query is sent as a sidebar search, otherwise as one from the search
    // bar. isFirstSearch and previous_ change only if the service accepts it.
    if (!services_.searchFiles ||
        !services_.searchFiles(*query,
                               records.isEmpty() ? searchWhereType::sidebar : searchWhereType::searchbar))
        return;
    model_.isFirstSearch = false;
    previous_ = *query;
}

// ---- editing ----

void QVHSearchViewCtl::refreshField() {
    searchField_->refresh();
}

// Does nothing without editing focus, so a redraw does not move the caret of a field the user is
// not in.
void QVHSearchViewCtl::placeCaret() {
    if (searchField_->isEditing()) searchField_->setCaretToEnd();
}

// Carries out what the model asked for, in a fixed order. The field is redrawn before the caret is
// placed, since the caret's end position depends on the new content. The index list check comes
// after the search and the timers because it may empty the model, and the sheet opens last, when
// the waiting date token is already shown.
void QVHSearchViewCtl::apply(const QVHSearchEdit& edit, bool caretToEnd) {
    if (!edit.changed) return;
    refreshField();
    if (caretToEnd) placeCaret();
    if (edit.search) startSearch();
    if (edit.startTypingTimer) startTimer(true);
    if (edit.startDeleteTimer) startTimer(false);
    if (edit.indexListCheckAt) switchToIndexList(*edit.indexListCheckAt);
    if (edit.openDateSheet) showDateRangeSelectedSheet();
}

// Also closes the list, because its entries belong to the text before the change.
void QVHSearchViewCtl::resetTimer() {
    timer_.stop();
    suggestions_->cancelSuggestions();
}

// Both kinds of delay share one timer; timerForTyping_ records which one runs, since only typing
// depends on the caret when it ends.
void QVHSearchViewCtl::startTimer(bool typing) {
    if (model_.dataSync()) return;
    timerForTyping_ = typing;
    // The position just behind the typed text: location 1, after one token, and abc give 4. A
    // negative location gives -1, which any caret position satisfies.
    timerRangeEnd_ =
        model_.typedLocation() < 0 ? -1 : model_.typedLocation() + int(model_.typedText().size());
    timer_.start(services_.suggestionDelayMs);
}

// Ends the wait at once and runs the lookup now. Returns false if no delay was running, in which
// case nothing is looked up.
bool QVHSearchViewCtl::fireSuggestionTimer() {
    if (!timer_.isActive()) return false;
    timer_.stop();
    suggestionTimerFired();
    return true;
}

void QVHSearchViewCtl::suggestionTimerFired() {
    // After a deletion the caret does not matter. After typing, a caret moved back to 2 with an
    // end of 4 stops the lookup, since an inline completion would otherwise pull it to the end of
    // the text.
    if (!timerForTyping_) return getSearchHistoryAndSuggestData();
    // Only while the caret still stands at or after the end of what was typed.
    if (searchField_->isEditing() && searchField_->caretLocation() >= timerRangeEnd_)
        getSearchHistoryAndSuggestData();
}

// Passes the text as the menu shows it now, because it can differ from the model's own name:
// without the invoice layout the menu calls Receipt by the receipt title, while displayTextOf()
// would use the combined receipt and invoice title. That name is only the fallback for an empty
// menu.
void QVHSearchViewCtl::menuItemAction(const QString& contentType) {
    resetTimer();
    QString display;
    for (int i = 0; i < menuItems_.size(); ++i)
        if (kMenuEntries[i].kind && QLatin1String(kMenuEntries[i].kind) == contentType)
            display = menuItems_[i]->text();
    if (display.isEmpty()) display = model_.displayTextOf(contentType);
    apply(model_.menuItemAction(contentType, display));
}

// The new text no longer ends in the inserted completion, so that flag is cleared first. With
// willShow_ off, candidates requested for the earlier text are stored when they arrive but do not
// open the list; the next lookup turns it on again.
void QVHSearchViewCtl::typedTextChanged(const QString& typed) {
    isKeywordSupplement_ = false;
    willShow_ = false;
    resetTimer();
    // The caret stays where the user types.
    apply(model_.textChanged(typed), false);
}

void QVHSearchViewCtl::deleteImageAction(int tokenId) {
    // Old suggestions are dropped even if the id is unknown and the model reports no change.
    suggestion_.clear();
    const auto edit = model_.deleteToken(tokenId);
    if (!edit.changed) return;
    if (suggestions_->isVisible()) {
        suggestions_->cancelSuggestions();
        willShow_ = false;
    }
    apply(edit);
}

void QVHSearchViewCtl::selectSuggestion(const QString& content, const QString& contentType,
                                        bool isSelectSuggestion, bool isSingleKeyword) {
    suggestions_->cancelSuggestions();
    isKeywordSupplement_ = false;
    apply(model_.selectSuggestion(content, contentType, isSelectSuggestion, isSingleKeyword));
}

// model_ holds the text including the completion that popSuggestionWindow() put behind it, and a
// lookup must not use that part. With invoice shown and oice completed, this returns inv. A
// completion as long as the whole text is not cut off.
QString QVHSearchViewCtl::typedWithoutCompletion() const {
    QString typed = model_.typedText();
    if (isKeywordSupplement_ && keywordSupplement_.size() < typed.size())
        typed.chop(keywordSupplement_.size());
    return typed;
}

// Handles the keys that steer the suggestion list and returns true if the field must not process
// the key itself. Only Enter leaves the switch and reaches the code below it.
bool QVHSearchViewCtl::doCommandBy(SearchFieldCommand command) {
    switch (command) {
    case SearchFieldCommand::moveUp:
    case SearchFieldCommand::moveDown:
        if (suggestions_->isVisible()) {
            // From now on Enter belongs to the selected suggestion, no longer to the typed text.
            isFocusInSearchField = false;
            if (command == SearchFieldCommand::moveUp)
                suggestions_->moveUp();
            else
                suggestions_->moveDown();
        }
        return true;
    case SearchFieldCommand::cancel: {
        willShow_ = false;
        // Read before the list is closed: Escape is used up only if it closed something, otherwise
        // the field handles it as usual.
        const bool visible = suggestions_->isVisible();
        if (visible) suggestions_->cancelSuggestions();
        return visible;
    }
    case SearchFieldCommand::insertTab:
        willShow_ = false;
        suggestions_->cancelSuggestions();
        return false;
    case SearchFieldCommand::deleteBackward:
    case SearchFieldCommand::deleteForward:
        if (services_.isArabic && services_.isArabic()) deleteBackwardTokenForAr_ = true;
        return false;
    case SearchFieldCommand::insertNewline:
        break;
    }
    // Must be read before the list is closed, because the next test asks whether Enter was meant
    // for a suggestion.
    const bool wasVisible = suggestions_->isVisible();
    suggestions_->cancelSuggestions();
    if (!isFocusInSearchField && wasVisible) {
        suggestions_->selectSuggestData();
        isFocusInSearchField = true;
        return true;
    }
    isFocusInSearchField = true;
    timer_.stop();
    const QString typed = model_.typedText();
    const QString kind = model_.searchContentType();
    isKeywordSupplement_ = false;
    if (!typed.isEmpty() && kind == QLatin1String("Keyword")) {
        // enterKeywords() returns a count, not an edit, so the redraw, the caret and the search
        // that apply() would do follow by hand.
        const int made = model_.enterKeywords(typed);
        // "red car" becomes two tokens, and startSearch() sees only those; the phrase as a whole
        // is therefore recorded here. A single word needs no extra entry.
        if (made >= 2 && recordKeywordText(history_, typed)) recordHistoryChange();
        refreshField();
        placeCaret();
        startSearch();
    } else if (!typed.isEmpty()) {
        // Any other kind turns the typed text into the value of its waiting token, if there is
        // one, and apply() searches.
        apply(model_.insertToken(typed, kind, model_.searchType(), false, true));
    } else if (kind == QLatin1String("Keyword") && !model_.isFirstSearch) {
        // Enter on an empty text repeats the search once one has been made; startSearch() drops it
        // if the query is still the same.
        startSearch();
    }
    suggestions_->cancelSuggestions();
    return true;
}

// ---- suggestions ----

void QVHSearchViewCtl::getSearchHistoryAndSuggestData() {
    // Allows an answer that arrives later to open the list. Typing, Escape, Tab or a press
    // elsewhere turns this off again, so a late answer stays unseen.
    willShow_ = true;
    const QString typed = typedWithoutCompletion();
    const auto type = searchTypeFromRaw(model_.searchContentType());
    if (!type) return;
    auto loadHistory = [this](const QString& kind) {
        // If the history has no list for the kind, historyList_ keeps its previous content.
        if (auto texts = historyTexts(history_, kind)) historyList_ = *texts;
    };
    auto storeList = [this](const char* key) -> std::optional<QVariantList> {
        const auto state = services_.storeState ? services_.storeState() : std::nullopt;
        if (!state) return std::nullopt;
        const QVariant value = state->value(QLatin1String(key));
        if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
        return value.toList();
    };
    // There are two ways from here. Labels and companies are already in the store, so their list
    // opens at once. Keywords, titles, persons and vendors are requested and shown by
    // candidatesArrived(). Dates and document types have no suggestions.
    switch (*type) {
    case SearchType::keyword: {
        loadHistory(QStringLiteral("Keyword"));
        // After a finished word, as in "red " with its trailing space, no candidates are
        // requested. The list opens directly with a limit of 8 recent entries instead of 2; a
        // full-width space counts as well.
        if (spaceConvertToHalfWidth(typed).endsWith(QLatin1Char(' '))) {
            popSuggestionWindow(typed, 8);
            return;
        }
        const auto search = services_.storedSearch ? services_.storedSearch() : std::nullopt;
        if (services_.requestCandidates)
            services_.requestCandidates(typed, true, search ? search->queryPredicate : std::nullopt);
        return;
    }
    case SearchType::title:
    case SearchType::personName:
    case SearchType::vendorName:
        loadHistory(model_.searchContentType());
        if (services_.requestCandidates) services_.requestCandidates(typed, false, std::nullopt);
        return;
    case SearchType::label: {
        const auto labels = storeList("Labels");
        if (!labels) {
            std::puts("Failed to get labels");
            return;
        }
        suggestion_.clear();
        // Maps each code to its label. model_.suggestionDic takes this map, and tokens made
        // afterwards carry a copy, from which the search can tell the code behind a shown label.
        QVariantMap codes;
        for (const QVariant& item : *labels) {
            const QVariantMap entry = item.toMap();
            const QVariant value = entry.value(QStringLiteral("value"));
            const QVariant code = entry.value(QStringLiteral("code"));
            // An entry without both strings is skipped, so one malformed label does not empty the
            // list.
            if (value.typeId() != QMetaType::QString || code.typeId() != QMetaType::QString) continue;
            suggestion_ << value.toString();
            codes.insert(code.toString(), value.toString());
        }
        model_.suggestionDic = codes;
        loadHistory(QStringLiteral("Label"));
        popSuggestionWindow(typed, 2);
        return;
    }
    case SearchType::companyName: {
        const auto companies = storeList("Companys");
        if (!companies) {
            std::puts("Failed to get companys");
            return;
        }
        suggestion_.clear();
        for (const QVariant& item : *companies) {
            const QVariant value = item.toMap().value(QStringLiteral("value"));
            if (value.typeId() == QMetaType::QString) suggestion_ << value.toString();
        }
        loadHistory(QStringLiteral("CompanyName"));
        popSuggestionWindow(typed, 2);
        return;
    }
    default:
        return;
    }
}

// Uses the kind that is current now, not the one at the time of the request. The codes are cleared
// first so that those of an earlier label lookup do not end up in a token of another kind; only
// vendors bring codes of their own.
void QVHSearchViewCtl::candidatesArrived(const QVariantMap& slice) {
    model_.suggestionDic.clear();
    const auto candidates = candidatesFor(slice, model_.searchContentType());
    suggestion_ = candidates.values;
    if (model_.searchContentType() == QLatin1String("VendorName")) model_.suggestionDic = candidates.codes;
    const QString typed = typedWithoutCompletion();
    // The candidates are kept in suggestion_ even if they are not shown now.
    if (!typed.isEmpty() && willShow_) popSuggestionWindow(typed, 2);
}

// Shows recent entries and matches in one list and, for keywords, writes the first of them into
// the field as a completion. An empty result removes an earlier completion but does not close the
// list itself.
void QVHSearchViewCtl::popSuggestionWindow(const QString& searchcontent, int historyListDispalyNumber) {
    const auto [recent, found] =
        suggestionLists(historyList_, suggestion_, searchcontent, historyListDispalyNumber);
    const QList<QStringList> list{recent, found};
    QLineEdit* editor = searchField_->editor();
    if (!recent.isEmpty() || !found.isEmpty()) {
        if (suggestions_->isVisible()) {
            // A list equal to the one on show is not set again.
            if (list != displayList_) suggestions_->setSuggestions(list, model_.searchContentType());
        } else {
            suggestions_->beginForTextField(searchField_);
            suggestions_->setSuggestions(list, model_.searchContentType());
        }
        displayList_ = list;
        if (model_.searchContentType() == QLatin1String("Keyword")) {
            // Recent entries come before matches. The part behind the typed text is cut by length
            // alone, so the entry is taken to begin with that text: inv and invoice give the
            // completion oice.
            const QString source = !recent.isEmpty() ? recent.first() : found.first();
            keywordSupplement_ = source.mid(searchcontent.size());
            const QString shown = searchcontent + keywordSupplement_;
            // The model gets the completed text too, so Enter uses it whole;
            // typedWithoutCompletion() gives back the typed part for lookups.
            model_.showCompletion(shown);
            editor->setText(shown);
            if (searchField_->isEditing())
                editor->setSelection(int(searchcontent.size()), int(keywordSupplement_.size()));
            isKeywordSupplement_ = true;
        }
        return;
    }
    // Nothing fits, so the field goes back to what was really typed. The editor is written only if
    // its text differs.
    model_.showCompletion(searchcontent);
    if (editor->text() != searchcontent) editor->setText(searchcontent);
    keywordSupplement_.clear();
    isKeywordSupplement_ = false;
}

// Turns anything that is not a map into nullopt, so the selector can tell a missing state from an
// empty one.
std::pair<QVariant, QVariant> QVHSearchViewCtl::pickState(const QVariant& oldState,
                                                          const QVariant& newState) {
    auto dict = [](const QVariant& v) -> std::optional<redux::StateDict> {
        if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
        return v.toMap();
    };
    return SearchCandidateSelector({dict(oldState), dict(newState)});
}

// The slice is copied into a call on the main queue, because candidatesArrived() touches widgets.
// An empty slice is ignored and the suggestions stay as they are.
void QVHSearchViewCtl::handleChange(const QVariant&, const QVariant& newState) {
    if (newState.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap slice = newState.toMap();
    if (slice.isEmpty()) return;
    QPointer<QVHSearchViewCtl> self(this);
    qv::mainQueueAsync([self, slice] {
        if (self) self->candidatesArrived(slice);
    });
}

// ---- dates, index lists, reset ----

void QVHSearchViewCtl::showDateRangeSelectedSheet() {
    if (!window()) return;
    QPointer<QVHSearchViewCtl> self(this);
    // Removes a handler left from an earlier opening. Without this, closing the sheet once could
    // run dateSheetFinished() twice. open() returns immediately, so the result arrives only
    // through this connection.
    dateSheet_->disconnect(this);
    connect(
        dateSheet_, &QDialog::finished, this,
        [self](int result) {
            if (self) self->dateSheetFinished(result);
        },
        Qt::SingleShotConnection);
    dateSheet_->open();
}

void QVHSearchViewCtl::dateSheetFinished(int result) {
    if (result == QDialog::Accepted) {
        const QDateTime start = dateSheet_->startDatePicker->dateTime();
        const QDateTime end = dateSheet_->endDatePicker->dateTime();
        const QLocale locale;
        const QString from = locale.toString(start.date(), QLocale::ShortFormat);
        const QString to = locale.toString(end.date(), QLocale::ShortFormat);
        QString token;
        // A start after the end leaves the text empty; the model then keeps the date token waiting
        // and asks for the sheet again. Two times on the same day, such as 9:00 and 17:00, give
        // one date because the texts are equal, while the exact times still reach the query data.
        if (start > end)
            token.clear();
        else if (start == end || from == to)
            token = from;
        else
            token =
                from +
                (services_.isArabic && services_.isArabic() ? QStringLiteral(" - ") : QStringLiteral("-")) +
                to;
        if (dateSheet_->dateTypeSelectPopUpBtn->currentIndex() < 0) return;
        const int dateType = dateSheet_->dateTypeSelectPopUpBtn->currentData().toInt();
        apply(model_.dateSheetAccepted(token, start, end, dateType));
    } else {
        apply(model_.dateSheetCancelled());
    }
}

// Puts an index list entry into the field as its only token. Both values must be strings, but the
// content may be empty, which the model turns into the entry without a name. No search is started
// from here.
void QVHSearchViewCtl::indexListAddSearchToken(const QVariantMap& userInfo) {
    if (userInfo.isEmpty()) return;
    if (window()) searchField_->editor()->setFocus(Qt::OtherFocusReason);
    const QVariant kind = userInfo.value(QStringLiteral("searchType"));
    const QVariant content = userInfo.value(QStringLiteral("searchContent"));
    if (kind.typeId() != QMetaType::QString || content.typeId() != QMetaType::QString) return;
    model_.indexListAddSearchToken(kind.toString(), content.toString());
    refreshField();
    placeCaret();
}

// By the time a mode is returned, the model has already emptied itself, so only the settings and
// this class's own state are left to do. The written mode comes back through the observer, which
// then disables the field.
void QVHSearchViewCtl::switchToIndexList(int location) {
    const auto mode = model_.switchToIndexList(location);
    if (!mode) return;
    if (services_.writeDefaults)
        services_.writeDefaults({{QLatin1String(kIndexListModeKey), *mode},
                                 {QStringLiteral("currentSortModeKey"), 3},
                                 {QStringLiteral("collectBtnIsEnabled"), false}});
    setVariablesValue();
    refreshField();
}

// Forgets what was last sent, so that the next search goes out even if it equals the one before.
// base_ stays, but isFirstSearch is set again in the model, which makes startSearch() read a new
// base from the store.
void QVHSearchViewCtl::setVariablesValue() {
    suggestion_.clear();
    model_.setVariablesValue();
    previous_.reset();
    searchField_->setToolTip(
        text(model_.dataSync() ? "IDS_Search_Keyword_Tooltip" : "IDS_ToolBar_SearchView_ToolTip"));
    previousInfoArrays_.clear();
}

void QVHSearchViewCtl::closeSearchView(const QVariantMap& userInfo) {
    setVariablesValue();
    model_.clear();
    refreshField();
    const QVariant folderType = userInfo.value(QStringLiteral("folderType"));
    const bool integer = folderType.typeId() == QMetaType::Int || folderType.typeId() == QMetaType::LongLong;
    if (!integer) return;
    const qint64 type = folderType.toLongLong();
    // Type 12 leaves the field enabled or disabled as it was. Types 20, 21 and 25 disable it, and
    // each other integer enables it; without an integer only the reset above takes place.
    if (type == 12) return;
    searchField_->setEnabled(!(type == 20 || type == 21 || type == 25));
}

// Undoes the search when the field is cleared. The mode, isFirstSearch and previous_ decide what
// to restore, so they must be read before setVariablesValue() resets them.
void QVHSearchViewCtl::searchFieldDidEndSearching() {
    if (!model_.dataSync()) {
        const int mode = model_.indexListMode;
        // The field held an index list entry, so writing the mode again brings its list back and
        // no search is needed.
        if (mode >= 0 && mode <= 2) {
            if (services_.writeDefaults)
                services_.writeDefaults({{QLatin1String(kIndexListModeKey), mode},
                                         {QStringLiteral("currentSortModeKey"), 3},
                                         {QStringLiteral("collectBtnIsEnabled"), false}});
        } else if (mode == 3) {
            // Searches with the base alone to remove the tokens' filter, but only if a search was
            // made and the last query differs from the base.
            if (!model_.isFirstSearch && base_ && (!previous_ || !(*previous_ == *base_)) &&
                services_.searchFiles)
                services_.searchFiles(*base_, searchWhereType::sidebar);
        }
    } else if (!previousInfoArrays_.isEmpty() && services_.getSyncFiles) {
        // Only the sort values are sent, so the files are requested without the token filter.
        services_.getSyncFiles(
            {{QStringLiteral("sort_key"), services_.sortKey ? services_.sortKey() : 0},
             {QStringLiteral("sort_order"), services_.sortOrder ? services_.sortOrder() : 0}});
    }
    resetTimer();
    setVariablesValue();
    model_.clear();
    if (searchField_->isEditing()) model_.showKindPlaceholder();
    refreshField();
}

// ---- modes and focus ----

void QVHSearchViewCtl::setDataSync(bool dataSync) {
    model_.setDataSync(dataSync);
    searchField_->setSearchMenuTemplate(dataSync ? nullptr : searchMenu_);
    searchField_->update();
}

// Modes 0 to 2 mean that an index list is shown and the field is locked; 3 unlocks it. Other
// numbers and values of another type change nothing.
void QVHSearchViewCtl::indexListModeChanged(const QVariant& mode) {
    if (mode.typeId() != QMetaType::Int && mode.typeId() != QMetaType::LongLong) return;
    const qint64 value = mode.toLongLong();
    if (value >= 0 && value <= 2) searchField_->setEnabled(false);
    if (value == 3) searchField_->setEnabled(true);
}

// Prepares the field when focus arrives. The menu is rebuilt because the layout setting may have
// changed since the last time.
void QVHSearchViewCtl::focusToSearchField() {
    updateMenu();
    if (model_.length() == 0) {
        model_.showKindPlaceholder();
        refreshField();
    } else {
        model_.dropPlaceholderBesideText();
        refreshField();
    }
    // Before the first search no query of this field has set the menu, so the stored query decides
    // which entries fit. Later startSearch() keeps this up to date.
    if (model_.isFirstSearch) {
        if (const auto search = services_.storedSearch ? services_.storedSearch() : std::nullopt) {
            enableSearchMenuItem();
            if (search->queryPredicate)
                disableSearchMenuItem(searchPredicatesDocType(*search->queryPredicate),
                                      searchPredicatesDocTypStatus(*search->queryPredicate));
        }
    }
}

void QVHSearchViewCtl::moveToSearchField() {
    isFocusInSearchField = true;
    // A completion is selected so that the next key overwrites it; moving the caret would remove
    // that selection.
    if (!isKeywordSupplement_) placeCaret();
}

// Installed on the application, so it sees events of all its objects and returns false for each to
// let them pass. A press closes the list only if it lands on a child widget of the same window
// that belongs neither to the field nor to the list.
bool QVHSearchViewCtl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && suggestions_->isVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() == false && widget->window() == window()) {
            QWidget* list = suggestions_->window();
            const bool inField = widget == searchField_ || searchField_->isAncestorOf(widget);
            const bool inList = list && (widget == list || list->isAncestorOf(widget));
            if (!inField && !inList) {
                willShow_ = false;
                suggestions_->cancelSuggestions();
            }
        }
    } else if (event->type() == QEvent::WindowDeactivate && watched == window() &&
               suggestions_->isVisible()) {
        willShow_ = false;
        suggestions_->cancelSuggestions();
    }
    return false;
}

// Creates the view inside the toolbar area, which owns it as its parent. Returns null if the
// window or the area is missing. An existing horizontal layout is kept, and its items move behind
// the new gap of 250 pixels and the view.
QVHSearchViewCtl* placeSearchView(QWidget* mainWindow) {
    auto* area = mainWindow ? mainWindow->findChild<QWidget*>(QStringLiteral("toolbarArea")) : nullptr;
    if (!area) return nullptr;
    auto* layout = qobject_cast<QHBoxLayout*>(area->layout());
    if (!layout) {
        layout = new QHBoxLayout(area);
        layout->setContentsMargins(0, 0, 12, 0);
    }
    auto* view = new QVHSearchViewCtl(QVHSearchViewCtl::defaultServices(), area);
    view->setFixedWidth(300);
    layout->insertSpacing(0, 250);
    layout->insertWidget(1, view, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return view;
}

} // namespace qv::dazu
