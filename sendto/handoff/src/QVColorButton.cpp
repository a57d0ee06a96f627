#include "sendto/handoff/QVColorButton.h"

#include "sendto/handoff/HandOffFiles.h"
#include "sendto/handoff/HandOffTypes.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/Clock.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qv::sendto::handoff {

std::optional<QVButtonStyle> buttonStyleFromRaw(int raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return QVButtonStyle(raw);
}

QColor colorWithHex(unsigned hex, double alpha) {
    return QColor::fromRgbF(float(((hex >> 16) & 0xFF) / 255.0), float(((hex >> 8) & 0xFF) / 255.0),
                            float((hex & 0xFF) / 255.0), float(alpha));
}

bool isDarkMode() {
    return appkit::isDarkModeOC();
}

namespace {

QColor grey(int level) {
    return QColor(level, level, level);
}

} // namespace

// ---- QVBaseButton ----

QVBaseButton::QVBaseButton(QWidget* parent) : QPushButton(parent), clock_(Clock::shared()) {
    setFlat(true);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    connect(this, &QPushButton::clicked, this, [this] { doAction(); });
}

QVBaseButton::~QVBaseButton() {
    endLongClick();
}

void QVBaseButton::setCanHover(bool on) {
    canHover_ = on;
    if (!on) setBHover(false);
}

void QVBaseButton::setBHover(bool on) {
    if (bHover_ == on) return;
    bHover_ = on;
    update();
}

void QVBaseButton::setBMouseDown(bool on) {
    if (bMouseDown_ == on) return;
    bMouseDown_ = on;
    update();
}

void QVBaseButton::setCornerRadius(double r) {
    cornerRadius_ = r;
    update();
}

bool QVBaseButton::bActionIn() const {
    return clock_ && clock_->nowMicros() < guardUntilMicros_;
}

QPainterPath QVBaseButton::backgroundPath() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    return path;
}

bool QVBaseButton::checkPointInBackground(const QPoint& local) const {
    return backgroundPath().contains(QPointF(local) + QPointF(0.5, 0.5));
}

void QVBaseButton::checkMouseLocation() {
    if (!window()) return;
    setBHover(checkPointInBackground(mapFromGlobal(QCursor::pos())));
}

void QVBaseButton::doAction() {
    if (btnAction) btnAction(this);
}

void QVBaseButton::performClick() {
    guardUntilMicros_ = clock_->nowMicros() + 100000;
    click();
}

void QVBaseButton::startLongClick() {
    endLongClick();
    hasLongClicked_ = false;
    pressing_ = std::make_shared<std::atomic<bool>>(true);
    if (!allowLongClick_) return;
    auto pressing = pressing_;
    auto clock = clock_;
    QPointer<QVBaseButton> self(this);
    longTask_ = std::thread([this, pressing, clock, self] {
        while (pressing->load()) {
            const double wait = hasLongClicked_.load() ? 0.1 : 0.5;
            if (!clock->waitFor(wait, *pressing)) break;
            if (!pressing->load()) break;
            hasLongClicked_ = true;
            // On the main queue, whose hand-over thread checkers see; the button may be gone by then.
            qv::mainQueueAsync([self] {
                if (self && self->btnLongAction) self->btnLongAction(self.data());
            });
        }
    });
}

void QVBaseButton::endLongClick() {
    if (pressing_) {
        pressing_->store(false);
        if (clock_) clock_->wakeAll();
    }
    if (longTask_.joinable()) longTask_.join();
    pressing_.reset();
}

void QVBaseButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !isEnabled() || bActionIn() || !checkPointInBackground(e->pos())) {
        e->ignore();
        return;
    }
    setBMouseDown(true);
    startLongClick();
}

void QVBaseButton::mouseMoveEvent(QMouseEvent* e) {
    if (pressing_) {
        setBMouseDown(checkPointInBackground(e->pos()));
    } else if (canHover_ && isEnabled()) {
        setBHover(checkPointInBackground(e->pos()));
    }
}

void QVBaseButton::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressing_ || e->button() != Qt::LeftButton) return;
    endLongClick();
    setBMouseDown(false);
    setBHover(false);
    if (!hasLongClicked_.load() && checkPointInBackground(e->pos())) performClick();
    hasLongClicked_ = false;
}

void QVBaseButton::enterEvent(QEnterEvent* e) {
    if (canHover_ && isEnabled()) setBHover(checkPointInBackground(e->position().toPoint()));
}

void QVBaseButton::leaveEvent(QEvent*) {
    if (isEnabled()) setBHover(false);
}

void QVBaseButton::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) {
        if (isEnabled()) {
            if (canHover_) checkMouseLocation();
        } else {
            setBHover(false);
        }
        update();
    }
    QPushButton::changeEvent(e);
}

void QVBaseButton::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        isEnabled()) {
        if (!bActionIn()) performClick();
        return;
    }
    QPushButton::keyPressEvent(e);
}

// ---- QVColorButton ----

QVColorButton::QVColorButton(QWidget* parent) : QVBaseButton(parent) {
    appkit::addObserverForThemeChange(this);
}

