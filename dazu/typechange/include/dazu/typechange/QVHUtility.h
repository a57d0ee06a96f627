#pragma once

// Working folders, file copies and the log line of the document-type change.
//
// Every content whose type is changed gets a working folder of its own: a new folder made with
// mkdtemp, mode 0700, below the per-user work folder. The folder goes to the registration engine
// with the change's messages; the driver removes it once the change has ended (cleanTmpSaveFolder),
// which refuses any path outside the work folder.

#include <QString>

#include <optional>
#include <sys/types.h>

namespace qv::dazu {

class QVHUtility {
public:
    // The folder every working folder is made in (created, 0700).
    static QString workingRoot();
    // A new working folder "QVHOCRProcXXXXXX" below workingRoot(); none when it cannot be made.
    static std::optional<QString> createWorkingPath();
    // Copies `atPath` into the folder under its own last component; the copy's path, or none.
    static std::optional<QString> copyFileForOCR(const std::optional<QString>& atPath,
                                                 const QString& toWorkingPath);
    // Up to 20 attempts 20 ms apart; false with the last error in *error after the 20th failure.
    static bool copyItem(const QString& srcPath, const QString& desPath, QString* error = nullptr);
    // Removes a working folder made by createWorkingPath; false (nothing removed) for any path that
    // is not a folder directly below workingRoot() once links are followed.
    static bool cleanTmpSaveFolder(const QString& path);
    // A live process of this user's session (a zombie-free pid that still exists).
    static bool isProcessAlive(pid_t pid);
    // The registration engine still holds its bus name with the process `pid` seen at the start.
    static bool isEngineAlive(pid_t pid);
    // One info line "QuvindraDazu: <text>".
    static void log(const QString& text);

    // Test hook: the number of copy attempts that fail before the real copy runs (0 in use).
    static void setFailingCopyAttemptsForTest(int n);
};

} // namespace qv::dazu
