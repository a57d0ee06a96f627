/*
 * Shows a page picture in a scroll area and lets the user drag a box over it to pick a part for
 * recognition. A new picture or fit mode first sizes the view within the scroll area, then places
 * the picture inside the view, and painting and mouse handling work from that placement. Press,
 * move and release build the box, and the delegate supplies the menu for it; the flags isReset_
 * and isHaveRedBox_ decide whether it is painted. All mouse positions and the box are in view
 * coordinates, which include the scrolled part, and draggingRect() turns them into page pixels.
 */
#include "dazu/meta/QVHInfoImageView.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace qv::dazu {

namespace {

// The largest whole-pixel rectangle inside `r`.
QRect integralInward(const QRectF& r) {
    // The tiny allowance keeps rounding noise from costing a pixel: a left edge of 2.0000000001
    // stays 2 and does not become 3. A span from 1.2 to 5.8 gives 2 to 5, and one from 1.2 to 1.8
    // holds no whole pixel and gets width 0.
    const int left = int(std::ceil(r.left() - 1e-9)), top = int(std::ceil(r.top() - 1e-9));
    const int right = int(std::floor(r.right() + 1e-9)), bottom = int(std::floor(r.bottom() + 1e-9));
    return QRect(QPoint(left, top), QSize(std::max(0, right - left), std::max(0, bottom - top)));
}

// The smallest whole-pixel rectangle holding `r`.
QRect integralOutward(const QRectF& r) {
    // Here the span from 1.2 to 5.8 grows to 1 to 6, and noise does not add a pixel.
    const int left = int(std::floor(r.left() + 1e-9)), top = int(std::floor(r.top() + 1e-9));
    const int right = int(std::ceil(r.right() - 1e-9)), bottom = int(std::ceil(r.bottom() - 1e-9));
    return QRect(QPoint(left, top), QSize(std::max(0, right - left), std::max(0, bottom - top)));
}

// Intersection in the geometric sense (right and bottom edges exclusive), empty when apart.
QRect intersected(const QRect& a, const QRect& b) {
    // Works with x + width, because QRect::right() is one less than that for historical reasons.
    const int left = std::max(a.x(), b.x()), top = std::max(a.y(), b.y());
    const int right = std::min(a.x() + a.width(), b.x() + b.width());
    const int bottom = std::min(a.y() + a.height(), b.y() + b.height());
    if (right <= left || bottom <= top) return {};
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

constexpr qreal kContainInset = 20;
constexpr int kFileIconSide = 64;
constexpr int kSpecifiedIconSide = 30;

} // namespace

// ---- navigator box -----------------------------------------------------------------------------

QVHPageNavigatorView::QVHPageNavigatorView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageNavigatorView"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void QVHPageNavigatorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor grey(128, 128, 128);
    grey.setAlphaF(0.9);
    painter.setBrush(grey);
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
}

void QVHPageNavigatorView::mousePressEvent(QMouseEvent* event) {
    // Qt passes mouse events that a widget ignores on to its parent. Accepting them here and below
    // keeps clicks on the box from acting on what lies behind it.
    event->accept();
}

void QVHPageNavigatorView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void QVHPageNavigatorView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

// ---- scroll area -------------------------------------------------------------------------------

QVHPreviewScrollView::QVHPreviewScrollView(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("ShowScrollView"));
    setFrameShape(QFrame::NoFrame);
    // The image view sets its own size in updateViewFrame(); a resizable widget would have that
    // size overridden by the scroll area.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool QVHPreviewScrollView::hasOverlayScrollers() const {
    // Transient scroll bars lie over the content and take no room from it.
    return style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this) != 0;
}

int QVHPreviewScrollView::verticalScrollerWidth() const {
    return hasOverlayScrollers() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

// ---- image view --------------------------------------------------------------------------------

QColor QVHInfoImageView::redBoxColor() {
    static const QColor colour = QColor::fromRgbF(247 / 255.0, 147 / 255.0, 30 / 255.0, 1);
    return colour;
}

QVHInfoImageView::QVHInfoImageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imageView"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and the cross cursor could not
    // follow the pointer.
    setMouseTracking(true);
    dashTimer_ = new QTimer(this);
    dashTimer_->setInterval(50);
    // One dash pattern (20) a second.
    connect(dashTimer_, &QTimer::timeout, this, [this] {
        // The phase is an offset in pixels, and the dashes repeat every 10, so going from 20 back
        // to 0 causes no visible jump.
        dashPhase_ = std::fmod(dashPhase_ + 1.0, 20.0);
        // The margin of 3 covers the pen, which reaches past the box. With no box to show, the
        // timer stops itself, and paintEvent() starts it again when needed.
        if (isBoxShown())
            repaint(finalRedBoxRect_->adjusted(-3, -3, 3, 3));
        else
            dashTimer_->stop();
    });
}

