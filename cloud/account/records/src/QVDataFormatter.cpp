/*
 * Restricts the text of an input field by length, line breaks and ASCII letters. During an edit,
 * isPartialStringValid rebuilds the text from the original plus the inserted part and trims only
 * that insertion, while the remaining methods check or convert finished text. The shared cut
 * helper works on grapheme boundaries, so a cut text can end up shorter than the limit.
 */
#include "qv/cloud/account/QVDataFormatter.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace qv::cloud::account {

namespace {

bool isLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool lettersOnly(const QString& text) {
    return std::all_of(text.begin(), text.end(), isLetter);
}

} // namespace

// The index counts UTF-16 units. For "ab" plus an emoji (4 units) and index 3, the finder steps
// back from inside the surrogate pair to 2 and the result is "ab".
QString substringToIndexEnsureCharacterIntegrity(const QString& text, qsizetype index) {
    if (index >= text.size()) return text;
    if (index <= 0) return QString("");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(index);
    if (!graphemes.isAtBoundary()) graphemes.toPreviousBoundary();
    return text.left(std::max<qsizetype>(0, graphemes.position()));
}

bool QVDataFormatter::isPartialStringValid(QString* proposed, qsizetype* proposedLocation,
                                           const QString& original, qsizetype originalLocation,
                                           qsizetype originalLength) const {
    if (!proposed || !proposedLocation) return true;
    originalLocation = std::clamp<qsizetype>(originalLocation, 0, original.size());
    originalLength = std::clamp<qsizetype>(originalLength, 0, original.size() - originalLocation);
    QString rest = original;
    rest.remove(originalLocation, originalLength);
    // The proposed location marks the end of the insertion. A deletion leaves it at or before the
    // selection start, so nothing counts as inserted.
    QString inserted = *proposedLocation > originalLocation
                           ? proposed->mid(originalLocation, *proposedLocation - originalLocation)
                           : QString();
    bool answer = true;
    if (!bHasEnterKey) {
        qsizetype cut = -1;
        for (const QChar breaker : {QChar(u'\r'), QChar(u'\n'), QChar(0x2028)}) {
            const qsizetype at = inserted.indexOf(breaker);
            if (at >= 0 && (cut < 0 || at < cut)) cut = at;
        }
        if (cut >= 0) {
            *proposedLocation -= inserted.size() - cut;
            inserted.truncate(cut);
            answer = false;
        }
    }
    // Runs after the break cut, so characters behind a line break cannot cause a refusal.
    // *proposed is left as it came.
    if (!bHasOtherCharacter && !lettersOnly(inserted)) return false;
    // A limit of 0 means unlimited here, whereas isValidString and stringForObjectValue apply it
    // literally. With limit 5, "XYZWV" pasted over "bcd" in "abcde" leaves rest "ae" and room for
    // 3 units: "aXYZe", location 1 + 3 = 4.
    if (uiMaxLength != 0 && rest.size() + inserted.size() > uiMaxLength) {
        *proposedLocation = originalLocation;
        if (rest.size() >= uiMaxLength) {
            *proposed = rest;
            return false;
        }
        inserted = substringToIndexEnsureCharacterIntegrity(inserted, uiMaxLength - rest.size());
        *proposedLocation += inserted.size();
        answer = false;
    }
    rest.insert(originalLocation, inserted);
    *proposed = rest;
    return answer;
}

QString QVDataFormatter::getObjectValue(const QString& text) const {
    if (bHasEnterKey) return text;
    // The order of this list decides, not the position in the text: a "\n" anywhere wins over an
    // earlier "\r".
    for (const QChar breaker : {QChar(u'\n'), QChar(0x2028), QChar(u'\r')}) {
        const qsizetype at = text.indexOf(breaker);
        if (at >= 0) return text.left(at);
    }
    return text;
}

bool QVDataFormatter::isValidString(const QString& text) const {
    if (!bHasOtherCharacter && !lettersOnly(text)) return false;
    return text.size() <= uiMaxLength;
}

QString QVDataFormatter::stringForObjectValue(const std::optional<QString>& value) const {
    QString text = value.value_or(QString(""));
    if (!bHasOtherCharacter) {
        // Cutting before filtering lets dropped characters use up the limit: "a1bcd" with limit 3
        // becomes "a1b", then "AB".
        if (text.size() > uiMaxLength) text = substringToIndexEnsureCharacterIntegrity(text, uiMaxLength);
        QString letters;
        for (const QChar c : text)
            if (isLetter(c)) letters += c.toUpper();
        text = letters;
    }
    if (text.size() > uiMaxLength) text = substringToIndexEnsureCharacterIntegrity(text, uiMaxLength);
    return text;
}

} // namespace qv::cloud::account
