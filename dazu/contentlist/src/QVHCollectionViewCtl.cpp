/*
 * Controls one collection view, as summary rows or as a thumbnail grid. A pushed list is stored by
 * set_dataSource and reloaded at once, or after a running mouse action has ended; the event view
 * then asks this object for section counts, header sizes and item contents. Show and hide events
 * of the outer widget register and remove the notification observers. A generation counter, raised
 * by each reload and by the destructor, makes older deferred steps do nothing. The data-sync view
 * is held by a unique_ptr but can also be a child of the outer widget, so its ownership is settled
 * before either is deleted.
 */
#include "dazu/contentlist/QVHCollectionViewCtl.h"

#include "dazu/contentlist/QVHCollectionCommands.h"
#include "dazu/contentlist/QVHContentViewWiring.h"
#include "dazu/contentlist/QVHFileListAndMetaSplitViewCtl.h"
#include "dazu/contentlist/QVHFileListViewCtl.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/state/ChangeFilter.h"
#include "dazu/state/Restricted.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {
constexpr char kNofiles[] = "IDS_FileList_Nofiles";
constexpr char kAssistantRebuild[] = "IDS_AssistantDB_Update_KeywordSearch_Error_Message";
} // namespace

// Most hooks may be left empty and are tested before use, but scheduleAfter is called untested
// when a reload has to wait, so a custom environment must supply it.
QVHCollectionViewCtl::Environment QVHCollectionViewCtl::defaultEnvironment() {
    Environment e;
    e.scheduleAfter = [](int ms, std::function<void()> step) {
        QTimer::singleShot(ms, qApp, std::move(step));
    };
    e.nowMs = [] {
        // Started by the first call, so a single reading means little; only the difference between
        // two readings is used, as with waitingSince_.
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return timer.elapsed();
    };
    e.mouseButtons = [] { return QGuiApplication::mouseButtons(); };
    e.isDataSync = [] { return isDataSync(); };
    e.dataSyncSortKey = [] { return getSortKeyForString(); };
    e.isAIDBUpdating = [] { return isAIDBUpdating(); };
    e.isKeywordSearching = [] { return isKeywordSearching(); };
    e.folderType = [] { return QVHFileListCommonCtl::checkFolderType(); };
    // Without a localizer the key itself is shown.
    e.localize = [](const QString& key) { return routesLocalizer() ? routesLocalizer()(key) : key; };
    e.center = &NotificationCenter::defaultCenter();
    return e;
}

QVHCollectionViewCtl::QVHCollectionViewCtl(QVHCollectionStyle style, Environment environment)
    : env_(std::move(environment)), style_(style) {
    _sortKey = QVHGroupedDataSource::modifiedDateSortKey();
    nofileForSyncViewCtl_ = std::make_unique<QVHFileListNoFileForSyncViewCtl>();
    nofileForSyncViewCtl_->hide();
    // Tells later whether a Qt parent has already deleted the view that the unique_ptr still
    // points to.
    nofileForSyncGuard_ = nofileForSyncViewCtl_.get();
}

QVHCollectionViewCtl::~QVHCollectionViewCtl() {
    // Deferred steps of this controller do nothing from now on.
    ++generation_;
    _dataSource.clear();
    clearAllRecordIndexPath();
    viewDidDisappear();
    // A content area that deleted the view took the data-sync view with it.
    if (!nofileForSyncGuard_) (void)nofileForSyncViewCtl_.release();
    // Detached before view_ is deleted; as a child it would be deleted there and then a second
    // time by the unique_ptr.
    if (nofileForSyncViewCtl_) nofileForSyncViewCtl_->setParent(nullptr);
    delete view_.data();
}

QString QVHCollectionViewCtl::localized(const char* key) const {
    const QString k = QString::fromLatin1(key);
    return env_.localize ? env_.localize(k) : k;
}

// Built on first use, and again when the owner has deleted the earlier widget.
QWidget* QVHCollectionViewCtl::view() {
    if (!view_) loadView();
    return view_;
}

QWidget* QVHCollectionViewCtl::collectionView() {
    return eventView();
}

QVHSummaryAndThumbnailEventView* QVHCollectionViewCtl::eventView() {
    // Called for its side effect: it makes sure that eventView_ exists before it is returned.
    view();
    return eventView_;
}

