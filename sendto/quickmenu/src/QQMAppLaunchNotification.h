#pragma once

// The quick menu's listener for the registration engine's answers after a choice: the hand-over,
// the cancel-close and the reopen. Each answer ends in a message or none, then the close.

#include <QObject>
#include <QVariantMap>

class QTimer;

#include <functional>
#include <sys/types.h>

namespace qv::appevents {
struct Event;
}

namespace qv::quickmenu {

extern unsigned char g_isShowProgress;
// The process of an application started for the current choice, whose check-finished event ends
// the wait (0 when none). Its serial number in the events is its pid, the high word 0.
extern pid_t g_currentExAppPsn;

class QQMAppLaunchNotification : public QObject {
    Q_OBJECT
public:
    // `enginePid` names the process whose answers count (the registered engine, asked at each
    // answer); answers from others are logged and dropped.
    explicit QQMAppLaunchNotification(std::function<pid_t()> enginePid, QObject* parent = nullptr);
    ~QQMAppLaunchNotification() override;

    // The entry handed over; from now the engine's answer is awaited, at most the answer bound.
    void setCurrentAppInfo(const QVariantMap& entry);
    void setAnswerBoundMs(int ms) { answerBoundMs_ = ms; }
    bool isAwaitingAnswer() const;
    const QVariantMap& currentAppInfo() const { return m_currentAppInfo; }
    void removeNotificationObservers();

    // The answers, with the poster's pid from the bus.
    void dbDidExtApp(const QVariantMap& userInfo, pid_t poster);
    void qmCanClose(const QVariantMap& userInfo, pid_t poster);
    void qmReopenFailed(const QVariantMap& userInfo, pid_t poster);
    // A send-to application's check finished (classes sfec/qmid, with "CheckResult", and qvec/qvwt):
    // counted only from the application started for the current choice.
    QVariantMap noteApplicationCheckFinished(const qv::appevents::Event& event);
    // Ends the wait for the started application: mode 2 gives the window back for another choice,
    // mode 1 tidies and closes, any other mode closes.
    void finishQMWaitStatus(int mode, bool noActive);

    // The scan-result plist of the choice (its "AppSetting" and, after some applications, the
    // file itself go when the wait ends).
    void setScanResultPath(const QString& path) { scanResultPath_ = path; }

signals:
    // The engine did not answer within the bound: the window is the user's again.
    void answerOverdue();

private:
    bool fromEngine(const char* what, pid_t poster) const;
    void closeWithMessage(unsigned message, bool closeProgress);

    std::function<pid_t()> enginePid_;
    QVariantMap m_currentAppInfo;
    QList<quint64> tokens_;
    QString scanResultPath_;
    QTimer* answerWait_ = nullptr;
    int answerBoundMs_ = 60000;
};

} // namespace qv::quickmenu
