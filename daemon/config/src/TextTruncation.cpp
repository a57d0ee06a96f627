#include "TextTruncation.h"

#include <QTextBoundaryFinder>

namespace qv::config {

QString substringToIndexEnsureCharacterIntegrity(const QString& text, qsizetype n) {
    if (n >= text.size()) return text;
    if (n <= 0) return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The sequence holding unit n - 1 starts at the boundary at or before n - 1 and ends at the
    // next boundary after it.
    finder.setPosition(n);
    if (finder.isAtBoundary()) return text.left(n);
    const qsizetype start = finder.toPreviousBoundary();
    return text.left(start < 0 ? 0 : start);
}

qsizetype lengthD(const QString& text) {
    return text.normalized(QString::NormalizationForm_D).size();
}

QString substringDToIndexEnsureCharacterIntegrity(const QString& text, qsizetype n) {
    if (lengthD(text) <= n) return text;
    const QString prefix = substringToIndexEnsureCharacterIntegrity(text, n);
    if (lengthD(prefix) <= n) return prefix;
    qsizetype sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        sum += lengthD(QString(text.at(i)));
        if (sum <= n) continue;
        // A first unit that alone is too long leaves nothing to cut at: the whole string stays.
        return i == 0 ? text : substringToIndexEnsureCharacterIntegrity(text, i);
    }
    return text;
}

} // namespace qv::config
