#pragma once
// The keys the home application's views act on, as the toolkit names them: Return is
// Qt::Key_Return, keypad Enter is Qt::Key_Enter with the keypad flag, Command is Control and Option
// is Alt.

#include <QKeyEvent>

namespace qv::dazu::KeyMap {

// Shift, Control, Alt or Meta is held.
inline bool hasCommandModifiers(const QKeyEvent& event) {
    return event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// Keypad Enter, repeated or not.
inline bool isKeypadEnter(const QKeyEvent& event) {
    return event.key() == Qt::Key_Enter && (event.modifiers() & Qt::KeypadModifier);
}

// Return of the main keyboard, not repeated.
inline bool isFirstReturn(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return && !(event.modifiers() & Qt::KeypadModifier) &&
           !event.isAutoRepeat();
}

// Return (not repeated) or keypad Enter (repeated or not), with no Shift, Control, Alt or Meta.
inline bool isRenameKey(const QKeyEvent& event) {
    return !hasCommandModifiers(event) && (isKeypadEnter(event) || isFirstReturn(event));
}

// Command-Delete: Backspace (the platform's Delete key) with Control and nothing else held.
inline bool isCommandDelete(const QKeyEvent& event) {
    return event.key() == Qt::Key_Backspace &&
           (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                 Qt::MetaModifier)) == Qt::ControlModifier;
}

} // namespace qv::dazu::KeyMap
