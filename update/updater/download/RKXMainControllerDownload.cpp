// The package downloads: their order, the start of each, the end of each (which hands it to the
// installation) and the failures, with the marking of what is left.

#include "RKXConnectController.h"
#include "RKXIdentifiers.h"
#include "RKXMainController.h"

#include "update/common/RKXCommon.h"

#include "QVDispatch/NotificationCenter.h"

#include <QUrl>

namespace {

// Works through _downloadInfo one package at a time, driven by callbacks from the connection.
// startDownloads() stores and sorts the groups, then downloadInstaller() requests the package
// under _numDownloadIndex. didFinishPackageDownload() records the file, moves the indexes on and
// requests the next. The first finished package starts the installation, and later ones wake it.
// Both sides share the groups and their iProcessFlag marks: the installation waits at a record
// marked 0, so packages that will not be downloaded must be given another mark. Failure and
// cancelling do this through setDownloadInfoFailed() before the installation goes on or the
// program ends.
const QString kBundle = QStringLiteral("RKXUpdater");

QString text(const char* key) {
    return RKXCommon::GetLocalString(kBundle, QString::fromLatin1(key));
}

// A group whose list holds a single version counts as a plain group: the group itself is then the
// record that is downloaded and installed, not the list entry.
bool isMultiVersion(const RKXDownloadInfo& group) {
    return group.moreThanOneArrary.size() >= 2;
}

int lastIndex(const RKXDownloadInfo& group) {
    return int(group.moreThanOneArrary.size()) - 1;
}

} // namespace

// Gives the version being downloaded, or null for a plain group, in which case callers use the
// group itself. The index is checked by at(), which throws when it is out of range.
std::shared_ptr<RKXDownloadInfo> RKXMainController::downloadRecord(const RKXDownloadInfo& group) {
    return isMultiVersion(group) ? group.moreThanOneArrary.at(size_t(group.indexDownloadFlag)) : nullptr;
}

std::shared_ptr<RKXDownloadInfo> RKXMainController::installRecord(const RKXDownloadInfo& group) {
    return isMultiVersion(group) ? group.moreThanOneArrary.at(size_t(group.indexInstallFlag)) : nullptr;
}

// The two group flags and the record's own flag must hold together. A failed installation clears
// one of them to drop a package, so the answer can change while downloads are running and has to
// be asked again for each package.
bool RKXMainController::isToBeInstalled(const RKXDownloadInfo& group, const RKXDownloadInfo& record) {
    return group.isSetUpFlag && group.isInstallFlag && record.isInstallFlag;
}

void RKXMainController::setDownloadInfo(const std::vector<std::shared_ptr<RKXDownloadInfo>>& groups) {
    _downloadInfo = groups;
    // The download and install cursors start together at the first group. The per-group version
    // indexes are not touched here, so they are used as the caller hands them over.
    _numDownloadIndex = _numDownloadIndexForInstallThread = _numInstallIndex = 0;
    _bIsNeedSendMsg = false;
    _bInstall = true;
    installStarted_ = installWaiting_ = false;
    sortDownload();
}

// Puts the groups a package relates to in front of it, so that they are downloaded and installed
// first. With the list A, B and A related to B, the result is B, A. When the loop later reaches B
// itself, add() finds the same pointer already present and leaves it out.
void RKXMainController::sortDownload() {
    std::vector<std::shared_ptr<RKXDownloadInfo>> sorted;
    auto add = [&](const std::shared_ptr<RKXDownloadInfo>& group) {
        if (std::find(sorted.begin(), sorted.end(), group) == sorted.end()) sorted.push_back(group);
    };
    for (const auto& group : _downloadInfo) {
        for (const auto& relation : group->relationTo) {
            if (!relation) continue;
            const auto match = std::find_if(_downloadInfo.begin(), _downloadInfo.end(),
                                            [&](const auto& g) { return g->bundleId == relation->bundleID; });
            // A related package that is not in this list has nothing to be moved and is passed
            // over.
            if (match != _downloadInfo.end()) add(*match);
        }
        add(group);
    }
    _downloadInfo = std::move(sorted);
}

