#pragma once

// The plain steps of the support-log collection: the administrator pre-authorisation, the dated
// collection folder and its checks, the collector's work folder, the two collector runs with their
// result codes, and the list of the suite's temporary files. Each gives an integer status (0 for
// success, negative on failure) or the neutral answer; none shows anything. They block until their
// work is done and are meant for a worker thread.

#include "qv/authorization/Authorization.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qv::dazu {

// Statuses of the collection steps.
namespace CollectStatus {
inline constexpr int noErr = 0;
inline constexpr int unexpectedOutput = -3; // the collector's answer is none of its codes
inline constexpr int folderNotCreated = -4;
inline constexpr int writErr = -20;   // the destination is not writable
inline constexpr int dskFulErr = -34; // from the collector: the destination is full
inline constexpr int toolNotFound = -43;
inline constexpr int paramErr = -50;
inline constexpr int pipeNotReadable = -108;
inline constexpr int volGoneErr = -124; // from the collector: a network destination has no room
inline constexpr int noFreeName = -320;
} // namespace CollectStatus

// File-system kinds of CheckPathType.
namespace CollectPathType {
inline constexpr int failure = -1;
inline constexpr int other = 0;
inline constexpr int afp = 1;
inline constexpr int smb = 2;
inline constexpr int webdav = 3;
} // namespace CollectPathType

inline constexpr char kCollectDirPrefix[] = "QuvindraDazu";
inline constexpr int kCollectDirMaxSuffix = 100;
inline constexpr char kWriteTestFileName[] = ".test.dat";
inline constexpr char kTemporaryItemsFolder[] = "TemporaryItems";
inline constexpr char kTemporaryFileListName[] = "TemporaryFileListInfo.txt";
inline constexpr char kNoTemporaryFilesText[] = "No files.";
// The setting (standard user defaults) bounding each collector run, in seconds, and its default.
inline constexpr char kCollectToolTimeoutSetting[] = "supportLogToolTimeout";
inline constexpr int kCollectToolTimeoutDefault = 600;

// What the steps take from their surroundings; tests replace parts of it. Set it before a
// collection starts, not while one runs.
struct CollectLogEnvironment {
    // The local time the folder is named after (default: now).
    std::function<QDateTime()> now;
    // The collector run as the user (default: "SupportBundler" in the suite's helper folder).
    QString toolPath;
    // Seconds each collector run may take (default: the setting above).
    std::function<int()> toolTimeoutSeconds;
    // The suite's own temporary folders, listed into the temporary-file list (default: the per-user
    // runtime folder and the large work folder).
    std::function<QStringList()> temporaryFolders;
    // The folder below which GetQuvindraTempFolderPath names its folders (default: the per-user
    // runtime folder's "TemporaryItems").
    std::function<QString()> temporaryItemsFolder;
};
CollectLogEnvironment& collectLogEnvironment();
void resetCollectLogEnvironment();

// The folder name for a local time: "QuvindraDazu" and "yyyyMMddhhmmss".
QString collectDirName(const QDateTime& localTime);

// Asks polkit for the administrator right now (through the helper's no-op run); 0 when granted,
// -50 without a reference, otherwise the authorisation status.
int preAuthorization(qv::authorization::Authorization* auth);
// Makes a new dated folder in `dest` (0775) and appends its path to `out`; see CollectStatus.
int createCollectDirPath(const std::optional<QString>& dest, QString* out);
// Whether the effective user may write into the folder `path`: on an SMB share by a probe file
// (made with a unique name and removed again), elsewhere by the access check of the volumes layer.
int CheckDestPath(const std::optional<QString>& path, bool* writable);
// The kind of file system holding `path` (CollectPathType).
int CheckPathType(const QString& path);
// The suite's temporary folder "TemporaryItems/<name>"; none without a name.
std::optional<QString> GetQuvindraTempFolderPath(const std::optional<QString>& name);
// False without a path; true when anything (a file too) is at the path or the folder was made.
bool MakeDir(const std::optional<QString>& path);
// Runs the collector for the collection folder `out`: privileged, the helper through `auth`, whose
// result is written into `out`; otherwise the collector as the user. The collector's code, -43 when
// it is missing, -3 for an answer that is none of its codes (a crash and a time-out included), or
// an authorisation status of the privileged start.
int callTool2CollectFiles(const std::optional<QString>& out, qv::authorization::Authorization* auth,
                          bool privileged);
// Reads the result code line of a privileged run from `fd` into `code` (at most 64 bytes, within
// `timeoutMs`; negative: no bound).
void GetErrorCodeWithPipe(int fd, int& code, int timeoutMs = -1);
// Writes the folders and files of a privileged run's answer (after its code line) into `folder`,
// which must be a real folder of the effective user; nothing is followed through a link, nothing
// there is replaced. 0, -34 when the disk filled, -3 for an answer that breaks off or is malformed,
// -50 for a folder that is not the user's own.
int receiveCollectedFiles(int fd, const QString& folder, int timeoutMs = -1);
// Writes the list of the suite's temporary files into `folder`; false when it cannot.
bool collectInfosFromQVHDownloadToPath(const std::optional<QString>& folder);

// The helper program run with administrator rights (a fixed path, named by its polkit action).
QString collectLogHelperPath();

} // namespace qv::dazu
