#include "qv/cloud/account/QCloudController.h"

#include "qv/cloud/account/QVMCCommon.h"

#include "QVLog/QVLog.h"
#include "qv/cloud/QCRestFrmwk.h"

#include <mutex>

namespace qv::cloud::account {

namespace {

constexpr char kFile[] = "QCloudController";
constexpr int64_t kExternalServiceList = 8;
constexpr int64_t kFolderInfo = 42;
constexpr int64_t kNonce = 63;

std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!v.isValid() || isNullValue(v)) return std::nullopt;
    return v.toString();
}

} // namespace

QCloudController& QCloudController::shared() {
    static std::mutex lock;
    std::lock_guard guard(lock);
    static QCloudController* bridge = new QCloudController; // lives to the end of the process
    return *bridge;
}

QCloudApplicationHooks& QCloudController::applicationHooks() {
    static QCloudApplicationHooks hooks;
    return hooks;
}

QCloudController::QCloudController() : qvhQCManager(QVDazuQCloudController::qCloudShareManager()) {
    delegate.didReceiveExternalServiceList = [this](const QVariantList& list) {
        didReceiveExternalServiceList(list);
    };
    delegate.didReceiveNonce = [this](const QString& nonce) { didReceiveNonce(nonce); };
    delegate.didReceiveFolderInfo = [this](const QVariantMap& info) { didReceiveFolderInfo(info); };
    delegate.didReceiveError = [this](const QVariantMap& info) { didReceiveError(info); };
}

QCloudController::~QCloudController() {
    for (qv::ObserverToken token : observers_)
        qv::NotificationCenter::defaultCenter().removeObserver(token);
}

void QCloudController::addNotifications() {
    auto& center = qv::NotificationCenter::defaultCenter();
    observers_.push_back(
        center.addObserver(QStringLiteral("QCloudDidSuccessfullReceiveDataNotification"), nullptr,
                           [this](const qv::Notification& n) { didSuccessfullReceiveDataNotification(n); }));
    observers_.push_back(
        center.addObserver(QStringLiteral("QCloudDidReceiveErrorNotification"), nullptr,
                           [this](const qv::Notification& n) { didReceiveErrorNotification(n); }));
    observers_.push_back(center.addObserver(
        QStringLiteral("QCloudDidRefreshTokenAutomaticNotification"), nullptr,
        [this](const qv::Notification& n) { didRefreshAccessTokenAutomaticNotification(n); }));
}

ReplyCallback QCloudController::replyForwarder() {
    return [this](const qv::Notification& n, bool ok, int) {
        PerformOnMainThreadAsync([this, n, ok] {
            if (ok)
                didSuccessfullReceiveDataNotification(n);
            else
                didReceiveErrorNotification(n);
        });
    };
}

void QCloudController::didSuccessfullReceiveDataNotification(const qv::Notification& notification) {
    const QVariantMap& info = notification.userInfo;
    qv::logInfo(kFile, "didSuccessfullReceiveDataNotification:", __LINE__,
                std::string("A data reply arrived."));
    const qint64 code = integerReading(info.value(cloud_error_code));
    if (code != 0) {
        qv::logInfo(kFile, "didSuccessfullReceiveDataNotification:", __LINE__,
                    "StatusCode = " + std::to_string(code));
        return;
    }
    switch (integerReading(info.value(QC_RestFunc_Type))) {
    case kNonce:
        if (delegate.didReceiveNonce)
            delegate.didReceiveNonce(info.value(QStringLiteral("nonce")).toString());
        break;
    case kFolderInfo:
        if (delegate.didReceiveFolderInfo) delegate.didReceiveFolderInfo(info);
        break;
    case kExternalServiceList:
        if (delegate.didReceiveExternalServiceList) {
            const QVariant list = info.value(QStringLiteral("external_services"));
            if (list.typeId() == QMetaType::QVariantList)
                delegate.didReceiveExternalServiceList(list.toList());
            else
                didReceiveExternalServiceList(std::nullopt);
        }
        break;
    default:
        break;
    }
}

void QCloudController::didReceiveErrorNotification(const qv::Notification& notification) {
    QVariantMap info = notification.userInfo;
    const qint64 code = integerReading(info.value(cloud_error_code));
    const qint64 type = integerReading(info.value(QC_RestFunc_Type));
    const QString message =
        type == kFolderInfo && (code == 0x10410 || code == 0x10406)
            ? *QVMCLocalizedString(QStringLiteral("qcloud_getfolderinfo_err_%1").arg(code))
            : GetQCloudErrMsg(code);
    if (!message.isEmpty()) info.insert(cloud_error_message, message);
    if (delegate.didReceiveError) delegate.didReceiveError(info);
}

void QCloudController::didRefreshAccessTokenAutomaticNotification(const qv::Notification& notification) {
    qv::logInfo(kFile, "didRefreshAccessTokenAutomaticNotification:", __LINE__,
                std::string("The tokens were renewed."));
    didReceiveTokenValues(notification.userInfo);
    didReceiveRegionURLs(notification.userInfo);
}

void QCloudController::didReceiveTokenValues(const QVariantMap& values) {
    accessToken = textOf(values, "access_token");
    refreshToken = textOf(values, "refresh_token");
}

void QCloudController::didReceiveRegionURLs(const QVariantMap& values) {
    regionURL = textOf(values, "api_url");
    regionAuthorURL = textOf(values, "auth_url");
}

void QCloudController::didReceiveExternalServiceList(const std::optional<QVariantList>& list) {
    if (!list) return;
    arrExService.clear();
    for (const QVariant& entry : *list)
        if (entry.typeId() == QMetaType::QVariantMap) arrExService.append(QCExternalService(entry.toMap()));
}

void QCloudController::didReceiveNonce(const QString& nonce) {
    const QCloudApplicationHooks& app = applicationHooks();
    auto has = [](const std::function<bool()>& f) { return f && f(); };
    if (has(app.hasAppAuthCtlForGoogleDrive)) {
        if (app.googleDriveSetNonce) app.googleDriveSetNonce(nonce);
        return;
    }
    if (has(app.hasAppAuthCtrlForSyncRefreshToken)) {
        if (app.syncRefreshSetNonce) app.syncRefreshSetNonce(nonce);
        if (app.clearAppAuthCtrlForSyncRefreshToken) app.clearAppAuthCtrlForSyncRefreshToken();
        return;
    }
    if (has(app.hasAppAuthCtl) && app.appAuthCtlSetNonce) app.appAuthCtlSetNonce(nonce);
}

void QCloudController::didReceiveFolderInfo(const QVariantMap& info) {
    if (arrBlock.empty()) return;
    auto waiter = std::move(arrBlock.front());
    arrBlock.pop_front();
    if (waiter) waiter(info);
}

void QCloudController::didReceiveError(const QVariantMap& info) {
    const QCloudApplicationHooks& app = applicationHooks();
    if (app.hasAppAuthCtl && app.hasAppAuthCtl() && app.appAuthCtlReceivedError)
        app.appAuthCtlReceivedError(info);
    if (integerReading(info.value(QC_RestFunc_Type)) == kFolderInfo && !arrBlock.empty()) {
        auto waiter = std::move(arrBlock.front());
        arrBlock.pop_front();
        if (waiter) waiter(std::nullopt);
    }
    if (app.showWarning) app.showWarning(info.value(cloud_error_message).toString());
}

} // namespace qv::cloud::account
