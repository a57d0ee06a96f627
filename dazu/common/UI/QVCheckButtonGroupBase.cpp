/*
 * Runs a row or grid of check boxes as one exclusive choice that the Tab key treats as a single
 * stop. Each button forwards left presses and arrow keys to its delegate, normally the group,
 * which works out the target, switches it on and the others off, and then runs the target's
 * action. The on state of the buttons is the only record of the choice, so it is searched for
 * again whenever it is needed. Focus that reaches the group or an unchosen button is sent on to
 * the chosen one, and Tab from a button looks for a widget outside the group.
 */
#include "dazu/common/UI/QVCheckButtonGroupBase.h"

#include "dazu/common/UI/QVCustomUI.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace qv::dazu {

// ---- QVCheckButton ------------------------------------------------------------------------

QVCheckButton::QVCheckButton(QWidget* parent) : QCheckBox(parent) {
    setFocusPolicy(Qt::TabFocus);
}

QVCheckButton::QVCheckButton(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setFocusPolicy(Qt::TabFocus);
}

void QVCheckButton::mousePressEvent(QMouseEvent* event) {
    // The choice happens on the press; the check box's own toggling never runs.
    event->accept();
    // The event is accepted before this test, so presses of other mouse buttons stop here too and
    // do not travel on to the parent.
    if (event->button() != Qt::LeftButton) return;
    if (isEnabled() && delegate && delegate->respondsTo(QVKeyBtnDelegate::Method::clickBtn))
        delegate->clickBtn(this);
}

void QVCheckButton::mouseReleaseEvent(QMouseEvent* event) {
    // QCheckBox would normally toggle on the release, so the event is kept from it.
    event->accept();
}

void QVCheckButton::keyPressEvent(QKeyEvent* event) {
    using Method = QVKeyBtnDelegate::Method;
    // Space would make QCheckBox toggle itself, which could leave the group with two choices or
    // none.
    if (event->key() == Qt::Key_Space) return event->accept();
    Method method;
    switch (event->key()) {
    case Qt::Key_Right:
        method = Method::nextBtn;
        break;
    case Qt::Key_Left:
        method = Method::preBtn;
        break;
    case Qt::Key_Up:
        method = Method::upBtn;
        break;
    case Qt::Key_Down:
        method = Method::downBtn;
        break;
    default:
        return QCheckBox::keyPressEvent(event);
    }
    // Accepted even when no delegate answers, so an arrow key does not fall through to Qt's own
    // focus movement between buttons.
    event->accept();
    if (!delegate || !delegate->respondsTo(method)) return;
    switch (method) {
    case Method::nextBtn:
        return delegate->nextBtn(this);
    case Method::preBtn:
        return delegate->preBtn(this);
    case Method::upBtn:
        return delegate->upBtn(this);
    // The first switch lets through four methods only, so the default here can only be downBtn.
    default:
        return delegate->downBtn(this);
    }
}

// If no button is on, becomeFirstResponder has nothing to focus and the focus stays on this
// button.
void QVCheckButton::focusInEvent(QFocusEvent* event) {
    QCheckBox::focusInEvent(event);
    // Focus that lands on a button that is not the choice goes on to the choice.
    if (auto* group = dynamic_cast<QVCheckButtonGroupBase*>(delegate); group && !isOn())
        group->becomeFirstResponder();
}

// Returning true tells Qt that the focus has been dealt with. When the group finds no target
// outside itself, the normal Tab handling takes over.
bool QVCheckButton::focusNextPrevChild(bool next) {
    if (auto* group = dynamic_cast<QVCheckButtonGroupBase*>(delegate); group && group->leaveGroup(next))
        return true;
    return QCheckBox::focusNextPrevChild(next);
}

// ---- QVCheckButtonGroupBase ---------------------------------------------------------------

QVCheckButtonGroupBase::QVCheckButtonGroupBase(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
}

QVCheckButtonGroupBase::~QVCheckButtonGroupBase() {
    // Buttons may outlive the group, so their pointer back to it is cleared. A button whose
    // delegate has since been changed is left alone.
    for (QVCheckButton* button : arrCheckBtns())
        if (button->delegate == this) button->delegate = nullptr;
}

std::vector<QVCheckButton*> QVCheckButtonGroupBase::arrCheckBtns() const {
    std::vector<QVCheckButton*> live;
    for (const auto& button : buttons_)
        if (button) live.push_back(button);
    return live;
}

// The order given here is the order the arrow keys follow. Null entries are dropped, so they take
// up no position.
void QVCheckButtonGroupBase::setArrCheckBtns(const std::vector<QVCheckButton*>& buttons) {
    buttons_.clear();
    for (QVCheckButton* button : buttons) {
        if (!button) continue;
        button->delegate = this;
        buttons_.emplace_back(button);
    }
}

