#include "QCResources.h"

#include "qv/cloud/QCConvert.h"

namespace qc {

namespace {

const QString kDomain = QStringLiteral("domain");
const QString kLocale = QStringLiteral("locale");

QVariantMap queueParams(int64_t queueID, int64_t postType) {
    return {{QC_Serial_ID, qlonglong(queueID)}, {QC_POST_TYPE, qlonglong(postType)}};
}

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
    if (withQueueID) info.insert(QC_Serial_ID, qlonglong(queueID));
    if (!message.isNull()) info.insert(cloud_error_message, message);
    SendNotification(QCloudDidReceiveErrorNotification, info, nullptr);
}

// An error dictionary with the request's identity and, when given, the trigger code in place of its own.
QVariantMap failureInfo(QVariantMap info, QCRestFuncType type, int64_t queueID, int64_t postType,
                        int64_t triggerCode) {
    info.insert(QC_RestFunc_Type, qlonglong(type));
    info.insert(QC_Serial_ID, qlonglong(queueID));
    info.insert(QC_POST_TYPE, qlonglong(postType));
    if (triggerCode >= 0) info.insert(cloud_error_code, qlonglong(triggerCode));
    return info;
}

} // namespace

// ---- account and region look-ups
void QCAccountJson::initURL() {
    const QCModuleState s = state();
    switch (funcType) {
    case QCRestFuncType_SetServerDomain:
        _strURL = joinPath(dictParams.value(kDomain).toString(),
                           QStringLiteral("api/region/%1?notify_url=true&mode=%2")
                               .arg(dictParams.value(kLocale).toString())
                               .arg(dictParams.value(QStringLiteral("mode")).toLongLong()));
        break;
    case QCRestFuncType_GetRegion:
        _strURL = joinPath(s.f_QC_Main_Domain.isEmpty() ? _strURL : s.f_QC_Main_Domain,
                           QStringLiteral("api/region/%1?notify_url=true").arg(s.f_locale));
        break;
    case QCRestFuncType_GetAccount:
        _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v9/")), QStringLiteral("account"));
        break;
    default:
        break;
    }
}

void QCAccountJson::setPostContent(QCURLRequest& request) {
    switch (funcType) {
    case QCRestFuncType_SetServerDomain:
    case QCRestFuncType_GetRegion:
        break;
    case QCRestFuncType_GetAccount:
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
        break;
    default:
        break;
    }
}

// ---- tokens
void QCAccessTokenJson::initURL() {
    const QCModuleState s = state();
    if (funcType == QCRestFuncType_PostNotificationHub) {
        _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("notificationhub"));
        return;
    }
    _strURL = joinPath(s.f_region_authorization_url.isEmpty() ? _strURL : s.f_region_authorization_url,
                       QStringLiteral("api/oauth2/token"));
}

void QCAccessTokenJson::setPostContent(QCURLRequest& request) {
    if (funcType == QCRestFuncType_PostNotificationHub) {
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
        return;
    }
    QString form;
    if (funcType == QCRestFuncType_RequestAccessToken) {
        form = QStringLiteral("grant_type=password&username=%1&password=%2")
                   .arg(stringByAddingPercentForURL(dictParams.value(QStringLiteral("userName")).toString()),
                        stringByAddingPercentForURL(dictParams.value(QStringLiteral("password")).toString()));
        if (dictParams.contains(QStringLiteral("mobileUUID")))
            form +=
                QStringLiteral("&mobile_uuid=") + dictParams.value(QStringLiteral("mobileUUID")).toString();
        if (dictParams.contains(QStringLiteral("otp")))
            form += QStringLiteral("&otp=") + dictParams.value(QStringLiteral("otp")).toString();
        form += QStringLiteral("&is_unlimited=true");
    } else {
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
    if (dictParams.value(QStringLiteral("QC_ZerevErer")).toBool())
        request.setHeader("Request-From", "ActionPickerClassic");
}

} // namespace qc

