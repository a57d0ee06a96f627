#pragma once

// The HTTP server of the web service: one per server start, listening on the loop-back addresses
// only, with the cross-origin rules, the service's status check, the origin check and the routes
// under /api/scanner.

#include "Records.h"
#include "SessionManager.h"

#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace qv::websdk {

// An HTTP failure that the error handling turns into the response.
struct HttpError {
    int status;
    std::string reason; // empty: the status's own phrase
};

// Runs work of the server's threads on the main thread and waits for it (the consent prompt).
class MainThreadRunner : public QObject {
    Q_OBJECT
public:
    static MainThreadRunner& shared();
    void runAndWait(const std::function<void()>& work);

private:
    Q_INVOKABLE void drain();
    struct Job {
        const std::function<void()>* work;
        bool done = false;
    };
    std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<Job*> jobs_;
};

// Checks a guarded request's session and origin and, where it may, asks the user's consent.
class OriginAuthenticator {
public:
    explicit OriginAuthenticator(bool showConfirmDlg) : showConfirmDlg_(showConfirmDlg) {}
    // The authenticated session id; throws HttpError.
    QString authenticate(const httplib::Request& request);

private:
    void showConsentPrompt(const UserContextRef& context);
    const bool showConfirmDlg_;
    std::mutex lock_;
};

class WebServerController {
public:
    explicit WebServerController(int port);
    ~WebServerController();
    WebServerController(const WebServerController&) = delete;
    WebServerController& operator=(const WebServerController&) = delete;

    // Throws SdkError ServerStartFailed when the port cannot be bound.
    void startServer();
    void shutdownServer();

    int port() const { return port_; }
    std::atomic<bool> shuttingDown{false};
    std::atomic<bool> outOfService{false};

    // The start-scan state: the session being served, and the handshake with the result intake.
    std::optional<QString> currentSessionId() const;
    std::shared_ptr<QSemaphore> waitForScanResults() const;
    void setHandleScanResultStatus(HandleScanResult status) { handleScanResultStatus_.store(status); }
    HandleScanResult handleScanResultStatus() const { return handleScanResultStatus_.load(); }

private:
    void configure(httplib::Server& server);
    void connect(const httplib::Request& req, httplib::Response& res);
    void disconnect(const httplib::Request& req, httplib::Response& res);
    ScanFileInfo convertTo_getFileInfo(const httplib::Request& req, const char* funcName);
    void convertToBase64(const httplib::Request& req, httplib::Response& res);
    void convertToBlob(const httplib::Request& req, httplib::Response& res);
    void uploadLogInfo(const httplib::Request& req, httplib::Response& res);
    void startScan(const httplib::Request& req, httplib::Response& res);
    ScanResult runStartScan(const QString& sessionId, const ScanProperty& property);
    void releaseScanner();

    const int port_;
    std::vector<std::unique_ptr<httplib::Server>> servers_;
    std::vector<std::thread> threads_;
    OriginAuthenticator startScanAuth_{true};
    OriginAuthenticator convertAuth_{false};

    std::mutex scanLock_;
    mutable QMutex stateMutex_;
    std::optional<QString> currentSessionId_;
    std::shared_ptr<QSemaphore> waitForScanResults_;
    std::atomic<HandleScanResult> handleScanResultStatus_{HandleScanResult::Init};
};

} // namespace qv::websdk
