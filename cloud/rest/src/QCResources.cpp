/*
 * Builds and starts the service requests for tokens, regions, accounts, devices, scan settings,
 * documents and images. An entry point checks its arguments, packs them into a map and hands it to
 * a request class, whose initURL makes the address from funcType and the map and whose
 * setPostContent adds body and authorization. Module state, read through state() and written
 * through updateState(), holds the tokens and region addresses; several calls run GetRegion first
 * when an address is missing. Return codes tell whether a call was accepted, while later failures
 * arrive as notifications or, in synchronous calls, in an error map.
 */
#include "QCResources.h"

#include "qv/cloud/QCConvert.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <iterator>

namespace qc {

namespace {

const QString kDomain = QStringLiteral("domain");
const QString kLocale = QStringLiteral("locale");

// Creates a request and fills in the fields that initURL and setPostContent branch on, so it has
// to run before any connect call. The queue id and post type come out of params; where they are
// missing, as in postNotificationHub, both read as 0.
template <class T>
std::shared_ptr<T> makeRequest(const QVariantMap& params, QCHttpMethodType method, QCRestFuncType type) {
    auto request = std::make_shared<T>(params);
    request->httpMethodType = method;
    request->funcType = type;
    request->serialID = params.value(QC_Serial_ID).toLongLong();
    request->postType = params.value(QC_POST_TYPE).toLongLong();
    return request;
}

// The error notification of a look-up or a refresh, posted without a sender.
void postFailure(QCRestFuncType type, int64_t queueID, int64_t postType, uint64_t code,
                 const QString& message, bool withQueueID = true) {
    QVariantMap info{{QC_RestFunc_Type, qlonglong(type)},
                     {cloud_error_code, qulonglong(code)},
                     {QC_POST_TYPE, qlonglong(postType)}};
    // GetRegion asks for the queue id to be left out, since its look-up belongs to no queue entry
    // of its own.
    if (withQueueID) info.insert(QC_Serial_ID, qlonglong(queueID));
    // A null message leaves the key out, whereas an empty one would be sent.
    // refreshAccessTokenSync uses this after a failed GetRegion.
    if (!message.isNull()) info.insert(cloud_error_message, message);
    SendNotification(QCloudDidReceiveErrorNotification, info, nullptr);
}

// An error dictionary with the request's identity and, when given, the trigger code in place of its own.
QVariantMap failureInfo(QVariantMap info, QCRestFuncType type, int64_t queueID, int64_t postType,
                        int64_t triggerCode) {
    // insert replaces what the error map may already hold, so the notice names the call that set
    // off the refresh rather than the refresh request itself.
    info.insert(QC_RestFunc_Type, qlonglong(type));
    info.insert(QC_Serial_ID, qlonglong(queueID));
    info.insert(QC_POST_TYPE, qlonglong(postType));
    // A negative trigger code keeps the code found in the error map; zero or more replaces it. The
    // message is left as it was in both cases.
    if (triggerCode >= 0) info.insert(cloud_error_code, qlonglong(triggerCode));
    return info;
}

} // namespace

// ---- account and region look-ups
void QCAccountJson::initURL() {
    // One copy of the state is used for the whole address, so its parts belong together even if
    // another thread updates the state meanwhile.
    const QCModuleState s = state();
    auto onBase = [this](const QString& base, const char* version, const QString& resource) {
        _strURL = joinPath(joinPath(base, QLatin1String(version)), resource);
    };
    switch (funcType) {
    // The domain and locale come from the request's own parameters here, not from the state, and
    // the mode is written as a number, 0 if missing.
    case QCRestFuncType_SetServerDomain:
        _strURL = joinPath(dictParams.value(kDomain).toString(),
                           QStringLiteral("api/region/%1?notify_url=true&mode=%2")
                               .arg(dictParams.value(kLocale).toString())
                               .arg(dictParams.value(QStringLiteral("mode")).toLongLong()));
        break;
    case QCRestFuncType_GetRegion:
        // The configured main domain wins over the base address already in _strURL. The locale is
        // the one in the state, which GetRegion has checked for being empty.
        _strURL = joinPath(s.f_QC_Main_Domain.isEmpty() ? _strURL : s.f_QC_Main_Domain,
                           QStringLiteral("api/region/%1?notify_url=true").arg(s.f_locale));
        break;
    case 90:
        _strURL =
            joinPath(s.f_QC_Main_Domain.isEmpty() ? dictParams.value(kDomain).toString() : s.f_QC_Main_Domain,
                     QStringLiteral("api/region/%1?notify_url=true")
                         .arg(dictParams.value(QStringLiteral("ACCOUNT_LOCALE")).toString()));
        break;
    case 98:
        _strURL =
            joinPath(dictParams.value(kDomain).toString(),
                     QStringLiteral("api/region/") + dictParams.value(QStringLiteral("local")).toString());
        break;
    case QCRestFuncType_GetAccount:
        onBase(_strURL, "api/v9/", QStringLiteral("account"));
        break;
    case 18:
        onBase(_strURL, "api/v5/", QStringLiteral("accountcheck"));
        break;
    case 19:
    case 20:
        // Calls made without an access token use the region's address from the state, which
        // queueAccount has looked up beforehand if it was empty. The calls built on _strURL are
        // those startAccount sends.
        onBase(s.f_region_qcloud_url, "api/v5/", QStringLiteral("account"));
        break;
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 28:
    case 51:
    case 82:
    case 83:
        onBase(_strURL, "api/v5/", QStringLiteral("account"));
        break;
    case 26:
    case 27:
        onBase(s.f_region_qcloud_url, "api/v5/", QStringLiteral("accountnotoken"));
        break;
    case 96:
        onBase(s.f_region_qcloud_url, "api/v12/", QStringLiteral("accountless"));
        break;
    case 97:
        onBase(s.f_region_qcloud_url, "api/v12/", QStringLiteral("SocialLogin"));
        break;
    case QCRestFuncType_GetLinkProviderOptions: {
        QString language = dictParams.value(QStringLiteral("LANGUAGE")).toString();
        // An empty or null language falls back to English. The value is appended unescaped, so
        // getLinkProviderOptionsWithID checks it first.
        if (language.isEmpty()) language = QStringLiteral("en");
        onBase(_strURL, "api/v14/", QStringLiteral("linkprovideroptions?lang=") + language);
        break;
    }
    default:
        break;
    }
}

namespace {

// Reads a parameter and escapes it for a form body. Values fetched with a bare toString()
// elsewhere are not escaped and rely on a check in their entry point.
QString pct(const QVariantMap& p, const char* key) {
    return stringByAddingPercentForURL(p.value(QLatin1String(key)).toString());
}

// The account changes' form: fixed order, each field only when its parameter is there.
QString accountChangeForm(const QVariantMap& p) {
    QStringList fields;
    // Presence of the key decides, not its value: a false flag is sent as "false" if its key is
    // there. For getAccountCodeByMailWithID the form holds username, then mailclass=0, then
    // mode=1. The value argument is worked out even when the field is then skipped.
    auto add = [&](const char* key, const char* field, const QString& value) {
        if (p.contains(QLatin1String(key))) fields << QLatin1String(field) + QLatin1Char('=') + value;
    };
    auto flag = [&](const char* key) {
        return p.value(QLatin1String(key)).toBool() ? QStringLiteral("true") : QStringLiteral("false");
    };
    auto plain = [&](const char* key) { return p.value(QLatin1String(key)).toString(); };
    add("ACCOUNT_USERNAME", "username", pct(p, "ACCOUNT_USERNAME"));
    add("ACCOUNT_PASSWORD", "password", pct(p, "ACCOUNT_PASSWORD"));
    add("CODE", "code", pct(p, "CODE"));
    add("ACCOUNT_MAILCLASS", "mailclass", plain("ACCOUNT_MAILCLASS"));
    add("setting_raven", "setting_raven", flag("setting_raven"));
    add("ACCOUNT_USE", "use", flag("ACCOUNT_USE"));
    add("ACCOUNT_NICKNAME", "nick_name", pct(p, "ACCOUNT_NICKNAME"));
    add("ACCOUNT_COLORID", "color_id", plain("ACCOUNT_COLORID"));
    add("ACCOUNT_ISIMPROVEMENT", "is_improvement", flag("ACCOUNT_ISIMPROVEMENT"));
    add("ACCOUNT_TIMEZONE", "timezone_id", plain("ACCOUNT_TIMEZONE"));
    add("ACCOUNT_CHANGEMODE", "mode", plain("ACCOUNT_CHANGEMODE"));
    add("ACCOUNT_ACCOUNTNAME", "account_name", pct(p, "ACCOUNT_ACCOUNTNAME"));
    add("pdf_clickable_map_provider", "pdf_clickable_map_provider", plain("pdf_clickable_map_provider"));
    add("pdf_clickable_calendar_provider", "pdf_clickable_calendar_provider",
        plain("pdf_clickable_calendar_provider"));
    return fields.join(QLatin1Char('&'));
}

} // namespace

void QCAccountJson::setPostContent(QCURLRequest& request) {
    const QVariantMap& p = dictParams;
    QString form;
    // Three groups leave by return with their own headers. The rest break out with a form in hand
    // and share the ending below, which sets that form and basic authorization.
    switch (funcType) {
    case QCRestFuncType_SetServerDomain:
    case QCRestFuncType_GetRegion:
    case 98:
        // These region look-ups go out with neither body nor authorization header from here.
        return;
    case QCRestFuncType_GetAccount:
    case 28:
    case QCRestFuncType_GetLinkProviderOptions:
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
        return;
    case 96: {
        QVariantMap body;
        // Copies the known keys alone, so the queue id and post type that queueAccount put into
        // the same map stay out of the body.
        for (const char* key : {"pc_mac_address", "pc_user_id", "locale"})
            if (p.contains(QLatin1String(key)))
                body.insert(QLatin1String(key), p.value(QLatin1String(key)).toString());
        request.setJsonBody(body, true);
        request.setHeader("Authorization", basicAuthorization().toUtf8());
        return;
    }
    case 18:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 51:
    case 82:
    case 83:
        // The form depends on which keys the entry point supplied, not on funcType. Adding a field
        // means adding it in accountChangeForm and in the entry point's map.
        request.setFormBody(accountChangeForm(p).toUtf8());
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
        return;
    case 26:
    case 27:
        form = QStringLiteral("username=") + pct(p, "ACCOUNT_USERNAME");
        // Call 26 supplies the user name alone; call 27 adds both passwords. They are appended as
        // a pair, so one without the other is left out.
        if (p.contains(QStringLiteral("ACCOUNT_PROVISIONALPASSWORD")) &&
            p.contains(QStringLiteral("ACCOUNT_PASSWORD")))
            form += QStringLiteral("&provisional_pass=") + pct(p, "ACCOUNT_PROVISIONALPASSWORD") +
                    QStringLiteral("&password=") + pct(p, "ACCOUNT_PASSWORD");
        break;
    case 19:
        // Locale and time zone are inserted unescaped, and registerAccountWithID checks both
        // before queueing. The multi-argument arg fills all places in one pass, so a percent
        // sequence in an escaped name is not taken for a place marker.
        form = QStringLiteral("username=%1&password=%2&locale=%3&timezone_id=%4")
                   .arg(pct(p, "ACCOUNT_USERNAME"), pct(p, "ACCOUNT_PASSWORD"), state().f_locale,
                        p.value(QStringLiteral("ACCOUNT_TIMEZONE")).toString());
        break;
    case 20:
        // The code is not escaped here, unlike in accountChangeForm, which is why
        // checkAccountCodeWithID tests it and updateAccountNameWithID does not.
        form = QStringLiteral("username=%1&code=%2")
                   .arg(pct(p, "ACCOUNT_USERNAME"), p.value(QStringLiteral("CODE")).toString());
        break;
    case 97:
        form = QStringLiteral("code=") + p.value(QStringLiteral("ACCOUNT_AUTHORIZATION_CODE")).toString();
        break;
    default:
        break;
    }
    request.setFormBody(form.toUtf8());
    request.setHeader("Authorization", basicAuthorization().toUtf8());
}

// ---- tokens
void QCAccessTokenJson::initURL() {
    const QCModuleState s = state();
    // This class serves two hosts: the notification hub is built on the base address, while token
    // requests go to the region's authorization address, with the base as fallback while none is
    // known.
    if (funcType == QCRestFuncType_PostNotificationHub) {
        _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("notificationhub"));
        return;
    }
    _strURL = joinPath(s.f_region_authorization_url.isEmpty() ? _strURL : s.f_region_authorization_url,
                       QStringLiteral("api/oauth2/token"));
}

