// The document chain: each document's completion and failure, the notification document's request
// and history, the new-software request, and the end of the chain with the updater's own update
// offered first.

#include "RKXConnectHttpsController.h"
#include "RKXIdentifiers.h"
#include "RKXInstallExpansionXMLParser.h"
#include "RKXMainController.h"
#include "RKXNotifycationXMLParser.h"
#include "RKXUpdateNotificationXMLParser.h"
#include "RKXXMLParser.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/AppKit.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kTitle = QStringLiteral("ALERT_TITLE");
const QString kOk = QStringLiteral("ALERT_OK_BUTTON");
const QString kBundle = QStringLiteral("RKXUpdater");

QString text(const char* key) {
    return RKXCommon::GetLocalString(kBundle, QString::fromLatin1(key));
}

QString withCount(const char* key, int count) {
    QString format = text(key);
    const QString number = RKXGlobalData::localLanguage() == u"ar" ? RKXCommon::getArNumberString(count)
                                                                   : QString::number(count);
    if (!format.contains(u"%@")) format = QStringLiteral("%@");
    return format.replace(QStringLiteral("%@"), number);
}

void postFinish() {
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("downloadFinish"));
}

} // namespace

// ---- failures -------------------------------------------------------------------------------------

void RKXMainController::downloadFailed(const QVariant& error) {
    const QVariantMap e = error.toMap();
    if (e.isEmpty())
        RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXMainController::downloadFailed: Download failed."));
    else
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::downloadFailed: Download failed.Error detail: "
                                "%1,Error Code: %2,Error URL detail: %3")
                     .arg(e.value("description").toString())
                     .arg(e.value("code").toLongLong())
                     .arg(_localFilePath));
    const qint64 code = e.value("code").toLongLong();
    const bool connection = !e.isEmpty() && ((code >= -1021 && code <= -998) || code == 310);
    // A transport failure of the network stack is a failed connection too.
    const bool transport = e.value("domain").toString() == u"QNetworkReply";
    const int kind = connection || transport ? 2 : 3;
    const bool silent = RKXGlobalData::isSilentStart();
    switch (_numDownloadType) {
    case 2:
        packageDownloadFailed(e);
        break;
    case 9:
        _downloadCountryInfoResult = connection || transport ? 4 : 6;
        countryInfoFinished();
        break;
    case 1:
    case 4:
    case 8:
        showAlert(kTitle, kOk,
                  connection || transport ? QStringLiteral("MSG_ERR_CONNECTFAILED")
                                          : QStringLiteral("MSG_ERR_DOWNLOADFAILED"));
        terminateApp();
        break;
    case 0:
        if (!silent) _updateErrorMsgFlag = kind;
        _isDownloadUpdateXMLSuc = false;
        if (downloadNotifycationInfo) downloadNotifycationInfo();
        break;
    case 5:
        if (!silent) _notifycationErrorMsgFlag = kind;
        _isDownloadNotifycationXMLSuc = false;
        downloadInstallExpansionInfo();
        break;
    case 3:
    case 6:
        if (!silent) {
            _notInstallErrorMsgFlag = kind;
            showErrorMessage();
        }
        _isDownloadInstallXMLSuc = false;
        if (_numDownloadType == 6) _isDownloadExpansionConditionXMLSuc = false;
        if (_isDownloadUpdateXMLSuc || _isDownloadNotifycationXMLSuc) {
            _numDownloadType = 7;
            postFinish();
        } else {
            terminateApp();
        }
        break;
    default:
        terminateApp();
        break;
    }
}

// ---- the notification document --------------------------------------------------------------------

void RKXMainController::downloadNotifycationInfoStep() {
    _numDownloadType = 5;
    auto noAddress = [&](const QString& message) {
        RKX_ULOG(RKX_LOG_ERROR, message);
        if (!RKXGlobalData::isSilentStart())
            showAlert(kTitle, kOk, QStringLiteral("MSG_ERR_GETUPDATEURLFAILED"));
        terminateApp();
    };
    if (_notifycationDownloadUrl.isEmpty()) {
        noAddress(
            QStringLiteral("Error:RKXMainController::downloadNotifycationInfo:Getting URL from %1(Key Name:"
                           "URL_INFO/URL_INFO_WW) failed.")
                .arg(RKXUpdaterPaths::versionPlist()));
        return;
    }
    createLocalSavePath(_notifycationDownloadUrl);
    const QUrl url(_notifycationDownloadUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        noAddress(
            QStringLiteral("Error:RKXMainController::downloadNotifycationInfo: The URL(%1) format is error.")
                .arg(_notifycationDownloadUrl));
        return;
    }
    downloadNotificationInfoDetail(url);
}

