#include "QQMAppLaunchNotification.h"

#include "QQMCenter.h"
#include "QQMMessages.h"

#include "QVLog/QVLog.h"
#include "qv/notify/DistributedNotifications.h"
#include "sendto/qmsettings/NewQQMPlist.h"

#include <QTimer>

namespace qv::quickmenu {

unsigned char g_isShowProgress = 0;

namespace {

int errorCodeOf(const QVariantMap& userInfo) {
    return getIntValueFromDict(userInfo, QStringLiteral("ERROR_CODE"), 0);
}

} // namespace

QQMAppLaunchNotification::QQMAppLaunchNotification(std::function<pid_t()> enginePid, QObject* parent)
    : QObject(parent), enginePid_(std::move(enginePid)) {
    const std::pair<const char*, void (QQMAppLaunchNotification::*)(const QVariantMap&, pid_t)> answers[] = {
        {"QMDoExtApp_RE", &QQMAppLaunchNotification::dbDidExtApp},
        {"QMCancelClose_RE", &QQMAppLaunchNotification::qmCanClose},
        {"QMReopen_RE", &QQMAppLaunchNotification::qmReopenFailed}};
    for (const auto& [name, handler] : answers) {
        QString error;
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
}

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

bool QQMAppLaunchNotification::isAwaitingAnswer() const {
    return answerWait_ && answerWait_->isActive();
}

QQMAppLaunchNotification::~QQMAppLaunchNotification() {
    removeNotificationObservers();
}

void QQMAppLaunchNotification::removeNotificationObservers() {
    for (const quint64 token : tokens_)
        qv::notify::removeObserver(token);
    tokens_.clear();
}

bool QQMAppLaunchNotification::fromEngine(const char* what, pid_t poster) const {
    const pid_t engine = enginePid_ ? enginePid_() : 0;
    if (engine > 0 && poster == engine) return true;
    QVLOG_ERROR("%s from %d, not the engine (%d): dropped", what, int(poster), int(engine));
    return false;
}

void QQMAppLaunchNotification::closeWithMessage(unsigned message, bool closeProgress) {
    if (message) {
        if (closeProgress && g_isShowProgress) emit QQMCenter::shared().closeProcess();
        showErrMsg(message);
    }
    emit QQMCenter::shared().closeQMWindow({});
}

void QQMAppLaunchNotification::dbDidExtApp(const QVariantMap& userInfo, pid_t poster) {
    if (!fromEngine("QMDoExtApp_RE", poster)) return;
    if (answerWait_) answerWait_->stop();
    const int code = errorCodeOf(userInfo);
    QVLOG_NOTICE("QMDoExtApp_RE: %d", code);
    if (code != 0 && g_isShowProgress) emit QQMCenter::shared().closeProcess();
    if (code != 0) showErrMsg(10);
    if (!m_currentAppInfo.isEmpty()) setRecommendApp(m_currentAppInfo);
    emit QQMCenter::shared().closeQMWindow({});
}

void QQMAppLaunchNotification::qmCanClose(const QVariantMap& userInfo, pid_t poster) {
    if (!fromEngine("QMCancelClose_RE", poster)) return;
    closeWithMessage(errorCodeOf(userInfo) != 0 ? 27 : 0, true);
}

void QQMAppLaunchNotification::qmReopenFailed(const QVariantMap& userInfo, pid_t poster) {
    if (!fromEngine("QMReopen_RE", poster)) return;
    closeWithMessage(errorCodeOf(userInfo) != 0 ? 28 : 0, false);
}

} // namespace qv::quickmenu
