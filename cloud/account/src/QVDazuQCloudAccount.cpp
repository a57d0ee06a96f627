#include "qv/cloud/account/QVDazuQCloudAccount.h"

#include "qv/cloud/account/QCRecords.h"

#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/plist/QtPlist.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <mutex>

namespace qv::cloud::account {

namespace {

// The log lines name the controller, whose work these are.
constexpr char kFile[] = "QVDazuQCloudController";

std::atomic<bool> g_accountNoView{false};

std::shared_ptr<QVDazuQCloudController> controller() {
    return QVDazuQCloudController::qCloudShareManager();
}

QString key(const char* text) {
    return QLatin1String(text);
}

std::optional<QString> storedText(const char* name) {
    const std::optional<QVariant> value = QVDazuQCloudUtil::getQCloudInfoPlist(key(name));
    if (!value || value->typeId() != QMetaType::QString) return std::nullopt;
    return value->toString();
}

void writeTargetArea(const char* function, int line, bool value) {
    if (!QVDazuQCloudUtil::setQCloudInfoPlist(key(QCLOUDINFO_KEY_QCLOUDTARGETAREA), value))
        qv::logError(kFile, function, line, std::string("Write file failed"));
}

QString preferencesFile(const char* suffix) {
    const std::string dir = qv::paths::preferencesDir();
    if (dir.empty()) return {};
    return QString::fromStdString(dir) + QLatin1Char('/') + QLatin1String(qv::kSuitePrefix) +
           QLatin1String(suffix);
}

void deleteFile(const QString& path) {
    if (path.isEmpty()) {
        qv::logError(kFile, "deletePlist", __LINE__, std::string("strPlistPath is nil."));
        return;
    }
    if (!QFileInfo::exists(path)) return;
    if (!QFile::remove(path))
        qv::logError(kFile, "deletePlist", __LINE__, "delete file " + path.toStdString() + " failed.");
}

} // namespace

void useHomeApplicationBuild() {
    QCloudControllerBuild build = QCloudControllerBuild::homeApplication();
    build.afterLocalSignOut = [] { deleteIsvServiceInfoAndFolder(); };
    QVDazuQCloudController::setBuild(build);
}

// ---- the start

bool accountNoView() {
    return g_accountNoView.load();
}

int64_t silentConnect() {
    return controller()->silentConnect();
}

QString domainForImageProcURL() {
    const QString path = cloudInfoFilePath();
    if (!path.isEmpty()) {
        const QVariant root = qv::plist::readPlist(path);
        const QVariant url = root.toMap().value(key(INFOPLIST_KEY_ImageProcURL));
        if (root.typeId() == QMetaType::QVariantMap && url.typeId() == QMetaType::QString)
            return url.toString();
    }
    return QStringLiteral(QV_CLOUD_IMAGEPROC_URL);
}

int initRestFrmwk(int64_t postType, const QVariantMap& setInfo) {
    constexpr char kFunction[] = "initRestFrmwk(postType:setInfo:)";
    const QVariant noView = setInfo.value(key(CI_QV_ACCOUNT_NO_VIEW));
    const QVariant silent = setInfo.value(key(CI_SILENT_CONNECT));
    const bool silentIsInteger =
        silent.typeId() == QMetaType::Int || silent.typeId() == QMetaType::LongLong ||
        silent.typeId() == QMetaType::UInt || silent.typeId() == QMetaType::ULongLong;
    // The two options come together or not at all.
    QVariantMap options;
    if (noView.typeId() == QMetaType::Bool && silentIsInteger) {
        g_accountNoView = noView.toBool();
        options.insert(key(CI_SILENT_CONNECT), silent);
    }
    checkValid();
    const std::shared_ptr<QVDazuQCloudController> client = controller();
    const int result = client->initRestFrmwk(postType, options);
    if (!client->mobileUUID().isEmpty() &&
        storedText(QCLOUDINFO_KEY_IMAGEPROCURL).value_or(QString()).isEmpty() &&
        !QVDazuQCloudUtil::setQCloudInfoPlist(key(QCLOUDINFO_KEY_IMAGEPROCURL), domainForImageProcURL()))
        qv::logError(kFile, kFunction, __LINE__, std::string("Write file failed"));
    return result;
}

// ---- the checks

void checkValid() {
    constexpr char kFunction[] = "checkValid()";
    if (!storedText(QCLOUDINFO_KEY_QCLOUDURL)) {
        qv::logError(kFile, kFunction, __LINE__, std::string("Read file error"));
        return;
    }
    const int serialNumbers = QVCISerialNumberType();
    const std::optional<bool> signedIn = QVDazuQCloudUtil::isAccountSignIn();
    if (!signedIn) {
        qv::logError(kFile, kFunction, __LINE__, std::string("Read file error"));
        return;
    }
    if (*signedIn) {
        if (accountNoView() || serialNumbers == 0) {
            QVDazuQCloudUtil::initializeQCloudInfo();
            writeTargetArea(kFunction, __LINE__, false);
        }
        return;
    }
    if (serialNumbers == 0 || !checkOnline().connectNetwork) writeTargetArea(kFunction, __LINE__, false);
}

OnlineCheck checkOnline() {
    OnlineCheck result;
    result.connectNetwork = controller()->checkNetwork();
    return result;
}

RegionState checkRegion(int64_t, int64_t postType, bool isNetConnectionCheck, bool) {
    RegionState result;
    const std::optional<QVariant> stored =
        QVDazuQCloudUtil::getQCloudInfoPlist(key(QCLOUDINFO_KEY_QCLOUDTARGETAREA));
    if (!stored || stored->typeId() != QMetaType::Bool) {
        result.fileError = 1;
        return result;
    }
    result.isTargetArea = stored->toBool();
    if (QVDazuQCloudUtil::isAccountSignIn().value_or(false) || !isNetConnectionCheck) return result;
    if (QVCISerialNumberType() != 1) return result;
    const RegionCheck check = controller()->checkRegionValid(postType, std::nullopt);
    QVDazuQCloudUtil::setQCloudInfoPlist(key(QCLOUDINFO_KEY_QCLOUDTARGETAREA), check.isTargetArea);
    result.isTargetArea = check.isTargetArea;
    result.communicationError = check.communicationError;
    result.isNotice = true;
    return result;
}

// ---- synchronous calls

namespace {

template <class Send> RestCommunicationResult sync(const char* function, const char* failMessage, Send send) {
    const std::shared_ptr<QVDazuQCloudController> client = controller();
    return QVDazuQCloudController::syncRequest(
        function, failMessage, [&](ReplyCallback reply) { return send(*client, std::move(reply)); });
}

} // namespace

RestCommunicationResult syncSetServerDomain(int64_t qcloudQueID, int64_t postType) {
    return sync("syncSetServerDomain(qcloudQueID:postType:)", "setServerDomain call failed",
                [&](QVDazuQCloudController& c, ReplyCallback reply) {
                    return c.setServerDomainReply(qcloudQueID, 0, std::move(reply), postType);
                });
}

RestCommunicationResult syncGetCountryInfo(int64_t qcloudQueID, int64_t postType) {
    return sync("syncGetCountryInfo(qcloudQueID:postType:)", "getCountryInfo call failed",
                [&](QVDazuQCloudController& c, ReplyCallback reply) {
                    return c.getCountryInfoReply(qcloudQueID, std::move(reply), postType);
                });
}

RestCommunicationResult syncRequestAccessToken(int64_t qcloudQueID, const std::optional<QString>& user,
                                               const std::optional<QString>& pass,
                                               const std::optional<QString>& otp, int64_t postType) {
    return sync("syncRequestAccessToken(qcloudQueID:user:pass:otp:postType:)",
                "requestAccessToken call failed", [&](QVDazuQCloudController& c, ReplyCallback reply) {
                    return c.requestAccessTokenReply(qcloudQueID, user, pass, otp, std::move(reply),
                                                     postType);
                });
}

RestCommunicationResult syncGetAcceptableUsePolicy(int64_t qcloudQueID, int64_t postType) {
    return sync("syncGetAcceptableUsePolicy(qcloudQueID:postType:)", "getAcceptableUsePolicy call failed",
                [&](QVDazuQCloudController& c, ReplyCallback reply) {
                    return c.getAcceptableUsePolicyReply(qcloudQueID, std::move(reply), postType);
                });
}

RestCommunicationResult syncGetAccount(int64_t qcloudQueID, int64_t postType) {
    return sync("syncGetAccount(qcloudQueID:postType:)", "getAccount call failed",
                [&](QVDazuQCloudController& c, ReplyCallback reply) {
                    return c.getAccountReply(qcloudQueID, std::move(reply), postType);
                });
}

RestCommunicationResult syncUpdateAccountInfo(int64_t qcloudQueID, const std::optional<QString>& nickname,
                                              int64_t colorID, const std::optional<QString>& accountName,
                                              bool isImprovement, int64_t postType) {
    return sync("syncUpdateAccountInfo(qcloudQueID:nickname:colorID:accountName:isImprovement:postType:)",
                "updateAccountInfo call failed", [&](QVDazuQCloudController& c, ReplyCallback reply) {
                    return c.updateAccountInfoReply(qcloudQueID, nickname, colorID, accountName,
                                                    isImprovement, std::move(reply), postType);
                });
}

RestCommunicationResult syncGetMobileDevice(int64_t qcloudQueID, int64_t postType, bool ignoreNotFoundError) {
    return sync("syncGetMobileDevice(qcloudQueID:postType:ignoreNotFoundError:)",
                "getMobileDevice call failed", [&](QVDazuQCloudController& c, ReplyCallback reply) {
                    return c.getMobileDeviceReply(qcloudQueID, std::move(reply), postType,
                                                  ignoreNotFoundError);
                });
}

RestCommunicationResult syncPostMobileDevice(int64_t qcloudQueID, bool levelSuccess, bool levelError,
                                             bool levelInformation, bool levelAccept, bool levelHold,
                                             uint64_t callTiming, int64_t postType) {
    return sync("syncPostMobileDevice(qcloudQueID:levelSuccess:levelError:levelInformation:levelAccept:"
                "levelHold:callTiming:postType:)",
                "postMobileDevice call failed", [&](QVDazuQCloudController& c, ReplyCallback reply) {
                    return c.postMobileDeviceReply(qcloudQueID, levelSuccess, levelError, levelInformation,
                                                   levelAccept, levelHold, callTiming, std::move(reply),
                                                   postType);
                });
}

RestCommunicationResult syncDeleteMobileDevice(int64_t qcloudQueID, int64_t postType) {
    return controller()->syncDeleteMobileDevice(qcloudQueID, postType);
}

RestCommunicationResult syncUpdateAccountUse(int64_t qcloudQueID, bool useQCloud, int64_t postType) {
    return sync("syncUpdateAccountUse(qcloudQueID:useQCloud:postType:)", "updateAccountUse call failed",
                [&](QVDazuQCloudController& c, ReplyCallback reply) {
                    return c.updateAccountUseReply(qcloudQueID, useQCloud, std::move(reply), postType);
                });
}

RestCommunicationResult syncUpdateAccountForPDF(int64_t qcloudQueID, const QString& strMap,
                                                const QString& strCalendar, int64_t postType) {
    return sync("syncUpdateAccountForPDF(qcloudQueID:strMap:strCalendar:postType:)",
                "UpdateAccount call failed", [&](QVDazuQCloudController& c, ReplyCallback reply) {
                    return c.UpdateAccountForPDFReply(qcloudQueID, strMap, strCalendar, std::move(reply),
                                                      postType);
                });
}

RestCommunicationResult syncGetScanSetting(int64_t qcloudQueID, uint64_t scanMode,
                                           const std::optional<QString>& prof_id, int64_t postType) {
    return sync("syncGetScanSetting(qcloudQueID:scanMode:prof_id:postType:)", "getScanSetting call failed",
                [&](QVDazuQCloudController& c, ReplyCallback reply) {
                    return c.getScanSettingReply(qcloudQueID, scanMode, prof_id, std::move(reply), postType);
                });
}

RestCommunicationResult syncGetDataSyncSetting(int64_t qcloudQueID, int64_t postType) {
    return sync("syncGetDataSyncSetting(qcloudQueID:postType:)", "getDataSyncSetting call failed",
                [&](QVDazuQCloudController& c, ReplyCallback reply) {
                    return c.getDataSyncSettingReply(qcloudQueID, std::move(reply), postType);
                });
}

RestCommunicationResult syncGetStorageServices(int64_t qcloudQueID, int64_t postType) {
    return sync("syncGetStorageServices(qcloudQueID:postType:)", "getStorageServices call failed",
                [&](QVDazuQCloudController& c, ReplyCallback reply) {
                    return c.getStorageServicesReply(qcloudQueID, std::move(reply), postType);
                });
}

bool takesEmailServicesList(const SelectedDevice& device) {
    // Plain code-unit order, no numeric, case or locale options.
    auto notBefore = [&](const char* first) {
        return QString::compare(device.firmwareVersion, QLatin1String(first), Qt::CaseSensitive) >= 0;
    };
    switch (device.deviceType) {
    case kDeviceTypeHarrier:
        return true;
    case kDeviceTypeFalcon:
        return notBefore("0Z00");
    case kDeviceTypeCondor:
        return notBefore("0E00");
    default:
        return false;
    }
}

std::pair<RestCommunicationResult, QString>
syncGetExternalServicesList(int64_t qcloudQueID, int64_t docType, const std::optional<SelectedDevice>& device,
                            int64_t postType) {
    constexpr char kFunction[] = "syncGetExternalServicesList(qcloudQueID:docType:postType:)";
    if (!device) {
        qv::logError(kFile, kFunction, __LINE__, std::string("device is nil."));
        return {RestCommunicationResult{}, QStringLiteral("V5")};
    }
    const bool email = takesEmailServicesList(*device);
    const RestCommunicationResult result =
        sync(kFunction, "getExternalServicesList call failed",
             [&](QVDazuQCloudController& c, ReplyCallback reply) {
                 return email ? c.getEmailExternalServicesListReply(qcloudQueID, docType, false,
                                                                    std::move(reply), postType)
                              : c.getExternalServicesListReply(qcloudQueID, docType, false, std::move(reply),
                                                               postType);
             });
    return {result, email ? QStringLiteral("V6") : QStringLiteral("V5")};
}

// ---- images of the service

std::optional<QString> getImagePathFromImageID(const QString& imageID, QVariantMap* error) {
    if (imageID.isEmpty()) return std::nullopt;
    QVariantMap reported;
    const QByteArray data = getImage(imageID, false, &reported);
    if (error) *error = reported;
    if (!reported.isEmpty() || data.isEmpty()) return std::nullopt;
    const std::optional<QString> path = uniqueTempFilePathWithFileExtentsion(QStringLiteral("bmp"));
    if (!path) return std::nullopt;
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        QFile::remove(*path);
        return std::nullopt;
    }
    return path;
}

// ---- the outside-service files

QString isvServiceInfoPath() {
    return preferencesFile(".QvhISVServiceInfo.plist");
}

QString isvServiceFolderInfoPath() {
    return preferencesFile(".QvhISVServiceFolderInfo.plist");
}

void deleteIsvServiceInfoAndFolder() {
    deleteFile(isvServiceInfoPath());
    deleteFile(isvServiceFolderInfoPath());
}

} // namespace qv::cloud::account
