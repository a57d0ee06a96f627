#include "dazu/common/Routes/RouteTypes.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QFile>

namespace qv::dazu {

namespace {
constexpr char kTestModeSubPath[] = "Quelt/Quvindra/Zove/Config/QueltQvTestMode.plist";
}

QString QVHLog::testModeSettingsPath() {
    const std::vector<std::string> dirs = qv::paths::configDirs();
    for (const std::string& dir : dirs) {
        const QString path = QString::fromStdString(qv::paths::joinPath(dir, kTestModeSubPath));
        if (QFile::exists(path)) return path;
    }
    return dirs.empty() ? QString()
                        : QString::fromStdString(qv::paths::joinPath(dirs.front(), kTestModeSubPath));
}

int QVHLog::getLogLevel() {
    const QString path = testModeSettingsPath();
    if (path.isEmpty() || !QFile::exists(path)) return 0;
    const QVariant root = qv::plist::readPlist(path);
    if (root.typeId() != QMetaType::QVariantMap) return 0;
    const QVariant level = root.toMap().value(QStringLiteral("PerformaceMode"));
    if (level.typeId() != QMetaType::LongLong && level.typeId() != QMetaType::Int &&
        level.typeId() != QMetaType::ULongLong)
        return 0;
    return static_cast<int>(level.toLongLong());
}

void QVHLog::appendText(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write("\n" + text.toUtf8());
}

QVHLog& qvhLog() {
    static QVHLog* log = [] {
        auto* made = new QVHLog; // kept for the whole run
        made->iLogLevel = QVHLog::getLogLevel();
        return made;
    }();
    return *log;
}

} // namespace qv::dazu
