/*
 * Reads the tokens and server addresses from the cloud-information store, checks and renews the
 * access token over HTTPS, asks for the notification server's address and holds the WebSocket
 * whose messages go on to userNotification. serverInfoInit() has to run first, because the
 * requests build their addresses and headers from qCloudServerInfo. The token check and the
 * address request pass through checked(), which can renew the token and repeat the request once;
 * receiveCommand() then opens the session on notificationServerUrl. A request blocks its caller in
 * a local event loop, while the session runs by signals and reports its failure by posting
 * kNetWorkError.
 */
#include "WebSocketConnect.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/api/QVDazuQCloudController.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/plist/QtPlist.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace qv::cloud::watch {

namespace {

constexpr char kFile[] = "WebSocketConnect";

// Writes "<name> start" now and "<name> end" when it goes.
struct Trace {
    // Keeps only the pointer, so the text must outlive the object; the callers pass literals. The
    // end line comes from the destructor and is therefore written on early returns too.
    explicit Trace(const char* name) : name(name) {
        qv::logInfo(kFile, name, 0, std::string(name) + " start");
    }
    ~Trace() { qv::logInfo(kFile, name, 0, std::string(name) + " end"); }
    const char* name;
};

// The callers append paths such as "api/region/" directly, so a base must end in exactly this
// slash. An empty base stays empty: isEmpty() tests still work, and the relative address built
// from it is refused by exchange().
QString withSlash(QString url) {
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
    return url;
}

// The client credential "<id>:<secret>": the first from the machine-wide cloud information, the
// fallback from its "FallbackClientID" and "FallbackClientSecret".
QByteArray credential(bool primary) {
    // The file is read again on each call, so a changed fallback pair counts from the next refresh
    // on. Without a file or its keys the fallback is just ":". An id "a" with the secret "b" gives
    // "a:b", which the caller encodes as "YTpi" for Basic authorization.
    const QString path = cloudInfoFilePath();
    const QVariantMap info = path.isEmpty() ? QVariantMap() : qv::plist::readPlist(path).toMap();
    const QString id = primary ? CLIENT_ID() : info.value(QStringLiteral("FallbackClientID")).toString();
    const QString secret =
        primary ? CLIENT_SECRET() : info.value(QStringLiteral("FallbackClientSecret")).toString();
    return (id + QLatin1Char(':') + secret).toUtf8();
}

std::optional<QJsonObject> objectOf(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // JSON that parses but is no object counts as a failure too: "[1, 2]" is a valid array and
    // still gives nullopt, as do an empty body and plain text.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

} // namespace

WebSocketConnect::WebSocketConnect() = default;

WebSocketConnect::~WebSocketConnect() {
    if (ws) ws->abort();
}

QString WebSocketConnect::getInfoFromPlist(const QString& key) {
    Trace trace("getInfoFromPlist");
    // A missing key and a value of another type both end in an empty string, so callers can't tell
    // them from a stored empty text. Only the key and the path are logged, not the value, which
    // may be a token.
    const std::optional<QVariant> value = QVDazuQCloudUtil::getQCloudInfoPlist(key);
    if (!value || value->typeId() != QMetaType::QString) {
        qv::logError(kFile, "getInfoFromPlist(plistPath:key:)", __LINE__,
                     "Get data(" + key.toStdString() + ") from plist file(" +
                         QVDazuQCloudUtil::qCloudInfoPlist_exist().path.value_or(QString()).toStdString() +
                         ") failed.");
        return {};
    }
    return value->toString();
}

bool WebSocketConnect::setInfoToPlist(const QString& key, const QString& value) {
    Trace trace("setInfoToPlist");
    const QVDazuQCloudUtil::Exist store = QVDazuQCloudUtil::qCloudInfoPlist_exist();
    // Writes into an existing store only; without one the value is refused here, and callers must
    // treat false as not saved.
    if (!store.exist) {
        qv::logError(kFile, "setInfoToPlist(plistPath:key:value:)", __LINE__,
                     "Get data(" + key.toStdString() + ") from plist file(" +
                         store.path.value_or(QString()).toStdString() + ") failed.");
        return false;
    }
    if (!QVDazuQCloudUtil::setQCloudInfoPlist(key, value)) {
        qv::logError(kFile, "setInfoToPlist(plistPath:key:value:)", __LINE__,
                     std::string("dict.write error"));
        return false;
    }
    return true;
}

void WebSocketConnect::serverInfoInit() {
    Trace trace("serverInfoInit");
    qCloudServerInfo.accessToken = getInfoFromPlist(QStringLiteral("AccessToken"));
    qCloudServerInfo.refreshToken = getInfoFromPlist(QStringLiteral("RefreshToken"));
    qCloudServerInfo.regionQcloudUrl = withSlash(getInfoFromPlist(QStringLiteral("RegionUrl")));
    qCloudServerInfo.qCloudServer = withSlash(getInfoFromPlist(QStringLiteral("QCloudURL")));
    qCloudServerInfo.local = getInfoFromPlist(QStringLiteral("UserLocale"));
    // Without a stored locale one is made from the first UI language: its first two letters are
    // the language, its last two the region. "fr-CA" gives "fr_CA". "zh-Hans-CN" gives "zh" and
    // "CN"; the region is warned about but kept, the language is not known and becomes "en", so
    // the result is "en_CN".
    if (qCloudServerInfo.local.isEmpty()) {
        const QStringList languages = QLocale().uiLanguages();
        const QString first = languages.isEmpty() ? QStringLiteral("en-US") : languages.first();
        QString language = first.left(2), region = first.size() >= 2 ? first.right(2) : QStringLiteral("US");
        if (region != QLatin1String("JP") && region != QLatin1String("US") && region != QLatin1String("CA"))
            qv::logWarning(kFile, "serverInfoInit()", __LINE__,
                           "System region language(" + region.toStdString() + ") is not supported.");
        static const QStringList known{"ja", "en", "fr", "de", "it", "es", "pt"};
        if (!known.contains(language)) language = QStringLiteral("en");
        qCloudServerInfo.local = language + QLatin1Char('_') + region;
    }
    qCloudServerInfo.certificationServer = getInfoFromPlist(QStringLiteral("AuthUrl"));
    // Only a non-empty access token marks the information as loaded. Reading again with an empty
    // one leaves the flag as it was.
    if (!qCloudServerInfo.accessToken.isEmpty()) serverInfoInited = true;
}

void WebSocketConnect::blankSignedOutTokens() {
    Trace trace("blankSignedOutTokens");
    // The copy is needed because the members are cleared at once, whatever the store holds, while
    // the comparison below still needs the old values.
    const ServerInfo held = qCloudServerInfo;
    qCloudServerInfo.accessToken.clear();
    qCloudServerInfo.refreshToken.clear();
    if (held.accessToken.isEmpty() && held.refreshToken.isEmpty()) return;
    const QString access =
        QVDazuQCloudUtil::getQCloudInfoPlist(QStringLiteral("AccessToken")).value_or(QVariant()).toString();
    const QString refresh =
        QVDazuQCloudUtil::getQCloudInfoPlist(QStringLiteral("RefreshToken")).value_or(QVariant()).toString();
    if (access.isEmpty() && refresh.isEmpty()) return;
    // One differing token is enough to keep both. If the session used A and the store now holds B,
    // another program has signed in since, and blanking would sign that user out again.
    if (access != held.accessToken || refresh != held.refreshToken) {
        qv::logNotice(kFile, "blankSignedOutTokens", __LINE__,
                      std::string("The store holds the tokens of a newer sign-in; they are kept."));
        return;
    }
    if (!setInfoToPlist(QStringLiteral("AccessToken"), QString()) ||
        !setInfoToPlist(QStringLiteral("RefreshToken"), QString()))
        qv::logError(kFile, "blankSignedOutTokens", __LINE__,
                     std::string("The signed-out tokens could not be blanked in the store."));
}

// Sends one request and waits for its end. The result has status 0 and answered false when the
// address is refused or no HTTP answer came; any HTTP status, a 404 as well, sets answered and
// brings the body along.
WebSocketConnect::Reply WebSocketConnect::exchange(const char* name, const QByteArray& method,
                                                   const QString& url,
                                                   const QList<std::pair<QByteArray, QByteArray>>& headers,
                                                   const QByteArray& body) {
    Reply result;
    const QUrl address(url, QUrl::StrictMode);
    // The headers carry access tokens and client credentials, so nothing is sent to an address
    // that is not https or has no host. This also catches the relative address that an empty
    // server base produces.
    if (!address.isValid() || address.scheme() != QLatin1String("https") || address.host().isEmpty()) {
        qv::logError(kFile, name, __LINE__,
                     std::string(name) + " request failed. error: the address is not valid");
        return result;
    }
    QNetworkRequest request(address);
    request.setSslConfiguration(QCTlsConfiguration());
    // After 60 s without any bytes moving Qt aborts the transfer and emits finished, so a silent
    // server can't hold the loop below for ever.
    request.setTransferTimeout(60000);
    for (const auto& [header, value] : headers)
        request.setRawHeader(header, value);
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop keeps serving this thread's other events. Timers, socket signals and bus messages
    // may therefore run before exchange() returns, and callers must not assume that members such
    // as ws or qCloudServerInfo are unchanged afterwards.
    loop.exec();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        qv::logError(kFile, name, __LINE__,
                     std::string(name) + " request failed. error: " + reply->errorString().toStdString());
    } else {
        result.answered = true;
        result.status = status.toInt();
        result.body = reply->readAll();
    }
    reply->deleteLater();
    return result;
}

