/*
 * Keeps the cloud notification session alive by tying a connection sequence to a timer and to
 * outside events. An attempt checks the token, asks for the notification server and then starts
 * receiving; a failure other than 401 arms the timer, whose timeout tries again. Sign-in,
 * sign-out, socket, network and wake events pass through one shared handler that stops the timer,
 * closes the session where needed and may arm a new attempt. The handlers and the timer share the
 * connection's flags serverInfoInited and createWebSocketSuccess, which decide what is closed and
 * what is read again.
 */
#include "AppDelegate.h"

#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"

#include <QDBusConnection>

#include <string>

namespace qv::cloud::watch {

namespace {

constexpr char kFile[] = "AppDelegate";

// Logs the end from its destructor, so the early returns of the functions that use it are logged
// too. It keeps just the pointer to the name, which must outlive it.
struct Trace {
    explicit Trace(const char* name) : name(name) {
        qv::logInfo(kFile, name, 0, std::string(name) + " start");
    }
    ~Trace() { qv::logInfo(kFile, name, 0, std::string(name) + " end"); }
    const char* name;
};

// One second of the restart timer in milliseconds (tests make it shorter).
int secondMs() {
    // The switch is read once, at the first use, and later changes have no effect. Text that is no
    // number gives 0 from atoi and so falls back to 1000.
    static const int ms = [] {
        const int value =
            std::atoi(qv::testswitches::testSwitchOr(qv::testswitches::kCloudWatchSecondMs, "1000").c_str());
        return value > 0 ? value : 1000;
    }();
    return ms;
}

QString suiteName(const char* suffix) {
    return QLatin1String(qv::kSuitePrefix) + QLatin1String(suffix);
}

} // namespace

AppDelegate::AppDelegate() {
    // The timer repeats until it is stopped, so qCloudWatchRestart has to stop it before a new
    // attempt.
    timer.setSingleShot(false);
    connect(&timer, &QTimer::timeout, this, &AppDelegate::qCloudWatchRestart);
}

AppDelegate::~AppDelegate() {
    applicationWillTerminate();
}

void AppDelegate::applicationDidFinishLaunching() {
    // The server information comes first because the attempt builds on it, and the observers are
    // in place before the attempt starts.
    webSocketConnect.serverInfoInit();
    onNotifyUpdate();
    qCloudWatchStart();
}

void AppDelegate::onNotifyUpdate() {
    const std::pair<const char*, void (AppDelegate::*)()> names[] = {
        {".QuvindraDazuQCloud.LogOut", &AppDelegate::didLogOut},
        {".QuvindraDazuQCloud.LogIn", &AppDelegate::didLogIn},
        {".QuvindraDazuQCloud.SocketOpen", &AppDelegate::didSocketOpen},
        {".QuvindraDazuQCloud.SocketClose", &AppDelegate::didSocketClose},
        {".QuvindraDazuQCloud.SocketReconnect", &AppDelegate::didSocketReconnect}};
    for (const auto& [suffix, handler] : names) {
        QString error;
        // The handler is copied into the lambda because a structured binding cannot be captured
        // directly in C++17. The lambda also holds this, so the token must be removed before the
        // object goes away.
        const qv::notify::ObserverToken token = qv::notify::addObserver(
            suiteName(suffix),
            [this, handler = handler](const qv::notify::DistributedNotification&) { (this->*handler)(); },
            &error);
        // A zero token means that the registration failed. The loop goes on, so the remaining
        // names are still observed.
        if (token == 0)
            qv::logError(kFile, "onNotifyUpdate()", __LINE__,
                         std::string(suffix) + " cannot be observed: " + error.toStdString());
        else
            m_distributed.push_back(token);
    }
    m_netWorkError = qv::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(WebSocketConnect::kNetWorkError), nullptr,
        [this](const qv::Notification&) { didNetWorkError(); });
    m_wakeObserved = QDBusConnection::systemBus().connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(prepareForSleep(bool)));
    if (!m_wakeObserved)
        qv::logWarning(kFile, "onNotifyUpdate()", __LINE__,
                       std::string("The wake from sleep cannot be observed."));
}

