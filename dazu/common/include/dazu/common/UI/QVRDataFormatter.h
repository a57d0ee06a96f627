#pragma once

// The limits of a text typed in place: at most `maxLength` UTF-16 units, on one line unless line
// breaks are allowed, and letters A to Z only where the field asks for it (currency codes). A change
// that would go past the limit keeps as much of what it inserts as fits, cut between two graphemes
// (never inside a surrogate pair or a combined character). The validator remembers the text it last
// accepted, so it belongs to one editor. Title editors and the metadata panes share it.

#include <QValidator>
#include <QVariant>

namespace qv::dazu {

// The first `n` UTF-16 units of `text`, shortened to the start of the grapheme that would be cut.
QString substringToIndexEnsureCharacterIntegrity(const QString& text, qsizetype n);

class QVRDataFormatter : public QValidator {
    Q_OBJECT
public:
    // One line, any characters.
    explicit QVRDataFormatter(int maxLength, QObject* parent = nullptr);
    // Letters A to Z (either case) only, one line; shown upper-case.
    static QVRDataFormatter* lettersOnly(int maxLength, QObject* parent = nullptr);
    // Line breaks allowed.
    static QVRDataFormatter* withLineBreaks(int maxLength, QObject* parent = nullptr);

    int maxLength() const { return maxLength_; }
    bool hasEnterKey() const { return hasEnterKey_; }
    bool hasOtherCharacter() const { return hasOtherCharacter_; }
    // The text the editor starts from (already within the limit or not: it is never cut).
    void setAccepted(const QString& text) { accepted_ = text; }

    State validate(QString& input, int& pos) const override;

    // The value a finished text stands for: a one-line field keeps the text before its first line
    // feed (else line separator, else carriage return).
    QString objectValue(const QString& text) const;
    // Whether a stored text fits this field as it is.
    bool isValidString(const QString& text) const;
    // What the field shows of a stored value (letters-only fields upper-case, cut to the limit).
    QString stringForObjectValue(const QVariant& value) const;

    // The longest start of `text` that fits into `units` UTF-16 units and ends between graphemes.
    static QString cutToFit(const QString& text, int units);
    // What a one-line field shows of `text`: the text before its first line feed (else its first
    // line separator, else its first carriage return), cut between graphemes to `maxLength` units
    // (no limit for 0).
    static QString displayString(const QString& text, int maxLength);

private:
    QVRDataFormatter(int maxLength, bool hasEnterKey, bool hasOtherCharacter, QObject* parent);
    int maxLength_;
    bool hasEnterKey_ = false;
    bool hasOtherCharacter_ = true;
    mutable QString accepted_;
};

} // namespace qv::dazu
