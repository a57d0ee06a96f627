/*
 * Supplies the stacked sections of the meta-info pane: a body that opens and closes by animating
 * its height, the views that stack and scroll such bodies, and the preview heights kept in the
 * defaults. A body lazily builds a container that ties it to a header and a floating copy of that
 * header. The scroll view keeps floating views at the top of its viewport and tells its host about
 * scrolling. Loading has to come before disclosure, because it records the height that opening
 * returns to.
 */
#include "dazu/meta/QVHMetaInfoStack.h"

#include "dazu/meta/QVHMetaInfoHeaderVC.h"
#include "dazu/meta/QVHMetaInfoVC.h"

#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace qv::dazu {

bool isPanelDocType(qint64 raw) {
    return raw >= 1 && raw <= 4;
}

// ---- body base --------------------------------------------------------------------------------

QVHMetaInfoBodyBaseVC::QVHMetaInfoBodyBaseVC(QWidget* parent) : QWidget(parent) {}

QVHMetaInfoBodyBaseVC::~QVHMetaInfoBodyBaseVC() {
    // The floating copy may sit in the scroll view; it belongs to this item.
    if (container_ && container_->floatingHeader) delete container_->floatingHeader->viewController();
}

QColor QVHMetaInfoBodyBaseVC::StackItemBackgroundColor() {
    return QColor(244, 244, 244);
}

// containerMade_, not the pointer, marks the work as done, and it is set before the call. A null
// result is therefore not asked for again, and a nested call returns the current pointer instead
// of recursing.
QVHMetaInfoStackItemContainer* QVHMetaInfoBodyBaseVC::stackItemContainer() {
    if (!containerMade_) {
        containerMade_ = true;
        container_ = makeStackItemContainer();
    }
    return container_.get();
}

std::unique_ptr<QVHMetaInfoStackItemContainer> QVHMetaInfoBodyBaseVC::makeStackItemContainer() {
    auto* header = new QVHMetaInfoHeaderVC(headerTitle(), headerSection());
    auto* floating = new QVHMetaInfoHeaderVC(headerTitle(), headerSection());
    // The floating copy has no action of its own. It looks up the real header's callback at the
    // moment of the click, so a callback assigned later still works, and the QPointer covers a
    // header that is already gone.
    floating->disclose() = [header = QPointer<QVHMetaInfoHeaderVC>(header)] {
        if (header && header->disclose()) header->disclose()();
    };
    auto container = std::make_unique<QVHMetaInfoStackItemContainer>();
    container->header = header;
    container->body = this;
    container->state = dislcosureState;
    container->floatingHeader = floating;
    return container;
}

void QVHMetaInfoBodyBaseVC::viewDidLoad() {
    // The height the widget has on loading becomes the height it opens to, until a subclass stores
    // another.
    savedDefaultHeight = height();
    setHeightConstant(savedDefaultHeight);
    setAutoFillBackground(false);
}

void QVHMetaInfoBodyBaseVC::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), StackItemBackgroundColor());
}

// The exact value is kept as a double while the widget gets whole pixels, so 33.5 is shown as 34.
// Without hasHeightConstraint the value is only remembered.
void QVHMetaInfoBodyBaseVC::setHeightConstant(double height) {
    heightConstant_ = height;
    if (hasHeightConstraint) setFixedHeight(int(std::lround(height)));
}