void QVColorButton::setBMouseDown(bool on) {
    QVBaseButton::setBMouseDown(on);
    update();
}

void QVColorButton::setStyle(QVButtonStyle style) {
    style_ = style;
    doThemeChange();
}

void QVColorButton::doThemeChange() {
    const auto pick = [](int light, int dark) { return grey(isDarkMode() ? dark : light); };
    switch (style_) {
    case QVButtonStyle::noStyle:
        break;
    case QVButtonStyle::customButton:
        textColor = pick(0, 232);
        backgroundColor = pick(204, 102);
        disabledColor = pick(230, 77);
        disabledTextColor = pick(153, 132);
        hoverColor = pick(229, 136);
        mouseDownColor = pick(140, 68);
        break;
    case QVButtonStyle::okButton:
        textColor = pick(255, 232);
        break;
    case QVButtonStyle::cancelButton:
        textColor = pick(255, 232);
        disabledColor = pick(179, 77);
        disabledTextColor = pick(242, 132);
        break;
    }
    update();
}

void QVColorButton::makeCancelButton() {
    setCanHover(true);
    backgroundColor = grey(136);
    hoverColor = grey(186);
    mouseDownColor = grey(91);
    disabledColor = grey(179);
    textColor = grey(255);
    disabledTextColor = grey(242);
    setStyle(QVButtonStyle::cancelButton);
}

QColor QVColorButton::backFillColor() const {
    const auto isClear = [](const QColor& c) { return !c.isValid() || c.alpha() == 0; };
    if (isEnabled()) {
        if (bMouseDown() && !isClear(mouseDownColor)) return mouseDownColor;
        if (bSelect && !isClear(selectColor)) return selectColor;
        return bHover() ? hoverColor : backgroundColor;
    }
    if (!isClear(disabledColor)) return disabledColor;
    // Highlighted to level 0.5: halfway to white.
    const QColor b = backgroundColor.toRgb();
    const auto half = [](int level) { return (level + 256) / 2; };
    return QColor(half(b.red()), half(b.green()), half(b.blue()), b.alpha());
}

void QVColorButton::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(backgroundPath(), backFillColor());
    if (bordered) {
        QPen pen(borderColor, borderWidth);
        p.setPen(pen);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.8, 0.8, -0.8, -0.8), cornerRadius(), cornerRadius());
    }
    const QFontMetrics fm(font());
    const QString title = text();
    int textWidth = qMin(width() - 20, fm.horizontalAdvance(title));
    int textLeft = (width() - textWidth) / 2;
    if (!alterImage.isNull()) {
        const int iw = alterImage.width(), ih = alterImage.height();
        textWidth = qMin(int(width() - 20 - iw - iconTextMargin), textWidth);
        const int imageLeft = int((width() - textWidth - iw - iconTextMargin) / 2);
        p.drawPixmap(imageLeft, (height() - ih) / 2, alterImage);
        textLeft = int(imageLeft + iw + iconTextMargin);
    }
    p.setPen(!isEnabled() && disabledTextColor.isValid() ? disabledTextColor : textColor);
    // The title is cut at its end only when it does not fit.
    const QString shown =
        fm.horizontalAdvance(title) <= textWidth ? title : fm.elidedText(title, Qt::ElideRight, textWidth);
    p.drawText(QRect(textLeft, (height() - fm.height()) / 2, textWidth + 2, fm.height()),
               Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (hasFocus()) {
        QPen ring(palette().color(QPalette::Highlight), 2);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius(), cornerRadius());
    }
}

// ---- alerts ----

appkit::Alert confirmAlert(const QString& firstButtonKey, const QString& infoTextKey,
                           const QStringList& arguments) {
    appkit::Alert a;
    a.key = infoTextKey;
    a.style = 1;
    a.title = g_dragAppTitleName;
    a.message = g_dragAppTitleName;
    QString text = getLocalString(infoTextKey);
    for (const QString& arg : arguments)
        text = text.arg(arg);
    a.informative = text;
    a.buttons = {getLocalString(firstButtonKey)};
    return a;
}

appkit::Alert confirmMsg(const QString& infoTextKey, const QStringList& arguments) {
    appkit::Alert a = confirmAlert(QStringLiteral("DELETE_BUTTON"), infoTextKey, arguments);
    a.buttons = {getLocalString(QStringLiteral("DELETE_BUTTON")),
                 getLocalString(QStringLiteral("NOT_DELETE_BUTTON")),
                 getLocalString(QStringLiteral("IDS_BTN_CANCEl"))};
    a.defaultButton = 2;
    a.escapeButton = 2;
    return a;
}

void mirror(QWidget* view, QWidget* reference) {
    if (!view) return;
    if (!reference) {
        QVLOG_ERROR("view is nil.");
        return;
    }
    view->move(reference->width() - view->x() - view->width(), view->y());
}

QRect mirror(const QRect& rect, int width) {
    return QRect(width - rect.x() - rect.width(), rect.y(), rect.width(), rect.height());
}

} // namespace qv::sendto::handoff
