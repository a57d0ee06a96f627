/*
 * Draws the buttons and turns mouse, keyboard and accessibility input into one click path.
 * QVBaseButton tracks hover and press, repeats long clicks through a replaceable timer and ends in
 * performClick, which runs btnAction and emits clicked. The classes built on it decide the look:
 * paintEvent asks backgroundImage for a picture, made from the state flags and the colour fields,
 * and lays the focus ring over it. Layout is mostly computed with y pointing up and passed through
 * flipY just before drawing.
 */
#include "dazu/common/UI/QVButtons.h"

#include "qv/profiles/PopupFillers.h"

#include <QAccessibleWidget>
#include <QCursor>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace qv::dazu {

// Shared by all buttons. Code that sets it during a press makes that press end without a click at
// the next move or release; every new press clears it.
bool g_cancelMouseDown = false;

namespace {

// timer_ is a member and also a QObject child of the owner, so this object must be destroyed
// before the owner's QObject base. QVBaseButton sees to that by holding its timers as members.
class QtButtonTimer final : public ButtonTimer {
public:
    explicit QtButtonTimer(QObject* owner) : timer_(owner) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, owner, [this] {
            // Calls a copy, because the callback may call start or stop on this same timer, as the
            // long click does, and that replaces fire_ while it is still running.
            if (auto fire = fire_) fire();
        });
    }
    void start(int ms, std::function<void()> fire) override {
        fire_ = std::move(fire);
        timer_.start(ms);
    }
    void stop() override {
        timer_.stop();
        fire_ = nullptr;
    }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

// Lays the text out in `rect` (y-down), wrapping by word, at most `maxLines` lines, the last visible
// line cut at its tail.
void drawWrapped(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                 Qt::Alignment alignment, int maxLines) {
    if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty()) return;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QString> lines;
    for (int n = 0; n < maxLines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(rect.width());
        // True when text remains beyond this line. With maxLines 2 and text that wraps to three
        // lines, the second line then takes everything from its start on, and elidedText cuts that
        // to the width and adds the ellipsis.
        const bool more = line.textStart() + line.textLength() < text.size();
        if (n == maxLines - 1 && more) {
            lines.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, rect.width()));
            break;
        }
        // Trimmed because a wrapped line keeps the space at its break, which would push
        // right-aligned text away from the edge.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    p.setFont(font);
    p.setPen(color);
    qreal y = rect.top();
    for (const QString& line : lines) {
        p.drawText(QRectF(rect.left(), y, rect.width(), metrics.height()), int(alignment) | Qt::AlignVCenter,
                   line);
        y += metrics.height();
    }
}

} // namespace

// Returned by reference so that the factory can be replaced. A button fetches its two timers in
// its constructor, so a replacement reaches only buttons made after it.
ButtonTimerFactory& buttonTimerFactory() {
    static ButtonTimerFactory factory = [](QObject* owner) -> std::unique_ptr<ButtonTimer> {
        return std::make_unique<QtButtonTimer>(owner);
    };
    return factory;
}

// Converts between y up and y down: in a height of 100, a rectangle at y 10 and 20 high moves to
// 70. Applying it twice gives the first rectangle back.
QRectF flipY(const QRectF& r, qreal height) {
    return QRectF(r.x(), height - r.y() - r.height(), r.width(), r.height());
}

// Moves each channel towards 1 by `level`, alpha included, so a translucent colour also becomes
// more opaque. At level 0.5, 0.8 becomes 0.9.
QColor highlighted(const QColor& c, qreal level) {
    auto mix = [level](float a) { return float(a * (1 - level) + level); };
    return QColor::fromRgbF(mix(c.redF()), mix(c.greenF()), mix(c.blueF()), mix(c.alphaF()));
}

// Tells whether a colour counts as not set: all four channels must be zero. Transparent white does
// not qualify, nor does a default QColor, whose alpha is full.
bool isClear(const QColor& c) {
    return c.alpha() == 0 && c.red() == 0 && c.green() == 0 && c.blue() == 0;
}

QColor grey(int n) {
    return QColor(n, n, n);
}

// ---- QVBaseButton -------------------------------------------------------------------------

