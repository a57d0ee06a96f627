/*
 * Starts helper programs and remembers the last one, so that a window can follow its process to
 * its end. A launch looks up the program by bundle id, starts it, records its id and pid under a
 * lock and then posts a notification. LaunchedHelperWatch hears the one meant for the preferences
 * and reads the pid back from that record on the main thread. The wizard takes a longer way: the
 * task controller's answer first becomes its arguments, and the launch is then handed to the main
 * thread.
 */
#include "qv/preferences/window/HelperLauncher.h"

#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/main/QVTaskController.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "dazu/common/BundleIds.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <mutex>
#include <vector>

namespace qv::preferences {

namespace {

std::mutex launchMutex;
// Guarded by launchMutex. It holds the helper started last and is not cleared when that helper
// ends, so the pid may belong to a process that is gone.
std::optional<LaunchedHelper> launched;

// Work for the main thread, handed over under a lock (the posted event carries none of it).
std::mutex mainWorkMutex;
std::vector<std::function<void()>> mainWork;

// Runs `work` on the main thread's event loop.
void onMain(std::function<void()> work) {
    {
        std::lock_guard lock(mainWorkMutex);
        // Queued before the event is posted, so the event finds the work in the list.
        mainWork.push_back(std::move(work));
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            std::vector<std::function<void()>> taken;
            {
                std::lock_guard lock(mainWorkMutex);
                // Taking the whole list lets the work run outside the lock, so it may itself call
                // onMain. If two items were queued before the first event runs, that event runs
                // both and the second finds the list empty.
                taken.swap(mainWork);
            }
            for (const auto& w : taken)
                w();
        },
        Qt::QueuedConnection);
}

} // namespace

// Any type other than the wizard and the Wi-Fi tool falls to the firmware updater, unknown numbers
// included.
QString helperBundleId(qint64 appType) {
    switch (appType) {
    case qint64(QVPAppType::wizard):
        return QString::fromLatin1(qv::dazu::QVHOMEWIZARD_BUNDLEID);
    case qint64(QVPAppType::QueltQvWifiTool):
        return QString::fromLatin1(qv::dazu::QUELTQVWIFITOOL_BUNDLEID);
    default:
        return QString::fromLatin1(qv::dazu::QUELTQVFIRMWAREUPDATE_BUNDLEID);
    }
}

bool launchApp(qint64 appType, const QStringList& mode, QWidget* /*window*/, bool isFromPre) {
    const QString bundleId = helperBundleId(appType);
    const auto program = qv::launch::Registry::shared().program(bundleId);
    if (!program || !QFileInfo(program->executable).isExecutable()) {
        QVLOG_ERROR("%s is not installed and cannot be started.", qUtf8Printable(bundleId));
        return false;
    }
    QString error;
    const pid_t pid = qv::launch::launch(*program, mode, &error);
    if (pid <= 0) {
        QVLOG_ERROR("%s", qUtf8Printable(error));
        return false;
    }
    {
        // The record must be in place before the notification, because the watch takes the pid
        // from it. The lock is released first, as an observer reading the record during the post
        // would otherwise block on it.
        std::lock_guard lock(launchMutex);
        launched = LaunchedHelper{bundleId, pid};
    }
    qv::NotificationCenter::defaultCenter().post(isFromPre ? QStringLiteral("AppDidLaunchNotificationForPre")
                                                           : QStringLiteral("AppDidLaunchNotification"));
    return true;
}

std::optional<LaunchedHelper> appLaunching() {
    std::lock_guard lock(launchMutex);
    return launched;
}

std::optional<pid_t> appProcessIdentifier() {
    std::lock_guard lock(launchMutex);
    return launched ? std::optional(launched->pid) : std::nullopt;
}

LaunchedHelperWatch::LaunchedHelperWatch(QObject* parent) : QObject(parent) {
    QPointer<LaunchedHelperWatch> self(this);
    observer_ = qv::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("AppDidLaunchNotificationForPre"), nullptr, [self](const qv::Notification&) {
            // The call is queued on the application object, so it still runs if the watch has been
            // destroyed meanwhile; the QPointer is what stops it then.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self] {
                    if (self) self->follow(appProcessIdentifier().value_or(0));
                },
                Qt::QueuedConnection);
        });
}

LaunchedHelperWatch::~LaunchedHelperWatch() {
    qv::NotificationCenter::defaultCenter().removeObserver(observer_);
}

// `launched` is emitted even for pid 0, meaning no recorded helper, but only a real pid gets a
// watcher.
void LaunchedHelperWatch::follow(pid_t pid) {
    emit launched(pid);
    if (pid <= 0) return;
    auto* watcher = new qv::launch::TerminationWatcher(pid, this);
    connect(watcher, &qv::launch::TerminationWatcher::terminated, this, [this, watcher](pid_t ended) {
        // Deleted later because the watcher is still emitting its signal here.
        watcher->deleteLater();
        // The parameter hides the signal of the same name, hence `this->`.
        emit this->ended(ended);
    });
}

// Mode "-add" with device types 3 and 7 and panel state 1 gives "-add", "3", "7", "LCDStatus1".
// The extras are all or nothing: if either value is missing or one is not an integer, the mode
// goes alone.
QStringList wizardArguments(const QString& mode, const std::optional<QVariantList>& usbConnectDevice,
                            const std::optional<QVariant>& lcdStatus) {
    QStringList arguments{mode};
    if (!usbConnectDevice || !lcdStatus || !qv::plist::variantIsInteger(*lcdStatus)) return arguments;
    QStringList types;
    for (const QVariant& type : *usbConnectDevice) {
        if (!qv::plist::variantIsInteger(type)) return arguments;
        types << QString::number(type.toLongLong());
    }
    return arguments + types + QStringList{QStringLiteral("LCDStatus%1").arg(lcdStatus->toLongLong())};
}

void launchWizardWithMode(const QString& mode, QWidget* window, bool isFromPre) {
    // The window may close before the answer comes; the launch then gets null instead of a
    // dangling pointer.
    QPointer<QWidget> caller(window);
    const auto start = [caller, isFromPre](const QStringList& arguments) {
        onMain([caller, isFromPre, arguments] {
            if (!launchApp(qint64(QVPAppType::wizard), arguments, caller.data(), isFromPre))
                QVLOG_ERROR("the set-up wizard could not be started");
        });
    };
    qv::profiles::QVTaskController::shared().getDazuWizardDeviceConnect(
        [start, mode](const qv::profiles::WizardDeviceConnectResult& r) {
            start(wizardArguments(mode, r.USBConnectDevice, r.LCDStatus));
        },
        [start, mode](const QVXPCError&) { start({mode}); });
}

bool checkForOcrSuiteIsValid(const QList<qv::profiles::QVExtApplication>& extAppList) {
    using B = qv::profiles::QVApplicationBundle;
    const QStringList suite{qv::profiles::rawString(B::AppBundle_Word),
                            qv::profiles::rawString(B::AppBundle_Excel),
                            qv::profiles::rawString(B::AppBundle_PowerPoint),
                            qv::profiles::rawString(B::AppBundle_SearchablePDF)};
    qsizetype count = 0;
    for (const auto& app : extAppList)
        if (suite.contains(app.ApplicationBundle)) ++count;
    // Entries are counted, not distinct applications, so the list is expected to name each one
    // once. Three of the four suite applications are not enough.
    return count == 4;
}

} // namespace qv::preferences
