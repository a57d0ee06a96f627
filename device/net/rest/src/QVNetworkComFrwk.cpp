// The scanner REST framework: the request builders (resource paths, bodies, checks), the HTTPS
// exchange and the controller that judges the answers and merges them into the callers' dictionaries.
#include "QVNetworkComFrwk/QVNetworkComFrwk.h"

#include "QVNetworkComLogManager.h"
#include "QVNetworkDevice.h"

#include "QVDispatch/SerialQueue.h"

#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/StreamLink.h"
#include "qv/Clock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

using qvrest::Descriptor;
using qvrest::kJpeg;
using qvrest::kJson;
using qvrest::kJsonAnswer;
using qvrest::kMultipart;
using qvrest::kQuery;
using qvrest::kRaw;

namespace {

// Multiplier on the time-out of each exchange, atomic because it may be set on another thread than
// the one running a request. With 0.01 the usual 60 s become 600 ms.
std::atomic<double> g_timeoutScale{1.0};

// The largest answer taken from a scanner (an image block or a settings file is far smaller).
constexpr qint64 kMaxAnswerBytes = 256ll * 1024 * 1024;

// Bytes per line of the numbers the log shows in hexadecimal.
constexpr int kLogRange = 16;

// An entry of the communication log; its text is only made when the entry can go anywhere (the
// file takes it, or it is a warning or worse for the diagnostic channel).
#define QVREST_LOG_DETAIL(type, text)                                                                        \
    do {                                                                                                     \
        QVNetworkComLogManager& log_ = QVNetworkComLogManager::sharedManager();                              \
        if ((type) >= 6 || (log_.outputLevel() != 9 && (type) >= log_.outputLevel()))                        \
            log_.addLog(qvpcwifi::detailedMessage((text), __PRETTY_FUNCTION__, __LINE__), (type));           \
    } while (0)

// The dictionary travels as query text, so its values must have a text form: a nested map would go
// out as an empty value. That is why the ids are put at the top level by withIds for a GET.
Descriptor get(const QString& path, const QVariantMap& data, int responseEncoding = kJsonAnswer) {
    return {path, "GET", data, kQuery, responseEncoding};
}
// The body has the form {"mode": ..., "parameters": {...}}. Without parameters the key is left out
// altogether instead of being sent as an empty object, as the session's delete does.
Descriptor post(const QString& path, const QString& mode, const QVariantMap& parameters,
                int requestEncoding = kJson, bool withParameters = true) {
    QVariantMap body{{"mode", mode}};
    if (withParameters) body.insert("parameters", parameters);
    return {path, "POST", body, requestEncoding, kJsonAnswer};
}

// A key missing from the source is not created in the target, so the scanner can tell "not given"
// from an empty value. A key already in the target is overwritten.
void copyIfPresent(QVariantMap& to, const QVariantMap& from, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (from.contains(key)) to.insert(key, from.value(key));
}

// An empty or unparsable body gives an invalid variant, which isEmptyAnswer counts as empty. An
// operation answered with status 200 and no body therefore succeeds under emptyAnswerOK.
QVariant responseAsJSON(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || doc.isNull()) {
        qvrestDiagnostic(QStringLiteral("JSON Parsing Error: ") + error.errorString());
        return {};
    }
    return doc.toVariant();
}

// An empty dictionary still encodes as an empty object, so a JSON request has a body in that case
// too.
QByteArray jsonEncoded(const QVariantMap& value) {
    return QJsonDocument::fromVariant(value).toJson(QJsonDocument::Indented);
}

// Query text: "key=value" pairs joined by "&", keys and values percent-escaped.
QString urlEncodedKeyValueString(const QVariantMap& parameters) {
    // QVariantMap iterates in key order, so the text does not depend on the order of insertion:
    // {"b": "x y", "a": 1} becomes "a=1&b=x%20y".
    QStringList pairs;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(it.key()) + '=' +
                                     QUrl::toPercentEncoding(it.value().toString()));
    return pairs.join('&');
}

