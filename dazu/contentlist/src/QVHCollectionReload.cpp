/*
 * Brings a collection view in line with its list: records are grouped and sorted, handed to the
 * model, and the selection is restored by object id and scrolled into view. prepareForReload picks
 * the grouping route, asks setViewSelections for the paths to select and, in the full pass, ends
 * in loadHandle, which refreshes, selects and scrolls. Scroll positions are computed by the
 * geometry functions in QVHFocusScroll. Steps delayed through afterDelay lapse once generation_
 * has moved on. Methods such as sortBy leave flags behind that loadHandle consults on a later
 * reload.
 */
#include "dazu/contentlist/QVHCollectionReload.h"

#include "dazu/contentlist/QVHCollectionViewCtl.h"
#include "dazu/contentlist/QVHFileListViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/state/FileActions.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/defaults/Defaults.h"

#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace qv::dazu {

namespace {

QVariant defaultValue(const char* key) {
    return Defaults::standard()->value(QLatin1String(key));
}

// The stored type must be exactly Bool. A number or the text "true" gives nullopt instead of being
// converted, so callers can tell a mistyped setting from a real false.
std::optional<bool> boolDefault(const char* key) {
    const QVariant v = defaultValue(key);
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

std::optional<QString> textDefault(const char* key) {
    const QVariant v = defaultValue(key);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// A list of texts; anything else counts as empty.
QStringList textsDefault(const char* key) {
    const QVariant v = defaultValue(key);
    if (v.typeId() == QMetaType::QStringList) return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList) return {};
    QStringList out;
    for (const QVariant& e : v.toList()) {
        // One entry that isn't text empties the whole result; a partly readable list is not
        // returned in part.
        if (e.typeId() != QMetaType::QString) return {};
        out << e.toString();
    }
    return out;
}

// An absent key counts as not sorted by `which`.
bool sortedBy(const std::optional<QString>& key, const QString& which) {
    return key && *key == which;
}

// Sections compare first, then items, so item 5 of section 0 comes before item 0 of section 1. The
// list is taken by value and the caller's order stays as it was.
QList<QVHIndexPath> orderedPaths(QList<QVHIndexPath> paths) {
    std::sort(paths.begin(), paths.end(), [](const QVHIndexPath& a, const QVHIndexPath& b) {
        return std::pair(a.section, a.item) < std::pair(b.section, b.item);
    });
    return paths;
}

void postEmptySelection() {
    NotificationCenter::defaultCenter().post(
        QLatin1String(SelectionNotification::MetaViewUpdate), nullptr,
        {{QLatin1String(SelectionNotification::object), QVariantList()}});
}

} // namespace

QVHReloadServices QVHReloadServices::standard() {
    QVHReloadServices s;
    // The content area reads the stored search the same way.
    s.storedSearch = QVHFileListViewCtl::defaultServices().storedSearch;
    // False means the search did not start, either because there is no store or because the
    // dispatch threw. sortBy relies on this to stop before it stores the new key order.
    s.searchFiles = [](const db::QVContentQueryPredicate& predicate, searchWhereType whereType) {
        auto store = redux::QVStore::shared();
        if (!store) return false;
        try {
            store->dispatch(QVFileActionCreator::searchFiles(predicate, whereType));
        } catch (...) {
            std::puts("Failed to dispatch!");
            return false;
        }
        return true;
    };
    s.updateNoDataQuickLook = [] {};
    s.moveLabel = [] {};
    return s;
}

// ---- keeping an item in view ----

namespace QVHFocusScroll {

qreal Geometry::clamp(qreal top) const {
    // The inner max keeps the upper limit from dropping below 0, which std::clamp requires. With a
    // content height of 1000 and a visible height of 400 the top stays within 0 to 600; with a
    // content height of 300 it is 0.
    return std::clamp(top, 0.0, std::max(0.0, boundsHeight - visible.height()));
}

Geometry Geometry::scrolledTo(qreal top) const {
    Geometry g = *this;
    g.visible.moveTop(clamp(top));
    return g;
}

// Moves a shown item fully into view by the smallest step. With title order, a view of 100 to 500
// and an item of 480 to 560, the result is 560 - 500 + 100 = 160. Other orders keep kHeaderMargin
// free above the item.
qreal adjustShownItem(const QRectF& frame, const Geometry& geometry, bool sortedByTitle) {
    Geometry g = geometry;
    qreal top = frame.top();
    const qreal bottom = top + frame.height();
    if (sortedByTitle) {
        if (g.visible.top() > top) g = g.scrolledTo(top);
    } else if (top < g.visible.top() + kHeaderMargin) {
        top -= kHeaderMargin;
        g = g.scrolledTo(top);
    }
    // Tested against the rectangle the top step may have moved already, so for an item taller than
    // the view the bottom edge wins. `bottom` was taken before the margin was subtracted from
    // `top` and is still the item's real edge.
    if (bottom > g.visible.bottom()) g = g.scrolledTo(bottom - g.visible.bottom() + g.visible.top());
    return g.visible.top();
}

// Moves the view up by the header margin, except when it rests exactly at the end of the content
// with at least that margin above it. A top smaller than the margin ends at 0 through clamp.
qreal updateScroller(const Geometry& g) {
    const QRectF& v = g.visible;
    if (v.top() < kHeaderMargin || v.bottom() != std::max(g.boundsHeight, v.height()))
        return g.clamp(v.top() - kHeaderMargin);
    return v.top();
}

qreal adjustFarItem(const QRectF& frame, const Geometry& geometry, int keyDownMode,
                    const std::optional<QString>& sortKey) {
    // Any mode but 1 puts the item's bottom edge on the bottom edge of the view. Mode 1 puts its
    // top edge at the top, then leaves room for the header.
    if (keyDownMode != 1) return geometry.clamp(frame.bottom() - geometry.visible.height());
    const Geometry g = geometry.scrolledTo(frame.top());
    // An absent key gets no margin here, whereas adjustShownItem treats it as an order other than
    // title and does apply the margin.
    if (sortKey && *sortKey != QVHGroupedDataSource::titleSortKey()) return updateScroller(g);
    return g.visible.top();
}

namespace {
Geometry geometryOf(QVHSummaryAndThumbnailEventView& view) {
    const QRectF visible = view.visibleRect();
    // Content shorter than the view counts as being as tall as the view, so there is nowhere to
    // scroll.
    return {visible, std::max(view.collectionViewLayout().contentHeight(), visible.height())};
}
} // namespace

void viewScrollAjust(QVHSummaryAndThumbnailEventView& view, int keyDownMode, const QVHIndexPath& path,
                     const std::optional<QString>& sortKey) {
    const SectionedLayout& layout = view.collectionViewLayout();
    // A path may come from an older list, so section and item are checked before the layout is
    // asked. The section check has to come first because numberOfItems is called with that
    // section.
    if (layout.numberOfSections() == 0 || path.section < 0 || path.section >= layout.numberOfSections() ||
        path.item < 0 || path.item >= layout.numberOfItems(int(path.section)))
        return;
    const auto frame = layout.itemFrame(path);
    if (!frame) return;
    // An item that already has a view is nudged by the least amount. One without a view is placed
    // at an edge according to keyDownMode.
    if (view.visibleItem(path))
        view.scrollToY(adjustShownItem(*frame, geometryOf(view),
                                       sortedBy(sortKey, QVHGroupedDataSource::titleSortKey())));
    else
        view.scrollToY(adjustFarItem(*frame, geometryOf(view), keyDownMode, sortKey));
}

void updateScroller(QVHSummaryAndThumbnailEventView& view) {
    view.scrollToY(updateScroller(geometryOf(view)));
}

void scrollToFirstSelectedItemVisible(QVHSummaryAndThumbnailEventView& view, bool isFavouriteChange,
                                      const std::optional<QString>& sortKey) {
    const QList<QVHIndexPath> selected = view.selectionIndexPaths();
    if (selected.isEmpty()) return;
    if (isFavouriteChange) {
        // The top position of the first selected item (no animation here), then the margin.
        if (const auto frame = view.collectionViewLayout().itemFrame(selected.first()))
            view.scrollToY(geometryOf(view).clamp(frame->top()));
        // This overload measures the view again, so it must follow the scroll above: the margin is
        // taken from the new position, not the old one.
        updateScroller(view);
        return;
    }
    // The selection need not be in list order, so it is sorted to find the topmost item.
    viewScrollAjust(view, 1, orderedPaths(selected).first(), sortKey);
}

void updateLastSelected(QVHSummaryAndThumbnailEventView& view, const QList<QVHIndexPath>& indexPaths,
                        const std::optional<QString>& sortKey) {
    // Acts only while _shiftAndUpKeyDown is set, and then follows the topmost of the given paths.
    if (!view.records._shiftAndUpKeyDown || indexPaths.isEmpty()) return;
    viewScrollAjust(view, 1, orderedPaths(indexPaths).first(), sortKey);
}

} // namespace QVHFocusScroll

// ---- the reload pass ----

void QVHCollectionViewCtl::afterDelay(int ms, std::function<void()> step) {
    // The generation is captured now and compared when the step runs. Because self is checked as
    // well, steps passed in here may capture a plain `this`.
    const quint64 generation = generation_;
    QPointer<QVHCollectionViewCtl> self(this);
    env_.scheduleAfter(ms, [self, generation, step = std::move(step)] {
        // A newer list or a controller going away makes the step stale.
        if (self && self->generation_ == generation) step();
    });
}

void QVHCollectionViewCtl::reloadOncePerTurn() {
    // Requests made while one is pending fold into it, so three calls in one turn schedule a
    // single reload. The flag is not lowered here.
    if (turnReloadPending_) return;
    turnReloadPending_ = true;
    QPointer<QVHCollectionViewCtl> self(this);
    env_.scheduleAfter(0, [self] {
        // A reload that ran since took the newest list already.
        if (self && self->turnReloadPending_) self->reload();
    });
}

void QVHCollectionViewCtl::selectQuietly(const QList<QVHIndexPath>& paths) {
    // The flag is up exactly while the view takes the paths, so code running inside that call can
    // tell a restored selection from one the user made.
    restoringSelection_ = true;
    eventView()->setSelectionIndexPaths(paths);
    restoringSelection_ = false;
}

void QVHCollectionViewCtl::layoutInvalidate() {
    eventView()->invalidateLayout();
}

void QVHCollectionViewCtl::dataLoad() {
    eventView()->reloadData();
    // The layout is invalidated once more 100 ms after the reload. A newer generation drops this
    // step.
    afterDelay(100, [this] { layoutInvalidate(); });
}

// Runs one reload in this order: favourite changes take a short route and return; otherwise the
// sort key is chosen, the list is grouped or patched in place, the selection is looked up, and
// loadHandle updates the view. Grouping must come before the lookup because ids are resolved
// against the new groups.
void QVHCollectionViewCtl::prepareForReload() {
    // The delta serves this reload only; the lists it holds are let go.
    const std::shared_ptr<const QVHListDelta> delta = std::exchange(listDelta_, nullptr);
    QVHSummaryAndThumbnailEventView* view = eventView();
    auto& records = view->records;
    SectionedLayout& layout = view->collectionViewLayout();
    auto& selection = QVHSelectionDefaults::shared();
    const QString selectedKey = QLatin1String(GroupingDefaultsKey::SelectedContens);
    const bool dataSync = env_.isDataSync && env_.isDataSync();
    namespace M = MainWindowDefaultsKey;
    namespace D = DefaultsKey;
    // Title order has no sections to head, so both the header flag and its height are switched off
    // together. sortBy applies the same pair.
    auto showHeaders = [&](const QString& key) {
        const bool byTitle = key == QVHGroupedDataSource::titleSortKey();
        layout.bShowSection = !byTitle;
        layout.headerHeight = byTitle ? 0 : kHeaderHeight;
    };
    layout.mirrored =
        style_ == QVHCollectionStyle::thumbnail && QVHSummaryAndThumbnailEventView::isArabicLanguage();
    auto applyGrouped = [&] {
        context_ = itemContext();
        model_.setGroupedData(grouped_.getCollectionViewDataSource());
    };
    // Leaves the stored ids alone; callers that want them forgotten clear them separately.
    auto emptySelection = [&] {
        records.selCommonContentsObjectIDs.clear();
        postEmptySelection();
        records.removeSelectedFilesModifiedDatesRecords();
        if (reloadServices.updateNoDataQuickLook) reloadServices.updateNoDataQuickLook();
    };

    // A favourite toggled on items: only those are redrawn, the selection is published as it is.
    if (!_arrFavoriteObjectID.isEmpty()) {
        // grouped_ reads these inputs during reload, so they are set first. isScanUpdate goes both
        // ways: reload may change it and the result is copied back.
        grouped_.sortKey = effectiveSortKey();
        grouped_.isAscending = _isAscending;
        grouped_.isScanUpdate = isScanUpdate;
        grouped_.bToolBarFavourite = bToolBarFavourite;
        const QVHGroupedList& grouped = grouped_.reload(_dataSource);
        isScanUpdate = grouped_.isScanUpdate;
        applyGrouped();
        if (!grouped.isEmpty()) {
            // If none of the toggled ids is in the new groups, there is no row to redraw and the
            // whole view is loaded instead.
            const auto found = grouped_.findFileIndexPathsWith(_arrFavoriteObjectID);
            if (!found.selIndexPaths.isEmpty())
                view->reloadItems(found.selIndexPaths);
            else
                dataLoad();
        } else {
            dataLoad();
            selection.setIds(selectedKey, {});
            emptySelection();
        }
        // The selection is put back without scrolling, so toggling a favourite does not move the
        // view.
        if (!grouped.isEmpty() && !grouped.first().isEmpty()) {
            const QList<QVHIndexPath> restored = setViewSelections();
            if (!restored.isEmpty()) {
                selectQuietly(restored);
                records.seletedFilesUpdate();
            }
        }
        // Emptying the list ends the favourite route; left filled, the next reload would take it
        // again.
        _arrFavoriteObjectID.clear();
        _bViewDidFirstAppear = false;
        return;
    }

    // The key and direction: the data-sync view's own, the fixed orders of the scan history and the
    // open history, else the toolbar's.
    QString key;
    bool ascending = false;
    // The data-sync key and direction stay in local variables, so _sortKey and _isAscending still
    // hold the toolbar's order afterwards.
    if (dataSync) {
        key = env_.dataSyncSortKey ? env_.dataSyncSortKey() : QString();
        ascending = boolDefault(M::dataSyncAscendingTag).value_or(false);
    } else {
        if (folderType_.bScanHistory) {
            _isAscending = false;
            _sortKey = QVHGroupedDataSource::scanDateSortKey();
        } else if (folderType_.bRecentOpen) {
            _isAscending = false;
            _sortKey = QLatin1String(kOpenFileDateKey);
        } else if (const auto asc = boolDefault(D::AscendingTag)) {
            // Direction and key are taken over as a pair. If either is absent or mistyped, the
            // previous order stays.
            if (const auto sortKey = textDefault(D::SortKey)) {
                _isAscending = *asc;
                _sortKey = *sortKey;
            }
        }
        key = _sortKey;
        ascending = _isAscending;
    }
    showHeaders(key);
    bool inPlace = false;
    if (_dataSource.isEmpty()) {
        // Groups are emptied directly, and the ended mouse action plus the missing press points
        // keep a later release from completing a box over items that are gone.
        grouped_.setCollectionViewDataSource({});
        // A selection box in progress ends with the list.
        records.isMouseActionEnd = true;
        records._mouseDownPoint.reset();
        records._mouseDownPoint_InWindow.reset();
    } else if (dataSync) {
        grouped_.setCollectionViewDataSource(
            QVHContentRecords::dataGroupSetting(_dataSource, key, ascending));
    } else {
        // changeInPlace and reload both work from these settings, so they have to be current
        // before either is called.
        grouped_.sortKey = key;
        grouped_.isAscending = ascending;
        grouped_.isScanUpdate = isScanUpdate;
        grouped_.bToolBarFavourite = bToolBarFavourite;
        // A list whose records kept their ids, order and groups (an edit of their shown fields)
        // changes those records only: the sections, the id index and the other rows stay.
        const auto change = grouped_.changeInPlace(_dataSource, delta.get());
        // The callback swaps the new records into grouped_ and renews context_ as part of the
        // model's change. If there is no such change, or the model declines it, inPlace is false
        // and the list is regrouped in full below.
        inPlace = change && model_.changeContents(grouped_.getCollectionViewDataSource(), change->paths, [&] {
            grouped_.applyInPlace(_dataSource, *change);
            context_ = itemContext();
        });
        if (!inPlace) grouped_.reload(_dataSource);
        isScanUpdate = grouped_.isScanUpdate;
    }
    // After an in-place change the model and context_ are up to date already; passing the groups
    // again would undo the point of the shortcut.
    if (!inPlace) applyGrouped();
    const QVHGroupedList& grouped = grouped_.getCollectionViewDataSource();
    QList<QVHIndexPath> restored;
    // The first group must hold an item, because setViewSelections may answer with item 0 of
    // section 0.
    if (!grouped.isEmpty() && !grouped.first().isEmpty()) {
        restored = setViewSelections();
    } else {
        // Stored ids are dropped only when the favourite filter changed together with a search.
        // Otherwise they stay, and a later list that contains them can restore the selection.
        if (_bToolBarFavouriteStateChange && _bUpdateWithSearch) selection.setIds(selectedKey, {});
        emptySelection();
    }
    const QVariant cloud = defaultValue(M::isQcloud);
    // Posted only if the setting is stored as a real false; when it is absent or mistyped nothing
    // is sent. The count is that of the paths found, so 5 stored ids of which 3 are listed report
    // 3.
    if (cloud.typeId() == QMetaType::Bool && !cloud.toBool())
        NotificationCenter::defaultCenter().post(
            QLatin1String(SelectionNotification::updateContentSelState), nullptr,
            {{QLatin1String(SelectionNotification::object),
              QVariantMap{{QLatin1String(SelectionNotification::selectCount), qint64(restored.size())}}}});
    loadHandle(restored, !inPlace);
}

// Answers which paths to select but does not select them. If some stored ids are listed, their
// paths are returned and the rest are ignored. An empty answer also means that the empty selection
// was announced from here.
QList<QVHIndexPath> QVHCollectionViewCtl::setViewSelections() {
    auto& records = eventView()->records;
    auto& selection = QVHSelectionDefaults::shared();
    const QString selectedKey = QLatin1String(GroupingDefaultsKey::SelectedContens);
    const QStringList saved = selection.ids(selectedKey);
    bool forget = false;
    if (!saved.isEmpty()) {
        const auto found = grouped_.findFileIndexPathsWith(saved);
        if (!found.selIndexPaths.isEmpty()) return found.selIndexPaths;
        // Ids missing from the list are forgotten only for a search result; on other updates they
        // are kept for a later reload.
        forget = _bUpdateWithSearch;
    } else {
        clearAllRecordIndexPath();
        if (_bUpdateWithSearch) {
            // A fresh search result starts with its first item.
            if (!_bToolBarFavouriteStateChange && !_bModeIsbeChanged) return {QVHIndexPath{0, 0}};
            forget = true;
        }
    }
    if (forget) {
        records.selCommonContentsObjectIDs.clear();
        selection.setIds(selectedKey, {});
    }
    postEmptySelection();
    records.removeSelectedFilesModifiedDatesRecords();
    if (reloadServices.updateNoDataQuickLook) reloadServices.updateNoDataQuickLook();
    return {};
}

void QVHCollectionViewCtl::scrollToFirstSelectedItemVisible(bool isFavouriteChange) {
    QVHFocusScroll::scrollToFirstSelectedItemVisible(*eventView(), isFavouriteChange, effectiveSortKey());
}

// Refreshes the view, then selects, then scrolls: the paths refer to the new contents, and the
// scroll reads the selection back from the view.
void QVHCollectionViewCtl::loadHandle(const QList<QVHIndexPath>& selIndexPaths, bool reloadView) {
    QVHSummaryAndThumbnailEventView* view = eventView();
    auto& records = view->records;
    if (reloadView)
        dataLoad();
    else
        view->showChangedContents();
    // Focus can be taken only once the window has a native handle.
    if (_bModeIsbeChanged && view->window()->windowHandle()) setFirstResponderInView();
    if (selIndexPaths.isEmpty()) {
        selectQuietly({});
        if (records.updateTogglePreview) records.updateTogglePreview();
        if (_bUpdateWithSearch) _bToolBarFavouriteStateChange = false;
    } else {
        selectQuietly(selIndexPaths);
        records.prepareSelectedFiles(!_strActionType.isEmpty());
        // The first matching case decides how to scroll, so the order of the branches matters. If
        // none matches, the selection is set and the view stays where it is.
        const bool dataSync = env_.isDataSync && env_.isDataSync();
        if (dataSync) {
            scrollToFirstSelectedItemVisible(false);
        } else if (_bModeIsbeChanged && _bViewDidFirstAppear) {
            // 200 ms falls after the 100 ms layout pass that dataLoad schedules, so the item
            // frames are measured on the settled layout.
            afterDelay(200, [this] { scrollToFirstSelectedItemVisible(false); });
        } else if (_bUpdateWithSync) {
            // With _bSelFileToSync false, a sync update leaves the scroll position alone and
            // raises the flag, so the next one scrolls.
            if (_bSelFileToSync)
                scrollToFirstSelectedItemVisible(false);
            else
                _bSelFileToSync = true;
        } else if (_bUpdateByStartOrAdd || _bMetaUpdate || _bModeIsbeChanged ||
                   _bToolBarFavouriteStateChange || _bViewDidFirstAppear ||
                   ((_bsort || _bToolbarNotice) && _bUpdateWithSearch)) {
            _bsort = false;
            // The favourite flag selects the scrolling style and is therefore read before it is
            // cleared below.
            scrollToFirstSelectedItemVisible(_bToolBarFavouriteStateChange);
            if (_bUpdateWithSearch) _bToolBarFavouriteStateChange = false;
        } else if (bSearchFile) {
            scrollToFirstSelectedItemVisible(false);
            bSearchFile = false;
        }
    }
    if (reloadServices.moveLabel) reloadServices.moveLabel();
    _bViewDidFirstAppear = false;
}

// ---- selecting by object id ----

void QVHCollectionViewCtl::selecteFilesAndScrollToSelectedFile(const QStringList& objectIds) {
    // Ids that are found are selected at once. If only some are listed, those are selected and the
    // others dropped.
    const auto found = grouped_.findFileIndexPathsWith(objectIds);
    if (found.selIndexPaths.isEmpty()) {
        // Not shown yet: the next reload restores them and scrolls to them.
        QVHSelectionDefaults::shared().setIds(QLatin1String(GroupingDefaultsKey::SelectedContens), objectIds);
        bSearchFile = true;
        return;
    }
    selectQuietly(found.selIndexPaths);
    eventView()->records.seletedFilesUpdate();
    scrollToFirstSelectedItemVisible(false);
}

void QVHCollectionViewCtl::updateSelections() {
    // Absent or mistyped reads as empty (the mirror holds what was written last, before it is stored).
    const QStringList saved =
        QVHSelectionDefaults::shared().ids(QLatin1String(GroupingDefaultsKey::SelectedContens));
    auto& records = eventView()->records;
    // The record takes the stored ids even if none is listed; in that case the view's own
    // selection is left as it is.
    records.selCommonContentsObjectIDs = saved;
    if (saved.isEmpty()) return;
    const auto found = grouped_.findFileIndexPathsWith(saved);
    if (found.selIndexPaths.isEmpty()) return;
    selectQuietly(found.selIndexPaths);
    scrollToFirstSelectedItemVisible(false);
}

// Narrows the shown list to recently opened files, stamped with their opening dates and grouped by
// date in descending order, then selects the first numOpenFiles of them after a delay.
void QVHCollectionViewCtl::openFileInRecentOpenFolder(const QVariantList& recentOpenFileInfos,
                                                      qint64 numOpenFiles) {
    if (recentOpenFileInfos.isEmpty()) return;
    const QVHContentIndex& shown = grouped_.contentIndex();
    const QString dateKey = QLatin1String(kOpenFileDateKey);
    QVariantList opened;
    for (const QVariant& entry : recentOpenFileInfos) {
        const QVariantMap record = entry.toMap();
        const QVariant id = record.value(QLatin1String(db::ItemKey::Text::objectIdKey));
        const QVariant date = record.value(dateKey);
        // Entries without a text id or a real date are skipped, as are ids the list doesn't hold.
        if (id.typeId() != QMetaType::QString || date.typeId() != QMetaType::QDateTime) continue;
        const auto found = shown.constFind(id.toString());
        if (found == shown.constEnd()) continue;
        // The date goes into a copy, so the indexed record keeps its own. All lookups in `shown`
        // are finished before the groups are replaced below.
        QVariantMap copy = found->data;
        copy.insert(dateKey, date);
        opened.prepend(copy);
    }
    grouped_.setCollectionViewDataSource(QVHContentRecords::dataGroupSetting(opened, dateKey, false));
    model_.setGroupedData(grouped_.getCollectionViewDataSource());
    eventView()->reloadData();
    afterDelay(200, [this, numOpenFiles] {
        QVHSummaryAndThumbnailEventView* view = eventView();
        view->scrollToY(0);
        const QVHGroupedList& g = getCollectionViewDataSource();
        // Read again when the step runs and limited to the first group: asking for 5 with 3 listed
        // selects 3, and zero or a negative number selects none.
        const qint64 count = g.isEmpty() ? 0 : std::min<qint64>(numOpenFiles, g.first().size());
        QList<QVHIndexPath> paths;
        for (qint64 i = 0; i < count; ++i)
            paths << QVHIndexPath{i, 0};
        selectQuietly(paths);
    });
}

// ---- the re-sort ----

void QVHCollectionViewCtl::sortBy() {
    const FolderType folder = env_.folderType ? env_.folderType() : FolderType{};
    // These folders have a fixed order.
    if (folder.bScanHistory || folder.bRecentOpen) return;
    namespace D = DefaultsKey;
    // The old order is kept for comparison, so a call that changes nothing returns before touching
    // headers, stored ids or the search.
    const QString oldKey = _sortKey;
    const bool oldAscending = _isAscending;
    if (const auto asc = boolDefault(D::AscendingTag))
        if (const auto key = textDefault(D::SortKey)) {
            _isAscending = *asc;
            _sortKey = *key;
        }
    if (_sortKey == oldKey && _isAscending == oldAscending) return;
    SectionedLayout& layout = eventView()->collectionViewLayout();
    const bool byTitle = _sortKey == QVHGroupedDataSource::titleSortKey();
    layout.bShowSection = !byTitle;
    layout.headerHeight = byTitle ? 0 : kHeaderHeight;
    // A change of order ends the latest-scan section.
    QVHSelectionDefaults::shared().setIds(QLatin1String(GroupingDefaultsKey::ScanDataObjectIds), {});
    if (const auto search = reloadServices.storedSearch ? reloadServices.storedSearch() : std::nullopt) {
        // The new key moves to the front and the rest keep their order as tie-breakers: a, b, c
        // with c chosen becomes c, a, b. All of them get the one direction.
        QStringList keys = textsDefault(D::SortInfos);
        keys.removeAll(_sortKey);
        keys.prepend(_sortKey);
        if (search->queryPredicate) {
            db::QVContentQueryPredicate predicate = *search->queryPredicate;
            std::vector<db::QVContentQueryPredicate::SortInfo> infos;
            for (const QString& k : keys)
                infos.emplace_back(k, _isAscending);
            predicate.sortInfos = std::move(infos);
            // The key order is stored below only after the search was accepted. A stored search
            // without a predicate skips this step and just stores the keys.
            if (!reloadServices.searchFiles ||
                !reloadServices.searchFiles(predicate, searchWhereType::toolbarsort))
                return;
        }
        Defaults::standard()->setValue(QLatin1String(D::SortInfos), keys);
    }
    // _bsort lets loadHandle scroll to the selection when the search result arrives. Recorded
    // index paths are positions in the old order, so they are cleared.
    _bsort = true;
    clearAllRecordIndexPath();
}

} // namespace qv::dazu
