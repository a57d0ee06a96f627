#pragma once

// Opening contents: a content list or a meta pane posts "PreviewOpenFiles" with the selected
// content records, and the opener opens their files in the applications the desktop assigns to them.
//
// - Nothing opens from the trash (a notice names the first title) or while AI OCR processes a
//   selected content.
// - A selection whose files are all gone is explained from its first content: a volume that is
//   not mounted gives the missing-file notice of its folder kind, a file that cannot be read the
//   access notice, and a file that is gone from a mounted volume (and only that) says so and offers
//   its folder in the file manager and the removal of the content, which goes through the
//   list-view deletion.
// - Desktop entries and programs are never handed to the desktop's opener: the user is offered to
//   reveal them in the file manager instead.
// - A file whose size or date differs from what the store recorded is taken back into the store
//   ("ACTION_FILE_EDIT_FROM_PREVIEW") before it opens; after the open the parent folders of the
//   opened files are watched (inotify), and checked again whenever the application becomes active,
//   so that an editor that saves later (even by writing a temporary file and renaming it over the
//   original) has its edit taken back, once per change.
// - Opened contents go into the open-file history and the Recently Opened list; deleted contents
//   ("deleteOpenFilesHistory") leave the history.
//
// GUI thread only.

#include "dazu/contentlist/QVHMissingFileChecks.h"

#include "QVDispatch/NotificationCenter.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace qv::dazu {

namespace OpenFilesText {
inline constexpr char kTrashFileCanNotOpen[] = "IDS_Error_TrashFileCanNotOpen";
inline constexpr char kButtonOK[] = "IDS_Title_Button_OK";
// The file of a content is gone from its mounted volume: its folder is offered, and the content's removal.
inline constexpr char kFileMissing[] = "IDS_Open_FileMissing_Message";
inline constexpr char kButtonDelete[] = "IDS_Title_Button_Delete";
inline constexpr char kButtonCancel[] = "IDS_Title_Button_Cancel";
inline constexpr char kFileAccess[] = "IDS_ERR_FileAccess";
// A desktop entry or a program among the files to open: they are not opened.
inline constexpr char kNotOpenableFile[] = "IDS_Open_NotOpenableFile_Message";
inline constexpr char kRevealInFileManager[] = "IDS_RightMenu_File_RevealInFinder";
// The desktop has no application for a file, or the application did not start.
inline constexpr char kFailedToOpenFile[] = "IDS_Error_FailedToOpenFile";
} // namespace OpenFilesText

namespace OpenFilesNotification {
inline constexpr char PreviewOpenFiles[] = "PreviewOpenFiles";
inline constexpr char deleteOpenFilesHistory[] = "deleteOpenFilesHistory";
} // namespace OpenFilesNotification

// Keys of the engine's answer to the edit request.
namespace OpenFilesKey {
inline constexpr char isjpegCollection[] = "isjpegCollection";
inline constexpr char SESSIONID[] = "SESSIONID";
} // namespace OpenFilesKey

// Why a file cannot be opened.
enum class MissingFileKind {
    present,   // there and readable
    unmounted, // its user or network volume is not mounted
    noAccess,  // there (or its folder is) but not readable
    deleted,   // gone from a mounted volume
};
// The diagnosis of one path: the volume first, then the file's own stat and read access.
MissingFileKind diagnoseFile(const QString& path);

// A desktop entry or an executable file, which the desktop's opener would run rather than open.
bool isLaunchableFile(const QString& path);

// The nearest folder of a path that is still there: where a file that is gone was.
QString existingFolderOf(const QString& path);
// Says on the main window that the document's file is missing and offers its folder in the file
// manager (the Open With choices of a content whose file is gone).
void showFileMissingWithFolder(const QString& filePath);

class QVHContentOpener : public QObject {
    Q_OBJECT
public:
    struct Services {
        // Opens the files, each in the application the desktop assigns to its type, in one request;
        // false when the request failed.
        std::function<bool(const QStringList& paths)> openFiles;
        // Shows files in the file manager.
        std::function<void(const QStringList& paths)> revealFiles;
        // A sheet on the main window: the message (its key, formatted with `argument` when not
        // empty) and the buttons (keys); `pressed` gets the index of the button pressed.
        std::function<void(const QString& messageKey, const QString& argument, const QStringList& buttonKeys,
                           std::function<void(int)> pressed)>
            showAlert;
        // The content list's display mode (0 summary, 2 thumbnails), none before a list shows.
        std::function<std::optional<int>()> viewMode;
        // The Recently Opened list of the summary (mode 0) or thumbnail (mode 2) view takes the merged
        // history and the number of contents opened.
        std::function<void(int mode, const QVariantList& history, int numOpenFiles)>
            openFileInRecentOpenFolder;
        // The AI-recognition notices before opening: runs `proceed` when the open may go on.
        std::function<void(const QVariantList& selection, std::function<void()> proceed)> aiGate;
        // Removes contents through the list-view deletion.
        std::function<void(const QStringList& objectIds)> deleteContents;
        // The time now.
        std::function<QDateTime()> now;
    };
    static Services defaultServices();

    explicit QVHContentOpener(Services services = defaultServices(), QObject* parent = nullptr);
    ~QVHContentOpener() override;

    // "PreviewOpenFiles": the notification's object.
    void openFilesWithPreview(const QVariant& object);
    // The explanation for an all-missing selection's first content.
    void openShowForPreviewOpen(const QVariantMap& content);
    void openShowNotFoundFileAccessMsg(const QVariantMap& content);
    void openShowNotFoundFileDeleteMsg(const QString& filePath, const QString& objectId);
    // Size or date differ from the store's values; false when the file's attributes or the values
    // are missing. A stored date of whole seconds is compared in whole seconds.
    static bool isFileModified(const QString& strFilePath, const QVariant& oldFileSize,
                               const QVariant& oldFileModifiedData);
    // Asks the engine to take the edits of these contents back into the store.
    void editFilesFinishFromPreviewAction(const QStringList& arrFileObjectIds);
    void updateOpenFileHistory(const QVariantList& arrTempOpenFiles);
    // "deleteOpenFilesHistory": the notification's object, an array of object ids.
    void deleteFilesUpdateOpenFilesHistory(const QVariant& object);
    // Checks the watched files against their last known state and sends one edit request for
    // those that changed.
    void recheckWatchedFiles();

    // What the opener reaches (tests replace members).
    Services& services() { return services_; }
    // Opened contents of an image type (or JPEG collections), without duplicates.
    const QStringList& arrOpendFileObjectId() const { return arrOpendFileObjectId_; }
    // The folders watched now.
    QStringList watchedFolders() const { return watcher_.directories(); }
    // Edit requests sent so far, with their ids (tests and diagnostics).
    const QList<QStringList>& editRequests() const { return editRequests_; }

private:
    struct WatchedFile {
        QString objectId;
        QString path;
        QVariant stamp; // the file's last known size, modification time and inode
    };
    // The files watched at most (the oldest opened go first).
    static constexpr std::size_t kMaxWatchedFiles = 256;
    struct Pass;
    void openFilesProcess(const Pass& pass);
    void watch(const std::vector<WatchedFile>& files);
    // Stops watching the folder when no watched file is left in it.
    void unwatchUnused(const QString& folder);
    void showMissingFolderNotice(const QVariantMap& content);

    Services services_;
    QStringList arrOpendFileObjectId_;
    QFileSystemWatcher watcher_;
    QTimer recheck_;
    std::vector<WatchedFile> watched_;
    QList<QStringList> editRequests_;
    std::vector<ObserverToken> observers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace qv::dazu