void RKXMainController::downloadNotificationInfoDetail(const QUrl& url) {
    if (_RKXConnectHttpsController->beginDownloadForUpdateXML(url, _localFilePath) == 0) return;
    RKX_ULOG(RKX_LOG_ERROR,
             QStringLiteral("Error:RKXMainController::downloadNotificationInfoDetail: Failed to download "
                            "notification XML."));
    _isDownloadNotifycationXMLSuc = false;
    if (RKXGlobalData::isSilentStart())
        showAlert(kTitle, kOk, QStringLiteral("MSG_ERR_DOWNLOADFAILED"));
    else
        _notifycationErrorMsgFlag = 3;
    downloadInstallExpansionInfo();
}

void RKXMainController::analyzeNotificationReadInfo() {
    RKXPlistCommon plist;
    plist.setFilePath(RKXUpdaterPaths::notificationHistoryFile());
    if (!plist.readPlistFile(false)) return;
    QSet<QString> seen;
    for (const QVariant& record : plist.getPlistInfo().toList())
        seen.insert(record.toMap().value(QStringLiteral("itemId")).toString());
    std::erase_if(_notificationDetail, [&](const auto& n) { return seen.contains(n->notificationId); });
}

void RKXMainController::cancelNotificationWnd() {
    const QString path = RKXUpdaterPaths::notificationHistoryFile();
    RKXPlistCommon plist;
    plist.setFilePath(path);
    QVariantList records;
    if (plist.readPlistFile(false)) {
        records = plist.getPlistInfo().toList();
    } else if (QFileInfo::exists(path)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::cancelNotificationWnd: Failed to read the "
                                "file.Failed to read file path is (%1)")
                     .arg(path));
    }
    QSet<QString> present;
    for (const QVariant& r : records)
        present.insert(r.toMap().value(QStringLiteral("itemId")).toString());
    for (const auto& n : _notificationDetail)
        if (!present.contains(n->notificationId)) {
            records << QVariantMap{{QStringLiteral("itemId"), n->notificationId}};
            present.insert(n->notificationId);
        }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::cancelNotificationWnd: Failed to create %1 folder.")
                     .arg(path));
        return;
    }
    plist.setPlistInfo(records);
    if (!plist.savePlistFile())
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::cancelNotificationWnd: Failed to save %1.").arg(path));
}

// ---- the new-software request ---------------------------------------------------------------------

