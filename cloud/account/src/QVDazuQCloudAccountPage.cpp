#include "qv/cloud/account/QVDazuQCloudAccountPage.h"

#include "qv/cloud/account/QVDazuQCloudAccount.h"

#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/notify/DistributedNotifications.h"

namespace qv::cloud::account {

namespace {

constexpr char kFile[] = "QVDazuQCloudController";
constexpr int64_t kPostNow = NOTIFICATION_SENDTYPE_POSTNOW;
constexpr int64_t kNoRegistration = 0x10404;

using Result = AccountViewCommunicationResult;

bool succeeded(const RestCommunicationResult& step) {
    return step.callRestApiError == 0 && step.qCloudCommunicationResult && step.fileError == 0;
}

// A step that did not succeed, as the operation's result.
Result byTheRule(const RestCommunicationResult& step) {
    Result result;
    result.errorCode = step.fileError == 1   ? ACCOUNTVIEWCOMMUNICATIONRESULT_FILEREAD_ERROR
                       : step.fileError == 2 ? ACCOUNTVIEWCOMMUNICATIONRESULT_FILEWRITE_ERROR
                                             : ACCOUNTVIEWCOMMUNICATIONRESULT_RESTAPI_ERROR;
    result.restErrorDetail = step;
    return result;
}

Result restError(const RestCommunicationResult& step) {
    Result result;
    result.errorCode = ACCOUNTVIEWCOMMUNICATIONRESULT_RESTAPI_ERROR;
    result.restErrorDetail = step;
    return result;
}

QVariantMap replyOf(const RestCommunicationResult& step) {
    return step.notificatinData ? step.notificatinData->userInfo : QVariantMap();
}

std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::optional<bool> boolOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

std::optional<int64_t> integerOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    default:
        return std::nullopt;
    }
}

void post(const QString& name) {
    qv::notify::postNotification(name);
}

QString monitoring(const char* suffix) {
    return QLatin1String(qv::kSuitePrefix) + QLatin1String(suffix);
}

QString storedAccountName() {
    const std::optional<QVariant> v =
        QVDazuQCloudUtil::getQCloudInfoPlist(QLatin1String(QCLOUDINFO_KEY_ACCOUNTNAME));
    return v && v->typeId() == QMetaType::QString ? v->toString() : QString();
}

void logState(const char* function, int line) {
    qv::logNotice(kFile, function, line,
                  "initRestFramework is:" +
                      std::to_string(QVDazuQCloudController::qCloudShareManager()->initRestFramework()));
}

// Steps 1 to 3 of both sign-outs.
void forgetConnection(int64_t qcloudQueID) {
    syncDeleteMobileDevice(qcloudQueID, kPostNow);
    clearConnectInfo();
    setClientCredentials(CLIENT_ID(), CLIENT_SECRET());
}

} // namespace

qv::SerialQueue& accountPageQueue() {
    static qv::SerialQueue queue("jp.co.quelt.QuvindraDazu.accountPage");
    return queue;
}

AccountViewCommunicationResult privateSignIn(int64_t qcloudQueID, const QString& user, const QString& pass,
                                             const QString& otp) {
    const RestCommunicationResult domain = syncSetServerDomain(qcloudQueID, kPostNow);
    if (!succeeded(domain)) {
        privateSignOut(qcloudQueID);
        return byTheRule(domain);
    }
    const RestCommunicationResult country = syncGetCountryInfo(qcloudQueID, kPostNow);
    if (!succeeded(country)) {
        privateSignOut(qcloudQueID);
        return byTheRule(country);
    }
    // An empty one-time code is no code at all.
    const RestCommunicationResult token = syncRequestAccessToken(
        qcloudQueID, user, pass, otp.isEmpty() ? std::nullopt : std::optional<QString>(otp), kPostNow);
    if (!succeeded(token)) {
        privateSignOut(qcloudQueID);
        return byTheRule(token);
    }
    return {};
}

AccountViewCommunicationResult privateMobileDevice(int64_t qcloudQueID) {
    const RestCommunicationResult query = syncGetMobileDevice(qcloudQueID, kPostNow, true);
    RestCommunicationResult posted;
    if (succeeded(query)) {
        const QVariantMap reply = replyOf(query);
        const auto accept = boolOf(reply, "level_accept"), hold = boolOf(reply, "level_hold"),
                   success = boolOf(reply, "level_success"), error = boolOf(reply, "level_error");
        if (!accept || !hold || !success || !error) return restError(query);
        posted = syncPostMobileDevice(qcloudQueID, *success, *error, true, *accept, *hold, 1, kPostNow);
    } else {
        if (query.fileError == 1 || query.fileError == 2) return byTheRule(query);
        const std::optional<int64_t> code = integerOf(replyOf(query), "cloud_error_code");
        if (!query.notificatinData || code != kNoRegistration) return restError(query);
        // This computer is not registered yet: a first registration with the default levels.
        posted = syncPostMobileDevice(qcloudQueID, true, true, true, false, true, 0, kPostNow);
    }
    if (!succeeded(posted)) return byTheRule(posted);
    return {};
}

