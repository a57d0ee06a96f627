#include "Util/QVHCExtensions.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace qv::reg {

QString leftTrimmingCharacters(const QString& text, const QString& set) {
    const QList<uint> trimmed = set.toUcs4();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; start = end, end = finder.toNextBoundary()) {
        bool inSet = false;
        for (const uint c : QStringView(text).mid(start, end - start).toUcs4())
            if (trimmed.contains(c)) inSet = true;
        if (!inSet) return text.mid(start);
    }
    return QString();
}

} // namespace qv::reg