// Keys of the answer replace equal keys in the caller's dictionary, and the caller's other keys
// stay. A null target or an answer that is not a map changes nothing, so run can call this without
// checking first.
void merge(QVariantMap* into, const QVariant& answer) {
    if (!into || answer.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap map = answer.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        into->insert(it.key(), it.value());
}

// Empty means no decoded answer at all or a map without entries. A list or a byte array is not
// empty in this sense, whatever its length.
bool isEmptyAnswer(const QVariant& answer) {
    return !answer.isValid() || (answer.typeId() == QMetaType::QVariantMap && answer.toMap().isEmpty());
}

// What one exchange sends besides the descriptor (the synchronous path copies it from the device).
struct Credentials {
    // The session id becomes the bearer token, while the boundary, file name and binary data are
    // read for multipart requests alone.
    QString sessionID, boundary, fileName;
    QByteArray binaryData;
};

// The scanner's certificate against the one pinned for its address (pinned now when there is none).
bool certificatePinned(const QString& host, const QSslCertificate& cert) {
    // Without a certificate there is nothing to compare, so the connection is refused before the
    // pin store is asked, and no null digest can be pinned.
    if (cert.isNull()) return false;
    // The host is the address text as given to createSession, port included, so one scanner
    // reached through two ports has two pins. The prefix keeps these entries apart from others in
    // the same store.
    return qvpcwifi::TlsPinStore::checkAndPin(QStringLiteral("REST-") + host,
                                              cert.digest(QCryptographicHash::Sha256));
}

// The URL of a request, or an empty text ("parameter is nil") when the path, host or method is absent.
QString urlText(const QString& host, const Descriptor& d) {
    // A builder that does not know its mode returns an empty Descriptor, which ends here: no
    // request is sent, and run reports kUnknown.
    if (d.path.isNull() || host.isEmpty() || d.method.isEmpty()) {
        qvrestDiagnostic(QStringLiteral("parameter is nil"));
        return {};
    }
    QString text = QStringLiteral("https://%1").arg(host);
    if (d.path != "/") text += d.path.startsWith('/') ? d.path : "/" + d.path;
    return text;
}

// One HTTPS exchange on the calling thread; none when no request could be formed.
std::optional<QVariantMap> exchange(const QString& host, const QString& base, const Descriptor& d,
                                    const Credentials& c) {
    // The verb is compared in upper case below, so a descriptor with "get" still gets its query
    // text and goes out as a GET.
    const QString method = d.method.toUpper();
    QString text = base;
    // The query is added to a copy, while the caller keeps the base without it for its own test on
    // the path.
    if (method == "GET" && !d.data.isEmpty()) text += "?" + urlEncodedKeyValueString(d.data);
    const QUrl url(text, QUrl::StrictMode);
    // Strict parsing refuses a malformed address instead of repairing it. The result is no
    // exchange at all, which is different from a failed one: the time-out count is not touched.
    if (!url.isValid() || url.host().isEmpty()) {
        qvrestDiagnostic(QStringLiteral("Unable to create request %1 %2 with parameters %3")
                             .arg(method, text, QString::fromUtf8(jsonEncoded(d.data))));
        return std::nullopt;
    }

    QNetworkRequest req(url);
    // Answers describe the scanner's present state, so a cached one must not be used.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The limit depends on the resource: 50 s for firmware control, 20 s for the polled hardware
    // status and 60 s otherwise. The text searched includes the query.
    int timeoutSeconds = 60;
    if (text.contains("firmware-control"))
        timeoutSeconds = 50;
    else if (text.contains("hardware-status"))
        timeoutSeconds = 20;
    // Qt counts this time from the last transferred bytes, so a long download goes on while data
    // keeps coming. The lower bound of 1 ms matters because Qt takes 0 as "no time-out": 20 s
    // scaled by 0.00001 would be cut to 0.
    req.setTransferTimeout(std::max(1, int(timeoutSeconds * 1000 * g_timeoutScale.load())));
    // The scanners present self-made certificates: the chain cannot be validated, so the
    // certificate is pinned per scanner instead (checked on the errors below and once encrypted).
    req.setSslConfiguration(QSslConfiguration::defaultConfiguration());

    QByteArray body;
    // The range test depends on the numeric order of the encodings, with kQuery lowest and
    // kMultipart highest, so a new encoding must be placed with this in mind. A multipart request
    // without a boundary gets neither token nor body.
    const bool bearer = d.requestEncoding >= kQuery && d.requestEncoding <= kMultipart &&
                        (d.requestEncoding != kMultipart || !c.boundary.isEmpty());
    // Before a session is open the id is empty and the header is left out, which is how the
    // request that creates the session goes.
    if (bearer && !c.sessionID.isEmpty()) req.setRawHeader("Authorization", "Bearer " + c.sessionID.toUtf8());
    switch (d.requestEncoding) {
    case kJson:
        req.setRawHeader("Content-Type", "application/json; charset=utf-8");
        body = jsonEncoded(d.data);
        break;
    case kJpeg:
        req.setRawHeader("Content-Type", "image/jpeg");
        break;
    case kMultipart:
        // The body is the JSON part, then the binary part when there are bytes, then the closing
        // delimiter with its two extra dashes. The boundary comes from the caller and must not
        // occur inside the data, because the receiver splits the body on it.
        if (c.boundary.isEmpty()) break;
        req.setRawHeader("Content-Type", "multipart/form-data; boundary=" + c.boundary.toUtf8());
        body += "--" + c.boundary.toUtf8() + "\r\n";
        body += "Content-Disposition: form-data; name=\"json_data\"\r\n";
        body += "Content-Type: application/json; charset=utf-8\r\n\r\n";
        body += jsonEncoded(d.data) + "\r\n";
        // Without binary data the whole part is left out rather than sent empty, so the scanner
        // gets the JSON part alone.
        if (!c.binaryData.isEmpty()) {
            body += "--" + c.boundary.toUtf8() + "\r\n";
            body += "Content-Disposition: form-data; name=\"binary_data\"; filename=\"" +
                    c.fileName.toUtf8() + "\"\r\n";
            body += "Content-Type: application/octet-stream\r\n\r\n";
            body += c.binaryData + "\r\n";
        }
        body += "--" + c.boundary.toUtf8() + "--\r\n";
        break;
    default:
        break;
    }
    QList<QPair<QByteArray, QByteArray>> headers;
    for (const QByteArray& name : req.rawHeaderList())
        headers.append({name, req.rawHeader(name)});
    // For multipart the log is given an empty body, so an uploaded file is not written out there
    // in hexadecimal. The message is built inside the macro and costs nothing when the entry goes
    // nowhere.
    QVREST_LOG_DETAIL(1, "Request\n" + QVNetworkComLogManager::formatRequestString(
                                           method, url.toString(QUrl::RemoveUserInfo), headers,
                                           d.requestEncoding == kMultipart ? QByteArray() : body, kLogRange));

    // One manager per exchange, on the calling thread: no connection is reused between requests,
    // and the connection to the scanner never goes through a proxy.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    // A plain GET uses the manager's own call; the other requests go through sendCustomRequest,
    // which takes the verb as text together with the body.
    QNetworkReply* reply = method == "GET" && body.isEmpty()
                               ? manager.get(req)
                               : manager.sendCustomRequest(req, method.toUtf8(), body);
    // The reply's handlers belong to objects of this thread that go before the reply does, so that
    // they end here. Tied to the reply, they would end with its connections, which the manager's
    // network thread may clear up as its half of the exchange winds down.
    QObject handlers;
    // Set by the two handlers below and read after the loop. It separates a refused certificate
    // from an ordinary connection failure, which Qt's error code alone would not do.
    bool pinRefused = false;
    // A self-made certificate raises errors here on each connection. They are ignored when the pin
    // matches; otherwise they are left standing, and Qt then fails the handshake by itself.
    QObject::connect(reply, &QNetworkReply::sslErrors, &handlers,
                     [reply, host, &pinRefused](const QList<QSslError>& errors) {
                         const QSslCertificate cert = reply->sslConfiguration().peerCertificate();
                         if (certificatePinned(host, cert))
                             reply->ignoreSslErrors(errors);
                         else
                             pinRefused = true;
                     });
    // A certificate that validates raises no sslErrors, so the pin must be checked here as well.
    // Qt emits this signal after the handshake and before the request is sent, so an abort here
    // keeps the token and body from leaving.
    QObject::connect(reply, &QNetworkReply::encrypted, &handlers, [reply, host, &pinRefused] {
        if (!certificatePinned(host, reply->sslConfiguration().peerCertificate())) {
            pinRefused = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    bool tooLarge = false;
    // The announced length is tested along with the received one, so an oversized answer that
    // states its length is stopped at the first progress report. Without a stated length the total
    // is -1, and the received bytes decide.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &handlers,
                     [reply, &tooLarge](qint64 received, qint64 total) {
                         if (received > kMaxAnswerBytes || total > kMaxAnswerBytes) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    // A quit before exec would be lost and the loop would wait for ever, hence the test for a
    // reply that has already finished. User input is held back, but timers and queued calls of the
    // calling thread still run while it waits here.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    // An invalid status means that no HTTP answer counts. After a refused pin the reply's
    // attribute is not even looked at.
    const QVariant status =
        pinRefused ? QVariant() : reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray answer = reply->readAll();
    int serverError = 0;
    QString errorText;
    if (pinRefused) {
        serverError = -1202; // the server's certificate is not the trusted one
        errorText = QStringLiteral("the scanner's certificate differs from the one pinned for it");
        qvrestDiagnostic(QStringLiteral("Response error :") + errorText);
    } else if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
        // The transfer time-out ends the reply as cancelled; only the framework's own aborts are
        // cancellations.
        const bool timedOut = reply->error() == QNetworkReply::TimeoutError ||
                              (reply->error() == QNetworkReply::OperationCanceledError && !tooLarge);
        // kTimedOut is the one value serverErrCounter counts. A refused connection, for example,
        // gives -1004 and so resets the count.
        serverError = timedOut                                                  ? qvrest::kTimedOut
                      : reply->error() == QNetworkReply::OperationCanceledError ? -999
                                                                                : -1004;
        errorText = reply->errorString();
        qvrestDiagnostic(QStringLiteral("Response error :") + errorText);
    }
    reply->deleteLater();

    QVariantMap out;
    // Status 200 alone is success; 201 or 204 would be reported as kHttpStatusNotOK. The three
    // outcomes are 200, kHttpStatusNotOK for another status and kUnknown when there was no answer.
    const bool ok = status.isValid() && status.toInt() == 200;
    out.insert(qvrest::ResponseErrorCode, !status.isValid() ? qvrest::kUnknown
                                          : ok              ? 200u
                                                            : qvrest::kHttpStatusNotOK);
    if (status.isValid() && !ok)
        qvrestDiagnostic(QStringLiteral("Response statusCode : %1").arg(status.toInt()));
    QVariant decoded;
    // Raw answers are files or images, but the scanner's error bodies are JSON even for those
    // resources. The bytes are therefore passed on at status 200 and parsed otherwise, which lets
    // errorResponse find the title.
    if (d.responseEncoding == kRaw) {
        if (answer.isEmpty())
            qvrestDiagnostic(QStringLiteral("Error data"));
        else
            decoded = ok ? QVariant(answer) : responseAsJSON(answer);
    } else if (d.responseEncoding == kJsonAnswer && status.isValid()) {
        decoded = responseAsJSON(answer);
    }
    const QString shown =
        QVNetworkComLogManager::formatResponseString(decoded, kLogRange, status.toInt(), errorText);
    QVREST_LOG_DETAIL(1, "Response\n" + (shown.isEmpty() ? QStringLiteral("(null)") : shown));
    // The key is left out when nothing could be decoded. Readers then get an invalid variant,
    // which the checks treat as an empty answer.
    if (decoded.isValid()) out.insert(qvrest::ResponseData, decoded);
    out.insert(qvrest::ResponseServerErrorCode, serverError);
    return out;
}

} // namespace

// Takes effect for exchanges that begin afterwards; one already running keeps the time-out it was
// given.
void qvrest::setTimeoutScaleForTesting(double factor) {
    g_timeoutScale = factor;
}

// Maps {"title": "no_session"} to 0xCC000002, for example. A missing or unlisted title gives
// kUnknown, so the result is an error code even for an answer without content; callers must rule
// out success first.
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

QVNetworkDevice::QVNetworkDevice(const QString& host) : hostAddress(host) {}

// Both threads use this object's members, so they have to end before the members go. A std::thread
// that is still joinable when destroyed would end the program.
QVNetworkDevice::~QVNetworkDevice() {
    invalidTimer();
    {
        // The flag is set under the queue's mutex, so the worker cannot miss it between testing
        // its condition and going to sleep. The join waits for a job in progress, which can last
        // as long as that request's time-out; jobs still queued are dropped.
        std::lock_guard lock(m_asyncMutex);
        m_asyncStopping = true;
    }
    m_asyncCv.notify_all();
    if (m_asyncThread.joinable()) m_asyncThread.join();
    std::lock_guard lock(m_timerMutex);
    if (m_timerThread.joinable()) {
        // A thread cannot join itself, so if the watch's own thread brings about the destruction,
        // it is detached.
        if (m_timerThread.get_id() == std::this_thread::get_id())
            m_timerThread.detach();
        else
            m_timerThread.join();
    }
}

// Returns nothing when no request was sent, and a dictionary once an exchange took place, even a
// failed one. run turns the first case into kUnknown.
std::optional<QVariantMap> QVNetworkDevice::request(const Descriptor& d) {
    const QString base = urlText(hostAddress, d);
    if (base.isEmpty()) return std::nullopt;
    // Two time-outs in a row: the scanner is taken as not answering until the next session.
    if (m_serverErrCount > 1) return std::nullopt;
    // The session id and the multipart fields are copied from the device at this point, so they
    // must be set before the call, as run does.
    const std::optional<QVariantMap> response =
        exchange(hostAddress, base, d, {sessionID, boundary, fileName, binaryData});
    // The frequently polled hardware status never moves the count.
    if (response && !base.contains("hardware-status")) serverErrCounter(*response);
    return response;
}

// kOK says that the job is queued, not that the scanner answered. Jobs run one after another on a
// single thread, started with the first of them, and the handler is called there. They carry no
// credentials and do not look at the time-out count.
uint32_t QVNetworkDevice::requestAsync(const Descriptor& d, qvrest::ResponseHandler handler) {
    const QString base = urlText(hostAddress, d);
    if (base.isEmpty()) return qvrest::kUnknown;
    std::lock_guard lock(m_asyncMutex);
    if (!m_asyncThread.joinable()) m_asyncThread = std::thread([this] { runAsyncQueue(); });
    // Host, URL and descriptor are captured by value, because the caller's objects may be gone by
    // the time the job runs.
    m_asyncJobs.push_back([host = hostAddress, base, d, handler = std::move(handler)] {
        const std::optional<QVariantMap> response = exchange(host, base, d, {});
        // The handler is not called when no request could be formed, so a caller must not count on
        // hearing back.
        if (response && handler) handler(*response);
    });
    m_asyncCv.notify_all();
    return qvrest::kOK;
}

// The lock is given up before a job runs; otherwise requestAsync would block its callers for the
// length of an exchange.
void QVNetworkDevice::runAsyncQueue() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_asyncMutex);
            m_asyncCv.wait(lock, [this] { return m_asyncStopping || !m_asyncJobs.empty(); });
            // Stopping is tested before the queue is looked at, so jobs still waiting are
            // abandoned rather than worked off during destruction.
            if (m_asyncStopping) return;
            job = std::move(m_asyncJobs.front());
            m_asyncJobs.pop_front();
        }
        job();
    }
}

