// The scanner REST framework: the request builders (resource paths, bodies, checks), the HTTPS
// exchange and the controller that judges the answers and merges them into the callers' dictionaries.
#include "QVNetworkComFrwk/QVNetworkComFrwk.h"

#include "QVLog/QVLog.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

#include <atomic>
#include <functional>
#include <mutex>

namespace {

std::atomic<int> g_logLevel{3};

// The log file the program named (none at first).
std::mutex g_logFileMutex;
QString g_logFilePath;
qint64 g_logFileMax = 0;

void fileLog(const QString& text) {
    std::lock_guard lock(g_logFileMutex);
    if (g_logFilePath.isEmpty()) return;
    const QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + text + '\n')
            .toUtf8();
    QFile file(g_logFilePath);
    if (g_logFileMax > 0 && file.size() + line.size() > g_logFileMax) {
        const QString old = g_logFilePath + QStringLiteral(".old");
        QFile::remove(old);
        QFile::rename(g_logFilePath, old);
    }
    if (file.open(QIODevice::Append | QIODevice::WriteOnly)) file.write(line);
}

// The largest answer taken from a scanner (an image block or a settings file is far smaller).
constexpr qint64 kMaxAnswerBytes = 256ll * 1024 * 1024;

enum RequestEncoding { kQuery = 0, kJson = 1, kJpeg = 2, kMultipart = 3 };
enum ResponseEncoding { kNoDecode = 0, kJsonAnswer = 1, kRaw = 4 };

struct Descriptor {
    QString path; // empty: the mode is not known and nothing is sent
    QString method;
    QVariantMap data;
    int requestEncoding = kQuery;
    int responseEncoding = kJsonAnswer;
};

Descriptor get(const QString& path, const QVariantMap& data, int responseEncoding = kJsonAnswer) {
    return {path, "GET", data, kQuery, responseEncoding};
}
Descriptor post(const QString& path, const QString& mode, const QVariantMap& parameters,
                int requestEncoding = kJson, bool withParameters = true) {
    QVariantMap body{{"mode", mode}};
    if (withParameters) body.insert("parameters", parameters);
    return {path, "POST", body, requestEncoding, kJsonAnswer};
}

void copyIfPresent(QVariantMap& to, const QVariantMap& from, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (from.contains(key)) to.insert(key, from.value(key));
}

QVariant responseAsJSON(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || doc.isNull()) {
        if (g_logLevel > 0) {
            QV_LOG_INFO("JSON Parsing Error: ", error.errorString().toStdString());
            fileLog(QStringLiteral("JSON Parsing Error: ") + error.errorString());
        }
        return {};
    }
    return doc.toVariant();
}

QByteArray jsonEncoded(const QVariantMap& value) {
    return QJsonDocument::fromVariant(value).toJson(QJsonDocument::Indented);
}

// Query text: "key=value" pairs joined by "&", keys and values percent-escaped.
QString urlEncodedKeyValueString(const QVariantMap& parameters) {
    QStringList pairs;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(it.key()) + '=' +
                                     QUrl::toPercentEncoding(it.value().toString()));
    return pairs.join('&');
}

void merge(QVariantMap* into, const QVariant& answer) {
    if (!into || answer.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap map = answer.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        into->insert(it.key(), it.value());
}

bool isEmptyAnswer(const QVariant& answer) {
    return !answer.isValid() || (answer.typeId() == QMetaType::QVariantMap && answer.toMap().isEmpty());
}

} // namespace

uint32_t qvrest::errorResponse(const QVariant& answer) {
    if (answer.typeId() != QMetaType::QVariantMap) return kUnknown;
    static const QVariantMap titles{{"invalid_parameter", kInvalidParameter},
                                    {"no_session", kNoSession},
                                    {"session_timeout", kSessionTimeout},
                                    {"invalid_media_type", kInvalidMediaType},
                                    {"internal_error", kInternalError}};
    const QString title = answer.toMap().value("title").toString();
    return titles.contains(title) ? titles.value(title).toUInt() : kUnknown;
}

