#pragma once

// The helper programs the preferences window hands scanners over to (the set-up wizard, the Wi-Fi
// setup tool, the firmware update tool): each is started one way from everywhere, found by its
// bundle identifier in the launch registry and started with an argument vector. The last one started
// is remembered for the rest of the run.

#include "qv/profiles/Applications.h"

#include "QVDispatch/NotificationCenter.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <sys/types.h>

class QWidget;

namespace qv::preferences {

enum class QVPAppType : qint64 { wizard = 0, QueltQvWifiTool = 1, firmwareUpdate = 2 };

// The bundle identifier of a helper; any value but 0 and 1 is the firmware update tool.
QString helperBundleId(qint64 appType);

// Starts the helper with `mode` as its arguments and posts "AppDidLaunchNotificationForPre" (from
// the preferences window) or "AppDidLaunchNotification". False, with nothing posted and the last
// helper kept, when the helper is not installed or does not start.
bool launchApp(qint64 appType, const QStringList& mode, QWidget* window, bool isFromPre);

// The helper started last: its bundle identifier and process; none before the first start.
struct LaunchedHelper {
    QString bundleId;
    pid_t pid = 0;
};
std::optional<LaunchedHelper> appLaunching();
std::optional<pid_t> appProcessIdentifier();

// Follows the helpers started from the preferences window, on its owner's event loop: `launched`
// with the started process (0 when it is not known), then `ended` when that process has ended.
class LaunchedHelperWatch : public QObject {
    Q_OBJECT
public:
    explicit LaunchedHelperWatch(QObject* parent = nullptr);
    ~LaunchedHelperWatch() override;

signals:
    void launched(pid_t pid);
    void ended(pid_t pid);

private:
    void follow(pid_t pid);
    qv::ObserverToken observer_{};
};

// Starts the set-up wizard with `mode` and the scanners the daemon finds on USB (their types, then
// "LCDStatus<n>"); with `mode` alone when the daemon's answer lacks them or the question fails.
// Returns at once; the start runs on the main thread.
void launchWizardWithMode(const QString& mode, QWidget* window, bool isFromPre);
// The wizard's arguments for the daemon's answer (its "USBConnectDevice" and "LCDStatus").
QStringList wizardArguments(const QString& mode, const std::optional<QVariantList>& usbConnectDevice,
                            const std::optional<QVariant>& lcdStatus);

// Whether the extension applications hold the outside OCR suite's four applications.
bool checkForOcrSuiteIsValid(const QList<qv::profiles::QVExtApplication>& extAppList);

} // namespace qv::preferences
