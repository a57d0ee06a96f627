#pragma once

// The selection state of the summary and thumbnail collection views and how a selection becomes the
// window's selected contents: the records of the selected contents (ids, modification dates, process
// statuses), the saved "SelectedContens", and the notifications the metadata panel, the status bar
// and the label pane follow. The collection view owns one and hands it its selected index paths.
// Main thread only.

#include "dazu/contentlist/QVHContentRecords.h"

#include <QDateTime>
#include <QPointF>

#include <functional>
#include <optional>

namespace qv::dazu {

class QVHSelectionDefaults;

// Notification names and the count's key.
namespace SelectionNotification {
inline constexpr char MetaViewUpdate[] = "MetaViewUpdate";
inline constexpr char updateContentSelState[] = "updateContentSelState";
inline constexpr char CloseLabelTokenNotification[] = "CloseLabelTokenNotification";
// Notifications carry their object in the user info under this key.
inline constexpr char object[] = "object";
inline constexpr char selectCount[] = "selectCount";
} // namespace SelectionNotification

class QVHSelectionRecords {
public:
    explicit QVHSelectionRecords(QVHSelectionDefaults* defaults = nullptr);

    // Set by the owning controller.
    std::function<QVHGroupedList()> getCollectionViewDataSource;
    std::function<void(const QVariantList&, qint64)> updateRecentlyOpen;
    // 1 the summary view, 2 the thumbnail view, 0 until set.
    int subCollectionViewFlag = 0;
    // The collection view's selected index paths (in the order the view yields them).
    std::function<QList<QVHIndexPath>()> selectionIndexPaths;
    // Called at the end of every updateWith: the items' title fields, then the preview panel.
    std::function<void()> setTitleTextFieldState;
    std::function<void()> updateTogglePreview;

    QStringList selCommonContentsObjectIDs;
    QList<QDateTime> arrModifiedDates;
    QList<qint64> arrProcessStatuss;

    QPointF rightClickPoint;
    std::optional<QPointF> _mouseDownPoint;
    std::optional<QPointF> _mouseDownPoint_InWindow;
    bool isMouseActionEnd = true;
    std::optional<QVHIndexPath> _cmdLastIndexPath;
    bool _bIndexNeedChange = false;
    qint64 _noKeyDownLastSelIndex = -1;
    qint64 _shiftIndex = -1;
    bool bDoubleClick = false;
    bool _bNeedTobeSingle = true;
    qint64 trackingTag = 0;
    std::optional<QVHIndexPath> _keyDownIndexPath;
    QList<QVHIndexPath> _arrKeyDownIndexPaths;
    bool superKeyDownEvent = false;
    bool _shiftAndUpKeyDown = false;
    QString keyboardCharacter;
    std::optional<QVHIndexPath> _secondSelectedIndexPath;
    std::optional<QVHIndexPath> _lastThumbnailSelIndexPath;
    // Set when the add-label popover was asked for; cleared when the selected contents change.
    bool isTagViewShow = false;
    QVariantList _openAppInfos;

    // The contents behind the selected index paths in the selection's order, out-of-bounds ones left
    // out; empty without a data source or sections.
    QVariantList getSelectedFiles() const;
    // The same in index-path order (section, then item).
    QVariantList getSortedSelectedFiles() const;
    // Rebuilds the records from the selection (after a reload that restores one); posts no count.
    void prepareSelectedFiles(bool bUpdateSelObjectid);
    // The entry after every change of the selection: records, "SelectedContens" and the count.
    void seletedFilesUpdate();
    // Rebuilds the three records from `arrSelectedFiles`; with the flag stores the ids; posts
    // "MetaViewUpdate" when the ids, dates or statuses changed and "CloseLabelTokenNotification" when
    // the ids changed while the label popover is up.
    void updateWith(const QVariantList& arrSelectedFiles, bool bUpdateSelObjectid);
    // Forgets the dates and statuses so that the next update tells the metadata panel again.
    void removeSelectedFilesModifiedDatesRecords();

    static bool isIndexPathOutOfBounds(const QVHIndexPath& indexPath, const QVHGroupedList& dataSource);
    static qint64 getAllDataCount(const QVHGroupedList& dataSource);

private:
    QVariantList collect(bool sorted) const;
    QVHSelectionDefaults* defaults_;
};

} // namespace qv::dazu