void QCAccessTokenJson::setPostContent(QCURLRequest& request) {
    // Registering with the hub needs a bearer header and no body. The token requests below
    // authenticate with the client's basic authorization instead, since they are what obtains a
    // bearer token.
    if (funcType == QCRestFuncType_PostNotificationHub) {
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
        return;
    }
    QString form;
    if (funcType == QCRestFuncType_RequestAccessToken) {
        form = QStringLiteral("grant_type=password&username=%1&password=%2")
                   .arg(stringByAddingPercentForURL(dictParams.value(QStringLiteral("userName")).toString()),
                        stringByAddingPercentForURL(dictParams.value(QStringLiteral("password")).toString()));
        // Both extras are optional and appended unescaped. requestAccessTokenWithID leaves out
        // empty ones and checks the others, whereas user name and password are escaped above.
        if (dictParams.contains(QStringLiteral("mobileUUID")))
            form +=
                QStringLiteral("&mobile_uuid=") + dictParams.value(QStringLiteral("mobileUUID")).toString();
        if (dictParams.contains(QStringLiteral("otp")))
            form += QStringLiteral("&otp=") + dictParams.value(QStringLiteral("otp")).toString();
        form += QStringLiteral("&is_unlimited=true");
    } else {
        // The refresh token is read from the state when the body is built, not carried in the
        // parameters, so a token stored in the meantime is the one sent. serial_no goes out with
        // an empty value.
        form = QStringLiteral("grant_type=refresh_token&refresh_token=%1&serial_no=")
                   .arg(state().f_refresh_token);
    }
    request.setFormBody(form.toUtf8());
    request.setHeader("Authorization", basicAuthorization().toUtf8());
}

// ---- status
void QCStatusJson::initURL() {
    _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("status"));
}

// ---- firmware information
void QCFirmInfoJson::initURL() {
    // The language is optional and left out when empty, and the category is present even when 0.
    // The category's arg call works on its own literal, so a percent sign in the version or
    // language cannot be mistaken for a place marker.
    QString query = QStringLiteral("firminfo?scanner_type=%1&current_version=%2")
                        .arg(dictParams.value(QStringLiteral("scanner_type")).toString(),
                             dictParams.value(QStringLiteral("CURRENTVERSION")).toString());
    const QString language = dictParams.value(QStringLiteral("LANGUAGE")).toString();
    if (!language.isEmpty()) query += QStringLiteral("&language=") + language;
    query += QStringLiteral("&firm_category=%1")
                 .arg(dictParams.value(QStringLiteral("firm_category")).toLongLong());
    _strURL = joinPath(joinPath(state().f_region_qcloud_url, QStringLiteral("api/v5/")), query);
}

void QCFirmInfoJson::setPostContent(QCURLRequest& request) {
    request.setHeader("Authorization", basicAuthorization().toUtf8());
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
}

// ---- nonce
void QCNonceJson::initURL() {
    _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("nonce"));
}

void QCNonceJson::setPostContent(QCURLRequest& request) {
    request.setHeader("Authorization", bearerAuthorization().toUtf8());
    // Marks requests made for the quick menu: getNonceWithID stores its fromQuickMenu flag under
    // this key. QCImageJson sends the same header for image downloads.
    if (dictParams.value(QStringLiteral("QC_ZerevErer")).toBool())
        request.setHeader("Request-From", "ActionPickerClassic");
}

// ---- notification information: from the region's notification service
QCNotifyInfoJson::QCNotifyInfoJson(const QVariantMap& params) : QCBaseJson(params) {
    // Replaces the base address set up by the base class, since initURL appends its path to
    // whatever _strURL holds.
    _strURL = getNotifyUrl();
}

void QCNotifyInfoJson::initURL() {
    _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("notifyinfo"));
}

void QCNotifyInfoJson::setPostContent(QCURLRequest& request) {
    request.setHeader("Authorization", bearerAuthorization().toUtf8());
}

// ---- acceptable-use policy
void QCUsePolicyJson::initURL() {
    _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v6/")), QStringLiteral("acceptableusepolicy"));
}

void QCUsePolicyJson::setPostContent(QCURLRequest& request) {
    // Set before the tests below, so reading the policy (58), or writing it without a usepolicy
    // entry, goes out with this header and no body.
    request.setHeader("Authorization", bearerAuthorization().toUtf8());
    if (funcType != 59 || !dictParams.contains(QStringLiteral("usepolicy"))) return;
    const QVariant policy = dictParams.value(QStringLiteral("usepolicy"));
    SDKLog(__func__, QStringLiteral("QCRestFuncType = %1, Json data from App = %2")
                         .arg(::getFuncName(funcType), describeForLog(policy)));
    // Anything but a map is logged and not sent as a body; the header stays in place.
    if (policy.typeId() != QMetaType::QVariantMap) {
        QCLog(__func__, QStringLiteral("object \"settings\" is not an valid json object."));
        return;
    }
    request.setJsonBody(policy, false);
}

} // namespace qc

using namespace qc;

// ---- entry points: tokens

unsigned requestAccessTokenWithID(int64_t queueID, const QString& userName, const QString& password,
                                  const QString& mobileUUID, const QString& otp, int64_t postType) {
    // Returns 3 without client credentials, 1 for unusable arguments and 0 once the work is
    // queued. Zero therefore says nothing about whether signing in succeeded.
    const QCModuleState s = state();
    if (s.f_client_id.isEmpty() || s.f_client_secret.isEmpty()) return 3;
    if (userName.isEmpty() || password.isEmpty()) return 1;
    if (!isPlainFieldValue(mobileUUID) || !isPlainFieldValue(otp)) return 1;
    // Captures by value because the function returns before the block runs. The look-up waits for
    // its answer inside this block, and the token request itself is then started on the main
    // thread.
    QCPerformAsync([=] {
        // The address is read afresh here, not from the copy above, because another call may have
        // found it meanwhile. A failure just ends the block, as GetRegion does its own reporting.
        if (state().f_region_authorization_url.isEmpty() && GetRegion(QCRestFuncType_RequestAccessToken) != 0)
            return;
        QVariantMap params = withQueue({}, queueID, postType);
        params.insert(QStringLiteral("userName"), userName);
        params.insert(QStringLiteral("password"), password);
        // The optional values are added only when filled, and setPostContent goes by the presence
        // of the key. Inserting an empty one would add an empty field to the form.
        if (!mobileUUID.isEmpty()) params.insert(QStringLiteral("mobileUUID"), mobileUUID);
        if (!otp.isEmpty()) params.insert(QStringLiteral("otp"), otp);
        QCPerformOnMainThreadAsync([params] {
            makeRequest<QCAccessTokenJson>(params, QCHttpMethodType_POST, QCRestFuncType_RequestAccessToken)
                ->connectToQCloud();
        });
    });
    return 0;
}

unsigned requestAccessToken(const QString& userName, const QString& password, const QString& mobileUUID,
                            const QString& otp) {
    return requestAccessTokenWithID(0, userName, password, mobileUUID, otp, 0);
}

unsigned refreshAccessTokenWithID(int64_t queueID, int64_t postType) {
    const QCModuleState s = state();
    // A missing refresh token gives 2 and missing client credentials give 3; the token test runs
    // first. The token is not passed on, since the request reads it from the state when it builds
    // its form.
    if (s.f_refresh_token.isEmpty()) return 2;
    if (s.f_client_id.isEmpty() || s.f_client_secret.isEmpty()) return 3;
    QCPerformAsync([=] {
        if (state().f_region_authorization_url.isEmpty() &&
            GetRegion(QCRestFuncType_RefreshingAccessToken) != 0)
            return;
        const QVariantMap params = withQueue({}, queueID, postType);
        QCPerformOnMainThreadAsync([params] {
            makeRequest<QCAccessTokenJson>(params, QCHttpMethodType_POST,
                                           QCRestFuncType_RefreshingAccessToken)
                ->connectToQCloud();
        });
    });
    return 0;
}

unsigned refreshAccessToken() {
    return refreshAccessTokenWithID(0, 0);
}

// Runs a whole refresh while the caller waits: get new tokens, store them, ask whether the account
// uses the cloud, register with the notification hub, then announce the result. It returns 0 on
// success, 3 when a step fails and 4 when the account query fails. type and triggerCode describe
// the call that needed the refresh and are what the error notices carry.
unsigned refreshAccessTokenSync(int64_t queueID, int64_t postType, QCRestFuncType type, int64_t triggerCode) {
    QCModuleState s = state();
    if (s.f_refresh_token.isEmpty()) {
        postFailure(type, queueID, postType, 2, QStringLiteral("access token is invalid"));
        return 3;
    }
    if (s.f_client_id.isEmpty() || s.f_client_secret.isEmpty()) {
        postFailure(type, queueID, postType, 1, QStringLiteral("client id / client secret is nil."));
        return 3;
    }
    // A failed look-up gives a second notice here, with this call's queue id and without a
    // message; GetRegion's own notice has no queue id.
    if (s.f_region_authorization_url.isEmpty() && GetRegion(type) != 0) {
        postFailure(type, queueID, postType, 1, QString());
        return 3;
    }
    auto request = makeRequest<QCAccessTokenJson>(withQueue({}, queueID, postType), QCHttpMethodType_POST,
                                                  QCRestFuncType_RefreshingAccessToken);
    const QCSyncAnswer answer = request->connectToQcloudSynchorizeForJson(true);
    // A reply can fail in two ways: an error code, or an answer without usable JSON. The second
    // has no error map, so jsonErrorInfo supplies one.
    if (answer.errorCode() != 0 || !answer.json || answer.json->isNull()) {
        SendNotification(QCloudDidReceiveErrorNotification,
                         failureInfo(answer.errorCode() != 0 ? answer.error : jsonErrorInfo(), type, queueID,
                                     postType, triggerCode),
                         nullptr);
        return 3;
    }
    const QVariantMap reply = answer.json->toMap();
    // Tokens must be in the state before the next steps, because postNotificationHub tests the
    // stored access token. A field missing from the reply leaves the old value alone, so a reply
    // without a new refresh token does not wipe the current one.
    updateState([&](QCModuleState& st) {
        if (reply.contains(QStringLiteral("access_token")))
            st.f_accessToken = reply.value(QStringLiteral("access_token")).toString();
        if (reply.contains(QStringLiteral("refresh_token")))
            st.f_refresh_token = reply.value(QStringLiteral("refresh_token")).toString();
    });
    bool usesCloud = false;
    // No notice is posted here, since isUsingCloudSync has already sent one for its failure.
    if (isUsingCloudSync(queueID, postType, type, triggerCode, &usesCloud) != 0) return 4;
    // For an account that does not use the cloud the refresh ends as a success: the new tokens
    // stay stored, but there is no hub registration and no refresh announcement.
    if (!usesCloud) {
        QCLog(__func__, QStringLiteral("Using cloud is false, the function will return back"));
        return 0;
    }
    QVariantMap hubError;
    if (postNotificationHub(&hubError) != 0) {
        SendNotification(QCloudDidReceiveErrorNotification,
                         failureInfo(hubError, type, queueID, postType, triggerCode), nullptr);
        return 3;
    }
    // Read again because the copy from the start predates the addresses that GetRegion may have
    // stored in between.
    s = state();
    // The announcement is the token reply itself, extended by the request's identity and the known
    // addresses. Observers thus receive the new tokens in the map and should not log it whole.
    QVariantMap announced = reply;
    announced.insert(QC_Serial_ID, qlonglong(queueID));
    announced.insert(QC_RestFunc_Type, qlonglong(type));
    if (!s.f_region_qcloud_url.isEmpty()) announced.insert(QStringLiteral("api_url"), s.f_region_qcloud_url);
    if (!s.f_region_authorization_url.isEmpty())
        announced.insert(QStringLiteral("auth_url"), s.f_region_authorization_url);
    announced.insert(QC_POST_TYPE, qlonglong(postType));
    SendNotification(QCloudDidRefreshTokenAutomaticNotification, announced, nullptr);
    return 0;
}

