#pragma once

// Inside the REST framework: the request descriptor the builders make, and the scanner endpoint that
// sends one request at a time (synchronously on the caller's thread, or queued on its own worker),
// with the server-error watch.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace qvrest {

enum RequestEncoding { kQuery = 0, kJson = 1, kJpeg = 2, kMultipart = 3 };
enum ResponseEncoding { kNoDecode = 0, kJsonAnswer = 1, kRaw = 4 };

struct Descriptor {
    QString path; // empty: the mode is not known and nothing is sent
    QString method;
    QVariantMap data;
    int requestEncoding = kQuery;
    int responseEncoding = kJsonAnswer;
};

using ResponseHandler = std::function<void(const QVariantMap& response)>;

// The transport's time-outs (50 s firmware control, 20 s hardware status, 60 s otherwise) times
// `factor`; tests shorten them.
void setTimeoutScaleForTesting(double factor);

// The transport error code of a time-out.
inline constexpr int kTimedOut = -1001;
// The interval of the server-error check, in seconds.
inline constexpr double kServerErrCheckSeconds = 30;

} // namespace qvrest

class QVNetworkDevice {
public:
    explicit QVNetworkDevice(const QString& host);
    ~QVNetworkDevice();
    QVNetworkDevice(const QVNetworkDevice&) = delete;
    QVNetworkDevice& operator=(const QVNetworkDevice&) = delete;

    QString hostAddress;
    QString sessionID;
    QString boundary, fileName;
    QByteArray binaryData;
    QVariantMap dictConnectorID;

    // The response dictionary; none when nothing was sent (no path, a URL that cannot be formed, or
    // a scanner that has stopped answering).
    std::optional<QVariantMap> request(const qvrest::Descriptor& d);
    // Queues the request on the device's worker (one at a time; no session token and no multipart
    // parts); `handler` gets the response dictionary on that worker. 0, or kUnknown when there is no
    // path, host or method.
    uint32_t requestAsync(const qvrest::Descriptor& d, qvrest::ResponseHandler handler);

    void serverErrCounter(const QVariantMap& response);
    int64_t serverErrCount() const { return m_serverErrCount; }
    // Starts the server-error watch afresh; `delegate` runs on the watch's thread once two time-outs
    // have come in a row.
    void setErrorCallBackDelegateAndStartTimer(std::function<void()> delegate);
    void invalidTimer();
    bool timerRunning() const { return m_timerValid; }

private:
    void doServerErrCheck();
    void runAsyncQueue();

    std::atomic<int64_t> m_serverErrCount{0};
    std::atomic<bool> m_timerValid{false};
    std::function<void()> m_delegate;
    std::thread m_timerThread;
    std::mutex m_timerMutex;

    std::mutex m_asyncMutex;
    std::condition_variable m_asyncCv;
    std::deque<std::function<void()>> m_asyncJobs;
    bool m_asyncStopping = false;
    std::thread m_asyncThread;
};
