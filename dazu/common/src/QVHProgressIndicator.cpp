/*
 * Paints a rounded progress bar from a value and its maximum. The setters store a number and ask
 * for a repaint, and paintEvent() fills the frame's width by the share of the two. In Arabic the
 * coloured part stands on the right, and the caller has to pass what remains, not what is done.
 */
#include "dazu/common/QVHProgressIndicator.h"

#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/common/UI/QVButtons.h"

#include "qv/appkit/Appearance.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace qv::dazu {

namespace {
// The half pixel puts the one-pixel border on pixel centres, so that it stays sharp.
constexpr qreal kFrameInset = 2.5;
constexpr qreal kFrameRadius = 3;
} // namespace

QVHProgressIndicator::QVHProgressIndicator(QWidget* parent) : QWidget(parent) {
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QVHProgressIndicator::setMaxValue(double value) {
    if (maxValue_ == value) return;
    maxValue_ = value;
    update();
}

void QVHProgressIndicator::setDoubleValue(double value) {
    if (doubleValue_ == value) return;
    doubleValue_ = value;
    update();
}

QColor QVHProgressIndicator::barColor() {
    return {0, 153, 204};
}

QColor QVHProgressIndicator::backgroundColor() {
    return qv::appkit::isDarkModeOC() ? DarkModeSubBgColor() : QColor(Qt::white);
}

double QVHProgressIndicator::share() const {
    // A maximum of 0 or less gives an empty share instead of a division by zero.
    if (maxValue_ <= 0) return 0;
    return std::clamp(doubleValue_ / maxValue_, 0.0, 1.0);
}

void QVHProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
    if (frame.width() <= 0 || frame.height() <= 0) return;
    QPainterPath body;
    body.addRoundedRect(frame, kFrameRadius, kFrameRadius);
    p.fillPath(body, backgroundColor());
    p.save();
    p.setClipPath(body);
    QRectF valueRect = frame;
    valueRect.setWidth(frame.width() * share());
    if (qv::appkit::isArabicOC()) {
        p.fillRect(frame, barColor());
        // With 7 of 10 remaining, the background covers the left 70% and the bar's colour stays on
        // the right 30%.
        p.fillRect(valueRect, backgroundColor());
    } else {
        p.fillRect(valueRect, barColor());
    }
    // The clip has to go before the border is drawn, or it would cut off the line's outer half.
    p.restore();
    p.setPen(QPen(grey(qv::appkit::isDarkModeOC() ? 110 : 191), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
}

} // namespace qv::dazu