// Counts consecutive time-outs: two in a row give 2, while time-out, 404, time-out gives 1,
// because an answered request resets it. Without a running watch nothing is counted, so requests
// are not blocked then. When the watch stops after its notification, the count stays frozen at 2.
void QVNetworkDevice::serverErrCounter(const QVariantMap& response) {
    if (!m_timerValid) return;
    const QVariant code = response.value(qvrest::ResponseServerErrorCode);
    if (!code.isValid()) return;
    if (code.toInt() == qvrest::kTimedOut)
        ++m_serverErrCount;
    else
        m_serverErrCount = 0;
}

// The order matters: the old watch is stopped and joined before the delegate it reads is replaced,
// and the flag goes up again only after the join, since the old thread would otherwise carry on.
void QVNetworkDevice::setErrorCallBackDelegateAndStartTimer(std::function<void()> delegate) {
    invalidTimer();
    std::lock_guard lock(m_timerMutex);
    if (m_timerThread.joinable()) m_timerThread.join();
    m_delegate = std::move(delegate);
    m_timerValid = true;
    m_timerThread = std::thread([this] {
        const std::shared_ptr<qv::Clock> clock = qv::Clock::shared();
        // The flag is tested again after the wait, because the watch may have been stopped while
        // it slept.
        while (clock->waitFor(qvrest::kServerErrCheckSeconds, m_timerValid) && m_timerValid)
            doServerErrCheck();
    });
}