// One scanner reached at one host address; sends one request at a time for the controller.
class QVNetworkDevice {
public:
    explicit QVNetworkDevice(const QString& host) : hostAddress(host) {}

    QString hostAddress;
    QString sessionID;
    QString boundary, fileName;
    QByteArray binaryData;
    QVariantMap dictConnectorID;

    QVariantMap request(const Descriptor& d) const;
};

QVariantMap QVNetworkDevice::request(const Descriptor& d) const {
    if (d.path.isEmpty() || hostAddress.isEmpty() || d.method.isEmpty()) {
        QV_LOG_INFO("parameter is nil");
        return {};
    }
    QString text = QStringLiteral("https://%1").arg(hostAddress);
    if (d.path != "/") text += d.path.startsWith('/') ? d.path : "/" + d.path;
    const QString method = d.method.toUpper();
    if (method == "GET" && !d.data.isEmpty()) text += "?" + urlEncodedKeyValueString(d.data);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        QV_LOG_INFO("Unable to create request ", method.toStdString(), " ", text.toStdString());
        return {};
    }

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    int timeoutSeconds = 60;
    if (text.contains("firmware-control"))
        timeoutSeconds = 50;
    else if (text.contains("hardware-status"))
        timeoutSeconds = 20;
    req.setTransferTimeout(timeoutSeconds * 1000);
    // The scanners present their own certificate; the connection proceeds with it.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    req.setSslConfiguration(tls);

    QByteArray body;
    const bool bearer = d.requestEncoding >= kQuery && d.requestEncoding <= kMultipart &&
                        (d.requestEncoding != kMultipart || !boundary.isEmpty());
    if (bearer && !sessionID.isEmpty()) req.setRawHeader("Authorization", "Bearer " + sessionID.toUtf8());
    switch (d.requestEncoding) {
    case kJson:
        req.setRawHeader("Content-Type", "application/json; charset=utf-8");
        body = jsonEncoded(d.data);
        break;
    case kJpeg:
        req.setRawHeader("Content-Type", "image/jpeg");
        break;
    case kMultipart:
        if (boundary.isEmpty()) break;
        req.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());
        body += "--" + boundary.toUtf8() + "\r\n";
        body += "Content-Disposition: form-data; name=\"json_data\"\r\n";
        body += "Content-Type: application/json; charset=utf-8\r\n\r\n";
        body += jsonEncoded(d.data) + "\r\n";
        if (!binaryData.isEmpty()) {
            body += "--" + boundary.toUtf8() + "\r\n";
            body += "Content-Disposition: form-data; name=\"binary_data\"; filename=\"" + fileName.toUtf8() +
                    "\"\r\n";
            body += "Content-Type: application/octet-stream\r\n\r\n";
            body += binaryData + "\r\n";
        }
        body += "--" + boundary.toUtf8() + "--\r\n";
        break;
    default:
        break;
    }
    if (g_logLevel > 0) {
        QV_LOG_INFO("Request\n", method.toStdString(), " ", url.toString().toStdString());
        fileLog(QStringLiteral("Request ") + method + QLatin1Char(' ') + url.toString(QUrl::RemoveUserInfo));
    }

    // One manager per exchange, on the calling thread: no connection is reused between requests,
    // and the connection to the scanner never goes through a proxy.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply = method == "GET" && body.isEmpty()
                               ? manager.get(req)
                               : manager.sendCustomRequest(req, method.toUtf8(), body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxAnswerBytes || total > kMaxAnswerBytes) reply->abort();
    });
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray answer = reply->readAll();
    int serverError = 0;
    if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
        serverError = reply->error() == QNetworkReply::TimeoutError             ? -1001
                      : reply->error() == QNetworkReply::OperationCanceledError ? -999
                                                                                : -1004;
        QV_LOG_INFO("Response error :", reply->errorString().toStdString());
    }
    reply->deleteLater();

    QVariantMap out;
    const bool ok = status.isValid() && status.toInt() == 200;
    out.insert(qvrest::ResponseErrorCode, !status.isValid() ? qvrest::kUnknown
                                          : ok              ? 200u
                                                            : qvrest::kHttpStatusNotOK);
    if (status.isValid() && !ok && g_logLevel > 0) {
        QV_LOG_INFO("Response statusCode : ", status.toInt());
        fileLog(QStringLiteral("Response statusCode : %1").arg(status.toInt()));
    }
    QVariant decoded;
    if (d.responseEncoding == kRaw) {
        if (answer.isEmpty())
            QV_LOG_INFO("Error data");
        else
            decoded = ok ? QVariant(answer) : responseAsJSON(answer);
    } else if (d.responseEncoding == kJsonAnswer && status.isValid()) {
        decoded = responseAsJSON(answer);
    }
    if (decoded.isValid()) out.insert(qvrest::ResponseData, decoded);
    out.insert(qvrest::ResponseServerErrorCode, serverError);
    return out;
}

