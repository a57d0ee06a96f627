#include "ControllerState.h"

#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"

#include <QTimeZone>

namespace qv::cloud {

namespace {

QString orEmpty(const std::optional<QString>& text) {
    return text ? *text : QString("");
}

} // namespace

uint64_t QVDazuQCloudController::State::request(const char* name, const char* function, ReplyCallback reply,
                                                int64_t postType, const std::function<void(Kept&)>& keep,
                                                const std::function<std::optional<unsigned>(int64_t)>& call) {
    auto& queue = QVDazuQCloudQueController::qCloudQueShareManager();
    const int64_t index = queue.enqueCallback(std::move(reply));
    const auto [apiResult, done] = checkInitAndSetServerDomain(index, postType);
    if (done) return apiResult;
    if (keep) {
        Kept values;
        {
            std::lock_guard guard(lock);
            keep(kept);
            values = kept;
        }
        queue.impl().attach(index, values);
    }
    const std::optional<unsigned> status = call(index);
    if (!status) {
        queue.dequeCallback(index);
        return 1;
    }
    if (*status == 0) return 0;
    qv::logError(kControllerFile, function, __LINE__, std::string(name) + " error:" + statusText(*status));
    queue.dequeCallback(index);
    return *status;
}

// ---- account

uint64_t QVDazuQCloudController::getCountryInfoReply(int64_t, ReplyCallback reply, int64_t postType) {
    return d->request("getCountryInfoReply", "getCountryInfoReply(qcloudQueID:reply:postType:)",
                      std::move(reply), postType, {}, [&](int64_t index) -> std::optional<unsigned> {
                          return getCountryInfoWithID(index, d->localeNow(), postType);
                      });
}

uint64_t QVDazuQCloudController::requestAccessTokenReply(int64_t, const std::optional<QString>& username,
                                                         const std::optional<QString>& password,
                                                         const std::optional<QString>& otp,
                                                         ReplyCallback reply, int64_t postType) {
    return d->request("requestAccessTokenReply",
                      "requestAccessTokenReply(qcloudQueID:username:password:otp:reply:postType:)",
                      std::move(reply), postType, {}, [&](int64_t index) -> std::optional<unsigned> {
                          const std::optional<QString> digest = hmac_sha512(d->uuidNow());
                          if (!digest) return std::nullopt;
                          // No one-time code stays no code (a null text), never the empty text.
                          return requestAccessTokenWithID(index, orEmpty(username), orEmpty(password),
                                                          *digest, otp ? *otp : QString(), postType);
                      });
}

uint64_t QVDazuQCloudController::getAccountReply(int64_t, ReplyCallback reply, int64_t postType) {
    return d->request(
        "getAccountReply", "getAccountReply(qcloudQueID:reply:postType:)", std::move(reply), postType, {},
        [&](int64_t index) -> std::optional<unsigned> { return getAccountWithID(index, postType); });
}

uint64_t QVDazuQCloudController::updateAccountUseReply(int64_t, bool useQCloud, ReplyCallback reply,
                                                       int64_t postType) {
    return d->request(
        "updateAccountUseReply", "updateAccountUseReply(qcloudQueID:useQCloud:reply:postType:)",
        std::move(reply), postType, [&](Kept& k) { k.useQcloud = useQCloud; },
        [&](int64_t index) -> std::optional<unsigned> {
            const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
            return updateAccountUseWithID(index, useQCloud, zone, postType);
        });
}

uint64_t QVDazuQCloudController::updateAccountInfoReply(int64_t, const std::optional<QString>& nickname,
                                                        int64_t colorID, bool isImprovement,
                                                        ReplyCallback reply, int64_t postType) {
    return d->request(
        "updateAccountInfoReply",
        "updateAccountInfoReply(qcloudQueID:nickname:colorID:isImprovement:reply:postType:)",
        std::move(reply), postType,
        [&](Kept& k) {
            k.nickName = orEmpty(nickname);
            k.colorID = colorID;
            k.improvement = isImprovement;
            k.pdfProviders.reset();
        },
        [&](int64_t index) -> std::optional<unsigned> {
            return updateAccountInfoWithID(index, orEmpty(nickname), colorID, isImprovement, postType);
        });
}

uint64_t QVDazuQCloudController::getAcceptableUsePolicyReply(int64_t, ReplyCallback reply, int64_t postType) {
    return d->request("getAcceptableUsePolicyReply",
                      "getAcceptableUsePolicyReply(qcloudQueID:reply:postType:)", std::move(reply), postType,
                      {}, [&](int64_t index) -> std::optional<unsigned> {
                          return getAcceptableUsePolicyWithID(index, postType);
                      });
}

uint64_t QVDazuQCloudController::putAcceptableUsePolicyReply(int64_t, ReplyCallback reply, int64_t postType) {
    return d->request("putAcceptableUsePolicyReply",
                      "putAcceptableUsePolicyReply(qcloudQueID:reply:postType:)", std::move(reply), postType,
                      {}, [&](int64_t index) -> std::optional<unsigned> {
                          const QVariantMap acceptance{
                              {QStringLiteral("agreed_to_v3license"), QStringLiteral("true")},
                              {QStringLiteral("agreed_to_quvindra_account_license"), QStringLiteral("true")}};
                          return putAcceptableUsePolicyWithID(index, acceptance, postType);
                      });
}

uint64_t QVDazuQCloudController::UpdateAccountForPDFReply(int64_t, const QString& strMap,
                                                          const QString& strCalendar, ReplyCallback reply,
                                                          int64_t postType) {
    return d->request(
        "UpdateAccountForPDFReply",
        "UpdateAccountForPDFReply(qcloudQueID:strMap:strCalendar:reply:postType:)", std::move(reply),
        postType, [&](Kept& k) { k.pdfProviders = std::make_pair(strMap, strCalendar); },
        [&](int64_t index) -> std::optional<unsigned> {
            return updateAccountInfoForPDFWithID(index, strMap, strCalendar, postType);
        });
}

uint64_t QVDazuQCloudController::getLinkProviderOptionsReply(int64_t, ReplyCallback reply, int64_t postType) {
    return d->request("getLinkProviderOptionsReply",
                      "getLinkProviderOptionsReply(qcloudQueID:reply:postType:)", std::move(reply), postType,
                      {}, [&](int64_t index) -> std::optional<unsigned> {
                          return getLinkProviderOptionsWithID(index, appLang(), postType);
                      });
}

uint64_t QVDazuQCloudController::postAcountLessReply(int64_t, const std::optional<QString>& MacAddress,
                                                     const std::optional<QString>& UserID,
                                                     const std::optional<QString>& checkLocal,
                                                     ReplyCallback reply, int64_t postType) {
    return d->request("postAcountLessReply",
                      "postAcountLessReply(qcloudQueID:MacAddress:UserID:checkLocal:reply:postType:)",
                      std::move(reply), postType, {}, [&](int64_t index) -> std::optional<unsigned> {
                          return postAccountLessWithID(index, orEmpty(MacAddress), orEmpty(UserID),
                                                       orEmpty(checkLocal), postType);
                      });
}

} // namespace qv::cloud
