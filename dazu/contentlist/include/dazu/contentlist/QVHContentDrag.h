#pragma once
// Drags out of a content list and drops onto one. A drag offers Copy only (a move would let a file
// manager take managed files out of the library); a drop whose source is the same view is refused.
// Main thread only.

#include <QVariantList>

#include <Qt>

class QDrag;
class QDropEvent;
class QWidget;

namespace qv::dazu {

// The drag of the contents from `source`, ready to run (its data written as the content lists
// write drags).
QDrag* makeContentDrag(QWidget* source, const QVariantList& records);
// Runs the drag of the contents from `source`; what the target did.
Qt::DropAction startContentDrag(QWidget* source, const QVariantList& records);
// Whether a drag over `view` may be dropped there (its move events); the event's action is set.
bool validateContentListDrop(QDropEvent* event, QWidget* view);
// Takes a drop onto `view`: files are imported into the folder shown, nothing else is taken.
bool acceptContentListDrop(QDropEvent* event, QWidget* view);

} // namespace qv::dazu