namespace {

// What assistive tools see of the suite's buttons: a push button named by its text, whose press is
// the button's own click (its action and its guard), as a click with the mouse or the space bar.
class BaseButtonAccessible final : public QAccessibleWidget {
public:
    explicit BaseButtonAccessible(QVBaseButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        // Falls back to the button text when no accessible name was given. The ampersands that
        // mark a mnemonic are left out so that they are not read aloud.
        if (t == QAccessible::Name && s.isEmpty()) s = button()->text().remove(QLatin1Char('&'));
        return s;
    }
    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        st.pressed = button()->bMouseDown();
        return st;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name != pressAction()) return QAccessibleWidget::doAction(name);
        QVBaseButton* b = button();
        // Checked here and again when the queued call runs, since the button can be disabled,
        // start an action or be deleted in between.
        if (!b->isEnabled() || b->bActionIn()) return;
        // Done after the tool's call returns, as a click of the mouse would be.
        QPointer<QVBaseButton> guarded(b);
        QTimer::singleShot(0, b, [guarded] {
            if (guarded && guarded->isEnabled() && !guarded->bActionIn()) guarded->performClick();
        });
    }

private:
    QVBaseButton* button() const { return static_cast<QVBaseButton*>(widget()); }
};

// Returns null for other objects, which lets Qt go on to its remaining factories.
QAccessibleInterface* baseButtonAccessible(const QString&, QObject* object) {
    auto* button = qobject_cast<QVBaseButton*>(object);
    return button ? new BaseButtonAccessible(button) : nullptr;
}

} // namespace

QVBaseButton::QVBaseButton(QWidget* parent) : QAbstractButton(parent) {
    // The static initialiser installs the factory once, with the first button, however many are
    // made.
    static const bool accessible = [] {
        QAccessible::installFactory(baseButtonAccessible);
        return true;
    }();
    (void)accessible;
    setText(QString());
    // The buttons mirror their own drawing; the layout's mirroring would do it twice.
    setLayoutDirection(Qt::LeftToRight);
    setFocusPolicy(Qt::StrongFocus);
    longTimer_ = buttonTimerFactory()(this);
    actionTimer_ = buttonTimerFactory()(this);
    // Paired with the removal in the destructor; without that the observer list would keep a
    // pointer to a dead button.
    qv::appkit::addObserverForThemeChange(this);
}

QVBaseButton::~QVBaseButton() {
    qv::appkit::removeObserverForThemeChange(this);
}

void QVBaseButton::setCanHover(bool on) {
    canHover_ = on;
    // Without tracking, Qt sends move events only while a mouse button is held, so hover could not
    // be noticed.
    setMouseTracking(on);
    if (!on) {
        bHover_ = false;
        update();
    }
}

void QVBaseButton::setBMouseDown(bool down) {
    bMouseDown_ = down;
    update();
}

void QVBaseButton::setBHover(bool hover) {
    bHover_ = hover;
    update();
}

void QVBaseButton::setCornerRadius(qreal r) {
    cornerRadius_ = r;
    update();
}

void QVBaseButton::setBordered(bool on) {
    bordered_ = on;
    update();
}

QPainterPath QVBaseButton::backgroundPath() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    return path;
}

// Tests the rounded shape that is also filled, so a press in the cut-off corner does not count:
// with radius 10, the point (0, 0) is outside.
bool QVBaseButton::hitButton(const QPoint& pos) const {
    return backgroundPath().contains(QPointF(pos));
}

// Asks for the pointer position because enabling a button under a resting pointer brings no move
// event of its own.
void QVBaseButton::checkMouseLocation() {
    if (!window()) return;
    bHover_ = hitButton(mapFromGlobal(QCursor::pos()));
    update();
}

void QVBaseButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) return;
    if (isEnabled())
        checkMouseLocation();
    else
        bHover_ = false;
    update();
}

// The base class handler is not called: press, release and the clicked signal are handled here.
// pressing_ lasts for the whole press, while bMouseDown_ drops when the pointer leaves the shape
// and returns with it.
void QVBaseButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !isEnabled() || bActionIn_ || pressing_) return;
    if (!hitButton(event->position().toPoint())) return;
    pressing_ = true;
    setBMouseDown(true);
    hasLongClicked_ = false;
    g_cancelMouseDown = false;
    if (allowLongClick) scheduleLongClick(500);
}