void RKXMainController::downloadInstallerInfo() {
    _isDownloadInstallXMLSuc = true;
    _numDownloadType = 3;
    const bool silent = RKXGlobalData::isSilentStart();
    if (_iCheckNewSoft != 1) {
        _isDownloadInstallXMLSuc = false;
        if (silent) {
            RKX_ULOG(RKX_LOG_INFORMATION,
                     QStringLiteral(
                         "Info :RKXMainController::downloadInstallerInfo: Only download update(Silent)."));
        } else {
            _notInstallErrorMsgFlag = 7;
            showErrorMessage();
        }
    } else {
        for (;;) {
            auto fail = [&](const QString& message) {
                RKX_ULOG(RKX_LOG_ERROR, message);
                if (!silent) showAlert(kTitle, kOk, QStringLiteral("MSG_ERR_GETUPDATEURLFAILED"));
                terminateApp();
            };
            if (_installDownloadUrl.isEmpty()) {
                fail(QStringLiteral("Error:RKXMainController::downloadInstallerInfo: Getting URL failed."));
                return;
            }
            createInstallLocalSavePath();
            const QUrl url(_installDownloadUrl, QUrl::StrictMode);
            if (!url.isValid() || url.scheme().isEmpty()) {
                fail(QStringLiteral(
                    "Error:RKXMainController::downloadInstallerInfo: The URL format is error."));
                return;
            }
            if (!_serialNoList.isEmpty()) {
                downloadInstallDetail(url);
                break;
            }
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error:RKXMainController::downloadInstallerInfo: Getting SERIAL NO "
                                    "failed."));
            _isDownloadInstallXMLSuc = false;
            if (RKXCommon::installStatusOfDazu() == -1) {
                if (silent) {
                    RKX_ULOG(RKX_LOG_INFORMATION,
                             QStringLiteral("Info :RKXMainController::downloadInstallerInfo: "
                                            "Quvindra Zove is not install."));
                } else {
                    _notInstallErrorMsgFlag = 7;
                    showErrorMessage();
                }
                break;
            }
            if (silent && closeCheckingWnd) closeCheckingWnd();
            qv::appkit::Alert alert;
            alert.key = QStringLiteral("MSG_ERR_CONFRIM_AGAIN");
            alert.message = text("ALERT_TITLE");
            alert.informative = text("MSG_ERR_CONFRIM_AGAIN");
            alert.buttons = {text("ALERT_CONTINUE_BUTTON"), text("ALERT_CONFRIM_BUTTON")};
            const int pressed = qv::appkit::AlertPresenter::current().runModal(alert);
            if (pressed != 1) {
                saveCheckNewSoft();
                if (!_isDownloadUpdateXMLSuc && !_isDownloadNotifycationXMLSuc)
                    showAlert(kTitle, kOk, QStringLiteral("MSG_ERR_NOUPDATE"));
                break;
            }
            if (silent && showCheckingWnd) showCheckingWnd();
            _isDownloadInstallXMLSuc = true;
            _numDownloadType = 3;
        }
    }
    if (_isDownloadInstallXMLSuc) return;
    if (_isDownloadUpdateXMLSuc || _isDownloadNotifycationXMLSuc)
        postFinish();
    else
        terminateApp();
}

// ---- completions ----------------------------------------------------------------------------------

int RKXMainController::checkBeforeSelfUpdate(const RKXUpdateDetail& updater) {
    const quint64 free = quint64(std::max<qint64>(0, freeDiskBytes ? freeDiskBytes() : 0));
    const quint64 needed = quint64(updater.numActualSize) + quint64(updater.numInstallSize) + 50120000ULL;
    if (free >= needed) return 1;
    RKX_ULOG(RKX_LOG_ERROR,
             QStringLiteral("Error:RKXMainController::checkBeforeSelfUpdate: Local disk's size is not "
                            "enough for updater."));
    if (RKXGlobalData::isRunFromIntegration()) {
        const int answer = RKXCommon::RKXRunAlertPanel(
            text("ALERT_TITLE"), text("ALERT_OK_BUTTON"), text("ALERT_CANCEL_BUTTON"), QString(),
            text("MSG_ERR_NODISKSPACE"), QStringLiteral("MSG_ERR_NODISKSPACE"));
        return answer == 1 ? 0 : 2;
    }
    showAlert(kTitle, kOk, QStringLiteral("MSG_ERR_NODISKSPACE"));
    return 0;
}

