#include "qv/profiles/FormatterValidator.h"

#include "qv/profiles/UserColors.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace qv::profiles {

FormatterValidator::FormatterValidator(QLineEdit* field, std::shared_ptr<const TextFormatterBase> formatter)
    : QValidator(field), m_field(field), m_formatter(std::move(formatter)) {
    remember();
    field->setValidator(this);
    field->installEventFilter(this);
    // The text and selection before an edit are those the field showed last.
    connect(field, &QLineEdit::textChanged, this, &FormatterValidator::remember);
    connect(field, &QLineEdit::cursorPositionChanged, this, &FormatterValidator::remember);
    connect(field, &QLineEdit::selectionChanged, this, &FormatterValidator::remember);
}

void FormatterValidator::remember() {
    if (!m_field) return;
    m_text = m_field->text();
    if (m_field->hasSelectedText()) {
        m_selectionStart = m_field->selectionStart();
        m_selectionLength = int(m_field->selectedText().size());
    } else {
        m_selectionStart = m_field->cursorPosition();
        m_selectionLength = 0;
    }
}

bool FormatterValidator::eventFilter(QObject* watched, QEvent* event) {
    // The type is looked at first: a field being destroyed (its focus cleared as a plain widget) is
    // no longer a line edit, and QPointer's comparison would cast it to one.
    if (event->type() == QEvent::KeyPress && watched == static_cast<QObject*>(m_field.data())) {
        auto* key = static_cast<QKeyEvent*>(event);
        int qtKey = key->key();
        // The keypad's decimal key is told apart from the period of the main keys.
        if (key->modifiers() & Qt::KeypadModifier && (qtKey == Qt::Key_Period || qtKey == Qt::Key_Comma)) {
            m_lastKeyCode = kKeyCodeKeypadDecimal;
        } else if (auto code = eventKeyCode(qtKey, key->modifiers())) {
            m_lastKeyCode = int(rawValue(*code));
        } else {
            m_lastKeyCode.reset();
        }
    }
    return QValidator::eventFilter(watched, event);
}

QValidator::State FormatterValidator::validate(QString& input, int& pos) const {
    if (input == m_text) return Acceptable;
    // A key press belongs to the one edit it made; a later edit without one (a paste) has no key.
    TextEdit edit{m_text, m_selectionStart, m_selectionLength, input, pos, m_lastKeyCode};
    m_lastKeyCode.reset();
    // The formatters judge an edit as "the selection replaced by what was typed". A deletion key
    // with only a caret removes text beside the caret, outside the remembered selection: the range
    // it replaced then comes from where the old and the new text differ.
    const QString kept =
        m_text.left(edit.selectionStart) + m_text.mid(edit.selectionStart + edit.selectionLength);
    const qsizetype typed = std::max(0, pos - edit.selectionStart);
    if (kept.size() + typed != input.size() ||
        input.left(edit.selectionStart) != m_text.left(edit.selectionStart) ||
        input.mid(edit.selectionStart + typed) != m_text.mid(edit.selectionStart + edit.selectionLength)) {
        qsizetype prefix = 0;
        while (prefix < m_text.size() && prefix < input.size() && m_text[prefix] == input[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < m_text.size() - prefix && suffix < input.size() - prefix &&
               m_text[m_text.size() - 1 - suffix] == input[input.size() - 1 - suffix])
            ++suffix;
        edit.selectionStart = int(prefix);
        edit.selectionLength = int(m_text.size() - suffix - prefix);
        // What took the range's place ends where the shared ending begins, wherever the caret is (a
        // text set by the program leaves it at the end).
        edit.caret = int(input.size() - suffix);
    }
    const TextEditAnswer answer = m_formatter->check(edit);
    if (answer.replacement) {
        input = *answer.replacement;
        pos = std::clamp(answer.caret, 0, int(input.size()));
        return Acceptable;
    }
    return answer.accepted ? Acceptable : Invalid;
}

std::optional<QString> FormatterValidator::commit() const {
    if (!m_field) return std::nullopt;
    return m_formatter->value(m_field->text());
}

} // namespace qv::profiles
