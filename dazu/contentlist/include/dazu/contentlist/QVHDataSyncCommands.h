#pragma once

// The commands on synchronised contents: start and stop synchronising the selection with the bound
// storage service, fetch synchronised files into a chosen folder or into a private folder and open
// them, leave the data-sync view for a content's place on this computer, the data-sync view's
// right-click menu, and the two blocking requests of the data-sync settings (unbind the service,
// merge synchronised data). Static operations of QVHFileListCommonCtl (declared in
// dazu/state/MainWindowServices.h).
//
// Fetched files for opening go into a folder of this process's own: made with mkdtemp in the
// per-user 0700 work folder, "preview" inside it, emptied before each fetch with deletes that never
// follow a symbolic link; when it cannot be emptied the files go into its first free numbered
// subfolder ("001", "002", ...). A fetch that fails takes its folder away again.
//
// The engine's replies are handled on the GUI thread; every reply, also one with missing or
// mistyped keys, and every failed request end the progress window.
//
// unsetSyncService() and mergeSyncDatas() block their caller until the reply, the failure of the
// request or the end of the wait's bound; they must not be called on the thread that delivers the
// engine's replies.

#include "dazu/contentlist/QVHSelectionChecks.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace qv::dazu {

namespace DataSyncText {
inline constexpr char kFileNotExist[] = "IDS_revealFileInFinder_FileNotExist";
inline constexpr char kSyncErrorForMultiple[] = "IDS_DATASYNCED_SYNC_ERROR_FORMULTIPLE";
inline constexpr char kLocalFileNotExist[] = "IDS_Error_LocalFileNotExist";
inline constexpr char kOK[] = "IDS_Title_Button_OK";
inline constexpr char kYes[] = "IDS_Title_Button_YES";
inline constexpr char kNo[] = "IDS_Title_Button_NO";
inline constexpr char kStopDataSync[] = "IDS_DATASYNC_STOP_DATASYNC_MSG";
inline constexpr char kPanelMessage[] = "IDS_SaveQcloudFile_Panel_Message";
inline constexpr char kPanelSave[] = "IDS_SaveQcloudFile_Panel_Name_Save";
inline constexpr char kSaveDataError[] = "IDS_DATASYNCED_SAVEDATA_ERROR_MSG";
inline constexpr char kLoadFileError[] = "IDS_ERR_Cloud_LoadFile";
inline constexpr char kOpenFilesUpdated[] = "IDS_DATASYNC_ERR_OPENFILES_UPDATED";
inline constexpr char kSyncingData[] = "IDS_DATASYNC_SYNCINF_MSG";
} // namespace DataSyncText

namespace DataSyncReplyKey {
inline constexpr char ERROR_CODE[] = "ERROR_CODE";
inline constexpr char SESSIONID[] = "SESSIONID";
inline constexpr char FILES[] = "FILES";
inline constexpr char file_pathInfo_list[] = "file_pathInfo_list";
inline constexpr char file_path[] = "file_path";
inline constexpr char COMPLETE_COUNT[] = "COMPLETE_COUNT";
inline constexpr char TOTAL_COUNT[] = "TOTAL_COUNT";
inline constexpr char CurrentTitle[] = "CurrentTitle";
inline constexpr char PROCESSSESSIONID[] = "PROCESSSESSIONID";
inline constexpr char mobile_uuid[] = "mobile_uuid";
inline constexpr char contentIds[] = "contentIds";
inline constexpr char showSyncedContentInPC[] = "showSyncedContentInPC";
// The key of this computer's identifier in the cloud-info list and in its backup.
inline constexpr char MobileUUID[] = "MobileUUID";
} // namespace DataSyncReplyKey

// The longest folder path (in UTF-16 units) a fetch may be sent with.
inline constexpr int kMaxSyncFolderPathLength = 1024;
// The user default with the key of this computer's identifier digest (none: an empty key).
inline constexpr char kMobileDigestKeySetting[] = "qCloudDigestKey";
// The notification the sidebar answers by listing the given contents in the ordinary view.
inline constexpr char kOcrFailedNotification[] = "OcrFailedNotification";
// The progress window types of the data-sync operations.
inline constexpr int kProgressSaveSyncFileToLocal = 0;
inline constexpr int kProgressRemoveSyncFile = 1;

// A data-sync status (the content's "reserveInteger1") that means synchronised data exist: 2 or a
// failure value.
// The checks before one row's data-sync button sends its content. Ignored (none) while a sheet or a
// modal window is up. Refused (none, after `refused`) when a scan holds the content or its files
// cannot be reached; missing files are told in an alert on the main window, whose answer calls
// `refused`. Otherwise the object ids to send. Texts through `localize` (the application's by default).
std::optional<QStringList> rowDataSyncIds(const QVariantMap& content, const std::function<void()>& refused,
                                          const std::function<QString(const QString&)>& localize = {});

bool hasSyncedDataStatus(const QVariant& status);
// A status that lets a content be synchronised: none, not an integer, 0 or a failure value.
bool maySyncByStatus(const QVariant& status);
// The content may be synchronised: a PDF, JPEG or JPEG collection (with `relaxedFileType` also none
// or a non-integer file type), finished, and its status allows it.
bool isEligibleForDataSync(const QVariantMap& record, bool relaxedFileType);

// What the commands reach beyond the command context of the checks; each member has a working
// default.
struct DataSyncCommandServices {
    // The selected content records (getselectFiles()).
    std::function<QVariantList()> selectedFiles;
    // The data-sync progress window.
    std::function<void(const QString& sessionID)> setProgressSession;
    std::function<void(int wndType, qint64 totalCount)> runProgress;
    std::function<void(const QVariantMap& info, const QString& sessionID)> setProgressInfo;
    std::function<void()> endProgress;
    std::function<QObject*()> progressWindow;
    // The folder chooser on the main window; `done` gets the chosen folder, or none.
    std::function<void(QWidget* window, std::function<void(std::optional<QString>)> done)> chooseFolder;
    // Opens the files in their default applications.
    std::function<void(const QStringList& paths)> openFiles;
    // Removes a file or a folder tree without following symbolic links; true when it is gone.
    std::function<bool(const QString& path)> removeTree;
    // The folder the previews go into ("preview" is made inside it); made once per process with
    // mkdtemp in the per-user work folder and again when it has gone. Empty when it cannot be made.
    std::function<QString()> privateFolder;
    // Runs `task` on the GUI thread after `ms` milliseconds (0: at the next turn).
    std::function<void(int ms, std::function<void()> task)> runOnMain;
    // This computer's identifier: the cloud-info list's, else its backup's (empty when none).
    std::function<QString()> mobileIdentifier;
    std::function<QString()> backupMobileIdentifier;
    // The key of the identifier's digest.
    std::function<QByteArray()> digestKey;
    // The longest wait of the blocking requests.
    int waitBoundMs = 60 * 1000;
};
DataSyncCommandServices& dataSyncCommandServices();
// Replaces the services; members left empty take the default.
void setDataSyncCommandServices(DataSyncCommandServices services);

} // namespace qv::dazu