// The group widget counts as a member, so the search in leaveGroup cannot stop on the group
// itself.
bool QVCheckButtonGroupBase::contains(const QWidget* w) const {
    return w == this || std::any_of(buttons_.begin(), buttons_.end(), [w](const auto& b) { return b == w; });
}

QVCheckButton* QVCheckButtonGroupBase::selectCheckBtn() const {
    for (QVCheckButton* button : arrCheckBtns())
        if (button->isOn()) return button;
    return nullptr;
}

bool QVCheckButtonGroupBase::isFirstResponder() const {
    const std::vector<QVCheckButton*> buttons = arrCheckBtns();
    return std::any_of(buttons.begin(), buttons.end(), [](QVCheckButton* b) { return b->hasFocus(); });
}

// Returns true even when no button is on and the focus has not moved.
bool QVCheckButtonGroupBase::becomeFirstResponder() {
    if (QVCheckButton* selected = selectCheckBtn()) selected->setFocus(Qt::TabFocusReason);
    return true;
}

void QVCheckButtonGroupBase::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    becomeFirstResponder();
}

// A forward move prefers nextView if it is enabled and visible. Otherwise the focus chain is
// searched from the focused member, or from the group if the focus is elsewhere, passing over all
// members.
bool QVCheckButtonGroupBase::leaveGroup(bool forward) {
    const auto member = [this](const QWidget* w) { return contains(w); };
    QWidget* target = nullptr;
    if (forward && nextView && nextView->isEnabled() && nextView->isVisibleTo(nextView->window()))
        target = nextView;
    if (!target) {
        QWidget* from = QApplication::focusWidget();
        target = keyViewFrom(from && contains(from) ? from : this, forward, member);
    }
    if (!target) return false;
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool QVCheckButtonGroupBase::respondsTo(Method) const {
    return true;
}

void QVCheckButtonGroupBase::turnOn(QVCheckButton* target) {
    for (QVCheckButton* button : arrCheckBtns())
        button->setOn(button == target);
}

void QVCheckButtonGroupBase::clickBtn(QWidget* sender) {
    auto* button = qobject_cast<QVCheckButton*>(sender);
    // Pressing the button that is already chosen does nothing, so its action does not run again.
    if (!button || button == selectCheckBtn()) return;
    // Focus moves to the new choice only if the group already had it, so a mouse click does not
    // pull the focus away from another widget.
    const bool hadFocus = isFirstResponder();
    turnOn(button);
    if (hadFocus) becomeFirstResponder();
    if (button->action) button->action(button);
}

// Steps without wrapping. With five buttons, lineCount_ 2 and index 1 on, down gives 3. Down from
// 3 would give 5, past the last index 4, so it stays at 3, and up from 1 would give -1, so it
// stays at 1.
QVCheckButton* QVCheckButtonGroupBase::toNextCheckBtn(QVCheckButton* button, ToMask toMask) const {
    const std::vector<QVCheckButton*> buttons = arrCheckBtns();
    int start = -1;
    // The start is the chosen button and not the one that got the key, because after an earlier
    // move the focus can still be on a button that is no longer on.
    for (int i = 0; i < int(buttons.size()); ++i)
        if (buttons[size_t(i)]->isOn()) {
            start = i;
            break;
        }
    if (start < 0) {
        const auto it = std::find(buttons.begin(), buttons.end(), button);
        // This also covers an empty list, so the index arithmetic below has at least one button to
        // work with.
        if (it == buttons.end()) return nullptr;
        start = int(it - buttons.begin());
    }
    const int last = int(buttons.size()) - 1;
    // A line count below 1 is taken as 1, which makes up and down act like pre and next.
    const int line = std::max(1, lineCount_);
    int index = start;
    switch (toMask) {
    case ToMask::next:
        index = start < last ? start + 1 : start;
        break;
    case ToMask::pre:
        index = start > 0 ? start - 1 : start;
        break;
    case ToMask::up:
        index = start - line >= 0 ? start - line : start;
        break;
    case ToMask::down:
        index = start + line <= last ? start + line : start;
        break;
    }
    return buttons[size_t(index)];
}

// At an edge the target is the button already on, and its action runs again all the same.
void QVCheckButtonGroupBase::move(QWidget* sender, ToMask toMask) {
    auto* button = qobject_cast<QVCheckButton*>(sender);
    if (!button) return;
    QVCheckButton* target = toNextCheckBtn(button, toMask);
    if (!target) return;
    turnOn(target);
    // The focus stays on the button that received the key.
    if (target->action) target->action(target);
}

void QVCheckButtonGroupBase::nextBtn(QWidget* sender) {
    move(sender, ToMask::next);
}
void QVCheckButtonGroupBase::preBtn(QWidget* sender) {
    move(sender, ToMask::pre);
}
void QVCheckButtonGroupBase::upBtn(QWidget* sender) {
    move(sender, ToMask::up);
}
void QVCheckButtonGroupBase::downBtn(QWidget* sender) {
    move(sender, ToMask::down);
}

} // namespace qv::dazu
