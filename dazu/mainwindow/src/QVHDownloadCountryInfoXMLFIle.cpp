/*
 * Fetches one country information file over HTTP into the user's caches folder and hands its path
 * to the caller, or no path on failure. A request looks for a cached file first and goes to the
 * network only when there is none; the blocking form runs the asynchronous one inside a local
 * event loop. Bytes gather in received_, the end-of-transfer handler checks and saves them, and
 * finish() then resets the state and calls back. A process-wide counter keeps a second transfer
 * from starting, so a start must be matched by exactly one decrement.
 */
#include "dazu/mainwindow/QVHDownloadCountryInfoXMLFIle.h"

#include "QVLog/QVLog.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace qv::dazu {

namespace {

// The count is shared by the objects of this class and has no lock, so transfers belong on one
// thread. A start adds one, and finish() or the destructor takes it off again.
int& runningFetches() {
    static int n = 0;
    return n;
}

QVHDownloadCountryInfoXMLFIle::Hooks defaultHooks() {
    QVHDownloadCountryInfoXMLFIle::Hooks h;
    h.showAlert = [](const QString& key) {
        qv::appkit::Alert alert;
        alert.key = key;
        alert.title = routesLocalizer()(QStringLiteral("IDS_Default_Window_Name"));
        alert.message = routesLocalizer()(key);
        alert.buttons = {routesLocalizer()(QStringLiteral("IDS_Title_Alert_Button_OK"))};
        alert.style = 2;
        qv::appkit::AlertPresenter::current().runModal(alert);
    };
    return h;
}

} // namespace

QVHDownloadCountryInfoXMLFIle::Hooks& QVHDownloadCountryInfoXMLFIle::hooks() {
    static Hooks h = defaultHooks();
    return h;
}
void QVHDownloadCountryInfoXMLFIle::resetHooks() {
    hooks() = defaultHooks();
}

QVHDownloadCountryInfoXMLFIle::QVHDownloadCountryInfoXMLFIle(QObject* parent) : QObject(parent) {}

QVHDownloadCountryInfoXMLFIle::~QVHDownloadCountryInfoXMLFIle() {
    if (reply_) {
        // Disconnecting comes first because abort() emits finished, which would otherwise run the
        // handler on an object being destroyed. As finish() is then skipped, the count is lowered
        // here and the caller's callback is not called.
        reply_->disconnect(this);
        reply_->abort();
        --runningFetches();
    }
}

bool QVHDownloadCountryInfoXMLFIle::isDownloading() {
    return runningFetches() > 0;
}

QUrl QVHDownloadCountryInfoXMLFIle::countryInfoURL() {
    const QVariant stored = qv::Defaults::standard()->value(QLatin1String(kCountryInfoHostSetting));
    QString host = stored.typeId() == QMetaType::QString && !stored.toString().isEmpty()
                       ? stored.toString()
                       : QLatin1String(kCountryInfoHostDefault);
    // However many slashes end the stored host, the address comes out the same: "h//" and "h" both
    // join the path as "h". Strict parsing then makes a malformed address invalid instead of
    // repairing it.
    while (host.endsWith(u'/'))
        host.chop(1);
    return QUrl(host + QLatin1String(kCountryInfoPath), QUrl::StrictMode);
}

std::optional<QString> QVHDownloadCountryInfoXMLFIle::cacheFolder() {
    const QString folder = QString::fromStdString(qv::paths::cachesDir()) + QStringLiteral("/CountryInfo");
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    // lstat() looks at the entry itself, so a symbolic link fails the directory test below even
    // when it points to a folder. EEXIST from mkdir() is accepted because another process may have
    // made the folder meanwhile; the second lstat() examines whatever is there.
    if (::lstat(name.constData(), &st) != 0) {
        QVLOG_INFO("create temp folder!");
        if (!QDir().mkpath(QFileInfo(folder).absolutePath()) ||
            (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)) {
            QVLOG_ERROR("country information folder %s not made: %s", name.constData(), std::strerror(errno));
            return std::nullopt;
        }
        if (::lstat(name.constData(), &st) != 0) return std::nullopt;
    }
    // A link, a file or another user's folder at that place is never used.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        QVLOG_ERROR("country information folder %s is not the user's own folder", name.constData());
        return std::nullopt;
    }
    // With mode 0755 the mask leaves 055, so group and others lose their access; with 0700 it
    // leaves 0 and nothing changes.
    if ((st.st_mode & 077) != 0) ::chmod(name.constData(), 0700);
    return folder;
}

std::optional<QString> QVHDownloadCountryInfoXMLFIle::downLoadXMLFile() {
    std::optional<QString> result;
    bool ended = false;
    QEventLoop loop;
    alertAfterWait_ = true;
    downLoadXMLFileAsync([&](std::optional<QString> path) {
        result = std::move(path);
        ended = true;
        loop.quit();
    });
    // A cached file or an early failure calls back before this point. quit() has no effect on a
    // loop that is not yet running, so exec() would then wait for a callback that has already
    // come.
    if (!ended) {
        // The transfer ends by itself (its time-out counts from the last progress); this bound only
        // keeps a server that trickles bytes from holding the caller for ever.
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, &loop, [this] {
            if (reply_) reply_->abort();
        });
        // With a transfer time-out of 30000 ms the bound is 125000 ms. Its abort() goes through
        // the finished handler and finish(), whose callback ends the loop.
        bound.start(hooks().transferTimeoutMs * 4 + 5000);
        loop.exec();
    }
    alertAfterWait_ = false;
    if (std::exchange(alertPending_, false)) showFailure();
    return result;
}

