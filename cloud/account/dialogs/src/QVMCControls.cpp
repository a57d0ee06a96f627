/*
 * Draws the dialogs' custom buttons and provides the base view for the pages that hold them. One
 * button family keeps its colours in fields and picks among them by its enabled, pressed and hover
 * state; the other looks its style up in a fixed table by identifier at each paint. The base view
 * tells subclasses when they appear and disappear, and blocks its controls during a wait. That
 * blocking is done from timers, so a change of the waiting state takes effect after the current
 * event and not inside the call.
 */
#include "qv/cloud/dialogs/QVMCControls.h"

#include "qv/appkit/Appearance.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QTimer>

namespace qv::cloud::dialogs {

// ---- the button drawn in its state's colours

PlumeCustomButton::PlumeCustomButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setAttribute(Qt::WA_Hover);
    setFlat(true);
}

// Each generated setter stores the colour and asks for a repaint, as the paint code reads the
// fields directly. The macro ends with the list below.
#define QV_PLUME_SETTER(name, field)                                                                         \
    void PlumeCustomButton::name(const QColor& c) {                                                          \
        field = c;                                                                                           \
        update();                                                                                            \
    }
QV_PLUME_SETTER(setBorderNormalColor, borderNormalColor)
QV_PLUME_SETTER(setBackgroundNormalColor, backgroundNormalColor)
QV_PLUME_SETTER(setBackgroundHighlightColor, backgroundHighlightColor)
QV_PLUME_SETTER(setBackgroundClickColor, backgroundClickColor)
QV_PLUME_SETTER(setBackgroundDisableColor, backgroundDisableColor)
QV_PLUME_SETTER(setTitleColor, titleColor)
QV_PLUME_SETTER(setTitleDisableColor, titleDisableColor)
#undef QV_PLUME_SETTER

void PlumeCustomButton::setCornerRadius(qreal radius) {
    cornerRadius = radius;
    update();
}

void PlumeCustomButton::setBorderWidth(qreal width) {
    borderWidth = width;
    update();
}

// Reads 0xRRGGBB and ignores the top byte: 0x2D82DC becomes red 45, green 130, blue 220, fully
// opaque.
QColor PlumeCustomButton::getColorWithHex(quint32 rgb) {
    return QColor::fromRgb(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// The first state that applies wins: disabled, then pressed, then hovered, then normal. A colour
// that was not set paints as transparent, with no fallback to the normal one.
QColor PlumeCustomButton::currentBackgroundColor() const {
    const auto pick = [](const std::optional<QColor>& c) { return c.value_or(QColor(Qt::transparent)); };
    if (!isEnabled()) return pick(backgroundDisableColor);
    if (mouseDownFlag) return pick(backgroundClickColor);
    if (mouseHover) return pick(backgroundHighlightColor);
    return pick(backgroundNormalColor);
}

QColor PlumeCustomButton::currentTitleColor() const {
    const std::optional<QColor>& c = isEnabled() ? titleColor : titleDisableColor;
    return c.value_or(palette().color(QPalette::ButtonText));
}

// Paints everything itself and does not call the base class, so an icon or the style's own frame
// would not appear.
void PlumeCustomButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so the path moves in by half the border: with a border of 2
    // it is inset by 1 and the outer half still fits in the widget.
    const QRectF area =
        QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath path;
    path.addRoundedRect(area, cornerRadius, cornerRadius);
    painter.fillPath(path, currentBackgroundColor());
    if (borderWidth > 0 && borderNormalColor) painter.strokePath(path, QPen(*borderNormalColor, borderWidth));
    if (hasFocus()) painter.strokePath(path, QPen(palette().color(QPalette::Highlight), 2));
    painter.setPen(currentTitleColor());
    painter.setFont(font());
    // Centred in the whole widget and not in the inset area, so the border width does not shift
    // the title.
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void PlumeCustomButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    mouseHover = true;
    update();
}

void PlumeCustomButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    mouseHover = false;
    update();
}

void PlumeCustomButton::mousePressEvent(QMouseEvent* event) {
    if (isEnabled()) mouseDownFlag = true;
    update();
    QPushButton::mousePressEvent(event);
}

// The flag is cleared before the base class emits clicked. A slot that opens a dialog would
// otherwise run while the button still looks pressed.
void PlumeCustomButton::mouseReleaseEvent(QMouseEvent* event) {
    mouseDownFlag = false;
    update();
    QPushButton::mouseReleaseEvent(event);
}

void PlumeCustomButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // A button disabled while held down may not get its release event. Without the reset it would
    // look pressed once enabled again.
    if (event->type() == QEvent::EnabledChange) {
        mouseDownFlag = false;
        update();
    }
    // A switch between light and dark appearance arrives as a palette change, so the colours are
    // chosen again here.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        setButtonColor();
}

namespace {

// Values are 0xRRGGBB for getColorWithHex. The presets below fill the fields by position, so a new
// field or another order has to be carried into each of them.
struct Preset {
    quint32 normal, highlight, click, disable, title, titleDisable;
};
constexpr Preset kBlue{0x2D82DC, 0x39AAFF, 0x2877B2, 0xB3B3B3, 0xFFFFFF, 0xF2F2F2};
constexpr Preset kGrayLight{0x888888, 0xBABABA, 0x5B5B5B, 0xB3B3B3, 0xFFFFFF, 0xF2F2F2};
constexpr Preset kGrayDark{0x666666, 0x888888, 0x444444, 0x4D4D4D, 0xE8E8E8, 0x848484};

} // namespace

// These colours are the same in light and dark appearance, so setting them once is enough.
PlumeCustomButtonBlue::PlumeCustomButtonBlue(const QString& title, QWidget* parent)
    : PlumeCustomButton(title, parent) {
    backgroundNormalColor = getColorWithHex(kBlue.normal);
    backgroundHighlightColor = getColorWithHex(kBlue.highlight);
    backgroundClickColor = getColorWithHex(kBlue.click);
    backgroundDisableColor = getColorWithHex(kBlue.disable);
    titleColor = getColorWithHex(kBlue.title);
    titleDisableColor = getColorWithHex(kBlue.titleDisable);
}

PlumeCustomButtonGray::PlumeCustomButtonGray(const QString& title, QWidget* parent)
    : PlumeCustomButton(title, parent) {
    setButtonColor();
}

// Looks at the appearance at the moment of the call, hence it has to run again after a change. It
// overwrites colours set through the setters.
void PlumeCustomButtonGray::setButtonColor() {
    const Preset& p = qv::appkit::isDarkModeOC() ? kGrayDark : kGrayLight;
    backgroundNormalColor = getColorWithHex(p.normal);
    backgroundHighlightColor = getColorWithHex(p.highlight);
    backgroundClickColor = getColorWithHex(p.click);
    backgroundDisableColor = getColorWithHex(p.disable);
    titleColor = getColorWithHex(p.title);
    titleDisableColor = getColorWithHex(p.titleDisable);
    update();
}

// ---- the step pages' button

namespace {

// An entry that is not filled is drawn as a link: no background, and an underline under the mouse.
// fitToTitle is read for such entries alone. Colours carry no alpha, which QColor::fromRgb ignores
// anyway.
struct Look {
    const char* identifier;
    bool filled;
    QRgb title;
    QRgb normal, hover, pressed;
    bool fitToTitle;
};
constexpr Look kLooks[] = {
    {"qvmc_wizard_main_button", true, 0xFFFFFF, 0x2D82DC, 0x55AAF0, 0x9BCDFA, false},
    {"qvmc_wizard_previous_button", true, 0xFFFFFF, 0x646464, 0x808080, 0xB3B3B3, false},
    {"qvmc_wizard_option_button1", true, 0xFFFFFF, 0x646464, 0x808080, 0xB3B3B3, false},
    {"qvmc_wizard_link_button_help", false, 0x007AFF, 0, 0, 0, true},
    {"qvmc_wizard_link_button_jump", false, 0x007AFF, 0, 0, 0, false},
    {"qvmc_wizard_link_button_jump1", false, 0x007AFF, 0, 0, 0, false},
};

// Matches the whole identifier, case included. The result points into the static table, so it
// stays valid; null means the button keeps the standard look.
const Look* lookOf(const QString& identifier) {
    for (const Look& look : kLooks)
        if (identifier == QLatin1String(look.identifier)) return &look;
    return nullptr;
}

} // namespace

QVMCButton::QVMCButton(const QString& identifier, const QString& title, QWidget* parent)
    : QPushButton(title, parent), identifier_(identifier) {
    setObjectName(identifier);
    setAttribute(Qt::WA_Hover);
    if (const Look* look = lookOf(identifier); look && !look->filled) {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        // Measured once, for the title given at construction. A longer title set later does not
        // widen the button.
        if (look->fitToTitle) setFixedWidth(sizeHint().width());
    }
}

// No value means that no background is to be painted, as for links and unlisted identifiers.
// Pressed wins over hover.
std::optional<QColor> QVMCButton::fillColor(bool hover, bool pressed) const {
    const Look* look = lookOf(identifier_);
    if (!look || !look->filled) return std::nullopt;
    return QColor::fromRgb(pressed ? look->pressed : hover ? look->hover : look->normal);
}