// Owns the scanner endpoint, builds each request, judges the answer and fills the caller's dictionaries.
class QVNetworkDeviceController {
public:
    std::unique_ptr<QVNetworkDevice> device;
    QVNetworkComFrwk::CallBack callback = nullptr;
    void* delegate = nullptr;

    // The device's connector id with its non-empty ids only; empty when there is none.
    QVariantMap connectorID() const {
        QVariantMap id;
        if (!device) return id;
        const QVariantMap& held = device->dictConnectorID;
        if (held.value("local_id").toString().isEmpty())
            QV_LOG_INFO("local id does not exist");
        else
            id.insert("local_id", held.value("local_id"));
        if (!held.value("account_id").toString().isEmpty()) id.insert("account_id", held.value("account_id"));
        return id;
    }

    struct Call {
        std::function<Descriptor(const QVariantMap& connector)> build;
        bool needsConnector = true;
        std::function<uint32_t(const QVariant&)> check; // null: status 200 alone succeeds
        bool mergeOnSuccess = false;
        QByteArray* dataOut = nullptr;
        QVariantMap boundary; // the multipart fields, when this request is multipart
        bool multipart = false;
    };

    uint32_t run(const Call& call, QVariantMap* response) {
        if (!device) return qvrest::kUnknown;
        QVariantMap connector;
        if (call.needsConnector) {
            connector = connectorID();
            if (connector.isEmpty()) return qvrest::kUnknown;
        }
        if (call.multipart) {
            device->boundary = call.boundary.value("boundary").toString();
            device->fileName = call.boundary.value("filename").toString();
            device->binaryData = call.boundary.value("binary-data").toByteArray();
        }
        const QVariantMap answer = device->request(call.build(connector));
        const uint32_t code = answer.value(qvrest::ResponseErrorCode).toUInt();
        const QVariant data = answer.value(qvrest::ResponseData);
        if (code != 200) {
            merge(response, data);
            return qvrest::errorResponse(data);
        }
        const uint32_t result = call.check ? call.check(data) : qvrest::kOK;
        if (result != qvrest::kOK || call.mergeOnSuccess) merge(response, data);
        if (result == qvrest::kOK && call.dataOut) *call.dataOut = data.toByteArray();
        return result;
    }
};

namespace {
uint32_t emptyAnswerOK(const QVariant& a) {
    return isEmptyAnswer(a) ? qvrest::kOK : qvrest::errorResponse(a);
}
uint32_t deviceInfoOK(const QVariant& a) {
    if (isEmptyAnswer(a) || (a.typeId() == QMetaType::QVariantMap && a.toMap().value("status") == "success"))
        return qvrest::kOK;
    return qvrest::errorResponse(a);
}
QVariantMap withIds(QVariantMap query, const QVariantMap& connector) {
    copyIfPresent(query, connector, {"local_id", "account_id"});
    return query;
}
QVariantMap withConnector(QVariantMap parameters, const QVariantMap& connector) {
    if (!connector.isEmpty()) parameters.insert("connector_id", connector);
    return parameters;
}
// Every counter flag that is not the text "true" goes out as "false".
QVariantMap normaliseClearFlags(QVariantMap eep) {
    auto flags = [&eep](const char* section, std::initializer_list<const char*> keys) {
        if (!eep.contains(section)) return;
        QVariantMap s = eep.value(section).toMap();
        for (const char* k : keys)
            s.insert(k, s.value(k).toString() == "true" ? "true" : "false");
        eep.insert(section, s);
    };
    flags("count", {"total", "total_job", "after_cleaning", "brake_roller", "pick_roller", "separator_roller",
                    "assist_roller", "dirty_glass_cleaning"});
    flags("count_fb", {"total"});
    flags("imprinter",
          {"ink_level_pre_front", "ink_level_pre_back", "ink_level_post_front", "ink_level_post_back"});
    return eep;
}
} // namespace

