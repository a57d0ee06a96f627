/*
 * Computes the edit distance between two strings in user-perceived characters: each text is split
 * into normalized grapheme clusters, then a table over the two lists is filled row by row.
 */
#include "Personalize/StringUtil.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace Personalize {

namespace {

// The characters of a text, each in its canonical composed form so that equivalent spellings compare equal.
QStringList characters(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder starts at position 0, so the first boundary found ends the first character; an
    // empty text yields an empty list.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out.append(text.mid(start, end - start).normalized(QString::NormalizationForm_C));
        start = end;
    }
    return out;
}

} // namespace

int64_t StringUtil::min(int64_t x, int64_t y, int64_t z) {
    return std::min({x, y, z});
}

int64_t StringUtil::levenshteinDistance(const QString& sentence1, const QString& sentence2) {
    const QStringList a = characters(sentence1);
    const QStringList b = characters(sentence2);
    const size_t m = a.size(), n = b.size();
    if (m == 0) return int64_t(n);
    if (n == 0) return int64_t(m);
    // d[i][j] is the distance between the first i characters of a and the first j of b, so "ab"
    // against "b" gives d[2][1] = 1.
    std::vector<std::vector<int64_t>> d(m + 1, std::vector<int64_t>(n + 1, 0));
    for (size_t i = 0; i <= m; ++i)
        d[i][0] = int64_t(i);
    for (size_t j = 0; j <= n; ++j)
        d[0][j] = int64_t(j);
    for (size_t i = 1; i <= m; ++i) {
        for (size_t j = 1; j <= n; ++j) {
            if (a[i - 1] == b[j - 1])
                d[i][j] = d[i - 1][j - 1];
            else
                d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + 1);
        }
    }
    return d[m][n];
}

} // namespace Personalize
