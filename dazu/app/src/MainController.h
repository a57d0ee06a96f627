#pragma once

// The home application's window router: the launch options from the command line, the main window
// and the main menu's titles and hidden states.

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "MainMenu.h"

#include <functional>
#include <memory>

#include <optional>

namespace qv::dazu::app {

// The windows to open, as other programs of the suite pass them with -showOptions.
enum DisplayingWindowOption : qint64 {
    mainWindow = 0x1,
    scanWindow = 0x2,
    editProfile = 0x4,
    recentScan = 0x8,
    specifiedFolder = 0x10,
    preferences = 0x20,
    editProfileFromMenu = 0x40,
    addProfileFromMenu = 0x80,
    preferencesFromMenu = 0x100,
    cloudDocument = 0x400,
    preferencesFromResident = 0x800,
    deferredPreferences = 0x1000,
};

struct LaunchOptions {
    qint64 options = mainWindow;
    QString recentlyScanPlsitPath;
    QString folderId;
    bool isOnlineUpdate = true;
    bool isNewProfileAdd = false;
    QString selCloudDocID;
    std::optional<int> launchMode;     // -launchMode
    bool cloudDefaultsWritten = false; // the value was cloudDocument alone
};

// Parses the program's arguments (the first is the program); absent when -showOptions is 0.
std::optional<LaunchOptions> parseLaunchOptions(const QStringList& arguments);

// The main window until the real one comes: a menu bar and an empty centre.
class MainWindowStub : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindowStub(QWidget* parent = nullptr);
};

// How the main window is made and how the delegate covers it: the stub and its enabled state until
// the main window's library installs its own.
struct MainWindowHooks {
    std::function<QMainWindow*()> make;
    std::function<bool(QMainWindow*)> isEnabled;
    std::function<void(QMainWindow*, bool)> setEnable;
};
MainWindowHooks& mainWindowHooks();

class MainController : public QObject {
    Q_OBJECT
public:
    // Absent when the launch options refuse a controller (-showOptions 0).
    static std::unique_ptr<MainController> create(const QStringList& arguments);
    explicit MainController(LaunchOptions options);
    ~MainController() override;

    const LaunchOptions& options() const { return options_; }
    // A profile was just added (the program was started for it) and its tip in the scan window is
    // still to show; the scan window clears it once the tip has shown.
    bool isNewProfileAdd = false;
    // Opens the windows of the options; the main window when they name it.
    void showWindows();
    // Makes sure the main window exists and brings it to the front.
    void showMainWindow();
    QMainWindow* mainWC() const { return mainWC_; }
    QStringList log() const { return log_; } // what showWindows did, for tests

    MenuModeState menuMode;
    // Called once the main window exists (the delegate binds its menu).
    std::function<void(QMainWindow*)> onMainWindowCreated;

private:
    QMainWindow* ensureMainWindow();
    LaunchOptions options_;
    QPointer<QMainWindow> mainWC_;
    QStringList log_;
};

} // namespace qv::dazu::app
