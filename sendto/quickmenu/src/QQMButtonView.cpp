/*
 * Draws the quick menu's buttons and turns pointer and key input into calls on a controller. Each
 * button can open a settings balloon, a sibling widget below it, and the two share hover state:
 * moving from one to the other keeps the balloon open, and the balloon reports back when the
 * pointer leaves it. Global flags decide whether input counts. The scroll, key and slider
 * arithmetic sits in static functions that depend only on their arguments.
 */
#include "QQMButtonView.h"

#include "QQMAppController.h"
#include "QQMMainController.h"
#include "QQMMarks.h"
#include "QQMMessages.h"

#include "qv/appkit/Appearance.h"
#include "sendto/qmsettings/NewQQMPlist.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace qv::quickmenu {

namespace {

// All three flags must be 1 for hover, clicks and menus to have an effect. Handlers ask again at
// each event, since the flags can change between a press and its release.
bool gate() {
    return g_mouseAction == 1 && g_isAppActive == 1 && g_isSheetWindowShowed == 1;
}

constexpr int kBalloonDelayMs = 1000;

} // namespace

// 0 means that this size has no balloon, and callers use it as the test before showing or painting
// one.
int balloonHeightFor(int buttonSize) {
    switch (buttonSize) {
    case 148:
        return 59;
    case 98:
    case 73:
        return 37;
    default:
        return 0;
    }
}

QPoint iconOriginFor(int buttonSize, int iconSize) {
    // The icon sits a fixed distance below the top in the two labelled sizes, centred otherwise.
    if (buttonSize == 148) return {74 - iconSize / 2, 12};
    if (buttonSize == 98) return {49 - iconSize / 2, 7};
    return {buttonSize / 2 - iconSize / 2, buttonSize / 2 - iconSize / 2};
}

int badgeSideFor(int buttonSize) {
    return buttonSize > 98 ? 44 : (buttonSize == 98 ? 32 : 24);
}

// ---- balloon

QQMToolView::QQMToolView(QQMButtonView* button, QWidget* parent) : QWidget(parent), button_(button) {
    setObjectName(QStringLiteral("oToolView"));
    setAttribute(Qt::WA_Hover);
    // Only the large balloon has room to paint its title, so the smaller ones offer it as a
    // tooltip.
    setToolTip(button->buttonSize() > 98 ? QString() : qmLocalString(QStringLiteral("SETTING_TITLE")));
}

void QQMToolView::paintEvent(QPaintEvent*) {
    if (balloonHeightFor(button_->buttonSize()) == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = qv::appkit::isDarkModeOC();
    QColor face = dark ? QColor(60, 62, 66) : QColor(236, 236, 236);
    // The states are 1 for idle, 2 for hovered and 4 for pressed; idle keeps the face colour set
    // above.
    if (status_ == 2) face = dark ? QColor(80, 84, 90) : QColor(214, 230, 245);
    if (status_ == 4) face = dark ? QColor(40, 42, 46) : QColor(184, 218, 245);
    p.setPen(QPen(dark ? QColor(90, 90, 90) : QColor(190, 190, 190), 1));
    p.setBrush(face);
    // The half-point inset keeps the one-point outline inside the widget, as the pen is centred on
    // the path.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setPen(dark ? Qt::white : Qt::black);
    if (button_->buttonSize() > 98)
        p.drawText(QRectF(0, height() - 22, width(), 14), Qt::AlignCenter,
                   qmLocalString(QStringLiteral("SETTING_TITLE")));
    const int cog = 16;
    // In the 59 high balloon the cog is centred at 18 and so covers 10 to 26, clear of the title,
    // which starts at 59 - 22, or 37. The lower balloon has no title and centres the cog.
    const QPoint c(width() / 2, button_->buttonSize() > 98 ? 18 : height() / 2);
    settingsCogIcon(cog).paint(&p, QRect(c - QPoint(cog / 2, cog / 2), QSize(cog, cog)));
}

void QQMToolView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    status_ = 2;
    update();
}

void QQMToolView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    status_ = 1;
    update();
    // The button ignored its own leave event when the pointer moved into the balloon, so it has to
    // be told when the pointer leaves from here.
    button_->pointerLeftBalloon();
}

// Accepting the press keeps it from reaching the parent and makes this widget receive the release,
// even one outside it.
void QQMToolView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    status_ = 4;
    update();
}

