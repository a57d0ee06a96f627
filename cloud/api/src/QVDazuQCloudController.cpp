#include "ControllerState.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <condition_variable>

namespace qv::cloud {

namespace {

constexpr char kInitFunction[] = "initRestFrmwk(postType:setInfo:)";

std::mutex g_shareLock;

// The shared controller. The notification centre it observes is made first, so that the centre
// outlives it when the process ends.
std::shared_ptr<QVDazuQCloudController>& shareSlot() {
    qv::NotificationCenter::defaultCenter();
    static std::shared_ptr<QVDazuQCloudController> share;
    return share;
}

std::mutex g_buildLock;
QCloudControllerBuild g_build;

QVariantMap cloudInfoFile() {
    const QString path = cloudInfoFilePath();
    if (path.isEmpty()) return {};
    return qv::plist::readPlist(path).toMap();
}

// The notice the framework makes itself, delivered to one callback.
qv::Notification madeNotice(const QString& name, const QVariantMap& userInfo) {
    return qv::Notification{name, nullptr, userInfo};
}

QVariantMap substituteError() {
    return {{QC_RestFunc_Type, qlonglong(QCRestFuncType_SetServerDomain)},
            {cloud_error_code, qulonglong(QCErrorUndefined)},
            {cloud_error_message, QStringLiteral("notification nil")}};
}

// Runs the waiting thread until `done` or the deadline: the main thread turns its event loop in
// slices of at most 0.1 s (the replies are delivered there); any other thread sleeps on the
// condition until the callback wakes it.
template <class Done>
void waitFor(std::mutex& lock, std::condition_variable& wake, Done done, QDeadlineTimer deadline) {
    if (qv::isMainThread()) {
        for (;;) {
            {
                std::lock_guard guard(lock);
                if (done()) return;
            }
            if (deadline.hasExpired()) return;
            QCoreApplication::processEvents(
                QEventLoop::WaitForMoreEvents,
                int(std::min<qint64>(100, std::max<qint64>(1, deadline.remainingTime()))));
        }
    }
    std::unique_lock guard(lock);
    wake.wait_for(guard, std::chrono::milliseconds(deadline.remainingTime()), done);
}

// A request made synchronous: its reply handler fills the record and wakes the waiting thread.
struct SyncReply {
    std::mutex lock;
    std::condition_variable wake;
    bool finished = false;
    RestCommunicationResult record;

