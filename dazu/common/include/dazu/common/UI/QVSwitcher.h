#pragma once

// An on/off switch: a thin bar with a round knob on it. A click or the space bar toggles it, the
// knob can be dragged to either side, changes are animated, a focus ring shows keyboard focus, and
// a change made by the user sends the action. In a right-to-left interface the on side is the left
// one, while a drag over the right half still means on.
//
// The geometry is worked out in y-up coordinates of the switch (origin at the lower left) by pure
// functions and flipped at paint time. Re-renders animate from the state on screen to the new one
// with a QVariantAnimation (the animation clock is Qt's animation driver, which tests replace);
// size changes do not animate.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace qv::dazu {

// The knob rectangle of a W × H switch (y-up). `displayedOn` is the side shown; in right-to-left the
// place is mirrored against the knob's width on screen (`currentKnobWidth`; negative: its own).
struct SwitchKnobInput {
    qreal W = 0, H = 0, focusRingSize = 3;
    bool ignoreRatio = true, isMouseDown = false, displayedOn = false, rightToLeft = false;
    qreal currentKnobWidth = 0;
};
QRectF switchKnobRect(const SwitchKnobInput& in);
// The bar of a W × H switch with a bar `barHeight` high (y-up).
QRectF switchBarFrame(qreal W, qreal H, qreal barHeight, qreal focusRingSize);
// The focus ring around a bar frame.
inline QRectF switchFocusRingRect(const QRectF& bar) {
    return bar.adjusted(-2, -2, 2, 2);
}

class QVSwitcher : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kGoldenRatio = 1.5707963267948966;
    static constexpr qreal kDecreasedGoldenRatio = 1.38;
    static constexpr float kEnabledOpacity = 1.0f;
    static constexpr float kDisabledOpacity = 0.5f;

    explicit QVSwitcher(QWidget* parent = nullptr);

    // Drawing properties; setting one re-renders.
    QColor barColor() const { return barColor_; }
    void setBarColor(const QColor& c);
    QColor disabledBarColor() const { return disabledBarColor_; }
    void setDisabledBarColor(const QColor& c);
    QColor disabledBorderColor() const { return disabledBorderColor_; }
    void setDisabledBorderColor(const QColor& c);
    QColor knobColor() const { return knobColor_; }
    void setKnobColor(const QColor& c);
    QColor knobHoverColor() const { return knobHoverColor_; }
    void setKnobHoverColor(const QColor& c);
    QColor knobDownColor() const { return knobDownColor_; }
    void setKnobDownColor(const QColor& c);
    QImage inactiveIcon() const { return inactiveIcon_; }
    void setInactiveIcon(const QImage& image);
    QImage activeIcon() const { return activeIcon_; }
    void setActiveIcon(const QImage& image);
    qreal barHeight() const { return barHeight_; }
    // The bar takes the new height at the next size pass.
    void setBarHeight(qreal h);
    double animationDuration = 0.3;
    bool ignoreRatio = true;
    qreal focusRingSize = 3;

    bool isOn() const { return isOn_; }
    // Re-renders with animation; sends no action.
    void setIsOn(bool on);
    // Presses and drags are ignored while either is set; so is the space bar, and the switch leaves
    // the Tab chain.
    bool lockInteraction() const { return lockInteraction_; }
    void setLockInteraction(bool on);
    bool isCoverViewShow() const { return isCoverViewShow_; }
    void setIsCoverViewShow(bool on);

    // Sent when the user changes the state.
    std::function<void(QVSwitcher*)> action;

    bool isMouseDown() const { return isMouseDown_; }
    bool hasDragged() const { return hasDragged_; }
    bool isDraggingTowardsOn() const { return isDraggingTowardsOn_; }
    bool hover() const { return hover_; }
    bool isKey() const { return isKey_; }
    int dragEvents() const { return dragEvents_; }
    // The tag of the knob's hover rectangle, new at each registration; -1 before the first.
    int trackTag() const { return trackTag_; }

    // Geometry (y-up).
    QRectF rectForKnob() const;
    QRectF barFrame() const { return barFrame_; }
    QRectF focusRingRect() const { return switchFocusRingRect(barFrame_); }
    qreal focusRingRadius() const { return rectForKnob().height() / 2 + focusRingSize; }

    // What the switch shows, and what it is heading for when an animation runs.
    struct Look {
        QRectF knob; // y-up
        QColor barBorder, barFill, knobFill, knobShadow;
        qreal opacity = 1;
    };
    Look displayedLook() const;
    Look targetLook() const { return to_; }
    bool isAnimating() const { return anim_.state() == QAbstractAnimation::Running; }

    void reloadLayerSize();
    void reloadLayerAnimated(bool animated);
    // The loaded-from-description step: the size pass and the knob icon's size and place.
    void awakeFromNib();
    void setupIcon();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool acceptsPointer() const { return isEnabled() && !lockInteraction_ && !isCoverViewShow_; }
    bool displayedOn() const { return hasDragged_ ? isDraggingTowardsOn_ : isOn_; }
    void registerTracking();
    void updateFocusPolicy();
    void sendAction();
    void clearPress();
    Look computeTarget() const;
    QRectF knobRect(qreal currentKnobWidth) const;

    QColor barColor_ = QColor::fromRgbF(0.27f, 0.86f, 0.36f);
    QColor disabledBarColor_ = Qt::transparent;
    QColor disabledBorderColor_ = QColor::fromRgbF(0, 0, 0, 0.2f);
    QColor knobColor_ = Qt::white;
    QColor knobHoverColor_ = Qt::white;
    QColor knobDownColor_ = Qt::white;
    QImage inactiveIcon_;
    QImage activeIcon_;
    qreal barHeight_ = 13;
    bool isOn_ = false;
    bool isMouseDown_ = false;
    bool hasDragged_ = false;
    bool isDraggingTowardsOn_ = false;
    bool lockInteraction_ = false;
    bool isKey_ = false;
    int trackTag_ = -1;
    int nextTrackTag_ = 0;
    bool hover_ = false;
    bool isCoverViewShow_ = false;
    int dragEvents_ = 0;

    QRectF barFrame_;
    QRectF iconRect_; // in knob coordinates, y-up; empty until setupIcon
    QRectF trackRect_;
    Look from_, to_;
    QVariantAnimation anim_;
    // The knob icon's cross-fade.
    QImage iconFrom_, iconTo_;
    QVariantAnimation iconAnim_;
};

} // namespace qv::dazu