QVHInfoImageView::~QVHInfoImageView() {
    // The menu came from the delegate, but this view disposes of it once it has been handed over.
    if (menu_) menu_->deleteLater();
}

QScrollArea* QVHInfoImageView::scrollView() const {
    // The view is the scroll area's widget: its parent is the viewport.
    QWidget* viewport = parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

// The part of the view that can be seen, in view coordinates. Scrolling moves the view up inside
// the viewport, so after scrolling by 100 pos().y() is -100 and the visible part starts at 100.
// Outside a scroll area the whole view counts as visible.
QRect QVHInfoImageView::visibleRect() const {
    QScrollArea* s = scrollView();
    if (!s) return rect();
    return intersected(QRect(-pos(), s->viewport()->size()), rect());
}

// Takes a new picture and drops any box drawn on the old one. The picture may be smaller than the
// original size: the layout and draggingRect() go by the original size, and the picture is merely
// stretched into place.
void QVHInfoImageView::initState(const QImage& image, std::optional<QSizeF> originalImageSize,
                                 FitMode fitMode, qreal bottomMargin, ImageType imageType) {
    image_ = image;
    originalImageSize_ = originalImageSize;
    fitMode_ = fitMode;
    bottomMargin_ = bottomMargin;
    imageType_ = imageType;
    isReset_ = true;
    isHaveRedBox_ = false;
    finalRedBoxRect_.reset();
    update();
}

void QVHInfoImageView::reset() {
    originalImageSize_.reset();
    fitMode_ = FitMode::contain;
    imageType_ = ImageType::normalImage;
    bottomMargin_ = 0;
    image_ = QImage();
    update();
}

// Hides QWidget::update() and does the layout as well, in this order: the image rectangle depends
// on the view size and the scroll bar policy that updateViewFrame() sets. Code that needs only a
// repaint calls QWidget::update() by its full name.
void QVHInfoImageView::update() {
    updateViewFrame();
    updateImageRect();
    QWidget::update();
}

bool QVHInfoImageView::event(QEvent* event) {
    // The style's scroll bars changed: lay out anew.
    if (event->type() == QEvent::StyleChange) {
        // The base class goes first, so the layout that follows measures the new style.
        const bool handled = QWidget::event(event);
        update();
        return handled;
    }
    return QWidget::event(event);
}

void QVHInfoImageView::updateViewFrame() {
    QScrollArea* s = scrollView();
    if (!s) return;
    // The size of the scroll area, not of its viewport, is used, since the viewport shrinks when a
    // bar appears and the result would depend on the previous layout.
    const QSize bounds = s->size();
    if (!originalImageSize_ || originalImageSize_->width() == 0) {
        resize(bounds);
        return;
    }
    const qreal w = originalImageSize_->width(), h = originalImageSize_->height();
    if (fitMode_ == FitMode::contain) {
        s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        resize(bounds);
        return;
    }
    auto* preview = qobject_cast<QVHPreviewScrollView*>(s);
    const bool overlay = preview ? preview->hasOverlayScrollers()
                                 : s->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, s) != 0;
    const int scroller = s->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, s);
    const QSize c0 = bounds;
    const QSize c1(std::max(0, bounds.width() - scroller), bounds.height());
    // Tries the full width first. An area of 400 by 300 with a page of 800 by 1200 and a margin of
    // 40 needs a height of 640, so it has to scroll.
    const qreal h0 = c0.width() / w * h + bottomMargin_;
    if (h0 > c0.height()) {
        s->setVerticalScrollBarPolicy(overlay ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
        if (overlay) {
            resize(c0.width(), int(std::ceil(h0)));
        } else {
            // A fixed bar takes width, which makes the page lower too: with a bar of 16 the width
            // is 384 and the height 616.
            const qreal h1 = c1.width() / w * h + bottomMargin_;
            // When the narrower page would just fit, the greater height is kept so that the view
            // still scrolls under its bar: a page of 400 by 290 with a margin of 20 needs 310 at
            // width 400 but 298.4 at 384, and 310 is used in an area 300 high.
            resize(c1.width(), int(std::ceil(c1.height() < h1 ? h1 : h0)));
        }
        return;
    }
    s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resize(c0);
}