// Stops the watch without waiting for its thread, so that thread can call it too, as
// serverErrorNotification does. The thread is joined later, at the next start or in the
// destructor. The exchange lets just the call that really stopped the watch wake the clock.
void QVNetworkDevice::invalidTimer() {
    if (m_timerValid.exchange(false)) qv::Clock::shared()->wakeAll();
}

// The limit of 2 must agree with the one in request, so that the notification comes when requests
// stop going out.
void QVNetworkDevice::doServerErrCheck() {
    if (m_serverErrCount >= 2 && m_timerValid && m_delegate) m_delegate();
}

// Owns the scanner endpoint, builds each request, judges the answer and fills the caller's dictionaries.
class QVNetworkDeviceController {
public:
    // Null before the first session and after a stop; run then answers kUnknown. It holds the
    // session id, the connector id and the time-out count, so replacing it clears them together.
    std::unique_ptr<QVNetworkDevice> device;
    QVNetworkComFrwk::CallBack callback = nullptr;
    void* delegate = nullptr;

    // Goes through dropDevice rather than leaving it to the member's destructor. The watch may be
    // waiting for the main thread, and if that is the thread destroying this, joining the watch
    // without cancelling the relay would not end.
    ~QVNetworkDeviceController() { dropDevice(); }

    // The relay of the server-error notification to the main thread, while the watch's thread waits.
    struct Handoff {
        // Guards the two flags. The state is held by shared pointers because the block queued on
        // the main thread may run after the waiting thread, or even the controller, has gone.
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false, cancelled = false;
    };
    // Guards the pointer below, not what it points to. When both mutexes are needed, this one is
    // taken first.
    std::mutex handoffMutex;
    // Set while a relay is under way and null otherwise, so dropDevice can tell whether there is a
    // wait to cancel.
    std::shared_ptr<Handoff> handoff;

