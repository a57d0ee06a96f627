#pragma once

// The updater's process-wide values: run mode, the window on screen, the installing flag, the log
// level, the language and the help links. Written on the main thread, read from any.

#include "update/common/RKXCommon.h"

#include <QString>
#include <QStringList>

#include <mutex>

class RKXGlobalData {
public:
    // The message lock the background paths hold while an alert is up.
    static std::recursive_mutex& messageLock();

    static int logLevel();
    static void setLogLevel(int level);
    static bool isSilentStart();
    static void setIsSilentStart(bool value);
    static bool isRunFromInstaller();
    static void setIsRunFromInstaller(bool value);
    static bool isRunFromIntegration();
    static void setIsRunFromIntegration(bool value);
    static bool isInstalling();
    static void setIsInstalling(bool value);
    // 1 update list, 2 text agreement, 3 download, 4 installing, 5 readme, 6 maker notification,
    // 7 web agreement, 8 update notices, 9 privacy policy; 0 none.
    static int showingWnd();
    static void setShowingWnd(int code);
    static bool isRunSelfUpdate();
    static void setIsRunSelfUpdate(bool value);
    static QString localLanguage();
    static void setLocalLanguage(const QString& language);
    static QString helpTopicLink();
    static void setHelpTopicLink(const QString& link);
    static QString helpNotificationLink();
    static void setHelpNotificationLink(const QString& link);
    static QString helpUpdatelistLink();
    static void setHelpUpdatelistLink(const QString& link);

    // The run mode from the command line (the arguments after the program's name): exactly one
    // argument "YES" runs silently, "RunFromInstaller" silently after the installers have ended;
    // anything else runs visibly.
    static void setRunModeFromArguments(const QStringList& arguments);
    // Back to the start values (tests).
    static void reset();
};

// The log call of the updater: the family's log line at the level in force.
#define RKX_ULOG(level, text) RKX_LOG((level), RKXGlobalData::logLevel(), (text))