void AppDelegate::applicationWillTerminate() {
    for (qv::notify::ObserverToken token : m_distributed)
        qv::notify::removeObserver(token);
    // Clearing the tokens lets the destructor call this again after an explicit call without
    // removing them twice.
    m_distributed.clear();
    if (m_netWorkError) qv::NotificationCenter::defaultCenter().removeObserver(m_netWorkError);
    m_netWorkError = 0;
    if (m_wakeObserved)
        QDBusConnection::systemBus().disconnect(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
            SLOT(prepareForSleep(bool)));
    m_wakeObserved = false;
}

// Starts the wait afresh, dropping what was left of an earlier one. With the normal second, 30
// becomes an interval of 30000 ms.
void AppDelegate::arm(int seconds) {
    timer.stop();
    timer.setInterval(seconds * secondMs());
    timer.start();
    qv::logNotice(kFile, "arm", __LINE__,
                  "The restart timer is armed for " + std::to_string(seconds) + " s.");
}

void AppDelegate::qCloudWatchStart() {
    Trace trace("qCloudWatchStart");
    const int result = webSocketConnect.checkTokenValidate(false);
    // A 401 from either request ends the attempt without arming the timer, as waiting would not
    // renew the sign-in. The next attempt then has to come from an event such as didLogIn.
    if (result == 401) return;
    if (result == 200) {
        const int server = webSocketConnect.getNotificationServerURL(false);
        if (server == 401) return;
        if (server == 200) {
            webSocketConnect.receiveCommand();
            return;
        }
    }
    arm(30);
}

void AppDelegate::qCloudWatchRestart() {
    Trace trace("qCloudWatchRestart");
    timer.stop();
    if (webSocketConnect.serverInfoInited) {
        qCloudWatchStart();
        return;
    }
    // The information was dropped by a handler or never read, so it is read again before the
    // attempt; if that fails, the next try is 30 s away.
    webSocketConnect.serverInfoInit();
    if (webSocketConnect.serverInfoInited)
        qCloudWatchStart();
    else
        arm(30);
}

// The caller works out closeWhen before the call, so clearing createWebSocketSuccess here does not
// change the decision. Dropping the server information makes the next timeout read it again, and
// the extra step runs last, after the session is closed.
void AppDelegate::handle(const char* name, bool closeWhen, bool forgetServerInfo, int armSeconds,
                         void (WebSocketConnect::*then)()) {
    Trace trace(name);
    timer.stop();
    if (closeWhen && webSocketConnect.ws) webSocketConnect.closeSession();
    if (closeWhen) webSocketConnect.createWebSocketSuccess = false;
    if (forgetServerInfo) webSocketConnect.serverInfoInited = false;
    if (armSeconds > 0) arm(armSeconds);
    if (then) (webSocketConnect.*then)();
}

// Arms nothing and leaves the timer stopped, so no attempt follows until another event arms it.
void AppDelegate::didLogOut() {
    handle("didLogOut", webSocketConnect.createWebSocketSuccess, false, 0,
           &WebSocketConnect::blankSignedOutTokens);
}
void AppDelegate::didLogIn() {
    handle("didLogIn", webSocketConnect.createWebSocketSuccess, true, 30);
}
// An open request is answered after one second, where the other events that arm the timer wait 30.
void AppDelegate::didSocketOpen() {
    handle("didSocketOpen", webSocketConnect.createWebSocketSuccess, true, 1);
}
// Closes only if the server information is still valid too, and plans no new attempt.
void AppDelegate::didSocketClose() {
    handle("didSocketClose", webSocketConnect.serverInfoInited && webSocketConnect.createWebSocketSuccess,
           false, 0);
}
void AppDelegate::didSocketReconnect() {
    handle("didSocketReconnect", webSocketConnect.createWebSocketSuccess, true, 30);
}
void AppDelegate::didNetWorkError() {
    handle("didNetWorkError", webSocketConnect.createWebSocketSuccess, true, 30);
}
void AppDelegate::didReceivedWakeNote() {
    handle("didReceivedWakeNote", webSocketConnect.createWebSocketSuccess, true, 30);
}

void AppDelegate::prepareForSleep(bool start) {
    if (!start) didReceivedWakeNote();
}

} // namespace qv::cloud::watch