// A single shot that arms itself again: held down, the button calls btnLongAction after 500 ms,
// then at about 600, 700 and so on, also while the pointer is outside. The first firing sets
// hasLongClicked_, which keeps the release from counting as a click.
void QVBaseButton::scheduleLongClick(int ms) {
    longTimer_->start(ms, [this] {
        if (!pressing_) return;
        hasLongClicked_ = true;
        if (btnLongAction) btnLongAction(this);
        // Asked again because btnLongAction may have ended the press, for example by hiding the
        // button.
        if (pressing_) scheduleLongClick(100);
    });
}

void QVBaseButton::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const bool inside = hitButton(event->position().toPoint());
    if (pressing_) {
        if (g_cancelMouseDown) return endPress(false);
        if (inside != bMouseDown_) setBMouseDown(inside);
        return;
    }
    // Hover is followed only between presses; during one, bMouseDown_ shows where the pointer is.
    if (canHover_ && isEnabled() && inside != bHover_) setBHover(inside);
}

void QVBaseButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!pressing_ || event->button() != Qt::LeftButton) return;
    endPress(!g_cancelMouseDown && hitButton(event->position().toPoint()));
}

// Ends a press from release, cancel or hide. All press state is reset before performClick, so an
// action that hides the button comes back through hideEvent, finds pressing_ false and does
// nothing.
void QVBaseButton::endPress(bool releasedInside) {
    if (!pressing_) return;
    pressing_ = false;
    longTimer_->stop();
    bMouseDown_ = false;
    // The hover look stays off after a press, even with the pointer still inside, until a later
    // move sets it again.
    bHover_ = false;
    update();
    const bool click = releasedInside && !hasLongClicked_;
    hasLongClicked_ = false;
    if (click) performClick();
}

void QVBaseButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (!isEnabled()) return;
    bHover_ = false;
    update();
}

void QVBaseButton::hideEvent(QHideEvent* event) {
    // A window that closes or hides during a press ends it without a click.
    endPress(false);
    QAbstractButton::hideEvent(event);
}

void QVBaseButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && isEnabled() && !bActionIn_) {
        performClick();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// Does not test bActionIn_ itself; the press, space and accessibility paths do so before they get
// here.
void QVBaseButton::performClick() {
    if (!clickGuard) {
        doAction();
        emit clicked(false);
        return;
    }
    // Set before the action, so that a new press or space is refused while the action runs an
    // event loop of its own. resetAtionStatus follows 100 ms after the action is done.
    bActionIn_ = true;
    doAction();
    emit clicked(false);
    actionTimer_->start(100, [this] { resetAtionStatus(); });
}

void QVBaseButton::doAction() {
    if (btnAction) btnAction(this);
}

// ---- QVColorButton ------------------------------------------------------------------------

QVColorButton::QVColorButton(QWidget* parent) : QVBaseButton(parent) {}

// The setters repaint; hoverColor, mouseDownColor and disabledColor are plain fields, so a change
// to one of them shows only at the next paint.
void QVColorButton::setBackgroundColor(const QColor& c) {
    backgroundColor = c;
    update();
}
void QVColorButton::setBorderColor(const QColor& c) {
    borderColor = c;
    update();
}
void QVColorButton::setSelectColor(const QColor& c) {
    selectColor = c;
    update();
}
void QVColorButton::setTextColor(const QColor& c) {
    textColor = c;
    update();
}
void QVColorButton::setDisabledTextColor(const std::optional<QColor>& c) {
    disabledTextColor = c;
    update();
}
void QVColorButton::setAlterImage(const QImage& image) {
    alterImage = image;
    update();
}
void QVColorButton::setBSelect(bool on) {
    bSelect = on;
    update();
}

// The first matching state wins: disabled, pressed, hover if hoverOverSelection, selected, then
// hover. A selected button under the pointer thus keeps selectColor unless that flag is set.
// Disabled with no disabledColor, the background goes halfway to white, so grey 204 becomes about
// 230.
QColor QVColorButton::backFillColor() const {
    if (!isEnabled()) return isClear(disabledColor) ? highlighted(backgroundColor, 0.5) : disabledColor;
    if (bMouseDown() && !isClear(mouseDownColor)) return mouseDownColor;
    if (hoverOverSelection && bHover()) return hoverColor;
    if (bSelect && !isClear(selectColor)) return selectColor;
    return bHover() ? hoverColor : backgroundColor;
}

QColor QVColorButton::titleColor() const {
    return !isEnabled() && disabledTextColor ? *disabledTextColor : textColor;
}

// Sized in device pixels but painted in widget units: 100 by 30 at a ratio of 1.5 makes an image
// of 150 by 45. An empty widget gives a null image, which callers check before they open a painter
// on it.
QImage QVColorButton::newImage() const {
    if (width() <= 0 || height() <= 0) return QImage();
    const qreal dpr = devicePixelRatioF();
    QImage image(QSize(qRound(width() * dpr), qRound(height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
}

// The stroke is centred on the inset outline, so inset 0.5 with width 1 fills exactly the
// outermost pixel.
void QVColorButton::fillBackground(QPainter& p, qreal inset, qreal lineWidth, const QColor& stroke) const {
    p.fillPath(backgroundPath(), backFillColor());
    if (!isBordered() || lineWidth <= 0) return;
    QPainterPath border;
    border.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius(),
                          cornerRadius());
    p.strokePath(border, QPen(stroke, lineWidth));
}

QImage QVColorButton::backgroundImage() const {
    QImage image = newImage();
    if (image.isNull()) return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    fillBackground(p, 0.8, borderWidth, borderColor);
    const qreal W = width(), H = height();
    const QFontMetricsF metrics(font());
    const qreal tw = metrics.horizontalAdvance(text()), th = metrics.height();
    // Keeps 10 free on each side and centres what remains; longer text is elided to this width.
    qreal textWidth = std::max<qreal>(0, std::min(W - 20, tw));
    qreal textX = (W - textWidth) / 2;
    if (!alterImage.isNull()) {
        const QSizeF is = alterImage.deviceIndependentSize();
        // Image, gap and text are centred as one block. With W 100, text 200 wide, an image of 16
        // and a gap of 4, the text gets 60, the image starts at 10 and the text at 30.
        textWidth = std::max<qreal>(0, std::min(W - 20 - is.width() - iconTextMargin, textWidth));
        const qreal ix = (W - textWidth - is.width() - iconTextMargin) / 2, iy = (H - is.height()) / 2;
        p.drawImage(flipY(QRectF(ix, iy, is.width(), is.height()), H), alterImage);
        textX = ix + is.width() + iconTextMargin;
    }
    if (textWidth > 0 && !text().isEmpty()) {
        p.setFont(font());
        p.setPen(titleColor());
        const QRectF r = flipY(QRectF(textX, (H - th) / 2, textWidth, th), H);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(text(), Qt::ElideRight, textWidth));
    }
    return image;
}

void QVColorButton::paintEvent(QPaintEvent*) {
    const QImage image = backgroundImage();
    if (image.isNull()) return;
    QPainter p(this);
    p.drawImage(QPointF(0, 0), image);
    if (hasFocus() && isUserCustomFocusRing) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius(), cornerRadius());
        p.strokePath(ring, QPen(palette().color(QPalette::Highlight), 2));
    }
}

// Sets the colours that the style ties to the light or dark appearance; noStyle keeps whatever the
// caller chose. Plain fields may be written after a setter, as update() only schedules the paint.
void QVColorButton::doThemeChange() {
    const bool dark = qv::appkit::isDarkModeOC();
    auto pick = [dark](QColor light, QColor darkColor) { return dark ? darkColor : light; };
    switch (style) {
    case QVButtonStyle::noStyle:
        return;
    case QVButtonStyle::customButton:
        setTextColor(pick(Qt::black, grey(232)));
        setBackgroundColor(pick(grey(204), grey(102)));
        disabledColor = pick(grey(230), grey(77));
        setDisabledTextColor(pick(grey(153), grey(132)));
        hoverColor = pick(grey(229), grey(136));
        mouseDownColor = pick(grey(140), grey(68));
        return;
    case QVButtonStyle::okButton:
        setTextColor(pick(Qt::white, grey(232)));
        return;
    case QVButtonStyle::cancelButton:
        setTextColor(pick(Qt::white, grey(232)));
        disabledColor = pick(grey(179), grey(77));
        setDisabledTextColor(pick(grey(242), grey(132)));
        return;
    }
}