// A release outside cancels the click. The face is reset before the gate is asked, so the balloon
// does not stay drawn as pressed while input is blocked.
void QQMToolView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const bool inside = rect().contains(event->position().toPoint());
    status_ = inside ? 2 : 1;
    update();
    if (inside && gate() && button_->controller()) button_->controller()->buttonSettingAction(button_);
}

// ---- buttons

QQMButtonView::QQMButtonView(const QVariantMap& buttonInfo, int buttonSize, int iconSize,
                             QQMButtonController* controller, QWidget* parent)
    : QToolButton(parent), buttonInfo_(buttonInfo), buttonSize_(buttonSize), iconSize_(iconSize),
      controller_(controller), scheduler_([this](int ms, std::function<void()> work) {
          // Passing this as the context drops the pending work if the button is destroyed before
          // the delay ends.
          QTimer::singleShot(ms, this, std::move(work));
      }) {
    setFixedSize(buttonSize, buttonSize);
    setFocusPolicy(Qt::StrongFocus);
    refreshButton();
}

// Derives the tooltip and icon from buttonInfo_ and the size, so it has to run again when either
// changes.
void QQMButtonView::refreshButton() {
    const auto info = appInfoOf(buttonInfo_);
    const QString label = info ? info->Label : QString();
    hasToolTips_ = false;
    if (buttonSize_ == 148 || buttonSize_ == 98) {
        const int margin = buttonSize_ == 148 ? 10 : 6;
        QFont f = font();
        f.setPointSize(buttonSize_ == 148 ? 12 : 10);
        const QFontMetrics fm(f);
        // Measures how many lines the wrapped label needs. At size 148 the width is 128; a height
        // of 45 with a line spacing of 15 gives 3 lines, more than the two that are painted, so
        // the full label goes into the tooltip.
        const int lines =
            fm.boundingRect(QRect(0, 0, buttonSize_ - 2 * margin, 1000), Qt::TextWordWrap, label).height() /
            std::max(1, fm.lineSpacing());
        hasToolTips_ = lines > 2;
    } else {
        // The smaller sizes paint no label, so the tooltip is the only place for it.
        hasToolTips_ = !label.isEmpty();
    }
    setToolTip(hasToolTips_ ? label : QString());
    QIcon icon;
    if (!info || !GetApplicationIconRef(info->AppLocation, &icon))
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    setIcon(icon);
}

void QQMButtonView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = qv::appkit::isDarkModeOC();
    p.fillRect(rect(), dark ? QColor(31, 32, 35) : palette().color(QPalette::Button));
    const QPoint at = iconOriginFor(buttonSize_, iconSize_);
    icon().paint(&p, QRect(at, QSize(iconSize_, iconSize_)));
    if (buttonSize_ == 148 || buttonSize_ == 98) {
        // The margins and point sizes match those in refreshButton, which decides on the tooltip
        // from them, so change both together.
        const int margin = buttonSize_ == 148 ? 10 : 6;
        QFont f = font();
        f.setPointSize(buttonSize_ == 148 ? 12 : 10);
        p.setFont(f);
        p.setPen(palette().color(QPalette::ButtonText));
        const auto info = appInfoOf(buttonInfo_);
        const QRect box(margin - 4, at.y() + iconSize_ + 2, buttonSize_ - 2 * margin + 8,
                        buttonSize_ - at.y() - iconSize_ - 4);
        // Eliding to twice the box width leaves text for about two wrapped lines.
        p.drawText(
            box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
            QFontMetrics(f).elidedText(info ? info->Label : QString(), Qt::ElideRight, box.width() * 2));
    }
    if (getIntValueFromDict(buttonInfo_, QStringLiteral("Favorite"), 0) == 1) {
        const int star = buttonSize_ > 98 ? 20 : (buttonSize_ == 98 ? 16 : 12);
        favouriteStarIcon(true, star).paint(&p, QRect(width() - star - 2, 2, star, star));
    }
    // An entry without the key gets no badge; counts up to 2 show it, and it goes at 3.
    const QVariant times = buttonInfo_.value(QStringLiteral("Launch Times"));
    if (times.isValid() && times.toInt() <= 2) p.drawPixmap(0, 0, newBadgePixmap(badgeSideFor(buttonSize_)));
    // The 6 wide pen is centred on a rectangle inset by 3, so the ring lies wholly inside the
    // button. Unlike gate(), this does not test g_mouseAction, so the ring stays while only that
    // flag is off.
    if (mouseOver_ && g_isAppActive == 1 && g_isSheetWindowShowed == 1) {
        p.setPen(QPen(dark ? QColor(0, 74, 157) : QColor(184, 218, 245), 6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(3, 3, -3, -3));
    }
}

