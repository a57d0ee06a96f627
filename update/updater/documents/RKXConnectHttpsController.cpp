/*
 * Fetches one document at a time over HTTPS, by GET for an update document or by POST with serial
 * numbers for an install request, and stores the body only for status 200. The two begin methods
 * cancel what is running and call start(), whose 0 means only that the request is under way; the
 * outcome follows as a downloadFinish, downloadError or proxyFailed notification. reply_ marks the
 * current request, and each handler drops signals of any other reply. cancelConnection() clears
 * the path and the body, so finished() takes what it needs from them first.
 */
#include "RKXConnectHttpsController.h"

#include "RKXGlobalData.h"
#include "update/common/RKXCommon.h"

#include "QVDispatch/NotificationCenter.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <vector>

namespace {

// Posted without a sender, so listeners can tell the outcome only by the name and the user info.
void post(const char* name, const QVariantMap& userInfo = {}) {
    qv::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, userInfo);
}

QVariantMap errorObject(const QString& domain, int code, const QString& description) {
    return {{QStringLiteral("domain"), domain},
            {QStringLiteral("code"), code},
            {QStringLiteral("description"), description}};
}

} // namespace

// The manager is a child of this object and goes with it.
RKXConnectHttpsController::RKXConnectHttpsController(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)) {
    // Redirects stay on the same scheme, host and port, so serial numbers in a POST do not reach
    // another origin.
    manager_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

// Stops a running request while the members still exist; because reply_ is cleared first, no
// notification goes out from here.
RKXConnectHttpsController::~RKXConnectHttpsController() {
    cancelConnection();
}

// Has to be called before beginDownloadBySerialNo(), which builds its body at once. Without it the
// key passed to Decryption is all zeros.
void RKXConnectHttpsController::setSerialKey(const QByteArray& keyPhrase, int offset) {
    serialKey_ = keyPhrase;
    serialOffset_ = offset;
}

// Builds the form with one SN field for each serial number and the fixed fields after them. Two
// serials and setup type 1 give "SN=…&SN=…&OS=Mac&SETUPTYPE=JP&CLTYPE=QVOU2".
QByteArray RKXConnectHttpsController::installRequestBody(const QStringList& serialNo, int setupType) const {
    QByteArray body;
    for (const QString& stored : serialNo) {
        // Three stored characters make one group, and at most 255 groups are used. A stored text
        // of 15 characters gives 5 groups and buffers of 6 bytes.
        const QByteArray scrambled = stored.toLatin1().left(255 * 3);
        const qsizetype groups = scrambled.size() / 3;
        // The extra byte stays 0 and ends the text for fromUtf8() below, which reads up to the
        // first zero.
        std::vector<unsigned char> clear(size_t(groups) + 1, 0);
        // The key phrase covers every group; a short phrase repeats its last byte as 0.
        std::vector<unsigned char> key(size_t(groups) + 1, 0);
        // A phrase longer than the number of groups is cut; after a shorter one the remaining key
        // bytes stay 0.
        for (qsizetype i = 0; i < groups && i < serialKey_.size(); ++i)
            key[size_t(i)] = static_cast<unsigned char>(serialKey_[i]);
        Decryption(scrambled.constData(), clear.data(), key.data(), serialOffset_);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(clear.data()));
        // Only the first five characters of the clear text are sent.
        body += "SN=" + text.left(5).toUtf8() + '&';
        // The clear serial lives only in this buffer.
        std::fill(clear.begin(), clear.end(), 0);
    }
    body += "OS=Mac&SETUPTYPE=";
    // Only 2 selects "WW"; every other value counts as "JP".
    body += setupType == 2 ? "WW" : "JP";
    body += "&CLTYPE=QVOU2";
    return body;
}

