#pragma once

// The wizard's shell: from the start of the process to its first page. It reads the launch mode
// from the command line, registers on the bus and tells the scan daemon that the wizard runs, shows
// the window, and decides whether a request to quit is accepted.

#include "QVWizardWindowController.h"

#include <QStringList>

#include <memory>

namespace qv::wizard {

class AppDelegate {
public:
    // `arguments`: the process's argument vector, the program path first.
    explicit AppDelegate(QStringList arguments, QVCommunicationClient* client = nullptr);

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    // Whether a request to quit is accepted now.
    bool applicationShouldTerminate();
    void applicationWillTerminate();

    void doConnectXPC();
    void doSendWindowStateWizardStart();
    void doInitRestFrmwk(int postType);

    // A request to quit, decided by applicationShouldTerminate(); the application quits on the next
    // turn of the event loop.
    void terminate();
    // The shell's own quit: accepted on any page.
    void quitNow();
    bool isTerminating() const { return terminating_; }

    QVWizardWindowController& qvWizardWindowController() { return *controller_; }
    std::pair<int, int> osVersion{0, 0};

private:
    bool isQcloudInfoPlistFileLocked();
    bool isGuestUserMessage();
    void showStartupWarning(const char* informativeKey);
    bool hasArgument(const char* argument) const { return arguments_.contains(QLatin1String(argument)); }

    QStringList arguments_;
    std::unique_ptr<QVWizardWindowController> controller_;
    bool terminating_ = false;
};

// Whether the process's real group is the guest group.
bool isGuestUser();
// The cloud-info settings' writers' lock (the store's own check): true when no stale lock is left,
// one still there after a second's wait removed.
bool checkCloudInfoLockFile();

} // namespace qv::wizard
