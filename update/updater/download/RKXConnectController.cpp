#include "RKXConnectController.h"

#include "RKXGlobalData.h"
#include "update/common/RKXCommon.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <vector>

namespace {

void post(const char* name, const QVariant& object = {}, const QVariantMap& extra = {}) {
    QVariantMap userInfo = extra;
    if (object.isValid()) userInfo.insert(QStringLiteral("object"), object);
    qv::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, userInfo);
}

QString logText(const char* operation, const char* tail) {
    return QStringLiteral("Error:RKXConnectController::") + QLatin1String(operation) + u':' +
           QLatin1String(tail);
}

// The URL-loading code of a transport failure.
int urlErrorCode(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return RKXConnectController::kErrorCannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
        return RKXConnectController::kErrorNetworkConnectionLost;
    case QNetworkReply::HostNotFoundError:
        return RKXConnectController::kErrorCannotFindHost;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // only the transfer time-out ends a reply we still hold
        return RKXConnectController::kErrorTimedOut;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        return RKXConnectController::kErrorServerCertificateUntrusted;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return RKXConnectController::kErrorNotConnectedToInternet;
    case QNetworkReply::TooManyRedirectsError:
        return RKXConnectController::kErrorHTTPTooManyRedirects;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return RKXConnectController::kErrorHTTPSProxyConnectionFailed;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return RKXConnectController::kErrorBadServerResponse;
    default:
        return RKXConnectController::kErrorUnknown;
    }
}

bool isRetryable(int code) {
    return (code >= -1021 && code <= -998) || code == RKXConnectController::kErrorHTTPSProxyConnectionFailed;
}

// Failures below the HTTP layer: the connection, TLS, proxies, or an answer cut off.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && (int(error) < 200 || error == QNetworkReply::ProtocolFailure);
}

} // namespace

RKXConnectController::RKXConnectController(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)) {
    manager_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    downloadFolder_ = QString::fromStdString(qv::paths::workDir()) + u'/';
    pause_ = [this](int ms, std::function<void()> then) { QTimer::singleShot(ms, this, std::move(then)); };
}

RKXConnectController::~RKXConnectController() {
    abortTransfer();
}

void RKXConnectController::setDownloadFolder(const QString& folder) {
    downloadFolder_ = folder.endsWith(u'/') ? folder : folder + u'/';
}

void RKXConnectController::setAuthKey(const QByteArray& keyPhrase, int offset) {
    authKey_ = keyPhrase;
    authOffset_ = offset;
}

QString RKXConnectController::createLocalSavePathWithSuffix(const QUrl& url) const {
    if (!url.isValid() || url.isRelative()) return {};
    const QString text = url.toString(QUrl::FullyEncoded);
    QString name = QUrl::fromPercentEncoding(text.mid(text.lastIndexOf(u'/') + 1).toUtf8());
    // Only the last component names the file: no folder of the address reaches the path.
    name.replace(u'/', u'_');
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("download");
    QDir().mkpath(downloadFolder_);
    const QString candidate = downloadFolder_ + name;
    if (!QFileInfo::exists(candidate)) return candidate;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int k = 1;; ++k) {
        const QString numbered = downloadFolder_ + base + u'_' + QString::number(k) + extension;
        if (!QFileInfo::exists(numbered)) return numbered;
    }
}

bool RKXConnectController::authorizationHeader(const char* operation, const QUrl& url,
                                               QByteArray* header) const {
    // The authorisation goes to the install document's host over HTTPS, nowhere else.
    if (url.scheme() != u"https" || authorizedHost_.isEmpty() ||
        url.host().compare(authorizedHost_, Qt::CaseInsensitive) != 0) {
        RKX_ULOG(RKX_LOG_ERROR, logText(operation, "Create the urlRequest error."));
        return false;
    }
    const QByteArray scrambled = strAuth_.toLatin1();
    const qsizetype groups = scrambled.size() / 3;
    if (groups + 1 > kAuthBufferBytes || authKey_.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR, logText(operation, "Create the urlRequest error."));
        return false;
    }
    std::vector<unsigned char> clear(size_t(kAuthBufferBytes), 0);
    std::vector<unsigned char> key(size_t(kAuthBufferBytes), 0);
    for (qsizetype i = 0; i < groups && i < authKey_.size(); ++i)
        key[size_t(i)] = static_cast<unsigned char>(authKey_[i]);
    Decryption(scrambled.constData(), clear.data(), key.data(), authOffset_);
    const QByteArray value(reinterpret_cast<const char*>(clear.data()));
    *header = "Basic " + value.toBase64();
    std::fill(clear.begin(), clear.end(), 0);
    return true;
}

