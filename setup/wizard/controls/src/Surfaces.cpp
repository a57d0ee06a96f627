/*
 * Paints the plain surfaces of the pages: filled areas, bordered boxes and split lines. The
 * colours are asked for at each paint, so a new appearance shows with the next repaint.
 */
#include "qv/wizard/controls/Surfaces.h"

#include "qv/appkit/Appearance.h"

#include <QPainter>

namespace qv::wizard {

void QVBaseView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), fillColor(qv::appkit::isDarkModeOC()));
}

void QVBuleBorderView::paintEvent(QPaintEvent* event) {
    QVBaseView::paintEvent(event);
    QPainter p(this);
    p.setPen(QPen(borderColor(), 2));
    // A 2 wide pen reaches 1 to either side of its line, so the inset of 1 keeps the whole border
    // inside the widget.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void QVCustomView::paintEvent(QPaintEvent*) {
    const bool dark = qv::appkit::isDarkModeOC();
    QPainter p(this);
    p.fillRect(rect(), fillColor(dark));
    p.setPen(QPen(borderColor(dark), 1));
    p.drawRect(QRectF(rect()).adjusted(0.8, 0.8, -0.8, -0.8));
}

void QVSplitLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), lineColor(qv::appkit::isDarkModeOC()));
}

DashedRectangleView::DashedRectangleView(QWidget* parent) : qv::dazu::DashedRectangleView(parent) {
    inset = 20;
}

QVProfileIconImageView::QVProfileIconImageView(QWidget* parent) : qv::dazu::QVProfileIconImageView(parent) {
    imageOnlyDeviceTypes = {51};
}

} // namespace qv::wizard
