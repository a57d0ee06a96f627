#pragma once
// What the main-window state asks of the windows and of the content list: the shared progress
// windows and the main window (installed by the application once they exist; until then there is
// no window and closing does nothing), the general pasteboard of copied contents, and whether a
// running scan still hands contents to a scan-to application.

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QVHSendInfo;
class QMimeData;
namespace qv::profiles {
class QVDisplayAppObject;
} // namespace qv::profiles
class QMenu;
class QUrl;
class QWidget;

namespace qv::dazu {

struct MainWindowHooks {
    // The main window, for alerts about the content list.
    std::function<QObject*()> contentMainWindow;
    // The window of the shared progress window controller, when it shows one.
    std::function<QObject*()> progressWindow;
    // The controller's closing step: closes its window and updates the progress state of the
    // Folders and Files slices. Runs on the main thread.
    std::function<void()> endProgressWindow;
    // The window of the data-sync progress window controller.
    std::function<QObject*()> dataSyncProgressWindow;
    // Starts the storage service's sign-in again.
    std::function<void()> dataSyncAuthorizeService;
};
MainWindowHooks mainWindowHooks();
void setMainWindowHooks(MainWindowHooks hooks);

// The hooks' windows; null where no hook or no window.
QObject* contentMainWindow();
QObject* progressWindow();
QObject* dataSyncProgressWindow();

// Pasteboard types of contents copied inside the home application.
namespace PboardType {
inline constexpr char QVHObjectIdsPboardType[] = "quvIndraDazuObjectIdsPBoardType";
inline constexpr char QVHFilesCountPboardType[] = "quvIndraDazuFilesCountPBoardType";
inline constexpr char NSFilenamesPboardType[] = "NSFilenamesPboardType";
} // namespace PboardType

// A pasteboard: one property list per type. Used on the main thread only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual QStringList types() const = 0;
    virtual QVariant propertyList(const QString& type) const = 0;
    virtual void clearContents() = 0;
    virtual void setPropertyList(const QVariant& value, const QString& type) = 0;
};

// A pasteboard of this process only (the general pasteboard until the application installs the
// desktop's clipboard).
class MemoryPasteboard final : public Pasteboard {
public:
    QStringList types() const override;
    QVariant propertyList(const QString& type) const override;
    void clearContents() override;
    void setPropertyList(const QVariant& value, const QString& type) override;

private:
    QStringList types_;
    QVariantMap values_;
};

std::shared_ptr<Pasteboard> generalPasteboard();
// Replaces the general pasteboard (null restores a fresh in-process one).
void setGeneralPasteboard(std::shared_ptr<Pasteboard> pasteboard);

struct SelectedFileTypeFlag;
struct FolderType;
enum class CheckAnswer : int;
struct FileNotExistType;
struct AIOCRKinds;
struct AIErrorInfo;
enum class OCRType;
enum class saveImageErr : quint32;
enum class exportType : int;

struct QVHFileListCommonCtl {
    // Drops the given contents from copied contents on the general pasteboard, with the file
    // names each brought, keeping the three lists parallel; anything else is left alone. Runs on
    // the main thread (called elsewhere, it is queued there).
    static void deleteFilesFromPasteBoard(const QStringList& deleteStrObjectIds);
    // Copy, paste and drag of contents, and moving them to the trash, deleting and restoring them:
    // defined by the content list (dazu/contentlist/QVHContentPasteboard.h holds their formats
    // and the services they use).
    static void writeDataToPasteBoard(const QVariantList& arrData);
    static bool writeDragDataToPasteBoard(const QVariantList& arrData, QMimeData* pasteboard);
    static bool handlePBoardInfo(const QMimeData* pboard);
    static bool handleDragOrCopyPBoardInfo(const QMimeData* pboard);
    static bool handleDragPBoardInfoForSliderBar(const QMimeData* pboard, const QString& destFolderId);
    static bool isFilesAllowedToDazu(const QStringList& arrFilePaths);
    static bool isAliasAtPath(const QString& strFilePath);
    static bool validateBeforeCopy(const QVariantList& arrSelectedFiles);
    static bool validateBeforePaste();
    static bool validateBeforeDrag();
    static void deleteFiles(const QStringList& arrRemoveFileObjecIds);
    // The confirmations' steps, with the contents the question was asked about.
    static void confirmDelete(const QStringList& arrRemoveFileObjecIds);
    static void confirmTrashDelete(const QStringList& arrRemoveFileObjecIds);
    static void backFiles(const QStringList& arrBackFileObjecIds);
    static bool validateBeforeDelete(const QVariantList& arrSelectedFiles);
    static void rawDataDelete(const QVariantList& arrSelectedFiles, QObject* window);
    // Whether a running scan still hands one of the contents (object ids or content ids) to a
    // scan-to application. Asks the engine only while a scan runs; waits for its answer in a
    // local event loop on the main thread. A failed request counts as not held.
    static bool isContentsEditByScanTo(const QStringList& IDs, bool bObjectID);

