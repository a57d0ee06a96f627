#pragma once

// Drags out of the summary and thumbnail views and drops onto them. A drag starts when the pointer
// pressed on an item moves far enough with the button held; it carries the finished selected
// contents (their existing files as a URL list and the application's own record of their ids)
// and offers Copy only, so that no file manager can move managed files out of the library. A drop
// of local files, accepted only while a user folder is shown and no search runs, imports them into
// that folder; a drop from the same view, and anything during the tutorial, is refused. The
// thumbnail view's drag image is scaled to cover 80 x 80 points. GUI thread only.

#include "dazu/contentlist/QVHContentRecords.h"

#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QDrag;
class QDropEvent;

namespace qv::dazu {

class QVHSummaryAndThumbnailEventView;

// Messages of refused drops.
namespace DropText {
// A listed item is not a file of this computer.
inline constexpr char kNotLocalFiles[] = "IDS_Msg_DropNotLocalFiles";
// More files than one drop may import.
inline constexpr char kTooManyFiles[] = "IDS_Msg_DropTooManyFiles";
} // namespace DropText

class QVHCollectionDragDrop : public QObject {
    Q_OBJECT
public:
    // A drop of this many files or more is refused whole.
    static constexpr qsizetype kMaxDroppedFiles = 10000;
    // The side of the square the thumbnail drag image covers.
    static constexpr qreal kThumbnailDragImageSide = 80;

    // Watches `view`'s viewport; `dataSource` gives the grouped contents the index paths address.
    QVHCollectionDragDrop(QVHSummaryAndThumbnailEventView* view, std::function<QVHGroupedList()> dataSource);

    bool canDragItemsAt(const QList<QVHIndexPath>& indexPaths) const;
    bool writeItemsAt(const QList<QVHIndexPath>& indexPaths, QMimeData* pasteboard) const;
    // The items in sight painted as the view shows them; in the thumbnail view scaled to cover the
    // 80-point square at its own proportions.
    QPixmap draggingImageForItemsAt(const QList<QVHIndexPath>& indexPaths) const;
    static QPixmap scaledDragImage(const QPixmap& image);
    // Copy or none.
    Qt::DropAction validateDrop(const QDropEvent* event) const;
    bool acceptDrop(const QDropEvent* event);

    // Drags the selection now; what the target did (none when no drag started).
    Qt::DropAction beginDrag();
    // What a drag offers: a copy only, inside the application too.
    static constexpr Qt::DropActions kDragActions = Qt::CopyAction;
    // Runs a drag offering `actions` to its end (the platform's drag loop unless a test sets another).
    std::function<Qt::DropAction(QDrag*, Qt::DropActions actions)> execDrag;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QVHSummaryAndThumbnailEventView> view_;
    QPointer<QWidget> viewport_;
    std::function<QVHGroupedList()> dataSource_;
    std::optional<QPoint> pressPoint_;
    std::optional<QList<QVHIndexPath>> pressSelection_;
    QPointer<QMimeData> dragging_;
};

} // namespace qv::dazu
