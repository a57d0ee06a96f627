// The earlier-library viewer, started by the home application's "remove newspaper background"
// command for one stored content:
//
//   ArchiveBrowser -FromQuvindraDazu --send-info <archive>
//
// It shows the content's stored pages, erases the grey background of the selected ones, and on Save
// and Quit writes them into the hand-over's results folder, from which the home application stores
// them once the viewer has ended.

#include "ArchiveBrowserWindow.h"
#include "HandOver.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"
#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"
#include "qv/workspace/Workspace.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

using namespace qv::archivebrowser;

namespace {

// One diagnostic line of the program's log: "<file:(line)function> message".
#define OV_LOG(message) std::fprintf(stderr, "<%s:(%d)%s> %s\n", "main.cpp", __LINE__, __func__, message)

// Every diagnostic of the program goes to ArchiveBrowser.log of the user's log folder.
void openLogFile() {
    qv::paths::ensureDir(qv::paths::logsDir());
    const std::string path = qv::paths::joinPath(qv::paths::logsDir(), "ArchiveBrowser.log");
    if (!std::freopen(path.c_str(), "a+", stderr)) return;
    std::setvbuf(stderr, nullptr, _IOLBF, 0);
}

void showStartAlert(const char* key, const QString& message) {
    qv::appkit::Alert alert;
    alert.key = QLatin1String(key);
    alert.title = QObject::tr("Remove Newspaper Background");
    alert.message = message;
    alert.buttons = {QObject::tr("OK")};
    alert.style = 1;
    qv::appkit::AlertPresenter::current().runModal(alert);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ArchiveBrowser"));
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertRecord));
        !record.isEmpty())
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>(
            record,
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertAnswer)).toInt()));
    auto& registry = qv::launch::Registry::shared();
    QString error;
    if (!registry.loadFromEnvironment(&error)) OV_LOG(qPrintable(error));
    if (!registry.program(QLatin1String(qv::kHomeAppBundleId)))
        registry.setProgram({QLatin1String(qv::kHomeAppBundleId),
                             QApplication::applicationDirPath() + QStringLiteral("/QuvindraDazuMain"),
                             {},
                             {}});

    const QStringList arguments = QApplication::arguments();
    QString sendInfoPath;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--send-info"));
        at > 0 && at + 1 < arguments.size())
        sendInfoPath = arguments.at(at + 1);

    // Only the home application and the earlier organizer product may start the viewer.
    const Launcher launcher = launcherOf(sendInfoPath);
    if (!OVChecker::isPermitLauncher(launcher.kind)) {
        showStartAlert("IDS_MSG_ERR_NOT_ALLOWED_LAUNCH",
                       QObject::tr("This program can be opened only from Quvindra Home."));
        return 0;
    }
    // One viewer per user: a second start brings the first forward and leaves.
    if (const pid_t other = qv::launch::takeInstanceLock(QStringLiteral("ArchiveBrowser")); other != 0) {
        if (other > 0) qv::workspace::activateProcess(int(other));
        return 0;
    }
    openLogFile();

    const std::optional<HandOver> handOver = readHandOver(sendInfoPath);
    if (!handOver) {
        showStartAlert("IDS_MSG_ERR_NOT_ALLOWED_LAUNCH",
                       QObject::tr("This program can be opened only from Quvindra Home."));
        return 1;
    }
    OVDataController data(QString::fromStdString(qv::paths::cacheHome()) + QStringLiteral("/ArchiveBrowser"));
    // The viewer lives no longer than its launcher: when the launcher ends, it ends at once, also
    // while a question or a sheet is open, leaving no temporary file behind.
    std::unique_ptr<qv::launch::TerminationWatcher> launcherWatch;
    if (launcher.pid > 0) {
        launcherWatch = std::make_unique<qv::launch::TerminationWatcher>(launcher.pid);
        QObject::connect(launcherWatch.get(), &qv::launch::TerminationWatcher::terminated, &app, [&data] {
            OV_LOG("the launcher ended");
            data.cleanupBeforeTerminate();
            std::fflush(stderr);
            std::_Exit(0);
        });
    }
    const int32_t code = data.loadPlists(OVDataController::plistsInFolder(handOver->contentFolder),
                                         LauncherKind::HomeApplication, handOver->contentFolder);
    if (code != 0) {
        QMessageBox::critical(nullptr, QObject::tr("Remove Newspaper Background"),
                              QObject::tr("The pages of this content cannot be opened (code %1).").arg(code));
        return 1;
    }
    if (data.isAllMonochrome()) {
        QMessageBox::critical(
            nullptr, QObject::tr("Remove Newspaper Background"),
            QObject::tr("Every page is black and white, so there is no background to erase."));
        return 1;
    }
    if (data.isExistTextInfo() &&
        QMessageBox::question(
            nullptr, QObject::tr("The pages hold text that erasing the background removes."),
            QObject::tr("The text of the pages can no longer be searched or copied after their "
                        "background is erased. Do you want to go on?")) != QMessageBox::Yes)
        return 1;
    ArchiveBrowserWindow window(data, handOver->resultsFolder);
    window.show();
    const int status = app.exec();
    data.cleanupBeforeTerminate();
    return status;
}