// Sends, checks that a 200 carries a JSON object and lets `take` read it. On a refused token it
// renews the token and sends once more, unless secondRequest is set. `send` is a function rather
// than a finished request so that the repeat builds its header from the renewed token.
int WebSocketConnect::checked(const char* name, bool secondRequest, const std::function<Reply()>& send,
                              const std::function<bool(const Reply&)>& take) {
    const Reply reply = send();
    bool success = false;
    if (reply.status == 200) {
        if (reply.body.isEmpty())
            qv::logError(kFile, name, __LINE__, std::string(name) + " data == nil");
        else if (!objectOf(reply.body))
            qv::logError(kFile, name, __LINE__, std::string("Type conversion failed: ") + name + " jsonDic");
        else
            success = take(reply);
    } else if (reply.answered && reply.status != 400 && reply.status != 401) {
        qv::logError(kFile, name, __LINE__,
                     std::string(name) + " statusCode: " + std::to_string(reply.status));
    }
    if (reply.status != 200 && !secondRequest) {
        // A 401 leads to a refresh; a 400 does so only when there was no access token to send.
        // Other statuses, and 0 for no answer, are not cured by a new token and are only logged.
        if (reply.status == 401 || (reply.status == 400 && qCloudServerInfo.accessToken.isEmpty())) {
            if (refreshAccessToken(true)) {
                const Reply again = send();
                if (again.status == 200 && objectOf(again.body) && take(again)) success = true;
            }
        } else {
            qv::logError(kFile, name, __LINE__, std::string(name) + " other error");
        }
    }
    // A successful repeat reports 200; otherwise the first status stands. If the first reply is
    // 401, the refresh works and the repeat gives 503, the caller gets 401.
    return success ? 200 : reply.status;
}

