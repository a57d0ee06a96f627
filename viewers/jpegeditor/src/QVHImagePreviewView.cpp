/*
 * Shows one image centred in a scroll area at one of nine zoom steps and lets the user drag it.
 * initImage fills a table of rates around the step that fits the image, and updateViewFrame turns
 * the current rate into the view's size and scroll bar policies. Painting, coordinate conversion
 * and scrolling read the same table and index. The scroll area and the image must be set before
 * initImage, and updateViewFrame has to follow it.
 */
#include "JpegEditor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace qv::jpegeditor {

QVHImagePreviewView::QVHImagePreviewView(QWidget* parent) : QWidget(parent) {}

namespace {

struct ContentSizes {
    double cw0, ch0; // without scrollers
    double cw1, ch1; // with both scrollers
};

// Uses the bars' size hints instead of the current viewport, so the result does not depend on
// which bars are showing. A frameless area 800 wide with a bar 15 wide gives 800 and 785.
ContentSizes contentSizes(const QScrollArea* scrollView) {
    const int frame = 2 * scrollView->frameWidth();
    const double cw0 = scrollView->width() - frame;
    const double ch0 = scrollView->height() - frame;
    const int vertical = scrollView->verticalScrollBar()->sizeHint().width();
    const int horizontal = scrollView->horizontalScrollBar()->sizeHint().height();
    return {cw0, ch0, cw0 - vertical, ch0 - horizontal};
}

} // namespace

void QVHImagePreviewView::initImage() {
    if (image_.isNull() || !scrollView_) return;
    currentRateIndex_ = 5;
    const ContentSizes sizes = contentSizes(scrollView_);
    // Fits the image into the space that remains with both bars. For 1600 by 900 in 785 by 585 the
    // ratios are about 2.04 and 1.54; the larger decides, giving a rate of about 0.49. Small
    // images are enlarged the same way.
    const double fit = 1.0 / std::max(image_.width() / sizes.cw1, image_.height() / sizes.ch1);
    zoomRate_[5] = fit;
    // Each step is derived from its neighbour nearer to 5, so step 5 must be set first.
    for (int i = 6; i <= 9; ++i)
        zoomRate_[size_t(i)] = zoomRate_[size_t(i - 1)] * zoomInRate;
    for (int i = 4; i >= 1; --i)
        zoomRate_[size_t(i)] = zoomRate_[size_t(i + 1)] * zoomOutRate;
}

void QVHImagePreviewView::updateViewFrame() {
    if (!scrollView_) return;
    const double rate = zoomRate_[size_t(currentRateIndex_)];
    const ContentSizes s = contentSizes(scrollView_);
    const double iw = image_.isNull() ? 0 : image_.width() * rate;
    const double ih = image_.isNull() ? 0 : image_.height() * rate;
    // One bar takes room from the other axis and can make the second bar necessary. With 800 by
    // 600 and bars of 15, an image of 790 by 700 needs the vertical bar, which leaves 785, so it
    // needs the horizontal one too.
    const bool horizontal = iw > s.cw0 || (iw > s.cw1 && ih > s.ch0);
    const bool vertical = ih > s.ch0 || (ih > s.ch1 && iw > s.cw0);
    // On an axis without its own bar the view fills the visible space, less the other bar if that
    // one shows, and the image is centred in it.
    const double width = horizontal ? iw : (ih > s.ch0 ? s.cw1 : s.cw0);
    const double height = vertical ? ih : (iw > s.cw0 ? s.ch1 : s.ch0);
    scrollView_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scrollView_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scrollView_->viewport()->setCursor(horizontal || vertical ? Qt::OpenHandCursor : Qt::ArrowCursor);
    resize(int(std::ceil(width)), int(std::ceil(height)));
    update();
}

// Takes a box measured from the image's centre in zoomed units and returns it in image pixels from
// the top left. At rate 0.5 and an image width of 1600, x = -100 becomes (-100 + 400) / 0.5 = 600.
QRectF QVHImagePreviewView::convertBoxRect(const QRectF& boxRect) const {
    const double r = zoomRate_[size_t(currentRateIndex_)];
    return {(boxRect.x() + image_.width() * r / 2) / r, (boxRect.y() + image_.height() * r / 2) / r,
            boxRect.width() / r, boxRect.height() / r};
}