void QQMButtonView::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    if (!gate()) return;
    mouseOver_ = true;
    update();
    // The pointer is coming back from the open balloon, so there is nothing to schedule.
    if (isToolViewShown()) return;
    // The balloon slides out once the pointer rested on the button for a second.
    if (!isShowBalloon() || !checkSettingIsExsit(buttonInfo_) || balloonHeightFor(buttonSize_) == 0) return;
    // Each hover gets its own token, and leaving raises the counter too. After entering (1),
    // leaving (2) and entering again (3), the first timer holds 1 and does nothing, although
    // mouseOver_ is true again.
    const quint64 token = ++hoverToken_;
    scheduler_(kBalloonDelayMs, [this, token] {
        if (token == hoverToken_ && mouseOver_) showToolView();
    });
}

void QQMButtonView::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    if (pointerOverButtonOrBalloon()) return; // into the balloon: it stays open
    ++hoverToken_;
    mouseOver_ = false;
    hideToolView();
    update();
}

// Ends the hover as leaveEvent does, for a pointer that left by way of the balloon. If it went
// back onto the button, the hover goes on.
void QQMButtonView::pointerLeftBalloon() {
    if (pointerOverButtonOrBalloon()) return;
    ++hoverToken_;
    mouseOver_ = false;
    hideToolView();
    update();
}

bool QQMButtonView::pointerOverButtonOrBalloon() const {
    // Asks for the actual cursor position, because a leave event does not say which widget the
    // pointer went to.
    const QPoint global = QCursor::pos();
    if (rect().contains(mapFromGlobal(global))) return true;
    return isToolViewShown() && toolView_->rect().contains(toolView_->mapFromGlobal(global));
}

void QQMButtonView::showToolView() {
    // Tested again because the setting or the entry may have changed during the delay.
    if (!isShowBalloon() || !checkSettingIsExsit(buttonInfo_)) return;
    const int h = balloonHeightFor(buttonSize_);
    if (h == 0 || !parentWidget()) return;
    // Created on first use and then reused. It belongs to the button's parent, since a child of
    // the button would be clipped to the button's own area.
    if (!toolView_) toolView_ = new QQMToolView(this, parentWidget());
    // Below the button, overlapping it by 2 points.
    toolView_->setGeometry(x(), y() + height() - 2, width(), h);
    toolView_->show();
    toolView_->raise();
}

void QQMButtonView::hideToolView() {
    if (toolView_) toolView_->hide();
}

// Only a left release inside the button counts; dragging out before letting go cancels the action.
void QQMButtonView::mouseReleaseEvent(QMouseEvent* event) {
    QToolButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && gate() &&
        controller_)
        controller_->buttonAction(this);
}

void QQMButtonView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (!gate()) return;
    // Allocated on the heap because popup() returns at once, while the menu is still open; it
    // deletes itself when closed.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* favourite = menu->addAction(qmLocalString(QStringLiteral("MENU_TITLE_FAVORITE")));
    favourite->setCheckable(true);
    favourite->setChecked(getIntValueFromDict(buttonInfo_, QStringLiteral("Favorite"), 0) == 1);
    connect(favourite, &QAction::triggered, this, [this] {
        if (controller_) controller_->buttonFavoriteAction(this);
    });
    QAction* setting = menu->addAction(qmLocalString(QStringLiteral("MENU_TITLE_SETTING")));
    setting->setEnabled(checkSettingIsExsit(buttonInfo_));
    connect(setting, &QAction::triggered, this, [this] {
        if (controller_) controller_->buttonSettingAction(this);
    });
    menu->addSeparator();
    QAction* balloon = menu->addAction(qmLocalString(QStringLiteral("MENU_TITLE_AUTO_DISPLAY")));
    balloon->setObjectName(QStringLiteral("autoShowItem"));
    balloon->setCheckable(true);
    balloon->setChecked(isShowBalloon());
    connect(balloon, &QAction::triggered, this, [this] {
        // Tests the old value: if balloons were on, the open one is hidden before the setting
        // flips. The controller is called last, so that it sees the new setting.
        if (isShowBalloon()) hideToolView();
        setShowBalloon(!isShowBalloon());
        if (controller_) controller_->checkMouseInside();
    });
    menu->popup(event->globalPos());
}

