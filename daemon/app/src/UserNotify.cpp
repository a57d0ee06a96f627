/*
 * Delivers the daemon's notifications, watches for a program to end and converts settings records
 * to and from maps. A notification carries its type and callback id in its user info; the type
 * selects which older ones to remove, and the id leads a click back to a registered callback. The
 * listener polls with a timer and gives up its block when the program is gone. The records keep
 * absent values as invalid variants, so a missing key survives a round trip.
 */
#include "UserNotify.h"

#include "ResidentUtils.h"

#include "QVLog/QVLog.h"
#include "qv/usernotify/UserNotifications.h"

#include <QCoreApplication>

namespace qv::resident {

namespace {

QString replaceKeyOfType(int type) {
    return QStringLiteral("resident-type-%1").arg(type);
}

} // namespace

// Created on the first call and never deleted, so the click connection made in the constructor
// lasts as long as the process.
QVNotificationContorller* QVNotificationContorller::sharedInstance() {
    static QVNotificationContorller* instance = new QVNotificationContorller;
    return instance;
}

QVNotificationContorller::QVNotificationContorller() {
    connect(usernotify::UserNotificationCenter::defaultCenter(),
            &usernotify::UserNotificationCenter::activated, this,
            [this](quint64, const QVariantMap& userInfo) { clickUserNotification(userInfo); });
}

// Ids are not checked for duplicates; since a click stops at the first match, a second callback
// under the same id is never reached.
void QVNotificationContorller::addCallback(Callback callback, int callbackId) {
    if (!callback) return;
    m_arrCallback.emplace_back(callbackId, std::move(callback));
}

void QVNotificationContorller::showUserNotification(const QVUserNotificaton& n) {
    // Must come before deliver(): the new notification has the same type and could otherwise be
    // removed with the old ones.
    clearOldNotificaions(n.type());
    usernotify::UserNotificationCenter::defaultCenter()->deliver(
        usernotify::UserNotification{n.title(), n.subtitle(), n.informativeText(), n.userInfo()},
        replaceKeyOfType(n.type()));
}

void QVNotificationContorller::clearOldNotificaions(int type) {
    auto* center = usernotify::UserNotificationCenter::defaultCenter();
    // A notification without a type counts as type 0, which is what the overload without arguments
    // clears.
    for (const auto& [id, n] : center->delivered())
        if (n.userInfo.value(kUserNotificationType, 0).toInt() == type) center->remove(id);
}

void QVNotificationContorller::clickUserNotification(const QVariantMap& userInfo) {
    // Without this check a missing id would read as 0 and could run a callback registered under 0.
    if (!userInfo.contains(kUserNotificationCallbackId)) return;
    const int id = userInfo.value(kUserNotificationCallbackId).toInt();
    for (const auto& [callbackId, callback] : m_arrCallback) {
        if (callbackId != id) continue;
        callback(id);
        return;
    }
}

// An interval of zero or less becomes 0.5 seconds, and an empty isRunning falls back to
// isAppLaunchedByBundleID.
QVAppRunningListener::QVAppRunningListener(const QString& bundleId, double timeInterval,
                                           std::function<void()> block,
                                           std::function<bool(const QString&)> isRunning)
    : m_bundleId(bundleId), m_timeInterval(timeInterval > 0 ? timeInterval : 0.5), m_block(std::move(block)),
      m_isRunning(isRunning ? std::move(isRunning) : isAppLaunchedByBundleID) {}

QVAppRunningListener::~QVAppRunningListener() {
    m_block = nullptr;
    stopListener();
}

// Stops a running timer first, so a repeated call restarts the wait instead of adding a second
// timer. The first check comes after one full interval, 500 ms for 0.5.
void QVAppRunningListener::startListener() {
    stopListener();
    m_timer = new QTimer(this);
    m_timer->setInterval(int(m_timeInterval * 1000));
    connect(m_timer, &QTimer::timeout, this, &QVAppRunningListener::checkRunning);
    m_timer->start();
}

void QVAppRunningListener::stopListener() {
    if (!m_timer) return;
    m_timer->stop();
    // This can run inside the timer's own timeout signal, through checkRunning(), so the timer is
    // deleted later from the event loop.
    m_timer->deleteLater();
    m_timer = nullptr;
}

void QVAppRunningListener::checkRunning() {
    if (m_isRunning(m_bundleId)) return;
    // Stopping before the block runs means the block sees isListening() as false, and a
    // startListener() made within it stays in force.
    stopListener();
    if (auto block = std::move(m_block)) block();
}

namespace {

// Leaves out unset values, so the map holds keys only for fields that have one.
void put(QVariantMap& map, const char* key, const QVariant& value) {
    if (value.isValid()) map.insert(QLatin1String(key), value);
}

} // namespace

QVariantMap QVExtensionApp::getData() const {
    QVariantMap m;
    put(m, "Application Bundle", applicationBundle);
    put(m, "Application Command", applicationCommand);
    put(m, "Application Location", applicationLocation);
    put(m, "Application Plist Location", applicationPlistLocation);
    put(m, "Application Plist Install Location", applicationPlistInstallLocation);
    put(m, "Application Type", applicationType);
    return m;
}

// Replaces every field; a key missing from the map clears its field instead of keeping the old
// value.
void QVExtensionApp::setData(const QVariantMap& d) {
    applicationBundle = d.value(QStringLiteral("Application Bundle"));
    applicationCommand = d.value(QStringLiteral("Application Command"));
    applicationLocation = d.value(QStringLiteral("Application Location"));
    applicationPlistLocation = d.value(QStringLiteral("Application Plist Location"));
    applicationPlistInstallLocation = d.value(QStringLiteral("Application Plist Install Location"));
    applicationType = d.value(QStringLiteral("Application Type"));
}

QVariantMap QVApplication::getData() const {
    QVariantMap m;
    put(m, "AppSetting", appSetting);
    put(m, "SettingExe", settingExe);
    put(m, "UseAppSetting", useAppSetting);
    put(m, "Wait", wait);
    put(m, "SettingFile", settingFile);
    return m;
}

void QVApplication::setData(const QVariantMap& d) {
    appSetting = d.value(QStringLiteral("AppSetting"));
    settingExe = d.value(QStringLiteral("SettingExe"));
    useAppSetting = d.value(QStringLiteral("UseAppSetting"));
    wait = d.value(QStringLiteral("Wait"));
    settingFile = d.value(QStringLiteral("SettingFile"));
}

// A set value of 2 or -1 becomes invalid, and getData() then omits its key. An unset value stays
// unset.
void QVApplication::verifyValid() {
    auto check = [](QVariant& v) {
        if (v.isValid() && (v.toLongLong() < 0 || v.toLongLong() > 1)) v = QVariant();
    };
    check(appSetting);
    check(useAppSetting);
}

// Refuses "a/b", "..", and names with a null character, so the result cannot lead out of the
// folder it is joined to. An unset name also gives an empty result, but without a warning.
QString QVApplication::settingFileName() const {
    const QString name = settingFile.toString();
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u".." || name.contains(QChar(0))) {
        if (!name.isEmpty()) QVLOG_WARN("refused the settings file name %s", qUtf8Printable(name));
        return {};
    }
    return name;
}

} // namespace qv::resident
