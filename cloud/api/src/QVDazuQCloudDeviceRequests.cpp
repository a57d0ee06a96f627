// The requests for scanners, this computer's notice registration, profiles, settings, outside
// services and the quick menu. Each follows the one request sequence of the controller.

#include "ControllerState.h"

#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"

namespace qv::cloud {

namespace {

QString orEmpty(const std::optional<QString>& text) {
    return text ? *text : QString("");
}

// Absent stays absent (a null text) where the client tells the two apart.
QString orNone(const std::optional<QString>& text) {
    return text ? *text : QString();
}

using Call = std::function<std::optional<unsigned>(int64_t)>;

} // namespace

#define QV_REQUEST(name, labels, keep, body)                                                                 \
    d->request(#name, #name "(" labels ")", std::move(reply), postType, keep,                                \
               [&](int64_t index) -> std::optional<unsigned> { return body; })

// ---- scanners and this computer

uint64_t QVDazuQCloudController::updateDeviceReply(int64_t, const std::optional<QString>& serialNo,
                                                   uint64_t scannerType,
                                                   const std::optional<QString>& scannerName,
                                                   const std::optional<QString>& scannerMac,
                                                   uint64_t firmCategory, ReplyCallback reply,
                                                   int64_t postType) {
    return QV_REQUEST(
        updateDeviceReply,
        "qcloudQueID:serialNo:scannerType:scannerName:scannerMac:firmCategory:reply:postType:", {},
        updateDeviceWithID(index, orEmpty(serialNo), int64_t(scannerType), orEmpty(scannerName),
                           orEmpty(scannerMac), int64_t(firmCategory), postType));
}

uint64_t
QVDazuQCloudController::updateDeviceReply(int64_t qcloudQueID, const std::optional<QString>& serialNo,
                                          uint64_t scannerType, const std::optional<QString>& scannerName,
                                          const std::optional<QString>& scannerMac, uint64_t firmCategory,
                                          const QString& modelColor, ReplyCallback reply, int64_t postType) {
    // Only one scanner type carries a colour, and "00" names none.
    constexpr uint64_t kColouredType = 11;
    if (scannerType != kColouredType || modelColor == QLatin1String("00"))
        return updateDeviceReply(qcloudQueID, serialNo, scannerType, scannerName, scannerMac, firmCategory,
                                 std::move(reply), postType);
    return QV_REQUEST(
        updateDeviceReply,
        "qcloudQueID:serialNo:scannerType:scannerName:scannerMac:firmCategory:modelColor:reply:postType:", {},
        updateDeviceWithIDModelColor(index, orEmpty(serialNo), int64_t(kColouredType), orEmpty(scannerName),
                                     orEmpty(scannerMac), int64_t(firmCategory), modelColor, postType));
}

uint64_t QVDazuQCloudController::getDeviceListReply(int64_t, ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(getDeviceListReply, "qcloudQueID:reply:postType:", {},
                      getDeviceListWithID(index, postType));
}

uint64_t QVDazuQCloudController::postMobileDeviceReply(int64_t, bool levelSuccess, bool levelError,
                                                       bool levelInformation, bool levelAccept,
                                                       bool levelHold, uint64_t callTiming,
                                                       ReplyCallback reply, int64_t postType) {
    auto keep = [&](Kept& k) {
        k.levelSuccess = levelSuccess;
        k.levelError = levelError;
        k.levelAccept = levelAccept;
        k.levelHold = levelHold;
    };
    return QV_REQUEST(
        postMobileDeviceReply,
        "qcloudQueID:levelSuccess:levelError:levelInformation:levelAccept:levelHold:callTiming:reply:"
        "postType:",
        keep,
        postMobileDeviceWithID(index, true, QString(""), levelSuccess, levelError, levelInformation,
                               levelAccept, levelHold, 2,
                               QVDazuQCloudUtil::getCertificate(int(useTestCertification())), osVersion(),
                               appVersion(), int64_t(callTiming), mobile_name(), postType));
}

uint64_t QVDazuQCloudController::getMobileDeviceReply(int64_t, ReplyCallback reply, int64_t postType,
                                                      bool ignoreNotFoundError) {
    return QV_REQUEST(
        getMobileDeviceReply, "qcloudQueID:reply:postType:ignoreNotFoundError:",
        [&](Kept& k) { k.ignoreNotFoundError = ignoreNotFoundError; },
        getMobileDeviceWithID(index, postType));
}

uint64_t QVDazuQCloudController::deleteMobileDeviceReply(int64_t, ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(deleteMobileDeviceReply, "qcloudQueID:reply:postType:", {},
                      deleteMobileDeviceWithID(index, QString(""), postType));
}

uint64_t QVDazuQCloudController::postDeviceAuthWithIDReply(int64_t, const std::optional<QString>& serial_No,
                                                           ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(postDeviceAuthWithIDReply, "qcloudQueID:serial_No:reply:postType:", {},
                      postDeviceAuthWithID(index, orNone(serial_No), postType));
}

uint64_t QVDazuQCloudController::getFirmInfoReply(int64_t, uint64_t scannerType, uint64_t firmCategory,
                                                  const std::optional<QString>& currentVersion,
                                                  const std::optional<QString>& language, ReplyCallback reply,
                                                  int64_t postType) {
    return QV_REQUEST(getFirmInfoReply,
                      "qcloudQueID:scannerType:firmCategory:currentVersion:language:reply:postType:", {},
                      getFirmInfoWithID(index, int64_t(scannerType), orEmpty(currentVersion),
                                        orEmpty(language), int64_t(firmCategory), postType));
}

// ---- profiles and settings

uint64_t QVDazuQCloudController::getProfilesReply(int64_t, const std::optional<QVariantMap>& profiles,
                                                  ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(getProfilesReply, "qcloudQueID:profiles:reply:postType:", {},
                      getProfilesWithID(index, profiles, postType));
}

uint64_t QVDazuQCloudController::postProfilesReply(
    int64_t, int64_t version, const std::optional<QString>& prof_id, const std::optional<QString>& prof_name,
    const std::optional<QString>& prof_desc, int64_t icon_id, int64_t classification_type, int64_t prof_type,
    int64_t prof_revision, const std::optional<QString>& serial_No, ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(postProfilesReply,
                      "qcloudQueID:version:prof_id:prof_name:prof_desc:icon_id:classification_type:prof_type:"
                      "prof_revision:serial_No:reply:postType:",
                      {},
                      postProfilesWithID(index, version, orEmpty(prof_id), orEmpty(prof_name),
                                         orEmpty(prof_desc), icon_id, classification_type, prof_type,
                                         prof_revision, orEmpty(serial_No), postType));
}

uint64_t QVDazuQCloudController::deleteProfilesReply(int64_t, const std::optional<QString>& prof_id,
                                                     ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(deleteProfilesReply, "qcloudQueID:prof_id:reply:postType:", {},
                      deleteProfilesWithID(index, orEmpty(prof_id), postType));
}

uint64_t QVDazuQCloudController::getCloudProfilesReply(int64_t, const std::optional<QString>& serial_no,
                                                       ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(getCloudProfilesReply, "qcloudQueID:serial_no:reply:postType:", {},
                      getCloudProfilesWithID(index, orEmpty(serial_no), postType));
}

uint64_t QVDazuQCloudController::getCloudProfilesByScannerTypeReply(int64_t, uint64_t scannerType,
                                                                    ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(getCloudProfilesByScannerTypeReply, "qcloudQueID:scannerType:reply:postType:", {},
                      getCloudProfilesWithScannerType(index, int64_t(scannerType), postType));
}

uint64_t QVDazuQCloudController::postCloudProfilesReply(int64_t, const std::optional<QVariantList>& profiles,
                                                        const std::optional<QString>& serial_No,
                                                        ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(postCloudProfilesReply, "qcloudQueID:profiles:serial_No:reply:postType:", {},
                      postCloudProfilesWithID(index, profiles, orNone(serial_No), postType));
}

uint64_t QVDazuQCloudController::postCloudProfilesWithServerFormatReply(
    int64_t, const std::optional<QVariantList>& profiles, const std::optional<QString>& serial_No,
    ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(postCloudProfilesWithServerFormatReply,
                      "qcloudQueID:profiles:serial_No:reply:postType:", {},
                      postCloudProfilesWithIDForResident(index, profiles, orNone(serial_No), postType));
}

uint64_t QVDazuQCloudController::getScanSettingReply(int64_t, uint64_t scanMode,
                                                     const std::optional<QString>& prof_id,
                                                     ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(getScanSettingReply, "qcloudQueID:scanMode:prof_id:reply:postType:", {},
                      getScanSettingWithID(index, scanMode, orEmpty(prof_id), postType));
}

uint64_t QVDazuQCloudController::postScanSettingReply(int64_t, const std::optional<QVariantMap>& scanSetting,
                                                      ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(postScanSettingReply, "qcloudQueID:scanSetting:reply:postType:", {},
                      postScanSettingWithID(index, scanSetting.value_or(QVariantMap()), postType));
}

uint64_t QVDazuQCloudController::getImageProcessingSettingReply(int64_t,
                                                                const std::optional<QString>& prof_id,
                                                                ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(getImageProcessingSettingReply, "qcloudQueID:prof_id:reply:postType:", {},
                      getImageProcessingSettingWithID(index, orEmpty(prof_id), postType));
}

uint64_t QVDazuQCloudController::updateImageProcessingSettingReply(
    int64_t, const std::optional<QVariantMap>& imageProcessingSetting, ReplyCallback reply,
    int64_t postType) {
    return QV_REQUEST(updateImageProcessingSettingReply,
                      "qcloudQueID:imageProcessingSetting:reply:postType:", {},
                      updateImageProcessingSettingWithID(index, imageProcessingSetting, postType));
}

// ---- outside services and the quick menu

uint64_t QVDazuQCloudController::getExternalServicesListReply(int64_t, int64_t docType, bool bQM,
                                                              ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(getExternalServicesListReply, "qcloudQueID:docType:bQM:reply:postType:", {},
                      getExternalServicesListWithID(index, docType, bQM, postType));
}

uint64_t QVDazuQCloudController::getEmailExternalServicesListReply(int64_t, int64_t docType, bool bQM,
                                                                   ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(getEmailExternalServicesListReply, "qcloudQueID:docType:bQM:reply:postType:", {},
                      getEmailExternalServicesListWithID(index, docType, bQM, postType));
}

uint64_t QVDazuQCloudController::getZerevErerServicesListReply(int64_t, int64_t docType,
                                                               const std::optional<QString>& countrycode,
                                                               ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(getZerevErerServicesListReply, "qcloudQueID:docType:countrycode:reply:postType:", {},
                      getZerevErerServicesListWithID(index, docType, postType, orEmpty(countrycode)));
}

uint64_t QVDazuQCloudController::GetZerevErerProcessingSettingReply(int64_t, bool bQM, ReplyCallback reply,
                                                                    int64_t postType) {
    return QV_REQUEST(GetZerevErerProcessingSettingReply, "qcloudQueID:bQM:reply:postType:", {},
                      getZerevErerProcessingSettingWithID(index, bQM, postType));
}

uint64_t QVDazuQCloudController::GetZerevErerProcessingSettingBasicAuthReply(
    int64_t, const std::optional<QString>& countrycode, ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(
        GetZerevErerProcessingSettingBasicAuthReply, "qcloudQueID:countrycode:reply:postType:", {},
        getZerevErerProcessingSettingBasicAuthReplyWithID(index, postType, orEmpty(countrycode)));
}

uint64_t QVDazuQCloudController::deleteSignedInExternalServiceCredentialsReply(int64_t, bool bQM,
                                                                               ReplyCallback reply,
                                                                               int64_t postType) {
    return QV_REQUEST(deleteSignedInExternalServiceCredentialsReply, "qcloudQueID:bQM:reply:postType:", {},
                      deleteSignedInExternalServiceCredentialsWithID(index, bQM, postType));
}

uint64_t QVDazuQCloudController::getNonceReply(int64_t, bool bQM, ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(getNonceReply, "qcloudQueID:bQM:reply:postType:", {},
                      getNonceWithID(index, bQM, postType));
}

uint64_t QVDazuQCloudController::postHierarchyInfoReply(int64_t, const std::optional<QString>& folderID,
                                                        const std::optional<QString>& exFolderPath,
                                                        const std::optional<QString>& exService,
                                                        uint64_t businessMode, bool bQM, ReplyCallback reply,
                                                        int64_t postType) {
    return QV_REQUEST(postHierarchyInfoReply,
                      "qcloudQueID:folderID:exFolderPath:exService:businessMode:bQM:reply:postType:", {},
                      getFolderInfoWithID(index, orEmpty(folderID), orEmpty(exFolderPath), orEmpty(exService),
                                          int64_t(businessMode), bQM, postType));
}

uint64_t QVDazuQCloudController::postCloudImageReply(int64_t, const std::optional<QString>& folderId,
                                                     const std::optional<QString>& service,
                                                     const std::optional<QString>& imagePath,
                                                     ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(
        postCloudImageReply, "qcloudQueID:folderId:service:imagePath:reply:postType:", {},
        postCloudImageWithID(index, orEmpty(folderId), orEmpty(service), orEmpty(imagePath), postType));
}

uint64_t QVDazuQCloudController::getConcurSettingsReply(int64_t, ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(getConcurSettingsReply, "qcloudQueID:reply:postType:", {},
                      getConcurSettingsWithID(index, postType));
}

uint64_t QVDazuQCloudController::putConcurSettingsReply(int64_t, bool mode, ReplyCallback reply,
                                                        int64_t postType) {
    return QV_REQUEST(putConcurSettingsReply, "qcloudQueID:mode:reply:postType:", {},
                      putConcurSettingsWithID(index, mode, postType));
}

uint64_t QVDazuQCloudController::getConcurUsersListReply(int64_t, ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(getConcurUsersListReply, "qcloudQueID:reply:postType:", {},
                      getConcurUsersListWithID(index, postType));
}

uint64_t QVDazuQCloudController::getConcurDelegatorReply(int64_t, ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(getConcurDelegatorReply, "qcloudQueID:reply:postType:", {},
                      getConcurDelegatorWithID(index, postType));
}

uint64_t QVDazuQCloudController::putConcurDelegatorReply(int64_t, const std::optional<QString>& delegator,
                                                         ReplyCallback reply, int64_t postType) {
    return QV_REQUEST(putConcurDelegatorReply, "qcloudQueID:delegator:reply:postType:", {},
                      putConcurDelegatorWithID(index, orEmpty(delegator), postType));
}

#undef QV_REQUEST

} // namespace qv::cloud
