/*
 * Helpers for right-to-left layout and for finding the next widget in the tab order. A dynamic
 * property on the widget marks it as mirrored, and mirror skips widgets marked so.
 */
#include "dazu/common/UI/QVCustomUI.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"

#include <QVariant>
#include <QWidget>

namespace qv::dazu {

namespace {
constexpr char kMirroredKey[] = "qvIsMirrored";
}

bool isArabic() {
    return qv::appkit::isArabicOC();
}

bool isMirrored(const QWidget* view) {
    if (!view) return false;
    const QVariant value = view->property(kMirroredKey);
    // The type check keeps values such as a non-empty string from counting as true.
    return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
}

void setIsMirrored(QWidget* view, bool mirrored) {
    if (view) view->setProperty(kMirroredKey, mirrored);
}

void mirror(QWidget* view, const QWidget* container) {
    if (!view || isMirrored(view)) return;
    if (!container) {
        QV_LOG_ERROR("view is nil.");
        return;
    }
    // In a container 200 wide, a view at x 10 with width 50 moves to 140. A second call would move
    // it back to 10.
    const QRect frame = view->geometry();
    view->move(container->width() - frame.x() - frame.width(), frame.y());
}

QWidget* keyViewFrom(const QWidget* start, bool forward,
                     const std::function<bool(const QWidget*)>& excluded) {
    if (!start) return nullptr;
    const QWidget* window = start->window();
    // The focus chain is a ring, so coming back to the start means that no widget fits.
    for (QWidget* w = forward ? start->nextInFocusChain() : start->previousInFocusChain(); w && w != start;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !w->isEnabled() || !w->isVisibleTo(window))
            continue;
        if (w->focusProxy() || (excluded && excluded(w))) continue;
        return w;
    }
    return nullptr;
}

} // namespace qv::dazu
