// The firmware update during a connection: the firmware update tool started with the hand-over
// file under a cover over the window, its end read from what it left in that file, the network-check
// and interrupted-update questions with their Retry and Skip, and the waits for the scan daemon
// before the connection is asked again.

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVWizardWindowController.h"
#include "qv/launch/Launch.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"

#include <QEvent>
#include <QSocketNotifier>
#include <QThread>

#include <sys/syscall.h>
#include <unistd.h>

namespace qv::wizard {

// The cover laid over the window while the firmware update tool runs: it takes every click and key.
class QVCoverView : public QWidget {
public:
    explicit QVCoverView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("subCoverWindow"));
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            e->accept();
            return true;
        default:
            return QWidget::event(e);
        }
    }
};

void QVWizardWindowController::firmwareUpdateStep() {
    const auto [pending, path] = readFirmUpStatusPlist();
    // Without a usable order there is nothing for the tool to do, and the waiting page, whose
    // counter has stopped, would never end: the tool's error page says the update cannot run.
    if (!pending) QVLOG_ERROR("the firmware update order is missing or not usable");
    if (!pending || !launchApplicationProcess(QString::fromLatin1(FIRMUP_BUNDLE_ID), {path})) {
        if (pending) QVLOG_ERROR("launch firmup tool failed.");
        setWizardWinodw(WindowIndex::FirmUpErrorView);
        qvFirmUpdateErrorController()->viewErrorType = FirmErrorType::FirmUpdate_Tool_Failed;
        qvFirmUpdateErrorController()->updateFirmUpErrorView();
        return;
    }
    // FirmupToolDidLaunch: the window is covered while the tool runs.
    setEnable(false);
}

bool QVWizardWindowController::isCovered() const {
    return cover_ && cover_->isVisible();
}

void QVWizardWindowController::setEnable(bool bEnable) {
    if (!window_) return;
    if (bEnable) {
        if (cover_) cover_->hide();
    } else {
        if (!cover_) cover_ = new QVCoverView(window_);
        cover_->setGeometry(window_->rect().isEmpty() ? QRect(0, 0, 734, 507) : window_->rect());
        cover_->show();
        cover_->raise();
        cover_->setFocus(Qt::OtherFocusReason);
    }
    // The window cannot be minimised while it is covered (a change of its flags hides it).
    if (window_->windowFlags().testFlag(Qt::WindowMinimizeButtonHint) != bEnable) {
        const bool shown = window_->isVisible();
        window_->setWindowFlag(Qt::WindowMinimizeButtonHint, bEnable);
        if (shown) window_->show();
    }
}

void QVWizardWindowController::watchHelperEnd(const QString& bundleId, pid_t pid) {
    // A pidfd turns readable when the process has ended; a pid used again later is never taken
    // for it.
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        // Ended already.
        QTimer::singleShot(0, this, [this, bundleId, pid] { noteApplicationTerminated(bundleId, pid); });
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd, bundleId, pid] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(fd);
        noteApplicationTerminated(bundleId, pid);
    });
}

bool QVWizardWindowController::isQvhResidentFinishedLaunch() const {
    return isApplicationRunning(QString::fromLatin1(RESIDENT_BUNDLE_ID));
}

void QVWizardWindowController::waitForResident(int checks, std::function<void()> then, bool anyway) {
    if (!waitQueue_) waitQueue_ = std::make_unique<qv::SerialQueue>("jp.co.quelt.qvhomewizard.ReConnectXPC");
    const int intervalMs = residentWaitIntervalMs;
    waitQueue_->async(
        [this, checks, intervalMs, anyway, then = std::move(then), alive = std::weak_ptr<int>(alive_)] {
            for (int i = 0; i < checks; ++i) {
                const bool up = isQvhResidentFinishedLaunch();
                QThread::msleep(intervalMs);
                if (up) {
                    qv::mainQueueAsync([alive, then] {
                        if (alive.lock()) then();
                    });
                    return;
                }
            }
            QVLOG_ERROR("Resident Finished Launch failed.");
            if (anyway)
                qv::mainQueueAsync([alive, then] {
                    if (alive.lock()) then();
                });
        });
}