    // Stops the device's watch (ending a relay still waiting for the main thread) and drops it.
    void dropDevice() {
        // Also called when no device was ever made, as in the first createSession, so a null
        // device is simply skipped.
        if (!device) return;
        device->invalidTimer();
        {
            // The lock must be released before the device is destroyed. Its destructor joins the
            // watch's thread, which takes this same mutex at the end of the notification to clear
            // the pointer.
            std::lock_guard lock(handoffMutex);
            if (handoff) {
                std::lock_guard l(handoff->mutex);
                handoff->cancelled = true;
                handoff->cv.notify_all();
            }
        }
        // Waits for the device's threads through its destructor, so a job of the asynchronous
        // queue in progress can delay this.
        device.reset();
    }

    // On the watch's thread after two time-outs in a row: the caller's callback gets 1 on the main
    // thread, and this waits until it has run; then the watch stops, so the relay happens once.
    void serverErrorNotification() {
        auto h = std::make_shared<Handoff>();
        {
            std::lock_guard lock(handoffMutex);
            handoff = h;
        }
        // Copied so that the queued block does not need the controller, which may no longer exist
        // when the main thread gets to it.
        const QVNetworkComFrwk::CallBack cb = callback;
        void* const d = delegate;
        const bool queued = qv::mainQueueAsync([h, cb, d] {
            {
                // A relay cancelled before the main thread reached it skips the callback. The lock
                // is released before the callback runs, because the callback may itself end the
                // session, and dropDevice takes this mutex.
                std::lock_guard l(h->mutex);
                if (h->cancelled) return;
            }
            if (cb) cb(d, 1);
            std::lock_guard l(h->mutex);
            h->done = true;
            h->cv.notify_all();
        });
        // Waiting makes sense only if the block was really queued; otherwise nobody would ever set
        // done.
        if (queued) {
            std::unique_lock l(h->mutex);
            h->cv.wait(l, [&h] { return h->done || h->cancelled; });
        } else {
            qvrestDiagnostic(QStringLiteral("no main thread to report the server error on"));
        }
        {
            std::lock_guard lock(handoffMutex);
            handoff.reset();
        }
        // After a cancellation another thread is taking the device down in dropDevice and has
        // stopped the watch already, so the device is left alone here.
        if (!h->cancelled && device) device->invalidTimer();
    }

    // The device's connector id with its non-empty ids only; empty when there is none.
    QVariantMap connectorID() const {
        // An account_id alone is enough for a result that is not empty; the missing local_id is
        // then merely logged. With neither id, run refuses the operations that need a connector.
        QVariantMap id;
        if (!device) return id;
        const QVariantMap& held = device->dictConnectorID;
        if (held.value("local_id").toString().isEmpty())
            qvrestDiagnostic(QStringLiteral("local id does not exist"));
        else
            id.insert("local_id", held.value("local_id"));
        if (!held.value("account_id").toString().isEmpty()) id.insert("account_id", held.value("account_id"));
        return id;
    }

    // What sets one operation apart from the others, for run to carry out. run calls build and
    // check before it returns, so their lambdas may capture the operation's parameters and locals
    // by reference.
    struct Call {
        std::function<Descriptor(const QVariantMap& connector)> build;
        // When false, build gets an empty map and the operation works without registered ids.
        bool needsConnector = true;
        std::function<uint32_t(const QVariant&)> check; // null: status 200 alone succeeds
        // Concerns successful answers only; the body of a failed one is merged in either case.
        bool mergeOnSuccess = false;
        QByteArray* dataOut = nullptr;
        bool dataOnlyWithBytes = false; // an empty answer leaves dataOut as it was
        QVariantMap boundary;           // the multipart fields, when this request is multipart
        bool multipart = false;
    };

