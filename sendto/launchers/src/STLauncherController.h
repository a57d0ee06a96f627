#pragma once

// The send-to launchers: a small program without a window of its own that finds out who started it,
// takes the documents it is opened with, loads its plug-in from the suite's plug-in folder and hands
// the files over. The three launchers share this controller and differ where their Kind says.

#include "sendto/launchers/SendPlugins.h"

#include "QVDispatch/NotificationCenter.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

#include <sys/types.h>

namespace qv::sendto {

enum class LauncherKind { Print, Mail, Folder };

// The launching program's process name gives the launch mode: its position plus one in this list,
// 0 for any other program.
inline constexpr const char* kLaunchModeNames[] = {"Quvindra Manager", "ActionPickerClassic",
                                                   "Quvindra Organizer", "QvhRegister"};
int launchModeForProcessName(const QString& name);

// Where plug-ins are loaded from: QV_LIBRARY_DIR when set, else the install's lib folder.
QString pluginFolder();

class STLauncherController {
public:
    explicit STLauncherController(LauncherKind kind);
    ~STLauncherController();

    LauncherKind kind() const { return kind_; }
    QString bundleIdentifier() const;
    int launchMode() const { return mode_; }

    // Start-up: the mode from the process that started this one.
    void applicationWillFinishLaunching(pid_t launcherPid);
    // Refuses to run when no suite program started it.
    void applicationDidFinishLaunching();
    // An open-documents request from `senderPid` with these documents.
    void handleOpenDocuments(const QStringList& paths, pid_t senderPid);
    // The registration request of the older manager: 1 when registered, else 0.
    int appleEventRegist2Quvindra();

    // What the program does to quit (QCoreApplication::exit by default).
    std::function<void(int)> quitApplication;

    // For tests: the plug-in instance, null until started.
    SendPlugin* plugin() const { return plugin_.get(); }
    bool refusalShown() const { return msgShowed_; }

private:
    void refuse();
    void runPrint(const QString& resultPlist);
    void runMail(const QStringList& paths);
    void runFolder(const QStringList& paths);
    // Loads the named plug-in; null when it cannot be loaded or made.
    std::unique_ptr<SendPlugin> loadPlugin(const QString& folder, const QString& name);
    void getReturnCode();
    void quit(int code);

    LauncherKind kind_;
    int mode_ = 0;
    bool msgShowed_ = false;
    bool quitAsked_ = false; // the program was told to end
    bool firstCheckDone_ = false;
    std::unique_ptr<SendPlugin> plugin_;
    ObserverToken returnCodeObserver_ = 0;
};

} // namespace qv::sendto