int WebSocketConnect::checkTokenValidate(bool secondRequest) {
    Trace trace("checkTokenValidate");
    return checked(
        "checkTokenValidate", secondRequest,
        [this] {
            return exchange("checkTokenValidate", "GET",
                            qCloudServerInfo.regionQcloudUrl + QStringLiteral("api/v5/mobiledevice"),
                            {{"Authorization", "Bearer " + qCloudServerInfo.accessToken.toUtf8()}});
        },
        [](const Reply&) { return true; });
}

int WebSocketConnect::getNotificationServerURL(bool secondRequest) {
    Trace trace("getNotificationServerURL");
    return checked(
        "getNotificationServerURL", secondRequest,
        [this] {
            return exchange("getNotificationServerURL", "GET",
                            qCloudServerInfo.qCloudServer + QStringLiteral("api/notificationserverurl/") +
                                qCloudServerInfo.local,
                            {{"Authorization", "Bearer " + qCloudServerInfo.accessToken.toUtf8()},
                             {"Content-Type", "application/x-www-form-urlencoded"}});
        },
        [this](const Reply& reply) {
            // The result of objectOf() is used without a test because checked() calls `take` only
            // after the same body has parsed as an object.
            const QJsonValue url = objectOf(reply.body)->value(QStringLiteral("notify_url"));
            if (!url.isString()) {
                qv::logError(kFile, "getNotificationServerURL", __LINE__,
                             std::string("Type conversion failed: getNotificationServerURL jsonDic"));
                return true; // the answer was 200: the earlier address stays
            }
            notificationServerUrl = url.toString();
            return true;
        });
}