void QVHCollectionViewCtl::loadView() {
    // The view before this one was deleted by its owner, with the data-sync view in it.
    if (!nofileForSyncGuard_) {
        (void)nofileForSyncViewCtl_.release();
        nofileForSyncViewCtl_ = std::make_unique<QVHFileListNoFileForSyncViewCtl>();
        nofileForSyncViewCtl_->hide();
        nofileForSyncGuard_ = nofileForSyncViewCtl_.get();
        // The replacement has no parent yet, so it counts as not shown until
        // displayNofileViewForSync attaches it.
        syncViewShown_ = false;
    }
    view_ = new QWidget;
    view_->setObjectName(style_ == QVHCollectionStyle::summary ? QStringLiteral("summary")
                                                               : QStringLiteral("thumbnail"));
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    eventView_ = new QVHSummaryAndThumbnailEventView(style_, view_);
    layout->addWidget(eventView_);
    eventView_->setDataSource(this);
    eventView_->setModel(&model_);
    eventView_->records.getCollectionViewDataSource = [this] { return getCollectionViewDataSource(); };
    eventView_->records.subCollectionViewFlag = int(style_);
    eventView_->records.updateRecentlyOpen = [this](const QVariantList& infos, qint64 count) {
        openFileInRecentOpenFolder(infos, count);
    };
    QVHCollectionSelectionEngine& rules = eventView_->selectionEngine();
    rules.scrollToItem = [this](int keyDownMode, const QVHIndexPath& path) {
        QVHFocusScroll::viewScrollAjust(*eventView(), keyDownMode, path, effectiveSortKey());
    };
    rules.isInTrash = [this] { return env_.folderType && env_.folderType().bInTrash; };
    nofileText_ = new QLabel(view_);
    nofileText_->setObjectName(QStringLiteral("nofileText"));
    nofileText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The label lies over the event view; clicks on it have to pass through to the list below.
    nofileText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    nofileText_->setText(QLatin1Char('\n') + localized(kNofiles));
    nofileText_->hide();
    view_->installEventFilter(this);
    commands_ = std::make_unique<QVHCollectionCommands>(*this);
    ContentViewWiring::wireCollectionView(*this);
}