// Places the page inside the view, which must already have its final size. When it returns early,
// currentImageRect_ keeps its former value.
void QVHInfoImageView::updateImageRect() {
    // Without a width the page has no shape to fit (it lays out like none).
    if (!scrollView() || !originalImageSize_ || originalImageSize_->height() == 0 ||
        originalImageSize_->width() == 0 || height() == 0)
        return;
    const qreal w = originalImageSize_->width(), h = originalImageSize_->height();
    const QRectF f(0, 0, width(), height());
    QRectF r;
    if (fitMode_ == FitMode::fitWidth) {
        const bool scrolls = scrollView()->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        const qreal imageHeight = f.width() / w * h;
        // A scrolling page starts at the top and leaves the margin below it. One that fits is
        // centred in the room above the margin: in a view 600 high, a page 400 high with a margin
        // of 40 starts at 80.
        r = scrolls ? QRectF(f.left(), f.top(), f.width(), imageHeight)
                    : QRectF(f.left(), f.top() + (f.height() - imageHeight - bottomMargin_) * 0.5, f.width(),
                             imageHeight);
    } else {
        const QRectF a = f.adjusted(kContainInset, kContainInset, -kContainInset, -kContainInset);
        // Compares the shapes to find the side that limits the page. A view of 440 by 340 leaves
        // 400 by 300 inside the inset; a square page is limited by the height, becomes 300 by 300
        // and starts at x 70.
        if (a.height() > 0 && a.width() / a.height() > w / h) {
            const qreal width = a.height() * w / h;
            r = QRectF(a.left() + (a.width() - width) * 0.5, a.top(), width, a.height());
        } else {
            const qreal height = a.width() / (w / h);
            r = QRectF(a.left(), a.top() + (a.height() - height) * 0.5, a.width(), height);
        }
    }
    currentImageRect_ = integralInward(r);
}

void QVHInfoImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (image_.isNull()) return;
    // Smoothing is left out while the window has a resize pending, which keeps repainting quick.
    const bool resizing = window() && window()->testAttribute(Qt::WA_WState_ConfigPending);
    painter.setRenderHint(QPainter::Antialiasing, !resizing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !resizing);
    // During the change of fit mode only the moving picture is drawn, without its frame or the
    // box.
    if (animation_) {
        painter.drawImage(animatedRect_, image_);
        return;
    }
    switch (imageType_) {
    case ImageType::normalImage:
        if (currentImageRect_) {
            painter.drawImage(QRectF(*currentImageRect_), image_);
            if (fitMode_ == FitMode::contain) {
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(QPen(QColor(128, 128, 128), 1));
                painter.setBrush(Qt::NoBrush);
                // A one pixel pen draws drawRect() one pixel wider and higher than the rectangle,
                // so it is shrunk to keep the frame on the picture.
                painter.drawRect(currentImageRect_->adjusted(0, 0, -1, -1));
            }
        }
        if (isReset_) dashTimer_->stop();
        if (!isReset_ && isHaveRedBox_ && finalRedBoxRect_) {
            const QRectF box = QRectF(*finalRedBoxRect_).adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setBrush(Qt::NoBrush);
            // A solid white line goes underneath so that the gaps between the dashes show up on
            // dark pages.
            painter.setPen(QPen(Qt::white, 2));
            painter.drawRect(box);
            QPen dashes(redBoxColor(), 2);
            // Dash lengths and offset count in pen widths: 2.5 times 2 is a dash of 5 pixels and a
            // gap of 5, and half the phase times 2 is the phase in pixels.
            dashes.setDashPattern({2.5, 2.5});
            dashes.setDashOffset(dashPhase_ / 2);
            painter.setPen(dashes);
            painter.drawRect(box);
            if (!dashTimer_->isActive()) dashTimer_->start();
        }
        break;
    case ImageType::fileIcon:
    case ImageType::specifiedIcon: {
        const int side = imageType_ == ImageType::fileIcon ? kFileIconSide : kSpecifiedIconSide;
        const QRectF target((width() - side) / 2.0, (height() - side) / 2.0, side, side);
        painter.drawImage(target, image_);
        break;
    }
    case ImageType::noImage:
        break;
    }
}

void QVHInfoImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (visibleRect().contains(event->position().toPoint()) && delegate) delegate->openFiles();
}