bool QVHMetaInfoBodyBaseVC::isAnimatingHeight() const {
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

// Runs the height from its present value to savedDefaultHeight or to 0, then calls didShow() or
// didHide(). Without a height constraint nothing happens, and neither hook is called.
void QVHMetaInfoBodyBaseVC::animateDisclosure(bool disclose, bool animated) {
    if (!hasHeightConstraint) return;
    if (animation_) {
        // An animation stopped before its end does not emit finished, so the interrupted direction
        // never reports didShow() or didHide().
        animation_->stop();
        delete animation_;
    }
    const double target = disclose ? savedDefaultHeight : 0;
    if (!animated) {
        setHeightConstant(target);
        disclose ? didShow() : didHide();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation_ = animation;
    // Starting from the current height lets a reversal continue without a jump: closing from 120
    // and reopened at 80, the body grows from 80 back to 120.
    animation->setStartValue(heightConstant_);
    animation->setEndValue(target);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setHeightConstant(v.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this, [this, disclose, target] {
        setHeightConstant(target);
        disclose ? didShow() : didHide();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- stack views ------------------------------------------------------------------------------

QVHMetaInfoStackView::QVHMetaInfoStackView(QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->setSizeConstraint(QLayout::SetNoConstraint);
    // This trailing stretch takes the spare height and keeps the views packed at the top. It has
    // to stay the last layout item, as the two methods below address it by count() - 1.
    layout_->addStretch(1);
}

void QVHMetaInfoStackView::addArrangedSubview(QWidget* view) {
    layout_->insertWidget(layout_->count() - 1, view);
    arranged_ << view;
    priorities_[view] = 1000;
}

// Hands the spare height to this view by giving it the stretch and taking it from the trailing
// item.
void QVHMetaInfoStackView::setFillingSubview(QWidget* view) {
    if (!arranged_.contains(view)) return;
    layout_->setStretchFactor(view, 1);
    layout_->setStretch(layout_->count() - 1, 0);
}

// Any priority above 0 shows the view and 0 or less hides it. Added views start at 1000, and a
// view that was never added reads as 0.
void QVHMetaInfoStackView::setVisibilityPriority(QWidget* view, int priority) {
    if (!arranged_.contains(view)) return;
    priorities_[view] = priority;
    view->setVisible(priority > 0);
}

int QVHMetaInfoStackView::visibilityPriority(QWidget* view) const {
    const auto it = priorities_.find(view);
    return it == priorities_.end() ? 0 : it->second;
}

bool QVHMetaInfoDetailedStackView::event(QEvent* event) {
    const bool handled = QVHMetaInfoStackView::event(event);
    if ((event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) && delegate)
        delegate->modifyKeyViewChain();
    return handled;
}

// ---- scroll view ------------------------------------------------------------------------------

QVHMetaInfoStackScrollView::QVHMetaInfoStackScrollView(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::TabFocus);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { reflectScrolledClipView(); });
}

void QVHMetaInfoStackScrollView::reflectScrolledClipView() {
    if (host && qobject_cast<QVHMetaInfoStackView*>(widget())) {
        host->reflectScrolled();
        host->modifyKeyViewChain();
    }
}

void QVHMetaInfoStackScrollView::addFloatingSubview(QWidget* view) {
    // The parent is the scroll area and not its viewport, so the view stays put while the content
    // scrolls. setParent() hides a widget, hence the show() further down.
    view->setParent(this);
    floating_.removeAll(nullptr);
    if (!floating_.contains(view)) floating_ << view;
    placeFloating();
    view->show();
    view->raise();
}

void QVHMetaInfoStackScrollView::placeFloating() {
    const QRect port = viewport()->geometry();
    // Entries that were deleted or have since moved to another parent are skipped, so a view taken
    // elsewhere keeps its own geometry.
    for (const QPointer<QWidget>& view : floating_)
        if (view && view->parentWidget() == this)
            view->setGeometry(port.x(), port.y(), port.width(), QVHMetaInfoHeaderVC::kHeight);
}

void QVHMetaInfoStackScrollView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeFloating();
}

// ---- stored preview heights --------------------------------------------------------------------

double MetaInfoDefaults::getPreviewHeight(std::optional<qint64> type) {
    if (!type) return minPreviewHeight;
    const QVariant stored =
        ::qv::Defaults::standard()->value(QLatin1String(MetaInfoKey::MetaInfoPreviewHeight));
    if (stored.typeId() != QMetaType::QVariantMap) return minPreviewHeight;
    const QVariant entry = stored.toMap().value(QString::number(*type));
    if (!qv::plist::variantIsPlainNumber(entry)) return minPreviewHeight;
    return qv::plist::variantAsReal(entry).value_or(minPreviewHeight);
}

void MetaInfoDefaults::setPreviewHeight(double height, qint64 type) {
    auto* defaults = ::qv::Defaults::standard();
    const QVariant stored = defaults->value(QLatin1String(MetaInfoKey::MetaInfoPreviewHeight));
    // The whole map is read and written back so that the entries of other types survive; a stored
    // value that is no map is replaced. The minimum is applied here, on writing.
    QVariantMap heights = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
    heights.insert(QString::number(type), std::max(minPreviewHeight, height));
    defaults->setValue(QLatin1String(MetaInfoKey::MetaInfoPreviewHeight), heights);
}

} // namespace qv::dazu