// Fetches the account while the caller waits and reads one flag from it. Failures are posted as
// notices carrying the type and code of the original call, so callers need only look at the return
// value.
unsigned isUsingCloudSync(int64_t queueID, int64_t postType, QCRestFuncType type, int64_t triggerCode,
                          bool* usesCloud) {
    // Preset so that every way out leaves a defined value. A reply without the flag therefore
    // counts as not using the cloud, and still returns 0.
    if (usesCloud) *usesCloud = false;
    auto request = makeRequest<QCAccountJson>(withQueue({}, queueID, postType), QCHttpMethodType_GET,
                                              QCRestFuncType_GetAccount);
    const QCSyncAnswer answer = request->connectToQcloudSynchorizeForJson(true);
    if (answer.errorCode() != 0 || !answer.json) {
        SendNotification(QCloudDidReceiveErrorNotification,
                         failureInfo(answer.errorCode() != 0 ? answer.error : jsonErrorInfo(), type, queueID,
                                     postType, triggerCode),
                         nullptr);
        // 3 means the request itself failed, 4 that it went through but brought no JSON.
        return answer.errorCode() != 0 ? 3 : 4;
    }
    const QVariantMap reply = answer.json->toMap();
    if (usesCloud && reply.contains(QStringLiteral("use_quvindracloud")))
        *usesCloud = reply.value(QStringLiteral("use_quvindracloud")).toBool();
    return 0;
}

unsigned postNotificationHub(QVariantMap* errorInfo) {
    // One fixed error stands for every way this can fail; the service's own code is not passed on.
    // errorInfo may be null and is written on failure alone.
    const QVariantMap failed{{cloud_error_code, qulonglong(QCErrorPostNotificationHub)},
                             {cloud_error_message, QStringLiteral("post notification hub error")}};
    if (state().f_accessToken.isEmpty()) {
        if (errorInfo) *errorInfo = failed;
        return 2;
    }
    auto request =
        makeRequest<QCAccessTokenJson>({}, QCHttpMethodType_POST, QCRestFuncType_PostNotificationHub);
    QVariantMap error;
    request->connectToQcloudSynchorize(&error);
    // An error map left empty reads as code 0, which is success. The reply's bytes are not looked
    // at.
    if (error.value(cloud_error_code).toULongLong() != 0) {
        if (errorInfo) *errorInfo = failed;
        return 2;
    }
    return 0;
}

// ---- region

namespace {

// Reads the HTTP status back out of a code's hex digits. 0x10400 is "10400", whose last three
// digits give 400 and so QCErrorLocale; 0x10404 gives 0x20002. Codes of one or two digits hold no
// status and also give 0x20002.
uint64_t regionErrorCode(uint64_t code) {
    const QString hex = QString::number(code, 16);
    if (hex.size() <= 2) return 0x20002;
    return hex.right(3).toInt() == 400 ? uint64_t(QCErrorLocale) : uint64_t(0x20002);
}

} // namespace

// Asks the service which addresses belong to the stored locale and keeps them in the state. It
// waits for the answer, so callers run it inside a QCPerformAsync block or in a synchronous
// refresh. lookupType does not change the request; it names the waiting call in the error notice.
unsigned GetRegion(QCRestFuncType lookupType) {
    auto fail = [lookupType](uint64_t code, const QString& message) {
        // Post type 1 makes the notice go out at once rather than when idle, whatever post type
        // the waiting call has.
        postFailure(lookupType, 0, 1, code, message, false);
        return 1u;
    };
    if (state().f_locale.isEmpty()) return fail(1, QStringLiteral("locale is nil"));
    auto request = std::make_shared<QCAccountJson>();
    request->httpMethodType = QCHttpMethodType_GET;
    request->funcType = QCRestFuncType_GetRegion;
    const QCSyncAnswer answer = request->connectToQcloudSynchorizeForJson();
    if (const uint64_t code = answer.errorCode(); code != 0) {
        const uint64_t mapped = regionErrorCode(code);
        return fail(mapped, mapped == QCErrorLocale ? QStringLiteral("locale error")
                                                    : QStringLiteral("get region error"));
    }
    if (!answer.json) return fail(0x20002, QStringLiteral("get region error"));
    const QVariantMap reply = answer.json->toMap();
    // Only addresses present in the reply are replaced. The test below looks at the state, not the
    // reply, so an address known from before still counts.
    updateState([&](QCModuleState& s) {
        if (reply.contains(QStringLiteral("api_url")))
            s.f_region_qcloud_url = reply.value(QStringLiteral("api_url")).toString();
        if (reply.contains(QStringLiteral("auth_url")))
            s.f_region_authorization_url = reply.value(QStringLiteral("auth_url")).toString();
    });
    const QCModuleState s = state();
    if (s.f_region_qcloud_url.isEmpty() || s.f_region_authorization_url.isEmpty())
        return fail(0x20002, QStringLiteral("get region error"));
    // This address must come with the reply itself; a stored one does not count. The other two
    // addresses stay stored either way.
    if (reply.contains(QStringLiteral("notify_url"))) {
        updateState([&](QCModuleState& st) {
            st.f_region_notify_url = reply.value(QStringLiteral("notify_url")).toString();
        });
        return 0;
    }
    QCLog(__func__, QStringLiteral("GetRegion notify url failed"));
    return 1;
}

// ---- firmware information

unsigned getFirmInfoWithID(int64_t queueID, int64_t scannerType, const QString& currentVersion,
                           const QString& language, int64_t firmCategory, int64_t postType) {
    const QCModuleState s = state();
    if (s.f_client_id.isEmpty() || s.f_client_secret.isEmpty()) return 3;
    // The language may be empty, which leaves it out of the query, but not null. The type must lie
    // in 1 to 12, so 0 and 13 are both refused.
    if (language.isNull() || scannerType < 1 || scannerType > 12 || currentVersion.isEmpty()) return 1;
    if (!isPlainFieldValue(currentVersion) || !isPlainFieldValue(language)) return 1;
    QCPerformAsync([=] {
        // The address is needed before the request is made, because QCFirmInfoJson builds on the
        // region address in the state and has no fallback to a base address.
        if (state().f_region_qcloud_url.isEmpty() && GetRegion(QCRestFuncType_GetFirmInfo) != 0) return;
        QVariantMap params = withQueue({}, queueID, postType);
        params.insert(QStringLiteral("scanner_type"),
                      GetScannerTypeString(QCScannerType(scannerType)).value_or(QString()));
        params.insert(QStringLiteral("LANGUAGE"), language);
        params.insert(QStringLiteral("CURRENTVERSION"), currentVersion);
        params.insert(QStringLiteral("firm_category"), qlonglong(firmCategory));
        QCPerformOnMainThreadAsync([params] {
            makeRequest<QCFirmInfoJson>(params, QCHttpMethodType_GET, QCRestFuncType_GetFirmInfo)
                ->connectToQCloud();
        });
    });
    return 0;
}

unsigned getFirmInfo(int64_t scannerType, const QString& currentVersion, const QString& language,
                     int64_t firmCategory) {
    return getFirmInfoWithID(0, scannerType, currentVersion, language, firmCategory, 0);
}

// ---- nonce

unsigned HandleNonceFunc(QCHttpMethodType method, QCRestFuncType type, const QVariantMap& params) {
    // Takes everything from params, including queue id and post type, so a caller has to put both
    // in; getNonceWithID does so through withQueue.
    return makeRequest<QCNonceJson>(params, method, type)->connectToQCloud();
}

unsigned getNonceWithID(int64_t queueID, bool fromQuickMenu, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    QVariantMap params = withQueue({}, queueID, postType);
    params.insert(QStringLiteral("QC_ZerevErer"), fromQuickMenu);
    return HandleNonceFunc(QCHttpMethodType_GET, QCRestFuncType_GetNonce, params);
}

unsigned getNonce(bool fromQuickMenu) {
    return getNonceWithID(0, fromQuickMenu, 0);
}

// ---- status

unsigned getStatusWithID(int64_t queueID, int64_t postType) {
    // Starts without looking at the access token, unlike getNonceWithID, so it does not return 2
    // of its own accord.
    return makeRequest<QCStatusJson>(withQueue({}, queueID, postType), QCHttpMethodType_GET,
                                     QCRestFuncType_GetStatus)
        ->connectToQCloud();
}

unsigned getStatus() {
    return getStatusWithID(0, 0);
}

// ---- account

namespace {

// Started at once: needs the access token.
unsigned startAccount(int64_t queueID, int64_t postType, QCRestFuncType type, QCHttpMethodType method,
                      QVariantMap params) {
    // params is a private copy, so adding the queue id and post type does not touch the caller's
    // map. makeRequest reads the two back out again.
    params.insert(QC_Serial_ID, qlonglong(queueID));
    params.insert(QC_POST_TYPE, qlonglong(postType));
    return makeRequest<QCAccountJson>(params, method, type)->connectToQCloud();
}

// Guards the calls that authenticate as the client rather than as a user. Both id and secret have
// to be filled; callers return 3 otherwise.
bool hasCredentials() {
    const QCModuleState s = state();
    return !s.f_client_id.isEmpty() && !s.f_client_secret.isEmpty();
}

// Queued: the client credentials, then the region look-up when the region is not known yet.
void queueAccount(int64_t queueID, int64_t postType, QCRestFuncType type, QCRestFuncType lookupType,
                  QCHttpMethodType method, QVariantMap params) {
    params.insert(QC_Serial_ID, qlonglong(queueID));
    params.insert(QC_POST_TYPE, qlonglong(postType));
    // By the time this runs the entry point has returned 0, so nothing here can reach the caller
    // through a return value. lookupType is the type named if the region look-up fails, and it may
    // differ from type.
    QCPerformAsync([=] {
        if (state().f_region_qcloud_url.isEmpty() && GetRegion(lookupType) != 0) return;
        QCPerformOnMainThreadAsync(
            [=] { makeRequest<QCAccountJson>(params, method, type)->connectToQCloud(); });
    });
}

// Adds the number that accountChangeForm writes as "mode". All these changes are PUTs to the same
// account address, so the mode is what tells them apart: 1 requests a code by mail, 2 changes the
// name, 5 changes the password.
QVariantMap withMode(QVariantMap params, int mode) {
    params.insert(QStringLiteral("ACCOUNT_CHANGEMODE"), mode);
    return params;
}

} // namespace

unsigned getAccountWithID(int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    return startAccount(queueID, postType, QCRestFuncType_GetAccount, QCHttpMethodType_GET, {});
}
unsigned getAccount() {
    return getAccountWithID(0, 0);
}

unsigned checkPasswordWithID(int64_t queueID, const QString& password, int64_t postType) {
    if (!signedIn()) return 2;
    if (password.isEmpty()) return 1;
    // Uses the change form without a mode, so the body is the password field alone.
    return startAccount(queueID, postType, 18, QCHttpMethodType_POST, {{"ACCOUNT_PASSWORD", password}});
}
unsigned checkPassword(const QString& password) {
    return checkPasswordWithID(0, password, 0);
}

unsigned registerAccountWithID(int64_t queueID, const QString& userName, const QString& password,
                               const QString& timeZone, int64_t postType) {
    if (!hasCredentials()) return 3;
    // The stored locale is checked together with the arguments because the form takes it from the
    // state unescaped. User name and password need no such check, since they are escaped there.
    if (userName.isEmpty() || password.isEmpty() || timeZone.isEmpty() || !isPlainFieldValue(timeZone) ||
        !isPlainFieldValue(state().f_locale))
        return 1;
    queueAccount(
        queueID, postType, 19, 19, QCHttpMethodType_POST,
        {{"ACCOUNT_USERNAME", userName}, {"ACCOUNT_PASSWORD", password}, {"ACCOUNT_TIMEZONE", timeZone}});
    return 0;
}
unsigned registerAccount(const QString& userName, const QString& password, const QString& timeZone) {
    return registerAccountWithID(0, userName, password, timeZone, 0);
}