// Starts a possible drag and removes the old box. Without a placed picture isReset_ stays as it
// is.
void QVHInfoImageView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    if (!currentImageRect_) return;
    const QPoint p = event->position().toPoint();
    isReset_ = false;
    finalRedBoxRect_.reset();
    dashPhase_ = 0;
    downPoint_ = p;
    // Remembered for the whole drag: one that starts beside the picture draws no box even when it
    // later crosses the picture.
    isOutRange_ = !currentImageRect_->contains(p);
}

void QVHInfoImageView::setFinalRedBoxRect(const QPoint& from, const QPoint& end, const QRect& in) {
    // The corners are sorted, so dragging works in every direction: from (50, 60) to (20, 10)
    // gives a box at (20, 10) of 30 by 50.
    const QRectF spanned(QPointF(std::min(from.x(), end.x()), std::min(from.y(), end.y())),
                         QSizeF(std::abs(from.x() - end.x()), std::abs(from.y() - end.y())));
    const QRect box = integralInward(QRectF(intersected(integralInward(spanned), in)));
    // A box of at most one pixel both ways is taken for a click and dropped; a line of 1 by 40 is
    // kept.
    if (box.width() <= 1 && box.height() <= 1)
        finalRedBoxRect_.reset();
    else
        finalRedBoxRect_ = box;
}

void QVHInfoImageView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const QPoint p = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton) || !pressed_) {
        updateCursor(p);
        return;
    }
    if (!delegate || !delegate->isRecognition() || !currentImageRect_ || isReset_) return;
    if (isOutRange_) {
        isHaveRedBox_ = false;
        return;
    }
    // Tells the delegate that a drag is under way; mouseReleaseEvent() takes it back.
    delegate->setDragRecognize(true);
    isHaveRedBox_ = true;
    setFinalRedBoxRect(downPoint_, p, *currentImageRect_);
    // Dragging past the visible edge scrolls the page along. The starting point is in view
    // coordinates, so it stays on the same spot of the page.
    if (fitMode_ == FitMode::fitWidth && !visibleRect().contains(p)) {
        if (QScrollArea* s = scrollView()) s->ensureVisible(p.x(), p.y(), 0, 0);
    }
    QWidget::update();
}

void QVHInfoImageView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // After a double click a release arrives without a press before it, since
    // mouseDoubleClickEvent() does not set pressed_; it is ignored here.
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    const QPoint p = event->position().toPoint();
    // Letting go outside the visible part cancels the box.
    if (!visibleRect().contains(p)) isHaveRedBox_ = false;
    if (!isHaveRedBox_ || !finalRedBoxRect_) {
        isReset_ = true;
        QWidget::update();
    } else if (delegate) {
        if (QMenu* menu = delegate->getRecognitionMeun()) {
            if (menu_) menu_->deleteLater();
            menu_ = menu;
            QPointer<QVHInfoImageView> self(this);
            // The box stays on screen while the menu is open and goes when it closes.
            // finalRedBoxRect_ is not cleared here, so draggingRect() still answers for an action
            // that runs after the menu has closed.
            connect(menu, &QMenu::aboutToHide, this, [self, menu] {
                menu->deleteLater();
                if (!self) return;
                self->isReset_ = true;
                self->isHaveRedBox_ = false;
                self->QWidget::update();
            });
            // popup() returns at once, so the code after it runs while the menu is still open.
            menu->popup(mapToGlobal(p));
        } else {
            // Nothing to read from the box: it goes.
            isReset_ = true;
            isHaveRedBox_ = false;
            QWidget::update();
        }
    }
    if (delegate) delegate->setDragRecognize(false);
}

void QVHInfoImageView::leaveEvent(QEvent* event) {
    unsetCursor();
    QWidget::leaveEvent(event);
}

// Gives the box in pixels of the original page, or none when there is no picture, size or box.
// With the picture at (100, 0) shown 400 by 600 and an original of 800 by 1200, both factors are
// 2, and a box at (150, 50) of 100 by 20 becomes (100, 100) of 200 by 40.
std::optional<QRect> QVHInfoImageView::draggingRect() const {
    if (!currentImageRect_ || !originalImageSize_ || !finalRedBoxRect_) return std::nullopt;
    const QRect i = *currentImageRect_, b = *finalRedBoxRect_;
    const qreal sx = i.width() == 0 ? 1.0 : originalImageSize_->width() / i.width();
    const qreal sy = i.height() == 0 ? 1.0 : originalImageSize_->height() / i.height();
    const QRect picked =
        integralOutward(QRectF((b.x() - i.x()) * sx, (b.y() - i.y()) * sy, b.width() * sx, b.height() * sy));
    // Rounding outward keeps pixels that are only partly covered, but it can step over the edge of
    // the page, so the result is cut to the page.
    const QRect page(0, 0, int(originalImageSize_->width()), int(originalImageSize_->height()));
    if (page.contains(picked)) return picked;
    return intersected(picked, page);
}