QVNetworkComFrwk::QVNetworkComFrwk() : m_controller(std::make_unique<QVNetworkDeviceController>()) {}
QVNetworkComFrwk::~QVNetworkComFrwk() = default;

void QVNetworkComFrwk::setCallBackFunAndDelegate(CallBack callback, void* delegate) {
    m_controller->callback = callback;
    m_controller->delegate = delegate;
}

void QVNetworkComFrwk::setConnectorID(const QVariantMap& connectorId) {
    if (m_controller->device) m_controller->device->dictConnectorID = connectorId;
}

void QVNetworkComFrwk::setLogModeLevel(int level) {
    g_logLevel = level;
}
int QVNetworkComFrwk::logModeLevel() {
    return g_logLevel;
}

void QVNetworkComFrwk::setLogInfo(const QString& path, int level, uint32_t maxFileKBSize) {
    {
        std::lock_guard lock(g_logFileMutex);
        g_logFilePath = path;
        g_logFileMax = qint64(maxFileKBSize) * 1024;
    }
    g_logLevel = level;
}

uint32_t QVNetworkComFrwk::createSession(const QString& address, const QVariantMap& request,
                                         QVariantMap* response) {
    // A new session replaces the device, also when the session is then refused.
    m_controller->device = std::make_unique<QVNetworkDevice>(address);
    if (request.value("password").toString() == "1") return qvrest::kSessionNotOpened;
    QVariantMap parameters = request;
    const int timeout = parameters.value("timeout_minute").toInt();
    if (!parameters.contains("timeout_minute")) QV_LOG_INFO("timeout_minute does not exist");
    if (timeout <= 0 || timeout > 480) parameters.insert("timeout_minute", 1);
    if (parameters.contains("scanner_code")) parameters.insert("scanner_code", QString());
    const QVariantMap given = request.value("connector_id").toMap();
    QVariantMap connector;
    if (!given.value("local_id").toString().isEmpty()) connector.insert("local_id", given.value("local_id"));
    if (!given.value("account_id").toString().isEmpty())
        connector.insert("account_id", given.value("account_id"));
    parameters.insert("connector_id", connector);

    QVNetworkDevice* device = m_controller->device.get();
    QVNetworkDeviceController::Call call;
    call.needsConnector = false;
    call.build = [&](const QVariantMap&) { return post("/api/v2/session/", "create", parameters); };
    call.check = [device](const QVariant& a) {
        const QString id = a.toMap().value("session_id").toString();
        if (a.typeId() != QMetaType::QVariantMap || id.isEmpty()) return qvrest::errorResponse(a);
        device->sessionID = id;
        return qvrest::kOK;
    };
    return m_controller->run(call, response);
}

uint32_t QVNetworkComFrwk::stopAllProcess() {
    QVariantMap ignored;
    QVNetworkDeviceController::Call call;
    call.needsConnector = false;
    call.build = [](const QVariantMap&) { return post("/api/v2/session/", "delete", {}, kJson, false); };
    call.check = emptyAnswerOK;
    const uint32_t rc = m_controller->run(call, &ignored);
    m_controller->device.reset();
    return rc;
}

uint32_t QVNetworkComFrwk::stopAllProcessWithoutDeleteSession() {
    m_controller->device.reset();
    return qvrest::kOK;
}