void RKXMainController::downloadInstaller() {
    if (_numDownloadIndex >= int(_downloadInfo.size())) return;
    const std::shared_ptr<RKXDownloadInfo> group = _downloadInfo[size_t(_numDownloadIndex)];
    const std::shared_ptr<RKXDownloadInfo> version = downloadRecord(*group);
    const RKXDownloadInfo& record = version ? *version : *group;
    // Sizes of the versions already fetched in this group, so that progress can count over the
    // whole group. With versions of 10, 20 and 30 bytes and indexDownloadFlag 2, this gives 30.
    qint64 before = 0;
    if (version)
        for (int i = 0; i < group->indexDownloadFlag; ++i)
            before += group->moreThanOneArrary[size_t(i)]->numActualSize;
    RKXConnectController& connection = *_RKXConnectController;
    connection.set_numDataDownloadLengthForMoreVersion(before);
    createLocalSavePath(record.serverModuleURL);
    _numDownloadType = 2;
    connection.setIsDownloadInstaller(true);
    // Two totals are set: the size of the whole group, and the size of the one package requested
    // now. For a plain group they are the same number.
    connection.setDataTotalLength(group->numActualSize);
    connection.set_itnTotalLength(record.numActualSize);

    auto fail = [&](const QString& message) {
        RKX_ULOG(RKX_LOG_ERROR, message);
        // The marking comes first because installNextWhenDownloaded() below would otherwise stop
        // at a record still marked 0 and wait for a download that has ended.
        setDownloadInfoFailed();
        {
            // The lock covers just the alert. It is released before the installation goes on,
            // since that path can show alerts under the same lock.
            std::lock_guard lock(RKXGlobalData::messageLock());
            showAlert(QStringLiteral("ALERT_TITLE"), QStringLiteral("ALERT_OK_BUTTON"),
                      QStringLiteral("MSG_ERR_DOWNLOADFAILED"));
        }
        if (closeDownloadWnd) closeDownloadWnd();
        // Without a started installation there is nothing left to do and the program ends.
        // Otherwise the packages already fetched are still worked through.
        if (!installStarted_)
            terminateApp();
        else
            installNextWhenDownloaded();
    };
    const QUrl url(record.serverModuleURL);
    // A relative address such as "a/b.zip" counts as valid for QUrl, so the missing scheme is
    // tested separately.
    if (!url.isValid() || url.scheme().isEmpty()) {
        fail(QStringLiteral("Error:RKXMainController::downloadInstaller: The URL format is error."));
        return;
    }
    // The authorised request needs three things together: a record that is not from the update
    // XML, a non-empty auth value and one of the two bundle id endings. Otherwise the plain
    // request is used.
    const bool protectedPackage = !record.isFromUpdateXML && !_updateCommonInfo.auth.isEmpty() &&
                                  (record.bundleId.endsWith(QLatin1String("FineReader-for-Quvindra")) ||
                                   record.bundleId.endsWith(QLatin1String(".DazuOCRPackage004")));
    // The authorised host is taken from _installDownloadUrl, not from the package's own address,
    // and is set before the request begins.
    if (protectedPackage) connection.setAuthorizedHost(QUrl(_installDownloadUrl).host());
    const short started = protectedPackage
                              ? connection.beginDownloadByAuth(url, _localFilePath, _updateCommonInfo.auth)
                              : connection.beginDownload(url, _localFilePath);
    if (started != 0)
        fail(QStringLiteral("Error:RKXMainController::downloadInstaller: Failed to download installer."));
}

