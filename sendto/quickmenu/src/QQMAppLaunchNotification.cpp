/*
 * Carries a choice from its hand-over to the closing of the quick menu. Setting the current entry
 * arms a timeout; engine answers arrive as distributed notifications, pass a check of the poster's
 * pid, and end in a message or none and then a close request. Events from a started application
 * take a second path, which counts only while g_currentExAppPsn holds the sender's pid and ends in
 * finishQMWaitStatus. That method clears the pid first, so a repeated event for the same choice is
 * dropped.
 */
#include "QQMAppLaunchNotification.h"

#include "QQMAppController.h"
#include "QQMCenter.h"
#include "QQMCommon.h"
#include "QQMMessages.h"

#include "QVLog/QVLog.h"
#include "qv/appevents/AppEvents.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/Archive.h"
#include "sendto/qmsettings/NewQQMPlist.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace qv::quickmenu {

// Written by QQMAppLauncher::AppDictionary and read here to decide whether closeProcess has to be
// emitted before a message.
unsigned char g_isShowProgress = 0;
pid_t g_currentExAppPsn = 0;

namespace {

using qv::appevents::fourCharCode;
constexpr auto kCheckClass = fourCharCode("sfec"), kCheckId = fourCharCode("qmid");
constexpr auto kThirdPartyClass = fourCharCode("qvec"), kThirdPartyId = fourCharCode("qvwt");

// An answer without ERROR_CODE falls back to 0 and so counts as success.
int errorCodeOf(const QVariantMap& userInfo) {
    return getIntValueFromDict(userInfo, QStringLiteral("ERROR_CODE"), 0);
}

} // namespace

QQMAppLaunchNotification::QQMAppLaunchNotification(std::function<pid_t()> enginePid, QObject* parent)
    : QObject(parent), enginePid_(std::move(enginePid)) {
    // The handlers share one signature, so a further answer needs only a row here and a method.
    const std::pair<const char*, void (QQMAppLaunchNotification::*)(const QVariantMap&, pid_t)> answers[] = {
        {"QMDoExtApp_RE", &QQMAppLaunchNotification::dbDidExtApp},
        {"QMCancelClose_RE", &QQMAppLaunchNotification::qmCanClose},
        {"QMReopen_RE", &QQMAppLaunchNotification::qmReopenFailed}};
    for (const auto& [name, handler] : answers) {
        QString error;
        // A token of 0 means the registration failed; that is logged and the remaining names are
        // still tried.
        const auto token = qv::notify::addObserver(
            QString::fromLatin1(name),
            [this, handler](const qv::notify::DistributedNotification& n) {
                (this->*handler)(n.userInfo, n.posterPid);
            },
            &error);
        if (token)
            tokens_ << token;
        else
            QVLOG_ERROR("cannot observe %s: %s", name, qPrintable(error));
    }
    // Both pairs share one handler, which tells them apart by eventClass. Main-thread delivery is
    // needed because the handler raises windows, which Qt allows on the GUI thread only.
    for (const auto& [eventClass, eventId] :
         {std::pair{kCheckClass, kCheckId}, std::pair{kThirdPartyClass, kThirdPartyId}})
        qv::appevents::installHandler(
            eventClass, eventId,
            [this](const qv::appevents::Event& e) { return noteApplicationCheckFinished(e); },
            qv::appevents::Delivery::MainThread);
}

// The timer is created and connected once, on the first call. Later calls reuse it, and start() on
// a running timer begins the bound anew, so a second choice gets its full time.
void QQMAppLaunchNotification::setCurrentAppInfo(const QVariantMap& entry) {
    m_currentAppInfo = entry;
    if (!answerWait_) {
        answerWait_ = new QTimer(this);
        answerWait_->setSingleShot(true);
        // The engine never answered: say so and give the quick menu back to the user.
        connect(answerWait_, &QTimer::timeout, this, [this] {
            QVLOG_ERROR("QMDoExtApp_RE did not come within %d ms", answerBoundMs_);
            if (g_isShowProgress) emit QQMCenter::shared().closeProcess();
            setEnable(true);
            showErrMsg(10);
            emit answerOverdue();
        });
    }
    answerWait_->start(answerBoundMs_);
}

