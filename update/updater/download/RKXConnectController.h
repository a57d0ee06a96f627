#pragma once

// The updater's file-download connection: one file at a time over HTTPS into the download folder,
// for the chosen packages and the text documents of the readme and licence windows. For packages it
// adds the Basic authorisation of the install document, automatic retries after a pause, resumption
// from the last byte received, the size check of the finished file, progress figures over every
// version of a package group, and the pause while the user is asked whether to stop.
//
// It shows nothing: each outcome is a notification of the default centre, posted on the thread that
// started the transfer: "setSavePath" (object: the path), "updateDownloadStatus"
// ("progressBarPrecent", "downloadedLength"), "downloadFinish", "downloadError" (object: the error as
// "domain", "code", "description", "failingURL", or none) and "proxyFailed".
//
// The authorisation goes only over HTTPS to the install document's host; redirects stay on the
// request's own origin; certificates are always checked; the authorisation is never logged.

#include <QByteArray>
#include <QFile>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class RKXConnectController : public QObject {
    Q_OBJECT
public:
    // The URL-loading codes a failure carries (the updater's error vocabulary).
    static constexpr int kErrorUnknown = -998;
    static constexpr int kErrorCancelled = -999;
    static constexpr int kErrorTimedOut = -1001;
    static constexpr int kErrorCannotFindHost = -1003;
    static constexpr int kErrorCannotConnectToHost = -1004;
    static constexpr int kErrorNetworkConnectionLost = -1005;
    static constexpr int kErrorHTTPTooManyRedirects = -1007;
    static constexpr int kErrorNotConnectedToInternet = -1009;
    static constexpr int kErrorBadServerResponse = -1011;
    static constexpr int kErrorServerCertificateUntrusted = -1202;
    static constexpr int kErrorHTTPSProxyConnectionFailed = 310;
    // The de-scrambled authorisation must fit this buffer with its terminating NUL.
    static constexpr int kAuthBufferBytes = 256;

    explicit RKXConnectController(QObject* parent = nullptr);
    ~RKXConnectController() override;

    // 0 when the transfer was started, 1 when it was not (the reason is logged).
    short beginDownload(const QUrl& url, const QString& savePath);
    short beginDownloadByAuth(const QUrl& url, const QString& savePath, const QString& auth);
    short restartDownload(const QUrl& url, const QString& savePath);
    short restartDownloadByAuth(const QUrl& url, const QString& savePath, const QString& auth);
    short retryDownloadWithOutAuth(const QNetworkRequest& request);
    short retryDownloadByBasic(const QNetworkRequest& request);
    bool retryDownload();
    void cancelConnection();
    void cancelConnectionForDownloadCancel();
    void downloadContinueAfterCancel();
    QString createLocalSavePathWithSuffix(const QUrl& url) const;

    void setIsDownloadInstaller(bool value) { isDownloadInstaller_ = value; }
    void setDataTotalLength(qint64 value) { numDataTotalLength_ = value; }
    void set_itnTotalLength(qint64 value) { itnTotalLength_ = value; }
    void set_numDataDownloadLengthForMoreVersion(qint64 value) {
        numDataDownloadLengthForMoreVersion_ = value;
    }
    void setIsDownloadCancel(bool value) { isDownloadCancel_ = value; }
    void setIsDownloadInstallerNeedRetry(bool value) { isDownloadInstallerNeedRetry_ = value; }
    void set_iDownRetryCount(int value) { iDownRetryCount_ = value; }
    void set_iDownRetrySleepTime(int value) { iDownRetrySleepTime_ = value; }
    void set_iTimeOut(int value) { iTimeOut_ = value; }
    qint64 _itnTotalLength() const { return itnTotalLength_; }
    qint64 _numDataDownloadLengthForMoreVersion() const { return numDataDownloadLengthForMoreVersion_; }
    int _iDownRetryCount() const { return iDownRetryCount_; }
    int _iDownRetrySleepTime() const { return iDownRetrySleepTime_; }
    int _iTimeOut() const { return iTimeOut_; }
    qint64 responseStatusCode() const { return responseStatusCode_; }
    QString savePath() const { return strSavePath_; }

    // Where files are written (with a trailing "/"); the user's work folder by default.
    void setDownloadFolder(const QString& folder);
    // The only host an authorisation is sent to: the install document's.
    void setAuthorizedHost(const QString& host) { authorizedHost_ = host; }
    // How the install document's authorisation value is de-scrambled (the update service's key
    // phrase and offset, from the updater's settings).
    void setAuthKey(const QByteArray& keyPhrase, int offset);
    // How the pause before an automatic retry is waited: `then` runs after `ms`. A timer of the
    // event loop by default; tests record the pauses.
    void setPause(std::function<void(int ms, std::function<void()> then)> pause) {
        pause_ = std::move(pause);
    }

private:
    short startFresh(const char* operation, const QUrl& url, const QString& savePath, const QString* auth,
                     bool restart);
    short resume(const char* operation, const QNetworkRequest& request, bool withAuth);
    bool authorizationHeader(const char* operation, const QUrl& url, QByteArray* header) const;
    void launch(const QNetworkRequest& request);
    void received(QNetworkReply* reply);
    void responded(QNetworkReply* reply);
    void finished(QNetworkReply* reply);
    void finishedLoading();
    void failed(int code, const QString& description, const QUrl& url);
    void retryRound(const QVariantMap& error);
    void exhausted(const QVariantMap& error);
    void abortTransfer();

    QNetworkAccessManager* manager_;
    QPointer<QNetworkReply> reply_;
    qint64 numDataTotalLength_ = 0;
    qint64 numDataDownloadLength_ = 0;
    bool isDownloadInstaller_ = false;
    QString strSavePath_;
    int iRetryDownloadTimes_ = 0;
    bool isDownloadCancel_ = false;
    QNetworkRequest urlRequest_;
    QString strAuth_;
    qint64 itnTotalLength_ = 0;
    int iDownRetryCount_ = 3;
    int iDownRetrySleepTime_ = 3;
    int iTimeOut_ = 60;
    qint64 numDataDownloadLengthForMoreVersion_ = 0;
    bool isDownloadInstallerNeedRetry_ = false;
    bool isBeginRetryDownloadByBasic_ = false;
    qint64 responseStatusCode_ = 0;
    bool responded_ = false;

    QString downloadFolder_;
    QString authorizedHost_;
    QByteArray authKey_;
    int authOffset_ = 0;
    std::function<void(int, std::function<void()>)> pause_;
};
