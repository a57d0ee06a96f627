/*
 * Form controls that bring themselves into view when they gain focus, a translucent cover that
 * absorbs input, and a lookup of add or edit action creators. The three focus handlers share one
 * helper, which searches upwards for the scroll area holding the control, and then let their Qt
 * base class finish the focus change.
 */
#include "qv/profiles/edit/ProfileFormControls.h"

#include "dazu/common/QVHCommon.h"

#include <QFocusEvent>
#include <QPainter>
#include <QScrollArea>

namespace qv::profiles {

void scrollControlToVisible(QWidget* control) {
    // A null control skips the loop, and a control outside any scroll area reaches the top without
    // effect.
    for (QWidget* up = control ? control->parentWidget() : nullptr; up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        // The ancestor test passes over areas that contain the control outside their scrolled
        // content, such as in a scroll bar; the innermost match wins.
        if (area && area->widget() && area->widget()->isAncestorOf(control)) {
            area->ensureWidgetVisible(control, 0, 0);
            return;
        }
    }
}

void QVTextfieldForProfile::focusInEvent(QFocusEvent* event) {
    scrollControlToVisible(this);
    QLineEdit::focusInEvent(event);
}
void QVPopupButtonForProfile::focusInEvent(QFocusEvent* event) {
    scrollControlToVisible(this);
    QComboBox::focusInEvent(event);
}
void QVCheckButtonForProfile::focusInEvent(QFocusEvent* event) {
    scrollControlToVisible(this);
    QCheckBox::focusInEvent(event);
}

DisableCoverView::DisableCoverView(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    QFont font = label_->font();
    font.setPixelSize(15);
    label_->setFont(font);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    // Keyboard focus is needed for keyPressEvent to receive and absorb keys.
    setFocusPolicy(Qt::StrongFocus);
}

void DisableCoverView::resizeEvent(QResizeEvent*) {
    // 70 % of the height measured from the bottom edge; the label's top is where its bottom-up
    // frame's top lies.
    const int h = height();
    // For a height of 200 this is 140, so the 50-pixel label starts at 200 - 140 - 50 = 10.
    const int bottomUpY = int(0.7 * h);
    label_->setGeometry(0, h - bottomUpY - 50, width(), 50);
}

void DisableCoverView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool dark = qv::dazu::QVHCommon::isDarkMode();
    p.fillRect(rect(), dark ? QColor::fromRgbF(0.4, 0.4, 0.4, 0.8) : QColor::fromRgbF(1, 1, 1, 0.8));
    // Set on each paint so that the text follows a change between dark and light mode.
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, dark ? QColor(232, 232, 232) : Qt::black);
    label_->setPalette(pal);
}

void DisableCoverView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void DisableCoverView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void DisableCoverView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
void DisableCoverView::wheelEvent(QWheelEvent* event) {
    event->accept();
}
void DisableCoverView::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

const AddProfileActionCreator& AddEditBaseAction::addActionCreator() {
    static const AddProfileActionCreator creator;
    return creator;
}
const EditProfileActionCreator& AddEditBaseAction::editActionCreator() {
    static const EditProfileActionCreator creator;
    return creator;
}
const AddEditActionCreator& AddEditBaseAction::creatorFor(QVProfileWndID id) {
    // Every id other than EditProfile gets the add creator.
    if (id == QVProfileWndID::EditProfile) return editActionCreator();
    return addActionCreator();
}

} // namespace qv::profiles
