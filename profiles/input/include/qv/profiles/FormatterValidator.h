#pragma once

// A formatter attached to a QLineEdit: every edit of the field goes through the formatter's typing
// check (with the field's text and selection before the edit and the last key pressed), and
// commit() gives the value of the final text.

#include "qv/profiles/TextFormatters.h"

#include <QPointer>
#include <QValidator>

#include <memory>

class QLineEdit;

namespace qv::profiles {

class FormatterValidator : public QValidator {
    Q_OBJECT
public:
    // Installs itself on `field` (as its validator, and as a filter of its key presses).
    FormatterValidator(QLineEdit* field, std::shared_ptr<const TextFormatterBase> formatter);
    State validate(QString& input, int& pos) const override;
    // The value of the field's text, or nothing when the formatter refuses it.
    std::optional<QString> commit() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remember();
    QPointer<QLineEdit> m_field;
    std::shared_ptr<const TextFormatterBase> m_formatter;
    QString m_text;
    int m_selectionStart = 0;
    int m_selectionLength = 0;
    mutable std::optional<int> m_lastKeyCode;
};

} // namespace qv::profiles
