/*
 * Paints a hover button and a group header band onto a painter supplied by the caller. Pointer
 * events and redraw notices set or clear an optional highlight colour, and paint reads it without
 * changing it, so those calls must come before the drawing they affect. The header derives its
 * colours afresh from the current theme on each draw.
 */
#include "dazu/contentlist/QVHMouseOverButtonCell.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/ThemeColors.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace qv::dazu {

void QVHMouseOverButtonCell::mouseEntered() {
    if (!enabled) return;
    highlight = QVHCommon::isDarkMode() ? DarkModeBtnFocusColor() : ItemBtnFocusColor();
}

// A disabled button ignores this, so a highlight it already had stays.
void QVHMouseOverButtonCell::mouseExited() {
    if (!enabled) return;
    highlight.reset();
}

void QVHMouseOverButtonCell::updateTrackingAreas(bool inWindow, bool pointerInside) {
    if (inWindow && !pointerInside) mouseExited();
}

// Matches the highlight to the pointer before drawing. Outside a window it is cleared even for a
// disabled button; with a child window open, a pointer inside leaves it as it was.
void QVHMouseOverButtonCell::viewWillDraw(bool inWindow, bool pointerInside, bool windowHasChildWindow) {
    if (!inWindow) {
        highlight.reset();
        return;
    }
    if (pointerInside) {
        if (!windowHasChildWindow) mouseEntered();
    } else {
        mouseExited();
    }
}

void QVHMouseOverButtonCell::paint(QPainter& painter, const QPointF& itemOrigin) const {
    if (hidden) return;
    const QRectF r = frame.translated(itemOrigin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (highlight) {
        QPainterPath path;
        path.addRoundedRect(r, 3, 3);
        painter.fillPath(path, *highlight);
    }
    if (!image.isNull()) {
        // A 40x20 image in a 20x20 frame becomes 20x10 and is centred.
        const QSizeF size = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        // Set after the highlight is filled, so only the image is dimmed.
        painter.setOpacity(enabled ? 1.0 : 0.5);
        painter.drawImage(QRectF(r.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
    }
    painter.restore();
}

QVHFileListGroupHeaderView::Colors QVHFileListGroupHeaderView::colors(bool dark) {
    if (dark) return {DarkModeSectiontxtColor(), DarkModeSectionBgColor()};
    return {QColor(106, 106, 106), QColor(225, 225, 225)};
}

void QVHFileListGroupHeaderView::draw(QPainter& painter, const QRectF& bounds, bool rightToLeft) const {
    const Colors c = colors(QVHCommon::isDarkMode());
    painter.save();
    painter.fillRect(bounds, c.band);
    QFont font = QApplication::font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(c.text);
    const QRectF text = bounds.adjusted(10, 0, -10, 0);
    // The metrics follow the font set above; a band 200 wide leaves 180 for the title.
    const QString shown = painter.fontMetrics().elidedText(sectionTitle, Qt::ElideRight, int(text.width()));
    painter.drawText(text, Qt::AlignVCenter | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft), shown);
    painter.restore();
}

} // namespace qv::dazu