QPointF QVHImagePreviewView::visibleCenterPoint() const {
    if (!scrollView_) return {};
    const QRect visible =
        QRect(QPoint(scrollView_->horizontalScrollBar()->value(), scrollView_->verticalScrollBar()->value()),
              scrollView_->viewport()->size())
            .intersected(rect());
    // The centre of the visible part, in coordinates with the origin at this view's centre.
    const QPointF centre = QRectF(visible).center() - QPointF(width() / 2.0, height() / 2.0);
    return convertBoxRect(QRectF(centre, QSizeF())).topLeft();
}

// The centre is read before the step changes, because the conversion needs the old rate. The view
// is resized before scrolling, because the bars' ranges depend on its size. The caller keeps the
// step within 1 to 9.
void QVHImagePreviewView::zoomInImage() {
    const QPointF centre = visibleCenterPoint();
    ++currentRateIndex_;
    updateViewFrame();
    scrollToCenterPoint(centre);
}

void QVHImagePreviewView::zoomOutImage() {
    const QPointF centre = visibleCenterPoint();
    --currentRateIndex_;
    updateViewFrame();
    scrollToCenterPoint(centre);
}

bool QVHImagePreviewView::hasShownScroller() const {
    return scrollView_ && (scrollView_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
                           scrollView_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn);
}

void QVHImagePreviewView::scrollToCenterPoint(const QPointF& centerPoint) {
    if (!hasShownScroller()) return;
    const double rate = zoomRate_[size_t(currentRateIndex_)];
    const QSize content = scrollView_->viewport()->size();
    const double W = image_.width() * rate, H = image_.height() * rate;
    // The image is centred in this view; the view may be wider than the image on one axis.
    const double offsetX = (width() - W) / 2, offsetY = (height() - H) / 2;
    // Turns the image point into a scroll position that puts it in the middle: point 600 at rate
    // 0.5 in a viewport 400 wide gives 300 - 200 = 100.
    double x = centerPoint.x() * rate - content.width() / 2.0;
    double y = centerPoint.y() * rate - content.height() / 2.0;
    // The far edge is limited first and zero last, so an image narrower than the viewport ends at
    // 0 and not at a negative position.
    if (x + content.width() > W) x = W - content.width();
    if (x < 0) x = 0;
    if (y + content.height() > H) y = H - content.height();
    if (y < 0) y = 0;
    scrollView_->horizontalScrollBar()->setValue(int(std::lround(x + std::max(0.0, offsetX))));
    scrollView_->verticalScrollBar()->setValue(int(std::lround(y + std::max(0.0, offsetY))));
}

void QVHImagePreviewView::paintEvent(QPaintEvent* event) {
    if (image_.isNull()) return QWidget::paintEvent(event);
    const double rate = zoomRate_[size_t(currentRateIndex_)];
    const QSizeF size(image_.width() * rate, image_.height() * rate);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), image_);
}

void QVHImagePreviewView::mousePressEvent(QMouseEvent* event) {
    if (!scrollView_ || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    // Global coordinates are used because the view itself moves under the pointer while it
    // scrolls.
    dragStart_ = event->globalPosition().toPoint();
    scrollStart_ = {scrollView_->horizontalScrollBar()->value(), scrollView_->verticalScrollBar()->value()};
}

void QVHImagePreviewView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !scrollView_) return QWidget::mouseMoveEvent(event);
    // Only while a scroller is shown does the drag move the picture.
    if (!hasShownScroller()) return;
    // Measured from the press and not from the last move, so no error adds up. Moving 30 to the
    // right lowers the scroll value by 30, and the picture follows the hand.
    const QPoint delta = dragStart_ - event->globalPosition().toPoint();
    scrollView_->horizontalScrollBar()->setValue(scrollStart_.x() + delta.x());
    scrollView_->verticalScrollBar()->setValue(scrollStart_.y() + delta.y());
}

void QVHImagePreviewView::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing any button ends the drag.
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace qv::jpegeditor
