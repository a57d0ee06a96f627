// RKXDownloadCount: sends the queued download-count records and ends. It runs only when started by
// the updater ("RunFromOnlineUpdate") or its scheduler agent ("RunFromMonitor"), once per user.
#include "RKXDownloadCount.h"

#include "update/common/RKXCommon.h"

#include "qv/Paths.h"
#include "qv/TestSwitches.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool runFromMonitor = false;
    if (args.size() == 2 && (args[1] == u"RunFromMonitor" || args[1] == u"RunFromOnlineUpdate"))
        runFromMonitor = true;
    else if (args.size() > 2)
        RKX_LOG(RKX_LOG_ERROR, 1, QStringLiteral("Error:main:main: Invalid parameter."));
    if (!runFromMonitor) {
        RKX_LOG(RKX_LOG_ERROR, 1, QStringLiteral("End  :RKXDownloadCount::awakeFromNib: parameter error."));
        return 0;
    }
    // One reporter at a time: a second one quits before it touches the queue.
    if (qv::launch::takeInstanceLock(QStringLiteral("RKXDownloadCount")) != 0) return 0;

    int logLevel = 1;
    const QVariant level =
        qv::plist::readPlist(QString::fromStdString(qv::paths::configDirs().empty()
                                                        ? std::string("/etc/xdg")
                                                        : qv::paths::configDirs().front()) +
                             QStringLiteral("/Quvindra Online Update/com.korvath.quelt.Quvindra."
                                            "RKXSetting.plist"))
            .toMap()
            .value(QStringLiteral("logLevel"));
    if (level.toInt() >= 1 && level.toInt() <= 3) logLevel = level.toInt();
    const int secondMs =
        std::atoi(qv::testswitches::testSwitchOr(qv::testswitches::kDownloadCountSecondMs, "1000").c_str());
    RKXDownloadCount reporter(RKXDownloadCount::suitePaths(), secondMs > 0 ? secondMs : 1000, logLevel);
    reporter.sendDownloadCountInfo();
    return 0;
}
