#include "ScanWindowDaemon.h"

#include "qv/profiles/main/QVTaskController.h"

#include "qv/profiles/store/ProfileActionCreator.h"

#include "QVLog/QVLog.h"

namespace qv::profiles::scanwindow {

qv::redux::ActionPtr changeDeviceAction(const QString& serialNo) {
    return ProfileCommonActionCreator::changeDeviceAction(serialNo);
}

qv::redux::ActionPtr scanAction(const QVProfile& profile, qint64 needSync) {
    using Callback = qv::redux::PromiseAction::Callback;
    return qv::redux::makeAction<qv::redux::PromiseAction>(
        QString::fromLatin1(ProfileActionType::DoScan), QString::fromLatin1(kProfileCommonKey), QVariant(),
        QVariant(), false,
        [profile, needSync](const Callback&, const Callback& resolve, const Callback& fail) {
            const auto report = [](const Callback& callback, const QVariant& value) {
                try {
                    callback(value);
                } catch (...) {
                    QV_LOG_ERROR(QStringLiteral("doScan: the outcome was not dispatched"));
                }
            };
            QVTaskController::shared().XPCProfileScan(
                profile, needSync, [resolve, report](qint64 code) { report(resolve, code); },
                [fail, report](const QVXPCError& error) {
                    QV_LOG_ERROR(
                        QStringLiteral("doScan: %1 (%2)").arg(error.localizedFailureReason).arg(error.code));
                    report(fail, qint64(error.code));
                });
        });
}

void tellCurrentProfile(const QString& serialNo, const QString& profileID) {
    QVTaskController::shared().XPCDeviceProfileChange(
        serialNo, profileID, std::nullopt,
        [](qint64 code) {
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