short RKXConnectController::startFresh(const char* operation, const QUrl& url, const QString& savePath,
                                       const QString* auth, bool restart) {
    if (auth) strAuth_ = *auth;
    if (url.isEmpty() || savePath.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR, logText(operation, "Parameter error."));
        return 1;
    }
    if (restart) {
        abortTransfer();
        numDataDownloadLength_ = 0;
    } else {
        cancelConnection();
    }
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR, logText(operation, "Create the urlRequest error."));
        return 1;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(iTimeOut_ * 1000);
    request.setSslConfiguration(RKXCommon::tlsConfiguration());
    if (auth) {
        QByteArray header;
        if (!authorizationHeader(operation, url, &header)) return 1;
        request.setRawHeader("Authorization", header);
    }
    const QString path = createLocalSavePathWithSuffix(url);
    if (path.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR, logText(operation, "Get save path error."));
        return 1;
    }
    urlRequest_ = request;
    strSavePath_ = path;
    launch(request);
    if (!auth || !restart) isBeginRetryDownloadByBasic_ = false;
    return 0;
}

short RKXConnectController::beginDownload(const QUrl& url, const QString& savePath) {
    return startFresh("beginDownload", url, savePath, nullptr, false);
}

short RKXConnectController::beginDownloadByAuth(const QUrl& url, const QString& savePath,
                                                const QString& auth) {
    return startFresh("beginDownloadByAuth", url, savePath, &auth, false);
}

short RKXConnectController::restartDownload(const QUrl& url, const QString& savePath) {
    return startFresh("restartDownload", url, savePath, nullptr, true);
}

short RKXConnectController::restartDownloadByAuth(const QUrl& url, const QString& savePath,
                                                  const QString& auth) {
    return startFresh("restartDownloadByAuth", url, savePath, &auth, true);
}

short RKXConnectController::resume(const char* operation, const QNetworkRequest& from, bool withAuth) {
    QNetworkRequest request(from.url());
    request.setTransferTimeout(iTimeOut_ * 1000);
    request.setSslConfiguration(RKXCommon::tlsConfiguration());
    if (withAuth) {
        QByteArray header;
        if (!authorizationHeader(operation, from.url(), &header)) return 1;
        request.setRawHeader("Authorization", header);
    }
    if (strSavePath_.isEmpty() || !QFileInfo::exists(strSavePath_)) {
        RKX_ULOG(RKX_LOG_ERROR, logText(operation, "the retry file is no exist."));
        return 1;
    }
    const qint64 size = QFileInfo(strSavePath_).size();
    request.setRawHeader("Range", "bytes=" + QByteArray::number(size) + '-');
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    abortTransfer();
    launch(request);
    if (!withAuth) isBeginRetryDownloadByBasic_ = false;
    return 0;
}

short RKXConnectController::retryDownloadWithOutAuth(const QNetworkRequest& request) {
    return resume("retryDownloadWithOutAuth", request, false);
}

short RKXConnectController::retryDownloadByBasic(const QNetworkRequest& request) {
    return resume("retryDownloadByBasic", request, true);
}

bool RKXConnectController::retryDownload() {
    const bool withAuth = !strAuth_.isEmpty();
    const bool someReceived = numDataDownloadLength_ > 0;
    if (withAuth) {
        if (isBeginRetryDownloadByBasic_ || someReceived) {
            isBeginRetryDownloadByBasic_ = true;
            if (retryDownloadByBasic(urlRequest_) == 0) return true;
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral(
                         "Error:RKXConnectController::retryDownload:failed to retry  retryDownloadByBasic."));
            return false;
        }
        if (restartDownloadByAuth(urlRequest_.url(), strSavePath_, strAuth_) == 0) return true;
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral(
                     "Error:RKXConnectController::retryDownload:failed to retry  restartDownloadByAuth."));
        return false;
    }
    if (someReceived) return retryDownloadWithOutAuth(urlRequest_) == 0;
    if (urlRequest_.url().isEmpty()) return false;
    return restartDownload(urlRequest_.url(), strSavePath_) == 0;
}