    // The common path of the operations: test the device and connector, hand over the multipart
    // fields, build and send, then judge the answer. The response may be null, in which case
    // nothing is merged.
    uint32_t run(const Call& call, QVariantMap* response) {
        if (!device) return qvrest::kUnknown;
        QVariantMap connector;
        if (call.needsConnector) {
            connector = connectorID();
            if (connector.isEmpty()) return qvrest::kUnknown;
        }
        if (call.multipart) {
            // The device carries these fields because request takes them from there. They remain
            // set after the call, but other encodings do not read them.
            device->boundary = call.boundary.value("boundary").toString();
            device->fileName = call.boundary.value("filename").toString();
            device->binaryData = call.boundary.value("binary-data").toByteArray();
        }
        // When nothing was sent, the empty map yields code 0 and invalid data, which end in
        // kUnknown below.
        const QVariantMap answer = device->request(call.build(connector)).value_or(QVariantMap());
        const uint32_t code = answer.value(qvrest::ResponseErrorCode).toUInt();
        const QVariant data = answer.value(qvrest::ResponseData);
        // A 401 with {"title": "session_timeout"}, for example, arrives as kHttpStatusNotOK. Its
        // body is merged into the response and 0xCC000003 is returned.
        if (code != 200) {
            merge(response, data);
            return qvrest::errorResponse(data);
        }
        const uint32_t result = call.check ? call.check(data) : qvrest::kOK;
        // A scanner can also report a failure in the body under status 200. That body is merged
        // even where success would merge nothing, so the caller can read the reason.
        if (result != qvrest::kOK || call.mergeOnSuccess) merge(response, data);
        // By default an empty answer clears the caller's buffer, so old bytes are not taken for
        // new ones.
        if (result == qvrest::kOK && call.dataOut &&
            (!call.dataOnlyWithBytes || !data.toByteArray().isEmpty()))
            *call.dataOut = data.toByteArray();
        return result;
    }
};