    static auto handler(const std::shared_ptr<SyncReply>& waiting) {
        return [waiting](const qv::Notification& n, bool ok, int fileError) {
            std::lock_guard guard(waiting->lock);
            waiting->record.notificatinData = n;
            waiting->record.qCloudCommunicationResult = ok;
            waiting->record.fileError = fileError;
            waiting->finished = true;
            waiting->wake.notify_all();
        };
    }
    // Waits for the reply, which comes within the client's request time-out: the wait ends there at
    // the latest, so that a lost reply cannot hold the caller for ever. False when it did not come;
    // the record then counts as finished, and a late reply changes nothing the caller sees.
    bool wait() {
        const QDeadlineTimer deadline(qint64(QCRequestTimeoutSeconds() + 5) * 1000);
        waitFor(
            lock, wake, [&] { return finished; }, deadline);
        std::lock_guard guard(lock);
        const bool came = finished;
        finished = true;
        return came;
    }
};

} // namespace

QString cloudInfoFilePath() {
    for (const std::string& dir : qv::paths::dataDirs()) {
        const QString path = QString::fromStdString(dir) + QLatin1Char('/') +
                             QLatin1String(INFOPLIST_FOLDER) + QLatin1Char('/') +
                             QLatin1String(INFOPLIST_FILENAME);
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

QString CLIENT_ID() {
    return cloudInfoFile().value(QLatin1String(INFOPLIST_KEY_CLIENTID)).toString();
}

QString CLIENT_SECRET() {
    return cloudInfoFile().value(QLatin1String(INFOPLIST_KEY_CLIENTSECRET)).toString();
}

QString DOMAIN_URL() {
    return QStringLiteral(QV_CLOUD_DOMAIN_URL);
}

// ---- the builds

QCloudControllerBuild QCloudControllerBuild::framework() {
    return {};
}

QCloudControllerBuild QCloudControllerBuild::signOutHelper() {
    QCloudControllerBuild build;
    build.firstIndex = 1;
    build.lastIndex = 1000;
    build.accountLessFile = false;
    build.socialAccountKeys = true;
    build.signOutOnTokenExpired = true;
    return build;
}

QCloudControllerBuild QCloudControllerBuild::homeApplication() {
    QCloudControllerBuild build = signOutHelper();
    build.ocrPageKeys = false;
    build.homeAccountKeys = true;
    build.domainReplyStoresRegion = true;
    return build;
}

void QVDazuQCloudController::setBuild(const QCloudControllerBuild& build) {
    std::lock_guard guard(g_buildLock);
    g_build = build;
}

QCloudControllerBuild QVDazuQCloudController::build() {
    std::lock_guard guard(g_buildLock);
    return g_build;
}

bool ownIndex(int64_t index) {
    const QCloudControllerBuild build = QVDazuQCloudController::build();
    return index >= build.firstIndex && index <= build.lastIndex;
}

// ---- creation and start

QVDazuQCloudController::QVDazuQCloudController() : d(std::make_shared<State>()) {
    d->domain = DOMAIN_URL();
    d->osVersion = QVDazuQCloudUtil::getOSVersion();
    d->appVersion = QVDazuQCloudUtil::getApplicationShortVersion();
    d->mobileName = QVDazuQCloudUtil::getModelName();
    d->appLocale = QVDazuQCloudUtil::getSystemlocale();
    d->appLang = QVDazuQCloudUtil::getSystemLanguages();
    d->silentConnect = QCI_STANDARD;
    const QString path = cloudInfoFilePath();
    if (!path.isEmpty()) {
        const QVariant root = qv::plist::readPlist(path);
        if (root.typeId() == QMetaType::QVariantMap) {
            const QVariantMap info = root.toMap();
            if (auto url = textValue(info, QLatin1String(INFOPLIST_KEY_CLOUDURL))) d->domain = *url;
            const QVariant test = info.value(QLatin1String(INFOPLIST_KEY_USETESTCERTIFICATION));
            // An integer; a Boolean reads as 0 or 1, as the platform's numbers bridge.
            if (test.typeId() == QMetaType::Bool)
                d->useTestCertification = test.toBool() ? 1 : 0;
            else if (auto value = integerValue(info, QLatin1String(INFOPLIST_KEY_USETESTCERTIFICATION)))
                d->useTestCertification = *value;
        }
    }
    d->addObservers();
}

QVDazuQCloudController::~QVDazuQCloudController() {
    d->removeObservers();
}

std::shared_ptr<QVDazuQCloudController> QVDazuQCloudController::qCloudShareManager() {
    std::lock_guard guard(g_shareLock);
    std::shared_ptr<QVDazuQCloudController>& share = shareSlot();
    if (!share) share = std::make_shared<QVDazuQCloudController>();
    return share;
}

void QVDazuQCloudController::setQCloudShareManager(std::shared_ptr<QVDazuQCloudController> controller) {
    std::lock_guard guard(g_shareLock);
    shareSlot() = std::move(controller);
}

void QVDazuQCloudController::State::addObservers() {
    auto& center = qv::NotificationCenter::defaultCenter();
    // The observers hold the state, not the controller: a notice being delivered while the owner
    // lets the controller go still finds it.
    std::weak_ptr<State> weak = weak_from_this();
    auto observe = [&](const QString& name, void (State::*handler)(const qv::Notification&)) {
        return center.addObserver(name, nullptr, [weak, handler](const qv::Notification& n) {
            if (auto self = weak.lock()) ((*self).*handler)(n);
        });
    };
    std::vector<qv::ObserverToken> tokens{
        observe(QCloudDidSuccessfullReceiveDataNotification, &State::onSuccess),
        observe(QCloudDidReceiveErrorNotification, &State::onError),
        observe(QCloudDidRefreshTokenAutomaticNotification, &State::onRefresh)};
    std::lock_guard guard(lock);
    observers.insert(observers.end(), tokens.begin(), tokens.end());
}

void QVDazuQCloudController::State::removeObservers() {
    std::vector<qv::ObserverToken> tokens;
    {
        std::lock_guard guard(lock);
        tokens.swap(observers);
    }
    for (qv::ObserverToken token : tokens)
        qv::NotificationCenter::defaultCenter().removeObserver(token);
}

void QVDazuQCloudController::removeObservers() {
    d->removeObservers();
}

int QVDazuQCloudController::initRestFrmwk(int64_t, const QVariantMap& setInfo) {
    auto finish = [this](int result) {
        qv::logNotice(kControllerFile, kInitFunction, __LINE__,
                      "initRestFrmwk end:" + std::to_string(d->initRestFramework.load()));
        return result;
    };
    auto fail = [&](int line, const char* message) {
        qv::logError(kControllerFile, kInitFunction, line, std::string(message));
        return finish(1);
    };
    if (auto silent = integerValue(setInfo, QLatin1String(CI_SILENT_CONNECT))) {
        std::lock_guard guard(d->lock);
        d->silentConnect = *silent;
    }
    setClientCredentials(CLIENT_ID(), CLIENT_SECRET());

    const std::optional<bool> account = QVDazuQCloudUtil::isAccountSignIn();
    if (!account) return fail(__LINE__, "Read file error");
    const std::optional<QVariant> uuid =
        QVDazuQCloudUtil::getQCloudInfoPlist(QLatin1String(QCLOUDINFO_KEY_ACTIVATIONID));
    if (!uuid || uuid->typeId() != QMetaType::QString) return fail(__LINE__, "Read file error");
    const QString identifier = uuid->toString();
    if (identifier.isEmpty()) return fail(__LINE__, "UUID is Empty");
    if (QVDazuQCloudUtil::getBackupUUID(QLatin1String(QCLOUDINFO_KEY_ACTIVATIONID)).isEmpty() &&
        !QVDazuQCloudUtil::setBackupUUID(QLatin1String(QCLOUDINFO_KEY_ACTIVATIONID), identifier))
        qv::logError(kControllerFile, kInitFunction, __LINE__,
                     "create backupfile failed:" + identifier.toStdString());
    {
        std::lock_guard guard(d->lock);
        d->mobileUUID = identifier;
    }

    const QString keys[] = {QLatin1String(QCLOUDINFO_KEY_ACCESSTOKEN),
                            QLatin1String(QCLOUDINFO_KEY_REFRESHTOKEN),
                            QLatin1String(QCLOUDINFO_KEY_REGIONURL), QLatin1String(QCLOUDINFO_KEY_AUTHURL)};
    auto readFour = [&](auto read) -> std::optional<std::array<QString, 4>> {
        std::array<QString, 4> values;
        for (int i = 0; i < 4; ++i) {
            const std::optional<QVariant> value = read(keys[i]);
            if (!value || value->typeId() != QMetaType::QString) return std::nullopt;
            values[i] = value->toString();
        }
        return values;
    };
    if (*account) {
        auto values = readFour([](const QString& key) { return QVDazuQCloudUtil::getQCloudInfoPlist(key); });
        if (!values) return fail(__LINE__, "Read file error");
        setToken((*values)[0], (*values)[1], (*values)[2], (*values)[3]);
        d->initRestFramework = int64_t(initRestFrameworkState::initialized);
        return finish(0);
    }
    if (build().accountLessFile && QVDazuQCloudUtil::AccountLessPlist_exist().exist) {
        auto values = readFour([](const QString& key) { return QVDazuQCloudUtil::getAccountlessPlist(key); });
        if (!values) {
            qv::logError(kControllerFile, kInitFunction, __LINE__, std::string("Read file error"));
            QVDazuQCloudUtil::AccountLessPlist_delete();
            return finish(1);
        }
        setToken((*values)[0], (*values)[1], (*values)[2], (*values)[3]);
        d->initRestFramework = int64_t(initRestFrameworkState::initialized);
        return finish(0);
    }
    return finish(0);
}

// ---- properties

QString QVDazuQCloudController::domain() const {
    return d->domainNow();
}

QString QVDazuQCloudController::appLang() const {
    std::lock_guard guard(d->lock);
    return d->appLang;
}
void QVDazuQCloudController::setDomain(const QString& domain) {
    std::lock_guard guard(d->lock);
    d->domain = domain;
}
int64_t QVDazuQCloudController::useTestCertification() const {
    std::lock_guard guard(d->lock);
    return d->useTestCertification;
}
void QVDazuQCloudController::setUseTestCertification(int64_t value) {
    std::lock_guard guard(d->lock);
    d->useTestCertification = value;
}
QString QVDazuQCloudController::mobileUUID() const {
    return d->uuidNow();
}
void QVDazuQCloudController::setMobileUUID(const QString& uuid) {
    std::lock_guard guard(d->lock);
    d->mobileUUID = uuid;
}
QString QVDazuQCloudController::osVersion() const {
    return d->osVersion;
}
QString QVDazuQCloudController::appVersion() const {
    return d->appVersion;
}
QString QVDazuQCloudController::mobile_name() const {
    return d->mobileName;
}
QString QVDazuQCloudController::appLocale() const {
    return d->localeNow();
}
void QVDazuQCloudController::setAppLocale(const QString& locale) {
    std::lock_guard guard(d->lock);
    d->appLocale = locale;
}
int64_t QVDazuQCloudController::initRestFramework() const {
    return d->initRestFramework.load();
}
void QVDazuQCloudController::setInitRestFramework(int64_t state) {
    d->initRestFramework = state;
}
int64_t QVDazuQCloudController::silentConnect() const {
    std::lock_guard guard(d->lock);
    return d->silentConnect;
}
void QVDazuQCloudController::setSilentConnect(int64_t value) {
    std::lock_guard guard(d->lock);
    d->silentConnect = value;
}

// ---- synchronous calls

bool QVDazuQCloudController::checkNetwork() {
    const QUrl url(domain(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return false;
    // The exchange runs on this thread's own event loop, bounded at 10 s.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(10000);
    request.setSslConfiguration(QCTlsConfiguration());
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    bool connected = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
        // An HTTP error status still means the server answered.
        const QNetworkReply::NetworkError error = reply->error();
        connected = error == QNetworkReply::NoError ||
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        reply->abort();
        loop.quit();
    });
    limit.start(10000);
    if (!reply->isFinished()) loop.exec();
    delete reply;
    return connected;
}

RegionCheck QVDazuQCloudController::checkRegionValid(int64_t postType,
                                                     const std::optional<QString>& checkLocal) {
    return d->checkRegionValid(postType, checkLocal);
}

RegionCheck QVDazuQCloudController::State::checkRegionValid(int64_t postType,
                                                            const std::optional<QString>& checkLocal) {
    std::lock_guard region(regionLock);
    const QString locale = checkLocal ? *checkLocal : localeNow();
    QVariantMap error;
    const bool flag = CheckRegionValidWithID(0, locale, domainNow(), postType, &error) == 1;
    RegionCheck result;
    result.isTargetArea = flag;
    if (error.isEmpty()) return result;
    if (auto code = integerValue(error, cloud_error_code)) {
        if (uint64_t(*code) == 0x10400) return result;
        QStringList parts;
        for (auto it = error.constBegin(); it != error.constEnd(); ++it)
            parts << it.key() + QStringLiteral(": ") + it.value().toString();
        qv::logError(kControllerFile, "checkRegionValid(postType:checkLocal:)", __LINE__,
                     ("[" + parts.join(QStringLiteral(", ")) + "]").toStdString());
        result.communicationError = error;
        return result;
    }
    qv::logError(kControllerFile, "checkRegionValid(postType:checkLocal:)", __LINE__,
                 std::string("Error code not found"));
    result.communicationError = QVariantMap{{cloud_error_code, qulonglong(QCErrorUndefined)},
                                            {cloud_error_message, QStringLiteral("notification nil")}};
    return result;
}

namespace {
QVariantMap imageResult(const QByteArray& data, const QVariantMap& error) {
    QVariantMap result;
    if (!error.isEmpty()) result.insert(QStringLiteral("returningInfo"), error);
    if (!data.isNull()) result.insert(QStringLiteral("data"), data);
    return result;
}
} // namespace

QVariantMap QVDazuQCloudController::getImageForService(const QString& imageId, bool bQM) {
    QVariantMap error;
    const QByteArray data = getImage(imageId, bQM, &error);
    return imageResult(data, error);
}

QVariantMap QVDazuQCloudController::getThumbImageForService(const QString& imageId) {
    QVariantMap error;
    const QByteArray data = getThumbImage(imageId, &error);
    return imageResult(data, error);
}

// ---- the server-domain step

uint64_t QVDazuQCloudController::setServerDomainReply(int64_t, int64_t domainMode, ReplyCallback reply,
                                                      int64_t postType) {
    int64_t index = 0;
    return d->setServerDomainReply(domainMode, std::move(reply), postType, &index);
}

uint64_t QVDazuQCloudController::State::setServerDomainReply(int64_t domainMode, ReplyCallback reply,
                                                             int64_t postType, int64_t* index) {
    auto& queue = QVDazuQCloudQueController::qCloudQueShareManager();
    *index = queue.enqueCallback(std::move(reply));
    if (initRestFramework.load() == int64_t(initRestFrameworkState::initialized) && domainMode == 0) {
        delayExecQue(*index,
                     madeNotice(QCloudDidSuccessfullReceiveDataNotification,
                                {{QC_RestFunc_Type, qlonglong(QCRestFuncType_SetServerDomain)}}),
                     true, 0);
        return 0;
    }
    const QString locale = localeNow();
    const RegionCheck check = checkRegionValid(postType, std::nullopt);
    if (check.communicationError) {
        delayExecQue(*index, madeNotice(QCloudDidReceiveErrorNotification, *check.communicationError), false,
                     0);
        return 0;
    }
    Kept values;
    {
        std::lock_guard guard(lock);
        kept.targetRegion = check.isTargetArea;
        values = kept;
    }
    queue.impl().attach(*index, values);
    const unsigned status = setServerDomainWithID(*index, domainNow(), locale, postType, domainMode);
    if (status == 0) return 0;
    qv::logError(kControllerFile, "setServerDomainReply(qcloudQueID:domainMode:reply:postType:)", __LINE__,
                 "setServerDomainReply error:" + statusText(status));
    queue.dequeCallback(*index);
    return status;
}

RestCommunicationResult QVDazuQCloudController::State::syncSetServerDomain(int64_t domainMode,
                                                                           int64_t postType) {
    auto waiting = std::make_shared<SyncReply>();
    int64_t index = 0;
    const uint64_t status = setServerDomainReply(domainMode, SyncReply::handler(waiting), postType, &index);
    if (status != 0) {
        qv::logError(kControllerFile, "syncSetServerDomain(qcloudQueID:domainMode:postType:)", __LINE__,
                     std::string("setServerDomain call failed"));
        RestCommunicationResult record;
        record.callRestApiError = status;
        return record;
    }
    // A lost reply ends the wait with no notice; its callback leaves the queue.
    if (!waiting->wait()) QVDazuQCloudQueController::qCloudQueShareManager().dequeCallback(index);
    std::lock_guard guard(waiting->lock);
    return waiting->record;
}

// ---- the sign-out

RestCommunicationResult
QVDazuQCloudController::syncRequest(const char* function, const char* failMessage,
                                    const std::function<uint64_t(ReplyCallback)>& request) {
    auto waiting = std::make_shared<SyncReply>();
    const uint64_t status = request(SyncReply::handler(waiting));
    if (status != 0) {
        qv::logError(kControllerFile, function, __LINE__, std::string(failMessage));
        RestCommunicationResult record;
        record.callRestApiError = status;
        return record;
    }
    if (!waiting->wait())
        qv::logError(kControllerFile, function, __LINE__, std::string("The reply did not come in time."));
    std::lock_guard guard(waiting->lock);
    return waiting->record;
}

RestCommunicationResult QVDazuQCloudController::syncDeleteMobileDevice(int64_t qcloudQueID,
                                                                       int64_t postType) {
    return syncRequest("syncDeleteMobileDevice(qcloudQueID:postType:)", "deleteMobileDevice call failed",
                       [&](ReplyCallback reply) {
                           return deleteMobileDeviceReply(qcloudQueID, std::move(reply), postType);
                       });
}

AccountViewCommunicationResult QVDazuQCloudController::signOut(int64_t qcloudQueID) {
    constexpr char kFunction[] = "signOut(qcloudQueID:)";
    AccountViewCommunicationResult result;
    // The service's answer does not stop the sign-out; a refusal is handed on beside the result so
    // that the caller can tell it.
    const RestCommunicationResult deleted = syncDeleteMobileDevice(qcloudQueID, 1);
    if (deleted.callRestApiError != 0 || !deleted.qCloudCommunicationResult) result.restErrorDetail = deleted;
    clearConnectInfo();
    setClientCredentials(CLIENT_ID(), CLIENT_SECRET());
    switch (QVDazuQCloudUtil::initializeQCloudInfo()) {
    case int(plistAccessError::readFailed):
        result.errorCode = ACCOUNTVIEWCOMMUNICATIONRESULT_FILEREAD_ERROR;
        qv::logError(kControllerFile, kFunction, __LINE__, std::string("Read file failed"));
        break;
    case int(plistAccessError::writeFailed):
        result.errorCode = ACCOUNTVIEWCOMMUNICATIONRESULT_FILEWRITE_ERROR;
        qv::logError(kControllerFile, kFunction, __LINE__, std::string("Write file failed"));
        break;
    default:
        break;
    }
    d->initRestFramework = int64_t(initRestFrameworkState::uninitialized);
    qv::logNotice(kControllerFile, kFunction, __LINE__,
                  "initRestFramework is:" + std::to_string(d->initRestFramework.load()));
    qv::notify::postNotification(QLatin1String(qv::kSuitePrefix) +
                                 QLatin1String(MONITORING_NOTIFICATION_NAME_LOGOUT_SUFFIX));
    return result;
}

std::pair<uint64_t, bool> QVDazuQCloudController::State::checkInitAndSetServerDomain(int64_t queIndex,
                                                                                     int64_t postType) {
    if (initRestFramework.load() == int64_t(initRestFrameworkState::initialized)) return {0, false};
    const RestCommunicationResult step = syncSetServerDomain(0, postType);
    if (step.callRestApiError != 0) {
        QVDazuQCloudQueController::qCloudQueShareManager().dequeCallback(queIndex);
        return {step.callRestApiError, true};
    }
    if (step.qCloudCommunicationResult) return {0, false};
    const qv::Notification notice = step.notificatinData
                                        ? *step.notificatinData
                                        : madeNotice(QCloudDidReceiveErrorNotification, substituteError());
    delayExecQue(queIndex, notice, false, step.fileError);
    return {0, true};
}

} // namespace qv::cloud