void RKXConnectController::launch(const QNetworkRequest& request) {
    responded_ = false;
    QNetworkReply* reply = manager_->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { responded(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { received(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void RKXConnectController::responded(QNetworkReply* reply) {
    if (reply != reply_ || responded_) return;
    responded_ = true;
    responseStatusCode_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toLongLong();
    if (QFileInfo::exists(strSavePath_)) return; // a resumption writes on
    QFile file(strSavePath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXConnectController::didReceiveResponse:Create download file error."));
        abortTransfer();
        post("downloadError");
        return;
    }
    file.close();
    post("setSavePath", strSavePath_);
}

void RKXConnectController::received(QNetworkReply* reply) {
    if (reply != reply_) return;
    if (!responded_) responded(reply);
    if (reply != reply_ || !reply->isOpen()) return;
    const QByteArray block = reply->readAll();
    if (block.isEmpty()) return;
    QFile file(strSavePath_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(block) != block.size() ||
        !file.flush()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXConnectController::didReceiveData:write Data to file exception."));
        abortTransfer();
        post("downloadError");
        return;
    }
    file.close();
    if (!isDownloadInstaller_) return;
    numDataDownloadLength_ += block.size();
    numDataDownloadLengthForMoreVersion_ += block.size();
    // A group without a size in the install document shows no progress.
    const qint64 percent =
        numDataTotalLength_ > 0 ? (numDataDownloadLengthForMoreVersion_ * 100) / numDataTotalLength_ : 0;
    post("updateDownloadStatus", {},
         {{QStringLiteral("progressBarPrecent"), double(percent)},
          {QStringLiteral("downloadedLength"), numDataDownloadLengthForMoreVersion_}});
}

void RKXConnectController::finished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != reply_) return; // replaced, paused or ended
    received(reply);
    if (reply != reply_) return;
    reply_ = nullptr;
    responseStatusCode_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toLongLong();
    const QNetworkReply::NetworkError error = reply->error();
    if (isTransportError(error) && error != QNetworkReply::ProxyAuthenticationRequiredError) {
        failed(urlErrorCode(error), reply->errorString(), reply->url());
        return;
    }
    if (responseStatusCode_ == 401) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXConnectController::didReceiveAuthenticationChallenge:When "
                                "download file,other auth failed."));
        post("downloadError");
        return;
    }
    if (responseStatusCode_ == 407 || error == QNetworkReply::ProxyAuthenticationRequiredError) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXConnectController::didReceiveAuthenticationChallenge:When "
                                "download file,proxy auth failed."));
        post("proxyFailed");
        return;
    }
    finishedLoading();
}

void RKXConnectController::finishedLoading() {
    if (isDownloadInstaller_) {
        strAuth_.clear();
        isBeginRetryDownloadByBasic_ = false;
        const qint64 size = QFileInfo(strSavePath_).size();
        if (size != itnTotalLength_) {
            cancelConnection();
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error:RKXConnectController::connectionDidFinishLoading:retry "
                                    "download installer size is not right."));
            post("downloadError");
            return;
        }
    }
    cancelConnection();
    numDataTotalLength_ = 0;
    if (!isDownloadInstaller_ && responseStatusCode_ != 200) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXConnectController::connectionDidFinishLoading:download "
                                "other file failed.responseStatusCode is not 200."));
        post("downloadError");
        return;
    }
    post("downloadFinish");
}

void RKXConnectController::failed(int code, const QString& description, const QUrl& url) {
    const QString failingUrl = url.toString(QUrl::RemoveUserInfo);
    const QVariantMap error{{QStringLiteral("domain"), QStringLiteral("NSURLErrorDomain")},
                            {QStringLiteral("code"), code},
                            {QStringLiteral("description"), description},
                            {QStringLiteral("failingURL"), failingUrl}};
    if (!isDownloadInstaller_) {
        cancelConnection();
        post("downloadError", error);
        return;
    }
    RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXConnectController::didFailWithError: Download "
                                           "failed(connection).Error detail: ") +
                                description + QStringLiteral(",Error Code: ") + QString::number(code) +
                                QStringLiteral(",Error URL detail: ") + failingUrl);
    if (!isRetryable(code)) {
        cancelConnection();
        post("downloadError", error);
        return;
    }
    retryRound(error);
}

void RKXConnectController::retryRound(const QVariantMap& error) {
    if (iRetryDownloadTimes_ >= iDownRetryCount_) {
        exhausted(error);
        return;
    }
    const QString path = strSavePath_;
    pause_(iDownRetrySleepTime_ * 1000, [this, error, path] {
        if (strSavePath_ != path || reply_) return; // ended or started again meanwhile
        if (retryDownload()) {
            ++iRetryDownloadTimes_;
            return;
        }
        exhausted(error);
    });
}

void RKXConnectController::exhausted(const QVariantMap& error) {
    cancelConnectionForDownloadCancel();
    isDownloadInstallerNeedRetry_ = false;
    post("downloadError", error);
    if (isDownloadInstallerNeedRetry_) {
        iRetryDownloadTimes_ = 0;
        retryRound(error);
    }
}

void RKXConnectController::abortTransfer() {
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        reply->abort();
    }
}

void RKXConnectController::cancelConnection() {
    // A transfer still running is always ended: a forgotten one would go on writing.
    abortTransfer();
    numDataDownloadLength_ = 0;
    iRetryDownloadTimes_ = 0;
    strSavePath_.clear();
}

void RKXConnectController::cancelConnectionForDownloadCancel() {
    abortTransfer();
}

void RKXConnectController::downloadContinueAfterCancel() {
    if (retryDownload()) return;
    cancelConnection();
    QTimer::singleShot(0, this, [] { post("downloadError"); });
}
