// Looking up installed applications: the launch registry names them; nothing in a Trash counts.

#include "MRCCommon.h"

#include "qv/Paths.h"
#include "qv/launch/Launch.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace qv::reg {

bool isInTrash(const QString& path) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString home =
        QDir::cleanPath(QString::fromStdString(qv::paths::dataHome()) + QStringLiteral("/Trash"));
    // The added slash keeps a sibling such as "Trash2" from matching by prefix.
    if (clean == home || clean.startsWith(home + u'/')) return true;
    // A volume's own Trash: <mount>/.Trash/<uid> or <mount>/.Trash-<uid>.
    const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
    const QString uid = QString::number(::getuid());
    // For uid 1000, "/mnt/.Trash-1000/app" and "/mnt/.Trash/1000/app" match, while
    // "/mnt/.Trash/1001/app" does not.
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i] == QStringLiteral(".Trash-") + uid ||
            (parts[i] == QLatin1String(".Trash") && i + 1 < parts.size() && parts[i + 1] == uid))
            return true;
    return false;
}

// Returns 0 when the program is found. The path in appPath can only rule a program out; the
// registry entry for bundleID supplies the executable. On failure url is left untouched, and it
// may be null.
int QVFindApplicationForInfo(const QString& bundleID, const std::optional<QString>& appPath, QString* url) {
    if (appPath && isInTrash(*appPath)) return kApplicationNotFound;
    const auto program = qv::launch::Registry::shared().program(bundleID);
    if (!program || !QFileInfo::exists(program->executable) || isInTrash(program->executable))
        return kApplicationNotFound;
    if (url) *url = program->executable;
    return 0;
}

int IsFindExtAppByPath(const std::optional<QString>&, const std::optional<QString>&) {
    return 1;
}

// A given path decides by its existence alone, and bundleID then only has to be present. Without a
// path, the registry is asked.
bool MRCCommon::searchAppByID(const std::optional<QString>& bundleID, const std::optional<QString>& path) {
    if (!bundleID) return false;
    if (path) return QFileInfo::exists(*path);
    QString found;
    return QVFindApplicationForInfo(*bundleID, std::nullopt, &found) == 0 && QFileInfo::exists(found);
}

} // namespace qv::reg