using namespace qc;

// ---- entry points: tokens

unsigned requestAccessTokenWithID(int64_t queueID, const QString& userName, const QString& password,
                                  const QString& mobileUUID, const QString& otp, int64_t postType) {
    const QCModuleState s = state();
    if (s.f_client_id.isEmpty() || s.f_client_secret.isEmpty()) return 3;
    if (userName.isEmpty() || password.isEmpty()) return 1;
    if (!isPlainFieldValue(mobileUUID) || !isPlainFieldValue(otp)) return 1;
    QCPerformAsync([=] {
        if (state().f_region_authorization_url.isEmpty() && GetRegion(QCRestFuncType_RequestAccessToken) != 0)
            return;
        QVariantMap params = queueParams(queueID, postType);
        params.insert(QStringLiteral("userName"), userName);
        params.insert(QStringLiteral("password"), password);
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
    if (s.f_refresh_token.isEmpty()) return 2;
    if (s.f_client_id.isEmpty() || s.f_client_secret.isEmpty()) return 3;
    QCPerformAsync([=] {
        if (state().f_region_authorization_url.isEmpty() &&
            GetRegion(QCRestFuncType_RefreshingAccessToken) != 0)
            return;
        const QVariantMap params = queueParams(queueID, postType);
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
    if (s.f_region_authorization_url.isEmpty() && GetRegion(type) != 0) {
        postFailure(type, queueID, postType, 1, QString());
        return 3;
    }
    auto request = makeRequest<QCAccessTokenJson>(queueParams(queueID, postType), QCHttpMethodType_POST,
                                                  QCRestFuncType_RefreshingAccessToken);
    QVariantMap error;
    const QByteArray body = request->connectToQcloudSynchorize(&error);
    if (error.value(cloud_error_code).toULongLong() != 0) {
        SendNotification(QCloudDidReceiveErrorNotification,
                         failureInfo(error, type, queueID, postType, triggerCode), nullptr);
        return 3;
    }
    const std::optional<QVariant> parsed = parseReplyJson(body, true);
    if (!parsed || parsed->isNull()) {
        QVariantMap info{{cloud_error_code, qulonglong(QCErrorJson)},
                         {cloud_error_message, QStringLiteral("json error")}};
        SendNotification(QCloudDidReceiveErrorNotification,
                         failureInfo(info, type, queueID, postType, triggerCode), nullptr);
        return 3;
    }
    const QVariantMap reply = parsed->toMap();
    updateState([&](QCModuleState& st) {
        if (reply.contains(QStringLiteral("access_token")))
            st.f_accessToken = reply.value(QStringLiteral("access_token")).toString();
        if (reply.contains(QStringLiteral("refresh_token")))
            st.f_refresh_token = reply.value(QStringLiteral("refresh_token")).toString();
    });
    bool usesCloud = false;
    if (isUsingCloudSync(queueID, postType, type, triggerCode, &usesCloud) != 0) return 4;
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
    s = state();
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

unsigned isUsingCloudSync(int64_t queueID, int64_t postType, QCRestFuncType type, int64_t triggerCode,
                          bool* usesCloud) {
    if (usesCloud) *usesCloud = false;
    auto request = makeRequest<QCAccountJson>(queueParams(queueID, postType), QCHttpMethodType_GET,
                                              QCRestFuncType_GetAccount);
    QVariantMap error;
    const QByteArray body = request->connectToQcloudSynchorize(&error);
    if (error.value(cloud_error_code).toULongLong() != 0) {
        SendNotification(QCloudDidReceiveErrorNotification,
                         failureInfo(error, type, queueID, postType, triggerCode), nullptr);
        return 3;
    }
    const std::optional<QVariant> parsed = parseReplyJson(body, true);
    if (!parsed) {
        QVariantMap info{{cloud_error_code, qulonglong(QCErrorJson)},
                         {cloud_error_message, QStringLiteral("json error")}};
        SendNotification(QCloudDidReceiveErrorNotification,
                         failureInfo(info, type, queueID, postType, triggerCode), nullptr);
        return 4;
    }
    const QVariantMap reply = parsed->toMap();
    if (usesCloud && reply.contains(QStringLiteral("use_quvindracloud")))
        *usesCloud = reply.value(QStringLiteral("use_quvindracloud")).toBool();
    return 0;
}

unsigned postNotificationHub(QVariantMap* errorInfo) {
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
    if (error.value(cloud_error_code).toULongLong() != 0) {
        if (errorInfo) *errorInfo = failed;
        return 2;
    }
    return 0;
}

// ---- region

namespace {

uint64_t regionErrorCode(uint64_t code) {
    const QString hex = QString::number(code, 16);
    if (hex.size() <= 2) return 0x20002;
    return hex.right(3).toInt() == 400 ? uint64_t(QCErrorLocale) : uint64_t(0x20002);
}

} // namespace

unsigned GetRegion(QCRestFuncType lookupType) {
    auto fail = [lookupType](uint64_t code, const QString& message) {
        postFailure(lookupType, 0, 1, code, message, false);
        return 1u;
    };
    if (state().f_locale.isEmpty()) return fail(1, QStringLiteral("locale is nil"));
    auto request = std::make_shared<QCAccountJson>();
    request->httpMethodType = QCHttpMethodType_GET;
    request->funcType = QCRestFuncType_GetRegion;
    QVariantMap error;
    const QByteArray body = request->connectToQcloudSynchorize(&error);
    const uint64_t code = error.value(cloud_error_code).toULongLong();
    if (code != 0) {
        const uint64_t mapped = regionErrorCode(code);
        return fail(mapped, mapped == QCErrorLocale ? QStringLiteral("locale error")
                                                    : QStringLiteral("get region error"));
    }
    const std::optional<QVariant> parsed = parseReplyJson(body);
    if (!parsed) return fail(0x20002, QStringLiteral("get region error"));
    const QVariantMap reply = parsed->toMap();
    updateState([&](QCModuleState& s) {
        if (reply.contains(QStringLiteral("api_url")))
            s.f_region_qcloud_url = reply.value(QStringLiteral("api_url")).toString();
        if (reply.contains(QStringLiteral("auth_url")))
            s.f_region_authorization_url = reply.value(QStringLiteral("auth_url")).toString();
    });
    const QCModuleState s = state();
    if (s.f_region_qcloud_url.isEmpty() || s.f_region_authorization_url.isEmpty())
        return fail(0x20002, QStringLiteral("get region error"));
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
    if (language.isNull() || scannerType < 1 || scannerType > 12 || currentVersion.isEmpty()) return 1;
    if (!isPlainFieldValue(currentVersion) || !isPlainFieldValue(language)) return 1;
    QCPerformAsync([=] {
        if (state().f_region_qcloud_url.isEmpty() && GetRegion(QCRestFuncType_GetFirmInfo) != 0) return;
        QVariantMap params = queueParams(queueID, postType);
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
    return makeRequest<QCNonceJson>(params, method, type)->connectToQCloud();
}

unsigned getNonceWithID(int64_t queueID, bool fromQuickMenu, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    QVariantMap params = queueParams(queueID, postType);
    params.insert(QStringLiteral("QC_ZerevErer"), fromQuickMenu);
    return HandleNonceFunc(QCHttpMethodType_GET, QCRestFuncType_GetNonce, params);
}

unsigned getNonce(bool fromQuickMenu) {
    return getNonceWithID(0, fromQuickMenu, 0);
}

// ---- status

unsigned getStatusWithID(int64_t queueID, int64_t postType) {
    return makeRequest<QCStatusJson>(queueParams(queueID, postType), QCHttpMethodType_GET,
                                     QCRestFuncType_GetStatus)
        ->connectToQCloud();
}

unsigned getStatus() {
    return getStatusWithID(0, 0);
}
