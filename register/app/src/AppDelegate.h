#pragma once

// The engine's program shell: the start-up gates, the home folder and the store-version file, the
// bus connection, the resumption of unfinished work, and the release of the process lock.

#include <QString>

namespace qv::reg {

// How a start-up that may not go on ends the process (its exit status).
enum class StartOutcome : int {
    Serving = 0,
    ManagerInstalling = 10,
    NewerStore = 11,
    MultiLaunching = 12,
    AIInitError = 13,
};

class AppDelegate {
public:
    // Gates 1 to 3 and the clean-up of the registered-notice folder.
    StartOutcome applicationWillFinishLaunching();
    // Gate 4, the bus connection, the home folder, the store-version file.
    StartOutcome applicationDidFinishLaunching();
    // False when work was still running at the end of its bounded wait.
    bool applicationWillTerminate();

    // The resumption of unfinished work, on a thread of its own.
    static void checkAllContentStatus();
    static void initAIController();
    // Creates the folders of `path` one level at a time; on failure removes the first folder this
    // call created and answers false with the error in `error`.
    static bool createDazuFolderForOSElCapitan(const QString& dazuFolderPath, QString* error);

    // Paths the shell works on.
    static QString dbVersionPlistPath();
    static QString registeredNoticeFolder();
    static QString managerInstallingMarkerPath();

    int iProcessLock = -1;
    qint64 DBVersionInPlist = 0;

private:
    void prepareDazuFolder();
    void writeDBVersion();
};

} // namespace qv::reg
