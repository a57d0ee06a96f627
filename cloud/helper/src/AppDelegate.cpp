#include "AppDelegate.h"

#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVLog/QVLog.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"

#include <QCoreApplication>

#include <string>

namespace qv::cloud::helper {

namespace {

constexpr char kFile[] = "AppDelegate";

} // namespace

AppDelegate::AppDelegate()
    : qCloudManager(QVDazuQCloudController::qCloudShareManager()), settingResult(initCustomInstallInfo()) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching(const QStringList& arguments) {
    if (!arguments.mid(1).contains(UnInstall_Mode)) {
        qv::logWarning(kFile, "applicationDidFinishLaunching(_:)", __LINE__, std::string("no mode"));
        quit(ExitStatus::done);
        return;
    }
    doSignOut();
}

void AppDelegate::doSignOut() {
    constexpr char kFunction[] = "doSignOut()";
    if (settingResult == 2) {
        qv::logError(kFile, kFunction, __LINE__, std::string("Read Setting.plist error"));
        quit(ExitStatus::done);
        return;
    }
    if (QVCISilentConnect() != 1) {
        qv::logWarning(kFile, kFunction, __LINE__,
                       std::string("\u300CSilentConnect\u300D= 0,Not need to signOut."));
        quit(ExitStatus::done);
        return;
    }
    const std::optional<bool> account = QVDazuQCloudUtil::isAccountSignIn();
    if (!account) {
        qv::logError(kFile, kFunction, __LINE__, std::string("Read file error"));
        quit(ExitStatus::localFailed);
        return;
    }
    if (!*account) {
        qv::logWarning(kFile, kFunction, __LINE__,
                       std::string("Nobody is signed in with a cloud account: no sign-out is needed."));
        quit(ExitStatus::done);
        return;
    }
    signOutQueue = std::make_unique<qv::SerialQueue>("signOut");
    signOutQueue->async([this] {
        constexpr char kWork[] = "doSignOut()";
        if (const int init = qCloudManager->initRestFrmwk(1, {}); init != 0)
            qv::logError(kFile, kWork, __LINE__, "checkCopyQCloudInfo failed:" + std::to_string(init));
        const AccountViewCommunicationResult result = qCloudManager->signOut(0);
        ExitStatus status = ExitStatus::done;
        if (result.errorCode != ACCOUNTVIEWCOMMUNICATIONRESULT_NOERROR) {
            qv::logError(kFile, kWork, __LINE__,
                         "AccountViewCommunicationResult(errorCode: " + std::to_string(result.errorCode) +
                             ")");
            status = ExitStatus::localFailed;
        } else if (result.restErrorDetail) {
            qv::logWarning(kFile, kWork, __LINE__,
                           std::string("The service did not confirm the delete of this computer's "
                                       "registration; the sign-out here is done."));
            status = ExitStatus::serviceRefused;
        } else {
            qv::logNotice(kFile, kWork, __LINE__,
                          std::string("The cloud sign-in of this computer has ended."));
        }
        qv::mainQueueAsync([this, status] { quit(status); });
    });
}

void AppDelegate::quit(ExitStatus status) {
    QCoreApplication::exit(int(status));
}

} // namespace qv::cloud::helper
