#pragma once

// The daemon's user notifications and small shared records: the running-program listener, the
// extension-application record and the "Application" section of an application's settings.

#include <QObject>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace qv::resident {

inline constexpr char kUserNotificationCallbackId[] = "USER_NOTIFICATION_CALLBACK_ID";
inline constexpr char kUserNotificationType[] = "Type";
// The type of the notifications about scanners that connect, go or cannot be used.
inline constexpr int kDeviceMessageNotificationType = 1;

class QVUserNotificaton {
public:
    void setTitle(const QString& title) { m_title = title; }
    void setSubtitle(const QString& subtitle) { m_subtitle = subtitle; }
    void setInformativeText(const QString& text) { m_text = text; }
    void setCallbackId(int id) { m_userInfo.insert(kUserNotificationCallbackId, id); }
    void setType(int type) { m_userInfo.insert(kUserNotificationType, type); }
    int type() const { return m_userInfo.value(kUserNotificationType, 0).toInt(); }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QString informativeText() const { return m_text; }
    QVariantMap userInfo() const { return m_userInfo; }

private:
    QString m_title, m_subtitle, m_text;
    QVariantMap m_userInfo;
};

// Shows the daemon's notifications and routes a click to the callback registered for its id.
class QVNotificationContorller : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(int callbackId)>;
    static QVNotificationContorller* sharedInstance();

    // Appends a callback record; an empty callback is ignored. Records stay for the controller's life.
    void addCallback(Callback callback, int callbackId);
    // Removes the earlier notifications of the same type, then shows this one.
    void showUserNotification(const QVUserNotificaton& notification);
    void clearOldNotificaions() { clearOldNotificaions(0); }
    void clearOldNotificaions(int type);
    // Runs the first callback whose id the clicked notification carries.
    void clickUserNotification(const QVariantMap& userInfo);

private:
    QVNotificationContorller();
    std::vector<std::pair<int, Callback>> m_arrCallback;
};

// Calls its block once when the program stops running (checked every `timeInterval` seconds).
class QVAppRunningListener : public QObject {
    Q_OBJECT
public:
    QVAppRunningListener(const QString& bundleId, double timeInterval, std::function<void()> block,
                         std::function<bool(const QString&)> isRunning = {});
    ~QVAppRunningListener() override;
    void startListener();
    void stopListener();
    void checkRunning();
    bool isListening() const { return m_timer != nullptr; }

private:
    QString m_bundleId;
    double m_timeInterval;
    std::function<void()> m_block;
    std::function<bool(const QString&)> m_isRunning;
    QTimer* m_timer = nullptr;
};

// One outside scan-to application.
struct QVExtensionApp {
    QVariant applicationBundle, applicationCommand, applicationLocation, applicationPlistLocation,
        applicationPlistInstallLocation, applicationType;
    QVariantMap getData() const;
    void setData(const QVariantMap& data);
};

// The "Application" section of an application's settings.
struct QVApplication {
    QVariant appSetting, settingExe, useAppSetting, wait, settingFile;
    QVariantMap getData() const;
    void setData(const QVariantMap& data);
    // Clears appSetting and useAppSetting outside 0..1.
    void verifyValid();
    // The settings file as a bare name; empty when it names a path or a parent folder.
    QString settingFileName() const;
};

} // namespace qv::resident
