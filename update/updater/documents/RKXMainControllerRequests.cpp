// The requests of the update, install and install-expansion documents.

#include "RKXConnectHttpsController.h"
#include "RKXMainController.h"

#include "QVDispatch/NotificationCenter.h"

namespace {

const QString kTitle = QStringLiteral("ALERT_TITLE");
const QString kOk = QStringLiteral("ALERT_OK_BUTTON");

} // namespace

// Starts the fetch of the update document or records why it can't. Without a silent start, a
// failure is only kept in _updateErrorMsgFlag and no message is shown here, whereas
// downloadInstallDetail calls showErrorMessage at once.
void RKXMainController::downloadUpdateDetail(const QUrl& url) {
    _numDownloadType = 0;
    // With no freeDiskBytes set, the free space counts as 0 and the download is refused. The limit
    // is inclusive: 39999 is refused and 40000 goes on.
    const qint64 free = freeDiskBytes ? freeDiskBytes() : 0;
    if (free <= 39999) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral(
                     "Error:RKXMainController::downloadUpdateDetail: Local disk's size is not enough for "
                     "updater."));
        if (RKXGlobalData::isSilentStart()) {
            showAlert(kTitle, kOk, QStringLiteral("MSG_ERR_NODISKSPACE"));
            terminateApp();
        } else {
            _isDownloadUpdateXMLSuc = false;
            _updateErrorMsgFlag = 4;
        }
        return;
    }
    // Only a result of 1 is taken as a failed start. With any other, _isDownloadUpdateXMLSuc is
    // left as it was.
    if (_RKXConnectHttpsController->beginDownloadForUpdateXML(url, _localFilePath) == 1) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral(
                     "Error:RKXMainController::downloadUpdateDetail: Failed to download update detail."));
        if (RKXGlobalData::isSilentStart())
            showAlert(kTitle, kOk, QStringLiteral("MSG_ERR_DOWNLOADFAILED"));
        else
            _updateErrorMsgFlag = 3;
        _isDownloadUpdateXMLSuc = false;
    }
}

void RKXMainController::downloadInstallDetail(const QUrl& url) {
    if (_RKXConnectHttpsController->beginDownloadBySerialNo(url, _localFilePath, _serialNoList, _setupType) ==
        1) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral(
                     "Error:RKXMainController::downloadInstallDetail: Failed to download update detail."));
        if (RKXGlobalData::isSilentStart()) {
            showAlert(kTitle, kOk, QStringLiteral("MSG_ERR_DOWNLOADFAILED"));
        } else {
            _notInstallErrorMsgFlag = 3;
            showErrorMessage();
        }
        _isDownloadInstallXMLSuc = false;
    }
}

// Has three ways out. A download that started returns at once, an address that can't be used goes
// to terminateApp, and the rest falls through to the end, where the documents already fetched
// decide whether the work goes on.
void RKXMainController::downloadInstallExpansionInfo() {
    // Set beforehand because downloadInstallExpansionDetail reports only failure, by clearing it.
    // The test after that call relies on this.
    _isDownloadExpansionConditionXMLSuc = true;
    _numDownloadType = 6;
    if (_iCheckNewSoft == 1) {
        // Both callers return right after this, so the downloadFinish notification at the end
        // isn't posted on this path.
        auto noAddress = [&](const QString& message) {
            RKX_ULOG(RKX_LOG_ERROR, message);
            _isDownloadExpansionConditionXMLSuc = false;
            _isDownloadInstallXMLSuc = false;
            if (!RKXGlobalData::isSilentStart())
                showAlert(kTitle, kOk, QStringLiteral("MSG_ERR_GETUPDATEURLFAILED"));
            terminateApp();
        };
        if (_installExpansionDownloadUrl.isEmpty()) {
            noAddress(
                QStringLiteral("Error:RKXMainController::downloadInstallExpansionInfo: Getting URL failed."));
            return;
        }
        // Done before downloadInstallExpansionDetail, which passes _localFilePath on as the place
        // to save to.
        createLocalSavePath(_installExpansionDownloadUrl);
        const QUrl url(_installExpansionDownloadUrl, QUrl::StrictMode);
        // StrictMode refuses a malformed address instead of repairing it. One without a scheme,
        // such as host/file.xml, still counts as a valid relative address, so the scheme is tested
        // separately.
        if (!url.isValid() || url.scheme().isEmpty()) {
            noAddress(QStringLiteral(
                "Error:RKXMainController::downloadInstallExpansionInfo: The URL format is error."));
            return;
        }
        downloadInstallExpansionDetail(url);
        if (_isDownloadExpansionConditionXMLSuc) return;
    } else {
        RKX_ULOG(
            RKX_LOG_INFORMATION,
            QStringLiteral("Info :RKXMainController::downloadInstallExpansionInfo: Only download update."));
        _isDownloadExpansionConditionXMLSuc = false;
        _isDownloadInstallXMLSuc = false;
        if (RKXGlobalData::isSilentStart()) {
            RKX_ULOG(RKX_LOG_INFORMATION,
                     QStringLiteral("Info :RKXMainController::downloadInstallExpansionInfo: Only "
                                    "download update(Silent)."));
        } else {
            _notInstallErrorMsgFlag = 7;
            showErrorMessage();
        }
    }
    // Reached when the expansion document isn't wanted or its download didn't start. Either of the
    // two other documents is enough to go on, and the type is set before the post so that
    // observers find the new value.
    if (_isDownloadUpdateXMLSuc || _isDownloadNotifycationXMLSuc) {
        _numDownloadType = 7;
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("downloadFinish"));
    } else {
        terminateApp();
    }
}

void RKXMainController::downloadInstallExpansionDetail(const QUrl& url) {
    const short started = _RKXConnectHttpsController->beginDownloadForUpdateXML(url, _localFilePath);
    // The call above also serves the update document, so this mark sets the expansion request
    // apart. It is taken back below when the start fails.
    _RKXConnectHttpsController->setIsDownloadInstallExpansion(true);
    if (started == 1) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::downloadInstallExpansionDetail: Failed to "
                                "download installExpansion XML(URL:%1, Save path:%2).")
                     .arg(url.toString(), _localFilePath));
        _isDownloadExpansionConditionXMLSuc = false;
        // The install document is given up together with the expansion document, so both flags are
        // false when downloadInstallExpansionInfo goes on to its final check.
        _isDownloadInstallXMLSuc = false;
        _RKXConnectHttpsController->setIsDownloadInstallExpansion(false);
        if (RKXGlobalData::isSilentStart()) {
            showAlert(kTitle, kOk, QStringLiteral("MSG_ERR_DOWNLOADFAILED"));
        } else {
            _notInstallErrorMsgFlag = 3;
            showErrorMessage();
        }
    }
}