// Trades the refresh token for a new pair. firstRequest chooses the credential: true sends the
// primary one, and a 401 naming "invalid_client" leads to one more call with the fallback. That
// call passes false, which rules out a third.
bool WebSocketConnect::refreshAccessToken(bool firstRequest) {
    Trace trace("refreshAccessToken");
    constexpr char kName[] = "refreshAccessToken";
    // An empty address of the authorization server is fetched first; getRegionUrl() fills
    // certificationServer, on which the address below is built.
    if (qCloudServerInfo.certificationServer.isEmpty() && !getRegionUrl()) {
        qv::logError(kFile, kName, __LINE__, std::string("getReginUrl failed"));
        return false;
    }
    const Reply reply =
        exchange(kName, "POST", qCloudServerInfo.certificationServer + QStringLiteral("api/oauth2/token"),
                 {{"Authorization", "Basic " + credential(firstRequest).toBase64()},
                  {"Content-Type", "application/x-www-form-urlencoded"}},
                 "grant_type=refresh_token&refresh_token=" + qCloudServerInfo.refreshToken.toUtf8());
    bool success = false, fallback = false;
    if (reply.status == 200) {
        const std::optional<QJsonObject> object = objectOf(reply.body);
        const QJsonValue access = object ? object->value(QStringLiteral("access_token")) : QJsonValue();
        const QJsonValue refresh = object ? object->value(QStringLiteral("refresh_token")) : QJsonValue();
        // Both tokens are required. An answer with only a new access_token, or with no JSON object
        // at all, changes neither the store nor the members.
        if (!access.isString() || !refresh.isString()) {
            qv::logError(
                kFile, kName, __LINE__,
                std::string("Type conversion failed: refreshAccessToken newAccessToken/newRefreshToken"));
        } else if (setInfoToPlist(QStringLiteral("AccessToken"), access.toString()) &&
                   setInfoToPlist(QStringLiteral("RefreshToken"), refresh.toString())) {
            // The members follow only after both store writes have succeeded, so a caller that
            // gets true can rely on the session and the store holding the same pair.
            qCloudServerInfo.accessToken = access.toString();
            qCloudServerInfo.refreshToken = refresh.toString();
            success = true;
        } else {
            qv::logError(kFile, kName, __LINE__, std::string("refreshAccessToken setInfoToPlist failed"));
        }
    } else if (reply.status == 401) {
        if (!reply.body.isEmpty()) {
            const std::optional<QJsonObject> object = objectOf(reply.body);
            if (!object) {
                qv::logError(kFile, kName, __LINE__,
                             std::string("Type conversion failed: refreshAccessToken jsonDic"));
            } else if (!object->value(QStringLiteral("error")).isString()) {
                qv::logError(kFile, kName, __LINE__,
                             std::string("Type conversion failed: refreshAccessToken unauthorizedInf"));
            } else if (object->value(QStringLiteral("error"))
                           .toString()
                           .contains(QLatin1String("invalid_client")) &&
                       firstRequest) {
                // Only a refused client is worth another credential. A 401 for another reason,
                // such as a refresh token that is no longer accepted, would fail with the fallback
                // as well and ends in false.
                fallback = true;
            }
        }
    } else if (reply.answered) {
        qv::logError(kFile, kName, __LINE__,
                     "refreshAccessToken statusCode: " + std::to_string(reply.status));
    }
    if (fallback) return refreshAccessToken(false);
    return success;
}