unsigned checkAccountCodeWithID(int64_t queueID, const QString& userName, const QString& code,
                                int64_t postType) {
    if (!hasCredentials()) return 3;
    // The code is checked for plainness because call 20 writes it into the form as it stands; the
    // user name is escaped and need not be.
    if (userName.isEmpty() || code.isEmpty() || !isPlainFieldValue(code)) return 1;
    queueAccount(queueID, postType, 20, 20, QCHttpMethodType_POST,
                 {{"ACCOUNT_USERNAME", userName}, {"CODE", code}});
    return 0;
}
unsigned checkAccountCode(const QString& userName, const QString& code) {
    return checkAccountCodeWithID(0, userName, code, 0);
}

unsigned getAccountCodeByMailWithID(int64_t queueID, const QString& userName, int64_t postType) {
    if (!signedIn()) return 2;
    if (userName.isEmpty()) return 1;
    // Mail class 0 goes with the code for a new name; getTempPasswordByMailWithID sends 1 instead
    // and needs no user name.
    return startAccount(queueID, postType, 21, QCHttpMethodType_PUT,
                        withMode({{"ACCOUNT_USERNAME", userName}, {"ACCOUNT_MAILCLASS", 0}}, 1));
}
unsigned getAccountCodeByMail(const QString& userName) {
    return getAccountCodeByMailWithID(0, userName, 0);
}

unsigned updateAccountNameWithID(int64_t queueID, const QString& userName, const QString& code,
                                 int64_t postType) {
    if (!signedIn()) return 2;
    // Being non-empty is enough here: both values are escaped by accountChangeForm, so no
    // plainness test is needed as in checkAccountCodeWithID.
    if (userName.isEmpty() || code.isEmpty()) return 1;
    return startAccount(queueID, postType, 22, QCHttpMethodType_PUT,
                        withMode({{"ACCOUNT_USERNAME", userName}, {"CODE", code}}, 2));
}
unsigned updateAccountName(const QString& userName, const QString& code) {
    return updateAccountNameWithID(0, userName, code, 0);
}

unsigned getTempPasswordByMailWithID(int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    return startAccount(queueID, postType, 23, QCHttpMethodType_PUT, withMode({{"ACCOUNT_MAILCLASS", 1}}, 3));
}
unsigned getTempPasswordByMail() {
    return getTempPasswordByMailWithID(0, 0);
}

unsigned updateTempPasswordWithID(int64_t queueID, const QString& password, const QString& code,
                                  int64_t postType) {
    if (!signedIn()) return 2;
    if (password.isEmpty() || code.isEmpty()) return 1;
    // Same fields as updatePasswordWithID; mode 4 against mode 5 is the difference in the body,
    // besides the type.
    return startAccount(queueID, postType, 24, QCHttpMethodType_PUT,
                        withMode({{"ACCOUNT_PASSWORD", password}, {"CODE", code}}, 4));
}
unsigned updateTempPassword(const QString& password, const QString& code) {
    return updateTempPasswordWithID(0, password, code, 0);
}

unsigned updatePasswordWithID(int64_t queueID, const QString& password, const QString& code,
                              int64_t postType) {
    if (!signedIn()) return 2;
    if (password.isEmpty() || code.isEmpty()) return 1;
    return startAccount(queueID, postType, 25, QCHttpMethodType_PUT,
                        withMode({{"ACCOUNT_PASSWORD", password}, {"CODE", code}}, 5));
}
unsigned updatePassword(const QString& password, const QString& code) {
    return updatePasswordWithID(0, password, code, 0);
}

unsigned getPasswordByMailWithoutTokenWithID(int64_t queueID, const QString& userName, int64_t postType) {
    if (!hasCredentials()) return 3;
    if (userName.isEmpty()) return 1;
    // Sent with the user name alone. The provisional password fields are left out of the form
    // because their keys are missing.
    queueAccount(queueID, postType, 26, 26, QCHttpMethodType_PUT, {{"ACCOUNT_USERNAME", userName}});
    return 0;
}
unsigned getPasswordByMailWithoutToken(const QString& userName) {
    return getPasswordByMailWithoutTokenWithID(0, userName, 0);
}

unsigned updatePasswordWithoutTokenWithID(int64_t queueID, const QString& userName,
                                          const QString& provisional, const QString& password,
                                          int64_t postType) {
    if (!hasCredentials()) return 3;
    // All three are required. An empty provisional password would still be sent by setPostContent,
    // which tests for the key and not the value.
    if (userName.isEmpty() || provisional.isEmpty() || password.isEmpty()) return 1;
    queueAccount(queueID, postType, 27, 27, QCHttpMethodType_PUT,
                 {{"ACCOUNT_USERNAME", userName},
                  {"ACCOUNT_PROVISIONALPASSWORD", provisional},
                  {"ACCOUNT_PASSWORD", password}});
    return 0;
}
unsigned updatePasswordWithoutToken(const QString& userName, const QString& provisional,
                                    const QString& password) {
    return updatePasswordWithoutTokenWithID(0, userName, provisional, password, 0);
}

unsigned deleteAccountWithID(int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    return startAccount(queueID, postType, 28, QCHttpMethodType_DELETE, {});
}
unsigned deleteAccount() {
    return deleteAccountWithID(0, 0);
}

unsigned updateAccountSettingsWithID(int64_t queueID, bool settingRaven, int64_t postType) {
    if (!signedIn()) return 2;
    return startAccount(queueID, postType, 51, QCHttpMethodType_PUT,
                        withMode({{"setting_raven", settingRaven}}, 6));
}
unsigned updateAccountSettings(bool settingRaven) {
    return updateAccountSettingsWithID(0, settingRaven, 0);
}

unsigned updateAccountUseWithID(int64_t queueID, bool use, const QString& timeZone, int64_t postType) {
    if (!signedIn()) return 2;
    // Switching the account on needs a time zone, switching it off does not: use true with ""
    // returns 1, while use false with "" passes this first test and sends no timezone_id.
    if ((use && timeZone.isEmpty()) || !isPlainFieldValue(timeZone)) return 1;
    QVariantMap params{{"ACCOUNT_USE", use}};
    if (!timeZone.isEmpty()) params.insert("ACCOUNT_TIMEZONE", timeZone);
    return startAccount(queueID, postType, 82, QCHttpMethodType_PUT, withMode(params, 7));
}
unsigned updateAccountUse(bool use, const QString& timeZone) {
    return updateAccountUseWithID(0, use, timeZone, 0);
}

unsigned updateAccountInfoWithID(int64_t queueID, const QString& nickName, int64_t colorID, bool improvement,
                                 int64_t postType) {
    if (!signedIn()) return 2;
    QVariantMap params{{"ACCOUNT_COLORID", qlonglong(colorID)}, {"ACCOUNT_ISIMPROVEMENT", improvement}};
    // An empty nickname is left out rather than sent, so this call cannot be used to clear one.
    // Colour and improvement flag are part of every request.
    if (!nickName.isEmpty()) params.insert("ACCOUNT_NICKNAME", nickName);
    return startAccount(queueID, postType, 83, QCHttpMethodType_PUT, withMode(params, 8));
}
unsigned updateAccountInfo(const QString& nickName, int64_t colorID, bool improvement) {
    return updateAccountInfoWithID(0, nickName, colorID, improvement, 0);
}

unsigned updateAccountInfoWithID_New(int64_t queueID, const QString& nickName, int64_t colorID,
                                     const QString& accountName, bool improvement, int64_t postType) {
    if (!signedIn()) return 2;
    // Same type, method and mode as updateAccountInfoWithID, with the account name as an extra
    // optional field. With an empty account name the two send the same form.
    QVariantMap params{{"ACCOUNT_COLORID", qlonglong(colorID)}, {"ACCOUNT_ISIMPROVEMENT", improvement}};
    if (!nickName.isEmpty()) params.insert("ACCOUNT_NICKNAME", nickName);
    if (!accountName.isEmpty()) params.insert("ACCOUNT_ACCOUNTNAME", accountName);
    return startAccount(queueID, postType, 83, QCHttpMethodType_PUT, withMode(params, 8));
}

unsigned updateAccountInfoForPDFWithID(int64_t queueID, const QString& mapProvider,
                                       const QString& calendarProvider, int64_t postType) {
    if (!signedIn()) return 2;
    if (!isPlainFieldValue(mapProvider) || !isPlainFieldValue(calendarProvider)) return 1;
    // Shares type 83 and mode 8 with the other account-information calls but sends the providers
    // alone. Both may be empty, which leaves mode=8 as the whole form.
    QVariantMap params;
    if (!mapProvider.isEmpty()) params.insert("pdf_clickable_map_provider", mapProvider);
    if (!calendarProvider.isEmpty()) params.insert("pdf_clickable_calendar_provider", calendarProvider);
    return startAccount(queueID, postType, 83, QCHttpMethodType_PUT, withMode(params, 8));
}

unsigned getLinkProviderOptionsWithID(int64_t queueID, const QString& language, int64_t postType) {
    if (!signedIn()) return 2;
    // An empty language is not replaced here but in initURL, which turns it into "en".
    if (!isPlainFieldValue(language)) return 1;
    return startAccount(queueID, postType, QCRestFuncType_GetLinkProviderOptions, QCHttpMethodType_GET,
                        {{"LANGUAGE", language}});
}

unsigned postAccountLessWithID(int64_t queueID, const QString& macAddress, const QString& userID,
                               const QString& locale, int64_t postType) {
    if (!hasCredentials()) return 3;
    if (macAddress.isEmpty() || userID.isEmpty() || locale.isEmpty()) return 1;
    // A failed region look-up is announced with type 19, not 96, so an observer waiting for 96
    // will not see that notice under its own number.
    queueAccount(queueID, postType, 96, 19, QCHttpMethodType_POST,
                 {{"pc_mac_address", macAddress}, {"pc_user_id", userID}, {"locale", locale}});
    return 0;
}
unsigned postAccountLess(const QString& macAddress, const QString& userID, const QString& locale) {
    return postAccountLessWithID(0, macAddress, userID, locale, 0);
}

unsigned postSocialLoginWithID(int64_t queueID, const QString& authorizationCode, int64_t postType) {
    if (!hasCredentials()) return 3;
    if (authorizationCode.isEmpty() || !isPlainFieldValue(authorizationCode)) return 1;
    // As in postAccountLessWithID, the look-up is reported under type 19. The code has been
    // checked for plainness because the form takes it unescaped.
    queueAccount(queueID, postType, 97, 19, QCHttpMethodType_POST,
                 {{"ACCOUNT_AUTHORIZATION_CODE", authorizationCode}});
    return 0;
}
unsigned postSocialLogin(const QString& authorizationCode) {
    return postSocialLoginWithID(0, authorizationCode, 0);
}

// ---- status, notification information, use policy

unsigned getNotifyInfo() {
    if (state().f_accessToken.isEmpty()) return 2;
    // The constructor fetches the notification service's address itself, so no region look-up is
    // started here. This entry point has no variant with a queue id and uses 0 for both queue and
    // post type.
    auto request = std::make_shared<QCNotifyInfoJson>(withQueue({}, 0, 0));
    request->httpMethodType = QCHttpMethodType_GET;
    request->funcType = 71;
    return request->connectToQCloud();
}

unsigned HandleUsePolicyFunc(QCHttpMethodType method, QCRestFuncType type, const QVariantMap& params) {
    return makeRequest<QCUsePolicyJson>(params, method, type)->connectToQCloud();
}

unsigned getAcceptableUsePolicyWithID(int64_t queueID, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    return HandleUsePolicyFunc(QCHttpMethodType_GET, 58, withQueue({}, queueID, postType));
}
unsigned getAcceptableUsePolicy() {
    return getAcceptableUsePolicyWithID(0, 0);
}

unsigned putAcceptableUsePolicyWithID(int64_t queueID, const QVariantMap& policy, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    QVariantMap params = withQueue({}, queueID, postType);
    // An empty policy is left out, and setPostContent then sends the PUT without a body instead of
    // an empty object.
    if (!policy.isEmpty()) params.insert(QStringLiteral("usepolicy"), policy);
    return HandleUsePolicyFunc(QCHttpMethodType_PUT, 59, params);
}
unsigned putAcceptableUsePolicy(const QVariantMap& policy) {
    return putAcceptableUsePolicyWithID(0, policy, 0);
}

