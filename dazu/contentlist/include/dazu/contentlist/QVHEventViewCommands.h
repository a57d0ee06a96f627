#pragma once

// The commands of the summary and thumbnail collection view itself: opening the selection, the
// trash's delete and put back, the add-tag popover and keeping it on its item, the document-type
// change, copying, deleting raw data, and the preview panel (the Space toggle, the selection sent
// to the panel with the rectangle it zooms from) with the type button hidden when the pointer has
// left its item. One lives as a child of each collection view (of()). GUI thread only.

#include "dazu/contentlist/QVHContentRecords.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

class QInputEvent;
class QKeyEvent;
class QWidget;

namespace qv::dazu {

class QVHSummaryAndThumbnailEventView;

class QVHEventViewCommands : public QObject {
    Q_OBJECT
public:
    // Made as a child of `view`; the view's selection records send the preview its selection.
    explicit QVHEventViewCommands(QVHSummaryAndThumbnailEventView* view);
    // The commands of a collection view; null when it has none.
    static QVHEventViewCommands* of(const QWidget* view);

    // ---- commands ----
    void openFiles();
    void deleteFiles();
    void backFiles();
    void addTag();
    void typeChange(int type);
    void writeFilesToPasteboard();
    void rawDataDelete();

    // ---- add-tag popover ----
    // After the current event, moves the popover to its item if it is still open.
    void moveLabel();
    void moveLabelToken();

    // ---- preview panel ----
    // Space with none of Control, Meta, the keypad and group switch held.
    static bool isEventToTogglePreviewPanel(const QKeyEvent* event);
    void openTogglePreview();
    void updateTogglePreview();
    // In screen coordinates; the zero rectangle when there is none.
    QRectF getTogglePreviewRect() const;
    // Hides the type button of the item unless the event's position lies inside it.
    void hideTypeChangeBtn(const QVHIndexPath& indexPath, const QInputEvent* event);

    // The window's content view the popover is placed in; null while the view is in no window.
    static QWidget* contentViewOf(const QWidget* view);

private:
    bool hasData() const;
    QPointer<QVHSummaryAndThumbnailEventView> view_;
};

} // namespace qv::dazu