void privateSignOut(int64_t qcloudQueID) {
    constexpr char kFunction[] = "privateSignOut(qcloudQueID:)";
    forgetConnection(qcloudQueID);
    if (QVDazuQCloudUtil::initializeQCloudInfo() != 0)
        qv::logError(kFile, kFunction, __LINE__, std::string("file access error"));
    deleteIsvServiceInfoAndFolder();
    QVDazuQCloudController::qCloudShareManager()->setInitRestFramework(0);
    logState(kFunction, __LINE__);
}

AccountViewCommunicationResult signOut(int64_t qcloudQueID) {
    constexpr char kFunction[] = "signOut(qcloudQueID:)";
    forgetConnection(qcloudQueID);
    Result result;
    switch (QVDazuQCloudUtil::initializeQCloudInfo()) {
    case 1:
        qv::logError(kFile, kFunction, __LINE__, std::string("Read file failed"));
        result.errorCode = ACCOUNTVIEWCOMMUNICATIONRESULT_FILEREAD_ERROR;
        break;
    case 2:
        qv::logError(kFile, kFunction, __LINE__, std::string("Write file failed"));
        result.errorCode = ACCOUNTVIEWCOMMUNICATIONRESULT_FILEWRITE_ERROR;
        break;
    default:
        break;
    }
    deleteIsvServiceInfoAndFolder();
    QVDazuQCloudController::qCloudShareManager()->setInitRestFramework(0);
    logState(kFunction, __LINE__);
    post(monitoring(MONITORING_NOTIFICATION_NAME_LOGOUT_SUFFIX));
    return result;
}

AccountViewCommunicationResult signIn(int64_t qcloudQueID, const std::optional<QString>& user,
                                      const std::optional<QString>& pass, int64_t colorIdForFirstActivation,
                                      const QString& otp, bool isSkip) {
    constexpr char kFunction[] = "signIn(qcloudQueID:user:pass:colorIdForFirstActivation:otp:isSkip:)";
    if (!isSkip) {
        const Result tokens =
            privateSignIn(qcloudQueID, user.value_or(QString("")), pass.value_or(QString("")), otp);
        if (tokens.errorCode != ACCOUNTVIEWCOMMUNICATIONRESULT_NOERROR) return tokens;
    }
    auto undo = [&](Result result) {
        privateSignOut(qcloudQueID);
        return result;
    };
    const RestCommunicationResult terms = syncGetAcceptableUsePolicy(qcloudQueID, kPostNow);
    if (!succeeded(terms)) return undo(byTheRule(terms));
    const std::optional<bool> agreed = boolOf(replyOf(terms), "agreed_to_quvindra_account_license");
    if (!agreed) {
        qv::logError(kFile, kFunction, __LINE__, std::string("Key not found"));
        return undo(restError(terms));
    }
    if (!*agreed) {
        qv::logError(kFile, kFunction, __LINE__, std::string("Old Account"));
        Result old;
        old.errorCode = ACCOUNTVIEWCOMMUNICATIONRESULT_OLD_ACCOUNT_ERROR;
        return undo(old);
    }
    const RestCommunicationResult account = syncGetAccount(qcloudQueID, kPostNow);
    if (!succeeded(account)) return undo(byTheRule(account));
    const auto nick = textOf(replyOf(account), GETACCOUNT_NOTIFICATION_NICKNAME);
    const auto color = integerOf(replyOf(account), GETACCOUNT_NOTIFICATION_COLORID);
    if (!nick || !color) {
        qv::logError(kFile, kFunction, __LINE__, std::string("Key not found"));
        return undo(restError(account));
    }
    const RestCommunicationResult again = syncGetAccount(qcloudQueID, kPostNow);
    if (!succeeded(again)) return undo(byTheRule(again));
    const Result device = privateMobileDevice(qcloudQueID);
    if (device.errorCode != ACCOUNTVIEWCOMMUNICATIONRESULT_NOERROR) return undo(device);

    post(monitoring(MONITORING_NOTIFICATION_NAME_LOGIN_SUFFIX));
    const QString module = QVDazuQCloudUtil::getQcloudModuleNotifiy();
    if (module == monitoring(MONITORING_NOTIFICATION_NAME_SOCKETCLOSE_SUFFIX)) post(module);

    const QVariantMap second = replyOf(again);
    const QString accountName =
        textOf(second, GETACCOUNT_NOTIFICATION_ACCOUNTNAME).value_or(storedAccountName());
    const int64_t colour = boolOf(second, GETACCOUNT_NOTIFICATION_COLORIDNEEDCHANGE).value_or(false)
                               ? colorIdForFirstActivation
                               : *color;
    const RestCommunicationResult update =
        syncUpdateAccountInfo(qcloudQueID, *nick, colour, accountName, false, kPostNow);
    if (!succeeded(update)) return byTheRule(update);
    return {};
}