// ---- devices, scan settings, scan configuration, camera settings

namespace qc {

void QCDeviceJson::initURL() {
    // The API version differs by call: posting a device (13) uses v10, the others under the base
    // address v5. Device authorization (124) leaves that base and goes to the region's
    // authorization address.
    switch (funcType) {
    case 12:
        _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("device"));
        break;
    case 13:
        _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v10/")), QStringLiteral("device"));
        break;
    case 14:
        _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("device/available"));
        break;
    case 15:
        // The serial number is a path segment here but a query value in call 16, so
        // deleteDeviceWithID refuses '/' and '?' while deleteDeviceByQueryParamWithID leaves these
        // to isPlainFieldValue.
        _strURL = joinPath(joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("device")),
                           dictParams.value(QStringLiteral("serial_no")).toString());
        break;
    case 16:
        _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")),
                           QStringLiteral("device?serial=") +
                               dictParams.value(QStringLiteral("serial_no")).toString());
        break;
    case 124:
        _strURL = joinPath(state().f_region_authorization_url, QStringLiteral("api/DeviceAuth"));
        break;
    default:
        break;
    }
}

void QCDeviceJson::setPostContent(QCURLRequest& request) {
    switch (funcType) {
    case 13: {
        QVariantMap body;
        // Copies the listed keys as they are and skips missing ones. A new device field has to be
        // added to this list as well as to the entry point's map, or it stays out of the body.
        for (const char* key : {"scanner_type", "serial_no", "scanner_name", "call_timing", "firm_category",
                                "scanner_mac", "model_color"})
            if (dictParams.contains(QLatin1String(key)))
                body.insert(QLatin1String(key), dictParams.value(QLatin1String(key)));
        request.setJsonBody(body, false);
        break;
    }
    case 14:
        request.setFormBody(QStringLiteral("mac_address_list=%1")
                                .arg(dictParams.value(QStringLiteral("MacAddressList")).toString())
                                .toUtf8());
        break;
    case 124:
        request.setFormBody(QStringLiteral("serial_no=%1")
                                .arg(dictParams.value(QStringLiteral("serial_no")).toString())
                                .toUtf8());
        break;
    default:
        break;
    }
    // Deleting by query parameter authenticates as the client, which is why its entry point does
    // not ask for an access token; the other device calls use the user's token.
    request.setHeader("Authorization",
                      (funcType == 16 ? basicAuthorization() : bearerAuthorization()).toUtf8());
}

void QCScanSettingJson::initURL() {
    // Joins up to two parts. Mode 1 with profile "7" gives scansetting?mode=longpush&prof_id=7;
    // mode 0 with an empty profile gives scansetting?prof_id=, since the key's presence counts.
    // The mode part belongs to reading (32) alone.
    QString query;
    if (funcType == 32 && dictParams.value(QStringLiteral("SCANMODE")).toLongLong() == 1)
        query = QStringLiteral("mode=longpush");
    if (dictParams.contains(QStringLiteral("prof_id")))
        query += (query.isEmpty() ? QString() : QStringLiteral("&")) + QStringLiteral("prof_id=") +
                 dictParams.value(QStringLiteral("prof_id")).toString();
    _strURL =
        joinPath(joinPath(_strURL, QStringLiteral("api/v5/")),
                 QStringLiteral("scansetting") + (query.isEmpty() ? QString() : QStringLiteral("?") + query));
}

void QCScanSettingJson::setPostContent(QCURLRequest& request) {
    request.setHeader("Authorization", bearerAuthorization().toUtf8());
    // The setting is converted before it is sent, and an empty object takes its place if
    // convertScanSetting yields nothing. Reading a setting sends no body.
    if (funcType == 33)
        request.setJsonBody(convertScanSetting(dictParams.value(QStringLiteral("scan_setting")).toMap())
                                .value_or(QVariantMap()),
                            false);
}

void QCScanConfigJson::initURL() {
    _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("scanconfig"));
}

void QCScanConfigJson::setPostContent(QCURLRequest& request) {
    request.setHeader("Authorization", bearerAuthorization().toUtf8());
    // Sent as the caller gave it, without the conversion that scan settings go through.
    request.setJsonBody(dictParams.value(QStringLiteral("scan_config")), false);
}

void QCCameraSettingsJson::initURL() {
    _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("camerasettings"));
}

void QCCameraSettingsJson::setPostContent(QCURLRequest& request) {
    request.setHeader("Authorization", bearerAuthorization().toUtf8());
    // Writing converts the settings by the rules for call 50. The whole parameter map is the
    // settings map, not a nested entry as in QCScanSettingJson.
    if (funcType == 50) request.setJsonBody(getStringEntriesDictionaryForFuncType(dictParams, 50), false);
}

} // namespace qc

namespace {

// Sends the request `make` gives once the region's address is known (asked first when it is not):
// a request that cannot be sent ends in its error notice.
void sendOnceTheRegionIsKnown(int64_t queueID, int64_t postType, QCHttpMethodType method, QCRestFuncType type,
                              std::function<std::shared_ptr<QCBaseJson>()> make) {
    // Everything is captured by value, including make, because the caller's frame is gone by then.
    // The request object is made on the main thread, after the region is known.
    QCPerformAsync([=] {
        if (state().f_region_qcloud_url.isEmpty() && GetRegion(type) != 0) return;
        QCPerformOnMainThreadAsync([=] {
            // The entry point has already returned 0, so a start that fails can be told to the app
            // by notification alone. The queue id in the notice lets it find the matching call.
            if (startRequest(make(), queueID, postType, method, type) != 0)
                SendNotification(QCloudDidReceiveErrorNotification,
                                 {{QC_RestFunc_Type, qlonglong(type)},
                                  {QC_Serial_ID, qlonglong(queueID)},
                                  {cloud_error_code, qulonglong(QCErrorUndefined)},
                                  {QC_POST_TYPE, qlonglong(postType)},
                                  {cloud_error_message, QStringLiteral("Undefined error")}},
                                 nullptr);
        });
    });
}

// Despite the name it serves scan settings, scan configuration and camera settings too; T decides
// the address and the body. Queue id and post type go in as arguments, so they need not be in
// params.
template <class T>
unsigned sendDevice(int64_t queueID, int64_t postType, QCHttpMethodType method, QCRestFuncType type,
                    const QVariantMap& params) {
    return startRequest(std::make_shared<T>(params), queueID, postType, method, type);
}

} // namespace

unsigned getDeviceListWithID(int64_t queueID, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    return sendDevice<QCDeviceJson>(queueID, postType, QCHttpMethodType_GET, 12, {});
}
unsigned getDeviceList() {
    return getDeviceListWithID(0, 0);
}

unsigned updateDeviceWithIDModelColor(int64_t queueID, const QString& serial, int64_t scannerType,
                                      const QString& name, const QString& mac, int64_t firmCategory,
                                      const QString& modelColor, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    // The upper limit of 12 keeps the cast to QCScannerType to the numbers getFirmInfoWithID
    // accepts as well. The values travel as JSON, so they are not tested for plainness.
    if (serial.isEmpty() || scannerType < 1 || scannerType > 12 || name.isEmpty()) return 1;
    QVariantMap params{{"scanner_type", GetScannerTypeString(QCScannerType(scannerType)).value_or(QString())},
                       {"serial_no", serial},
                       {"scanner_name", name},
                       {"call_timing", "0"},
                       {"firm_category", qlonglong(firmCategory)}};
    if (!mac.isEmpty()) params.insert("scanner_mac", mac);
    // Null and empty differ: a null colour leaves the key out, an empty one is sent as "". The MAC
    // address above is left out in both cases.
    if (!modelColor.isNull()) params.insert("model_color", modelColor);
    return sendDevice<QCDeviceJson>(queueID, postType, QCHttpMethodType_POST, 13, params);
}

unsigned updateDeviceWithID(int64_t queueID, const QString& serial, int64_t scannerType, const QString& name,
                            const QString& mac, int64_t firmCategory, int64_t postType) {
    // The null QString for the colour keeps model_color out of the body; passing "" instead would
    // send an empty colour.
    return updateDeviceWithIDModelColor(queueID, serial, scannerType, name, mac, firmCategory, QString(),
                                        postType);
}
unsigned updateDevice(const QString& serial, int64_t scannerType, const QString& name, const QString& mac,
                      int64_t firmCategory) {
    return updateDeviceWithID(0, serial, scannerType, name, mac, firmCategory, 0);
}

unsigned putDeviceWithID(int64_t queueID, const QString& macAddressList, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    // The list goes into the form unescaped, so it must be plain. It is handed on as one string
    // and not split or checked entry by entry.
    if (macAddressList.isEmpty() || !isPlainFieldValue(macAddressList)) return 1;
    return sendDevice<QCDeviceJson>(queueID, postType, QCHttpMethodType_PUT, 14,
                                    {{"MacAddressList", macAddressList}});
}
unsigned putDevice(const QString& macAddressList) {
    return putDeviceWithID(0, macAddressList, 0);
}

unsigned deleteDeviceWithID(int64_t queueID, const QString& serial, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    // A slash or question mark would end the path segment early and make the DELETE address
    // something other than this device, so both are refused on top of the plainness test.
    if (serial.isEmpty() || serial.contains(QLatin1Char('/')) || !isPlainFieldValue(serial) ||
        serial.contains(QLatin1Char('?')))
        return 1;
    return sendDevice<QCDeviceJson>(queueID, postType, QCHttpMethodType_DELETE, 15, {{"serial_no", serial}});
}
unsigned deleteDevice(const QString& serial) {
    return deleteDeviceWithID(0, serial, 0);
}

unsigned deleteDeviceByQueryParamWithID(int64_t queueID, const QString& serial, int64_t postType) {
    // No access token is asked for, as this call uses basic authorization.
    if (serial.isEmpty() || !isPlainFieldValue(serial)) return 1;
    return sendDevice<QCDeviceJson>(queueID, postType, QCHttpMethodType_DELETE, 16, {{"serial_no", serial}});
}

unsigned postDeviceAuthWithID(int64_t queueID, const QString& serial, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    // The address is built on the authorization address, and no look-up is started from here, so
    // an unknown one is reported as 4. GetRegion, or another call that runs it, must have
    // succeeded before.
    if (state().f_region_authorization_url.isEmpty()) return 4;
    if (serial.isEmpty() || !isPlainFieldValue(serial)) return 1;
    return sendDevice<QCDeviceJson>(queueID, postType, QCHttpMethodType_POST, 124, {{"serial_no", serial}});
}

unsigned getScanSettingWithID(int64_t queueID, uint64_t scanMode, const QString& profileID,
                              int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    // The profile id may be empty but not null. scanMode is unsigned, so this one comparison
    // limits it to 0 and 1.
    if (scanMode > 1 || profileID.isNull() || !isPlainFieldValue(profileID)) return 1;
    return sendDevice<QCScanSettingJson>(queueID, postType, QCHttpMethodType_GET, 32,
                                         {{"SCANMODE", qulonglong(scanMode)}, {"prof_id", profileID}});
}
unsigned getScanSetting(uint64_t scanMode, const QString& profileID) {
    return getScanSettingWithID(0, scanMode, profileID, 0);
}

unsigned postScanSettingWithID(int64_t queueID, const QVariantMap& scanSetting, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    if (scanSetting.isEmpty()) return 1;
    QVariantMap params{{"scan_setting", scanSetting}};
    // The profile id is needed twice: it stays in the setting for the body and is copied to the
    // top level for the query. Only the query form needs the plainness check, since it is not
    // escaped there.
    if (scanSetting.contains("prof_id")) {
        if (!isPlainFieldValue(scanSetting.value("prof_id").toString())) return 1;
        params.insert("prof_id", scanSetting.value("prof_id"));
    }
    return sendDevice<QCScanSettingJson>(queueID, postType, QCHttpMethodType_POST, 33, params);
}
unsigned postScanSetting(const QVariantMap& scanSetting) {
    return postScanSettingWithID(0, scanSetting, 0);
}