void QVWizardWindowController::reconnectAfterFirmware() {
    const qint64 mode = qint64(lastXPCConnectInfo.connectType);
    waitForResident(11, [this, mode] { connectBrackenFromXPC(QVariant(mode)); });
}

void QVWizardWindowController::noteApplicationTerminated(const QString& bundleId, pid_t pid) {
    const auto program = qv::launch::Registry::shared().program(bundleId);
    // Only the instance the wizard started last counts.
    if (!program || !dictLaunch.contains(program->executable) ||
        dictLaunch.value(program->executable).toLongLong() != qint64(pid))
        return;
    if (bundleId == QLatin1String(WIFITOOL_BUNDLE_ID)) {
        wifiToolTerminated();
        return;
    }
    if (bundleId != QLatin1String(FIRMUP_BUNDLE_ID)) return;
    setEnable(true);
    const auto [pending, path] = readFirmUpStatusPlist();
    Q_UNUSED(path);
    const qint64 type = connectedDeviceInfo.DeviceType;
    if (!pending) {
        // The tool deleted its order: the update is done; the connection is asked again once the
        // daemon is up.
        reconnectAfterFirmware();
        return;
    }
    if (lastXPCConnectInfo.errCode == 13 || lastXPCConnectInfo.errCode == 27) {
        isInterruptFirmUpdateToolMessage();
        return;
    }
    if ((type == 51 || type == 52 || type == 50) && connectedDeviceInfo.IsSkipFirmUpdate == 1) {
        reconnectAfterFirmware();
        return;
    }
    setWizardWinodw(WindowIndex::FirmUpErrorView);
    qvFirmUpdateErrorController()->viewErrorType = FirmErrorType::FirmUpdate_Failed;
    qvFirmUpdateErrorController()->updateFirmUpErrorView();
}

void QVWizardWindowController::showFirmwareQuestion(const char* key) {
    MessageMode mode = MessageMode::make(IDS_BTN_RETRY, IDS_BTN_SKIP);
    mode.strTxt = qv::strings::localizedString(key);
    mode.strInfo = QString();
    showComfirmMessage(this, window(), mode, [this](qint64 response) { CheckNetwork(response); });
}

void QVWizardWindowController::checkNetworkMessage() {
    showFirmwareQuestion(IDS_TXT_SETTINGERROR_FIRMUPDATE_INTNETERROR4ARABIC);
}

void QVWizardWindowController::isInterruptFirmUpdateToolMessage() {
    showFirmwareQuestion(IDS_TXT_STOPPING_UPDATING);
}

void QVWizardWindowController::CheckNetwork(qint64 response) {
    if (response == kSecondButton) {
        // Skip: the update is left out for this scanner; the connection is asked again once the
        // daemon is up.
        connectedDeviceInfo.IsSkipFirmUpdate = 1;
        reconnectAfterFirmware();
        return;
    }
    if (!isQvhResidentFinishedLaunch() &&
        !launchApplicationProcess(QString::fromLatin1(RESIDENT_BUNDLE_ID), {QStringLiteral("-skip")}))
        QVLOG_ERROR("launch QvhResident failed.");
    if (xpcConnectError != 0) {
        QVLOG_ERROR("the bus link to the scan daemon is not up: %lld",
                    static_cast<long long>(xpcConnectError));
        return;
    }
    setWizardWinodw(WindowIndex::ConnectWattingView);
    lastXPCConnectInfo.connectState = 0;
    performConnectAfter(lastXPCConnectInfo.connectType, 500);
}

void QVWizardWindowController::InterruptFirmUpdateTool(qint64 response) {
    CheckNetwork(response);
}

void QVWizardWindowController::helpUrlWifiOtherErrorAction() {
    qv::profiles::QVHelp::openURLInBrowser(qint64(willConnectDevice), QStringLiteral("tb_wifi_pc"), 0, true,
                                           QString(), QStringLiteral("QVDazu121"));
}

void QVWizardWindowController::helpUrlUsbOtherErrorAction() {
    qv::profiles::QVHelp::openURLInBrowser(qint64(willConnectDevice), QStringLiteral("tb_connect_usb"), 0,
                                           true, QString(), QStringLiteral("QVDazu124"));
}

} // namespace qv::wizard