// The timer is null until the first setCurrentAppInfo, which reads as not waiting.
bool QQMAppLaunchNotification::isAwaitingAnswer() const {
    return answerWait_ && answerWait_->isActive();
}

// The observers and event handlers capture this, so they have to be gone before the object is.
QQMAppLaunchNotification::~QQMAppLaunchNotification() {
    removeNotificationObservers();
    qv::appevents::removeHandler(kCheckClass, kCheckId);
    qv::appevents::removeHandler(kThirdPartyClass, kThirdPartyId);
}

void QQMAppLaunchNotification::removeNotificationObservers() {
    for (const quint64 token : tokens_)
        qv::notify::removeObserver(token);
    // Emptying the list lets this run again from the destructor after an explicit call, without
    // removing a token twice.
    tokens_.clear();
}

// The pid is asked for at each answer and not kept, so the comparison uses the current value. With
// no callback, or a pid of 0 or less, the answer is dropped.
bool QQMAppLaunchNotification::fromEngine(const char* what, pid_t poster) const {
    const pid_t engine = enginePid_ ? enginePid_() : 0;
    if (engine > 0 && poster == engine) return true;
    QVLOG_ERROR("%s from %d, not the engine (%d): dropped", what, int(poster), int(engine));
    return false;
}

// Message 0 stands for success: nothing is shown and the progress display is left alone, but the
// window is still asked to close.
void QQMAppLaunchNotification::closeWithMessage(unsigned message, bool closeProgress) {
    if (message) {
        if (closeProgress && g_isShowProgress) emit QQMCenter::shared().closeProcess();
        showErrMsg(message);
    }
    emit QQMCenter::shared().closeQMWindow({});
}

void QQMAppLaunchNotification::dbDidExtApp(const QVariantMap& userInfo, pid_t poster) {
    // The poster is checked before the timer stops, so a notification from another process cannot
    // end the wait.
    if (!fromEngine("QMDoExtApp_RE", poster)) return;
    if (answerWait_) answerWait_->stop();
    const int code = errorCodeOf(userInfo);
    QVLOG_NOTICE("QMDoExtApp_RE: %d", code);
    if (code != 0 && g_isShowProgress) emit QQMCenter::shared().closeProcess();
    if (code != 0) showErrMsg(10);
    // The entry is passed on whatever the code was; it is empty when no choice has been set or the
    // wait has already ended.
    if (!m_currentAppInfo.isEmpty()) setRecommendApp(m_currentAppInfo);
    emit QQMCenter::shared().closeQMWindow({});
}

// The engine's code is only tested against 0: a code of 5 shows message 27, as does a code of 1.
void QQMAppLaunchNotification::qmCanClose(const QVariantMap& userInfo, pid_t poster) {
    if (!fromEngine("QMCancelClose_RE", poster)) return;
    closeWithMessage(errorCodeOf(userInfo) != 0 ? 27 : 0, true);
}

// Works like qmCanClose with message 28, except that a failure leaves the progress display open.
void QQMAppLaunchNotification::qmReopenFailed(const QVariantMap& userInfo, pid_t poster) {
    if (!fromEngine("QMReopen_RE", poster)) return;
    closeWithMessage(errorCodeOf(userInfo) != 0 ? 28 : 0, false);
}