void RKXMainController::didFinishPackageDownload() {
    if (_numDownloadIndex >= int(_downloadInfo.size())) return;
    const std::shared_ptr<RKXDownloadInfo> group = _downloadInfo[size_t(_numDownloadIndex)];
    // Keeps hold of the record that has just arrived. The version index may move on below, after
    // which downloadRecord() would return the next version.
    std::shared_ptr<RKXDownloadInfo> finished = group;
    bool groupFinished = true;
    if (isMultiVersion(*group)) {
        finished = downloadRecord(*group);
        // Another version follows and neither flag was cleared in the meantime: step to it and
        // stay in the same group.
        if (group->indexDownloadFlag < lastIndex(*group) && group->isInstallFlag && finished->isInstallFlag) {
            ++group->indexDownloadFlag;
            groupFinished = false;
        } else {
            // An installation that failed during this download can have cleared a flag. The
            // remaining versions are then not fetched, but are marked 1 so that the installation
            // does not wait for them. With three versions and index 0, versions 1 and 2 are marked
            // and the index becomes 2.
            if (!group->isInstallFlag || !finished->isInstallFlag) {
                for (int i = group->indexDownloadFlag + 1; i <= lastIndex(*group); ++i)
                    group->moreThanOneArrary[size_t(i)]->iProcessFlag = 1;
                group->indexDownloadFlag = lastIndex(*group);
            }
            if (updateDownloadInfo) updateDownloadInfo();
        }
    } else if (updateDownloadInfo) {
        updateDownloadInfo();
    }
    // Must be stored before downloadInstaller() is called below, as that call prepares the save
    // path of the next package.
    finished->localModulePath = _localFilePath;
    // The updater's own package is neither saved nor a reason to send the message; one other
    // finished package is enough to have runSendMsg called when the downloads end.
    if (finished->bundleId != RKXUpdaterBundleID()) {
        if (saveDownloadInfoToFile) saveDownloadInfoToFile(*finished);
        _bIsNeedSendMsg = true;
    }
    // Read before the counter is raised, so it is true for just one finished package and the
    // installation is started once.
    const bool first = _numDownloadIndexForInstallThread == 0;
    ++_numDownloadIndexForInstallThread;
    if (groupFinished) ++_numDownloadIndex;
    finished->iProcessFlag = 1;

    // Groups that are not to be installed are passed over.
    while (_numDownloadIndex < int(_downloadInfo.size())) {
        const auto& next = _downloadInfo[size_t(_numDownloadIndex)];
        const auto version = downloadRecord(*next);
        // When the current group is unfinished, this looks at its next version, so a version
        // dropped by a failed installation is caught here too.
        if (isToBeInstalled(*next, version ? *version : *next)) break;
        if (version) {
            for (int i = next->indexDownloadFlag; i <= lastIndex(*next); ++i)
                next->moreThanOneArrary[size_t(i)]->iProcessFlag = 1;
            next->indexDownloadFlag = lastIndex(*next);
        } else {
            next->iProcessFlag = 1;
        }
        if (updateDownloadInfo) updateDownloadInfo();
        ++_numDownloadIndex;
    }
    if (_numDownloadIndex < int(_downloadInfo.size())) {
        // The next request goes out before the installation is started or woken, so that both can
        // proceed together.
        downloadInstaller();
    } else {
        _RKXConnectController->setIsDownloadInstaller(false);
        if (_bIsNeedSendMsg && runSendMsg) runSendMsg();
    }
    // The installation runs beside the next download.
    if (first) {
        startInstall();
    } else {
        installNextWhenDownloaded();
    }
}

// Marks what has not been fetched with 4, from the current group on. Versions before
// indexDownloadFlag keep their marks: with three versions and index 1, versions 1 and 2 fail while
// version 0 can still be installed.
void RKXMainController::setDownloadInfoFailed() {
    for (int g = _numDownloadIndex; g < int(_downloadInfo.size()); ++g) {
        RKXDownloadInfo& group = *_downloadInfo[size_t(g)];
        if (isMultiVersion(group)) {
            for (int i = group.indexDownloadFlag; i <= lastIndex(group); ++i)
                group.moreThanOneArrary[size_t(i)]->iProcessFlag = 4;
            group.indexDownloadFlag = lastIndex(group);
        } else {
            group.iProcessFlag = 4;
        }
    }
}

void RKXMainController::packageDownloadFailed(const QVariantMap& error) {
    const qint64 code = error.value("code").toLongLong();
    // Codes from -1021 to -998, and 310, lead to the offer of a retry. An error without a code
    // reads as 0 and gets the plain failure alert.
    const bool connectionFailure = !error.isEmpty() && ((code >= -1021 && code <= -998) || code == 310);
    {
        std::lock_guard lock(RKXGlobalData::messageLock());
        if (connectionFailure) {
            const int answer = RKXCommon::RKXRunAlertPanel(
                text("ALERT_TITLE"), text("ALERT_RETRYDOWNLOAD_BUTTON"), text("ALERT_CANCEL_BUTTON"),
                QString(), text("MSG_ERR_CONNECTFAILED_NEEDRETRY"),
                QStringLiteral("MSG_ERR_CONNECTFAILED_NEEDRETRY"));
            if (answer == 1) {
                // On a retry nothing is marked as failed and the indexes stay, so the same package
                // remains the current one.
                _RKXConnectController->setIsDownloadInstallerNeedRetry(true);
                return;
            }
        } else {
            showAlert(QStringLiteral("ALERT_TITLE"), QStringLiteral("ALERT_OK_BUTTON"),
                      QStringLiteral("MSG_ERR_DOWNLOADFAILED"));
        }
    }
    setDownloadInfoFailed();
    if (_bIsNeedSendMsg && runSendMsg) runSendMsg();
    if (closeDownloadWnd) closeDownloadWnd();
    _RKXConnectController->cancelConnection();
    _RKXConnectController->setIsDownloadInstaller(false);
    if (installStarted_)
        installNextWhenDownloaded(); // what was downloaded is still installed
    else
        terminateApp();
}

