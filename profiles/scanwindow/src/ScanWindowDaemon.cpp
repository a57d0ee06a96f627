/*
 * Two thin forwards from the scan window to the daemon: one hands its caller an action to run, the
 * other sends its request at once and returns nothing, so its outcome shows up only in the log.
 */
#include "ScanWindowDaemon.h"

#include "qv/profiles/main/QVTaskController.h"

#include "qv/profiles/store/ProfileActionCreator.h"

#include "QVLog/QVLog.h"

namespace qv::profiles::scanwindow {

qv::redux::ActionPtr changeDeviceAction(const QString& serialNo) {
    return ProfileCommonActionCreator::changeDeviceAction(serialNo);
}

void tellCurrentProfile(const QString& serialNo, const QString& profileID) {
    QVTaskController::shared().XPCDeviceProfileChange(
        serialNo, profileID, std::nullopt,
        [](qint64 code) {
            // Zero means success and stays silent; a non-zero code is logged, not retried.
            if (code != 0)
                QV_LOG_ERROR(
                    QStringLiteral("save profileID or autostart failed. errorCode = [%1]").arg(code));
        },
        [](const QVXPCError& error) {
            QV_LOG_ERROR(QStringLiteral("save profileID failed: %1 (%2)")
                             .arg(error.localizedFailureReason)
                             .arg(error.code));
        });
}

} // namespace qv::profiles::scanwindow
