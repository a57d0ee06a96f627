#pragma once

// Right-to-left helpers for absolutely placed controls. Layouts mirror themselves in a
// right-to-left interface; a control placed with setGeometry does not, so windows that place their
// controls by hand move each one once with mirror() and mark it with setIsMirrored(), so that a
// later layout pass leaves it where it is.

#include <functional>

class QWidget;

namespace qv::dazu {

// The user interface runs in Arabic (read anew at each call).
bool isArabic();

// The mirrored mark of a widget; false when it was never set or holds something else.
bool isMirrored(const QWidget* view);
void setIsMirrored(QWidget* view, bool mirrored);

// Moves `view` to its mirrored horizontal place inside `container` (as a rule its parent): x becomes
// the container's width less x less the view's width, y stays. Does nothing when the view is
// already marked mirrored; logs and leaves the frame when there is no container. Does not set the
// mark.
void mirror(QWidget* view, const QWidget* container);

// The next widget after (or, backwards, before) `start` in its window's Tab chain that takes Tab
// focus, is shown and enabled, and is not `excluded`; null when there is none.
QWidget* keyViewFrom(const QWidget* start, bool forward, const std::function<bool(const QWidget*)>& excluded);

} // namespace qv::dazu