void QVColorButton::makeCancelButton() {
    setCanHover(true);
    setBackgroundColor(grey(136));
    hoverColor = grey(186);
    mouseDownColor = grey(91);
    disabledColor = grey(179);
    setTextColor(Qt::white);
    setDisabledTextColor(grey(242));
    // Set before doThemeChange, which picks its colours by style and here replaces some of those
    // above: in dark mode disabledColor goes from 179 to 77.
    style = QVButtonStyle::cancelButton;
    doThemeChange();
}

// ---- QVColorImageButton -------------------------------------------------------------------

ImageButtonGeometry imageButtonGeometry(QSizeF bounds, qreal iconSize, qreal iconMarginLeft,
                                        qreal iconMarginText, qreal textMarginRight, bool arabic) {
    // Arabic mirrors the layout. With bounds 200 by 40, icon 24 and margins 10, 8 and 6, the icon
    // is at x 10 and the text at 42, 152 wide; in Arabic the icon is at 166 and the text at 6,
    // again 152 wide. Narrow bounds can make textWidth negative, and drawText then draws nothing.
    const qreal W = bounds.width(), H = bounds.height();
    ImageButtonGeometry g;
    g.iconRect = QRectF(arabic ? W - iconMarginLeft - iconSize : iconMarginLeft, (H - iconSize) / 2, iconSize,
                        iconSize);
    if (arabic) {
        g.textWidth = g.iconRect.x() - iconMarginText - textMarginRight;
        g.textX = g.iconRect.x() - iconMarginText - g.textWidth;
    } else {
        g.textWidth = W - (g.iconRect.x() + g.iconRect.width()) - iconMarginText - textMarginRight;
        g.textX = g.iconRect.x() + g.iconRect.width() + iconMarginText;
    }
    return g;
}

QVColorImageButton::QVColorImageButton(QWidget* parent) : QVColorButton(parent) {}

// One lookup for all buttons, returned by reference so that it can be replaced. A name that cannot
// be loaded gives a null image, which is skipped when drawing.
std::function<QImage(const QString&)>& QVColorImageButton::imageNamed() {
    static std::function<QImage(const QString&)> lookup = [](const QString& name) {
        return QImage(QStringLiteral(":/images/") + name);
    };
    return lookup;
}

void QVColorImageButton::setControlID(int id) {
    controlID_ = id;
    // Goes back to the plain layout, so a caller that wants the one with a description has to set
    // textLayout after this call.
    textLayout = TextLayoutMode::normal;
    update();
}

void QVColorImageButton::setBtnInfo(const QVariant& info) {
    btnInfo_ = info;
    // Other kinds of value are only stored. From a UIInfo, the optional parts that are absent
    // leave the button's present title, icon or description in place.
    if (info.metaType() != QMetaType::fromType<qv::profiles::UIInfo>()) return;
    const auto ui = info.value<qv::profiles::UIInfo>();
    tag_ = static_cast<int>(ui.value);
    if (ui.simpleTitle) setText(*ui.simpleTitle);
    if (ui.icon) setIcon(imageNamed()(*ui.icon));
    if (ui.desc) descText = *ui.desc;
    update();
}

void QVColorImageButton::setIcon(const QImage& image) {
    icon_ = image;
    update();
}

void QVColorImageButton::setIconSize(qreal side) {
    iconSize_ = side;
    update();
}

ImageButtonGeometry QVColorImageButton::geometry() const {
    return imageButtonGeometry(QSizeF(size()), iconSize_, iconMarginLeft, iconMarginText, textMarginRight,
                               qv::appkit::isArabicOC());
}