short RKXConnectHttpsController::beginDownloadBySerialNo(const QUrl& url, const QString& savePath,
                                                         const QStringList& serialNo, int setupType) {
    RKX_ULOG(RKX_LOG_INFORMATION, QStringLiteral("Start:RKXConnectControllerHttps::beginDownloadBySerialNo"));
    // A refusal here returns 1 before anything is cancelled, so a request already running goes on.
    if (url.isEmpty() || savePath.isEmpty() || serialNo.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXConnectControllerHttps::beginDownloadBySerialNo:Parameter error."));
        return 1;
    }
    isDownloadUpdate_ = false;
    // Has to precede start(): it would otherwise abort the new request and wipe its path.
    cancelConnection();
    const QByteArray body = installRequestBody(serialNo, setupType);
    // The pointer to the local body is enough, because the manager's post() takes its own copy
    // before start() returns.
    return start(url, savePath, &body);
}

short RKXConnectHttpsController::beginDownloadForUpdateXML(const QUrl& url, const QString& savePath) {
    RKX_ULOG(RKX_LOG_INFORMATION,
             QStringLiteral("Start:RKXConnectHttpsController::beginDownloadForUpdateXML"));
    if (url.isEmpty() || savePath.isEmpty()) return 1;
    isDownloadUpdate_ = true;
    cancelConnection();
    return start(url, savePath, nullptr);
}

// A null formBody selects GET, any other value POST, even if the body is empty. A return of 1 is
// the only sign of failure here; no notification is posted for it.
short RKXConnectHttpsController::start(const QUrl& url, const QString& savePath, const QByteArray* formBody) {
    const bool post = formBody != nullptr;
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 post ? QStringLiteral("Start:RKXConnectControllerHttps::beginDownloadBySerialNo:Create "
                                       "the urlRequest error.")
                      : QStringLiteral("Start:RKXConnectHttpsController::beginDownloadForUpdateXML:"
                                       "Create the urlRequest error."));
        return 1;
    }
    QNetworkRequest request(url);
    // A time-out of 0 (settings not read) leaves the network stack's own.
    if (iTimeOut_ > 0) request.setTransferTimeout(iTimeOut_ * 1000);
    request.setSslConfiguration(RKXCommon::tlsConfiguration());
    QNetworkReply* reply = nullptr;
    if (post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setRawHeader("Content-Length", QByteArray::number(formBody->size()));
        reply = manager_->post(request, *formBody);
    } else {
        reply = manager_->get(request);
    }
    if (!reply) {
        RKX_ULOG(RKX_LOG_ERROR,
                 post ? QStringLiteral("Start:RKXConnectControllerHttps::beginDownloadBySerialNo:Init "
                                       "the urlConnection error.")
                      : QStringLiteral("Start:RKXConnectHttpsController::beginDownloadForUpdateXML:"
                                       "Init the urlConnection error."));
        return 1;
    }
    // Set before control returns to the event loop, so the handlers connected below find their own
    // reply as the current one.
    reply_ = reply;
    receivedData_.clear();
    responseStatusCode_ = 0;
    strSavePath_ = savePath;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (reply != reply_) return;
        // Headers can arrive more than once, for instance after a redirect; bytes of the earlier
        // answer must not be mixed into the document.
        receivedData_.clear();
        responseStatusCode_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toLongLong();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply != reply_) return;
        receivedData_ += reply->readAll();
        // Stops reading as soon as the limit is passed. abort() leads to finished(), which sees
        // the oversized buffer and reports code -1. Since that may happen inside this call,
        // nothing that uses the members should follow it.
        if (receivedData_.size() > kMaxBodyBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
    return 0;
}