unsigned postScanConfigWithID(int64_t queueID, const QVariantMap& config, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    if (config.isEmpty()) return 1;
    // Nested under its own key so that setPostContent can pick the configuration out without other
    // entries.
    return sendDevice<QCScanConfigJson>(queueID, postType, QCHttpMethodType_POST, 78,
                                        {{"scan_config", config}});
}
unsigned postScanConfig(const QVariantMap& config) {
    return postScanConfigWithID(0, config, 0);
}

unsigned HandleSettingsFunc(QCHttpMethodType method, QCRestFuncType type, const QVariantMap& params) {
    // Takes queue id and post type from the map. updateCameraSettings passes the settings alone,
    // so both are 0 there unless the settings hold those keys.
    return sendDevice<QCCameraSettingsJson>(params.value(QC_Serial_ID).toLongLong(),
                                            params.value(QC_POST_TYPE).toLongLong(), method, type, params);
}

unsigned getCameraSettingsWithID(int64_t queueID, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    return HandleSettingsFunc(QCHttpMethodType_GET, 49, withQueue({}, queueID, postType));
}
unsigned getCameraSettings() {
    return getCameraSettingsWithID(0, 0);
}

unsigned updateCameraSettings(const std::optional<QVariantMap>& settings) {
    if (state().f_accessToken.isEmpty()) return 2;
    // An absent map is refused, while an empty one goes through and is converted and sent.
    if (!settings) return 1;
    return HandleSettingsFunc(QCHttpMethodType_PUT, 50, *settings);
}

// ---- version check and document addresses

namespace qc {

void QCVersionCheckJson::initURL() {
    // Built on the region's address from the state, with no fallback, so getVersionCheckWithID
    // sends it through sendOnceTheRegionIsKnown.
    _strURL = joinPath(joinPath(state().f_region_qcloud_url, QStringLiteral("api/v5/")),
                       QStringLiteral("versioncheck?version=") +
                           dictParams.value(QStringLiteral("version")).toString());
}

void QCVersionCheckJson::setPostContent(QCURLRequest& request) {
    request.setHeader("Authorization", basicAuthorization().toUtf8());
}

void QCLicenseDocumentURLJson::initURL() {
    const QString locale = dictParams.value(QStringLiteral("locale")).toString();
    const QString urlType = dictParams.value(QStringLiteral("urltype")).toString();
    const QString appVersion = dictParams.value(QStringLiteral("appversion")).toString();
    QString path = QStringLiteral("licensedocumenturl");
    // The path has three shapes. With a locale it is licensedocumenturl/<locale>?os=…&urltype=…,
    // with a type alone licensedocumenturl?urltype=…, and with a version alone
    // licensedocumenturl?appversion=…. The operating system is written in the first shape only,
    // and the separator before the version depends on what came earlier.
    if (!locale.isEmpty()) {
        path += QLatin1Char('/') + locale + QStringLiteral("?os=") +
                dictParams.value(QStringLiteral("os")).toString() + QStringLiteral("&urltype=") + urlType;
        if (!appVersion.isEmpty()) path += QStringLiteral("&appversion=") + appVersion;
    } else if (!urlType.isEmpty()) {
        path += QStringLiteral("?urltype=") + urlType;
        if (!appVersion.isEmpty()) path += QStringLiteral("&appversion=") + appVersion;
    } else if (!appVersion.isEmpty()) {
        path += QStringLiteral("?appversion=") + appVersion;
    }
    _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v7/")), path);
}

void QCLicenseDocumentURLJson::setPostContent(QCURLRequest& request) {
    // Documents can be asked for before signing in, so the header follows the stored token: bearer
    // if there is one, basic otherwise.
    const bool signedIn = !state().f_accessToken.isEmpty();
    request.setHeader("Authorization", (signedIn ? bearerAuthorization() : basicAuthorization()).toUtf8());
}

} // namespace qc

unsigned getVersionCheckWithID(int64_t queueID, const QString& version, int64_t postType) {
    const QCModuleState s = state();
    if (s.f_client_id.isEmpty() || s.f_client_secret.isEmpty()) return 3;
    if (version.isEmpty()) return 1;
    if (!isPlainFieldValue(version)) return 1;
    // The version is captured by value and the request is made later, once the region is known. A
    // result of 0 means queued.
    sendOnceTheRegionIsKnown(queueID, postType, QCHttpMethodType_GET, 57, [version] {
        return std::make_shared<QCVersionCheckJson>(QVariantMap{{"version", version}});
    });
    return 0;
}
unsigned getVersionCheck(const QString& version) {
    return getVersionCheckWithID(0, version, 0);
}

unsigned getLicenseDocumentURLWithID(int64_t queueID, const QString& locale, const QString& os,
                                     uint64_t urlType, const QString& appVersion, int64_t postType) {
    // Refused before the cast to QCUrlType; the highest number accepted is 10.
    if (urlType > 10) return 1;
    if (!isPlainFieldValue(appVersion) || !isPlainFieldValue(os) || !isPlainFieldValue(locale) ||
        locale.contains(QLatin1Char('/')) || locale.contains(QLatin1Char('?')))
        return 1;
    QVariantMap params{{"urltype", GetUrlTypeString(QCUrlType(urlType))}};
    if (!appVersion.isEmpty()) params.insert("appversion", appVersion);
    // Locale and operating system are required and sent only without an access token. With a token
    // they are checked for plainness but left out, which gives the address without a locale
    // segment.
    if (state().f_accessToken.isEmpty()) {
        if (locale.isEmpty() || os.isEmpty()) return 1;
        QString sent = locale;
        // Cuts the locale at "_POSIX", so "en_US_POSIX" is sent as "en_US"; a locale without it
        // stays whole. The cut is made on a copy, as the argument is const.
        const qsizetype posix = sent.indexOf(QLatin1String("_POSIX"));
        if (posix >= 0) sent.truncate(posix);
        params.insert("locale", sent);
        params.insert("os", os);
    }
    return startRequest(std::make_shared<QCLicenseDocumentURLJson>(params), queueID, postType,
                        QCHttpMethodType_GET, 81);
}
unsigned getLicenseDocumentURL(const QString& locale, const QString& os, uint64_t urlType,
                               const QString& appVersion) {
    return getLicenseDocumentURLWithID(0, locale, os, urlType, appVersion, 0);
}

// ---- country information and the region look-ups of a locale

namespace qc {

void QCCountryInfoJson::initURL() {
    const QString locale = dictParams.value(QStringLiteral("locale")).toString();
    // Call 137 uses f_region_url, which getRegionWithID stores just before, and adds its own
    // leading slash. Country information (48) uses the region address that has to be looked up
    // beforehand.
    if (funcType == 137)
        _strURL = state().f_region_url + QStringLiteral("/api/region/") + locale;
    else
        _strURL = joinPath(joinPath(state().f_region_qcloud_url, QStringLiteral("api/v5/")),
                           QStringLiteral("countryinfo/") + locale);
}

void QCCountryInfoJson::setPostContent(QCURLRequest& request) {
    request.setHeader("Authorization", basicAuthorization().toUtf8());
}

} // namespace qc

namespace {

// For values that become a path segment: plain, and without the characters that would start a new
// segment or a query. getImageWithID and getThumbImageWithID use it for image ids as well.
bool plainLocale(const QString& locale) {
    return isPlainFieldValue(locale) && !locale.contains(QLatin1Char('/')) &&
           !locale.contains(QLatin1Char('?'));
}

// Works on its own copy: "en_US_POSIX" becomes "en_US", and "ja_JP" comes back unchanged.
QString withoutPosix(QString locale) {
    const qsizetype posix = locale.indexOf(QLatin1String("_POSIX"));
    if (posix >= 0) locale.truncate(posix);
    return locale;
}

} // namespace

unsigned getCountryInfoWithID(int64_t queueID, const QString& locale, int64_t postType) {
    const QCModuleState s = state();
    if (s.f_client_id.isEmpty() || s.f_client_secret.isEmpty()) return 3;
    // The locale ends the path, so an empty one would ask for no country. It is sent as given,
    // without cutting a "_POSIX" ending.
    if (locale.isEmpty() || !plainLocale(locale)) return 1;
    sendOnceTheRegionIsKnown(queueID, postType, QCHttpMethodType_GET, 48, [locale] {
        return std::make_shared<QCCountryInfoJson>(QVariantMap{{"locale", locale}});
    });
    return 0;
}
unsigned getCountryInfo(const QString& locale) {
    return getCountryInfoWithID(0, locale, 0);
}

namespace {

// Waits for the service and answers 1 for a valid region and 0 for anything else, the reverse of
// the entry points where 0 means accepted. Refused arguments also give 0, without sending and
// without touching errorInfo.
unsigned checkRegionValid(int64_t queueID, const QString& locale, const QString& domain, int64_t postType,
                          QVariantMap* errorInfo) {
    // Either domain will do, because initURL prefers the configured main domain and falls back on
    // the parameter.
    if (locale.isEmpty() || (state().f_QC_Main_Domain.isEmpty() && domain.isEmpty())) return 0;
    if (!plainLocale(locale)) return 0;
    QVariantMap params{{"ACCOUNT_LOCALE", withoutPosix(locale)}};
    if (!domain.isEmpty()) params.insert(QStringLiteral("domain"), domain);
    auto request = std::make_shared<QCAccountJson>(params);
    request->httpMethodType = QCHttpMethodType_GET;
    request->funcType = 90;
    request->serialID = queueID;
    request->postType = postType;
    QVariantMap error;
    request->connectToQcloudSynchorize(&error);
    // Copied out on success too, so the caller's map then holds what the request left in it,
    // possibly nothing.
    if (errorInfo) *errorInfo = error;
    return error.value(cloud_error_code).toULongLong() == 0 ? 1 : 0;
}

} // namespace

#if defined(QC_CLASSIC_BUILD)
unsigned CheckRegionValidWithID(int64_t queueID, const QString& locale, const QString& domain,
                                int64_t postType) {
    // This build's signature has no error map, so the caller learns the verdict alone.
    return checkRegionValid(queueID, locale, domain, postType, nullptr);
}
#else
unsigned CheckRegionValidWithID(int64_t queueID, const QString& locale, const QString& domain,
                                int64_t postType, QVariantMap* errorInfo) {
    // Same check as in the classic build, with the error map passed through; it may be null.
    return checkRegionValid(queueID, locale, domain, postType, errorInfo);
}
#endif

namespace {

// As regionErrorCode, but able to keep a code it does not recognise. 0x10503 becomes 0x20002 when
// keepOwn is false and stays 0x10503 when it is true; 0x10400 gives QCErrorLocale in both cases.
uint64_t regionReadingCode(uint64_t code, bool keepOwn) {
    const QString hex = QString::number(code, 16);
    if (hex.size() <= 2) return 0x20002;
    if (hex.right(3).toInt() == 400) return QCErrorLocale;
    return keepOwn ? code : 0x20002;
}

QString regionMessage(uint64_t code) {
    return code == QCErrorLocale ? QStringLiteral("locale error") : QStringLiteral("get region error");
}

} // namespace

