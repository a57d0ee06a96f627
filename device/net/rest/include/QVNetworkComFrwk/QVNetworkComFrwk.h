#pragma once

// The scanner REST framework: turns request dictionaries into HTTPS requests to one newer network
// scanner under /api/v2/ with the session's bearer token, and merges the scanner's answers (or its
// error bodies) into the caller's response dictionaries. Every operation runs one request on the
// caller's thread, blocks until the answer has come and returns 0 or one of the codes below. Each
// scanner's certificate is pinned at its first session: one that differs later fails the request
// before anything is sent. After two time-outs in a row, with the server-error watch started by
// setCallBackFunAndDelegate, no further request is sent until the next session.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

#define QVNETWORKCOMFRWK_EXPORT __attribute__((visibility("default")))

namespace qvrest {
inline constexpr uint32_t kOK = 0;
inline constexpr uint32_t kInvalidParameter = 0xCC000001;
inline constexpr uint32_t kNoSession = 0xCC000002;
inline constexpr uint32_t kSessionTimeout = 0xCC000003;
inline constexpr uint32_t kInvalidMediaType = 0xCC000004;
inline constexpr uint32_t kInternalError = 0xCC000007;
inline constexpr uint32_t kSessionNotOpened = 0xCC000008; // prepared without opening a session
inline constexpr uint32_t kHttpStatusNotOK = 0xCC000FFE;  // only inside a response dictionary
inline constexpr uint32_t kUnknown = 0xCC000FFF;

// Keys of the transport's response dictionary.
inline constexpr char ResponseErrorCode[] = "ResponseErrorCode";
inline constexpr char ResponseData[] = "ResponseData";
inline constexpr char ResponseServerErrorCode[] = "ResponseServerErrorCode";

// The scanner's error body as a result code ("title"); anything else gives kUnknown.
QVNETWORKCOMFRWK_EXPORT uint32_t errorResponse(const QVariant& answer);
} // namespace qvrest

class QVNetworkDeviceController;

class QVNETWORKCOMFRWK_EXPORT QVNetworkComFrwk {
public:
    // The server-error notification (two time-outs in a row) with the caller's delegate: called once
    // per setCallBackFunAndDelegate, on the main thread, with the event 1.
    using CallBack = void (*)(void* delegate, int32_t event);

    QVNetworkComFrwk();
    ~QVNetworkComFrwk();
    QVNetworkComFrwk(const QVNetworkComFrwk&) = delete;
    QVNetworkComFrwk& operator=(const QVNetworkComFrwk&) = delete;

    void setCallBackFunAndDelegate(CallBack callback, void* delegate);
    void setConnectorID(const QVariantMap& connectorId);
    static void setLogModeLevel(int level);
    static int logModeLevel();
    // The communication log: every request and answer goes to the file at `path` at level 3 (level 2
    // keeps entries of type 3 and up, level 1 warnings and errors, any other level none), with a
    // system-information header on a new file; a file that has reached the limit is renamed with
    // its date and time and a new one begun. An empty path ends it.
    static void setLogInfo(const QString& path, int level, uint32_t maxFileKBSize);

    // Opens a session with the scanner at `address` (its IP address text, optionally ":port").
    uint32_t createSession(const QString& address, const QVariantMap& request, QVariantMap* response);
    uint32_t stopAllProcess();
    uint32_t stopAllProcessWithoutDeleteSession();

    uint32_t getDeviceInfoProcess(const QVariantMap& request, QVariantMap* response, int mode);
    uint32_t postDeviceInfoProcess(const QVariantMap& request, QVariantMap* response, int mode);
    uint32_t getInitFunctionProcess(const QVariantMap& request, QVariantMap* response);
    uint32_t postInitFunctionProcess(const QVariantMap& request, QVariantMap* response, int mode);
    uint32_t postTermFunctionProcess(int mode, QVariantMap* response, const QVariantMap& request);
    uint32_t postScanControlProcess(int mode, const QVariantMap& request, QVariantMap* response);
    uint32_t getScanControlProcess(const QVariantMap& request, int mode, QVariantMap* response,
                                   QByteArray* data);
    uint32_t getNetworkConfigProcess(const QVariantMap& request, QVariantMap* response, QByteArray* data,
                                     int mode);
    uint32_t postNetworkConfigProcess(const QVariantMap& request, QVariantMap* response, int mode,
                                      const QVariantMap& boundary);
    uint32_t getProfileProcess(const QVariantMap& request, int mode, QVariantMap* response, QByteArray* data);
    uint32_t postProfileProcess(const QVariantMap& request, QVariantMap* response, int mode,
                                const QVariantMap& boundary);
    // The scanner's log (raw bytes into `data`, untouched when the answer is empty).
    uint32_t getMaintenanceProcess(const QVariantMap& request, QVariantMap* response, QByteArray* data);
    // 4 firmware update, 5 firmware upload (multipart: "boundary", "filename", "binary-data"),
    // 6 power control, 7 collect the log (its answer merged into `response`).
    uint32_t postMaintenanceProcess(const QVariantMap& request, QVariantMap* response, int mode,
                                    const QVariantMap& boundary);
    uint32_t generateAuthInfo(const QVariantMap& request, QVariantMap* response);
    uint32_t generateAuthInfoCancel(const QVariantMap& request, QVariantMap* response);
    uint32_t generateAuthInfoResult(const QVariantMap& request, QVariantMap* response);

private:
    std::unique_ptr<QVNetworkDeviceController> m_controller;
};
