/*
 * Paints an icon over an optional disc and ring, a label that shortens text too long for it, and a
 * dashed outline. The icon view and the label pass mouse presses through one shared function,
 * which opens the parent item's menu on a control-click and otherwise leaves the press to the base
 * class.
 */
#include "dazu/common/UI/QVProfileIconImageView.h"

#include "dazu/common/UI/QVCollectionItemBaseView.h"
#include "qv/appkit/Appearance.h"

#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace qv::dazu {

// Returns true for every left press with Control, even when no menu opens, so the caller must not
// pass the event on. On macOS Qt by default reports the Command key as ControlModifier.
bool forwardControlClick(QWidget* view, QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !(event->modifiers() & Qt::ControlModifier)) return false;
    event->accept();
    // Looks at the direct parent alone: a view nested one level deeper gets no menu.
    if (auto* item = qobject_cast<QVCollectionItemBaseView*>(view->parentWidget()))
        if (QMenu* menu = item->menuForEvent()) menu->popup(event->globalPosition().toPoint());
    return true;
}

// ---- QVProfileIconImageView ---------------------------------------------------------------

QVProfileIconImageView::QVProfileIconImageView(QWidget* parent) : QWidget(parent) {}

void QVProfileIconImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

// Moved in by half the line width so the stroke stays inside the view. At 47 wide with a line of
// 2, the path runs from 1 to 46 and the ink from 0 to 47.
QRectF QVProfileIconImageView::ringRect() const {
    const qreal half = circleLineWidth / 2;
    return QRectF(rect()).adjusted(half, half, -half, -half);
}

void QVProfileIconImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (drawsDisc()) {
        if (backColor) {
            p.setPen(Qt::NoPen);
            p.setBrush(*backColor);
            p.drawEllipse(discRect());
        }
        if (circleColor && circleLineWidth > 0) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(*circleColor, circleLineWidth));
            p.drawEllipse(ringRect());
        }
    }
    if (image_.isNull() || width() <= 0 || height() <= 0) return;
    // Scaled down to fit, never up, and centred.
    QSizeF size = image_.deviceIndependentSize();
    // In a 45 by 45 view, a 90 by 60 image at pixel ratio 1 becomes 45 by 30 and is drawn at y
    // 7.5. A smaller image keeps its size.
    if (size.width() > width() || size.height() > height())
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    p.drawImage(
        QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()),
        image_);
}

void QVProfileIconImageView::mousePressEvent(QMouseEvent* event) {
    if (!forwardControlClick(this, event)) QWidget::mousePressEvent(event);
}

// ---- QVProfileTextField -------------------------------------------------------------------

QVProfileTextField::QVProfileTextField(QWidget* parent) : QLabel(parent) {}

void QVProfileTextField::mousePressEvent(QMouseEvent* event) {
    if (!forwardControlClick(this, event)) QLabel::mousePressEvent(event);
}

void QVProfileTextField::paintEvent(QPaintEvent* event) {
    const QRect room = contentsRect();
    const QFontMetrics metrics = fontMetrics();
    // Wrapped, rich or fitting text is left to QLabel, as cutting it to one line would lose its
    // layout.
    if (wordWrap() || textFormat() == Qt::RichText || metrics.horizontalAdvance(text()) <= room.width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(room, int(alignment()) | Qt::TextSingleLine,
                     metrics.elidedText(text(), Qt::ElideRight, room.width()));
}

// ---- DashedRectangleView ------------------------------------------------------------------

DashedRectangleView::DashedRectangleView(QWidget* parent) : QWidget(parent) {}

QColor DashedRectangleView::strokeColor() {
    return qv::appkit::isDarkModeOC() ? QColor(72, 73, 75) : QColor(210, 210, 210);
}

void DashedRectangleView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QPen pen(strokeColor(), 2);
    pen.setDashPattern({3, 1.5}); // 6 on, 3 off, in units of the line width
    // Qt's default square cap would lengthen each dash by half the line width at both ends and
    // shrink the gap from 3 to 1.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    const QRectF outline(inset, inset, width() - 2 * inset, height() - 2 * inset);
    if (outline.width() <= 0 || outline.height() <= 0) return;
    p.drawRect(outline);
}

} // namespace qv::dazu