std::optional<QColor> QVMCButton::titleColor() const {
    const Look* look = lookOf(identifier_);
    if (!look) return std::nullopt;
    return QColor::fromRgb(look->title);
}

void QVMCButton::paintEvent(QPaintEvent* event) {
    const Look* look = lookOf(identifier_);
    if (!look) return QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (const std::optional<QColor> fill = fillColor(underMouse(), isDown())) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 3.0, 3.0);
        // A disabled button keeps its colour family, made 30 percent brighter.
        painter.fillPath(path, isEnabled() ? *fill : fill->lighter(130));
    }
    // titleColor() has a value here, because the identifier was found in the table above.
    QColor title = *titleColor();
    // 140 of 255 leaves the title about 55 percent opaque.
    if (!isEnabled()) title.setAlpha(140);
    painter.setPen(title);
    QFont f = font();
    f.setUnderline(!look->filled && underMouse());
    painter.setFont(f);
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The pen is 2 wide and centred on the line, so an inset of 1 keeps the ring inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3.0, 3.0);
    }
}

// ---- the step pages' base view

QVMCBaseView::QVMCBaseView(QWidget* parent) : QWidget(parent) {}

// A call that changes nothing returns early, so each hook runs once per change. The hook comes
// last and finds presented_, the default button and the focus already updated.
void QVMCBaseView::setPresented(bool on) {
    if (on == presented_) return;
    presented_ = on;
    if (mainButton) {
        if (auto* push = qobject_cast<QPushButton*>(mainButton.data())) push->setDefault(on);
        if (on) mainButton->setFocus(Qt::OtherFocusReason);
    }
    if (on)
        viewDidPresent();
    else
        viewDidDisappear();
}

// The value is kept even when the page has no previous button.
void QVMCBaseView::setCanPrevious(bool on) {
    canPrevious_ = on;
    if (btnPrevious) btnPrevious->setVisible(on);
}

void QVMCBaseView::setPreviousEnabled(bool on) {
    previousEnabled_ = on;
    if (btnPrevious) btnPrevious->setEnabled(on);
}

// Collects focusable widgets from top to bottom. It does not look inside one it has found, since
// disabling a widget disables its children as well. Child windows are skipped, and a null view
// gives an empty list.
QList<QWidget*> QVMCBaseView::getResponedControls(QWidget* view) {
    QList<QWidget*> out;
    if (!view) return out;
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow()) continue;
        if (widget->focusPolicy() != Qt::NoFocus)
            out << widget;
        else
            out << getResponedControls(widget);
    }
    return out;
}

void QVMCBaseView::saveControlsEnableStateAndDisableControlls() {
    for (QWidget* control : getResponedControls(this)) {
        // A second call before the restore must not record the false written by the first one, or
        // the control would stay disabled for good. The first recorded state is therefore kept.
        if (!dictEnableAttrs.contains(control)) {
            dictEnableAttrs.insert(control, control->isEnabled());
            saved_ << control;
        }
        control->setEnabled(false);
    }
}

// Controls deleted during the wait have become null in saved_ and are skipped. Clearing both
// containers lets the next wait record fresh states.
void QVMCBaseView::restoreControlsEnableState() {
    for (const QPointer<QWidget>& control : saved_)
        if (control) control->setEnabled(dictEnableAttrs.value(control.data(), true));
    dictEnableAttrs.clear();
    saved_.clear();
}

// Ignored while the state is unchanged, and for a page that is not presented unless its stage is
// -1.
void QVMCBaseView::setWaitting(bool on) {
    if ((stage != -1 && !presented_) || on == waitting_) return;
    waitting_ = on;
    const QPointer<QVMCBaseView> self(this);
    if (on) {
        // The indicator appears after 300 ms, so a shorter wait shows none. If the wait has ended
        // by then, this timer hides the indicator and restores the controls instead.
        QTimer::singleShot(300, this, [self] {
            if (!self || !self->progressIndicator) return;
            if (self->waitting_) {
                self->progressIndicator->setRange(0, 0);
                self->progressIndicator->show();
            } else {
                self->progressIndicator->hide();
                self->restoreControlsEnableState();
            }
        });
        // Started after the timer above but due before it: the controls are blocked as soon as the
        // current event is done, long before the indicator shows.
        QTimer::singleShot(0, this, [self] {
            if (self) self->saveControlsEnableStateAndDisableControlls();
        });
        return;
    }
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        if (self->progressIndicator) self->progressIndicator->hide();
        self->restoreControlsEnableState();
    });
}

} // namespace qv::cloud::dialogs
