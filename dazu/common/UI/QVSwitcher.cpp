/*
 * Draws an on/off switch and animates it by blending between two looks. Setters and events change
 * plain members and then call reloadLayerAnimated, which computes a target look and starts from
 * whatever is on screen at that moment; paintEvent draws the blend. Geometry takes another path:
 * reloadLayerSize places the knob at once. Knob, bar and hover rectangles are flipped vertically
 * when painted or hit-tested, so new geometry must follow the same convention. Pointer and key
 * input report through sendAction, after the new state is stored.
 */
#include "dazu/common/UI/QVSwitcher.h"

#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace qv::dazu {

namespace {

constexpr int kIconFadeMs = 500;

QColor mix(const QColor& a, const QColor& b, qreal t) {
    // The overshooting curve takes t past 1, where colour channels would leave their range. The
    // rectangle version below does not clamp, and that lets the knob overshoot.
    t = std::clamp<qreal>(t, 0, 1);
    auto lerp = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
                            lerp(a.blueF(), b.blueF()), lerp(a.alphaF(), b.alphaF()));
}

QRectF mix(const QRectF& a, const QRectF& b, qreal t) {
    auto lerp = [t](qreal x, qreal y) { return x + (y - x) * t; };
    return QRectF(lerp(a.x(), b.x()), lerp(a.y(), b.y()), lerp(a.width(), b.width()),
                  lerp(a.height(), b.height()));
}

// The knob's overshooting curve while it is dragged.
QEasingCurve overshoot() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The control point at 1.2 lifts the curve about one percent above 1 before it settles.
    curve.addCubicBezierSegment(QPointF(0.25, 1.2), QPointF(0.5, 1.0), QPointF(1, 1));
    return curve;
}

// The path lies half a line inside the rectangle, with the radius reduced to match, so the stroke
// stays within r. A rectangle no larger than the line is skipped, since the inset would leave
// nothing.
void strokeRounded(QPainter& p, const QRectF& r, qreal radius, const QColor& color, qreal width) {
    if (width <= 0 || color.alpha() == 0 || r.width() <= width || r.height() <= width) return;
    const qreal half = width / 2;
    QPainterPath path;
    path.addRoundedRect(r.adjusted(half, half, -half, -half), std::max<qreal>(0, radius - half),
                        std::max<qreal>(0, radius - half));
    p.strokePath(path, QPen(color, width));
}

QPainterPath rounded(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

} // namespace

// With W 50, H 26, ring 2 and ignoreRatio set, the knob is 20 by 20 at y 3, with x 7 when off and
// 50 - 20 - 2 - 5 = 23 when on. Otherwise the width comes from W and a ratio that depends on the
// press.
QRectF switchKnobRect(const SwitchKnobInput& in) {
    const qreal f = in.focusRingSize;
    const qreal h = in.H - 2 - 2 * f;
    qreal w = h;
    if (!in.ignoreRatio)
        w = (in.W - 2) / (in.isMouseDown ? QVSwitcher::kGoldenRatio : QVSwitcher::kDecreasedGoldenRatio);
    const qreal xL = in.displayedOn ? in.W - w - f - 5 : f + 5;
    // Mirroring needs the knob's width. A negative currentKnobWidth means the width computed here;
    // callers in mid-animation pass the one on screen.
    const qreal x = in.rightToLeft ? in.W - xL - (in.currentKnobWidth < 0 ? w : in.currentKnobWidth) : xL;
    return QRectF(x, f + 1, w, h);
}

// With W 50, H 26, a bar height of 16 and ring 2, the bar is (4, 5, 42, 16).
QRectF switchBarFrame(qreal W, qreal H, qreal barHeight, qreal focusRingSize) {
    const qreal inset = focusRingSize + 2;
    return QRectF(inset, (H - barHeight) / 2, W - 2 * inset, barHeight);
}

