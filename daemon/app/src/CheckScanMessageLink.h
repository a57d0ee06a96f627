#pragma once

// The coordinator's link to the check-scan message program, which shows the daemon's messages
// above whatever application is in front. The scan run's side provides it (the controller that
// launches the program and hands it each message); without one the coordinator shows nothing.

#include <QVariantMap>

#include <functional>
#include <memory>

namespace qv::resident {

class QVUIController;

class QVCheckScanMessageLink {
public:
    virtual ~QVCheckScanMessageLink() = default;
    virtual void launchCheckScanMessageApplication() = 0;
    // Ends the message program when it runs and waits for its exit.
    virtual void closeCheckScanMessageWindow() = 0;
    virtual void openCheckScanMessageWithRecievedData(const QVariantMap* data) = 0;
    virtual void openDuplicateUserNameWithRecievedData(const QVariantMap* data) = 0;
    virtual void openDeviceModeChangedWithRecievedData(const QVariantMap* data) = 0;
    virtual void openAddProfileWithRecievedData(const QVariantMap* data) = 0;
    virtual void openDefaultProfileMessageWithRecievedData(const QVariantMap* data) = 0;
    virtual void openAddAIProfileWithRecievedData(const QVariantMap* data) = 0;
    virtual void closeAddProfileWindow(bool needReply) = 0;
    virtual void closeAddAIProfileWindow(bool needReply) = 0;
    virtual void sendUpdateButtonToCheckScanMessage() = 0;
    virtual void sendUpdateAIButtonToCheckScanMessage() = 0;
};

// Makes the link of a coordinator (installed once by the program before the coordinator is built).
using CheckScanMessageLinkFactory = std::function<std::unique_ptr<QVCheckScanMessageLink>(QVUIController*)>;

} // namespace qv::resident