uint32_t QVNetworkComFrwk::getDeviceInfoProcess(const QVariantMap& request, QVariantMap* response, int mode) {
    QVNetworkDeviceController::Call call;
    call.needsConnector = mode == 1;
    call.mergeOnSuccess = true;
    call.build = [&](const QVariantMap& c) -> Descriptor {
        if (mode == 0) return get("/api/v2/device-info", request);
        if (mode != 1) return {};
        QVariantMap query = request;
        const int op = query.value("operation_code").toInt();
        if (op >= 1 && op <= 3) query.remove("data_type_code");
        return get("/api/v2/device-info/hardware-status", withIds(query, c));
    };
    return m_controller->run(call, response);
}

uint32_t QVNetworkComFrwk::postDeviceInfoProcess(const QVariantMap& request, QVariantMap* response,
                                                 int mode) {
    QVNetworkDeviceController::Call call;
    call.check = deviceInfoOK;
    call.build = [&](const QVariantMap& c) -> Descriptor {
        QVariantMap parameters = withConnector({}, c);
        if (mode == 0) {
            copyIfPresent(parameters, request, {"eep", "sop", "imff", "system"});
            return post("/api/v2/device-info/", "apply", parameters);
        }
        if (mode != 1) return {};
        if (!request.contains("eep"))
            QV_LOG_INFO("eep does not exist");
        else
            parameters.insert("eep", normaliseClearFlags(request.value("eep").toMap()));
        return post("/api/v2/device-info/", "clear", parameters);
    };
    return m_controller->run(call, response);
}

uint32_t QVNetworkComFrwk::getInitFunctionProcess(const QVariantMap& request, QVariantMap* response) {
    QVNetworkDeviceController::Call call;
    call.mergeOnSuccess = true;
    call.build = [&](const QVariantMap& c) {
        QVariantMap query = request;
        const QVariant detail = query.value("detail");
        query.insert("detail", detail.toInt() == 1 ? 1 : 0);
        return get("/api/v2/init-function/connector-info", withIds(query, c));
    };
    return m_controller->run(call, response);
}

uint32_t QVNetworkComFrwk::postInitFunctionProcess(const QVariantMap& request, QVariantMap* response,
                                                   int mode) {
    QVNetworkDeviceController::Call call;
    call.needsConnector = mode != 1;
    call.check = emptyAnswerOK;
    call.mergeOnSuccess = true;
    call.build = [&](const QVariantMap& c) -> Descriptor {
        QVariantMap parameters;
        switch (mode) {
        case 0:
            copyIfPresent(parameters, request, {"occupier_info"});
            parameters.insert("system_time", QDateTime::currentDateTime().toString(Qt::ISODate));
            return post("/api/v2/init-function/device/", "lock", parameters);
        case 1:
            copyIfPresent(parameters, request, {"connector_info", "send_to"});
            parameters.insert("selected", request.value("selected").toInt() == 1 ? 1 : 0);
            return post("/api/v2/init-function/connector-info/", "register", parameters);
        case 2:
            parameters = withConnector({}, c);
            copyIfPresent(parameters, request, {"target"});
            return post("/api/v2/init-function/device/", "keep_alive", parameters);
        default:
            return {};
        }
    };
    const uint32_t rc = m_controller->run(call, response);
    if (rc == qvrest::kOK && mode == 1 && m_controller->device)
        m_controller->device->dictConnectorID =
            request.value("connector_info").toMap().value("connector_id").toMap();
    return rc;
}

uint32_t QVNetworkComFrwk::postTermFunctionProcess(int mode, QVariantMap* response,
                                                   const QVariantMap& request) {
    QVNetworkDeviceController::Call call;
    call.check = emptyAnswerOK;
    call.build = [&](const QVariantMap& c) -> Descriptor {
        QVariantMap parameters;
        if (mode == 0) {
            copyIfPresent(parameters, request, {"occupier_info"});
            return post("/api/v2/term-function/device/", "unlock", parameters);
        }
        if (mode == 1) return post("/api/v2/term-function/connector-info/", "delete", withConnector({}, c));
        return {};
    };
    return m_controller->run(call, response);
}

