/*
 * Limits a one-line text both for display and while it is being typed. displayString() cuts at a
 * line break and then to the length; validate() compares the input with the last accepted text,
 * refuses inserted line breaks and shortens what does not fit. Both shorten through cutToFit().
 */
#include "dazu/contentlist/QVRDataFormatter.h"

#include <QTextBoundaryFinder>

namespace qv::dazu {

QVRDataFormatter::QVRDataFormatter(int maxLength, QObject* parent)
    : QValidator(parent), maxLength_(maxLength) {}

QString QVRDataFormatter::displayString(const QString& text, int maxLength) {
    QString shown = text;
    for (const QChar stop : {QChar(u'\n'), QChar(0x2028), QChar(u'\r')}) {
        if (const qsizetype at = shown.indexOf(stop); at >= 0) {
            shown.truncate(at);
            break;
        }
    }
    return maxLength > 0 ? cutToFit(shown, maxLength) : shown;
}

// Lengths are UTF-16 units, but the cut falls between whole characters. With room for 3, "ab"
// followed by an emoji of two units gives "ab".
QString QVRDataFormatter::cutToFit(const QString& text, int units) {
    if (text.size() <= units) return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.toStart();
    qsizetype fits = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at != -1 && at <= units; at = graphemes.toNextBoundary())
        fits = at;
    return text.left(fits);
}

QValidator::State QVRDataFormatter::validate(QString& input, int& pos) const {
    // What the change inserted: the part between the text's unchanged start and end.
    const QString& before = accepted_;
    qsizetype head = 0;
    while (head < before.size() && head < input.size() && before[head] == input[head])
        ++head;
    // The bounds keep head and tail from overlapping: "aa" changed to "aaa" gives head 2, tail 0
    // and one inserted "a".
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < input.size() - head &&
           before[before.size() - 1 - tail] == input[input.size() - 1 - tail])
        ++tail;
    const QString inserted = input.mid(head, input.size() - head - tail);
    if (inserted.contains(QLatin1Char('\n')) || inserted.contains(QLatin1Char('\r')) ||
        inserted.contains(QChar::LineSeparator) || inserted.contains(QChar::ParagraphSeparator))
        return Invalid;
    if (input.size() > maxLength_) {
        const qsizetype kept = input.size() - inserted.size();
        if (kept >= maxLength_) return inserted.isEmpty() ? Acceptable : Invalid;
        const QString fitted = cutToFit(inserted, int(maxLength_ - kept));
        if (fitted.isEmpty()) return Invalid;
        // With a limit of 5, putting "XYZ" into the middle of "abcd" leaves room for one unit: the
        // result is "abXcd", with the cursor at 3.
        input = input.left(head) + fitted + input.right(tail);
        pos = int(head + fitted.size());
    }
    accepted_ = input;
    return Acceptable;
}

} // namespace qv::dazu
