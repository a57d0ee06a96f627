/*
 * A focusable card that can be chosen with the mouse or the space bar and paints itself from three
 * flags: selected, hovered and focused. The event handlers set a flag and ask for a repaint, and
 * paintEvent() turns the flags into fill, focus stroke and border. Both ways of choosing end in
 * select(), which tells the owner through onSelected.
 */
#include "qv/wizard/controls/SelectionCard.h"

#include "qv/appkit/Appearance.h"
#include "qv/profiles/UserColors.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace qv::wizard {

QVSelectionMethodCustomerView::QVSelectionMethodCustomerView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

// Selection is tested before hover, so a chosen card keeps its colour under the pointer.
QColor QVSelectionMethodCustomerView::fillColor(bool dark) const {
    if (bSelect) return dark ? QColor(0, 96, 128) : QColor(177, 212, 235);
    if (bHover) return dark ? QColor(220, 234, 247, 128) : QColor(226, 239, 248);
    return dark ? QColor(30, 31, 34) : QColor(Qt::white);
}

QColor QVSelectionMethodCustomerView::borderColor(bool dark) {
    return dark ? QColor(Qt::gray) : QColor(192, 192, 192);
}

void QVSelectionMethodCustomerView::paintEvent(QPaintEvent*) {
    const bool dark = qv::appkit::isDarkModeOC();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The card clips its drawing to its rounded shape: the focus stroke shows its inner half.
    p.setClipPath(card);
    p.fillPath(card, fillColor(dark));
    // Half of the 8 wide stroke lies outside the clip, so 4 show. The border is stroked later and
    // stays visible on top.
    if (bFocus) p.strokePath(card, QPen(palette().color(QPalette::Highlight), 8));
    QPainterPath border;
    // The half-pixel inset centres the 1 wide stroke on a row of pixels, so the clip does not cut
    // it.
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    p.strokePath(border, QPen(borderColor(dark), 1));
}

// The flag is set before the callback, which therefore sees the card as selected. Choosing a
// selected card calls it again, and no other card is cleared here.
void QVSelectionMethodCustomerView::select() {
    setFocus(Qt::MouseFocusReason);
    bSelect = true;
    update();
    if (onSelected) onSelected();
}

void QVSelectionMethodCustomerView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    select();
}

void QVSelectionMethodCustomerView::keyPressEvent(QKeyEvent* event) {
    if (qv::profiles::eventKeyCode(event->key(), event->modifiers()) == qv::profiles::EventKeyCode::space) {
        event->accept();
        select();
        return;
    }
    // Other keys go to the base class, which leaves them to the parent widget.
    QWidget::keyPressEvent(event);
}

void QVSelectionMethodCustomerView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    bHover = true;
    update();
}

void QVSelectionMethodCustomerView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    bHover = false;
    update();
}

void QVSelectionMethodCustomerView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    bFocus = true;
    update();
}

void QVSelectionMethodCustomerView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    bFocus = false;
    update();
}

void QVSelectionMethodCustomerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A card that appears away from the pointer is not lit.
    if (bHover && !rect().contains(mapFromGlobal(QCursor::pos()))) {
        // The flag can still be set from before the card was hidden.
        bHover = false;
        update();
    }
}

} // namespace qv::wizard