uint32_t QVNetworkComFrwk::postScanControlProcess(int mode, const QVariantMap& request,
                                                  QVariantMap* response) {
    if (mode < 0 || mode > 6) return qvrest::kUnknown;
    QVNetworkDeviceController::Call call;
    call.mergeOnSuccess = mode == 1;
    call.check = [mode](const QVariant& a) {
        if (mode == 1)
            return a.typeId() == QMetaType::QVariantMap && a.toMap().contains("detected")
                       ? qvrest::kOK
                       : qvrest::errorResponse(a);
        return emptyAnswerOK(a);
    };
    call.build = [&](const QVariantMap& c) -> Descriptor {
        QVariantMap p = withConnector({}, c);
        QVariantMap control = request.value("control_function").toMap();
        auto flagFalse = [&control](const char* test, const char* set) {
            if (control.contains(test) && control.value(test).toString() != "true")
                control.insert(set, "false");
        };
        switch (mode) {
        case 0:
            copyIfPresent(p, request, {"task", "device_setting"});
            return post("/api/v2/scan-control/task/", "register", p);
        case 1:
            for (const char* k : {"mf_recovery", "after_pause", "ignore_mf"})
                flagFalse(k, k);
            if (request.contains("control_function")) p.insert("control_function", control);
            copyIfPresent(p, request, {"other_info"});
            return post("/api/v2/scan-control/", "begin", p);
        case 2:
            for (const char* k : {"image_block_num", "image_part_num", "last_image_block_num"})
                p.insert(k, request.value(k).toLongLong());
            return post("/api/v2/scan-control/images/", "delete", p);
        case 3:
            return post("/api/v2/scan-control/", "end", p);
        case 4:
        case 5:
            if (mode == 4)
                flagFalse("panel_limit", "cancel");
            else
                flagFalse("notification_only", "pause_scanning");
            if (request.contains("control_function")) p.insert("control_function", control);
            // The cancel names the image blocks it gives up.
            if (mode == 5) copyIfPresent(p, request, {"image_block_num", "last_image_block_num"});
            return post("/api/v2/scan-control/", mode == 4 ? "pause" : "cancel", p);
        default:
            copyIfPresent(p, request, {"notify_data"});
            return post("/api/v2/scan-control/", "notify", p);
        }
    };
    return m_controller->run(call, response);
}

uint32_t QVNetworkComFrwk::getScanControlProcess(const QVariantMap& request, int mode, QVariantMap* response,
                                                 QByteArray* data) {
    QVNetworkDeviceController::Call call;
    call.mergeOnSuccess = mode == 0;
    call.dataOut = mode == 1 ? data : nullptr;
    call.build = [&](const QVariantMap& c) -> Descriptor {
        if (mode == 0) return get("/api/v2/scan-control/images/info", withIds(request, c));
        if (mode == 1) return get("/api/v2/scan-control/images", withIds(request, c), kRaw);
        return {};
    };
    return m_controller->run(call, response);
}

uint32_t QVNetworkComFrwk::getNetworkConfigProcess(const QVariantMap& request, QVariantMap* response,
                                                   QByteArray* data, int mode) {
    QVNetworkDeviceController::Call call;
    call.needsConnector = false;
    call.mergeOnSuccess = mode == 0;
    call.dataOut = mode == 1 ? data : nullptr;
    call.build = [&](const QVariantMap&) -> Descriptor {
        if (mode == 0) return get("/api/v2/network-config", request);
        if (mode == 1) return get("/api/v2/network-config/setting-file", request, kRaw);
        return {};
    };
    return m_controller->run(call, response);
}

