#pragma once

// The document connection of the updater: a GET of a document address, or the form POST of the
// scanners' serial numbers whose answer is the install document. The answer is written to the save
// path only for a 200; the outcome goes to the controller as "downloadFinish", "downloadError" or
// "proxyFailed" on the default notification centre, posted on the thread that started the request.
//
// Only https addresses are fetched, with certificate and host checks; a redirect to another host is
// refused, and an answer larger than the cap fails as a refused connection.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class RKXConnectHttpsController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBodyBytes = 16 * 1024 * 1024;
    // The error code of a refused install request (counted as a failed connection).
    static constexpr int kInstallRequestRefused = -998;

    explicit RKXConnectHttpsController(QObject* parent = nullptr);
    ~RKXConnectHttpsController() override;

    // 0 when the request was started, 1 when it was not.
    short beginDownloadBySerialNo(const QUrl& url, const QString& savePath, const QStringList& serialNo,
                                  int setupType);
    short beginDownloadForUpdateXML(const QUrl& url, const QString& savePath);
    void setIsDownloadInstallExpansion(bool value) { isDownloadInstallExpansion_ = value; }
    bool isDownloadInstallExpansion() const { return isDownloadInstallExpansion_; }
    void cancelConnection();

    void set_iDownRetryCount(int value) { iDownRetryCount_ = value; }
    void set_iDownRetrySleepTime(int value) { iDownRetrySleepTime_ = value; }
    void set_iTimeOut(int value) { iTimeOut_ = value; }
    int _iTimeOut() const { return iTimeOut_; }

    // How a stored serial number is unscrambled (the key phrase and offset of its writer).
    void setSerialKey(const QByteArray& keyPhrase, int offset);
    // The form body of the install request (the first five characters of each serial).
    QByteArray installRequestBody(const QStringList& serialNo, int setupType) const;

    qint64 responseStatusCode() const { return responseStatusCode_; }

private:
    short start(const QUrl& url, const QString& savePath, const QByteArray* formBody);
    void finished(QNetworkReply* reply);

    QNetworkAccessManager* manager_;
    QPointer<QNetworkReply> reply_;
    QString strSavePath_;
    QByteArray receivedData_;
    qint64 responseStatusCode_ = 0;
    bool isDownloadUpdate_ = false;
    int iDownRetryCount_ = 0, iDownRetrySleepTime_ = 0, iTimeOut_ = 0;
    bool isDownloadInstallExpansion_ = false;
    QByteArray serialKey_;
    int serialOffset_ = 0;
};
