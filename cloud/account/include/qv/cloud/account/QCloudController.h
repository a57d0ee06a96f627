#pragma once

// The bridge through which the older cloud dialogs (folder browser, outside-service authorisation,
// expense-service sheet) reach the service: it holds the shared cloud client for them, keeps the last
// outside-service list and the account values they read, and turns the client's replies into calls
// of its delegate. One instance per process; used on the main thread.

#include "qv/cloud/account/QCRecords.h"
#include "qv/cloud/api/QVDazuQCloudController.h"

#include "QVDispatch/NotificationCenter.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#define QV_CLOUDACCOUNT_EXPORT __attribute__((visibility("default")))

namespace qv::cloud::account {

// The callbacks the bridge dispatches; every one is optional.
struct QCloudControllerDelegate {
    std::function<void(const QVariantList&)> didReceiveExternalServiceList;
    std::function<void(const QString&)> didReceiveNonce;
    std::function<void(const QVariantMap&)> didReceiveFolderInfo;
    std::function<void(const QVariantMap&)> didReceiveError;
};

// What the bridge needs of the application: the authorisation windows waiting for a nonce or an
// error, and the warning it shows for an error.
struct QCloudApplicationHooks {
    std::function<bool()> hasAppAuthCtl, hasAppAuthCtlForGoogleDrive, hasAppAuthCtrlForSyncRefreshToken;
    std::function<void(const QString&)> appAuthCtlSetNonce, googleDriveSetNonce, syncRefreshSetNonce;
    std::function<void()> clearAppAuthCtrlForSyncRefreshToken;
    std::function<void(const QVariantMap&)> appAuthCtlReceivedError;
    std::function<void(const QString& message)> showWarning;
};

class QV_CLOUDACCOUNT_EXPORT QCloudController {
public:
    static QCloudController& shared();
    static QCloudApplicationHooks& applicationHooks();

    QCloudController();
    ~QCloudController();
    QCloudController(const QCloudController&) = delete;
    QCloudController& operator=(const QCloudController&) = delete;

    void addNotifications();
    void didSuccessfullReceiveDataNotification(const qv::Notification& notification);
    void didReceiveErrorNotification(const qv::Notification& notification);
    void didRefreshAccessTokenAutomaticNotification(const qv::Notification& notification);
    void didReceiveTokenValues(const QVariantMap& values);
    void didReceiveRegionURLs(const QVariantMap& values);
    // The reply callback that hands a request's answer to the two handlers above.
    ReplyCallback replyForwarder();

    // The bridge's own callbacks (its delegate's unless replaced).
    void didReceiveExternalServiceList(const std::optional<QVariantList>& list);
    void didReceiveNonce(const QString& nonce);
    void didReceiveFolderInfo(const QVariantMap& info);
    void didReceiveError(const QVariantMap& info);

    QCloudControllerDelegate delegate;
    QList<QCExternalService> arrExService;
    // Waiters for folder-information replies, oldest first.
    std::deque<std::function<void(const std::optional<QVariantMap>&)>> arrBlock;
    QVariantList concurUsersList;
    QString concurDelegator;
    // The expense service's user sheet that is open, set by its opener.
    QPointer<QObject> concurCtl;
    std::shared_ptr<QVDazuQCloudController> qvhQCManager;
    std::optional<QString> accessToken, refreshToken, serial_no, userName, password, regionURL,
        regionAuthorURL, locale, countryInfo, serviceVersion;
    QVariant settingsForCountry;

private:
    std::vector<qv::ObserverToken> observers_;
};

} // namespace qv::cloud::account