    // The content lists' command checks: defined by the content list library (qvdazucontentlist),
    // whose dazu/contentlist/QVHSelectionChecks.h holds their types and the context they read.
    static SelectedFileTypeFlag getSelectedFilesTypeFlag(const QVariantList& arrSelectedFiles);
    static FolderType checkFolderType();
    static QString getCurrentFolderObjID();
    // `checkedTag`, when given, receives the tag of the kind item to check (-1: none).
    static bool validateBeforeTypeChange(const QVariantList& arrSelectedFiles, int tag,
                                         int* checkedTag = nullptr);
    static bool validateBeforeRename(const QVariantList& arrSelectedFiles);
    static bool isAllowedAction(QObject* window);
    static bool isHasModalOrAttachedSheetWindow();
    static QString getCurrentLanguageCode();
    static QString getLocalLanguage();
    static bool isHasAIOcrContent(const QVariantList& arrSelectedFiles);
    // Held by a running scan-to flow; Unknown when the engine could not be asked.
    static CheckAnswer scanToHoldOf(const QVariantList& arrSelectedFiles);
    static CheckAnswer scanToHoldOfIDs(const QStringList& IDs, bool bObjectID);
    // Held, or the hold could not be checked.
    static bool isContainScanToFiles(const QVariantList& arrSelectedFiles);
    // Shows the notice and answers true when a command must not touch the contents: held by a
    // scan-to flow, the hold not checked, or AI OCR running.
    static bool refuseForBusyContents(const QVariantList& arrSelectedFiles);
    // Missing files (dazu/contentlist/QVHMissingFileChecks.h).
    static int getNoExistFolderType(const QVariantMap& selData);
    static void fileNotExist_showErrorMessage(const FileNotExistType& fileNotExistType);
    static std::pair<std::optional<QStringList>, std::optional<QStringList>>
    getSelFilesNotFoundPathAndIds(const QVariantList& arrSelectedFiles);
    static QStringList getSlectedFilePathForOpen(const QVariantMap& selData);
    static bool isHasTransferDataNoActualFile(const QVariantList& arrSelectedFiles);
    static bool isSelectedFilesHasFileInNetWork(const QVariantList& arrSelectedFiles);
    static bool isSelectedFilesHasFileNotInDirectoryView(const QVariantList& arrSelectedFiles);
    static bool validateBeforeRevealInFinder(const QVariantList& arrSelectedFiles);
    // Page editors and their result savers (dazu/contentlist/QVHPageEditors.h). `sender`: the list
    // view that gave the command; `window`: the list's window.
    static void mergePages(const QVariantList& selection, QObject* sender);
    static void editJpegCollection(const QVariantList& selection, QObject* sender);
    static void removeNewsBackground(const QVariantList& selection, QObject* sender);
    static void curveMend(const QVariantList& selection, QObject* sender);
    static bool validateBeforeA3Merge(const QVariantList& arrSelectedFiles, QObject* window);
    static bool isAllowedScannedFileType(const QVariantList& forA3MergeDatas);
    static bool validateBeforeEditJpegCollection(const QVariantList& arrSelectedFiles, QObject* window);
    static bool validateBeforeRemoveNewsBackground(const QVariantList& arrSelectedFiles, QObject* window);
    static bool validateBeforeCurveMend(const QVariantList& arrSelectedFiles, QObject* window);
    static bool isHasCurveMendPlistFile(const QVariantMap& oneSelectedFile);
    static bool isHasCurveMendRawDataAndDatFile(const QVariantMap& oneSelectedFile);
    static void saveA3Result(const std::shared_ptr<QVHSendInfo>& sendInfo);
    static void savejpegCollectionEditResults(const std::shared_ptr<QVHSendInfo>& sendInfo);
    static void saveRemoveNewsBackgroundResults(const std::shared_ptr<QVHSendInfo>& sendInfo);
    // The encrypted-PDF notice before the preview (dazu/contentlist/QVHPswPdfNotice.h): true when
    // it was shown; `firstResponse` runs once the user confirms it.
    static bool isShowMsgForPreviewOpenPswPdf(const QVariantList& arrSelectedFiles,
                                              std::function<void()> firstResponse);
    // Sending contents to outside applications and the open-file history
    // (dazu/contentlist/QVHSendToApps.h, which holds the application record's form).
    static void appExport(const profiles::QVDisplayAppObject& extAppDisplay);
    static void printSendLauncher();
    static bool isNeedToWait(const QString& strApplicationBundle);
    static void accordingToExtAppWaitState(bool isWait);
    static bool validateBeforeExtApp(const QVariantList& arrSelectedFiles);
    static bool validateBeforePrintFiles(const QVariantList& arrSelectedFiles);
    static QVariantList updateRecentOpenWith(const QVariantList& arrOpenfiles);
    // Saving page images into a folder (dazu/contentlist/QVHImageSave.h), and the card and receipt
    // exports (dazu/contentlist/QVHCardReceiptExport.h).
    static void openSaveImagePanel(QWidget* window, const QVariantList& arrSelectedFiles);
    static void openSavePanel(QWidget* window, const QVariantList& arrSelectedFiles);
    static void saveImageErrMsgPanel(QWidget* window, const QString& fileUrl,
                                     const QVariantList& arrSelectedFiles);
    static saveImageErr saveImage(const QString& fileUrl, const QVariantList& arrSelectedFiles);
    static QString createDicSaveName(const QString& dicPath, const QString& dicName);
    static QString createFileSaveName(const QString& filePath, const QString& fileName);
    static QUrl getFileUrl(const QVariantMap& fileItem);
    static bool validateBeforeImageSaveContent(const QVariantList& arrSelectedFiles);
    static void openVCardSelectPanel(exportType type, QWidget* window);
    static void openUrlSelectPanel(exportType type, QWidget* window);
    static QString removeSuffixes(const QString& fileUrl, const QString& type);
    static void cardExport(exportType type, QWidget* window, const QString& fileUrl);
    static quint32 contractCardExport(const QString& fileUrl, exportType type);
    static void outputReceiptContent(QWidget* window);
    static void receiptExport(QWidget* window, const QString& fileUrlPath);
    static bool validateBeforeOutput(const QVariantList& arrSelectedFiles);
    static bool validateBeforeOutputReceipt(const QVariantList& arrSelectedFiles);
    // Cloud document commands (dazu/contentlist/QVHCloudChecks.h).
    static bool validateBeforeQCloudSaveDataToService(const QVariantList& arrSelectedFiles);
    static bool validateBeforeQCloudReSaveDataToService(const QVariantList& arrSelectedFiles);
    static bool validateBeforeQCloudReName(const QVariantList& arrSelectedFiles);
    static bool validateBeforeQCloudTypeChange(const QVariantList& arrSelectedFiles);
    static bool validateBeforeQCloudSaveFileToFolder(const QVariantList& arrSelectedFiles);
    static bool validateBeforeQCloudPDFSearch(const QVariantList& arrSelectedFiles);
    static bool isContainEmailSerViceFile(const QVariantList& arrSelectFiles);
    static bool isContainEmailAddressErrFile(const QVariantList& arrSelectFiles);
    // The account's country code (its lookup is QVHCountryInfoXMLParser::isSupportCountryCode).
    static QString getCountryCode();
    // The content lists' right-click menu (dazu/contentlist/QVHRightClickMenu.h): prepared for the
    // selection before it shows; the same menu returned.
    static QMenu* updateRightClickMenu(QMenu* menu, const QVariantList& arrSelectedFiles,
                                       bool isFileListView);
    static QMenu* rightClickMenuTitleLanguageUpdate(QMenu* menu);
    // Synchronised contents (dazu/contentlist/QVHDataSyncCommands.h).
    static void dataSyncToISV(const QVariantList& arrSelectedFiles);
    static void dataSyncRemove(const QVariantList& arrSelectedFiles);
    static void saveSyncedFilesToFolder(const QVariantList& arrSelectedFiles);
    static void openDataSyncFiles(const QVariantList& arrSelectedFiles);
    // The request's session id (empty when nothing was sent).
    static QString saveSyncFiles(const QVariantList& arrSelectedFiles, const QString& folderPath,
                                 bool bOpenFiles);
    static void showSyncedContentInPC(const QVariantList& arrSelectedFiles);
    static bool validateBeforeDataSync();
    static bool isHasSyncedData();
    static bool isLocalPCSyncedContent(const QVariantList& arrSelectedFiles);
    static std::optional<QString> getMobileUUid();
    static QMenu* dataSyncUpdateRightClickMenu(QMenu* menu, const QVariantList& arrSelectedFiles);
    static QMenu* dataSyncRightClickMenuTitleLanguageUpdate(QMenu* menu);
    static void showMsgForSyncingData();
    // Block the calling thread (never the main thread's or the bus's) until the reply, within a bound.
    static int unsetSyncService(int type, const std::optional<QString>& confirm);
    static bool mergeSyncDatas(bool bMergeSyncError);
    // AI recognition results and errors (dazu/contentlist/QVHAIOcrChecks.h).
    static AIOCRKinds getContentAIOCRType(const QVariantList& arrSelectedFiles);
    static bool shouldShowReRecogniseMessage(const QVariantList& selectedFiles, OCRType selectedOCRType,
                                             bool isEmbedTextChecked);
    static void isContainAIContents(const QVariantList& arrSelectedFiles,
                                    std::function<void()> doEditProcess);
    static void isContainAIContentsForOpenPreview(const QVariantList& arrSelectedFiles,
                                                  std::function<void()> doEditProcess);
    static void showMsgForContainAIOCRData();
    static bool isHasAIOCRErrorContent(const QVariantList& arrSelectedFiles);
    static AIErrorInfo getAIErrorInfo(const QVariantList& arrSelectedFiles);
    // True when the notice was shown; `openFilesProcess` runs after it, once the errors are reset.
    static bool handleAIErrorForOpenFiles(const QVariantList& arrSelectedFiles,
                                          std::function<void()> openFilesProcess);
    static void resetAIOCRStatus(const QStringList& ContentIDs);
    static bool isHasAIOcrContentInDB();
    static bool getAIOCRDatasByFolderId(const QString& folderId);
    // Folder access before contents are handed on (dazu/contentlist/QVHFolderAccess.h).
    static bool checkOS1015ContentAccess(const QVariantList& arrSelected);
    static QStringList getConnectMoveDriver();
    static void showErrFileNotExist(int fileNotExistType);
    static void folderAccessError();
    static bool checkImageAccess(const QString& filePath);
    static void revealFileInFinder(const QVariantList& arrSelectedFiles);
    // Re-recognition of the selected contents (defined by the main window library, whose
    // dazu/mainwindow/QVHReRecognition.h holds the dialog it shows).
    static void reRecognition(const QVariantList& arrSelectedFiles);
    static void showReRecogniseConfirmationAndExecute(const QVariantList& files, OCRType ocrType,
                                                      std::function<void()> doreRecognise);
};

// The state layer's own wait for one reply (the application's modal wait is QVHActionHelper of
// the shared helpers, which this layer lies below).
struct ReplyWait {
    // Runs `task` and waits until it calls `leave` (once is enough): on the main thread in a local
    // event loop, elsewhere by blocking. The task's requests must end in an outcome.
    static void runAndWait(const std::function<void(const std::function<void()>& leave)>& task);
};

// A scan is running: the scan daemon's status file says so.
bool isScanningStatus();

} // namespace qv::dazu