QVSwitcher::QVSwitcher(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends moves just while a button is down, and the hover test in
    // mouseMoveEvent would not run.
    setMouseTracking(true);
    setLayoutDirection(Qt::LeftToRight); // mirrors its own geometry
    anim_.setStartValue(0.0);
    anim_.setEndValue(1.0);
    connect(&anim_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    iconAnim_.setStartValue(0.0);
    iconAnim_.setEndValue(1.0);
    iconAnim_.setDuration(kIconFadeMs);
    connect(&iconAnim_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    updateFocusPolicy();
    // Nothing is on screen yet: the first look is taken at once.
    reloadLayerSize();
    // Comes after reloadLayerSize because the target look reads the knob width stored there.
    reloadLayerAnimated(false);
}

void QVSwitcher::setBarColor(const QColor& c) {
    barColor_ = c;
    reloadLayerAnimated(true);
}
void QVSwitcher::setDisabledBarColor(const QColor& c) {
    disabledBarColor_ = c;
    reloadLayerAnimated(true);
}
void QVSwitcher::setDisabledBorderColor(const QColor& c) {
    disabledBorderColor_ = c;
    reloadLayerAnimated(true);
}
void QVSwitcher::setKnobColor(const QColor& c) {
    knobColor_ = c;
    reloadLayerAnimated(true);
}
void QVSwitcher::setKnobHoverColor(const QColor& c) {
    knobHoverColor_ = c;
    reloadLayerAnimated(true);
}
void QVSwitcher::setKnobDownColor(const QColor& c) {
    knobDownColor_ = c;
    reloadLayerAnimated(true);
}
void QVSwitcher::setInactiveIcon(const QImage& image) {
    inactiveIcon_ = image;
    reloadLayerAnimated(true);
}
void QVSwitcher::setActiveIcon(const QImage& image) {
    activeIcon_ = image;
    reloadLayerAnimated(true);
}
void QVSwitcher::setBarHeight(qreal h) {
    barHeight_ = h;
    reloadLayerAnimated(true);
}

// Does not call the action, so a change made by the program is silent; the input handlers call
// sendAction themselves. Tracking is renewed last, from the knob's place in the new state.
void QVSwitcher::setIsOn(bool on) {
    isOn_ = on;
    reloadLayerAnimated(true);
    registerTracking();
}

void QVSwitcher::setLockInteraction(bool on) {
    lockInteraction_ = on;
    updateFocusPolicy();
}

void QVSwitcher::setIsCoverViewShow(bool on) {
    isCoverViewShow_ = on;
    updateFocusPolicy();
}

void QVSwitcher::updateFocusPolicy() {
    // TabFocus lets the keyboard reach the switch while a click leaves focus where it is. Call
    // this after a change to the lock, the cover or the enabled state.
    setFocusPolicy(acceptsPointer() ? Qt::TabFocus : Qt::NoFocus);
}

QRectF QVSwitcher::rectForKnob() const {
    return knobRect(displayedLook().knob.width());
}

QRectF QVSwitcher::knobRect(qreal currentKnobWidth) const {
    SwitchKnobInput in;
    in.W = width();
    in.H = height();
    in.focusRingSize = focusRingSize;
    in.ignoreRatio = ignoreRatio;
    in.isMouseDown = isMouseDown_;
    in.displayedOn = displayedOn();
    in.rightToLeft = qv::appkit::isArabicOC();
    in.currentKnobWidth = currentKnobWidth;
    return switchKnobRect(in);
}

QVSwitcher::Look QVSwitcher::displayedLook() const {
    // At rest the target is what is shown; the animation's own value counts just while it runs.
    if (anim_.state() != QAbstractAnimation::Running) return to_;
    const qreal t = anim_.currentValue().toReal();
    Look look;
    look.knob = mix(from_.knob, to_.knob, t);
    look.barBorder = mix(from_.barBorder, to_.barBorder, t);
    look.barFill = mix(from_.barFill, to_.barFill, t);
    look.knobFill = mix(from_.knobFill, to_.knobFill, t);
    look.knobShadow = mix(from_.knobShadow, to_.knobShadow, t);
    look.opacity = from_.opacity + (to_.opacity - from_.opacity) * std::clamp<qreal>(t, 0, 1);
    return look;
}

void QVSwitcher::reloadLayerSize() {
    barFrame_ = switchBarFrame(width(), height(), barHeight_, focusRingSize);
    // Geometry is not animated: the knob jumps to its place, with the width it has at the new size.
    const QRectF knob = knobRect(-1);
    // Both ends get the same knob, so a running colour blend goes on while the knob stays at its
    // new place.
    from_.knob = knob;
    to_.knob = knob;
    update();
    registerTracking();
}

QVSwitcher::Look QVSwitcher::computeTarget() const {
    const bool on = displayedOn();
    Look look;
    // In dark mode the border is the same grey for on and off; otherwise it follows the bar colour
    // when on.
    look.barBorder = qv::appkit::isDarkModeOC() ? grey(0xB3) : on ? barColor_ : disabledBorderColor_;
    look.barFill = on ? barColor_ : disabledBarColor_;
    // A press wins over hover.
    look.knobFill = isMouseDown_ ? knobDownColor_ : hover_ ? knobHoverColor_ : knobColor_;
    look.knobShadow = isEnabled() ? QColor(Qt::black) : QColor(Qt::transparent);
    look.opacity = isEnabled() ? kEnabledOpacity : kDisabledOpacity;
    look.knob = rectForKnob();
    return look;
}

void QVSwitcher::reloadLayerAnimated(bool animated) {
    const Look target = computeTarget();
    // Must be read before to_ is replaced and the animation stopped, since displayedLook depends
    // on both. Otherwise a change in mid-animation would jump.
    from_ = displayedLook();
    to_ = target;
    // With no restart, displayedLook falls through to the target, so a duration of zero shows the
    // new look at once.
    anim_.stop();
    const int ms = animated ? int(animationDuration * 1000) : 0;
    if (ms > 0) {
        anim_.setDuration(ms);
        anim_.setEasingCurve(hasDragged_ ? overshoot() : QEasingCurve(QEasingCurve::InOutQuad));
        anim_.start();
    }
    // The icon cross-fades to the stored state's icon.
    const QImage& icon = isOn_ ? activeIcon_ : inactiveIcon_;
    // Compares image identity, so reloads for hover or colour do not restart the fade. A new fade
    // starts from the previous target icon, even if that one was still fading in.
    if (icon.cacheKey() != iconTo_.cacheKey() || icon.isNull() != iconTo_.isNull()) {
        iconFrom_ = iconTo_;
        iconTo_ = icon;
        iconAnim_.stop();
        iconAnim_.start();
    }
    update();
}

// Stores the rectangle for the hover test. It is renewed on resize and in setIsOn, not while the
// knob moves or widens.
void QVSwitcher::registerTracking() {
    trackRect_ = rectForKnob();
    trackTag_ = nextTrackTag_++;
}

void QVSwitcher::awakeFromNib() {
    // Runs first because setupIcon centres the icon in the knob.
    reloadLayerSize();
    setupIcon();
}

// Gives both icons their place, measured by the inactive one: 12 by 12 in a 20 by 20 knob gives
// (4, 4, 12, 12). Without an inactive icon iconRect_ is left alone, and paintEvent draws no icon
// while it is empty. Setting an icon later does not place it, so set it before awakeFromNib.
void QVSwitcher::setupIcon() {
    if (inactiveIcon_.isNull()) return;
    const QRectF knob = rectForKnob();
    const QSizeF size = inactiveIcon_.deviceIndependentSize();
    iconRect_ = QRectF((knob.width() - size.width()) / 2, (knob.height() - size.height()) / 2, size.width(),
                       size.height());
    iconTo_ = isOn_ ? activeIcon_ : inactiveIcon_;
    update();
}

void QVSwitcher::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reloadLayerSize();
}

void QVSwitcher::paintEvent(QPaintEvent*) {
    const Look look = displayedLook();
    const qreal H = height(), f = focusRingSize;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(look.opacity);

    const QRectF bar = flipY(barFrame_, H);
    const qreal barRadius = bar.height() / 2;
    if (bar.width() > 0 && bar.height() > 0) {
        p.fillPath(rounded(bar, barRadius), look.barFill);
        strokeRounded(p, bar, barRadius, look.barBorder, 1);
    }

    const QRectF knob = flipY(look.knob, H);
    const qreal knobRadius = knob.height() / 2;
    if (isKey_) {
        const QColor ring = highlighted(palette().color(QPalette::Highlight), 0.4);
        strokeRounded(p, flipY(focusRingRect(), H), knobRadius + f, ring, f);
    }
    if (knob.width() <= 0 || knob.height() <= 0) return;
    if (look.knobShadow.alpha() > 0) {
        // Two shapes, one lowered by 2 and one grown by 1 all round, stand in for a soft shadow.
        // They are filled before the knob so that it covers their middle.
        QColor shadow = look.knobShadow;
        shadow.setAlphaF(float(shadow.alphaF() * 0.3));
        p.fillPath(rounded(knob.translated(0, 2).adjusted(-0.5, -0.5, 0.5, 0.5), knobRadius + 0.5), shadow);
        shadow.setAlphaF(float(look.knobShadow.alphaF() * 0.35));
        p.fillPath(rounded(knob.adjusted(-1, -1, 1, 1), knobRadius + 1), shadow);
    }
    p.fillPath(rounded(knob, knobRadius), look.knobFill);
    strokeRounded(p, knob, knobRadius, grey(0xB3), 0.3);

    if (iconRect_.isEmpty()) return;
    // iconRect_ is relative to the knob with y counted from its bottom, so it is turned over here,
    // and the icon travels with the knob.
    const QRectF icon(knob.x() + iconRect_.x(), knob.y() + knob.height() - iconRect_.y() - iconRect_.height(),
                      iconRect_.width(), iconRect_.height());
    const qreal t = iconAnim_.state() == QAbstractAnimation::Running ? iconAnim_.currentValue().toReal() : 1;
    // The fade is multiplied by the look's opacity, so icons dim together with a disabled switch.
    const qreal opacity = p.opacity();
    if (!iconFrom_.isNull() && t < 1) {
        p.setOpacity(opacity * (1 - t));
        p.drawImage(icon, iconFrom_);
    }
    if (!iconTo_.isNull()) {
        p.setOpacity(opacity * t);
        p.drawImage(icon, iconTo_);
    }
}

// Changes the knob's look but not the state; the toggle waits for the release.
void QVSwitcher::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !acceptsPointer()) return;
    isMouseDown_ = true;
    reloadLayerAnimated(true);
}