void RKXMainController::startDownloads(const std::vector<std::shared_ptr<RKXDownloadInfo>>& groups) {
    setDownloadInfo(groups);
    // Shows _downloadInfo rather than the argument, because setDownloadInfo() has just put it in
    // download order.
    if (showDownloadWnd) showDownloadWnd(_downloadInfo);
    downloadInstaller();
}

void RKXMainController::downloadCancel() {
    // The connection is told before the question is shown; answering no resumes it with
    // downloadContinueAfterCancel(), and answering yes cancels it for good further down.
    _RKXConnectController->cancelConnectionForDownloadCancel();
    const bool selfUpdate = !_updateDetail.empty() && _updateDetail.front()->bundleID == RKXUpdaterBundleID();
    const char* message = selfUpdate ? "MSG_YESNO_SELFUPDATESTOP" : "MSG_YESNO_UPDATESTOP";
    const int answer = RKXCommon::RKXRunAlertPanel(text("ALERT_TITLE_STOP"), text("ALERT_YES_BUTTON"),
                                                   text("ALERT_NO_BUTTON"), QString(), text(message),
                                                   QString::fromLatin1(message));
    if (answer != 1) {
        _RKXConnectController->downloadContinueAfterCancel();
        return;
    }
    setDownloadInfoFailed();
    if (_bIsNeedSendMsg && runSendMsg) runSendMsg();
    if (closeDownloadWnd) closeDownloadWnd();
    // The cancel flag is set before the connection is cancelled, so it already holds when the
    // cancelling takes effect.
    _RKXConnectController->setIsDownloadCancel(true);
    _RKXConnectController->cancelConnection();
    _RKXConnectController->setIsDownloadInstaller(false);
    if (installStarted_)
        installNextWhenDownloaded(); // what was downloaded is still installed
    else
        terminateApp();
}

void RKXMainController::showReadMeWnd(const RKXUpdateList& items) {
    if (setUpdateDetailToReadMeWnd) setUpdateDetailToReadMeWnd(items);
    // Searches from the end and stops at the first item from the update XML, so items before that
    // one are not considered. The last updating item with a readme wins, and a single notification
    // is posted.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if ((*it)->isFromUpdateXML) break;
        if (!(*it)->isUpdate || (*it)->readme.isNull()) continue;
        if (showBlankReadMeWnd) showBlankReadMeWnd();
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("NOTIFICATION_DOWNLOAD_README"), nullptr,
                                                     {{QStringLiteral("object"), (*it)->readme}});
        return;
    }
}

void RKXMainController::downloadReadMe(const QString& address) {
    _numDownloadType = 4;
    const QUrl url(address);
    auto fail = [&](const QString& message) {
        RKX_ULOG(RKX_LOG_ERROR, message);
        showAlert(QStringLiteral("ALERT_TITLE"), QStringLiteral("ALERT_OK_BUTTON"),
                  QStringLiteral("MSG_ERR_DOWNLOADFAILED"));
        // Unlike a failed package download, a failed readme ends the program without looking at
        // the installation.
        terminateApp();
    };
    if (!url.isValid() || url.scheme().isEmpty()) {
        fail(QStringLiteral("Error:RKXMainController::downloadReadMe: The URL format is error."));
        return;
    }
    // Clears the installer mode that downloadInstaller() sets, so that this transfer is not taken
    // for a package.
    _RKXConnectController->setIsDownloadInstaller(false);
    _localFilePath = _RKXConnectController->createLocalSavePathWithSuffix(url);
    if (_RKXConnectController->beginDownload(url, _localFilePath) != 0)
        fail(QStringLiteral("Error:RKXMainController::downloadReadMe: Failed to download readme."));
}
