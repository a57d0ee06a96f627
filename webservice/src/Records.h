#pragma once

// The records that cross the web service's HTTP interface, its result codes and shared states.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace qv::websdk {

enum class QV_SDK_RESTAPI : int {
    Success = 0,
    ErrorInvalidSessionID = -3,
    ErrorUnexpected = -5,
    ErrorClientNotRun = 2,
    ErrorCreateSessionId = 3,
    ErrorDeleteFile = 4,
    ErrorGetLock = 101,
    ErrorBasePushProperty = 100,
    ErrorBaseOpenScanner = 200,
    ErrorBaseScan = 300,
    ErrorBaseCloseScanner = 400,
};
std::optional<QV_SDK_RESTAPI> restApiFromInt(qint64 value);

// Result of writing the scan settings for the daemon: 0 success, 4 the file could not be written.
enum class QV_SDK_RETURN_VALUE : int {
    Success = 0,
    ErrorBusy = 1,
    ErrorArgument = 2,
    ErrorSession = 3,
    ErrorWriteFile = 4,
    ErrorReadFile = 5,
    ErrorFolder = 6,
    ErrorUnknown = 7,
};
// The start-scan code of a writer's result 1 to 7: 101, 194 ... 199.
int pushPropertyCode(QV_SDK_RETURN_VALUE value);

enum class ConfirmStatus : int {
    INITILIZED = 0,
    NOTYET = 1,
    WAITTING = 2,
    CONFIRMED = 3,
    REJECTED = 4,
};
std::optional<ConfirmStatus> confirmStatusFromInt(qint64 value);

enum class HandleScanResult : int {
    Init = 0,
    GetCurrentSessionId = 1,
    GetFirstFilePath = 2,
    GetSessionIdFromFilePath = 3,
    CheckSessionId = 4,
    GetUserContext = 5,
    CheckFileIsPlist = 6,
    GetContent = 7,
    Completed = 8,
};
std::optional<HandleScanResult> handleScanResultFromInt(qint64 value);

// The service's own failures.
enum class QV_SDK_Error {
    ServerStartFailed,
    MaxAttemptCountReached,
    UnableToEnsureDataFolder,
    UnavailableSessionId,
    UnableToEnsurePlistExportFolder,
    PlistLoadFailed,
};
struct SdkError {
    QV_SDK_Error kind;
    QString description;
};

namespace Consts {
inline constexpr qint64 PAYLOAD_MAX_SIZE = 1024 * 1024; // "1mb"
}

// The scan settings a page posts: twenty optional integers, each kept apart.
struct ScanProperty {
    enum Field {
        continueScan,
        continueScanReturnPath,
        multiFeedControl,
        paperProtection,
        paperSize,
        searchableLang,
        format,
        searchable,
        blankPageSkip,
        colorMode,
        deskew,
        reduceBleedThrough,
        rotation,
        scanMode,
        scanningSide,
        scanType,
        compression,
        longPage,
        paperdeskew,
        quvindraAI,
        kFieldCount
    };
    std::array<std::optional<qint64>, kFieldCount> values{};

    std::optional<qint64> value(Field f) const { return values[f]; }
    // The JSON key of a field, and the settings-file key it writes.
    static const char* jsonKey(Field f);
    static const char* plistKey(Field f);

    // None when the body is not a JSON object; members that are no integer have no value.
    static std::optional<ScanProperty> decode(const QByteArray& json);
    QJsonObject encode() const;
};

struct ScanFileInfo {
    qint64 fileId = 0;
    QString fileName;
    QString fileSha256;
    quint64 fileSize = 0;
    QString filepath; // never sent

    // The record of one result file; never fails (an unreadable file has no digest and size 0).
    static ScanFileInfo make(qint64 fileId, const QString& filepath);
    QJsonObject encode() const;
    static std::optional<ScanFileInfo> decode(const QJsonObject& object);
};

struct ScanResult {
    int code = 0;
    QList<ScanFileInfo> data;
    QByteArray toJson() const;
};

struct ConnectResult {
    QV_SDK_RESTAPI code = QV_SDK_RESTAPI::Success;
    QString sessionid;
    QString keyword = QStringLiteral("QuvindraWebSDK");
    QByteArray toJson() const;
};

} // namespace qv::websdk