uint32_t QVNetworkComFrwk::postNetworkConfigProcess(const QVariantMap& request, QVariantMap* response,
                                                    int mode, const QVariantMap& boundary) {
    QVNetworkDeviceController::Call call;
    call.mergeOnSuccess = mode == 4;
    call.multipart = mode == 2;
    call.boundary = boundary;
    call.build = [&](const QVariantMap& c) -> Descriptor {
        QVariantMap p = withConnector({}, c);
        switch (mode) {
        case 0:
        case 1:
            copyIfPresent(p, request, {"system", "network", "server", "security"});
            return post("/api/v2/network-config/", mode == 0 ? "apply" : "reset", p);
        case 2:
            copyIfPresent(p, request, {"target", "password"});
            return post("/api/v2/network-config/", "register", p, kMultipart);
        case 3:
            copyIfPresent(p, request, {"target", "filename"});
            return post("/api/v2/network-config/", "delete", p);
        case 4:
        case 5:
            for (auto it = request.cbegin(); it != request.cend(); ++it)
                p.insert(it.key(), it.value());
            return post(mode == 4 ? "/api/v2/network-config/server/" : "/api/v2/network-config/network-path/",
                        "check", p);
        default:
            return {};
        }
    };
    return m_controller->run(call, response);
}

uint32_t QVNetworkComFrwk::getProfileProcess(const QVariantMap& request, int mode, QVariantMap* response,
                                             QByteArray* data) {
    QVNetworkDeviceController::Call call;
    call.mergeOnSuccess = mode == 1;
    call.dataOut = mode == 0 ? data : nullptr;
    call.build = [&](const QVariantMap& c) -> Descriptor {
        if (mode == 0) return get("/api/v2/profiles", withIds(request, c), kRaw);
        if (mode == 1) return get("/api/v2/profiles/scan-profile", withIds(request, c));
        return {};
    };
    return m_controller->run(call, response);
}

uint32_t QVNetworkComFrwk::postProfileProcess(const QVariantMap& request, QVariantMap* response, int mode,
                                              const QVariantMap& boundary) {
    QVNetworkDeviceController::Call call;
    call.check = emptyAnswerOK;
    call.multipart = mode == 0 || mode == 2;
    call.boundary = boundary;
    call.build = [&](const QVariantMap& c) -> Descriptor {
        QVariantMap p = withConnector({}, c);
        switch (mode) {
        case 0:
            return post("/api/v2/profiles/", "apply", p, kMultipart);
        case 1:
            copyIfPresent(p, request, {"profile_info"});
            return post("/api/v2/profiles/", "sync", p);
        case 2:
            for (auto it = request.cbegin(); it != request.cend(); ++it)
                p.insert(it.key(), it.value());
            return post("/api/v2/profiles/", "change", p, kMultipart);
        default:
            QV_LOG_INFO("Post Profile Request failed");
            return {};
        }
    };
    return m_controller->run(call, response);
}

namespace {
QVariantMap authParameters(const QVariantMap& request, const QVariantMap& connector) {
    QVariantMap p = withConnector(request, connector);
    p.insert("target", 1);
    return p;
}
} // namespace

uint32_t QVNetworkComFrwk::generateAuthInfo(const QVariantMap& request, QVariantMap* response) {
    QVNetworkDeviceController::Call call;
    call.mergeOnSuccess = true;
    call.build = [&](const QVariantMap& c) {
        return post("/api/v2/session/auth-info/", "create", authParameters(request, c));
    };
    return m_controller->run(call, response);
}

uint32_t QVNetworkComFrwk::generateAuthInfoCancel(const QVariantMap& request, QVariantMap* response) {
    QVNetworkDeviceController::Call call;
    call.mergeOnSuccess = true;
    call.build = [&](const QVariantMap& c) {
        return post("/api/v2/session/auth-info/", "cancel", authParameters(request, c));
    };
    return m_controller->run(call, response);
}

uint32_t QVNetworkComFrwk::generateAuthInfoResult(const QVariantMap& request, QVariantMap* response) {
    QVNetworkDeviceController::Call call;
    call.mergeOnSuccess = true;
    call.build = [&](const QVariantMap& c) {
        QVariantMap query = request;
        query.insert("target", 1);
        return get("/api/v2/session/auth-info", withIds(query, c));
    };
    return m_controller->run(call, response);
}
