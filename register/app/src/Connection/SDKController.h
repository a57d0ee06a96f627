#pragma once

// The send-to connection of one scan while the engine waits for the program it handed the scan
// to: the program's distributed notifications (changes, cancels, the save-folder question, the
// deleted-files report) are taken only from the process the engine launched and only until it
// ends; each is applied and answered, the result shown where the program asks, and at the
// program's end the outcome goes to the completion handler once, followed by the scan-edit
// clean-up after a normal end.

#include "Connection/SendToChanges.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace qv::reg {

class SDKController {
public:
    // (code, isNotShowFinishedMsg, isCancelDel)
    using Completion = std::function<void(int64_t, bool, int64_t)>;
    // Opens the home application on a registered-files notice (absent: none was written).
    using HomeOpener = std::function<void(const std::optional<QString>& noticePath)>;

    SDKController() = default;
    ~SDKController();
    SDKController(const SDKController&) = delete;
    SDKController& operator=(const SDKController&) = delete;

    std::vector<ActionInfoScanPtr> _actionInfoList;
    pid_t _launchPID = 0;
    SendToState _state;

    // Follows the launched program (its bundle identifier names the notifications it posts) until
    // extAppIsTerminate() reports its end. False when the bus is not available.
    bool waitForProgram(const QString& bundleId, pid_t pid, Completion completion);
    // A process ended. The launched program's end ends the connection: a non-zero exit status is a
    // cancel without deletion; after a normal end of a program that edits scans the scan-edit
    // clean-up runs.
    void extAppIsTerminate(pid_t pid, std::optional<int> exitStatus);
    bool isWaiting() const { return waiting_; }

    static void setHomeOpener(HomeOpener opener);

private:
    void observe(const QString& name, const std::function<void(const QVariant& userInfo)>& handler);
    void reply(const QString& name, const QVariantMap& userInfo);
    void show(const SendToChangeOutcome& outcome);
    void stopObserving();

    QString bundleId_;
    bool waiting_ = false;
    bool observeFailed_ = false;
    Completion completion_;
    std::vector<quint64> tokens_;
};

} // namespace qv::reg