void QVSwitcher::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!(event->buttons() & Qt::LeftButton)) {
        // The knob's hover rectangle.
        const bool inside = flipY(trackRect_, height()).contains(event->position());
        if (inside != hover_) {
            hover_ = inside;
            reloadLayerAnimated(true);
        }
        return;
    }
    // Only every fourth drag event counts.
    if (++dragEvents_ < 4) return;
    // Fewer than four move events leave hasDragged_ unset, so a click with a shaky hand still
    // toggles on release.
    dragEvents_ = 0;
    if (!acceptsPointer()) return;
    hasDragged_ = true;
    isDraggingTowardsOn_ = event->position().x() > width() / 2.0;
    reloadLayerAnimated(true);
}

// Resets the members without redrawing; callers reload the look afterwards.
void QVSwitcher::clearPress() {
    isMouseDown_ = false;
    hasDragged_ = false;
    isDraggingTowardsOn_ = false;
}

void QVSwitcher::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    dragEvents_ = 0;
    if (!acceptsPointer()) {
        // Locked or covered: the press ends without a change.
        clearPress();
        reloadLayerAnimated(true);
        return;
    }
    // A drag picks the side it ended on, a click flips the state. Dragging a switch that is on
    // towards on changes nothing and sends no action.
    const bool newState = hasDragged_ ? isDraggingTowardsOn_ : !isOn_;
    if (newState != isOn_) {
        setIsOn(newState);
        sendAction();
    }
    clearPress();
    hover_ = false;
    reloadLayerAnimated(true);
}

void QVSwitcher::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!hover_) return;
    hover_ = false;
    reloadLayerAnimated(true);
}

// The action sees the new state. It must not delete the switch, because both callers go on using
// members after it returns.
void QVSwitcher::sendAction() {
    if (action) action(this);
}

void QVSwitcher::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) return QWidget::keyPressEvent(event);
    event->accept();
    if (!acceptsPointer()) return;
    setIsOn(!isOn_);
    sendAction();
    hover_ = false;
    reloadLayerAnimated(true);
}

void QVSwitcher::focusInEvent(QFocusEvent*) {
    // Makes paintEvent draw the focus ring.
    isKey_ = true;
    reloadLayerAnimated(true);
}

void QVSwitcher::focusOutEvent(QFocusEvent*) {
    isKey_ = false;
    reloadLayerAnimated(true);
}

void QVSwitcher::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Disabling in the middle of a press drops it, so the knob does not stay in its pressed
        // shape.
        if (!isEnabled()) clearPress();
        updateFocusPolicy();
        reloadLayerAnimated(true);
    } else if (event->type() == QEvent::PaletteChange) {
        // The target look depends on dark mode, so it is computed again when the palette changes.
        reloadLayerAnimated(true);
    }
}

} // namespace qv::dazu