// Needs only qCloudServer and local, and sends no authorization, so it works without a valid
// token. Both addresses must be strings or neither member changes; they are kept in memory and not
// written to the store.
bool WebSocketConnect::getRegionUrl() {
    Trace trace("getRegionUrl");
    const Reply reply =
        exchange("getRegionUrl", "GET",
                 qCloudServerInfo.qCloudServer + QStringLiteral("api/region/") + qCloudServerInfo.local, {});
    if (reply.status != 200) {
        if (reply.answered)
            qv::logError(kFile, "getRegionUrl", __LINE__,
                         "getRegionUrl statusCode: " + std::to_string(reply.status));
        return false;
    }
    const std::optional<QJsonObject> object = objectOf(reply.body);
    const QJsonValue api = object ? object->value(QStringLiteral("api_url")) : QJsonValue();
    const QJsonValue auth = object ? object->value(QStringLiteral("auth_url")) : QJsonValue();
    if (!api.isString() || !auth.isString()) {
        qv::logError(kFile, "getRegionUrl", __LINE__,
                     std::string("Type conversion failed: getRegionUrl regionQCloudUrl/regionAuthUrl"));
        return false;
    }
    qCloudServerInfo.regionQcloudUrl = withSlash(api.toString());
    qCloudServerInfo.certificationServer = withSlash(auth.toString());
    return true;
}

