/*
 * Builds and checks the file names under which results are saved. The first JPEG result keeps its
 * name; later ones get a numbered name that is still free in the folder of their stored file. The
 * remaining functions test a typed name, bound its length and swap two characters.
 */
#include "qv/archivebrowser/OVResultNames.h"

#include "qv/archivebrowser/OVChecker.h"

#include <QFileInfo>

namespace qv::archivebrowser {

QStringList jpegResultFileNames(const QStringList& storedResultFiles, const QString& resultName) {
    QStringList names;
    // Shared by all pages and never reset: if b_1.jpg is taken, b becomes b_2.jpg and the next
    // page starts at c_3.jpg.
    int counter = 0;
    for (int i = 0; i < storedResultFiles.size(); ++i) {
        const QFileInfo stored(storedResultFiles[i]);
        const QString base = resultName.isEmpty() ? stored.fileName() : resultName;
        if (i == 0) {
            names << base;
            continue;
        }
        const QString stem = QFileInfo(base).completeBaseName();
        QString name;
        do {
            ++counter;
            name = QStringLiteral("%1_%2.jpg").arg(stem).arg(counter);
        } while (OVChecker::isPathExists(stored.path() + QLatin1Char('/') + name, 0));
        names << name;
    }
    return names;
}

ResultNameProblem checkResultFileName(const QString& name, const QString& fullName) {
    if (name.contains(u'/') || name.contains(u':') || name.startsWith(u'.'))
        return ResultNameProblem::InvalidCharacter;
    if (fullName.isEmpty() || OVChecker::isBlank(name)) return ResultNameProblem::NotCorrect;
    if (!OVChecker::isValidFileNameLengthFor(fullName)) return ResultNameProblem::TooLong;
    return ResultNameProblem::None;
}

int maxResultNameLength(const QString& fileName) {
    // One of 255 characters goes to the dot: for "a.jpg" the limit is 254 - 3 = 251.
    return 254 - int(QFileInfo(fileName).suffix().size());
}

QString swapColonAndSlash(const QString& text) {
    QString out = text;
    // A single pass, so a swapped character is not swapped back.
    for (QChar& c : out)
        c = c == u':' ? u'/' : c == u'/' ? u':' : c;
    return out;
}

} // namespace qv::archivebrowser
