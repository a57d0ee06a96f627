/*
 * Serves the scanner interface over HTTP on the loop-back addresses. A request first passes the
 * host, preflight and service-state checks, then a wrapper that may authenticate its session and
 * origin, and then its route; exceptions thrown there become JSON errors. A start scan holds
 * scanLock_ from beginning to end: it writes the settings, reserves the daemon, starts the scan
 * and sleeps on a semaphore until results are signalled, the server stops or the daemon is gone.
 * stateMutex_ guards the session id and semaphore that other threads look up meanwhile. Consent
 * prompts are passed to the application's thread while the request thread waits.
 */
#include "WebServerController.h"

#include "PlistManager.h"
#include "QuvindraController.h"
#include "WebSDKLog.h"

#include "qv/appkit/AppKit.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QUrl>

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::websdk {

namespace {

// The most a blob download reads in one step, 128 KiB.
constexpr size_t kBlobChunk = 131072;

const char* statusPhrase(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

// The error response: the status and a JSON body naming the reason.
void sendError(httplib::Response& res, int status, const std::string& reason = {}) {
    res.status = status;
    // Without a reason the status phrase is used, so a plain 403 gives
    // {"error":true,"reason":"Forbidden"}.
    const QJsonObject body{
        {"error", true}, {"reason", QString::fromStdString(reason.empty() ? statusPhrase(status) : reason)}};
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json; charset=utf-8");
}

void sendJson(httplib::Response& res, const QByteArray& json) {
    res.status = 200;
    res.set_content(json.toStdString(), "application/json; charset=utf-8");
}

QString header(const httplib::Request& req, const char* name) {
    return req.has_header(name) ? QString::fromStdString(req.get_header_value(name)) : QString();
}

QString formattedOrigin(const httplib::Request& req) {
    if (!req.has_header("Origin")) return {};
    QString origin = header(req, "Origin");
    if (!origin.endsWith(u'/')) origin += u'/';
    return origin;
}

QString formattedOriginForLog(const httplib::Request& req) {
    if (!req.has_header("Origin")) return {};
    const QString origin = header(req, "Origin");
    const QUrl url(origin, QUrl::StrictMode);
    // An origin that cannot be parsed is logged as it was sent.
    if (!url.isValid() || url.scheme().isEmpty()) return origin;
    QString host = url.host(QUrl::FullyEncoded);
    if (!host.isEmpty()) {
        const QString decoded = QUrl::fromAce(host.toLatin1(), QUrl::IgnoreIDNWhitelist);
        if (!decoded.isEmpty()) host = decoded;
    }
    QString text = url.scheme() + QStringLiteral("://") + host;
    if (url.port() >= 0) text += u':' + QString::number(url.port());
    return text + u'/';
}

// Only the loop-back names with this server's port, so that a rebound DNS name cannot reach it.
bool hostAllowed(const httplib::Request& req, int port) {
    const QString host = header(req, "Host").toLower();
    const QString suffix = u':' + QString::number(port);
    return host == QStringLiteral("localhost") + suffix || host == QStringLiteral("127.0.0.1") + suffix ||
           host == QStringLiteral("[::1]") + suffix;
}

const char* mediaType(const QString& fileName) {
    static const std::pair<const char*, const char*> table[] = {
        {"pdf", "application/pdf"},   {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},
        {"png", "image/png"},         {"tif", "image/tiff"},      {"tiff", "image/tiff"},
        {"gif", "image/gif"},         {"bmp", "image/bmp"},       {"txt", "text/plain"},
        {"json", "application/json"}, {"xml", "application/xml"}, {"zip", "application/zip"},
        {"heic", "image/heic"},
    };
    const QString ext = fileName.section(u'.', -1).toLower();
    // Without a dot, section() returns the whole name, so a file named just "pdf" would otherwise
    // pass for a PDF. "scan.PDF" matches through the lower-casing above.
    if (fileName.contains(u'.'))
        for (const auto& [e, type] : table)
            if (ext == QLatin1String(e)) return type;
    return "application/octet-stream";
}

// Why a start scan failed: the message goes to the log and optRet becomes the result code sent to
// the page.
struct ScanError {
    QString message;
    int optRet;
};

// Where the last request's authenticated session id is kept between authenticator and handler.
thread_local std::optional<QString> t_authenticated;

} // namespace

// ---- origin check and consent --------------------------------------------------------------

QString OriginAuthenticator::authenticate(const httplib::Request& req) {
    if (!req.has_header("sessionid")) throw HttpError{401, {}};
    const QString sessionId = header(req, "sessionid");
    const UserContextRef context = SessionManager::getUserContext(sessionId);
    if (!context) {
        WS_LOG_WARN("Session Auth failed. (" + sessionId + ")");
        throw HttpError{401, {}};
    }
    const QString masked = context->sessionIdEncrypted();
    const QString origin = formattedOrigin(req);
    // The session id alone is not enough: the request must come from the origin that opened the
    // session.
    if (!context->sameWith(origin)) {
        WS_LOG_WARN("Origin not allowed. (" + masked + ", " + formattedOriginForLog(req) + ")");
        throw HttpError{403, {}};
    }
    // Consent is kept in the context, so a confirmed session is not asked again.
    if (context->confirmStatus() == ConfirmStatus::CONFIRMED) {
        WS_LOG_INFO("Origin Auth success. (" + masked + ")");
        return sessionId;
    }
    // An authenticator that may not prompt accepts only sessions confirmed earlier.
    if (!showConfirmDlg_) {
        WS_LOG_WARN("Not allowed. (" + masked + ", " + formattedOriginForLog(req) + ")");
        throw HttpError{403, {}};
    }
    // Another request of this session already has the prompt open; this one is refused instead of
    // waiting for the answer.
    if (context->confirmStatus() == ConfirmStatus::WAITTING) {
        WS_LOG_WARN("Origin Auth busy. (" + masked + ")");
        throw HttpError{403, {}};
    }
    // Lets one prompt at a time through this authenticator. A request of another session gets 403
    // at once and does not queue behind the open prompt.
    if (!lock_.try_lock()) {
        WS_LOG_WARN("Origin Auth busy. (" + masked + ")");
        throw HttpError{403, {}};
    }
    context->setConfirmStatus(ConfirmStatus::WAITTING);
    showConsentPrompt(context); // releases lock_
    // The prompt has stored its answer by now, so the status is read again. A rejected session is
    // not remembered as barred: its next request here asks once more.
    if (context->confirmStatus() == ConfirmStatus::CONFIRMED) {
        WS_LOG_NOTICE("Origin Auth success. (" + masked + ")");
        return sessionId;
    }
    WS_LOG_WARN("Not allowed. (" + masked + ", " + formattedOriginForLog(req) + ")");
    throw HttpError{403, {}};
}

void OriginAuthenticator::showConsentPrompt(const UserContextRef& context) {
    // Holds its own reference to the context, so the session may be destroyed while the prompt is
    // open.
    auto prompt = [this, context] {
        const QString site = context->originOnlyHostAndPort();
        qv::appkit::Alert alert;
        alert.key = QStringLiteral("WebSDKConsent");
        alert.title = QStringLiteral("Quvindra Zove");
        alert.message = QStringLiteral("Quvindra Zove");
        alert.informative =
            site.isEmpty()
                ? QStringLiteral("不明なサイトがスキャナーにアクセスしようとしています。許可しますか？")
                : QStringLiteral("%1 がスキャナーにアクセスしようとしています。許可しますか？").arg(site);
        alert.buttons = {QStringLiteral("はい"), QStringLiteral("いいえ")};
        alert.style = 1;
        alert.escapeButton = 1;
        WS_LOG_NOTICE("Asking for consent: " + alert.informative);
        const int pressed = qv::appkit::AlertPresenter::current().runModal(alert);
        // Only the first button, index 0, confirms; any other result counts as a refusal.
        context->setConfirmStatus(pressed == 0 ? ConfirmStatus::CONFIRMED : ConfirmStatus::REJECTED);
        // Released after the answer is stored, so the next request to take the lock finds the
        // final status.
        lock_.unlock();
    };
    // Returns only when the prompt has finished, which is what lets authenticate read the answer
    // right after it.
    MainThreadRunner::shared().runAndWait(prompt);
}

MainThreadRunner& MainThreadRunner::shared() {
    // Created on first use and never deleted. It is moved to the application's thread so that
    // queued calls to drain run there, which means the application object must exist before the
    // first call.
    static MainThreadRunner* runner = [] {
        auto* r = new MainThreadRunner;
        r->moveToThread(QCoreApplication::instance()->thread());
        return r;
    }();
    return *runner;
}

void MainThreadRunner::runAndWait(const std::function<void()>& work) {
    // The job lives on this stack and the queue holds only its address, so this function must not
    // return before the job is done. It must not be called on the application's thread either, as
    // that would block the event loop that has to run drain.
    Job job{&work};
    std::unique_lock<std::mutex> lock(mutex_);
    jobs_.push_back(&job);
    QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
    // The condition variable is shared by all waiting callers, so each one checks its own job.
    finished_.wait(lock, [&job] { return job.done; });
}

void MainThreadRunner::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    // One call may work through several jobs; the calls queued for the later ones then find the
    // list empty.
    while (!jobs_.empty()) {
        Job* job = jobs_.front();
        jobs_.pop_front();
        // Unlocked while the work runs, so other threads can queue jobs. The job has left the list
        // by now, so a nested event loop that enters drain again cannot run it twice.
        lock.unlock();
        (*job->work)();
        lock.lock();
        // Set under the lock. Once the lock is released the waiting thread may return and its job
        // is gone, so the job is not touched after this.
        job->done = true;
        finished_.notify_all();
    }
}

// ---- the controller -----------------------------------------------------------------------------

WebServerController::WebServerController(int port) : port_(port) {}

WebServerController::~WebServerController() {
    // The listener threads must be joined before the members they use are destroyed.
    shutdownServer();
}

std::optional<QString> WebServerController::currentSessionId() const {
    QMutexLocker locker(&stateMutex_);
    return currentSessionId_;
}

std::shared_ptr<QSemaphore> WebServerController::waitForScanResults() const {
    QMutexLocker locker(&stateMutex_);
    // Null while no scan is waiting. The returned copy keeps the semaphore alive even if the scan
    // ends before the caller releases it.
    return waitForScanResults_;
}

void WebServerController::startServer() {
    // Both loop-back addresses; the IPv6 one only where the machine has it.
    const std::pair<const char*, int> hosts[] = {{"127.0.0.1", AF_INET}, {"::1", AF_INET6}};
    for (const auto& [host, family] : hosts) {
        auto server = std::make_unique<httplib::Server>();
        configure(*server);
        // Never SO_REUSEPORT (the library's default): a second process could then share the port.
        server->set_socket_options([family = family](int sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            // Keeps the IPv6 socket to IPv6, so it does not compete with the IPv4 listener for the
            // same port.
            if (family == AF_INET6) ::setsockopt(sock, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        });
        if (!server->bind_to_port(host, port_)) {
            // A missing IPv6 listener is tolerated once the IPv4 one is bound; failing to bind
            // IPv4 ends the start.
            if (family == AF_INET6 && !servers_.empty()) {
                WS_LOG_INFO(QStringLiteral("No IPv6 loop-back listener on port %1.").arg(port_));
                continue;
            }
            WS_LOG_ERROR(QStringLiteral("startServer Error: Address already in use or not available. (%1)")
                             .arg(QLatin1String(host)));
            shutdownServer();
            WS_LOG_WARN(QStringLiteral("The server on port %1 failed to start.").arg(port_));
            throw SdkError{QV_SDK_Error::ServerStartFailed, {}};
        }
        servers_.push_back(std::move(server));
    }
    for (auto& server : servers_) {
        // Threads start only after the binding loop, so a failed start leaves none running. Each
        // uses a raw pointer into servers_, which must therefore stay filled until the threads are
        // joined.
        threads_.emplace_back([s = server.get()] { s->listen_after_bind(); });
        // The library's stop() does nothing before its loop has marked itself running, so a stop
        // right after the start would leave the loop serving for ever: wait for that mark (the loop
        // sets it first thing).
        for (int waited = 0; !server->is_running() && waited < 5000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    WS_LOG_NOTICE(QStringLiteral("Server started at port %1.").arg(port_));
}

void WebServerController::shutdownServer() {
    // A second call, such as the destructor's after an explicit shutdown, does nothing.
    if (servers_.empty() && threads_.empty()) return;
    // Set before the servers stop, so that new requests get 503 and a waiting start scan gives up
    // at its next check, up to two seconds later. The joins below wait for that.
    shuttingDown.store(true);
    for (auto& server : servers_)
        server->stop();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
    servers_.clear();
    WS_LOG_NOTICE("The server has been shut down.");
}

void WebServerController::configure(httplib::Server& server) {
    // 1048576 bytes; the library answers a longer body with 413.
    server.set_payload_max_length(size_t(Consts::PAYLOAD_MAX_SIZE));
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Comes first, so that even a preflight must name an accepted host.
        if (!hostAllowed(req, port_)) {
            WS_LOG_WARN("Host not allowed. (" + header(req, "Host") + ")");
            sendError(res, 403);
            return httplib::Server::HandlerResponse::Handled;
        }
        // Cross-origin preflight: answered here, the headers added below.
        if (req.method == "OPTIONS" && req.has_header("Access-Control-Request-Method")) {
            res.status = 200;
            return httplib::Server::HandlerResponse::Handled;
        }
        const QString target = QString::fromStdString(req.target);
        // Only new sessions and new scans are refused while out of service; downloads, log uploads
        // and disconnects go on. The prefix test also covers connect with a version, such as
        // /api/scanner/connect/1_2_3.
        if (outOfService.load() && (target.startsWith(QStringLiteral("/api/scanner/connect")) ||
                                    target.startsWith(QStringLiteral("/api/scanner/startscan")))) {
            WS_LOG_WARN("Service has been temporarily suspended.");
            sendError(res, 403);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (shuttingDown.load()) {
            WS_LOG_WARN("The server is shutting down, refusing to respond to the request.");
            sendError(res, 503);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // Keeps a body that sendError has already written, with its reason. Errors the library
            // raises itself, such as 404 for an unknown route, arrive empty and get their JSON
            // here.
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            sendError(res, res.status);
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        // The wildcard lets pages of any origin read the answers, so telling them apart is left to
        // the comparison with the session's origin.
        res.set_header("Access-Control-Allow-Origin", "*");
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS, DELETE, PATCH");
        // The sessionid header has to be listed, or browsers would not send it across origins.
        res.set_header("Access-Control-Allow-Headers",
                       "Accept, Authorization, Content-Type, Origin, X-Requested-With, User-Agent, "
                       "Access-Control-Allow-Origin, sessionid");
        // Browsers may reuse a preflight answer for up to 600 seconds, ten minutes.
        res.set_header("Access-Control-Max-Age", "600");
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) { sendError(res, 500); });

    using Member = void (WebServerController::*)(const httplib::Request&, httplib::Response&);
    // Builds the handler of a route. A null authenticator means the route runs unchecked, as
    // connect has no session yet and disconnect compares the origin itself.
    auto wrap = [this](Member member, OriginAuthenticator* auth) {
        return [this, member, auth](const httplib::Request& req, httplib::Response& res) {
            try {
                // Server threads serve many requests, so an id left by an earlier one must be
                // cleared before this one is judged.
                t_authenticated.reset();
                if (auth) t_authenticated = auth->authenticate(req);
                (this->*member)(req, res);
            } catch (const HttpError& e) {
                sendError(res, e.status, e.reason);
            } catch (const std::exception& e) {
                WS_LOG_ERROR(QStringLiteral("Unknown error. ") + QString::fromUtf8(e.what()));
                sendError(res, 500);
            } catch (const SdkError& e) {
                // SdkError does not derive from std::exception and needs a handler of its own.
                WS_LOG_ERROR(QStringLiteral("Unknown error. ") + e.description);
                sendError(res, 500);
            }
            t_authenticated.reset();
        };
    };
    server.Get("/api/scanner/connect", wrap(&WebServerController::connect, nullptr));
    server.Get(R"(/api/scanner/connect/([^/]+))", wrap(&WebServerController::connect, nullptr));
    server.Post(R"(/api/scanner/disconnect/([^/]+))", wrap(&WebServerController::disconnect, nullptr));
    server.Post("/api/scanner/startscan", wrap(&WebServerController::startScan, &startScanAuth_));
    server.Get(R"(/api/scanner/converttobase64/([^/]+))",
               wrap(&WebServerController::convertToBase64, &convertAuth_));
    server.Get(R"(/api/scanner/converttoblob/([^/]+))",
               wrap(&WebServerController::convertToBlob, &convertAuth_));
    server.Post("/api/scanner/uploadloginfo", wrap(&WebServerController::uploadLogInfo, &convertAuth_));
}

// ---- routes ---------------------------------------------------------------------------------

void WebServerController::connect(const httplib::Request& req, httplib::Response& res) {
    // The route without a version has no capture group, so there is nothing to read.
    if (req.matches.size() > 1) {
        const QString version = QString::fromStdString(req.matches[1].str());
        // The version is only logged; a malformed one is left out of the log and does not stop the
        // connection.
        if (splitJsVersion(version)) WS_LOG_NOTICE("connect by js " + version);
    }
    ConnectResult result;
    try {
        result.sessionid = SessionManager::createSession(formattedOrigin(req));
        result.code = QV_SDK_RESTAPI::Success;
    } catch (const SdkError&) {
        // A failure is still sent with HTTP status 200, and the page learns of it from code 3 and
        // the empty id.
        result.sessionid.clear();
        result.code = QV_SDK_RESTAPI::ErrorCreateSessionId;
    }
    sendJson(res, result.toJson());
}

void WebServerController::disconnect(const httplib::Request& req, httplib::Response& res) {
    const QString sid = req.matches.size() > 1 ? QString::fromStdString(req.matches[1].str()) : QString();
    // The log gets the first eight digits of the id's digest, the same form sessionIdEncrypted
    // gives.
    WS_LOG_NOTICE("begin Disconnect, sid=" +
                  (sid.isEmpty() ? QStringLiteral("(Empty)") : sha256(sid).left(8)));
    // The answer is the bare number, for example -3 for an unknown session.
    auto reply = [&res](QV_SDK_RESTAPI code) { sendJson(res, QByteArray::number(int(code))); };
    const UserContextRef context = sid.isEmpty() ? nullptr : SessionManager::getUserContext(sid);
    if (!context) {
        WS_LOG_WARN("Disconnect sessionid not found");
        return reply(QV_SDK_RESTAPI::ErrorInvalidSessionID);
    }
    const QString origin = formattedOrigin(req);
    const bool accepted =
        context->sameWith(origin) ||
        (origin == QStringLiteral("file://") && context->sameWith(QStringLiteral("null/"))) ||
        (origin == QStringLiteral("null/") && context->originStartsWith(QStringLiteral("https://")));
    if (!accepted) {
        WS_LOG_WARN("Origin not same");
        return reply(QV_SDK_RESTAPI::ErrorInvalidSessionID);
    }
    bool removed = true;
    {
        std::lock_guard<std::mutex> scanning(scanLock_); // waits for a start scan being served
        try {
            SessionManager::destroySession(sid);
        } catch (const SdkError&) {
            // The session has left the map even though its folder remains, so repeating the
            // disconnect answers -3 and not 4 again.
            removed = false;
        }
    }
    if (!removed) {
        WS_LOG_ERROR("Disconnect: Remove session dictionary failed.");
        return reply(QV_SDK_RESTAPI::ErrorDeleteFile);
    }
    WS_LOG_NOTICE("Disconnect finish");
    reply(QV_SDK_RESTAPI::Success);
}

ScanFileInfo WebServerController::convertTo_getFileInfo(const httplib::Request& req, const char* funcName) {
    const QString name = QLatin1String(funcName);
    const bool hasId = req.matches.size() > 1;
    const QString id = hasId ? QString::fromStdString(req.matches[1].str()) : QString();
    WS_LOG_NOTICE("begin " + name + ", id = " + (hasId ? id : QStringLiteral("(Empty)")));
    const UserContextRef context = SessionManager::getUserContext(header(req, "sessionid"));
    if (!context) throw HttpError{401, {}}; // disconnected since the origin check
    if (!hasId) {
        WS_LOG_WARN(name + " id is empty");
        throw HttpError{400, {}};
    }
    bool number = !id.isEmpty();
    for (qsizetype i = 0; number && i < id.size(); ++i) {
        const QChar c = id.at(i);
        // A sign may stand only in front and only with something after it. "+2" passes, "2a" and
        // "+" give 400, and "-1" passes here but fails the range check below with 404.
        if (!((c >= u'0' && c <= u'9') || (i == 0 && (c == u'+' || c == u'-') && id.size() > 1)))
            number = false;
    }
    bool ok = false;
    const qlonglong value = number ? id.toLongLong(&ok) : 0;
    // Also catches a run of digits too long for 64 bits, where toLongLong fails.
    if (!number || !ok) {
        WS_LOG_WARN(name + " id is not a number");
        throw HttpError{400, {}};
    }
    // Takes the files of the whole session, not just the latest scan, so ids from earlier scans
    // stay valid.
    const QList<ScanFileInfo> files = context->getScanFileInfos();
    if (value < 1 || value > files.size()) {
        WS_LOG_WARN(name + " file not found");
        throw HttpError{404, {}};
    }
    // Ids start at 1 and follow the list's order, so id 3 is found at index 2.
    const ScanFileInfo info = files.at(value - 1);
    struct stat st;
    // Uses lstat so that a link is judged as a link: it fails the regular-file test below with
    // 500, while a missing file gives 404.
    if (::lstat(QFile::encodeName(info.filepath).constData(), &st) != 0) {
        WS_LOG_ERROR(name + " file not found");
        throw HttpError{404, {}};
    }
    if (!S_ISREG(st.st_mode) || ::access(QFile::encodeName(info.filepath).constData(), R_OK) != 0) {
        WS_LOG_ERROR(name + " Can't read data from file.");
        throw HttpError{500, {}};
    }
    return info;
}

namespace {
int openRegular(const QString& path, off_t* size) {
    // The file may have been replaced since convertTo_getFileInfo looked at it, so type and size
    // are taken from the opened descriptor itself. The caller owns the returned descriptor; -1
    // means nothing was left open and size was not written.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    *size = st.st_size;
    return fd;
}
} // namespace

void WebServerController::convertToBase64(const httplib::Request& req, httplib::Response& res) {
    const ScanFileInfo info = convertTo_getFileInfo(req, "ConvertToBase64");
    off_t size = 0;
    const int fd = openRegular(info.filepath, &size);
    if (fd < 0) {
        WS_LOG_ERROR("ConvertToBase64 Can't read data from file.");
        throw HttpError{500, {}};
    }
    QByteArray data;
    data.resize(qsizetype(size));
    qsizetype done = 0;
    // pread may return less than asked or be interrupted, so reading goes on until the buffer is
    // full or the file ends.
    while (done < data.size()) {
        const ssize_t n = ::pread(fd, data.data() + done, size_t(data.size() - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    ::close(fd);
    // Drops the part of the buffer that was not filled, in case the file became shorter after its
    // size was taken.
    data.truncate(done);
    res.status = 200;
    res.set_content(data.toBase64().toStdString(), "text/plain; charset=utf-8");
}

void WebServerController::convertToBlob(const httplib::Request& req, httplib::Response& res) {
    const ScanFileInfo info = convertTo_getFileInfo(req, "ConvertToBlob");
    off_t size = 0;
    const int fd = openRegular(info.filepath, &size);
    if (fd < 0) {
        WS_LOG_ERROR("ConvertToBlob Can't read data from file.");
        throw HttpError{500, {}};
    }
    // The library calls the content provider after this function has returned, so the descriptor
    // must outlive it. The provider holds a copy of the pointer, and the deleter closes the file
    // when the last copy goes.
    auto file = std::shared_ptr<int>(new int(fd), [](int* p) {
        ::close(*p);
        delete p;
    });
    res.status = 200;
    res.set_content_provider(size_t(size), mediaType(info.fileName),
                             [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                 // One call sends at most one chunk, and the library calls again
                                 // with the next offset. A file of 300000 bytes goes out as
                                 // 131072, 131072 and 37856.
                                 std::vector<char> buffer(std::min(length, kBlobChunk));
                                 ssize_t n;
                                 do {
                                     n = ::pread(*file, buffer.data(), buffer.size(), off_t(offset));
                                 } while (n < 0 && errno == EINTR);
                                 if (n <= 0)
                                     return false; // the file shrank or failed: the connection is closed
                                 return sink.write(buffer.data(), size_t(n));
                             });
}

void WebServerController::uploadLogInfo(const httplib::Request& req, httplib::Response& res) {
    QString text;
    const QString type = header(req, "Content-Type").toLower();
    if (type.startsWith(QStringLiteral("application/json"))) {
        // The body is a bare JSON string, while QJsonDocument reads an array or object at the top
        // level; the brackets make it an array. The size check then refuses a body such as
        // "a","b", which would become two elements.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + QByteArray::fromStdString(req.body) + "]");
        if (!doc.isArray() || doc.array().size() != 1 || !doc.array().at(0).isString())
            throw HttpError{400, {}};
        text = doc.array().at(0).toString();
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8);
        text = decoder(QByteArray::fromStdString(req.body));
        // Bytes that are not valid UTF-8 are refused and not logged with replacement characters.
        if (decoder.hasError()) throw HttpError{400, {}};
    }
    WS_LOG_NOTICE("begin UploadLogInfo");
    constexpr qsizetype kPiece = 10000;
    if (text.size() <= kPiece) {
        WS_LOG_NOTICE(text);
    } else {
        // Splits long text into numbered lines: 25000 characters become PART000 and PART001 with
        // 10000 each and PART002 with 5000.
        for (qsizetype at = 0, n = 0; at < text.size(); at += kPiece, ++n)
            WS_LOG_NOTICE(QString::asprintf("[PART%03d] ", int(n)) + text.mid(at, kPiece));
    }
    sendJson(res, "0");
}

// ---- start scan -----------------------------------------------------------------------------

void WebServerController::startScan(const httplib::Request& req, httplib::Response& res) {
    WS_LOG_NOTICE("begin StartScan");
    // The wrapper sets the id only on a route with an authenticator, so this holds if the route
    // were registered without one.
    if (!t_authenticated) {
        WS_LOG_ERROR("Failed to get sessionId from auth");
        ScanResult result;
        result.code = int(QV_SDK_RESTAPI::ErrorInvalidSessionID);
        return sendJson(res, result.toJson());
    }
    if (req.body.empty()) throw HttpError{400, {}};
    const std::optional<ScanProperty> property = ScanProperty::decode(QByteArray::fromStdString(req.body));
    if (!property) throw HttpError{400, "The body is not a JSON object."};
    sendJson(res, runStartScan(*t_authenticated, *property).toJson());
}

void WebServerController::releaseScanner() {
    const qint32 answer =
        QuvindraController::sendQVAssociatedAPPParamToQVDazu(QuvindraController::Release, 0);
    // A failed release is only logged. It does not change the scan's own result, which the page
    // still receives.
    if (answer == 0) return;
    const int n = QuvindraController::getQuvindraReturnValue(
        QuvindraController::ReleaseFailed, answer == QuvindraController::kLinkFailed ? 99 : answer);
    if (n != 0) WS_LOG_ERROR(QStringLiteral("CloseScanner Error. (%1)").arg(n + 400));
}

ScanResult WebServerController::runStartScan(const QString& sessionId, const ScanProperty& property) {
    // Does not wait: a second start scan is answered with 101 at once. The lock lasts until this
    // function returns, and disconnect takes the same lock before it removes a session.
    std::unique_lock<std::mutex> scanning(scanLock_, std::try_to_lock);
    if (!scanning.owns_lock()) {
        WS_LOG_WARN("StartScan is running by other user");
        ScanResult busy;
        busy.code = int(QV_SDK_RESTAPI::ErrorGetLock);
        return busy;
    }
    {
        QMutexLocker locker(&stateMutex_);
        currentSessionId_ = sessionId;
    }
    ScanResult result;
    // A lambda, so that each early return below still reaches the clearing of the shared state
    // after it.
    auto run = [&]() -> std::optional<ScanError> {
        const UserContextRef context = SessionManager::getUserContext(sessionId);
        if (!context)
            return ScanError{QStringLiteral("Session not exist error. (ErrorInvalidSessionID)"), -3};
        // Removes the files of the previous scan from the current list; the session's full list
        // and its ids remain.
        context->clearCurrentScanFileInfos();
        const QV_SDK_RETURN_VALUE written = PlistManager::writeContentToPlist(sessionId, property);
        if (written != QV_SDK_RETURN_VALUE::Success) {
            // For example, a settings file that could not be written is result 4 and becomes 196.
            const int code = pushPropertyCode(written);
            return ScanError{QStringLiteral("PrepareConfig Error. (%1)").arg(code), code};
        }
        try {
            SessionManager::checkAndCreateSessionFolder(sessionId);
        } catch (const SdkError& e) {
            WS_LOG_ERROR(e.description);
            return ScanError{QStringLiteral("CreateSessionFolder Error. (197)"), 197};
        }
        int kind = QuvindraController::NoError, value = 0;
        if (QuvindraController::isQuvindraLaunched()) {
            const qint32 answer =
                QuvindraController::sendQVAssociatedAPPParamToQVDazu(QuvindraController::Reserve, 0);
            if (answer != 0) {
                kind = QuvindraController::ReserveFailed;
                // A failed exchange, 153, is passed on as 99, so it is not taken for an answer of
                // the daemon.
                value = answer == QuvindraController::kLinkFailed ? 99 : answer;
            }
        } else {
            kind = QuvindraController::NotRunning;
            value = 95;
        }
        // The scanner is not reserved on this path, so nothing is released.
        if (const int n = QuvindraController::getQuvindraReturnValue(kind, value); n != 0)
            return ScanError{QStringLiteral("OpenScanner Error. (%1)").arg(n + 200), n + 200};

        // A new semaphore for each scan, so a late signal meant for an earlier scan cannot end
        // this one. It is published before the scan starts, so that results arriving at once find
        // it.
        const auto semaphore = std::make_shared<QSemaphore>(0);
        {
            QMutexLocker locker(&stateMutex_);
            waitForScanResults_ = semaphore;
        }
        handleScanResultStatus_.store(HandleScanResult::Init);
        // An absent scanType compares unequal to 1 and gives an ordinary scan.
        const bool eScan = property.value(ScanProperty::scanType) == std::optional<qint64>(1);
        const int side =
            int(PlistManager::getLegalScanningSideValue(property.value(ScanProperty::scanningSide)));
        if (const int n = QuvindraController::scan(eScan, side); n != 0) {
            // From here on the daemon is reserved, so each way out must release it first.
            releaseScanner();
            return ScanError{QStringLiteral("StartScan Error. (%1)").arg(n + 300), n + 300};
        }
        for (;;) {
            // Wakes every two seconds without a signal, to run the checks at the end of the loop;
            // the scan itself has no overall time limit here.
            if (semaphore->tryAcquire(1, 2000)) {
                releaseScanner();
                const HandleScanResult status = handleScanResultStatus_.load();
                // Any state between Init and Completed means the handling of the results stopped
                // halfway. The code is the scan base 300 plus 97.
                if (status != HandleScanResult::Init && status != HandleScanResult::Completed)
                    return ScanError{QStringLiteral("Invalid sessionId Error. (397)"), 397};
                result.data = context->getCurrentScanFileInfos();
                quint64 total = 0;
                for (const ScanFileInfo& f : result.data)
                    total += f.fileSize;
                WS_LOG_NOTICE(QStringLiteral("StartScan finish (File Count: %1, Total Size: %2)")
                                  .arg(result.data.size())
                                  .arg(total));
                result.code = 0;
                return std::nullopt;
            }
            // The wait also ends when the server goes down or the daemon has left the bus.
            if (shuttingDown.load() || !QuvindraController::isQuvindraLaunched()) {
                // Results can no longer be expected, so the request ends here and does not hold
                // scanLock_ any longer.
                releaseScanner();
                return ScanError{QStringLiteral("ScanNotCompleted Error. (397)"), 397};
            }
        }
    };
    const std::optional<ScanError> failure = run();
    {
        // Cleared while scanLock_ is still held; otherwise this could wipe the id and semaphore
        // that the next scan has just published.
        QMutexLocker locker(&stateMutex_);
        currentSessionId_.reset();
        waitForScanResults_.reset();
    }
    if (failure) {
        WS_LOG_ERROR(failure->message);
        // The failure travels in the result's code, so the page still gets HTTP status 200 with an
        // empty file list.
        result.code = failure->optRet;
        result.data.clear();
    }
    return result;
}

} // namespace qv::websdk