unsigned getRegionAuthorizeURLWithID(int64_t queueID, QCRestFuncType lookupType, const QString& domain,
                                     const QString& locale, int64_t postType) {
    // Posts with type 1, so at once, and without the queue id; only the success notice carries
    // that. The 1 it returns lets each failing branch report and leave in one statement.
    auto fail = [lookupType](uint64_t code, const QString& message) {
        SendNotification(QCloudDidReceiveErrorNotification,
                         {{QC_RestFunc_Type, qlonglong(lookupType)},
                          {cloud_error_code, qulonglong(code)},
                          {QC_POST_TYPE, 1},
                          {cloud_error_message, message}},
                         nullptr);
        return 1u;
    };
    if (locale.isEmpty()) return fail(1, QStringLiteral("locale is nil"));
    // The address is built on this domain as it stands, so it must begin with a scheme. This
    // refusal returns 1 without a notice, unlike the tests around it.
    if (!domain.startsWith(QLatin1String("http://")) && !domain.startsWith(QLatin1String("https://")))
        return 1;
    if (!plainLocale(locale)) return fail(1, QStringLiteral("param error"));
    auto request = std::make_shared<QCAccountJson>(QVariantMap{{"domain", domain}, {"local", locale}});
    request->httpMethodType = QCHttpMethodType_GET;
    request->funcType = 98;
    // Waits for the answer on the calling thread, unlike the entry points that queue their work.
    const QCSyncAnswer answer = request->connectToQcloudSynchorizeForJson();
    if (const uint64_t code = answer.errorCode(); code != 0) {
        const uint64_t mapped = regionReadingCode(code, false);
        return fail(mapped, regionMessage(mapped));
    }
    if (!answer.json) return fail(0x20002, QStringLiteral("get region error"));
    const QVariantMap reply = answer.json->toMap();
    // Also refreshes the shared region addresses, which later calls then use. A field missing from
    // the reply keeps its old value, and the test below accepts such older values.
    updateState([&](QCModuleState& s) {
        if (reply.contains("api_url")) s.f_region_qcloud_url = reply.value("api_url").toString();
        if (reply.contains("auth_url")) s.f_region_authorization_url = reply.value("auth_url").toString();
        if (reply.contains("notify_url")) s.f_region_notify_url = reply.value("notify_url").toString();
    });
    const QCModuleState s = state();
    if (s.f_region_qcloud_url.isEmpty() || s.f_region_authorization_url.isEmpty())
        return fail(0x20002, QStringLiteral("get region error"));
    // The login address must be in this reply. If it is not, the call returns 1, but the region
    // addresses stored above remain.
    if (!reply.contains("social_login_url")) {
        QCLog(__func__, QStringLiteral("GetRegion notify url failed"));
        return 1;
    }
    updateState(
        [&](QCModuleState& st) { st.f_social_login_url = reply.value("social_login_url").toString(); });
    // The result reaches the app by this notification; the return value says only that it was
    // obtained. It goes out under lookupType, the number the caller chose, not under 98.
    SendNotification(QCloudDidSuccessfullReceiveDataNotification,
                     {{"social_login_url", reply.value("social_login_url")},
                      {QC_RestFunc_Type, qlonglong(lookupType)},
                      {QC_Serial_ID, qlonglong(queueID)},
                      {QC_POST_TYPE, qlonglong(postType)}},
                     nullptr);
    return 0;
}
unsigned getRegionAuthorizeURL(QCRestFuncType lookupType, const QString& domain, const QString& locale) {
    return getRegionAuthorizeURLWithID(0, lookupType, domain, locale, 0);
}

unsigned getRegionWithID(int64_t queueID, const QString& locale, const QString& regionURL, int64_t postType) {
    // Stored before the locale is checked, because initURL for call 137 reads it from the state.
    // It is therefore replaced even when the call returns 1.
    updateState([&](QCModuleState& s) { s.f_region_url = regionURL; });
    if (locale.isEmpty() || !plainLocale(locale)) return 1;
    // These notices carry the queue id but no post type, so SendNotification reads 0 and posts
    // them when idle.
    auto fail = [queueID](uint64_t code, const QString& message) {
        SendNotification(QCloudDidReceiveErrorNotification,
                         {{QC_RestFunc_Type, 137},
                          {cloud_error_code, qulonglong(code)},
                          {QC_Serial_ID, qlonglong(queueID)},
                          {cloud_error_message, message}},
                         nullptr);
    };
    // Set up by hand: the locale goes into dictParams after construction, beside the queue entries
    // from withQueue. That has to happen before the connect call, which needs it for the address.
    auto request = std::make_shared<QCCountryInfoJson>(withQueue({}, queueID, postType));
    request->dictParams.insert(QStringLiteral("locale"), locale);
    request->httpMethodType = QCHttpMethodType_GET;
    request->funcType = 137;
    request->serialID = queueID;
    request->postType = postType;
    const QCSyncAnswer answer = request->connectToQcloudSynchorizeForJson();
    const uint64_t code = answer.errorCode();
    // 0x10404 is the code for a 404 reply. It is not treated as an error: the address that was
    // asked becomes the service address for this locale and is announced as api_url, as if the
    // service had named it.
    if (code == 0x10404) {
        updateState([&](QCModuleState& s) { s.f_region_locale_qcloud_url = regionURL; });
        // With no address to fall back on there is nothing to announce, so a notice goes out and 6
        // is returned.
        if (regionURL.isEmpty()) {
            fail(0x20002, QStringLiteral("get region error"));
            return 6;
        }
        SendNotification(QCloudDidSuccessfullReceiveDataNotification,
                         {{"api_url", regionURL},
                          {QC_RestFunc_Type, 137},
                          {QC_Serial_ID, qlonglong(queueID)},
                          {QC_POST_TYPE, qlonglong(postType)}},
                         nullptr);
        return 0;
    }
    if (code != 0) {
        // Keeps the service's own code where it can, so 0x30002, a timeout, is passed on as such,
        // though with the general region message.
        const uint64_t mapped = regionReadingCode(code, true);
        fail(mapped, regionMessage(mapped));
        // Returns 0 although a failure was announced; from here on the notification carries the
        // outcome, not the return value.
        return 0;
    }
    if (!answer.json) {
        fail(0x20002, QStringLiteral("get region error"));
        return 0;
    }
    QVariantMap reply = answer.json->toMap();
    const QString api = reply.value("api_url").toString();
    // Written before the test, so a reply without an api_url clears the address stored earlier.
    // Image-processing requests build on this value.
    updateState([&](QCModuleState& s) { s.f_region_locale_qcloud_url = api; });
    if (api.isEmpty()) {
        fail(0x20002, QStringLiteral("get region error"));
        return 0;
    }
    // The whole reply is passed on to observers, with the request's identity added or replaced.
    reply.insert(QC_RestFunc_Type, 137);
    reply.insert(QC_Serial_ID, qlonglong(queueID));
    reply.insert(QC_POST_TYPE, qlonglong(postType));
    SendNotification(QCloudDidSuccessfullReceiveDataNotification, reply, nullptr);
    return 0;
}
unsigned getRegion(const QString& locale, const QString& regionURL) {
    return getRegionWithID(0, locale, regionURL, 0);
}

// ---- images and uploads

