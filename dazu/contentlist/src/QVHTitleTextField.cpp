/*
 * Shows a title as a read-only, frameless line and asks its delegate to start editing after a
 * delayed single press. A press schedules the start, a double click cancels it through
 * bDoubleClick, and Escape goes to the delegate instead of the line edit.
 */
#include "dazu/contentlist/QVHTitleTextField.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace qv::dazu {

QVHTitleTextField::QVHTitleTextField(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setFrame(false);
}

void QVHTitleTextField::mousePressEvent(QMouseEvent* event) {
    // Taken at the press, not after the delay, so a tile that becomes selected in between does not
    // begin editing.
    const std::optional<bool> selected =
        editDelegate ? std::optional<bool>(editDelegate->getIsSelected()) : std::nullopt;
    const bool control = event->modifiers() & Qt::ControlModifier;
    QLineEdit::mousePressEvent(event);
    bDoubleClick = false;
    QPointer<QVHTitleTextField> self(this);
    auto start = [self, selected, control] {
        // The field or its delegate may have gone during the delay, so both are checked again.
        if (!self || !selected || !self->editDelegate) return;
        if (self->bDoubleClick || !self->isEnabled() || self->isSelectable() || control || !*selected) return;
        self->editDelegate->textEditHandle();
    };
    if (scheduleAfter)
        scheduleAfter(kEditDelayMs, std::move(start));
    else
        QTimer::singleShot(kEditDelayMs, this, std::move(start));
}

void QVHTitleTextField::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: the first press's start is off.
    QLineEdit::mouseDoubleClickEvent(event);
    bDoubleClick = true;
}

void QVHTitleTextField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (editDelegate) editDelegate->textEscEdit();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace qv::dazu