void QVHDownloadCountryInfoXMLFIle::downLoadXMLFileAsync(std::function<void(std::optional<QString>)> done) {
    const QUrl url = countryInfoURL();
    const std::optional<QString> folder = cacheFolder();
    if (!folder) return done(std::nullopt);
    _downLoadPath = *folder + u'/' + QLatin1String(QueltEULACountryInfoFileName);
    const QFileInfo cached(*_downLoadPath);
    // The cache is tested before the running-transfer check, so a file already present is served
    // even while another object downloads. These early returns call done directly, which must
    // therefore be callable, and raise no alert.
    if (cached.isFile() && !cached.isSymLink()) return done(*_downLoadPath);
    if (isDownloading() || reply_) {
        QVLOG_WARN("country information file: a transfer runs already");
        return done(std::nullopt);
    }
    if (!url.isValid()) {
        QVLOG_ERROR("country information address not valid: %s", qPrintable(url.toString()));
        return done(std::nullopt);
    }
    _bFinished = false;
    _strDownloadXMLFilePath.reset();
    received_.clear();
    tooLarge_ = false;
    done_ = std::move(done);
    if (!session_) session_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(hooks().transferTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    ++runningFetches();
    reply_ = session_->post(request, QByteArray());
    connect(reply_, &QNetworkReply::readyRead, this, &QVHDownloadCountryInfoXMLFIle::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, [this] {
        QNetworkReply* reply = reply_;
        QString failure;
        // Tested before the network error, because the abort() in onReadyRead() also sets an error
        // and would hide the real cause.
        if (tooLarge_) {
            failure = QStringLiteral("the reply is larger than %1 bytes").arg(kMaxFileSize);
        } else if (reply->error() != QNetworkReply::NoError) {
            failure = reply->errorString();
        } else {
            // Takes in bytes that arrived with the end of the reply, so that the length check
            // below compares the full body. A header of 5000 with 4200 bytes received counts as a
            // failure; a missing header is accepted.
            onReadyRead();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (status < 200 || status > 299)
                failure = QStringLiteral("the server answered %1").arg(status);
            else if (length.isValid() && length.toLongLong() != received_.size())
                failure = QStringLiteral("the reply ended after %1 of %2 bytes")
                              .arg(received_.size())
                              .arg(length.toLongLong());
            else if (received_.isEmpty())
                failure = QStringLiteral("the reply is empty");
        }
        if (failure.isEmpty()) {
            // QSaveFile writes to a temporary file and renames it on commit(), so a failed write
            // leaves no partial file that a later call would take for a valid cached copy.
            QSaveFile file(*_downLoadPath);
            if (!file.open(QIODevice::WriteOnly) || file.write(received_) != received_.size() ||
                !file.commit())
                failure = QStringLiteral("the file is not written: ") + file.errorString();
        }
        finish(failure);
    });
}

void QVHDownloadCountryInfoXMLFIle::onReadyRead() {
    if (!reply_ || tooLarge_) return;
    const QByteArray block = reply_->readAll();
    if (received_.size() + block.size() > kMaxFileSize) {
        tooLarge_ = true;
        received_.clear();
        reply_->abort();
        return;
    }
    received_ += block;
}

void QVHDownloadCountryInfoXMLFIle::finish(const QString& failure) {
    if (reply_) {
        // deleteLater() is needed because this runs inside a signal of the reply itself. The reply
        // and the count are released before the callback, so the callback can start another
        // download.
        reply_->disconnect(this);
        reply_->deleteLater();
        reply_ = nullptr;
        --runningFetches();
    }
    received_.clear();
    if (!failure.isEmpty()) {
        std::printf("country information file not downloaded: %s\n", qPrintable(failure));
        std::fflush(stdout);
        QVLOG_ERROR("country information file not downloaded: %s", qPrintable(failure));
        _isError = true;
        // The alert comes after the transfer and the wait for it have ended, never inside them.
        if (!_isDownLoadFromDazuStart) {
            if (alertAfterWait_)
                alertPending_ = true;
            else
                QTimer::singleShot(0, this, &QVHDownloadCountryInfoXMLFIle::showFailure);
        }
    } else {
        _strDownloadXMLFilePath = _downLoadPath;
    }
    _bFinished = true;
    // done_ is emptied before the call, so a new request made inside the callback can store its
    // own. After a failure the path is still unset from the start of the transfer.
    if (auto done = std::exchange(done_, nullptr)) done(_strDownloadXMLFilePath);
}

void QVHDownloadCountryInfoXMLFIle::showFailure() {
    if (hooks().showAlert) hooks().showAlert(QLatin1String(kCountryInfoNetworkErrorKey));
}

void QVHDownloadCountryInfoXMLFIle::downLoadXMLFileForStart() {
    // The flag makes finish() leave out the alert. Removing the cached file, or a link in its
    // place, makes the next downLoadXMLFileAsync() go to the network.
    _isDownLoadFromDazuStart = true;
    const QString folder = QString::fromStdString(qv::paths::cachesDir()) + QStringLiteral("/CountryInfo");
    _downLoadPath = folder + u'/' + QLatin1String(QueltEULACountryInfoFileName);
    const QFileInfo cached(*_downLoadPath);
    if ((cached.isFile() || cached.isSymLink()) && !cached.isDir()) {
        if (!QFile::remove(*_downLoadPath)) {
            std::printf("fail to delete directory!\n");
            std::fflush(stdout);
        }
    }
}

} // namespace qv::dazu
