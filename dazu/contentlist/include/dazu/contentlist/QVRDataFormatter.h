#pragma once

// The limits of a title typed in place: at most `maxLength` UTF-16 units on one line. A change that
// would go past the limit keeps as much of what it inserts as fits, cut between two graphemes (never
// inside a surrogate pair or a combined character); a change that inserts a line break is refused.
// The validator remembers the text it last accepted, so it belongs to one line editor.

#include <QValidator>

namespace qv::dazu {

class QVRDataFormatter : public QValidator {
    Q_OBJECT
public:
    explicit QVRDataFormatter(int maxLength, QObject* parent = nullptr);

    int maxLength() const { return maxLength_; }
    // The text the editor starts from (already within the limit or not: it is never cut).
    void setAccepted(const QString& text) { accepted_ = text; }

    State validate(QString& input, int& pos) const override;

    // The longest start of `text` that fits into `units` UTF-16 units and ends between graphemes.
    static QString cutToFit(const QString& text, int units);
    // What a field with this formatter shows of `text`: the text before its first line feed (else its
    // first line separator, else its first carriage return), cut between graphemes to `maxLength`
    // units (no limit for 0).
    static QString displayString(const QString& text, int maxLength);

private:
    int maxLength_;
    mutable QString accepted_;
};

} // namespace qv::dazu