// The reply is an empty map in every case, so the sender cannot tell from it whether the event was
// accepted.
QVariantMap QQMAppLaunchNotification::noteApplicationCheckFinished(const qv::appevents::Event& event) {
    const bool check = event.eventClass == kCheckClass;
    const auto decoded = qv::plist::unarchiveRecord(
        event.parameters.value(QStringLiteral("sfrc")).toByteArray(), {QStringLiteral("NSDictionary")});
    if (!decoded) {
        QVLOG_ERROR("check-finished event without its record: ignored");
        return {};
    }
    const QVariantMap record = *decoded;
    // The fallback of -1 can never match, as the high word must be 0 and the low word a positive
    // pid. For a started pid of 812, the record must give high 0 and low 812, and the sender must
    // be 812.
    const qint64 low = getIntValueFromDict(record, QStringLiteral("NSApplicationProcessSerialNumberLow"), -1);
    const qint64 high =
        getIntValueFromDict(record, QStringLiteral("NSApplicationProcessSerialNumberHigh"), -1);
    // Both the serial number it names and the sender the bus names must be the started application.
    if (g_currentExAppPsn <= 0 || high != 0 || low != g_currentExAppPsn ||
        event.senderPid != g_currentExAppPsn) {
        QVLOG_ERROR("App is not lauched by ActionPickerClassic!");
        return {};
    }
    // Mode 2 needs both the kCheckClass event and a CheckResult of 2. The same result in a
    // kThirdPartyClass event still gives mode 1.
    int mode = 1;
    if (check && getIntValueFromDict(record, QStringLiteral("CheckResult"), 0) == 2) {
        mode = 2;
        if (g_mainWindow) {
            g_mainWindow->raise();
            g_mainWindow->activateWindow();
        }
    }
    finishQMWaitStatus(mode, true);
    return {};
}

void QQMAppLaunchNotification::finishQMWaitStatus(int mode, bool noActive) {
    g_currentExAppPsn = 0;
    if (answerWait_) answerWait_->stop();
    // Runs before closeQMWindow is emitted, so slots connected directly already see g_nStatus 0
    // and no current entry. It also empties m_currentAppInfo, so info has to be read first.
    auto endWait = [this] {
        g_nStatus = 0;
        g_strAppName.clear();
        m_currentAppInfo.clear();
    };
    if (m_currentAppInfo.isEmpty()) {
        QVLOG_ERROR("noteSettingTerminated, get value from m_dictButtonsInfo failed.");
        return;
    }
    const auto info = appInfoOf(m_currentAppInfo);
    if (mode == 2) {
        // The application found the files unfit: the user chooses again.
        removeSettingFromScanResult(scanResultPath_);
        if (info && info->bTempAppSettingPlist && QFileInfo(info->SettingFile).isFile())
            QFile::remove(info->SettingFile);
        if (g_mainWindow && !g_mainWindow->isVisible()) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                const QRect area = screen->availableGeometry();
                // Puts the window's centre on the area's centre. A 400 by 300 window on a 1920 by
                // 1080 area at the origin moves to (959 - 199, 539 - 149), which is (760, 390).
                g_mainWindow->move(area.center() - g_mainWindow->rect().center());
            }
            g_mainWindow->show();
            g_mainWindow->raise();
            g_mainWindow->activateWindow();
        }
        setEnable(true);
        endWait();
        return;
    }
    if (mode == 1) {
        // The scan result and a temporary settings file are deleted only for entries with Wait 1
        // that are not third-party. A failed deletion is logged and does not hold up the close.
        if (info && info->Wait == 1 && !info->b3rdParty) {
            if (info->bTempAppSettingPlist && QFileInfo(info->SettingFile).isFile())
                QFile::remove(info->SettingFile);
            if (deleteScanResultFiles(scanResultPath_) != 0) QVLOG_ERROR("delete scan result file fail.");
            scanResultPath_.clear();
        }
        // Without a description, -1 and an empty bundle identifier are passed in its place.
        deleteTempFiles(info ? info->CardMode : -1, info ? info->szBundleID : QString());
        endWait();
        emit QQMCenter::shared().closeQMWindow(
            {{QStringLiteral("QMReturnCode"), 0}, {QStringLiteral("NOTIFY_KEY_NONEED_ACTIVE"), noActive}});
        return;
    }
    // Other modes delete no files and close with return code 0, without the
    // NOTIFY_KEY_NONEED_ACTIVE key.
    QVLOG_NOTICE("noteApplication, get Code:[%d], exit.", mode);
    endWait();
    emit QQMCenter::shared().closeQMWindow({{QStringLiteral("QMReturnCode"), 0}});
}

} // namespace qv::quickmenu
