#include "qv/archivebrowser/OVResultNames.h"

#include "qv/archivebrowser/OVChecker.h"

#include <QFileInfo>

namespace qv::archivebrowser {

QStringList jpegResultFileNames(const QStringList& storedResultFiles, const QString& resultName) {
    QStringList names;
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

} // namespace qv::archivebrowser
