// TraceLevelSwitch: switches the suite's support logging between detailed and normal by writing the
// machine-wide support settings file. It prints its result code (no line break) and exits with it.
//
//   TraceLevelSwitch Detail      detailed logging
//   TraceLevelSwitch <other>     normal logging

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUtf8StringView>
#include <QVariantMap>

#include <cstdio>

namespace {

constexpr int kOk = 0;
constexpr int kErrNotText = -19;
constexpr int kErrWrite = -44;
constexpr int kErrParameter = -50;
// The settings folder could not be made.
constexpr int kErrFolder = -48;

constexpr char kRelativePath[] = "Quelt/Quvindra/Manager/SupportToolInfo.plist";

// The file in the machine-wide Application Support folder: the first data folder that holds it
// (where the support collector copies it from), else the first data folder. Empty: no such folder.
QString supportToolInfoPath() {
    const std::vector<std::string> dirs = qv::paths::dataDirs();
    for (const std::string& dir : dirs)
        if (const QString path = QString::fromStdString(dir) + u'/' + QLatin1String(kRelativePath);
            QFileInfo::exists(path))
            return path;
    return dirs.empty() ? QString()
                        : QString::fromStdString(dirs.front()) + u'/' + QLatin1String(kRelativePath);
}

int overwritePlist(const QString& path, const QVariantMap& dict) {
    QString error;
    if (qv::plist::writePlist(path, dict, qv::plist::Format::Xml, &error)) return kOk;
    QVLOG_ERROR("STTraceLevelSwitch overwritePlist failed to write %s (%s)", qPrintable(path),
                qPrintable(error));
    return kErrWrite;
}

int changeLogLevel(const QString& path, const QString& mode) {
    const QString folder = QFileInfo(path).path();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        QVLOG_ERROR("STTraceLevelSwitch changeLogLevel createDirectoryAtPath failed, err = %s",
                    qPrintable(folder));
        return kErrFolder;
    }
    // A file that cannot be read (none yet) starts from an empty dictionary.
    QVariantMap dict = QFileInfo::exists(path) ? qv::plist::readPlist(path).toMap() : QVariantMap();
    const bool detail = mode == QLatin1String("Detail");
    dict.insert(QStringLiteral("LogMode"), qint64(detail ? 0 : 1));
    dict.insert(QStringLiteral("QVLogLevel"), qint64(detail ? 0 : 0x7FFF));
    return overwritePlist(path, dict);
}

int run(int argc, char** argv) {
    if (argc != 2) return kErrParameter;
    if (!QUtf8StringView(argv[1]).isValidUtf8()) return kErrNotText;
    const QString path = supportToolInfoPath();
    if (path.isEmpty()) return kErrParameter;
    return changeLogLevel(path, QString::fromUtf8(argv[1]));
}

} // namespace

int main(int argc, char** argv) {
    const int result = run(argc, argv);
    std::printf("%d", result);
    std::fflush(stdout);
    return result;
}