namespace {
// For operations whose success has no content. An answer with entries counts as a failure, even
// when its title is unknown and only kUnknown comes out.
uint32_t emptyAnswerOK(const QVariant& a) {
    return isEmptyAnswer(a) ? qvrest::kOK : qvrest::errorResponse(a);
}
// These operations may confirm with {"status": "success"} as well as with an empty answer; another
// status falls through to errorResponse.
uint32_t deviceInfoOK(const QVariant& a) {
    if (isEmptyAnswer(a) || (a.typeId() == QMetaType::QVariantMap && a.toMap().value("status") == "success"))
        return qvrest::kOK;
    return qvrest::errorResponse(a);
}
// Puts the ids beside the other query keys, since query text cannot nest. The device's ids replace
// equal keys given by the caller.
QVariantMap withIds(QVariantMap query, const QVariantMap& connector) {
    copyIfPresent(query, connector, {"local_id", "account_id"});
    return query;
}
// The counterpart for POST bodies, where the ids go as a nested "connector_id" object. With an
// empty connector the parameters stay as they are.
QVariantMap withConnector(QVariantMap parameters, const QVariantMap& connector) {
    if (!connector.isEmpty()) parameters.insert("connector_id", connector);
    return parameters;
}
// Every counter flag that is not the text "true" goes out as "false".
QVariantMap normaliseClearFlags(QVariantMap eep) {
    // A section the caller left out is not created, but in a section that is present the listed
    // keys missing from it are added as "false". {"count": {"total": true, "total_job": 1}}
    // becomes total "true" and the other seven "false". Keys not listed are kept.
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

// Constructor and destructor are defined here because the header only declares the controller's
// class, and unique_ptr needs the complete type to delete it.
QVNetworkComFrwk::QVNetworkComFrwk() : m_controller(std::make_unique<QVNetworkDeviceController>()) {}
QVNetworkComFrwk::~QVNetworkComFrwk() = default;

void QVNetworkComFrwk::setCallBackFunAndDelegate(CallBack callback, void* delegate) {
    QVNetworkDeviceController* c = m_controller.get();
    // The watch belongs to the device, so this has an effect only after createSession and must be
    // repeated after each new session.
    if (!c->device) return;
    // The lambda holds a bare pointer to the controller. It stays valid because the controller's
    // destructor drops the device, which ends the watch's thread.
    c->device->setErrorCallBackDelegateAndStartTimer([c] { c->serverErrorNotification(); });
    // A null callback still starts the watch, and with it the blocking of requests after two
    // time-outs, but an earlier callback and delegate stay in place.
    if (callback) {
        c->callback = callback;
        c->delegate = delegate;
    }
}

void QVNetworkComFrwk::setConnectorID(const QVariantMap& connectorId) {
    // Ignored without a device, and lost when createSession replaces the device, so it belongs
    // after the session has been opened.
    if (m_controller->device) m_controller->device->dictConnectorID = connectorId;
}

namespace {
// A copy of the last level set through either setter below, so that logModeLevel can answer
// without the log manager.
std::atomic<int> g_logModeLevel{0};
}

void QVNetworkComFrwk::setLogModeLevel(int level) {
    g_logModeLevel = level;
    QVNetworkComLogManager::sharedManager().setLogModeLevel(level);
}
int QVNetworkComFrwk::logModeLevel() {
    return g_logModeLevel;
}

void QVNetworkComFrwk::setLogInfo(const QString& path, int level, uint32_t maxFileKBSize) {
    g_logModeLevel = level;
    QVNetworkComLogManager::sharedManager().setLogInfo(path, level, maxFileKBSize);
}

uint32_t QVNetworkComFrwk::createSession(const QString& address, const QVariantMap& request,
                                         QVariantMap* response) {
    // A new session replaces the device, also when the session is then refused.
    m_controller->dropDevice();
    m_controller->device = std::make_unique<QVNetworkDevice>(address);
    // The new device is already in place at this point, so later calls find an endpoint, but it
    // holds no session id and its requests go without a token.
    if (request.value("password").toString() == "1") return qvrest::kSessionNotOpened;
    QVariantMap parameters = request;
    const int timeout = parameters.value("timeout_minute").toInt();
    if (!parameters.contains("timeout_minute"))
        qvrestDiagnostic(QStringLiteral("timeout_minute does not exist"));
    // Accepted values are 1 to 480. A missing or non-numeric entry reads as 0, so it becomes 1, as
    // does 481, while 480 is kept.
    if (timeout <= 0 || timeout > 480) parameters.insert("timeout_minute", 1);
    // The key is sent only if the caller gave it, and its value is replaced by an empty text.
    if (parameters.contains("scanner_code")) parameters.insert("scanner_code", QString());
    // Only ids that are not empty are passed on, and the object is sent even when both are
    // missing. They are not stored in the device: operations that need a connector still require
    // setConnectorID or a successful registration.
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
    // Status 200 is not enough here: without a session id the session is useless, so that counts
    // as an error. The id is stored in the device for later requests and is not merged into the
    // response, as mergeOnSuccess stays false.
    call.check = [device](const QVariant& a) {
        const QString id = a.toMap().value("session_id").toString();
        if (a.typeId() != QMetaType::QVariantMap || id.isEmpty()) return qvrest::errorResponse(a);
        device->sessionID = id;
        return qvrest::kOK;
    };
    return m_controller->run(call, response);
}

// The device is dropped whatever the scanner answers, so a failed delete still ends the session on
// this side. The result is that of the delete request, and kUnknown when there was no device.
uint32_t QVNetworkComFrwk::stopAllProcess() {
    QVariantMap ignored;
    QVNetworkDeviceController::Call call;
    call.needsConnector = false;
    call.build = [](const QVariantMap&) { return post("/api/v2/session/", "delete", {}, kJson, false); };
    call.check = emptyAnswerOK;
    const uint32_t rc = m_controller->run(call, &ignored);
    m_controller->dropDevice();
    return rc;
}

// The scanner is not told, so this does not block on a request of its own and succeeds without a
// session too.
uint32_t QVNetworkComFrwk::stopAllProcessWithoutDeleteSession() {
    m_controller->dropDevice();
    return qvrest::kOK;
}

uint32_t QVNetworkComFrwk::getDeviceInfoProcess(const QVariantMap& request, QVariantMap* response, int mode) {
    QVNetworkDeviceController::Call call;
    // The general information needs no registered connector, the hardware status does. Another
    // mode gives an empty descriptor and thus kUnknown.
    call.needsConnector = mode == 1;
    call.mergeOnSuccess = true;
    call.build = [&](const QVariantMap& c) -> Descriptor {
        if (mode == 0) return get("/api/v2/device-info", request);
        if (mode != 1) return {};
        QVariantMap query = request;
        const int op = query.value("operation_code").toInt();
        // For the operation codes 1 to 3 the data type is removed even if the caller gave one;
        // with 0 or 4 it is passed on.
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
        // Only these four sections are forwarded; other keys of the request are dropped without
        // notice.
        if (mode == 0) {
            copyIfPresent(parameters, request, {"eep", "sop", "imff", "system"});
            return post("/api/v2/device-info/", "apply", parameters);
        }
        if (mode != 1) return {};
        // A missing section is logged but does not stop the request, which then carries the
        // connector id alone.
        if (!request.contains("eep"))
            qvrestDiagnostic(QStringLiteral("eep does not exist"));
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
        // The scanner gets 1 or 0 and nothing else: a missing value, a 2 or a text that is not a
        // number all become 0.
        query.insert("detail", detail.toInt() == 1 ? 1 : 0);
        return get("/api/v2/init-function/connector-info", withIds(query, c));
    };
    return m_controller->run(call, response);
}

uint32_t QVNetworkComFrwk::postInitFunctionProcess(const QVariantMap& request, QVariantMap* response,
                                                   int mode) {
    QVNetworkDeviceController::Call call;
    // Registering is what gives the device its connector id, so mode 1 cannot demand one
    // beforehand.
    call.needsConnector = mode != 1;
    call.check = emptyAnswerOK;
    call.mergeOnSuccess = true;
    call.build = [&](const QVariantMap& c) -> Descriptor {
        QVariantMap parameters;
        switch (mode) {
        case 0:
            copyIfPresent(parameters, request, {"occupier_info"});
            // The computer's local time goes out in ISO form, to the second and without an offset
            // from UTC.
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
    // The id is taken from the request, not from the answer, and only after the scanner has
    // accepted it. From then on connectorID supplies it to the other operations.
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
        // Unlocking requires a connector id to be held, because run checks for it, but the id is
        // not part of this body. The delete in mode 1 does send it.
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
    // The builder's default branch serves mode 6, so an unknown mode has to be stopped here; mode
    // 7 would otherwise go out as "notify".
    if (mode < 0 || mode > 6) return qvrest::kUnknown;
    QVNetworkDeviceController::Call call;
    call.mergeOnSuccess = mode == 1;
    // Beginning a scan must answer with "detected", which is merged for the caller. The other
    // modes expect an empty answer, so content there is judged as an error.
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
        // Writes "false" under the second key when the first is present with a value other than
        // "true". An absent key is not added, and a "true" stays as it is.
        auto flagFalse = [&control](const char* test, const char* set) {
            if (control.contains(test) && control.value(test).toString() != "true")
                control.insert(set, "false");
        };
        switch (mode) {
        case 0:
            copyIfPresent(p, request, {"task", "device_setting"});
            return post("/api/v2/scan-control/task/", "register", p);
        case 1:
            // With the same key for test and target this normalises in place: an "ignore_mf" of 0
            // goes out as the text "false".
            for (const char* k : {"mf_recovery", "after_pause", "ignore_mf"})
                flagFalse(k, k);
            if (request.contains("control_function")) p.insert("control_function", control);
            copyIfPresent(p, request, {"other_info"});
            return post("/api/v2/scan-control/", "begin", p);
        case 2:
            // These numbers are sent in any case, as integers; one missing from the request goes
            // out as 0.
            for (const char* k : {"image_block_num", "image_part_num", "last_image_block_num"})
                p.insert(k, request.value(k).toLongLong());
            return post("/api/v2/scan-control/images/", "delete", p);
        case 3:
            return post("/api/v2/scan-control/", "end", p);
        case 4:
        case 5:
            // Here the tested key and the written one differ: {"panel_limit": "false"} in mode 4
            // gains "cancel": "false", and "panel_limit" itself stays unchanged.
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
    // The buffer is passed on for the image bytes alone. With it set in mode 0, run would
    // overwrite it with the empty byte form of a JSON map.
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
    // The network settings can be read before a connector is registered, whereas
    // postNetworkConfigProcess needs one.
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
    // There is no check here, so status 200 alone is success. Only the server check of mode 4
    // hands an answer back.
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
        // The whole request is passed through after the connector, so a "connector_id" in it would
        // replace the one from the device.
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
    // The modes are the other way round than in getScanControlProcess: here 0 fetches raw bytes
    // into the buffer and 1 a JSON answer for the dictionary.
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
    // Both upload modes take the boundary, file name and bytes from the separate dictionary. Mode
    // 0 sends nothing of the request itself, mode 2 sends its entries in the JSON part.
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
            qvrestDiagnostic(QStringLiteral("Post Profile Request failed"));
            return {};
        }
    };
    return m_controller->run(call, response);
}

namespace {
// The connector and target are inserted after the request's entries, so they replace a
// "connector_id" or "target" given by the caller.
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
        // As in authParameters the target is fixed to 1, but a GET needs the ids beside it instead
        // of nested.
        QVariantMap query = request;
        query.insert("target", 1);
        return get("/api/v2/session/auth-info", withIds(query, c));
    };
    return m_controller->run(call, response);
}

// The response parameter is left unused: a failure is reported through the result code only, and
// its body is not handed back. An empty log is a success that leaves the buffer alone.
uint32_t QVNetworkComFrwk::getMaintenanceProcess(const QVariantMap& request, QVariantMap*, QByteArray* data) {
    QVNetworkDeviceController::Call call;
    call.dataOut = data;
    call.dataOnlyWithBytes = true;
    call.build = [&](const QVariantMap& c) {
        return get(QStringLiteral("/api/v2/maintenance/") + "log", withIds(request, c), kRaw);
    };
    return m_controller->run(call, nullptr);
}

uint32_t QVNetworkComFrwk::postMaintenanceProcess(const QVariantMap& request, QVariantMap* response, int mode,
                                                  const QVariantMap& boundary) {
    QVNetworkDeviceController::Call call;
    call.mergeOnSuccess = mode == 7;
    call.multipart = mode == 5;
    call.boundary = boundary;
    call.build = [&](const QVariantMap& c) -> Descriptor {
        // Both firmware paths contain "firmware-control", by which exchange chooses their 50 s
        // time-out. Renaming the path would change that limit as well.
        const QString base = QStringLiteral("/api/v2/maintenance/");
        QVariantMap p = withConnector({}, c);
        switch (mode) {
        case 4:
            // The version name is the caller's own record; the scanner is not told it.
            p.insert("target_firm", request.value("target_firm").toInt());
            // The numbers are converted so that they go out as integers even if the caller holds
            // them as text; a missing one becomes 0.
            p.insert("control_option", request.value("control_option").toInt());
            copyIfPresent(p, request, {"control_detail"});
            return post(base + "firmware-control/", "update", p);
        case 5:
            p.insert("target", request.value("target").toInt());
            copyIfPresent(p, request, {"upload_info"});
            return post(base + "firmware-control/", "upload", p, kMultipart);
        case 6:
        // The whole request is forwarded, its keys taking precedence over the connector inserted
        // above. The two modes differ in path and verb, and the answer of mode 7 alone is merged
        // on success.
        case 7:
            for (auto it = request.cbegin(); it != request.cend(); ++it)
                p.insert(it.key(), it.value());
            return mode == 6 ? post(base + "device/power-control/", "change", p)
                             : post(base + "log/", "collect", p);
        default:
            qvrestDiagnostic(QStringLiteral("Post Maintenance Request failed: mode %1").arg(mode));
            return {};
        }
    };
    return m_controller->run(call, response);
}
