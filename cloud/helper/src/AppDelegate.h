#pragma once

// The sign-out helper's application delegate: on a silently deployed installation, with a user
// signed in with a cloud account, it deletes this computer's registration at the service, resets
// the cloud-information store and tells the suite's programs that the user signed out. It opens no
// window and asks nothing; the log and the exit status tell what it did.

#include "QVCommon.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/cloud/api/QVDazuQCloudController.h"

#include <QStringList>

#include <memory>

namespace qv::cloud::helper {

class AppDelegate {
public:
    // Takes the shared controller and reads the custom-install settings.
    AppDelegate();
    ~AppDelegate();

    // Starts the flow with the process arguments; the application quits when it is over.
    void applicationDidFinishLaunching(const QStringList& arguments);
    void doSignOut();

private:
    void quit(ExitStatus status);

    std::shared_ptr<QVDazuQCloudController> qCloudManager;
    int settingResult = 1;
    std::unique_ptr<qv::SerialQueue> signOutQueue;
};

} // namespace qv::cloud::helper