// ---- grid scrolling and keys

int QQMScrollView::snappedPosition(qreal requested, qreal now, qreal rowHeight) {
    // Without a usable row height there is nothing to snap to, and the division below must not
    // run.
    if (rowHeight <= 0) return int(requested);
    // Moves under 0.7 of a row are ignored, but a request for 0 passes, so the top can be reached
    // from anywhere. With rows of 100 and now at 0, a request of 60 stays at 0, and 80 gives
    // floor(110 / 100), one row, or 100.
    if (requested != 0 && std::abs(requested - now) < 0.7 * rowHeight) return int(now);
    return int(rowHeight * std::floor((std::floor(requested) + 0.3 * rowHeight) / rowHeight));
}

// Returning count unchanged means no move. Left and Right step through the buttons in order,
// across row ends, and stop at the first and last.
int QQMScrollView::nextIndex(int count, int n, int columns, int key) {
    if (n <= 0 || columns <= 0) return count;
    switch (key) {
    case Qt::Key_Right:
        return count + 1 < n ? count + 1 : count;
    case Qt::Key_Left:
        return count > 0 ? count - 1 : count;
    case Qt::Key_Down:
        // With 10 buttons in 4 columns, Down from 5 gives 9. From 6 the target 10 does not exist,
        // but a row lies below, so the last button, 9, is taken. From 8, already in the last row,
        // nothing moves.
        if (count + columns < n) return count + columns;
        // A partly filled last row below: its last button.
        return count / columns < (n - 1) / columns ? n - 1 : count;
    case Qt::Key_Up:
        return count >= columns ? count - columns : count;
    default:
        return count;
    }
}

// ---- small controls

QQMCursorSlider::QQMCursorSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 2);
    setPageStep(1);
    setCursor(Qt::PointingHandCursor);
}

// Splits the width into three zones with a wider middle. At width 200 the stops change at 60 and
// 140, so x 50 gives 0, 100 gives 1 and 150 gives 2. Right-to-left layouts swap 0 and 2. A width
// of 0 counts as the left end.
int QQMCursorSlider::stopFor(qreal x, qreal width, bool arabic) {
    const qreal p = width > 0 ? x / (width / 2) : 0;
    int stop = p < 0.6 ? 0 : (p > 1.4 ? 2 : 1);
    if (arabic && stop != 1) stop = 2 - stop;
    return stop;
}

void QQMCursorSlider::applyPointer(qreal x) {
    const int stop = stopFor(x, width(), qv::appkit::isArabicOC() || layoutDirection() == Qt::RightToLeft);
    // Moving within the same zone does nothing, so a drag notifies once for each stop. setValue
    // does not emit actionTriggered, which is why triggerAction follows.
    if (stop != value()) {
        setValue(stop);
        triggerAction(QAbstractSlider::SliderMove);
    }
}

void QQMCursorSlider::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (g_mouseAction != 1) return;
    // mouseMoveEvent follows a drag only while the slider has focus, so the press has to take it.
    setFocus();
    setSliderDown(true);
    applyPointer(event->position().x());
}

void QQMCursorSlider::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (hasFocus() && (event->buttons() & Qt::LeftButton)) applyPointer(event->position().x());
}

void QQMCursorSlider::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) {
        event->accept();
        // setValue clamps to the range, so a step beyond 0 or 2 has no effect.
        setValue(value() + (event->key() == Qt::Key_Right ? 1 : -1));
        return;
    }
    QSlider::keyPressEvent(event);
}

// Turns the arrow keys enabled in keyType_ into clicks. A mask of 3 accepts Left and Right, while
// Up and Down go on to the base class.
void QQMKeyButton::keyPressEvent(QKeyEvent* event) {
    const struct {
        int key, bit;
        char16_t character;
    } keys[] = {{Qt::Key_Left, 1, 0xF702},
                {Qt::Key_Right, 2, 0xF703},
                {Qt::Key_Up, 4, 0xF700},
                {Qt::Key_Down, 16, 0xF701}};
    for (const auto& k : keys)
        if (event->key() == k.key && (keyType_ & k.bit)) {
            event->accept();
            // Set only for the duration of click(), so a directly connected slot can read which
            // arrow was pressed, and a mouse click finds 0.
            keyChar_ = k.character;
            click();
            keyChar_ = 0;
            return;
        }
    QToolButton::keyPressEvent(event);
}

} // namespace qv::quickmenu
