/*
 * Lays covers over widgets: a mask with an icon and a text, and a plain cover that locks a window.
 * The mask measures its text, joins it with the icon into one cell, places that cell in the view
 * and passes the rectangles through flipY when painting. Both covers watch their parent's resize
 * events through an event filter. The lock keeps no flag of its own: a window is locked while it
 * has a LockCover child, and disableAction and enableAction add or remove that child on the GUI
 * thread.
 */
#include "dazu/common/Helpers/QVHMaskView.h"

#include "../src/InputShield.h"
#include "dazu/common/QVCoverView.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/MainWindowServices.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include <cmath>

namespace qv::dazu {

namespace {

// Used for measuring as well as for drawing; if the two differed, the text could wrap differently
// from the room worked out for it.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

QFont defaultMaskFont() {
    QFont font = QApplication::font();
    font.setPixelSize(17);
    return font;
}

} // namespace

QVHMaskView::QVHMaskView(const QRect& frame, QWidget* parent)
    : QVInputCover(frame, parent), bgColor(Qt::transparent), textFont(defaultMaskFont()) {
    // Needed besides the handling in event(), because events sent while the base class is being
    // built cannot reach this class's override.
    if (parent) parent->installEventFilter(this);
}

QVHMaskView* QVHMaskView::maskView(const QRect& frame, std::optional<QColor> bgColor,
                                   std::optional<QColor> textColor, std::optional<QFont> textFont,
                                   std::optional<QString> text, std::optional<QImage> icon,
                                   std::optional<QSizeF> iconSize, std::optional<qreal> spacing) {
    // Made without a parent, so it belongs to the caller until it is put on a view; the
    // ParentChange event then starts the watching of that view. Arguments without a value leave
    // the member as the constructor set it.
    auto* mask = new QVHMaskView(frame);
    mask->autoresizes = true;
    if (bgColor) mask->bgColor = *bgColor;
    if (textColor) mask->textColor = *textColor;
    if (textFont) mask->textFont = *textFont;
    if (text) mask->text = *text;
    if (icon) mask->icon = *icon;
    if (iconSize) mask->iconSize = *iconSize;
    if (spacing) mask->spacing = *spacing;
    return mask;
}

QColor QVHMaskView::effectiveTextColor() const {
    // An invalid colour stands for none chosen, and the text then follows the widget's palette.
    return textColor.isValid() ? textColor : palette().color(QPalette::Text);
}

QSizeF QVHMaskView::textSize() const {
    if (!text) return QSizeF(0, 0);
    const QFontMetricsF metrics(textFont);
    // The text wraps at the present width of the mask, so the result changes when the mask is
    // resized and has to be worked out anew for each layout.
    return metrics.boundingRect(QRectF(0, 0, width(), height()), kTextFlags, *text).size();
}

QSizeF QVHMaskView::cellSize() const {
    const qreal iconW = icon ? iconSize.width() : 0;
    const qreal iconH = icon ? iconSize.height() : 0;
    const qreal gap = icon ? spacing : 0;
    const QSizeF t = textSize();
    // Icon and text stand side by side: an icon of 24 by 24, a spacing of 8 and a text of 100 by
    // 20 make a cell of 132 by 24. Without an icon its spacing is dropped too.
    return {gap + iconW + t.width(), std::max(iconH, t.height())};
}

std::optional<QRectF> QVHMaskView::textRectIn(const QRectF& cell) const {
    if (!text) return std::nullopt;
    const QSizeF t = textSize();
    const qreal x = icon ? cell.x() + iconSize.width() + spacing : cell.x();
    const qreal y = cell.y() + cell.height() / 2 - t.height() / 2;
    // Rounded down to whole pixels so that the text starts on a pixel edge.
    return QRectF(std::floor(x), std::floor(y), t.width(), t.height());
}

QVHMaskView::Layout QVHMaskView::layout() const {
    Layout out;
    const QSizeF cell = cellSize();
    // Neither icon nor text takes up room, so no rectangles are set and paintEvent draws just the
    // background.
    if (cell.width() == 0 && cell.height() == 0) return out;
    const qreal w = width();
    const qreal h = height();
    const qreal y = std::floor(h / 2 - cell.height() / 2);
    // Stays 0 unless the alignment is center or right. Centred in a view of 300 by 100, a cell of
    // 132 by 24 lands at x 84 and y 38; with a 24 pixel icon and a spacing of 8, a text 20 high
    // then starts at x 116 and y 40.
    qreal x = 0;
    if (textAlignment == MaskViewTextAlignment::center)
        x = std::floor(w / 2 - cell.width() / 2);
    else if (textAlignment == MaskViewTextAlignment::right)
        x = std::floor(w - cell.width());
    out.cell = QRectF(x, y, cell.width(), cell.height());
    if (icon)
        out.icon = QRectF(x, std::floor(y + cell.height() / 2 - iconSize.height() / 2), iconSize.width(),
                          iconSize.height());
    out.text = textRectIn(out.cell);
    return out;
}

void QVHMaskView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), bgColor);
    const Layout l = layout();
    const qreal h = height();
    // A null image draws nothing, yet its iconSize still counts in the layout and shifts the text.
    if (l.icon && icon && !icon->isNull()) p.drawImage(flipY(*l.icon, h), *icon);
    if (l.text && text) {
        p.setFont(textFont);
        p.setPen(effectiveTextColor());
        p.drawText(flipY(*l.text, h), kTextFlags, *text);
    }
}