// Painted from back to front: background, disc, icon, selection ring, text. The icon keeps its own
// size, centred in the icon area; iconSize_ sets only that area.
QImage QVColorImageButton::backgroundImage() const {
    QImage image = newImage();
    if (image.isNull()) return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    fillBackground(p, 0.5, 1, borderColor);
    const qreal H = height();
    const ImageButtonGeometry g = geometry();
    const QRectF iconArea = flipY(g.iconRect, H);
    if (iconBackColor) {
        p.setPen(Qt::NoPen);
        p.setBrush(*iconBackColor);
        p.drawEllipse(iconArea);
    }
    if (!icon_.isNull()) {
        const QSizeF is = icon_.deviceIndependentSize();
        const QRectF r(g.iconRect.x() + (g.iconRect.width() - is.width()) / 2, (H - is.height()) / 2,
                       is.width(), is.height());
        p.drawImage(flipY(r, H), icon_);
    }
    if (bSelect && selectIconBorder > 0) {
        // Half the pen width inward, so that the ring's outer edge meets the disc's edge: a border
        // of 4 is inset by 2. The brush is cleared first, or the ring would be filled over the
        // icon.
        const qreal half = selectIconBorder / 2;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(selectIconBorderColor, selectIconBorder));
        p.drawEllipse(iconArea.adjusted(half, half, -half, -half));
    }
    drawText(p, H, g);
    return image;
}

void QVColorImageButton::drawText(QPainter& p, qreal H, const ImageButtonGeometry& g) const {
    if (g.textWidth <= 0) return;
    const QColor color = bSelect ? selectTitleColor : textColor;
    const Qt::Alignment align = qv::appkit::isArabicOC() ? Qt::AlignRight : Qt::AlignLeft;
    const QFontMetricsF titleMetrics(font());
    const qreal th = titleMetrics.height();
    if (textLayout == TextLayoutMode::normal) {
        // A title too wide for one line gets two, and the taller block is centred again.
        const qreal h = titleMetrics.horizontalAdvance(text()) > g.textWidth ? 2 * th : th;
        drawWrapped(p, flipY(QRectF(g.textX, (H - h) / 2, g.textWidth, h), H), text(), font(), color, align,
                    h > th ? 2 : 1);
        return;
    }
    QFont descFont = font();
    descFont.setPixelSize(18);
    const QFontMetricsF descMetrics(descFont);
    const qreal dh = descMetrics.height();
    const int lines = descMetrics.horizontalAdvance(descText) > g.textWidth ? 2 : 1;
    // With y up, the title sits below the top margin, and half a line lower when the description
    // has one line. For H 80, title height 20, margin 6 and description lines of 22, titleY is 54
    // with two lines and 43 with one.
    const qreal titleY = H - th - descTitleMarginTop - (2 - lines) * dh / 2;
    drawWrapped(p, flipY(QRectF(g.textX, titleY, g.textWidth, th), H), text(), font(), color, align, 1);
    drawWrapped(p, flipY(QRectF(g.textX, titleY - lines * dh, g.textWidth, lines * dh), H), descText,
                descFont, color, align, lines);
}

// ---- QVIconButton -------------------------------------------------------------------------

QVIconButton::QVIconButton(QWidget* parent) : QVColorButton(parent) {
    // The zero size stands for the image's own size in backgroundImage; without it iconSize()
    // would return the style's default.
    QAbstractButton::setIconSize(QSize(0, 0));
}

void QVIconButton::setIsBackByImage(bool on) {
    isBackByImage_ = on;
    isUserCustomFocusRing = !on;
    update();
}

QImage QVIconButton::backgroundImage() const {
    QImage out = newImage();
    if (out.isNull()) return out;
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage* shown = &image;
    if (isBackByImage_) {
        // In this mode the picture is the whole look, with no colour fill behind it. A null hover
        // or pressed image draws nothing and does not fall back to the normal one.
        shown = bMouseDown() ? &mouseDownImage : bHover() ? &hoverImage : &image;
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(backgroundPath(), backFillColor());
    }
    if (shown->isNull()) return out;
    // The zero size draws the image at its own size; a negative one draws nothing.
    const QSize drawSize = iconSize();
    if (drawSize != QSize(0, 0) && (drawSize.width() <= 0 || drawSize.height() <= 0)) return out;
    const QSizeF s = drawSize == QSize(0, 0) ? shown->deviceIndependentSize() : QSizeF(drawSize);
    const qreal W = width(), H = height();
    p.drawImage(flipY(QRectF((W - s.width()) / 2, (H - s.height()) / 2, s.width(), s.height()), H), *shown);
    return out;
}

