#pragma once

// The notification watcher's application delegate: one connection attempt at start, a restart
// timer after a failed attempt, and the notifications that close, re-read and re-open the session.

#include "WebSocketConnect.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/notify/DistributedNotifications.h"

#include <QObject>
#include <QTimer>

#include <vector>

namespace qv::cloud::watch {

class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    void onNotifyUpdate();
    void qCloudWatchStart();
    void qCloudWatchRestart();

    void didLogOut();
    void didLogIn();
    void didSocketOpen();
    void didSocketClose();
    void didSocketReconnect();
    void didNetWorkError();
    void didReceivedWakeNote();

public slots:
    // The login manager's sleep signal: its end is the wake from sleep.
    void prepareForSleep(bool start);

private:
    void arm(int seconds);
    // The handlers' shared steps, and the handler's own last one.
    void handle(const char* name, bool closeWhen, bool forgetServerInfo, int armSeconds,
                void (WebSocketConnect::*then)() = nullptr);

    WebSocketConnect webSocketConnect;
    QTimer timer;
    std::vector<qv::notify::ObserverToken> m_distributed;
    qv::ObserverToken m_netWorkError = 0;
    bool m_wakeObserved = false;
};

} // namespace qv::cloud::watch