bool QVHMaskView::event(QEvent* event) {
    // The size follows the view the mask lies on.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    // ParentAboutToChange arrives while the old parent is still set and ParentChange once the new
    // one is, so the filter moves from one view to the other.
    if (event->type() == QEvent::ParentChange && parentWidget()) parentWidget()->installEventFilter(this);
    return QVInputCover::event(event);
}

bool QVHMaskView::eventFilter(QObject* watched, QEvent* event) {
    if (autoresizes && watched == parentWidget() && event->type() == QEvent::Resize) {
        const auto* change = static_cast<QResizeEvent*>(event);
        // Adds the parent's change instead of copying its size, so a mask smaller than its view
        // keeps its margin: when the view grows from 300 to 350 wide, a mask of 100 becomes 150.
        // Without a valid old size there is no difference to add.
        if (change->oldSize().isValid()) resize(size() + change->size() - change->oldSize());
    }
    return false;
}

QVHMaskView* qvhMaskView(const QWidget* view) {
    if (!view) return nullptr;
    for (QObject* child : view->children())
        if (auto* mask = qobject_cast<QVHMaskView*>(child)) return mask;
    return nullptr;
}

void enableView(QWidget* view) {
    if (!view) return;
    for (QVHMaskView* mask : view->findChildren<QVHMaskView*>(QString(), Qt::FindDirectChildrenOnly)) {
        mask->hide();
        // Detached at once, so qvhMaskView no longer finds it, while the deletion waits for the
        // event loop; a mask may thus be removed from within one of its own event handlers. The
        // loop runs over a list already collected, so detaching does not disturb it.
        mask->setParent(nullptr);
        mask->deleteLater();
    }
    view->update();
}

// ---- the action lock -----------------------------------------------------------------------------

namespace {

// The main window's cover: all of the window, following its size.
class LockCover : public QVCoverView {
public:
    explicit LockCover(QWidget* window) : QVCoverView(window->rect(), window) {
        // lockCoverOf finds the cover by this name. The class has no Q_OBJECT, so the type alone
        // would match other covers derived from QVCoverView as well.
        setObjectName(QStringLiteral("qvActionLockCover"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
};

LockCover* lockCoverOf(const QWidget* window) {
    return window ? window->findChild<LockCover*>(QStringLiteral("qvActionLockCover"),
                                                  Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace

void QVUtility::runInMainThread(std::function<void()> task) {
    detail::runOnGuiThread(std::move(task));
}

std::function<QWidget*()>& QVUtility::lockedWindowProvider() {
    // Returned by reference so that the window to lock can be replaced; the change holds for later
    // calls of disableAction and enableAction.
    static std::function<QWidget*()> provider = [] { return qobject_cast<QWidget*>(contentMainWindow()); };
    return provider;
}

void QVUtility::setEnable(QWidget* window, bool bEnable) {
    // A null or hidden window is left as it is, whichever way the call goes.
    if (!window || !window->isVisible()) return;
    LockCover* cover = lockCoverOf(window);
    if (bEnable) {
        // Deleted at once rather than later, so isLocked is false on return. Locks are not
        // counted: a second disable adds no cover, and one enable undoes them both.
        delete cover;
    } else if (!cover) {
        (new LockCover(window))->show();
    }
}

bool QVUtility::isLocked(const QWidget* window) {
    return lockCoverOf(window) != nullptr;
}

void QVUtility::disableAction() {
    runInMainThread([] {
        // The provider is asked inside the task, so the window is the one current when the GUI
        // thread runs it. With no provider or no window, nothing is locked.
        const auto& provider = lockedWindowProvider();
        setEnable(provider ? provider() : nullptr, false);
    });
}

void QVUtility::enableAction() {
    runInMainThread([] {
        const auto& provider = lockedWindowProvider();
        setEnable(provider ? provider() : nullptr, true);
    });
}

} // namespace qv::dazu