AccountViewCommunicationResult reloadAccountView(int64_t qcloudQueID) {
    constexpr char kFunction[] = "reloadAccountView(qcloudQueID:)";
    auto notIssued = [&](const RestCommunicationResult& step, int line) {
        if (step.callRestApiError != 0)
            qv::logInfo(kFile, kFunction, line, "RestAPIError:" + std::to_string(step.callRestApiError));
    };
    const RestCommunicationResult account = syncGetAccount(qcloudQueID, kPostNow);
    if (account.fileError != 0) return byTheRule(account);
    notIssued(account, __LINE__);
    const QVariantMap reply = replyOf(account);
    const auto nick = textOf(reply, GETACCOUNT_NOTIFICATION_NICKNAME);
    const auto color = integerOf(reply, GETACCOUNT_NOTIFICATION_COLORID);
    const auto improvement = boolOf(reply, GETACCOUNT_NOTIFICATION_ISIMPROVEMENT);
    if (!nick || !color || !improvement) {
        qv::logError(kFile, kFunction, __LINE__, std::string("Key not found"));
        return {};
    }
    if (!textOf(reply, GETACCOUNT_NOTIFICATION_ACCOUNTNAME)) {
        const RestCommunicationResult update =
            syncUpdateAccountInfo(qcloudQueID, *nick, *color, storedAccountName(), *improvement, kPostNow);
        if (update.fileError != 0) return byTheRule(update);
        notIssued(update, __LINE__);
    }
    const RestCommunicationResult device = syncGetMobileDevice(qcloudQueID, kPostNow, false);
    if (device.fileError != 0) return byTheRule(device);
    notIssued(device, __LINE__);
    post(QVDazuQCloudUtil::getQcloudModuleNotifiy());
    return {};
}

AccountViewCommunicationResult updateUseQCloud(int64_t qcloudQueID, bool useQCloud) {
    const RestCommunicationResult step = syncUpdateAccountUse(qcloudQueID, useQCloud, kPostNow);
    if (!succeeded(step)) return byTheRule(step);
    post(QVDazuQCloudUtil::getQcloudModuleNotifiy());
    return {};
}

AccountViewCommunicationResult updateDeviceSetting(int64_t qcloudQueID, bool levelAccept, bool levelHold,
                                                   bool levelSuccess, bool levelError) {
    const RestCommunicationResult posted = syncPostMobileDevice(qcloudQueID, levelSuccess, levelError, true,
                                                                levelAccept, levelHold, 1, kPostNow);
    if (!succeeded(posted)) return byTheRule(posted);
    const RestCommunicationResult account = syncGetAccount(qcloudQueID, kPostNow);
    if (!succeeded(account)) return byTheRule(account);
    post(QVDazuQCloudUtil::getQcloudModuleNotifiy());
    return {};
}

AccountViewCommunicationResult updatePDF(int64_t qcloudQueID, const QString& strMap,
                                         const QString& strCalendar) {
    const RestCommunicationResult update =
        syncUpdateAccountForPDF(qcloudQueID, strMap, strCalendar, kPostNow);
    if (!succeeded(update)) return byTheRule(update);
    const RestCommunicationResult account = syncGetAccount(qcloudQueID, kPostNow);
    if (!succeeded(account)) return byTheRule(account);
    return {};
}

AccountViewCommunicationResult updateAccountSetting(int64_t qcloudQueID,
                                                    const std::optional<QString>& nickName, int64_t userColor,
                                                    const std::optional<QString>& accountName,
                                                    bool joinProgram) {
    const RestCommunicationResult update =
        syncUpdateAccountInfo(qcloudQueID, nickName.value_or(QString("")), userColor,
                              accountName.value_or(QString("")), joinProgram, kPostNow);
    if (!succeeded(update)) return byTheRule(update);
    return {};
}

} // namespace qv::cloud::account
