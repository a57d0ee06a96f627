/*
 * Measures texts by their canonical decomposition and cuts them at grapheme boundaries, so a base
 * letter keeps its combining marks.
 */
#include "qv/profiles/TextCuts.h"

#include <QTextBoundaryFinder>

namespace qv::profiles {

int lengthD(const QString& text) {
    return int(text.normalized(QString::NormalizationForm_D).size());
}

QString substringToIndexEnsureCharacterIntegrity(const QString& text, int n) {
    if (n >= text.size()) return text;
    if (n <= 0) return QString();
    // The grapheme that holds unit n - 1: cut at its start when it reaches beyond n.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(n);
    if (finder.isAtBoundary()) return text.left(n);
    const qsizetype start = finder.toPreviousBoundary();
    return text.left(start < 0 ? 0 : start);
}

QString substringDToIndexEnsureCharacterIntegrity(const QString& text, int n) {
    if (n >= lengthD(text)) return text;
    const QString cut = substringToIndexEnsureCharacterIntegrity(text, n);
    if (lengthD(cut) <= n) return cut;
    // Reached when the plain cut is still too long decomposed. Adds up the units' decomposed
    // lengths until they pass n: for "éé" and n = 3 the sums are 2 and 4, so one "é" is kept.
    int sum = 0;
    for (int k = 1; k <= text.size(); ++k) {
        sum += lengthD(QString(text[k - 1]));
        if (sum > n) return k == 1 ? QString() : substringToIndexEnsureCharacterIntegrity(text, k - 1);
    }
    return text;
}

} // namespace qv::profiles
