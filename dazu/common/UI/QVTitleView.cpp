/*
 * Paints two decorations: a plain horizontal line, and a title followed by a thin rule that fills
 * the rest of the width. Setters store a value and request a repaint; title size and rule position
 * are worked out anew at each paint, so no cached geometry can go stale.
 */
#include "dazu/common/UI/QVTitleView.h"

#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVVCenterTextfieldCell.h"

#include <QPainter>

namespace qv::dazu {

namespace {
// The platform's grey blended 30 % toward the highlight.
QColor lineGrey() {
    return highlighted(grey(128), 0.3);
}
} // namespace

QVNormalLine::QVNormalLine(QWidget* parent) : QWidget(parent), targetColor(lineGrey()) {}

void QVNormalLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const qreal y = height() * 0.5;
    p.setPen(QPen(targetColor, 1));
    p.drawLine(QLineF(0, y, width(), y));
}

QVTitleView::QVTitleView(QWidget* parent) : QWidget(parent), lineColor_(lineGrey()) {
    // Copied once, so later changes to the widget's own font do not reach the title; use
    // setTitleFont.
    font_ = QWidget::font();
    font_.setBold(true);
    font_.setPixelSize(14);
}

void QVTitleView::setMargin(qreal margin) {
    margin_ = margin;
    update();
}
void QVTitleView::setTitleFont(const QFont& font) {
    font_ = font;
    update();
}
void QVTitleView::setLineColor(const QColor& c) {
    lineColor_ = c;
    update();
}
void QVTitleView::setBackgroundColor(const QColor& c) {
    backgroundColor_ = c;
    update();
}
void QVTitleView::setTitle(const QString& title) {
    title_ = title;
    update();
}

// An empty title has zero size, so the rule then starts at margin_.
QRectF QVTitleView::titleRect() const {
    // Measured as a label of the title sized to fit.
    QSizeF size(0, 0);
    if (!title_.isEmpty()) {
        QVLabel measure(title_);
        measure.setWordWrap(false);
        measure.setFont(font_);
        size = measure.sizeHint();
    }
    return QRectF(0, (height() - size.height()) * 0.5, size.width(), size.height());
}

QLineF QVTitleView::ruleLine() const {
    const qreal y = height() * 0.5;
    // With a title 50 wide, a margin of 5 and a widget of 200 by 20, the rule runs from (55, 10)
    // to (200, 10).
    return QLineF(titleRect().width() + margin_, y, width(), y);
}

void QVTitleView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), backgroundColor_);
    const QRectF title = titleRect();
    if (!title_.isEmpty()) {
        p.setFont(font_);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, title_);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(lineColor_, 0.5));
    p.drawLine(ruleLine());
}

} // namespace qv::dazu