// The session's request carries the access token, so the address the server named is accepted only
// as wss and only on a host equal to one of the three configured ones. Case and port don't matter;
// a subdomain of a configured host is another host and is refused.
bool WebSocketConnect::notifyAddressAllowed(const QUrl& url) const {
    if (!url.isValid() || url.scheme() != QLatin1String("wss") || url.host().isEmpty()) return false;
    // Only a host of the configured service.
    for (const QString& base : {qCloudServerInfo.qCloudServer, qCloudServerInfo.regionQcloudUrl,
                                qCloudServerInfo.certificationServer}) {
        const QUrl service(base);
        if (service.isValid() && !service.host().isEmpty() &&
            service.host().compare(url.host(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void WebSocketConnect::closeSession() {
    // Clearing ws right after close() marks the socket as given up: its signals still arrive, but
    // they no longer match ws, so no kNetWorkError is posted for it. Its disconnected handler
    // deletes it.
    if (ws) ws->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("Normal Closure"));
    ws = nullptr;
    createWebSocketSuccess = false;
}

void WebSocketConnect::receiveCommand() {
    Trace trace("receiveCommand");
    const QUrl url(notificationServerUrl + QStringLiteral("/api?client_type=12"), QUrl::StrictMode);
    if (!notifyAddressAllowed(url)) {
        qv::logError(kFile, "receiveCommand()", __LINE__,
                     std::string("Type conversion failed: receiveCommand url"));
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + qCloudServerInfo.accessToken.toUtf8());
    // An earlier session is closed before ws moves on to the new socket. From then on the old
    // one's late messages and errors are ignored, because the handlers compare their own socket
    // with ws.
    if (ws) ws->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("Normal Closure"));
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setSslConfiguration(QCTlsConfiguration());
    // Both limits are needed, as a message may come in several frames. They are set before open(),
    // so they hold from the first frame.
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    ws = socket;
    // A session ends in one "NetWorkError" at most, whether by an error or an abnormal close.
    auto reported = std::make_shared<bool>(false);
    // The handlers get copies of this lambda, and the shared pointer lets all copies see the same
    // flag. A socket that is no longer ws reports nothing, so a replaced or closed session can't
    // start a reconnect.
    auto netWorkError = [this, socket, reported] {
        if (*reported || socket != ws) return;
        *reported = true;
        qv::NotificationCenter::defaultCenter().post(QLatin1String(kNetWorkError), nullptr, {});
    };
    connect(socket, &QWebSocket::connected, this, [this] {
        qv::logNotice(kFile, "receiveCommand()", __LINE__, std::string("WebSocket open"));
        createWebSocketSuccess = true;
    });
    // An open session whose connection ends without a closing handshake is an abnormal close (1006).
    auto dropped = std::make_shared<bool>(false);
    connect(socket, &QWebSocket::disconnected, this, [socket, netWorkError, dropped] {
        // After a drop the socket has received no close frame and its own closeCode() would not
        // tell of it, so the flag set by the error handler decides. Code 1000 is logged and ends
        // quietly; any other posts kNetWorkError.
        const int code =
            *dropped ? int(QWebSocketProtocol::CloseCodeAbnormalDisconnection) : int(socket->closeCode());
        if (code == QWebSocketProtocol::CloseCodeNormal) {
            qv::logNotice(kFile, "receiveCommand()", __LINE__, std::string("WebSocket normal close."));
        } else {
            qv::logError(kFile, "receiveCommand()", __LINE__,
                         "WebSocket abnormal close. code: " + std::to_string(code) +
                             " reason: " + (*dropped ? std::string() : socket->closeReason().toStdString()));
            netWorkError();
        }
        socket->deleteLater();
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket, netWorkError, dropped](QAbstractSocket::SocketError) {
                const QAbstractSocket::SocketState state = socket->state();
                // The end of a closing handshake is no error.
                if (state == QAbstractSocket::ClosingState) return;
                // The error of a lost connection arrives while the state is still connected, and
                // disconnected follows. Only the flag is set here, so that the loss is logged and
                // reported once, as 1006, by that handler.
                if (state == QAbstractSocket::ConnectedState) {
                    *dropped = true;
                    return;
                }
                qv::logError(kFile, "receiveCommand()", __LINE__,
                             "WebSocket connect error. error: " + socket->errorString().toStdString());
                // The post must come before ws is cleared, since netWorkError() does nothing for a
                // socket that is not ws. The comparison on the next line leaves ws alone if it
                // already points to another session.
                netWorkError();
                if (socket == ws) ws = nullptr;
            });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
        if (socket == ws) onMessage(text);
    });
    socket->open(request);
}

void WebSocketConnect::onMessage(const QString& text) {
    constexpr char kFunction[] = "receiveCommand()";
    if (text.isEmpty()) {
        qv::logInfo(kFile, kFunction, __LINE__, std::string("WebSocket recv: none"));
        return;
    }
    if (text == QLatin1String("ping")) {
        qv::logInfo(kFile, kFunction, __LINE__, std::string("WebSocket recv: ping"));
        return;
    }
    const std::optional<QJsonObject> object = objectOf(text.toUtf8());
    if (!object) {
        qv::logError(kFile, kFunction, __LINE__,
                     std::string("Type conversion failed: receiveCommand jsonDic"));
        return;
    }
    NotificationInfo info;
    const std::pair<const char*, QString*> members[] = {
        {"msgKey", &info.msgKey},   {"type", &info.type},
        {"detail", &info.detail},   {"document", &info.document},
        {"userId", &info.userId},   {"invoker", &info.invoker},
        {"pages", &info.pages},     {"serviceName", &info.serviceName},
        {"docType", &info.docType}, {"sheets", &info.sheets}};
    // All ten members must be strings, or the message is dropped without a notice: "pages": "12"
    // passes, the number 12 does not. The first one that fails is named in the log.
    for (const auto& [key, field] : members) {
        const QJsonValue value = object->value(QLatin1String(key));
        if (!value.isString()) {
            qv::logError(kFile, kFunction, __LINE__,
                         std::string("WebSocket recv: a message without the text ") + key);
            return;
        }
        *field = value.toString();
    }
    // The message's type and key only: its texts may name the user's documents.
    qv::logInfo(kFile, kFunction, __LINE__,
                "WebSocket recv: type " + info.type.toStdString() + ", key " +
                    info.msgKey.left(64).toStdString());
    userNotification.sendUserNotification(info);
}

} // namespace qv::cloud::watch
