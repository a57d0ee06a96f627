// The reply notices: what each reply writes to the stores, the error notices' resets, and the tokens
// the client renewed by itself.

#include "ControllerState.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/account/QVDataFormatter.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/notify/DistributedNotifications.h"

#include <algorithm>

namespace qv::cloud {

namespace {

// The account name a reply without one stands for: the user name before its first "@", at most 30
// UTF-16 units, never cut through a character.
QString derivedAccountName(const QString& userName) {
    const qsizetype at = userName.indexOf(QLatin1Char('@'));
    return account::substringToIndexEnsureCharacterIntegrity(at < 0 ? userName : userName.left(at), 30);
}

constexpr char kSuccessFunction[] = "didSuccessfullReceiveDataNotification(notification:)";
constexpr char kErrorFunction[] = "didReceiveErrorNotification(notification:)";
constexpr char kRefreshFunction[] = "didRefreshAccessTokenAutomaticNotification(notification:)";

constexpr int kSuccess = int(plistAccessError::success);
constexpr int kWriteFailed = int(plistAccessError::writeFailed);

QString key(const char* text) {
    return QLatin1String(text);
}

bool isUserInfo(const qv::Notification& n, int64_t* type, int64_t* index) {
    const auto t = integerValue(n.userInfo, QC_RestFunc_Type);
    const auto i = integerValue(n.userInfo, QC_Serial_ID);
    if (!t || !i) return false;
    *type = *t;
    *index = *i;
    return true;
}

bool tokenExpired(uint64_t code) {
    static const uint64_t kCodes[] = {0x10401, 0x11401, 0x12401, 0x13401, 0x14401, 0x15401, 0x16401,
                                      0x17401, 0x1F401, 0x20401, 0x21401, 0x23401, 0x20003};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

void logStateLine(const char* function, int line, int64_t state) {
    qv::logNotice(kControllerFile, function, line, "initRestFramework is:" + std::to_string(state));
}

// Reads a row's fields in order; the first one absent or of another type ends the row.
class Row {
public:
    explicit Row(const QVariantMap& info) : info_(info) {}
    std::optional<QString> text(const char* name) {
        if (!ok_) return std::nullopt;
        auto v = textValue(info_, key(name));
        ok_ = v.has_value();
        return v;
    }
    std::optional<int64_t> integer(const char* name) {
        if (!ok_) return std::nullopt;
        auto v = integerValue(info_, key(name));
        ok_ = v.has_value();
        return v;
    }
    std::optional<bool> boolean(const char* name) {
        if (!ok_) return std::nullopt;
        auto v = booleanValue(info_, key(name));
        ok_ = v.has_value();
        return v;
    }
    bool ok() const { return ok_; }

private:
    const QVariantMap& info_;
    bool ok_ = true;
};

} // namespace

// ---- success notices

void QVDazuQCloudController::didSuccessfullReceiveDataNotification(const qv::Notification& notification) {
    d->onSuccess(notification);
}

void QVDazuQCloudController::State::onSuccess(const qv::Notification& notification) {
    int64_t type = 0, index = 0;
    if (!isUserInfo(notification, &type, &index)) {
        qv::logError(kControllerFile, kSuccessFunction, __LINE__,
                     std::string("Not enough notification data"));
        return;
    }
    if (!ownIndex(index)) return;
    const QVariantMap& info = notification.userInfo;

    // The reply belongs to the request whose callback waits under its index; the controller that
    // takes it writes what the reply carries, the others only follow the client's state.
    std::optional<QueueEntry> entry = QVDazuQCloudQueController::qCloudQueShareManager().impl().take(index);
    if (!entry) {
        if (type == QCRestFuncType_SetServerDomain && textValue(info, QStringLiteral("auth_url"))) {
            initRestFramework = int64_t(initRestFrameworkState::initialized);
            logStateLine(kSuccessFunction, __LINE__, initRestFramework.load());
        }
        qv::logError(kControllerFile,
                     "dequeCallbackAndExec(Index:notification:communicationResult:fileError:)", __LINE__,
                     std::string("Callback lost."));
        return;
    }
    const Kept& kept = entry->kept;
    int completion = kSuccess;
    auto missing = [&](int line) {
        qv::logError(kControllerFile, kSuccessFunction, line, std::string("Not found key or Different Type"));
        completion = kWriteFailed;
    };
    auto writeStore = [&](int line, const QVariantMap& values) {
        if (QVDazuQCloudUtil::setQCloudInfoPlist(values)) return;
        qv::logError(kControllerFile, kSuccessFunction, line, std::string("Write file failed"));
        completion = kWriteFailed;
    };
    auto writeKey = [&](int line, const char* name, const QVariant& value) {
        if (QVDazuQCloudUtil::setQCloudInfoPlist(key(name), value)) return;
        qv::logError(kControllerFile, kSuccessFunction, line, std::string("Write file failed"));
        completion = kWriteFailed;
    };
    auto writeAccountLess = [&](int line, const QVariantMap& values) {
        if (QVDazuQCloudUtil::setAccountlessPlist(values)) return;
        qv::logError(kControllerFile, kSuccessFunction, line, std::string("Write file failed"));
        completion = kWriteFailed;
        QVDazuQCloudUtil::AccountLessPlist_delete();
    };
    const QCloudControllerBuild build = QVDazuQCloudController::build();
    auto accountLess = [&build] {
        return build.accountLessFile && QVDazuQCloudUtil::AccountLessPlist_exist().exist;
    };

    Row row(info);
    switch (type) {
    case QCRestFuncType_RequestAccessToken: {
        const auto access = row.text("access_token"), refresh = row.text("refresh_token"),
                   auth = row.text("auth_url"), api = row.text("api_url"), notify = row.text("notify_url");
        if (!row.ok()) {
            missing(__LINE__);
            break;
        }
        const QVariantMap values{{key(QCLOUDINFO_KEY_ACCESSTOKEN), *access},
                                 {key(QCLOUDINFO_KEY_REFRESHTOKEN), *refresh},
                                 {key(QCLOUDINFO_KEY_AUTHURL), *auth},
                                 {key(QCLOUDINFO_KEY_REGIONURL), *api},
                                 {key(QCLOUDINFO_KEY_NOTIFYURL), *notify}};
        if (accountLess())
            writeAccountLess(__LINE__, values);
        else
            writeStore(__LINE__, values);
        break;
    }
    case QCRestFuncType_GetAccount: {
        const auto user = row.text("user_name");
        const auto locale = row.text("locale");
        std::optional<int64_t> used, max;
        if (build.ocrPageKeys) {
            used = row.integer("ocr_used_pages");
            max = row.integer("max_ocr_pages");
        }
        const auto use = row.boolean(GETACCOUNT_NOTIFICATION_USEQCLOUD);
        const auto nick = row.text(GETACCOUNT_NOTIFICATION_NICKNAME);
        const auto color = row.integer(GETACCOUNT_NOTIFICATION_COLORID);
        const auto improvement = row.boolean(GETACCOUNT_NOTIFICATION_ISIMPROVEMENT);
        const auto userID = row.text(GETACCOUNT_NOTIFICATION_USERID);
        const auto mfa = row.boolean(GETACCOUNT_NOTIFICATION_USEMFA);
        if (!row.ok()) {
            missing(__LINE__);
            break;
        }
        QVariantMap values;
        if (build.socialAccountKeys) {
            std::optional<QString> accountName = textValue(info, QStringLiteral("account_name"));
            if (!accountName && build.homeAccountKeys) accountName = derivedAccountName(*user);
            values = {{key(QCLOUDINFO_KEY_IS_SOCIAL_LOGIN_USE),
                       booleanValue(info, QStringLiteral("is_social_login_use")).value_or(false)},
                      {key(QCLOUDINFO_KEY_SOCIAL_PROVIDER_NAME),
                       textValue(info, QStringLiteral("social_provider_name")).value_or(QString())},
                      {key(QCLOUDINFO_KEY_ACCOUNTNAME), accountName.value_or(QString())}};
        }
        if (build.homeAccountKeys) {
            for (const char* name : {QCLOUDINFO_KEY_MAP, QCLOUDINFO_KEY_CALENDAR})
                values.insert(key(name), textValue(info, key(name)).value_or(QStringLiteral("google")));
        }
        if (build.ocrPageKeys) {
            values.insert(key(QCLOUDINFO_KEY_OCRUSEDPAGE), qlonglong(*used));
            values.insert(key(QCLOUDINFO_KEY_OCRMAXPAGE), qlonglong(*max));
            values.insert(key(QCLOUDINFO_KEY_SEARCHABLELIMIT),
                          booleanValue(info, key(GETACCOUNT_NOTIFICATION_SEARCHABLE_LIMIT)).value_or(true));
        }
        values.insert(
            QVariantMap{{key(QCLOUDINFO_KEY_ACCOUNT), *user},
                        {key(QCLOUDINFO_KEY_USERLOCALE), *locale},
                        {key(QCLOUDINFO_KEY_USEQCLOUD), *use},
                        {key(QCLOUDINFO_KEY_QCLOUDTERMACCEPT), *use},
                        {key(QCLOUDINFO_KEY_USERNAME), *nick},
                        {key(QCLOUDINFO_KEY_USERCOLOR), qlonglong(*color)},
                        {key(QCLOUDINFO_KEY_JOINQUVINDRAIMPROVMENT), *improvement},
                        {key(QCLOUDINFO_KEY_ACCOUNTID), QVDazuQCloudUtil::formattingAccountID(*userID)},
                        {key(QCLOUDINFO_KEY_USEMFA), *mfa}});
        writeStore(__LINE__, values);
        break;
    }
    case 34: {
        const auto accept = row.boolean("level_accept"), hold = row.boolean("level_hold"),
                   success = row.boolean("level_success"), error = row.boolean("level_error");
        if (!row.ok()) {
            missing(__LINE__);
            break;
        }
        writeStore(__LINE__, {{key(QCLOUDINFO_KEY_NOTIFYSCANDATAFINISH), *accept},
                              {key(QCLOUDINFO_KEY_NOTIFYSCANDATAREGISTER), *hold},
                              {key(QCLOUDINFO_KEY_NOTIFYSCANDATASAVE), *success},
                              {key(QCLOUDINFO_KEY_NOTIFYSCANERROR), *error}});
        break;
    }
    case 35:
        if (accountLess()) break;
        writeStore(__LINE__, {{key(QCLOUDINFO_KEY_NOTIFYSCANDATASAVE), kept.levelSuccess},
                              {key(QCLOUDINFO_KEY_NOTIFYSCANERROR), kept.levelError},
                              {key(QCLOUDINFO_KEY_NOTIFYSCANDATAFINISH), kept.levelAccept},
                              {key(QCLOUDINFO_KEY_NOTIFYSCANDATAREGISTER), kept.levelHold}});
        break;
    case QCRestFuncType_SetServerDomain: {
        if (!row.text("auth_url")) {
            missing(__LINE__);
            break;
        }
        initRestFramework = int64_t(initRestFrameworkState::initialized);
        logStateLine(kSuccessFunction, __LINE__, initRestFramework.load());
        writeKey(__LINE__, QCLOUDINFO_KEY_QCLOUDURL, domainNow());
        // A record that cannot be read counts as no account sign-in.
        if (build.domainReplyStoresRegion || !QVDazuQCloudUtil::isAccountSignIn().value_or(false))
            writeKey(__LINE__, QCLOUDINFO_KEY_QCLOUDTARGETAREA, kept.targetRegion);
        if (build.domainReplyStoresRegion) {
            const auto auth = textValue(info, QStringLiteral("auth_url"));
            if (const auto api = textValue(info, QStringLiteral("api_url")))
                writeStore(__LINE__,
                           {{key(QCLOUDINFO_KEY_AUTHURL), *auth}, {key(QCLOUDINFO_KEY_REGIONURL), *api}});
        }
        break;
    }
    case 48: {
        const auto region = row.text("region");
        const auto settings = row.integer("settings_for_country");
        if (!row.ok()) {
            missing(__LINE__);
            break;
        }
        if (accountLess())
            writeAccountLess(__LINE__, {{key(QCLOUDINFO_KEY_COUNTRYINFO), *region}});
        else
            writeStore(__LINE__, {{key(QCLOUDINFO_KEY_COUNTRYINFO), *region},
                                  {key(QCLOUDINFO_KEY_PROTECTIONCOUNTRY), qlonglong(*settings)}});
        break;
    }
    case 81: {
        const auto url = row.text(GETLICENSEDOCUMENTURL_NOTIFICATION_URL);
        if (!row.ok()) {
            missing(__LINE__);
            break;
        }
        if (kept.urlType == 1)
            writeKey(__LINE__, QCLOUDINFO_KEY_PRIVACYPOLICYURL, *url);
        else if (kept.urlType == 6)
            writeKey(__LINE__, QCLOUDINFO_KEY_TERMACCEPTURL, *url);
        break;
    }
    case 82:
        writeStore(__LINE__, {{key(QCLOUDINFO_KEY_USEQCLOUD), kept.useQcloud},
                              {key(QCLOUDINFO_KEY_QCLOUDTERMACCEPT), kept.useQcloud}});
        break;
    case 83: {
        if (kept.pdfProviders) {
            // The reply to the providers' update: the providers it sent, not the account's values.
            writeStore(__LINE__, {{key(QCLOUDINFO_KEY_MAP), kept.pdfProviders->first},
                                  {key(QCLOUDINFO_KEY_CALENDAR), kept.pdfProviders->second}});
            break;
        }
        QVariantMap values{{key(QCLOUDINFO_KEY_USERNAME), kept.nickName},
                           {key(QCLOUDINFO_KEY_USERCOLOR), qlonglong(kept.colorID)},
                           {key(QCLOUDINFO_KEY_JOINQUVINDRAIMPROVMENT), kept.improvement}};
        if (build.socialAccountKeys) values.insert(key(QCLOUDINFO_KEY_ACCOUNTNAME), kept.accountName);
        writeStore(__LINE__, values);
        break;
    }
    case QCRestFuncType_GetLinkProviderOptions: {
        const QVariant calendars = info.value(key(QCLOUDINFO_KEY_CALENDARARRAY));
        const QVariant maps = info.value(key(QCLOUDINFO_KEY_MAPARRAY));
        if (calendars.typeId() != QMetaType::QVariantList || maps.typeId() != QMetaType::QVariantList) {
            missing(__LINE__);
            break;
        }
        writeStore(__LINE__,
                   {{key(QCLOUDINFO_KEY_CALENDARARRAY), calendars}, {key(QCLOUDINFO_KEY_MAPARRAY), maps}});
        break;
    }
    default:
        break;
    }
    if (entry->callback) entry->callback(notification, true, completion);
}

// ---- error notices

void QVDazuQCloudController::didReceiveErrorNotification(const qv::Notification& notification) {
    d->onError(notification);
}

void QVDazuQCloudController::State::onError(const qv::Notification& notification) {
    int64_t type = 0, index = 0;
    if (!isUserInfo(notification, &type, &index)) {
        qv::logError(kControllerFile, kErrorFunction, __LINE__, std::string("Not enough notification data"));
        return;
    }
    if (!ownIndex(index)) return;
    const QVariantMap& info = notification.userInfo;
    const std::optional<int64_t> code = integerValue(info, cloud_error_code);

    auto domainReset = [&](int line) {
        initRestFramework = int64_t(initRestFrameworkState::uninitialized);
        logStateLine(kErrorFunction, line, 0);
    };
    const bool accountGone =
        code && uint64_t(*code) == 0x10404 && (type == QCRestFuncType_GetAccount || type == 34);

    std::optional<QueueEntry> entry = QVDazuQCloudQueController::qCloudQueShareManager().impl().take(index);
    if (!entry) {
        // Another controller handled the reply; this one follows the reset of the client's state.
        if (type == QCRestFuncType_SetServerDomain || (accountGone && type == QCRestFuncType_GetAccount))
            initRestFramework = int64_t(initRestFrameworkState::uninitialized);
        qv::logError(kControllerFile,
                     "dequeCallbackAndExec(Index:notification:communicationResult:fileError:)", __LINE__,
                     std::string("Callback lost."));
        return;
    }

    int completion = kSuccess;
    const QCloudControllerBuild build = QVDazuQCloudController::build();
    if (build.ocrPageKeys &&
        !QVDazuQCloudUtil::setQCloudInfoPlist(key(QCLOUDINFO_KEY_OCRUSEDPAGE), qlonglong(-1))) {
        qv::logError(kControllerFile, kErrorFunction, __LINE__, std::string("Write file failed"));
        completion = kWriteFailed;
    }
    auto accountReset = [&] {
        clearConnectInfo();
        setClientCredentials(CLIENT_ID(), CLIENT_SECRET());
        completion = QVDazuQCloudUtil::initializeQCloudInfo();
        initRestFramework = int64_t(initRestFrameworkState::uninitialized);
        if (build.afterLocalSignOut) build.afterLocalSignOut();
        logStateLine(kErrorFunction, __LINE__, 0);
    };
    if (!code) {
        qv::logError(kControllerFile, kErrorFunction, __LINE__,
                     std::string("Not found key or Different Type"));
        completion = kWriteFailed;
        if (type == QCRestFuncType_SetServerDomain) domainReset(__LINE__);
    } else {
        if (tokenExpired(uint64_t(*code))) {
            if (build.signOutOnTokenExpired) {
                // This computer signs out locally, and the state line tells the reset.
                accountReset();
            } else {
                logStateLine(kErrorFunction, __LINE__, initRestFramework.load());
            }
            qv::logError(kControllerFile, kErrorFunction, __LINE__, std::string("Token expired"));
        }
        switch (type) {
        case QCRestFuncType_GetAccount:
            if (uint64_t(*code) == 0x10404) accountReset();
            break;
        case 34:
            if (uint64_t(*code) == 0x10404 && !entry->kept.ignoreNotFoundError) accountReset();
            break;
        case QCRestFuncType_SetServerDomain:
            domainReset(__LINE__);
            break;
        default:
            break;
        }
    }
    if (entry->callback) entry->callback(notification, false, completion);
}

// ---- tokens the client renewed by itself

void QVDazuQCloudController::didRefreshAccessTokenAutomaticNotification(
    const qv::Notification& notification) {
    d->onRefresh(notification);
}

void QVDazuQCloudController::State::onRefresh(const qv::Notification& notification) {
    const QVariantMap& info = notification.userInfo;
    const auto access = textValue(info, QStringLiteral("access_token"));
    const auto refresh = textValue(info, QStringLiteral("refresh_token"));
    const auto api = textValue(info, QStringLiteral("api_url"));
    const auto auth = textValue(info, QStringLiteral("auth_url"));
    if (!access || !refresh || !api || !auth) {
        qv::logError(kControllerFile, kRefreshFunction, __LINE__,
                     std::string("Not enough notification data"));
        return;
    }
    const QVariantMap group{{key(QCLOUDINFO_KEY_ACCESSTOKEN), *access},
                            {key(QCLOUDINFO_KEY_REFRESHTOKEN), *refresh},
                            {key(QCLOUDINFO_KEY_REGIONURL), *api},
                            {key(QCLOUDINFO_KEY_AUTHURL), *auth}};
    bool written = true;
    if (!QVDazuQCloudController::build().accountLessFile) {
        // A build without the account-less file keeps every sign-in in the store.
        written = QVDazuQCloudUtil::setQCloudInfoPlist(group);
    } else {
        const std::optional<bool> account = QVDazuQCloudUtil::isAccountSignIn();
        if (!account) {
            qv::logError(kControllerFile, kRefreshFunction, __LINE__, std::string("Read file error"));
            return;
        }
        if (*account)
            written = QVDazuQCloudUtil::setQCloudInfoPlist(group);
        else if (QVDazuQCloudUtil::AccountLessPlist_exist().exist)
            written = QVDazuQCloudUtil::setAccountlessPlist(group);
    }
    if (!written) qv::logError(kControllerFile, kRefreshFunction, __LINE__, std::string("Write file failed"));
    qv::notify::postNotification(QLatin1String(qv::kSuitePrefix) +
                                 QLatin1String(MONITORING_NOTIFICATION_NAME_SOCKETRECONNECT_SUFFIX));
}

} // namespace qv::cloud
