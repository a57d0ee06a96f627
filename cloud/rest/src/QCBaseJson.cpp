#include "QCInternal.h"
#include "QCResources.h"

#include "QVDispatch/SerialQueue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

namespace qc {

namespace {

QNetworkAccessManager* mainManager() {
    static QPointer<QNetworkAccessManager> manager;
    QCoreApplication* app = QCoreApplication::instance();
    if (!manager && app) manager = new QNetworkAccessManager(app);
    return manager;
}

QByteArray methodName(QCHttpMethodType type) {
    switch (type) {
    case QCHttpMethodType_POST:
        return "POST";
    case QCHttpMethodType_PUT:
        return "PUT";
    case QCHttpMethodType_DELETE:
        return "DELETE";
    default:
        return "GET";
    }
}

// The certificate and host checks stay on; only the authorities trusted may grow.
QNetworkRequest toNetworkRequest(const QCURLRequest& request) {
    QNetworkRequest out(request.url);
    for (const auto& [name, value] : request.headers)
        out.setRawHeader(name, value);
    out.setSslConfiguration(QCTlsConfiguration());
    out.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return out;
}

QString headerText(const QCURLRequest& request) {
    QVariantMap headers;
    for (const auto& [name, value] : request.headers)
        headers.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return describeForLog(headers);
}

QString funcText(QCRestFuncType type) {
    return QStringLiteral(", QCRestFuncType = ") + getFuncName(type);
}

// One exchange in the calling thread, ended by the answer, a failure or the time-out.
struct SyncOutcome {
    int status = -1; // HTTP status, 0 time-out, -1 other failure
    bool failed = false;
    QByteArray body;
    QByteArray wwwAuthenticate;
    QString description;
};

SyncOutcome exchange(const QCURLRequest& request, QSaveFile* into) {
    SyncOutcome out;
    QNetworkAccessManager manager;
    QEventLoop loop;
    QNetworkReply* reply = manager.sendCustomRequest(toNetworkRequest(request), request.method, request.body);
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        const QByteArray chunk = reply->readAll();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (into && (status.toInt() == 200 || status.toInt() == 201))
            into->write(chunk);
        else
            out.body += chunk;
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(request.timeoutSeconds * 1000);
    if (!reply->isFinished()) loop.exec();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray rest = reply->readAll();
    if (into && (status.toInt() == 200 || status.toInt() == 201))
        into->write(rest);
    else
        out.body += rest;
    if (status.isValid() && !timedOut) {
        out.status = status.toInt();
        out.wwwAuthenticate = reply->rawHeader("Www-Authenticate");
    } else {
        out.failed = true;
        out.status = timedOut ? 0 : -1;
        out.description = timedOut ? QString() : reply->errorString();
    }
    delete reply;
    return out;
}

} // namespace

QCBaseJson::QCBaseJson(const QVariantMap& params) : dictParams(params) {
    const QCModuleState s = state();
    if (!s.f_region_qcloud_url.isEmpty())
        _strURL = s.f_region_qcloud_url;
    else if (!s.f_QC_Main_Domain.isEmpty())
        _strURL = s.f_QC_Main_Domain;
    else
        _strURL = s.f_region_locale_qcloud_url;
}

QCBaseJson::~QCBaseJson() = default;

QString QCBaseJson::getFuncName() const {
    return ::getFuncName(funcType);
}

std::optional<QCURLRequest> QCBaseJson::createURLRequest() {
    if (!isURLInitialized) {
        initURL();
        isURLInitialized = true;
    }
    const QUrl url = QUrl::fromEncoded(_strURL.toUtf8(), QUrl::StrictMode);
    if (_strURL.isEmpty() || !url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        QCLog(__func__, QStringLiteral("%1, url is nil").arg(QLatin1String(__func__)));
        return std::nullopt;
    }
    QCURLRequest request;
    request.url = url;
    request.timeoutSeconds = requestTimeoutSeconds();
    request.method = methodName(httpMethodType);
    setPostContent(request);
    SDKLog(__func__,
           QStringLiteral("%1 end, \nRequestTimeOut = %2, \nHttpMethod = %3, \nHttpHeaderFields = %4, "
                          "\nRequestURL = %5")
               .arg(QLatin1String(__func__))
               .arg(request.timeoutSeconds)
               .arg(QString::fromLatin1(request.method), headerText(request),
                    request.url.toString(QUrl::RemoveQuery)));
    return request;
}

unsigned QCBaseJson::connectToQCloud() {
    SDKLog(__func__, QStringLiteral("%1 BEGIN").arg(QLatin1String(__func__)) + funcText(funcType));
    if (_strURL.isEmpty() && funcType != QCRestFuncType_SetServerDomain) {
        QCLog(__func__, QStringLiteral("%1, _strURL is nil").arg(QLatin1String(__func__)));
        return 4;
    }
    const std::optional<QCURLRequest> request = createURLRequest();
    if (!request) {
        QCLog(__func__, QStringLiteral("%1, request is nil").arg(QLatin1String(__func__)));
        return 5;
    }
    if (!QCoreApplication::instance()) {
        QCLog(__func__, QStringLiteral("%1, connection is nil").arg(QLatin1String(__func__)));
        return 5;
    }
    auto self = shared_from_this();
    QCURLRequest copy = *request;
    if (qv::isMainThread())
        startOnMainThread(copy);
    else if (!qv::mainQueueAsync([self, copy] { self->startOnMainThread(copy); })) {
        QCLog(__func__, QStringLiteral("%1, connection is nil").arg(QLatin1String(__func__)));
        return 5;
    }
    SDKLog(__func__, QStringLiteral("%1 END").arg(QLatin1String(__func__)) + funcText(funcType));
    return 0;
}

void QCBaseJson::startOnMainThread(const QCURLRequest& request) {
    QNetworkAccessManager* manager = mainManager();
    if (!manager) return;
    dataReceived.clear();
    QNetworkReply* reply =
        manager->sendCustomRequest(toNetworkRequest(request), request.method, request.body);
    auto self = shared_from_this();
    auto timedOut = std::make_shared<bool>(false);
    auto responded = std::make_shared<bool>(false);
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    auto respond = [self, reply, responded, timedOut] {
        if (*responded || *timedOut) return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) return;
        *responded = true;
        self->didReceiveResponse(status.toInt(), reply->rawHeader("Www-Authenticate"));
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, respond);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [self, reply, respond, responded] {
        respond();
        if (*responded) self->didReceiveData(reply->readAll());
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [self](qint64 sent, qint64 total) { self->didSendBodyData(sent, total); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [self, reply, respond, responded, timedOut] {
        respond();
        reply->deleteLater();
        if (!*responded) {
            self->didFailWithError(*timedOut, *timedOut ? QString() : reply->errorString());
            return;
        }
        self->didReceiveData(reply->readAll());
        self->didFinishLoading();
    });
    timer->start(request.timeoutSeconds * 1000);
}

void QCBaseJson::didReceiveResponse(int status, const QByteArray& wwwAuthenticate) {
    responseStatusCode = status;
    const QString line = QStringLiteral("didReceiveResponse, statusCode: %1").arg(status);
    if (status == 200 || status == 201)
        SDKLog(__func__, line);
    else
        QCLog(__func__, line);
    dictResponseStatus = parseAuthenticateInfoFromHTTPResponse(wwwAuthenticate);
    dataReceived.clear();
}

void QCBaseJson::didReceiveData(const QByteArray& data) {
    dataReceived += data;
}

QVariantMap QCBaseJson::parseAuthenticateInfoFromHTTPResponse(const QByteArray& wwwAuthenticate) {
    if (wwwAuthenticate.isNull()) return {};
    QVariantMap out;
    for (const QString& rawPiece : QString::fromUtf8(wwwAuthenticate).split(QLatin1Char(','))) {
        const QStringList parts = rawPiece.trimmed().split(QLatin1Char('='));
        if (parts.size() < 2) continue;
        QString key = parts[0].trimmed();
        // The first piece carries the scheme before its first parameter.
        if (key.contains(QLatin1Char(' '))) key = key.section(QLatin1Char(' '), -1);
        QString value = parts[1];
        while (value.startsWith(QLatin1Char('"')))
            value.remove(0, 1);
        while (value.endsWith(QLatin1Char('"')))
            value.chop(1);
        if (key == QLatin1String("error") || key == QLatin1String("error_description"))
            out.insert(key, value);
    }
    return out;
}

void QCBaseJson::didSendBodyData(int64_t written, int64_t expected) {
    if (funcType != QCRestFuncType_PostImage && funcType != QCRestFuncType_PutSyncThumbnail) return;
    if (expected <= 0) return;
    imageUploadInfo.uUploadTotalSize = expected;
    imageUploadInfo.uUploadCompletedSize = written;
    imageUploadInfo.uUploadProgress = written * 100 / expected;
    if (!imageUploadProgressTimer) {
        imageUploadProgressTimer = std::make_unique<QTimer>();
        imageUploadProgressTimer->setInterval(1000);
        std::weak_ptr<QCBaseJson> weak = weak_from_this();
        QObject::connect(imageUploadProgressTimer.get(), &QTimer::timeout, [weak] {
            if (auto self = weak.lock()) self->sendImageUploadProgressNotification();
        });
        imageUploadProgressTimer->start();
    }
    if (written == expected && imageUploadProgressTimer) {
        stopImageUploadProgressTimer();
        sendImageUploadProgressNotification();
    }
}

void QCBaseJson::stopImageUploadProgressTimer() {
    imageUploadProgressTimer.reset();
}

void QCBaseJson::sendImageUploadProgressNotification() {
    const QVariantMap userInfo{
        {QC_RestFunc_Type, qlonglong(funcType)},
        {QStringLiteral("upload_total_size"), qlonglong(imageUploadInfo.uUploadTotalSize)},
        {QStringLiteral("upload_completed_size"), qlonglong(imageUploadInfo.uUploadCompletedSize)},
        {QStringLiteral("upload_progress"), qlonglong(imageUploadInfo.uUploadProgress)}};
    sendNotificationKeeping(QCloudDidReceiveImageUploadProgressNotification, userInfo, shared_from_this());
}

void QCBaseJson::didFinishLoading() {
    if (funcType == QCRestFuncType_PostImage || funcType == QCRestFuncType_PutSyncThumbnail)
        stopImageUploadProgressTimer();
    if (responseStatusCode != 200 && responseStatusCode != 201) {
        didFailWithoutError();
        return;
    }
    QVariantMap reply;
    if (!dataReceived.isEmpty()) {
        SDKLog(__func__, QStringLiteral("%1").arg(QLatin1String(__func__)) + funcText(funcType) +
                             QStringLiteral(", Parse json data begin"));
        const std::optional<QVariant> parsed = parseReplyJson(dataReceived);
        if (!parsed) {
            QVariantMap error{{cloud_error_code, qulonglong(QCErrorJson)},
                              {cloud_error_message, QStringLiteral("json error")},
                              {QC_RestFunc_Type, qlonglong(funcType)},
                              {QC_Serial_ID, qlonglong(serialID)},
                              {QC_POST_TYPE, qlonglong(postType)}};
            const QString notify = state().f_region_notify_url;
            if (!notify.isEmpty())
                error.insert(QStringLiteral("notify_url"), notify);
            else
                QCLog(__func__, QStringLiteral("f_region_notify_url is nil"));
            postError(error);
            return;
        }
        reply = parsed->toMap();
    }
    const QCModuleState s = state();
    switch (funcType) {
    case 32:
        reply = convertScanSetting(reply).value_or(QVariantMap());
        break;
    case QCRestFuncType_RequestAccessToken:
    case QCRestFuncType_RefreshingAccessToken: {
        const QString access = reply.value(QStringLiteral("access_token")).toString();
        const QString refresh = reply.value(QStringLiteral("refresh_token")).toString();
        updateState([&](QCModuleState& st) {
            if (reply.contains(QStringLiteral("access_token"))) st.f_accessToken = access;
            if (reply.contains(QStringLiteral("refresh_token"))) st.f_refresh_token = refresh;
        });
        if (!s.f_region_qcloud_url.isEmpty()) reply.insert(QStringLiteral("api_url"), s.f_region_qcloud_url);
        if (!s.f_region_authorization_url.isEmpty())
            reply.insert(QStringLiteral("auth_url"), s.f_region_authorization_url);
        if (!s.f_region_notify_url.isEmpty())
            reply.insert(QStringLiteral("notify_url"), s.f_region_notify_url);
        if (funcType == QCRestFuncType_RefreshingAccessToken) {
            auto self = shared_from_this();
            QCPerformAsync([self, reply]() mutable {
                QVariantMap hubError;
                QVariantMap out = reply;
                out.insert(QC_RestFunc_Type, qlonglong(self->funcType));
                out.insert(QC_Serial_ID, qlonglong(self->serialID));
                out.insert(QC_POST_TYPE, qlonglong(self->postType));
                if (postNotificationHub(&hubError) != 0) {
                    for (auto it = hubError.begin(); it != hubError.end(); ++it)
                        out.insert(it.key(), it.value());
                    for (const char* key :
                         {"access_token", "refresh_token", "expires_in", "token_type", "scope"})
                        out.remove(QLatin1String(key));
                    self->postError(out);
                    return;
                }
                self->postSuccess(getNumberEntriesDictionaryForFuncType(out, self->funcType));
            });
            return;
        }
        break;
    }
    case QCRestFuncType_SetServerDomain:
        updateState([&](QCModuleState& st) {
            if (reply.contains(QStringLiteral("api_url")))
                st.f_region_qcloud_url = reply.value(QStringLiteral("api_url")).toString();
            if (reply.contains(QStringLiteral("auth_url")))
                st.f_region_authorization_url = reply.value(QStringLiteral("auth_url")).toString();
            if (reply.contains(QStringLiteral("notify_url")))
                st.f_region_notify_url = reply.value(QStringLiteral("notify_url")).toString();
            st.f_QC_Main_Domain = dictParams.value(QStringLiteral("domain")).toString();
            st.f_locale = dictParams.value(QStringLiteral("locale")).toString();
        });
        break;
    case 92:
        if (dictParams.contains(QStringLiteral("scanner_type"))) {
            const QString wanted = dictParams.value(QStringLiteral("scanner_type")).toString();
            for (const QVariant& entry : reply.value(QStringLiteral("cloud_profiles")).toList()) {
                const QVariantMap profile = entry.toMap();
                if (profile.value(QStringLiteral("scanner_type"))
                        .toString()
                        .compare(wanted, Qt::CaseInsensitive) == 0) {
                    if (profile.contains(QStringLiteral("profiles")))
                        reply.insert(QStringLiteral("profiles"), profile.value(QStringLiteral("profiles")));
                    break;
                }
            }
            if (!reply.contains(QStringLiteral("profiles")))
                reply.insert(QStringLiteral("profiles"), QVariantList());
        }
        break;
    case 101:
    case 103: {
        QVariantList local;
        for (const QVariant& profile : reply.value(QStringLiteral("LocalProfiles")).toList())
            local << QCProfilesJson::getCloudSettingsWithParams(profile.toMap());
        reply.insert(QStringLiteral("LocalProfiles"), local);
        break;
    }
    default:
        break;
    }
    reply.insert(QC_RestFunc_Type, qlonglong(funcType));
    reply.insert(QC_Serial_ID, qlonglong(serialID));
    reply.insert(QC_POST_TYPE, qlonglong(postType));
    postSuccess(getNumberEntriesDictionaryForFuncType(reply, funcType));
}

void QCBaseJson::postSuccess(QVariantMap reply) {
    SDKLog(__func__,
           QStringLiteral("%1").arg(QLatin1String(__func__)) + funcText(funcType) +
               QStringLiteral(", QCloudDidSuccessfullReceiveDataNotification did send, with userInfo = ") +
               describeForLog(reply));
    sendNotificationKeeping(QCloudDidSuccessfullReceiveDataNotification, reply, shared_from_this());
}

void QCBaseJson::postError(const QVariantMap& info) {
    QCLog(__func__, QStringLiteral("%1").arg(QLatin1String(__func__)) + funcText(funcType) +
                        QStringLiteral(", QCloudDidReceiveErrorNotification did send, with userInfo = ") +
                        describeForLog(info));
    sendNotificationKeeping(QCloudDidReceiveErrorNotification, info, shared_from_this());
}

void QCBaseJson::didFailWithError(bool timedOut, const QString& description) {
    if (funcType == QCRestFuncType_PostImage || funcType == QCRestFuncType_PutSyncThumbnail)
        stopImageUploadProgressTimer();
    responseStatusCode = timedOut ? 0 : -1;
    QVariantMap info = getErrorInfoWithStatusCode(funcType, responseStatusCode, QString(), QString());
    Q_UNUSED(description);
    info.insert(QC_RestFunc_Type, qlonglong(funcType));
    info.insert(QC_Serial_ID, qlonglong(serialID));
    info.insert(QC_POST_TYPE, qlonglong(postType));
    postError(info);
}

void QCBaseJson::didFailWithoutError() {
    if (funcType == QCRestFuncType_PostImage || funcType == QCRestFuncType_PutSyncThumbnail)
        stopImageUploadProgressTimer();
    QString error = dictResponseStatus.value(QStringLiteral("error")).toString();
    QString description = dictResponseStatus.value(QStringLiteral("error_description")).toString();
    if (funcType == QCRestFuncType_RequestAccessToken || funcType == QCRestFuncType_RefreshingAccessToken) {
        const QVariantMap body = parseReplyJson(dataReceived).value_or(QVariant()).toMap();
        if (body.contains(QStringLiteral("error"))) error = body.value(QStringLiteral("error")).toString();
        if (body.contains(QStringLiteral("error_description")))
            description = body.value(QStringLiteral("error_description")).toString();
    } else if ((funcType == 116 || funcType == 117 || funcType == 122) && responseStatusCode == 424) {
        const QVariantMap body = parseReplyJson(dataReceived).value_or(QVariant()).toMap();
        if (body.contains(QStringLiteral("error_msg")))
            error = body.value(QStringLiteral("error_msg")).toString();
    }
    QVariantMap info = getErrorInfoWithStatusCode(funcType, responseStatusCode, error, description);
    if (info.value(cloud_error_code).toULongLong() == QCErrorExpiredAccessToken) {
        const uint64_t before = refreshTimes++;
        if (before <= 2 && funcType != QCRestFuncType_RequestAccessToken &&
            funcType != QCRestFuncType_RefreshingAccessToken) {
            auto self = shared_from_this();
            QCPerformAsync([self] {
                if (refreshAccessTokenSync(self->serialID, self->postType, self->funcType,
                                           qlonglong(QCErrorExpiredAccessToken)) != 0)
                    return;
                SDKLog("connectToQCloud",
                       QStringLiteral("access token refreshed, begin to reconnect to qcloud"));
                QCPerformOnMainThreadAsync([self] { self->connectToQCloud(); });
            });
            return;
        }
    }
    info.insert(QC_RestFunc_Type, qlonglong(funcType));
    info.insert(QC_Serial_ID, qlonglong(serialID));
    info.insert(QC_POST_TYPE, qlonglong(postType));
    postError(info);
}

QByteArray QCBaseJson::connectToQcloudSynchorize(QVariantMap* error) {
    SDKLog(__func__, QStringLiteral("%1 BEGIN").arg(QLatin1String(__func__)) + funcText(funcType));
    const std::optional<QCURLRequest> request = createURLRequest();
    if (!request) {
        QCLog(__func__, QStringLiteral("%1, request is nil").arg(QLatin1String(__func__)));
        if (error)
            *error = {{cloud_error_code, 1},
                      {cloud_error_message, QStringLiteral("connectToQcloudSynchorize, request is nil")}};
        return {};
    }
    if (error) error->clear();
    const SyncOutcome outcome = exchange(*request, nullptr);
    responseStatusCode = outcome.status;
    dictResponseStatus = parseAuthenticateInfoFromHTTPResponse(outcome.wwwAuthenticate);
    if (!outcome.failed && (outcome.status == 200 || outcome.status == 201)) return outcome.body;
    QCLog(__func__,
          QStringLiteral("connectToQcloudSynchorize, sendSynchronousRequest, error = %1, statusCode = %2")
              .arg(outcome.description)
              .arg(outcome.status));
    if (!error) return outcome.body;
    QVariantMap dict = parseReplyJson(outcome.body).value_or(QVariant()).toMap();
    const QVariantMap info = getErrorInfoWithStatusCode(
        funcType, outcome.status, dictResponseStatus.value(QStringLiteral("error")).toString(),
        dictResponseStatus.value(QStringLiteral("error_description")).toString());
    if (info.value(cloud_error_code).toULongLong() == QCErrorExpiredAccessToken &&
        funcType != QCRestFuncType_RequestAccessToken && funcType != QCRestFuncType_RefreshingAccessToken &&
        refreshTimes++ <= 2) {
        if (refreshAccessTokenSync(serialID, postType, funcType, qlonglong(QCErrorExpiredAccessToken)) == 0)
            SDKLog(__func__, QStringLiteral("access token refreshed, begin to reconnect to qcloud"));
        QVariantMap retryError;
        const QByteArray body = connectToQcloudSynchorize(&retryError);
        if (retryError.isEmpty()) {
            error->clear();
        } else {
            for (auto it = info.begin(); it != info.end(); ++it)
                retryError.insert(it.key(), it.value());
            *error = retryError;
        }
        return body;
    }
    for (auto it = info.begin(); it != info.end(); ++it)
        dict.insert(it.key(), it.value());
    *error = dict;
    return outcome.body;
}

QCSyncAnswer QCBaseJson::connectToQcloudSynchorizeForJson(bool allowScalar) {
    QCSyncAnswer answer;
    answer.body = connectToQcloudSynchorize(&answer.error);
    if (answer.errorCode() == 0) {
        answer.error.clear();
        answer.json = parseReplyJson(answer.body, allowScalar);
    }
    return answer;
}

QVariantMap jsonErrorInfo() {
    return {{cloud_error_code, qulonglong(QCErrorJson)}, {cloud_error_message, QStringLiteral("json error")}};
}

void QCBaseJson::connectToQcloudSynchorizeForGetImage(QVariantMap* error, const QString& savePath) {
    SDKLog(__func__, QStringLiteral("%1 BEGIN").arg(QLatin1String(__func__)) + funcText(funcType));
    if (error) error->clear();
    const std::optional<QCURLRequest> request = createURLRequest();
    if (!request) {
        SDKLog(__func__, QStringLiteral("%1, request is nil").arg(QLatin1String(__func__)));
        if (error)
            *error = {{cloud_error_code, 1},
                      {cloud_error_message, QStringLiteral("connectToQcloudSynchorize, request is nil")}};
        return;
    }
    QVariantMap dict;
    // The body goes to a temporary file beside the target, renamed into place only when whole.
    QSaveFile file(savePath);
    const bool opened = file.open(QIODevice::WriteOnly);
    const SyncOutcome outcome = exchange(*request, opened ? &file : nullptr);
    responseStatusCode = outcome.status;
    dictResponseStatus = parseAuthenticateInfoFromHTTPResponse(outcome.wwwAuthenticate);
    if (!outcome.failed && (outcome.status == 200 || outcome.status == 201)) {
        if (!opened) {
            SDKLog(__func__,
                   QStringLiteral(
                       "connectToQcloudSynchorizeForGetImage failed!location file path is not exist!"));
            dict = {{cloud_error_code, 3},
                    {cloud_error_message, QStringLiteral("location file path is not exist!")}};
        } else if (!file.commit()) {
            SDKLog(__func__,
                   QStringLiteral("connectToQcloudSynchorizeForGetImage failed!Failed to save file: %1")
                       .arg(savePath));
            dict = {{cloud_error_code, 3},
                    {cloud_error_message,
                     QStringLiteral("connectToQcloudSynchorizeForGetImage failed to save file!!")}};
        } else {
            QCLog(__func__, QStringLiteral("Download completed and file saved to: %1").arg(savePath));
        }
    } else {
        if (opened) file.cancelWriting();
        SDKLog(__func__, QStringLiteral(
                             "connectToQcloudSynchorize, sendSynchronousRequest, error = %1, statusCode = %2")
                             .arg(outcome.description)
                             .arg(outcome.status));
        const QVariantMap info = getErrorInfoWithStatusCode(
            funcType, outcome.status, dictResponseStatus.value(QStringLiteral("error")).toString(),
            dictResponseStatus.value(QStringLiteral("error_description")).toString());
        if (info.value(cloud_error_code).toULongLong() == QCErrorExpiredAccessToken && refreshTimes++ <= 2 &&
            refreshAccessTokenSync(serialID, postType, funcType, qlonglong(QCErrorExpiredAccessToken)) == 0) {
            SDKLog(__func__, QStringLiteral("access token refreshed, begin to reconnect to qcloud"));
            connectToQcloudSynchorizeForGetImage(error, savePath);
            return;
        }
        dict = info;
    }
    if (error && !dict.isEmpty()) *error = dict;
    SDKLog(__func__, QStringLiteral("%1 END").arg(QLatin1String(__func__)) + funcText(funcType));
}

} // namespace qc