void RKXConnectHttpsController::finished(QNetworkReply* reply) {
    // Comes before the check, so that replaced and cancelled replies are freed too. It is deferred
    // because this code runs inside the reply's own signal.
    reply->deleteLater();
    if (reply != reply_) return; // replaced or cancelled
    // Picks up bytes that came in after the last readyRead.
    receivedData_ += reply->readAll();
    responseStatusCode_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toLongLong();
    // Worked out before cancelConnection() empties the buffer.
    const bool tooLarge = receivedData_.size() > kMaxBodyBytes;
    const QNetworkReply::NetworkError error = reply->error();
    // These errors count as failures even when a status came with them, as for a redirect that was
    // not followed.
    const bool refused = error == QNetworkReply::SslHandshakeFailedError ||
                         error == QNetworkReply::InsecureRedirectError ||
                         error == QNetworkReply::TooManyRedirectsError;

    if (error == QNetworkReply::ProxyAuthenticationRequiredError && responseStatusCode_ == 0) {
        // A proxy asked for credentials; none are given.
        cancelConnection();
        post("proxyFailed");
        return;
    }
    if (responseStatusCode_ == 0 || tooLarge || refused) {
        const QString text = tooLarge ? QStringLiteral("The answer is larger than the updater accepts.")
                                      : reply->errorString();
        cancelConnection();
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXConnectHttpsController::didFailWithError:%1").arg(text));
        post("downloadError", {{QStringLiteral("object"), errorObject(QStringLiteral("QNetworkReply"),
                                                                      tooLarge ? -1 : int(error), text)}});
        return;
    }
    if (responseStatusCode_ == 200) {
        if (QFileInfo::exists(strSavePath_))
            RKX_ULOG(RKX_LOG_INFORMATION,
                     QStringLiteral("Info:RKXConnectControllerHttps::connectionDidFinishLoading:(%1) "
                                    "file is exist,file is delete before save.")
                         .arg(strSavePath_));
        // Until commit() succeeds an existing file stays as it was. The object keeps its own copy
        // of the path, so clearing strSavePath_ below does not disturb it.
        QSaveFile file(strSavePath_);
        const bool written = file.open(QIODevice::WriteOnly) &&
                             file.write(receivedData_) == receivedData_.size() && file.commit();
        const QString why = file.errorString();
        cancelConnection();
        if (written) {
            post("downloadFinish");
        } else {
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral(
                         "End:RKXConnectControllerHttps::connectionDidFinishLoading error.Error detail: %1")
                         .arg(why));
            post("downloadError");
        }
        return;
    }
    if (isDownloadUpdate_) {
        // An expansion document missing from the server is a valid outcome: it is reported as
        // finished, with the object 404 to tell it from a stored file. Nothing is written to the
        // save path.
        if (isDownloadInstallExpansion_ && responseStatusCode_ == 404) {
            RKX_ULOG(
                RKX_LOG_INFORMATION,
                QStringLiteral(
                    "Info:RKXConnectControllerHttps::connectionDidFinishLoading not find installExpansion "
                    "xml file in server.Error code: %1,Save path:%2")
                    .arg(responseStatusCode_)
                    .arg(strSavePath_));
            post("downloadFinish", {{QStringLiteral("object"), 404}});
        } else if (responseStatusCode_ == 407) {
            // The proxy refused with an HTTP answer this time; it ends in the same notification as
            // the case without a status above.
            post("proxyFailed");
        } else {
            post("downloadError");
        }
        return;
    }
    RKX_ULOG(
        RKX_LOG_ERROR,
        QStringLiteral(
            "Error:RKXConnectControllerHttps::connectionDidFinishLoading:response error._responseStatusCode "
            "is (%1)")
            .arg(responseStatusCode_));
    // Each status other than 200 for an install request ends here, 407 included. The code
    // kInstallRequestRefused lets listeners tell a refusal from a transport error, whose object
    // carries the domain "QNetworkReply".
    post("downloadError",
         {{QStringLiteral("object"), errorObject(QString(), kInstallRequestRefused,
                                                 QStringLiteral("The install request was refused."))}});
}

void RKXConnectHttpsController::cancelConnection() {
    if (QNetworkReply* reply = reply_) {
        // Cleared before abort(), which makes the reply emit finished(): the handler then sees a
        // reply that is no longer current and only schedules its deletion. In the other order a
        // cancelled request would be reported as an error.
        reply_ = nullptr;
        reply->abort();
    }
    strSavePath_.clear();
    receivedData_.clear();
    // The flag holds for one request. Both begin methods pass through here, so it counts only if
    // it is set after they return.
    isDownloadInstallExpansion_ = false;
}