// The areas where a drag may start and the cross cursor is shown: the visible part of the picture
// without the navigator box. Empty when the delegate has no recognition on.
QList<QRect> QVHInfoImageView::cursorRects() const {
    if (!canUpdateCursorRect || !delegate || !currentImageRect_) return {};
    if (!delegate->isRecognition()) return {};
    const QRect visible = visibleRect();
    QRect r = intersected(*currentImageRect_, visible);
    if (r.isEmpty()) return {};
    // Keeps a strip of 5 pixels at the left edge and 2 at the bottom of the view free of the cross
    // cursor.
    if (r.x() <= 5) r = QRect(5, r.y(), r.width() - 5, r.height());
    if (visible.y() + visible.height() - (r.y() + r.height()) <= 2) r.setHeight(r.height() - 2);
    QWidget* navigator = delegate->pageNavigatorView();
    if (!navigator || !navigator->isVisible()) return {r};
    // The navigator's position is relative to its own parent, so it is brought into view
    // coordinates before the two are compared.
    const QRect n(mapFrom(navigator->parentWidget(), navigator->pos()), navigator->size());
    const QRect k = intersected(r, n);
    if (k.isEmpty()) return {r};
    const int rBottom = r.y() + r.height(), kBottom = k.y() + k.height(), nBottom = n.y() + n.height();
    QList<QRect> rects;
    auto add = [&rects](const QRect& part) {
        if (part.width() > 0 && part.height() > 0) rects << part;
    };
    // A navigator wider than the picture leaves nothing beside it, only the parts above and below.
    if (n.width() > r.width()) {
        add(QRect(r.x(), r.y(), r.width(), k.y() - r.y()));
        add(QRect(k.x(), kBottom, k.width(), rBottom - kBottom));
        return rects;
    }
    // Up to four pieces remain around the navigator. For a picture of 400 by 300 and a navigator
    // at (150, 250) of 100 by 30 they are 400 by 250 above, 150 by 30 on either side and 400 by 20
    // below.
    add(QRect(r.x(), r.y(), r.width(), k.y() - r.y()));
    add(QRect(r.x(), k.y(), k.x() - r.x(), k.height()));
    add(QRect(k.x() + k.width(), k.y(), r.x() + r.width() - (k.x() + k.width()), k.height()));
    if (rBottom >= nBottom) add(QRect(r.x(), nBottom, r.width(), rBottom - nBottom));
    return rects;
}

void QVHInfoImageView::updateCursor(const QPoint& at) {
    for (const QRect& area : cursorRects()) {
        if (area.contains(at)) {
            setCursor(Qt::CrossCursor);
            return;
        }
    }
    unsetCursor();
}

void QVHInfoImageView::changeFitMode(FitMode fitMode) {
    if (fitMode == fitMode_) return;
    fitMode_ = fitMode;
    // With no picture placed yet the mode is only stored, for the next layout to use, and no
    // signal is sent.
    if (!currentImageRect_) return;
    // Both rectangles are taken before update(), which resizes the view and replaces them.
    const QRect old = *currentImageRect_;
    const QRect oldVisible = visibleRect();
    update();
    if (!image_.isNull() && currentImageRect_)
        animate(old.translated(0, -oldVisible.y()), *currentImageRect_);
    emit fitModeChanged();
}

void QVHInfoImageView::animate(const QRect& from, const QRect& to) {
    // A second change during the animation ends the first one, so that two animations do not write
    // animatedRect_ in turn.
    if (animation_) animation_->stop();
    auto* animation = new QVariantAnimation(this);
    animation_ = animation;
    animation->setStartValue(QRectF(from));
    animation->setEndValue(QRectF(to));
    animation->setDuration(250);
    // Set before the start, as a paint may come before the first change of value.
    animatedRect_ = QRectF(from);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        animatedRect_ = value.toRectF();
        QWidget::update();
    });
    // Asks for one more paint at the end, since the frame and the box are left out while the
    // animation is set.
    connect(animation, &QVariantAnimation::finished, this, [this] { QWidget::update(); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace qv::dazu
