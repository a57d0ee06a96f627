#pragma once
// Drags out of a content list and drops onto one. A drag offers Copy only (a move would let a file
// manager take managed files out of the library); a drop whose source is the same view is refused.
// Main thread only.

#include <QVariantList>

#include <Qt>

class QDrag;
class QDropEvent;
class QMimeData;
class QObject;
class QWidget;

namespace qv::dazu {

// The drag of the contents from `source`, ready to run (its data written as the content lists
// write drags).
QDrag* makeContentDrag(QWidget* source, const QVariantList& records);
// Runs the drag of the contents from `source`; what the target did.
Qt::DropAction startContentDrag(QWidget* source, const QVariantList& records);
// Whether data dragged from `source` may be dropped onto `view`: never the view's own drag, only
// while a drop may be taken, and only files that may be imported.
bool contentListTakesDrop(const QMimeData* data, const QObject* source, const QObject* view);
// The same for a drag event over `view` (its move events); the event's action is set.
bool validateContentListDrop(QDropEvent* event, QWidget* view);
// Takes a drop onto `view`: files are imported into the folder shown, nothing else is taken.
bool acceptContentListDrop(QDropEvent* event, QWidget* view);

} // namespace qv::dazu