void RKXMainController::didFinishDownload(const QVariant& object) {
    const bool silent = RKXGlobalData::isSilentStart();
    auto updaterVersionValid = [&] {
        if (RKXCommon::checkVersionFormat(getLocalVersionInfo(RKXUpdaterBundleID()))) return true;
        RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXMainController::didFinishDownload: Failed to get "
                                               "version of Quvindra OnlineUpdate."));
        return false;
    };
    switch (_numDownloadType) {
    case 2:
        didFinishPackageDownload();
        return;
    case 4:
        if (showReadMeWndWithFile) showReadMeWndWithFile(_localFilePath);
        return;
    case 1:
        if (showConsentWndWithFile) showConsentWndWithFile(_localFilePath);
        return;
    case 8:
        if (showConsentHtmlWndWithFile) showConsentHtmlWndWithFile(_localFilePath);
        return;
    case 9: {
        RKXCommonCountryInfoXMLParser parser;
        // A document that cannot be read leaves no base address: the evaluation reports it.
        _dicUserInfo = parser.parseXMLFileAtPath(_localFilePath).value_or(RKXCountryInfo{});
        countryInfoFinished();
        return;
    }
    case 0: {
        if (!updaterVersionValid()) {
            if (silent) {
                terminateApp();
                return;
            }
            _updateErrorMsgFlag = 5;
            _isDownloadUpdateXMLSuc = false;
            if (downloadNotifycationInfo) downloadNotifycationInfo();
            return;
        }
        RKXXMLParser parser;
        const auto document = parser.parseXMLFileAtPath(_localFilePath);
        if (!document) {
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral(
                         "Error:RKXMainController::didFinishDownload: Failed to analyze update XML file."));
            if (!silent) _updateErrorMsgFlag = parser._isDownloadFromServer() ? 6 : 2;
            _isDownloadUpdateXMLSuc = false;
        }
        getNeedUpdateDetailFromArray(document ? document->arrUpdateDetail : RKXUpdateList());
        if (_isDownloadUpdateXMLSuc && _updateDetail.empty()) {
            RKX_ULOG(RKX_LOG_INFORMATION,
                     QStringLiteral("Info:RKXMainController::didFinishDownload: Detail of update is empty."));
            _isDownloadUpdateXMLSuc = false;
            _updateErrorMsgFlag = 7;
        }
        std::stable_sort(_updateDetail.begin(), _updateDetail.end(), pubDateSort);
        sortUpdateDetailByID(_updateDetail);
        if (document) {
            RKXUpdateNotificationXMLParser notices;
            if (const auto list = notices.parseXMLFileAtPath(_localFilePath))
                getNeedNotificationDetailList(*list);
        }
        // The privacy policy's document is read when the home application names a policy.
        for (const auto& item : _updateDetail)
            if (item->bundleID == RKXHomeBundleID()) {
                if (!item->privacyUrl.isEmpty()) anaPrivacyPolicyXml();
                break;
            }
        saveFinalCheckDate();
        if (downloadNotifycationInfo) downloadNotifycationInfo();
        return;
    }
    case 5: {
        if (!_localFilePath.isEmpty() && _isDownloadNotifycationXMLSuc) {
            RKXNotifycationXMLParser parser;
            const auto list = parser.parseXMLFileAtPath(_localFilePath);
            if (!list) {
                RKX_ULOG(RKX_LOG_ERROR,
                         QStringLiteral("Error:RKXMainController::didFinishDownload: Failed to analyze "
                                        "Notifycation XML file."));
                if (!silent) _notifycationErrorMsgFlag = parser._isDownloadFromServer() ? 6 : 2;
                _isDownloadNotifycationXMLSuc = false;
            } else {
                getNeedNotificationDetailFromArray(*list);
                if (!_notificationDetail.empty()) analyzeNotificationReadInfo();
                if (_notificationDetail.empty()) {
                    RKX_ULOG(RKX_LOG_INFORMATION,
                             QStringLiteral("Info :RKXMainController::didFinishDownload: Detail of "
                                            "unRead and valid notifycation is empty."));
                    _isDownloadNotifycationXMLSuc = false;
                    _notifycationErrorMsgFlag = 7;
                }
            }
        }
        saveFinalCheckDate();
        if (_isDownloadNotifycationXMLSuc) {
            RKXNotificationList high, none;
            for (const auto& n : _notificationDetail)
                (n->priority.toLower() == u"none" ? none : high).push_back(n);
            std::stable_sort(high.begin(), high.end(), itemIdSort);
            std::stable_sort(none.begin(), none.end(), itemIdSort);
            _notificationDetail = high;
            _notificationDetail.insert(_notificationDetail.end(), none.begin(), none.end());
            _notificationCommonInfo.notificationHighCount = int(high.size());
            _notificationCommonInfo.notificationNoneCount = int(none.size());
            _notificationTree =
                RKXTreeNode{RKXNodeData::nodeDataWithName(QStringLiteral("VoRoot")), {}, nullptr};
            for (auto [list, key] :
                 {std::pair{&high, "NOTIFICATION_HIGH_NOTICE"}, {&none, "NOTIFICATION_NONE_NOTICE"}}) {
                if (list->empty()) continue;
                RKXTreeNode group{
                    RKXNodeData::nodeDataWithName(withCount(key, int(list->size()))), {}, nullptr};
                for (const auto& n : *list)
                    group.children.push_back(
                        RKXTreeNode{RKXNodeData{QStringLiteral(""), nullptr, false}, {}, n});
                _notificationTree.children.push_back(std::move(group));
            }
        }
        downloadInstallExpansionInfo();
        return;
    }
    case 6: {
        saveFinalCheckDate();
        const bool notFound = object.isValid() && object.toInt() == 404;
        if (!notFound && !_localFilePath.isEmpty() && _isDownloadExpansionConditionXMLSuc) {
            RKXInstallExpansionXMLParser parser;
            if (auto list = parser.parseXMLFileAtPath(_localFilePath)) {
                _installExpansionDetail = std::move(*list);
            } else {
                RKX_ULOG(RKX_LOG_ERROR,
                         QStringLiteral("Error:RKXMainController::didFinishDownload: Failed to analyze "
                                        "installExpansion XML file."));
                if (!silent) {
                    _notInstallErrorMsgFlag = parser._isDownloadFromServer() ? 6 : 2;
                    showErrorMessage();
                }
                _isDownloadExpansionConditionXMLSuc = false;
                _isDownloadInstallXMLSuc = false;
                if (!_isDownloadUpdateXMLSuc && !_isDownloadNotifycationXMLSuc) {
                    terminateApp();
                    return;
                }
            }
        }
        if (_isDownloadExpansionConditionXMLSuc) {
            downloadInstallerInfo();
        } else {
            _numDownloadType = 7;
            postFinish();
        }
        return;
    }
    case 3:
    case 7:
        break;
    default:
        return;
    }

    // ---- the end of the chain ----
    if (_iCheckNewSoft == 1 && !updaterVersionValid()) {
        if (silent) {
            terminateApp();
            return;
        }
        _notInstallErrorMsgFlag = 5;
        showErrorMessage();
        _isDownloadInstallXMLSuc = false;
    }
    if (!_isDownloadUpdateXMLSuc && !_isDownloadNotifycationXMLSuc && !_isDownloadInstallXMLSuc) {
        terminateApp();
        return;
    }
    std::optional<RKXInstallDocument> install;
    if (_numDownloadType == 3 && !_localFilePath.isEmpty() && _isDownloadInstallXMLSuc) {
        RKXXMLParser parser;
        install = parser.parseXMLInstallFileAtPath(_localFilePath);
        if (!install) {
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral(
                         "Error:RKXMainController::didFinishDownload: Failed to analyze Install XML file."));
            if (!silent) {
                _notInstallErrorMsgFlag = parser._isDownloadFromServer() ? 6 : 2;
                showErrorMessage();
            }
            _isDownloadInstallXMLSuc = false;
            if (!_isDownloadUpdateXMLSuc && !_isDownloadNotifycationXMLSuc) {
                terminateApp();
                return;
            }
        }
    }
    if (!install) _isDownloadInstallXMLSuc = _isDownloadInstallXMLSuc && _numDownloadType == 3;
    size_t newSoftware = 0;
    if (install) {
        _updateCommonInfo.auth = install->updateCommonInfo->auth;
        _updateCommonInfo.license = install->updateCommonInfo->license;
        _updateCommonInfo.readMe = install->updateCommonInfo->readMe;
        RKXUpdateList selected = getNeedInstallDetailFromArray(install->arrUpdateDetail);
        std::stable_sort(selected.begin(), selected.end(), pubDateSort);
        sortUpdateDetailByID(selected);
        newSoftware = selected.size();
        if (selected.empty())
            RKX_ULOG(
                RKX_LOG_INFORMATION,
                QStringLiteral(
                    "Info :RKXMainController::didFinishDownload: Detail of valid install detail is empty."));
        _updateDetail.insert(_updateDetail.end(), selected.begin(), selected.end());
    }
    if (!_isDownloadUpdateXMLSuc && !_isDownloadNotifycationXMLSuc && !_isDownloadInstallXMLSuc) {
        terminateApp();
        return;
    }
    saveFinalCheckDate();
    if (_isDownloadInstallXMLSuc && (!_isDownloadUpdateXMLSuc || !_isDownloadNotifycationXMLSuc)) {
        if (newSoftware == 0) {
            _isDownloadInstallXMLSuc = false;
            _notInstallErrorMsgFlag = 7;
        }
        if (!(_updateErrorMsgFlag == 7 && _notInstallErrorMsgFlag == 7 && _notifycationErrorMsgFlag == 7)) {
            if (!silent) showErrorMessage();
            if (!_isDownloadUpdateXMLSuc && !_isDownloadNotifycationXMLSuc && !_isDownloadInstallXMLSuc) {
                terminateApp();
                return;
            }
        }
    }
    if (closeCheckingWnd) closeCheckingWnd();

    // The updater's own update comes before anything else.
    const auto self = getUpdateDetail(RKXUpdaterBundleID(), _updateDetail);
    if (self) {
        if (convertBackgroundAppToForegroundApp) convertBackgroundAppToForegroundApp();
        bool update = false;
        for (;;) {
            if (RKXGlobalData::isRunFromIntegration()) {
                const int r = checkBeforeSelfUpdate(*self);
                if (r == 1) update = true;
                if (r != 0) break;
                continue;
            }
            const int yes = RKXCommon::RKXRunAlertPanel(
                text("ALERT_TITLE"), text("ALERT_YES_BUTTON"), text("ALERT_NO_BUTTON"), QString(),
                text("MSG_YESNO_ONLINEUPDATE"), QStringLiteral("MSG_YESNO_ONLINEUPDATE"));
            if (yes == 1) {
                if (checkBeforeSelfUpdate(*self) == 1) {
                    update = true;
                    break;
                }
                continue;
            }
            const int stop = RKXCommon::RKXRunAlertPanel(
                text("ALERT_TITLE"), text("ALERT_NO_BUTTON"), text("ALERT_YES_BUTTON"), QString(),
                text("MSG_YESNO_ONLINEUPDATE_STOP"), QStringLiteral("MSG_YESNO_ONLINEUPDATE_STOP"));
            if (stop != 1) break; // stop
            if (checkBeforeSelfUpdate(*self) == 1) {
                update = true;
                break;
            }
        }
        if (!update) {
            std::erase(_updateDetail, self);
            terminateApp();
            return;
        }
        _updateDetail = {self};
        self->isUpdate = true;
        std::vector<std::shared_ptr<RKXDownloadInfo>> downloads;
        setOneMoreUpdateDetail(downloads, *self);
        if (showDownloadWnd) showDownloadWnd(downloads);
        return;
    }

    if (_updateDetail.empty() && _notificationDetail.empty()) {
        RKX_ULOG(RKX_LOG_INFORMATION,
                 QStringLiteral("Info:RKXMainController::didFinishDownload:Update detail is none."));
        if (!silent) showAlert(kTitle, kOk, QStringLiteral("MSG_ERR_NOUPDATE"));
        terminateApp();
        return;
    }
    if (!_updateDetail.empty()) {
        if (!analyzeReadInfo()) {
            if (_isDownloadNotifycationXMLSuc) {
                _notificationCommonInfo.isUpdateWindowShowButton = false;
            } else {
                RKX_ULOG(RKX_LOG_INFORMATION,
                         QStringLiteral("Info :RKXMainController::didFinishDownload:Update detail is "
                                        "none and install detail was showed."));
                terminateApp();
                return;
            }
        }
        RKXTreeGroup root{QStringLiteral("VoRoot"), {}};
        RKXTreeGroup updates, software;
        bool allRead = true;
        for (const auto& item : _updateDetail) {
            (item->isFromUpdateXML ? updates : software).children.push_back(item);
            if (!item->isFromUpdateXML && !item->isRead) allRead = false;
        }
        _updateCommonInfo.isNoInstallRead = allRead;
        _updateCommonInfo.updateSoftCount = int(updates.children.size());
        _updateCommonInfo.noInstallSoftCount = int(software.children.size());
        updates.name = withCount("UPDATE_TYPE_SOFTWARE", _updateCommonInfo.updateSoftCount);
        software.name = withCount("INS_TYPE_SOFTWARE", _updateCommonInfo.noInstallSoftCount);
        if (!updates.children.empty()) root.children.push_back(updates);
        if (!software.children.empty()) root.children.push_back(software);
        _updateTree = RKXTreeNodeFromGroup(root);
    }
    if (convertBackgroundAppToForegroundApp) convertBackgroundAppToForegroundApp();
    if (_notificationCommonInfo.notificationHighCount + _notificationCommonInfo.notificationNoneCount == 0) {
        if (showUpdateListWnd) showUpdateListWnd();
    } else if (showNotificationWnd) {
        showNotificationWnd();
    }
}