// ---- QVSegmentButton ----------------------------------------------------------------------

QVSegmentButton::QVSegmentButton(QWidget* parent) : QVColorButton(parent) {}

void QVSegmentButton::setOnStateColor(const QColor& c) {
    onStateColor_ = c;
    update();
}
void QVSegmentButton::setOnStateBorderColor(const QColor& c) {
    onStateBorderColor_ = c;
    update();
}
void QVSegmentButton::setSegState(int state) {
    segState_ = state;
    update();
}

// A segment that is on keeps onStateColor_ when pressed or hovered, so only an off segment reacts
// to the pointer. Disabled segments use the base rule, whatever their state.
QColor QVSegmentButton::backFillColor() const {
    if (!isEnabled()) return QVColorButton::backFillColor();
    const bool off = segState_ == Qt::Unchecked;
    if (bMouseDown() && !isClear(mouseDownColor)) return off ? mouseDownColor : onStateColor_;
    if (bHover()) return off ? hoverColor : onStateColor_;
    return isOn() ? onStateColor_ : backgroundColor;
}

QColor QVSegmentButton::titleColor() const {
    return isOn() ? textOnStateColor : textBackgroudColor;
}

QImage QVSegmentButton::backgroundImage() const {
    QImage out = newImage();
    if (out.isNull()) return out;
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    fillBackground(p, 0.5, isScanView ? 3 : 1, isOn() ? onStateBorderColor_ : borderColor);
    const qreal W = width(), H = height();
    const bool arabic = qv::appkit::isArabicOC();
    QFont titleFont = font();
    // Made bold before the metrics are taken, so that the widths below fit the font that is drawn.
    if (isIconAndTitle) titleFont.setBold(isOn());
    const QFontMetricsF metrics(titleFont);
    p.setFont(titleFont);
    p.setPen(titleColor());
    const QImage& img = isOn() ? onIcon : icon;
    if (isIconAndTitle) {
        const QSizeF is = img.isNull() ? QSizeF() : img.deviceIndependentSize();
        const qreal tw = metrics.horizontalAdvance(text()), th = metrics.height();
        // With W 200, icon 16 and text 60, G is 92, the icon starts at 54 and the text at 78. In
        // Arabic the icon is at 130 and the text ends 8 before it, starting at 62.
        const qreal G = is.width() + tw + 16;
        const qreal ix = arabic ? W - (W - G) / 2 - is.width() : (W - G) / 2;
        if (!img.isNull())
            p.drawImage(flipY(QRectF(ix, (H - is.height()) / 2, is.width(), is.height()), H), img);
        const qreal tx = arabic ? ix - 8 - tw : ix + is.width() + 8;
        p.drawText(flipY(QRectF(tx, (H - th) / 2, tw, th), H), Qt::AlignCenter, text());
    } else if (!icon.isNull()) {
        if (!img.isNull()) {
            const QSizeF is = img.deviceIndependentSize();
            p.drawImage(
                flipY(QRectF((W - is.width()) / 2, (H - is.height()) / 2, is.width(), is.height()), H), img);
        }
    } else if (W > 2) {
        const qreal th = metrics.height();
        p.drawText(flipY(QRectF(1, (H - th) / 2, W - 2, th), H), Qt::AlignCenter,
                   metrics.elidedText(text(), Qt::ElideRight, W - 2));
    }
    return out;
}

void QVSegmentButton::keyPressEvent(QKeyEvent* event) {
    if (!keyDelegate || (event->key() != Qt::Key_Right && event->key() != Qt::Key_Left))
        return QVColorButton::keyPressEvent(event);
    // Accepted even if the delegate does not respond, so that the arrow keys do not reach the base
    // class, which can use them to move the focus.
    event->accept();
    const auto method =
        event->key() == Qt::Key_Right ? QVKeyBtnDelegate::Method::nextBtn : QVKeyBtnDelegate::Method::preBtn;
    if (!keyDelegate->respondsTo(method)) return;
    if (method == QVKeyBtnDelegate::Method::nextBtn)
        keyDelegate->nextBtn(this);
    else
        keyDelegate->preBtn(this);
}

} // namespace qv::dazu