// Turns the events of the outer widget into appear, disappear and layout steps. It only watches:
// the events go on to the widget as usual.
bool QVHCollectionViewCtl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_.data()) {
        switch (event->type()) {
        case QEvent::Show:
            // The view will appear: no mouse action runs in it now.
            if (eventView_) eventView_->records.isMouseActionEnd = true;
            viewDidAppear();
            break;
        case QEvent::Hide:
            viewDidDisappear();
            break;
        case QEvent::Resize:
            if (nofileText_) nofileText_->setGeometry(0, 20, view_->width(), 60);
            if (syncViewShown_) nofileForSyncViewCtl_->setGeometry(0, 0, view_->width() - 2, view_->height());
            viewDidLayout();
            break;
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
            viewDidLayout();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Has to run before the list of the same push is set, because set_dataSource reads
// _bUpdateWithSearch to choose how to reload.
void QVHCollectionViewCtl::setFlags(const QVHListPushFlags& f) {
    _bModeIsbeChanged = f._bModeIsbeChanged;
    _bUpdateWithSearch = f._bUpdateWithSearch;
    _bUpdateByStartOrAdd = f._bUpdateByStartOrAdd;
    _bMetaUpdate = f._bMetaUpdate;
    _bUpdateWithSync = f._bUpdateWithSync;
    isScanUpdate = f.isScanUpdate;
    bToolBarFavourite = f.bToolBarFavourite;
    _bToolbarNotice = f._bToolbarNotice;
    _strActionType = f._strActionType;
    listDelta_ = f.delta;
    // The reply of the rename under way: no rename runs any more.
    if (_strActionType == QLatin1String(FileListActionType::rename)) _strRenameId.clear();
}

// An empty list after an empty one causes no reload. Otherwise the list is stored first, then
// shown at once or after the mouse action, so that items are not replaced in the middle of a click
// or drag.
void QVHCollectionViewCtl::set_dataSource(const QVariantList& contents) {
    _dataSource = contents;
    if (contents.isEmpty() && _oldData.isEmpty()) {
        _oldData = contents;
        if (_bToolBarFavouriteStateChange) _bToolBarFavouriteStateChange = false;
        return;
    }
    _oldData = contents;
    // A retry is pending: it reloads with the newest list.
    if (_isWaiting) return;
    if (eventView()->records.isMouseActionEnd) {
        _isWaiting = false;
        if (_bUpdateWithSearch)
            reloadOncePerTurn();
        else
            reload();
        return;
    }
    _isWaiting = true;
    waitingSince_ = env_.nowMs ? env_.nowMs() : 0;
    // Captured by value: if a reload happens before the retry fires, generation_ has moved on and
    // the retry returns without doing anything.
    const quint64 generation = generation_;
    QPointer<QVHCollectionViewCtl> self(this);
    env_.scheduleAfter(kMouseWaitRetryMs, [self, generation] {
        if (self) self->waitTillMouseUpEnd(generation);
    });
}

void QVHCollectionViewCtl::waitTillMouseUpEnd(quint64 generation) {
    // A step of a list that has been reloaded (or of a controller going away) does nothing.
    if (generation != generation_ || !_isWaiting) return;
    auto& records = eventView()->records;
    bool ended = records.isMouseActionEnd;
    // A mouse-up that never reached the view: no button is held any more, or the wait is too long.
    if (!ended && env_.mouseButtons && env_.mouseButtons() == Qt::NoButton) ended = true;
    if (!ended && env_.nowMs && env_.nowMs() - waitingSince_ >= kMouseWaitLimitMs) ended = true;
    if (ended) {
        // Set even when the wait was given up, or the next list would wait again for a mouse-up
        // that was lost.
        records.isMouseActionEnd = true;
        _isWaiting = false;
        reload();
        return;
    }
    QPointer<QVHCollectionViewCtl> self(this);
    env_.scheduleAfter(kMouseWaitRetryMs, [self, generation] {
        if (self) self->waitTillMouseUpEnd(generation);
    });
}

// Only sets the flag. A waiting list is reloaded by its next retry, not by this call.
void QVHCollectionViewCtl::setMouseStatus() {
    eventView()->records.isMouseActionEnd = true;
}

// In data sync the sort key comes from the environment, and _sortKey keeps its value for the
// normal view.
QString QVHCollectionViewCtl::effectiveSortKey() const {
    if (env_.isDataSync && env_.isDataSync() && env_.dataSyncSortKey) return env_.dataSyncSortKey();
    return _sortKey;
}

// Raising the generation cancels pending retries, and the folder type is read once here, so items
// filled afterwards are judged by the same value until the next reload.
void QVHCollectionViewCtl::reload() {
    turnReloadPending_ = false;
    ++generation_;
    ++reloadCount_;
    _isWaiting = false;
    folderType_ = env_.folderType ? env_.folderType() : FolderType{};
    prepareForReload();
}

QVHItemContext QVHCollectionViewCtl::itemContext() const {
    QVHItemContext c;
    // Uses eventView_ directly, so asking for the context does not build a view.
    if (eventView_) c.selectedIds = eventView_->records.selCommonContentsObjectIDs;
    c.inTrash = folderType_.bInTrash;
    c.isDataSync = env_.isDataSync && env_.isDataSync();
    c.sortKey = effectiveSortKey();
    c.scanDataObjectIds =
        QVHSelectionDefaults::shared().ids(QLatin1String(GroupingDefaultsKey::ScanDataObjectIds));
    return c;
}

int QVHCollectionViewCtl::numberOfSections() {
    return int(getCollectionViewDataSource().size());
}

qint64 QVHCollectionViewCtl::numberOfItemsInSection(int section) {
    const QVHGroupedList& g = getCollectionViewDataSource();
    // Sorted by title, the list is one flat section: the first group holds the items and other
    // sections count as empty. With other keys each group is a section.
    if (effectiveSortKey() == QVHGroupedDataSource::titleSortKey())
        return section == 0 && !g.isEmpty() ? g.first().size() : 0;
    return section >= 0 && section < g.size() ? g[section].size() : 0;
}

QSizeF QVHCollectionViewCtl::referenceSizeForHeaderInSection(int section) {
    const QVHGroupedList& g = getCollectionViewDataSource();
    // A zero size means no header; the flat title list has none.
    if (effectiveSortKey() == QVHGroupedDataSource::titleSortKey() || section < 0 || section >= g.size())
        return {0, 0};
    return {qreal(eventView()->viewport()->width()), kHeaderHeight};
}

// A path outside the current list gets only an identifier matching the style, and the rest of the
// item is left alone.
void QVHCollectionViewCtl::fillItem(QVHCollectionItemRenderer& item, const QVHIndexPath& path) {
    const QVHGroupedList& g = getCollectionViewDataSource();
    if (QVHSelectionRecords::isIndexPathOutOfBounds(path, g)) {
        item.identifier = style_ == QVHCollectionStyle::summary ? ContentItemIdentifier::SummaryDoc
                                                                : ContentItemIdentifier::Thumbnail;
        return;
    }
    const QVariantMap d = g[path.section][path.item].toMap();
    // The page thumbnail is decoded off the GUI thread by the view; the choice gets the rest.
    QVariantMap shown = d;
    shown.remove(QLatin1String(db::ItemKey::Text::thumbnailKey));
    // The item choice takes a grouped list and a path, so the content is wrapped as the only item
    // of the only group and addressed as {0, 0}.
    const QVHGroupedList one{QVariantList{shown}};
    item.thumbnail = QVHContentItemChoice::thumbnailItem(one, {0, 0}, context_);
    // Puts back the full content, including the thumbnail path removed above, which
    // QVHCollectionSyncPicture::request reads from here.
    item.thumbnail.fileInfo = d;
    item.modes = itemModes();
    item.folderType = folderType_;
    if (style_ == QVHCollectionStyle::summary) {
        QLineEdit* editor = eventView_ ? eventView_->titleEditor() : nullptr;
        // True only for the item that is on screen at this path while an editor is open, not for
        // another object carrying the same path.
        const bool editing = editor && item.indexPath == path && eventView_->visibleItem(path) == &item;
        item.summary = QVHContentItemChoice::summaryItem(one, {0, 0}, context_, editing, true);
        item.summary.fileInfo = d;
        item.identifier = item.summary.identifier;
    } else {
        item.identifier = ContentItemIdentifier::Thumbnail;
    }
}

std::optional<QString> QVHCollectionViewCtl::headerTitle(int section) {
    const QVHGroupHeader header = QVHContentItemChoice::groupHeader(
        getCollectionViewDataSource(), QLatin1String(ContentElementKind::SectionHeader), {0, section},
        context_);
    if (header.zeroView) return std::nullopt;
    return header.sectionTitle;
}

void QVHCollectionViewCtl::didChangeSelection(const QList<QVHIndexPath>& selected,
                                              const QList<QVHIndexPath>& deselected) {
    QVHSummaryAndThumbnailEventView* view = eventView();
    // After Shift+Up in the grid the newly selected item is kept in view.
    if (style_ == QVHCollectionStyle::thumbnail)
        QVHFocusScroll::updateLastSelected(*view, selected, effectiveSortKey());
    // One deselected item ends the title edit in it.
    if (deselected.size() == 1 &&
        !QVHSelectionRecords::isIndexPathOutOfBounds(deselected.first(), getCollectionViewDataSource()))
        if (view->titleEditor()) view->endTitleEditing();
    // While a selection is being restored, or changed quietly, the update is not sent.
    if (!restoringSelection_ && !view->selectionChangeIsQuiet()) view->records.seletedFilesUpdate();
    // Copied before the items are reloaded, because fillItem builds them from context_ and would
    // otherwise use the old selection.
    context_.selectedIds = view->records.selCommonContentsObjectIDs;
    // What the items offer depends on the selection (the single selected content).
    QList<QVHIndexPath> shown;
    for (QVHCollectionItemRenderer* item : view->visibleItems())
        shown << item->indexPath;
    view->reloadItems(shown);
}

void QVHCollectionViewCtl::favouriteClicked(const collectionItemFavoriteKey& key) {
    requestFavourite(key);
}

void QVHCollectionViewCtl::renamed(const collectionItemRenameKey& key) {
    requestRename(key);
}

void QVHCollectionViewCtl::displayNofileView(bool isDisplay) {
    view();
    if (!nofileText_) return;
    nofileShown_ = isDisplay;
    nofileText_->setVisible(isDisplay);
    if (isDisplay) nofileText_->raise();
    // The rebuild message needs both conditions: the database is updating and a keyword search is
    // running. Either one alone gives the usual text.
    const bool rebuilding =
        env_.isAIDBUpdating && env_.isAIDBUpdating() && env_.isKeywordSearching && env_.isKeywordSearching();
    nofileText_->setText(QLatin1Char('\n') + localized(rebuilding ? kAssistantRebuild : kNofiles));
    updateSliderVisibility();
}

void QVHCollectionViewCtl::displayNofileViewForSync(bool isDisplay) {
    view();
    syncViewShown_ = isDisplay;
    updateSliderVisibility();
    if (isDisplay) {
        // setParent hides a widget, so show and raise have to come after it.
        nofileForSyncViewCtl_->setParent(view_);
        nofileForSyncViewCtl_->setGeometry(0, 0, view_->width() - 2, view_->height());
        nofileForSyncViewCtl_->show();
        nofileForSyncViewCtl_->raise();
    } else {
        nofileForSyncViewCtl_->hide();
        // Detached again, so that deleting the outer widget does not take this view with it.
        nofileForSyncViewCtl_->setParent(nullptr);
    }
}

void QVHCollectionViewCtl::setFirstResponderInView() {
    QVHSummaryAndThumbnailEventView* view = eventView();
    // Without a native window there is nothing to focus in, and the call does nothing.
    if (view->window()->windowHandle()) view->setFocus(Qt::OtherFocusReason);
}

void QVHCollectionViewCtl::viewDidLayout() {
    if (!eventView_) return;
    // Chosen anew on resize and on palette changes, so a switch to dark mode takes effect without
    // a reload.
    eventView_->setBackgroundColor(QVHCommon::isDarkMode() ? DarkModeContentsBgColor() : QColor(Qt::white));
}

void QVHCollectionViewCtl::viewDidAppear() {
    // Registered tokens mean that the view has already appeared; a second show event must not add
    // the observers twice, or each notification would be handled twice.
    if (!tokens_.empty() || !env_.center) return;
    namespace N = CollectionNotification;
    // Wraps handlers that ignore the notification's content. They capture this object, so their
    // tokens must be removed before it goes away; viewDidDisappear does that, also from the
    // destructor.
    auto observe = [this](const char* name, std::function<void()> handler) {
        tokens_.push_back(
            env_.center->addObserver(QLatin1String(name), nullptr,
                                     [handler = std::move(handler)](const Notification&) { handler(); }));
    };
    observe(N::fileSortKey, [this] {
        if (onSortBy)
            onSortBy();
        else
            sortBy();
    });
    tokens_.push_back(
        env_.center->addObserver(QLatin1String(N::TitleChangeFail), nullptr,
                                 [this](const Notification& n) { titleChangeFailed(n.userInfo); }));
    observe(N::ToolBarFavouriteChange, [this] {
        _bToolBarFavouriteStateChange = true;
        _arrFavoriteObjectID.clear();
    });
    observe(N::ChangeTitleFromMetaVC, [this] {
        const QList<QVHIndexPath> selected = eventView()->selectionIndexPaths();
        // Starts an edit only with exactly one item selected; an empty or multiple selection is
        // ignored.
        if (selected.size() == 1) eventView()->editTitle(selected.first());
    });
    observe(N::AddTag, [this] {
        if (onAddTag)
            onAddTag();
        else if (commands_)
            commands_->commands().AddTagFromMetaInfoVC();
    });
    observe(N::SelecteAllFiles, [this] { eventView()->selectAll(); });
    observe(N::PCDataReload, [this] {
        if (commands_) commands_->commands().reloadDataForSync();
    });
}

void QVHCollectionViewCtl::viewDidDisappear() {
    // Tokens exist only after an appearance, so a second call, such as hide followed by the
    // destructor, finds nothing left to do.
    if (eventView_ && !tokens_.empty()) clearAllRecordIndexPath();
    for (ObserverToken t : tokens_)
        env_.center->removeObserver(t);
    tokens_.clear();
}

void QVHCollectionViewCtl::clearAllRecordIndexPath() {
    // Tests the member instead of calling eventView(), which could build a new view while the
    // destructor runs.
    if (!eventView_) return;
    eventView_->selectionEngine().clearAllRecordIndexPath();
}

} // namespace qv::dazu