namespace qc {

namespace {

// Shared by both multipart bodies and named in their Content-Type header; header and body must use
// the same text or the parts cannot be told apart.
const QByteArray kBoundary = "-------------------------acebdf13572468";

// Gives what follows the last slash: "/scans/a.jpeg" becomes "a.jpeg", and a name without a slash
// comes back whole. It keeps local folders out of the upload.
QString fileNameOf(const QString& path) {
    return path.section(QLatin1Char('/'), -1);
}

// A file that cannot be opened and one with no content both give an empty array, and callers treat
// the two alike.
QByteArray readWhole(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Document and image calls extend the base address, while the image-processing calls (131, 134,
// 135) start from the address that getRegionWithID stored for the locale.
void QCImageJson::initURL() {
    const QString image = dictParams.value(QStringLiteral("IMAGEID")).toString();
    const QString document = dictParams.value(QStringLiteral("DOCUMENTID")).toString();
    auto onBase = [this](const char* version, const QString& resource) {
        _strURL = joinPath(joinPath(_strURL, QLatin1String(version)), resource);
    };
    switch (funcType) {
    case 30:
        // The same id is sent under one of two names, depending on whether the caller said that it
        // identifies a PDF unit.
        onBase("api/v5/", (dictParams.value(QStringLiteral("ISPDFUNITID")).toBool()
                               ? QStringLiteral("image?pdf_unit_id=")
                               : QStringLiteral("image?document_id=")) +
                              document);
        break;
    case 31:
        onBase("api/v5/", QStringLiteral("image/") + image);
        break;
    case 126:
        onBase("api/v5/", QStringLiteral("thumbnailimage/") + image);
        break;
    case 47:
        onBase("api/v5/", QStringLiteral("image"));
        break;
    case 95:
        onBase("api/v12/", QStringLiteral("cloudimage"));
        break;
    case 131:
        _strURL = joinPath(state().f_region_locale_qcloud_url,
                           QStringLiteral("/api/image/%1?image_type=0").arg(image));
        break;
    case 134:
        _strURL = joinPath(state().f_region_locale_qcloud_url,
                           QStringLiteral("/api/image?document_id=") + document);
        break;
    case 135:
        _strURL = joinPath(state().f_region_locale_qcloud_url, QStringLiteral("/api/image"));
        break;
    default:
        break;
    }
}

namespace {

// A page for the image-processing service: its facts as text parts, then the image; false when the
// image cannot be read (the request then goes out bare).
bool setProcessingPageBody(const QVariantMap& params, QCURLRequest& request) {
    const QString path = params.value(QStringLiteral("IMAGEPATH")).toString();
    const QByteArray image = readWhole(path);
    // An empty image stops the upload here, before any part of the body is written.
    if (image.isEmpty()) {
        QCLog("setPostContent", QStringLiteral("object \"fileData\" is empty."));
        return false;
    }
    QByteArray head;
    // Appends one text field to head: boundary, name, blank line, value. The order of the calls
    // below is the order of the fields in the body.
    auto part = [&](const char* name, const QString& value) {
        head += "--" + kBoundary + "\r\nContent-Disposition: form-data;name=\"" + name + "\"\r\n\r\n" +
                value.toUtf8() + "\r\n";
    };
    // Reads a value as an unsigned number and writes it as text, so a value that is not a number
    // is sent as 0.
    auto number = [&](const char* key) {
        return QString::number(params.value(QLatin1String(key)).toULongLong());
    };
    if (params.contains(QStringLiteral("document_id")))
        part("document_id", params.value(QStringLiteral("document_id")).toString());
    if (params.contains(QStringLiteral("request_order"))) part("request_order", number("request_order"));
    if (params.contains(QStringLiteral("face")))
        part("face",
             GetImageFaceStringValue(QCImageFaceType(params.value(QStringLiteral("face")).toULongLong()))
                 .value_or(QString()));
    if (params.contains(QStringLiteral("resolution"))) part("resolution", number("resolution"));
    if (params.contains(QStringLiteral("Rotation"))) part("rotation", number("Rotation"));
    // Judged by the file's ending alone, in any case: "page.TIFF" is sent as image/tiff,
    // "page.jpeg" as image/jpeg. The content is not examined.
    const bool tiff = path.section(QLatin1Char('.'), -1).toLower().contains(QLatin1String("tiff"));
    head += "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data;name=\"image\";filename=\"" +
            fileNameOf(path).toUtf8() + "\"\r\n" +
            (tiff ? "Content-Type:image/tiff" : "Content-Type:image/jpeg") + "\r\n\r\n";
    const QByteArray tail = "\r\n--" + kBoundary + "--\r\n";
    // The image's bytes go in unchanged between two text pieces, so the whole upload is held in
    // memory.
    request.body = head + image + tail;
    // Logs the text parts and names the file where the image would be, so the log does not fill
    // with binary data.
    SDKLog("setPostContent", QStringLiteral("QCRestFuncType = %1, Json data from App = %2")
                                 .arg(::getFuncName(135), QString::fromUtf8(head) +
                                                              QStringLiteral("<@INCLUDE *%1*@>").arg(path) +
                                                              QString::fromUtf8(tail)));
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + kBoundary);
    request.setHeader("Content-Length", QByteArray::number(request.body.size()));
    request.setHeader("MIME-version", "1.0");
    return true;
}

} // namespace

void QCImageJson::setPostContent(QCURLRequest& request) {
    // On success this has written the body and the multipart headers, and the processing service's
    // own headers follow below. On failure the method ends before those are added.
    if (funcType == 135 && !setProcessingPageBody(dictParams, request)) return;
    if (funcType == 131 || funcType == 134 || funcType == 135) {
        imageProcessingHeaders(dictParams, request);
        return;
    }
    if (funcType == 126) {
        // Thumbnails are fetched with the client's authorization, so getThumbImageWithID does not
        // ask for an access token.
        request.setHeader("Authorization", basicAuthorization().toUtf8());
        return;
    }
    if (funcType == 47 || funcType == 95) {
        const QString path = dictParams.value(QStringLiteral("IMAGEPATH")).toString();
        const QByteArray image = readWhole(path);
        if (image.isEmpty()) {
            QCLog(__func__, QStringLiteral("object \"fileData\" is empty."));
            return;
        }
        QVariantMap json;
        // The parameters travel as one JSON part before the image. A page (47) copies batch_id and
        // the other listed keys and turns face, document type and sides into the service's texts;
        // a cloud image (95) sends its folder and external service.
        if (funcType == 47) {
            for (const char* key : {"batch_id", "count", "request_order", "carrier_sheet", "hybrid_crop"})
                if (dictParams.contains(QLatin1String(key)))
                    json.insert(QLatin1String(key), dictParams.value(QLatin1String(key)));
            if (dictParams.contains(QStringLiteral("face")))
                json.insert(QStringLiteral("face"),
                            GetImageFaceStringValue(
                                QCImageFaceType(dictParams.value(QStringLiteral("face")).toULongLong()))
                                .value_or(QString()));
            if (dictParams.contains(QStringLiteral("document_type")))
                json.insert(QStringLiteral("document_type"),
                            GetDocumentTypeStringValue(
                                QCDocType(dictParams.value(QStringLiteral("document_type")).toULongLong()))
                                .value_or(QString()));
            if (dictParams.contains(QStringLiteral("both_sides")))
                json.insert(QStringLiteral("both_sides"),
                            QCBooleanString(dictParams.value(QStringLiteral("both_sides"))));
        } else {
            for (const char* key : {"folder_id", "external_service"})
                if (dictParams.contains(QLatin1String(key)))
                    json.insert(QLatin1String(key), dictParams.value(QLatin1String(key)));
        }
        const QByteArray parameters = QJsonDocument::fromVariant(json).toJson(QJsonDocument::Compact);
        const QByteArray head = "--" + kBoundary + "\nContent-Disposition: form-data;name=\"parameter\"\n" +
                                "Content-Type:application/json\n\n" + parameters + "\n--" + kBoundary +
                                "\nContent-Disposition: form-data;name=\"image\";filename=\"" +
                                fileNameOf(path).toUtf8() + "\"\nContent-Type:image/jpeg\n\n";
        const QByteArray tail = "\n--" + kBoundary + "--\n";
        request.body = head + image + tail;
        SDKLog(__func__, QStringLiteral("QCRestFuncType = %1, Json data from App = %2")
                             .arg(::getFuncName(funcType), QString::fromUtf8(head) +
                                                               QStringLiteral("<@INCLUDE *%1*@>").arg(path) +
                                                               QString::fromUtf8(tail)));
        request.setHeader("Content-Type", "multipart/form-data; boundary=" + kBoundary);
        // Counts the finished body with both frames, not the image alone, so it has to be set
        // after the body.
        request.setHeader("Content-Length", QByteArray::number(request.body.size()));
        request.setHeader("MIME-version", "1.0");
    }
    if (funcType == 31 && dictParams.value(QStringLiteral("QC_ZerevErer")).toBool())
        request.setHeader("Request-From", "ActionPickerClassic");
    // Reached by the list, the image download and the two uploads; the other image calls have
    // returned with their own authorization.
    request.setHeader("Authorization", bearerAuthorization().toUtf8());
}

} // namespace qc

namespace {

// Compares the text after the last dot in lower case: with "jpeg" allowed, "page.JPEG" passes and
// "page.jpg" does not. A dot in a folder name does not mislead it, since "/a.b/page" yields
// "b/page".
bool extensionIs(const QString& path, std::initializer_list<const char*> allowed) {
    if (!path.contains(QLatin1Char('.'))) return false;
    const QString extension = path.section(QLatin1Char('.'), -1).toLower();
    for (const char* a : allowed)
        if (extension == QLatin1String(a)) return true;
    return false;
}

} // namespace

unsigned getImageListWithID(int64_t queueID, const QString& documentID, bool isPdfUnitID, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    // The id becomes a query value without escaping, hence the plainness test; a slash gets no
    // test of its own, as this is not a path segment.
    if (documentID.isEmpty() || !isPlainFieldValue(documentID)) return 1;
    return startRequest(
        std::make_shared<QCImageJson>(QVariantMap{{"DOCUMENTID", documentID}, {"ISPDFUNITID", isPdfUnitID}}),
        queueID, postType, QCHttpMethodType_GET, 30);
}
unsigned getImageList(const QString& documentID, bool isPdfUnitID) {
    return getImageListWithID(0, documentID, isPdfUnitID, 0);
}

QByteArray getImageWithID(int64_t queueID, const QString& imageID, bool fromQuickMenu, QVariantMap* error,
                          int64_t postType) {
    if (state().f_accessToken.isEmpty()) {
        // Waits for the image and returns its bytes. error may be null; when given, it tells a
        // missing token (code 2) from a refused image id, which returns empty bytes and leaves
        // error untouched.
        if (error)
            *error = {{cloud_error_code, 2},
                      {cloud_error_message, QStringLiteral("access token is invalid")}};
        return {};
    }
    // The id is a path segment, so the locale test applies to it as well: plain, with no slash or
    // question mark.
    if (imageID.isEmpty() || !plainLocale(imageID)) return {};
    auto request =
        std::make_shared<QCImageJson>(QVariantMap{{"IMAGEID", imageID}, {"QC_ZerevErer", fromQuickMenu}});
    request->httpMethodType = QCHttpMethodType_GET;
    request->funcType = 31;
    request->serialID = queueID;
    request->postType = postType;
    return request->connectToQcloudSynchorize(error);
}
QByteArray getImage(const QString& imageID, bool fromQuickMenu, QVariantMap* error) {
    return getImageWithID(0, imageID, fromQuickMenu, error, 0);
}

QByteArray getThumbImageWithID(int64_t queueID, const QString& imageID, QVariantMap* error,
                               int64_t postType) {
    // A refused id gives empty bytes and does not write to error, so callers have to look at the
    // bytes too.
    if (imageID.isEmpty() || !plainLocale(imageID)) return {};
    auto request = std::make_shared<QCImageJson>(QVariantMap{{"IMAGEID", imageID}});
    request->httpMethodType = QCHttpMethodType_GET;
    request->funcType = 126;
    request->serialID = queueID;
    request->postType = postType;
    return request->connectToQcloudSynchorize(error);
}
QByteArray getThumbImage(const QString& imageID, QVariantMap* error) {
    return getThumbImageWithID(0, imageID, error, 0);
}

unsigned postImageWithID(int64_t queueID, const QString& batchID, uint64_t requestOrder, uint64_t face,
                         uint64_t documentType, const QString& imagePath, bool bothSides, bool multiFeed,
                         const QString& mode, bool paperJam, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    // Accepts 0 or exactly one of the listed values; a combination such as 3 is refused. Zero
    // means no type was given, and the key is then left out.
    static const uint64_t kTypes[] = {0, 1, 2, 4, 8, 16};
    // The page must be an existing file ending in "jpeg", as the body declares image/jpeg. The
    // file is read later, when the body is built, so it has to stay in place after this returns.
    if (batchID.isEmpty() || face > 1 ||
        std::find(std::begin(kTypes), std::end(kTypes), documentType) == std::end(kTypes) ||
        imagePath.isNull() || !extensionIs(imagePath, {"jpeg"}) || !QFileInfo(imagePath).isFile())
        return 1;
    QVariantMap params{{"batch_id", batchID},
                       {"request_order", qulonglong(requestOrder)},
                       {"face", qulonglong(face)},
                       {"IMAGEPATH", imagePath},
                       {"both_sides", bothSides},
                       {"multi_feed", multiFeed},
                       {"count", 1},
                       {"carrier_sheet", 2},
                       {"hybrid_crop", 2}};
    if (documentType != 0) params.insert("document_type", qulonglong(documentType));
    if (!mode.isEmpty()) params.insert("mode", mode);
    if (paperJam) params.insert("paper_jam", true);
    return startRequest(std::make_shared<QCImageJson>(params), queueID, postType, QCHttpMethodType_POST, 47);
}
unsigned postImage(const QString& batchID, uint64_t requestOrder, uint64_t face, uint64_t documentType,
                   const QString& imagePath, bool bothSides, bool multiFeed, const QString& mode,
                   bool paperJam) {
    return postImageWithID(0, batchID, requestOrder, face, documentType, imagePath, bothSides, multiFeed,
                           mode, paperJam, 0);
}

unsigned postCloudImageWithID(int64_t queueID, const QString& folderID, const QString& externalService,
                              const QString& imagePath, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    // Only the file's existence is checked, not its ending. Folder and external service are
    // optional and left out when empty.
    if (!QFileInfo(imagePath).isFile()) return 1;
    QVariantMap params{{"IMAGEPATH", imagePath}};
    if (!folderID.isEmpty()) params.insert("folder_id", folderID);
    if (!externalService.isEmpty()) params.insert("external_service", externalService);
    return startRequest(std::make_shared<QCImageJson>(params), queueID, postType, QCHttpMethodType_POST, 95);
}

unsigned getListofImagesWithID(int64_t queueID, const QString& documentID, const QString& mobileID,
                               int64_t mode, const QString& token, int64_t postType) {
    // No token in the module state is needed: the caller brings its own, which processingParams
    // puts into the map with the mobile id and the mode. An empty token is not refused here.
    if (documentID.isEmpty() || mobileID.isEmpty() || !isPlainFieldValue(documentID) ||
        !isPlainFieldValue(mobileID))
        return 1;
    return startRequest(
        std::make_shared<QCImageJson>(processingParams({{"DOCUMENTID", documentID}}, mobileID, mode, token)),
        queueID, postType, QCHttpMethodType_GET, 134);
}
unsigned getListofImages(const QString& documentID, const QString& mobileID, int64_t mode,
                         const QString& token) {
    return getListofImagesWithID(0, documentID, mobileID, mode, token, 0);
}

void getImageForImageProcWithID(int64_t queueID, const QString& imageID, const QString& savePath,
                                const QString& mobileID, int64_t mode, const QString& token,
                                QVariantMap* error, int64_t postType) {
    // There is no return value, and a refused call returns without writing to error, so an
    // untouched map does not prove that an image was saved.
    if (imageID.isEmpty() || savePath.isEmpty() || mobileID.isEmpty()) return;
    if (!plainPathValue(imageID) || !isPlainFieldValue(mobileID)) return;
    auto request =
        std::make_shared<QCImageJson>(processingParams({{"IMAGEID", imageID}}, mobileID, mode, token));
    request->httpMethodType = QCHttpMethodType_GET;
    request->funcType = 131;
    request->serialID = queueID;
    request->postType = postType;
    // The path goes to the connect call, not into the parameters, so it does not become part of
    // the request.
    request->connectToQcloudSynchorizeForGetImage(error, savePath);
}
void getImageForImageProc(const QString& imageID, const QString& savePath, const QString& mobileID,
                          int64_t mode, const QString& token, QVariantMap* error) {
    getImageForImageProcWithID(0, imageID, savePath, mobileID, mode, token, error, 0);
}

unsigned postImageForImageProcWithID(int64_t queueID, const QString& documentID, uint64_t requestOrder,
                                     uint64_t face, const QString& imagePath, uint64_t rotation,
                                     uint64_t resolution, const QString& mobileID, int64_t mode,
                                     const QString& token, int64_t postType) {
    // TIFF is accepted here as well as JPEG, and setProcessingPageBody labels the part to match.
    // The document id is not tested for plainness, because it travels as a body field and not in
    // the address.
    if (documentID.isEmpty() || imagePath.isNull() || face > 1 || mobileID.isEmpty() ||
        !isPlainFieldValue(mobileID) || !extensionIs(imagePath, {"jpeg", "tiff"}) ||
        !QFileInfo(imagePath).isFile())
        return 1;
    return startRequest(
        std::make_shared<QCImageJson>(processingParams({{"document_id", documentID},
                                                        {"request_order", qulonglong(requestOrder)},
                                                        {"face", qulonglong(face)},
                                                        {"IMAGEPATH", imagePath},
                                                        {"Rotation", qulonglong(rotation)},
                                                        {"resolution", qulonglong(resolution)}},
                                                       mobileID, mode, token)),
        queueID, postType, QCHttpMethodType_POST, 135);
}
unsigned postImageForImageProc(const QString& documentID, uint64_t requestOrder, uint64_t face,
                               const QString& imagePath, uint64_t rotation, uint64_t resolution,
                               const QString& mobileID, int64_t mode, const QString& token) {
    return postImageForImageProcWithID(0, documentID, requestOrder, face, imagePath, rotation, resolution,
                                       mobileID, mode, token, 0);
}
