#pragma once

// The home application's delegate: the start-up sequence with its checks, the companion programs,
// the bus connection, the broadcast handlers, the slices, reopen and URL hand-over, and quitting.

#include "Companions.h"
#include "MainController.h"

#include "dazu/common/Routes/QVHCommonMessage.h"
#include "qv/appkit/AppKit.h"

#include <QObject>

#include <functional>
#include <memory>
#include <sys/types.h>

namespace qv::profiles {
class QVProfileMainController;
class QVProfileStoreBinding;
} // namespace qv::profiles

namespace qv::preferences {
class QVPreferencesMainController;
}

namespace qv::dazu::app {

struct StartupTiming {
    int busRoundMs = 3000;        // pause between bus connection checks
    int busRounds = 41;           // checks before giving up
    unsigned companionWait = 120; // companion checks (wait - 1 pauses)
    int companionIntervalMs = 1000;
};

class ApplicationMenu;
class HomeProfileHost;
class BroadcastHandlers;
class HomeEnvironment;
class MainMenuController;

class AppDelegate : public QObject, public qv::appkit::Responder {
    Q_OBJECT
public:
    AppDelegate(QStringList arguments, StartupTiming timing, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Runs the checks, the companions, the defaults and the bus before any window; false when the
    // application is to end (a check failed, or the setup wizard takes over).
    bool applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    // A message from a second instance: "open <url>" or "reopen".
    void handleForwardedMessage(const QByteArray& line);
    // A Dock-style reopen: the main window to the front.
    bool applicationShouldHandleReopen();
    void applicationDidBecomeActive();
    // While another program of the suite works for the user (the firmware update tool, the data
    // converter, the setup wizard), it is the one to come forward and the main window stays disabled.
    void bringExtAppFront();
    // The program the main window is disabled for: when it ends, bringExtAppFront runs again, so the
    // window comes back without waiting for the application's next activation.
    void watchProgramEnd(pid_t pid);
    // A sheet or modal window is open (the tutorial's switch goes off then).
    bool checkWindowSheetIsExist();
    // The first time the provider gives a view, it takes the main window's focus.
    void makeFirstResponderIfNeeds(const std::function<QWidget*()>& provider);

    // The invalid-environment report: an alert before the main window exists, a sheet after; its
    // only button quits.
    void invalidEnviromentError();
    void terminateApp();
    bool isTerminating() const { return terminating_; }

    int xpcStatus() const { return xpcStatus_; }
    MainController* mainController() const { return mainController_.get(); }
    // The entry controller of the profile windows, made after the main window's controller.
    qv::profiles::QVProfileMainController* mainProfileController() const;
    // The preferences window's state controller, made right after the profile windows' controller.
    qv::preferences::QVPreferencesMainController* preController() const { return preController_.get(); }
    CompanionWatch* companions() const { return companions_; }
    static void registerDefaults();
    HomeEnvironment& environment() const { return *env_; }
    ApplicationMenu& applicationMenu() const { return *applicationMenu_; }
    MainMenuController* menuController() const { return menuController_.get(); }

    // Quit, and the Profile menu's commands of the scan window: they reach the scan window while it
    // is open; without it, add and edit open it and press its button.
    bool respondsToCommand(const QString& command) const override;
    void performCommand(const QString& command) override;
    void performCommandFrom(const QString& command, QAction* sender) override;
    bool validateCommand(const QString& command, QAction* item) override;
    // A profile window that runs modally and answers commands of the Profile menu carries that menu:
    // the main window's menu bar takes no input while it runs. Its items go to the window first.
    void giveProfileMenu(QWidget* window);

private:
    friend class HomeEnvironment;
    bool showQuittingAlert(const QString& key, const QString& buttonKey);
    bool userIsGuestError();
    bool checkDBVersion();
    bool checkAppsIsRunning();
    bool checkManagerInstalled();
    void readResidentPreferences();
    bool connectBus();
    void installBroadcastHandlers();
    bool isWizardLaunched() const;
    void bindMenu(QMainWindow* window);
    // The open scan window's controller, when it answers `command`.
    qv::appkit::Responder* scanWindowResponder(const QString& command) const;
    void makePreferencesController();

    QStringList arguments_;
    StartupTiming timing_;
    std::unique_ptr<MainController> mainController_;
    std::unique_ptr<HomeProfileHost> profileHost_;
    std::unique_ptr<qv::profiles::QVProfileStoreBinding> profiles_;
    std::unique_ptr<qv::preferences::QVPreferencesMainController> preController_;
    CompanionWatch* companions_ = nullptr;
    int xpcStatus_ = 0;
    bool terminating_ = false;
    bool launched_ = false;
    bool invalidEnvironmentShown_ = false;
    const bool bNewManagerInstalled_ = false; // no older manager product exists on this platform
    bool isWizardLetsUse_ = false;
    pid_t watchedProgram_ = 0;
    class QSocketNotifier* programEnd_ = nullptr;
    // The wizard is installed but did not start: reported once the main window is up.
    bool wizardLaunchFailed_ = false;
    bool finishedInitFirstResponder_ = false;
    std::unique_ptr<HomeEnvironment> env_;
    std::unique_ptr<BroadcastHandlers> handlers_;
    std::unique_ptr<ApplicationMenu> applicationMenu_;
    std::unique_ptr<MainMenuController> menuController_;
    std::unique_ptr<QVHErrorRegister> errorRegister_;
    int iLaunchMode_ = 0;
};

} // namespace qv::dazu::app
