/*
 * Setters store a number and schedule a repaint; painting turns the numbers into a width through
 * fillWidth and lays colour over colour instead of keeping any drawn state.
 */
#include "QVHProgressIndicator.h"

#include "qv/appkit/Appearance.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>

namespace qv::quickmenu {

namespace {

const QColor kFill(115, 187, 217);

bool rightToLeft(const QWidget* w) {
    return w->layoutDirection() == Qt::RightToLeft;
}

} // namespace

QVHProgressIndicator::QVHProgressIndicator(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QVHProgressIndicator::setMaxValue(double max) {
    max_ = max;
    update();
}

void QVHProgressIndicator::setDoubleValue(double value) {
    value_ = value;
    update();
}

int QVHProgressIndicator::fillWidth(double value, double max, double innerWidth) {
    // The tests are negated so that a NaN argument, which fails any comparison, also gives 0 and
    // does not reach the int conversion.
    if (!(max > 0) || !(value > 0) || !(innerWidth > 0)) return 0;
    // Half of the maximum on an inner width of 195 gives 97.5 and so 97; a value above the maximum
    // is capped at the full width.
    return int(std::floor(std::min(value / max, 1.0) * innerWidth));
}

void QVHProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The half points put the one-point frame line on whole pixels.
    const QRectF r = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    const bool rtl = rightToLeft(this);
    if (rtl) p.fillRect(r, kFill);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    const QColor part = rtl ? (qv::appkit::isDarkModeOC() ? QColor(50, 52, 54) : QColor(Qt::white)) : kFill;
    p.setClipRect(r);
    // In a right-to-left interface the whole bar starts coloured and the value's part from the left
    // edge is painted over, so the coloured part shrinks towards the right.
    const int w = fillWidth(value_, max_, r.width());
    p.fillRect(QRectF(r.x(), r.y(), w, r.height()), part);
}

void MultiColorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), qv::appkit::isDarkModeOC() ? QColor(31, 32, 35) : QColor(248, 248, 248));
}

} // namespace qv::quickmenu
