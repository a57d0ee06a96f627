#pragma once

// What the library's units share: the module state, the request object, the dispatch helpers and
// the log functions.

#include "qv/cloud/QCRestFrmwk.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QNetworkReply;

namespace qc {

// ---- module state: replaced whole under one lock
QCModuleState state();
void updateState(const std::function<void(QCModuleState&)>& change);

// ---- machine-wide configuration
// Request time-out in seconds: `URLRequestTimeOut` of the cloud setting file when it is a number,
// else 30.
int requestTimeoutSeconds();
// Authorities trusted besides the system's: the test authority of the cloud information file, only
// when its "UseTestCertificate" is true.
QByteArray extraTrustedAuthorities();
// The suite's settings cipher key and initialisation vector ("SettingsCipherKey", "SettingsCipherIV"
// of the cloud information file); empty without them.
std::pair<QString, QString> settingsCipher();

// ---- dispatch
void QCPerformAsync(std::function<void()> block);
void QCPerformOnMainThreadAsync(std::function<void()> block);

// ---- log (through the suite's log library; values of secrets never reach a line)
void QCLog(const char* function, const QString& text);  // always written (notice)
void SDKLog(const char* function, const QString& text); // debug
// The text of a dictionary, headers or a body for a log line, with every secret masked.
QString describeForLog(const QVariant& value);
bool isSecretKey(const QString& key);

// ---- value helpers
QString encodeBase64String(const QString& text);
QString stringByAddingPercentForURL(const QString& text);
// A value that goes into a query or form unencoded must not change its shape.
bool isPlainFieldValue(const QString& value);
// The same, and one piece of a path (no "/" and no "?").
bool plainPathValue(const QString& value);
// JSON of an answer: absent when it is not JSON, too large or nested too deep.
std::optional<QVariant> parseReplyJson(const QByteArray& body, bool allowScalar = false);
QString joinPath(const QString& base, const QString& component);
QString basicAuthorization();
QString bearerAuthorization();

// The request as it is sent.
struct QCURLRequest {
    QUrl url;
    QByteArray method = "GET";
    int timeoutSeconds = 30;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    void setHeader(const QByteArray& name, const QByteArray& value);
    QByteArray header(const QByteArray& name) const;
    void setFormBody(const QByteArray& form);
    void setJsonBody(const QVariant& object, bool compact);
};

// A request sent in the calling thread, with its answer read as JSON.
struct QCSyncAnswer {
    QVariantMap error;            // the send's error dictionary; empty when the send succeeded
    QByteArray body;              // the answer's bytes (the server's error body after a failure)
    std::optional<QVariant> json; // the answer as JSON; none after a failure or when it is not JSON
    uint64_t errorCode() const { return error.value(cloud_error_code).toULongLong(); }
};

// The error dictionary of an answer that is not JSON.
QVariantMap jsonErrorInfo();

struct ImageUploadDetailInfo {
    int64_t uUploadTotalSize = 0;
    int64_t uUploadCompletedSize = 0;
    int64_t uUploadProgress = 0;
};

// The request object of one cloud call. Resource classes override initURL and setPostContent.
class QCBaseJson : public std::enable_shared_from_this<QCBaseJson> {
public:
    explicit QCBaseJson(const QVariantMap& params = {});
    virtual ~QCBaseJson();

    std::optional<QCURLRequest> createURLRequest();
    unsigned connectToQCloud();
    QByteArray connectToQcloudSynchorize(QVariantMap* error);
    // The same, and the answer read as JSON (capped in size and depth); with `allowScalar` a top-level
    // text, number or null is JSON too.
    QCSyncAnswer connectToQcloudSynchorizeForJson(bool allowScalar = false);
    void connectToQcloudSynchorizeForGetImage(QVariantMap* error, const QString& savePath);
    static QVariantMap parseAuthenticateInfoFromHTTPResponse(const QByteArray& wwwAuthenticate);
    QString getFuncName() const;
    void sendImageUploadProgressNotification();
    void stopImageUploadProgressTimer();

    // The connection's callbacks (main thread).
    void didReceiveResponse(int status, const QByteArray& wwwAuthenticate);
    void didReceiveData(const QByteArray& data);
    void didSendBodyData(int64_t written, int64_t expected);
    // `timedOut` tells a time-out from any other failure.
    void didFailWithError(bool timedOut, const QString& description);
    void didFailWithoutError();
    void didFinishLoading();

    QString _strURL;
    bool isURLInitialized = false;
    uint64_t refreshTimes = 0;
    ImageUploadDetailInfo imageUploadInfo;
    QVariantMap dictParams;
    QCHttpMethodType httpMethodType = QCHttpMethodType_GET;
    QCResponseStatusCode responseStatusCode = 0;
    QByteArray dataReceived;
    QCRestFuncType funcType = QCRestFuncType_Unknown;
    int64_t serialID = 0;
    int64_t postType = 0;
    QVariantMap dictResponseStatus;

protected:
    virtual void initURL() {}
    virtual void setPostContent(QCURLRequest&) {}
    // Sends the reply of a finished request on its way (success or error notification).
    void postError(const QVariantMap& info);

private:
    void startOnMainThread(const QCURLRequest& request);
    void postSuccess(QVariantMap reply);
    std::unique_ptr<QTimer> imageUploadProgressTimer;
};

// ---- what the resource families share
// Whether an access token is held.
bool signedIn();
// The parameters with the request's queue id and post type.
QVariantMap withQueue(QVariantMap params, int64_t queueID, int64_t postType);
// Sends a request of type `T` made from `params` (which carry its queue id and post type).
template <class T> unsigned perform(QCHttpMethodType method, QCRestFuncType type, const QVariantMap& params) {
    auto request = std::make_shared<T>(params);
    request->httpMethodType = method;
    request->funcType = type;
    request->serialID = params.value(QC_Serial_ID).toLongLong();
    request->postType = params.value(QC_POST_TYPE).toLongLong();
    return request->connectToQCloud();
}

// Starts `request` with its method, function type, queue id and post type (connectToQCloud's result).
unsigned startRequest(std::shared_ptr<QCBaseJson> request, int64_t queueID, int64_t postType,
                      QCHttpMethodType method, QCRestFuncType type);

// Whether a value can be written as a JSON object: a dictionary whose values are texts, finite
// numbers, flags, null, lists and dictionaries of the same.
bool isValidJsonObject(const QVariant& value);

// The cloud image-processing service: its authorisation (mode 1 the client credentials, any other
// the caller's token) and the caller's mobile identifier, carried in the parameters.
QVariantMap processingParams(QVariantMap params, const QString& mobileID, int64_t mode, const QString& token);
void imageProcessingHeaders(const QVariantMap& params, QCURLRequest& request);

// SendNotification with the request object kept alive until the notification has gone out.
void sendNotificationKeeping(const QString& name, const QVariantMap& userInfo,
                             std::shared_ptr<const void> object);

// The save folder of a cloud profile: "<ALLPath>%QuvindraDazu%" under the suite's root folder,
// "<ALLPath>%userfolder%" under the home folder, "<MacPath>" for any other path; decoding also knows
// "<WinPath>" (the root folder).
QString encodeSaveFolder(const QString& saveFolder, const QString& rootFolder);
QString decodeSaveFolder(const QString& cloudFolder, const QString& rootFolder);

// Typed form of a reply for its function type.
QVariantMap getNumberEntriesDictionaryForFuncType(const QVariantMap& reply, QCRestFuncType type);
// Texts the service expects in a request body, for its function type.
QVariantMap getStringEntriesDictionaryForFuncType(const QVariantMap& body, QCRestFuncType type);

} // namespace qc
