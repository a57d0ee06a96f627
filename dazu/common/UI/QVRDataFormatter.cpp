/*
 * Limits and cleans text for an editor by length, letters and line breaks. validate works on each
 * edit by comparing the input with the last accepted text, so it judges just what was inserted,
 * while the other methods convert or check a whole string. Lengths count UTF-16 units, cuts fall
 * between graphemes, and a limit of zero or less means no limit.
 */
#include "dazu/common/UI/QVRDataFormatter.h"

#include <QTextBoundaryFinder>

namespace qv::dazu {

namespace {
bool isAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
// True for empty text, so a pure deletion passes the letter check in validate.
bool allAsciiLetters(const QString& text) {
    return std::all_of(text.begin(), text.end(), isAsciiLetter);
}
QString firstLine(const QString& text) {
    for (const QChar stop : {QChar(u'\n'), QChar(0x2028), QChar(u'\r')}) {
        if (const qsizetype at = text.indexOf(stop); at >= 0) return text.left(at);
    }
    return text;
}
} // namespace

// Steps back when n falls inside a grapheme: a letter followed by an emoji of two units, cut at 2,
// leaves just the letter. If the first grapheme is longer than n, the result is empty.
QString substringToIndexEnsureCharacterIntegrity(const QString& text, qsizetype n) {
    if (n >= text.size()) return text;
    if (n <= 0) return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(n);
    if (graphemes.isAtBoundary()) return text.left(n);
    return text.left(graphemes.toPreviousBoundary());
}

QVRDataFormatter::QVRDataFormatter(int maxLength, QObject* parent)
    : QValidator(parent), maxLength_(maxLength) {}

QVRDataFormatter::QVRDataFormatter(int maxLength, bool hasEnterKey, bool hasOtherCharacter, QObject* parent)
    : QValidator(parent), maxLength_(maxLength), hasEnterKey_(hasEnterKey),
      hasOtherCharacter_(hasOtherCharacter) {}

QVRDataFormatter* QVRDataFormatter::lettersOnly(int maxLength, QObject* parent) {
    return new QVRDataFormatter(maxLength, false, false, parent);
}

QVRDataFormatter* QVRDataFormatter::withLineBreaks(int maxLength, QObject* parent) {
    return new QVRDataFormatter(maxLength, true, true, parent);
}

QString QVRDataFormatter::displayString(const QString& text, int maxLength) {
    const QString shown = firstLine(text);
    return maxLength > 0 ? cutToFit(shown, maxLength) : shown;
}

QString QVRDataFormatter::cutToFit(const QString& text, int units) {
    return substringToIndexEnsureCharacterIntegrity(text, units);
}

QString QVRDataFormatter::objectValue(const QString& text) const {
    return hasEnterKey_ ? text : firstLine(text);
}

bool QVRDataFormatter::isValidString(const QString& text) const {
    if (!hasOtherCharacter_ && !allAsciiLetters(text)) return false;
    return maxLength_ <= 0 || text.size() <= maxLength_;
}

QString QVRDataFormatter::stringForObjectValue(const QVariant& value) const {
    QString shown = value.isValid() ? value.toString() : QString();
    if (!hasOtherCharacter_) {
        // The cut comes before the filter, so digits use up room: with a limit of 3, "a1bc"
        // becomes "a1b" and then "AB".
        if (maxLength_ > 0) shown = cutToFit(shown, maxLength_);
        QString letters;
        for (const QChar c : shown)
            if (isAsciiLetter(c)) letters += c.toUpper();
        shown = letters;
    }
    return maxLength_ > 0 ? cutToFit(shown, maxLength_) : shown;
}

QValidator::State QVRDataFormatter::validate(QString& input, int& pos) const {
    // What the change inserted: the part between the text's unchanged start and end.
    const QString& before = accepted_;
    qsizetype head = 0;
    while (head < before.size() && head < input.size() && before[head] == input[head])
        ++head;
    qsizetype tail = 0;
    // The bound by head keeps a character from being counted twice. Going from "aa" to "aaa" gives
    // head 2, tail 0 and one inserted letter.
    while (tail < before.size() - head && tail < input.size() - head &&
           before[before.size() - 1 - tail] == input[input.size() - 1 - tail])
        ++tail;
    const QString inserted = input.mid(head, input.size() - head - tail);
    // A one-line editor shows no line break, so one typed or pasted is refused whole.
    if (!hasEnterKey_ &&
        (inserted.contains(QLatin1Char('\n')) || inserted.contains(QLatin1Char('\r')) ||
         inserted.contains(QChar::LineSeparator) || inserted.contains(QChar::ParagraphSeparator)))
        return Invalid;
    if (!hasOtherCharacter_ && !allAsciiLetters(inserted)) return Invalid;
    if (maxLength_ > 0 && input.size() > maxLength_) {
        const qsizetype kept = input.size() - inserted.size();
        // With nothing inserted the edit is a deletion from a text already over the limit, and it
        // must pass or the user could not shorten it.
        if (kept >= maxLength_) return inserted.isEmpty() ? Acceptable : Invalid;
        // Trims the insertion, not the end of the text. With a limit of 5, "abcd" edited to
        // "abXYcd" keeps 4 units, fits "X", and gives "abXcd" with the cursor at 3.
        const QString fitted = cutToFit(inserted, int(maxLength_ - kept));
        if (fitted.isEmpty()) return Invalid;
        input = input.left(head) + fitted + input.right(tail);
        pos = int(head + fitted.size());
    }
    // Refused edits return earlier and leave the remembered text as it was. As one text is
    // remembered, two editors must not share a formatter.
    accepted_ = input;
    return Acceptable;
}

} // namespace qv::dazu
