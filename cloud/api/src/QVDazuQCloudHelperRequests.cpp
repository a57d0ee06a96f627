#include "ControllerState.h"

#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"

namespace qv::cloud {

namespace {

QString orEmpty(const std::optional<QString>& text) {
    return text ? *text : QString("");
}

} // namespace

#define QV_HELPER_REQUEST(name, labels, keep, body)                                                          \
    d->request(#name, #name "(" labels ")", std::move(reply), postType, keep,                                \
               [&](int64_t index) -> std::optional<unsigned> { return body; })

uint64_t QVDazuQCloudController::getRegionAuthorizeURLWithDomainReply(int64_t, int64_t functype,
                                                                      ReplyCallback reply, int64_t postType) {
    const std::optional<QVariant> stored =
        QVDazuQCloudUtil::getQCloudInfoPlist(QLatin1String(QCLOUDINFO_KEY_USERLOCALE));
    const QString locale =
        stored && stored->typeId() == QMetaType::QString ? stored->toString() : QString("");
    return QV_HELPER_REQUEST(
        getRegionAuthorizeURLWithDomainReply, "qcloudQueID:functype:reply:postType:", {},
        getRegionAuthorizeURLWithID(index, QCRestFuncType(functype), d->domainNow(), locale, postType));
}

uint64_t QVDazuQCloudController::getLicenseDocumentURLReply(int64_t, uint64_t urlType, ReplyCallback reply,
                                                            int64_t postType) {
    return QV_HELPER_REQUEST(
        getLicenseDocumentURLReply,
        "qcloudQueID:urlType:reply:postType:", [&](Kept& k) { k.urlType = int64_t(urlType); },
        getLicenseDocumentURLWithID(index, d->localeNow(), QStringLiteral("mac"), urlType, QString(""),
                                    postType));
}

uint64_t QVDazuQCloudController::postSocialLoginReply(int64_t,
                                                      const std::optional<QString>& authorization_code,
                                                      ReplyCallback reply, int64_t postType) {
    return QV_HELPER_REQUEST(postSocialLoginReply, "qcloudQueID:authorization_code:reply:postType:", {},
                             postSocialLoginWithID(index, orEmpty(authorization_code), postType));
}

uint64_t QVDazuQCloudController::getSyncProfilesReply(int64_t, const std::optional<QString>& lastSyncDate,
                                                      const QVariant& baseDict, ReplyCallback reply,
                                                      int64_t postType) {
    return QV_HELPER_REQUEST(
        getSyncProfilesReply, "qcloudQueID:lastSyncDate:baseDict:reply:postType:", {}, [&] {
            if (baseDict.typeId() != QMetaType::QVariantMap) {
                qv::logError(kControllerFile,
                             "getSyncProfilesReply(qcloudQueID:lastSyncDate:baseDict:reply:postType:)",
                             __LINE__, std::string("convert baseDict failed"));
                return std::optional<unsigned>();
            }
            return std::optional<unsigned>(
                GETSyncProfiles(orEmpty(lastSyncDate), baseDict.toMap(), index, postType));
        }());
}

uint64_t QVDazuQCloudController::getStorageServicesReply(int64_t, ReplyCallback reply, int64_t postType) {
    return QV_HELPER_REQUEST(getStorageServicesReply, "qcloudQueID:reply:postType:", {},
                             getStorageServicesWithID(index, postType));
}

uint64_t QVDazuQCloudController::getDataSyncSettingReply(int64_t, ReplyCallback reply, int64_t postType) {
    return QV_HELPER_REQUEST(getDataSyncSettingReply, "qcloudQueID:reply:postType:", {},
                             getDataSyncSettingWithID(index, postType));
}

uint64_t QVDazuQCloudController::putDataSyncSettingReply(int64_t, bool is_datasync_enabled,
                                                         const std::optional<QString>& service_name,
                                                         ReplyCallback reply, int64_t postType) {
    return QV_HELPER_REQUEST(
        putDataSyncSettingReply, "qcloudQueID:is_datasync_enabled:service_name:reply:postType:", {},
        putDataSyncSettingWithID(index, is_datasync_enabled, orEmpty(service_name), postType));
}

uint64_t QVDazuQCloudController::getStorageAuthReply(int64_t, const std::optional<QString>& service_name,
                                                     ReplyCallback reply, int64_t postType) {
    return QV_HELPER_REQUEST(getStorageAuthReply, "qcloudQueID:service_name:reply:postType:", {},
                             getStorageAuthWithID(index, orEmpty(service_name), postType));
}

uint64_t QVDazuQCloudController::updateAccountInfoReply(int64_t, const std::optional<QString>& nickname,
                                                        int64_t colorID,
                                                        const std::optional<QString>& accountName,
                                                        bool isImprovement, ReplyCallback reply,
                                                        int64_t postType) {
    return QV_HELPER_REQUEST(
        updateAccountInfoReply, "qcloudQueID:nickname:colorID:accountName:isImprovement:reply:postType:",
        [&](Kept& k) {
            k.nickName = orEmpty(nickname);
            k.colorID = colorID;
            k.improvement = isImprovement;
            k.accountName = orEmpty(accountName);
            k.pdfProviders.reset();
        },
        updateAccountInfoWithID_New(index, orEmpty(nickname), colorID, orEmpty(accountName), isImprovement,
                                    postType));
}

} // namespace qv::cloud
