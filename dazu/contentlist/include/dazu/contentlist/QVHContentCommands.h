#pragma once

// The content commands of the content views (the summary list, the thumbnail grid and the receipt
// list) and whether their menu and toolbar items are enabled: which selection each command takes,
// the guards it applies and the operation of the content list it hands the work to. The command set
// is written once over a host, the view a command reaches; the summary and thumbnail controllers
// are one kind of host, the receipt list another. Commands arrive as actions along the responder
// chain (an item's object name is its action, its data its tag, its check mark its state).
//
// Everything the commands and their checks reach outside the view goes through one replaceable
// set of services, whose defaults are the content list's operations. Main thread only.

#include "dazu/contentlist/QVHSelectionChecks.h"

#include "qv/appkit/AppKit.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class QAction;
class QMimeData;
class QWidget;

namespace qv::dazu {

// The actions of the content commands.
namespace ContentCommand {
inline constexpr char openFiles[] = "openFiles:";
inline constexpr char toggle[] = "toggle:";
inline constexpr char AddTag[] = "AddTag:";
inline constexpr char TypeChange[] = "TypeChange:";
inline constexpr char outputCardContent[] = "outputCardContent:";
inline constexpr char outputReceiptContent[] = "outputReceiptContent:";
inline constexpr char imageSave[] = "imageSave:";
inline constexpr char printFiles[] = "printFiles:";
inline constexpr char reRecognition[] = "reRecognition:";
inline constexpr char copy[] = "copy:";
inline constexpr char paste[] = "paste:";
// The main menu's Select All: every item of the view.
inline constexpr char selectAll[] = "selectAll:";
inline constexpr char deleteAction[] = "delete:";
inline constexpr char deleteTrashFiles[] = "deleteTrashFiles:";
inline constexpr char backTrashFiles[] = "backTrashFiles:";
inline constexpr char doMergePagesAction[] = "doMergePagesAction:";
inline constexpr char removeNewsBackground[] = "removeNewsBackground:";
inline constexpr char curveMend[] = "curveMend:";
inline constexpr char editJpegCollection[] = "editJpegCollection:";
inline constexpr char doRawDataDeleteAction[] = "doRawDataDeleteAction:";
inline constexpr char revealFileInFinder[] = "revealFileInFinder:";
inline constexpr char dataSyncAction[] = "dataSyncAction:";
inline constexpr char dataSyncRemoveAction[] = "dataSyncRemoveAction:";
inline constexpr char dataSyncOrgShowAction[] = "dataSyncOrgShowAction:";
inline constexpr char dataSyncImageSave[] = "dataSyncImageSave:";
inline constexpr char rename[] = "rename:";
// Submenu parents and entries whose work happens elsewhere: they only find a target.
inline constexpr char openFilesFromProgram[] = "openFilesFromProgram:";
inline constexpr char extApp[] = "extApp:";
inline constexpr char output[] = "output:";
inline constexpr char sendToMail[] = "sendToMail:";
inline constexpr char outputCard[] = "outputCard:";
inline constexpr char outputReceipt[] = "outputReceipt:";
} // namespace ContentCommand

// Notifications the commands and the event view post, and their keys.
namespace ContentCommandNotification {
inline constexpr char PreviewOpenFiles[] = "PreviewOpenFiles";
inline constexpr char AddLabelTokenNotification[] = "AddLabelTokenNotification";
inline constexpr char MoveLabelTokenNotification[] = "MoveLabelTokenNotification";
inline constexpr char CloseLabelTokenNotification[] = "CloseLabelTokenNotification";
inline constexpr char OpenTogglePreviewPanel[] = "OpenTogglePreviewPanel";
inline constexpr char UpdateTogglePreviewPanel[] = "UpdateTogglePreviewPanel";
// A notification's object travels in its user info under this key.
inline constexpr char object[] = "object";
inline constexpr char rect[] = "rect";
inline constexpr char previewData[] = "previewData";
inline constexpr char ContentView[] = "ContentView";
inline constexpr char LabelView[] = "LabelView";
inline constexpr char Bounds[] = "Bounds";
inline constexpr char IsFromFileListView[] = "IsFromFileListView";
inline constexpr char fileObjects[] = "fileObjects";
} // namespace ContentCommandNotification

// The user default of the view mode: 0 summary, 1 detail list, 2 thumbnail.
inline constexpr char kCurrentViewModeTag[] = "currentViewModeTag";

// The target document type of each tag of the type-change items (document, business card,
// receipt, photo); none for another tag.
std::optional<qint64> documentTypeOfTypeChangeTag(int tag);

// What the commands and their checks use of the content list and the application. Each member
// defaults to the content list's operation of the same name (QVHFileListCommonCtl) or to the
// application's state; tests replace members with recording ones.
struct QVHContentCommandServices {
    // ---- facts ----
    // The tutorial runs and the action is not one it allows.
    std::function<bool(const QString& action)> tutorialBlocks;
    // The contents whose ids stand in "SelectedContens" (the window's selection).
    std::function<QVariantList()> globalSelection;
    std::function<FolderType()> folderType;
    std::function<bool()> isDataSync;
    std::function<int()> currentViewMode;
    // The object ids stored under "SelectedContens".
    std::function<QStringList()> storedSelectionIds;
    std::function<SelectedFileTypeFlag(const QVariantList&)> getSelectedFilesTypeFlag;
    std::function<bool(const QVariantList&)> isHasAIOcrContent;
    // The tag pane can take a new tag.
    std::function<bool()> isCanbeAdd;
    std::function<bool(const QVariantList&)> checkFileHasPsw;
    std::function<bool(const QVariantMap&)> isHasCurveMendPlistFile;
    std::function<bool(const QVariantMap&)> isHasCurveMendRawDataAndDatFile;
    std::function<bool(const QVariantList&)> isHasTransferDataNoActualFile;
    std::function<bool(const QVariantList&)> validateBeforeCopy;
    std::function<bool()> validateBeforePaste;
    std::function<bool(const QVariantList&)> validateBeforeDelete;
    std::function<bool(const QVariantList&)> validateBeforeRename;
    std::function<bool(const QVariantList&, int tag, int* checkedTag)> validateBeforeTypeChange;
    std::function<bool(const QVariantList&)> validateBeforeExtApp;
    std::function<bool(const QVariantList&)> validateBeforeImageSaveContent;
    std::function<bool(const QVariantList&, QObject* window)> validateBeforeA3Merge;
    std::function<bool(const QVariantList&, QObject* window)> validateBeforeEditJpegCollection;
    std::function<bool(const QVariantList&)> validateBeforePrintFiles;
    std::function<bool(const QVariantList&)> validateBeforeOutput;
    std::function<bool(const QVariantList&)> validateBeforeOutputReceipt;
    std::function<bool(const QVariantList&, QObject* window)> validateBeforeRemoveNewsBackground;
    std::function<bool(const QVariantList&, QObject* window)> validateBeforeCurveMend;

    // ---- shared steps ----
    // Held by a scan-to application (or the hold could not be checked).
    std::function<CheckAnswer(const QVariantList&)> scanToHold;
    std::function<QObject*()> contentMainWindow;
    // Shows the informational sheet with the message key and one OK button on the main window.
    std::function<void(QObject* window, const QString& messageKey)> showSheet;
    std::function<bool(const QVariantList&)> checkOS1015ContentAccess;
    std::function<void(const QVariantList&, std::function<void()> edit)> isContainAIContents;
    // Runs `block` on the main queue after the current event.
    std::function<void(std::function<void()> block)> mainQueueAsync;
    // Posts on the default notification centre.
    std::function<void(const QString& name, const void* sender, const QVariantMap& userInfo)> post;

    // ---- operations ----
    std::function<void(const QVariantList&)> openDataSyncFiles;
    std::function<bool(const QVariantList&, std::function<void()> firstResponse)>
        isShowMsgForPreviewOpenPswPdf;
    std::function<void(int exportType, QWidget* window)> openUrlSelectPanel;
    std::function<void(int exportType, QWidget* window)> openVCardSelectPanel;
    std::function<void(QWidget* window)> outputReceiptContent;
    std::function<void(QWidget* window, const QVariantList&)> openSaveImagePanel;
    std::function<void()> printSendLauncher;
    std::function<void(const QVariantList&)> reRecognition;
    std::function<void(const QVariantList&)> writeDataToPasteBoard;
    // The paste of the general pasteboard.
    std::function<bool()> pasteGeneralPasteboard;
    std::function<void(const QStringList&)> backFiles;
    std::function<void(const QStringList&)> deleteFiles;
    std::function<void(const QVariantList&, QObject* sender)> mergePages;
    std::function<void(const QVariantList&, QObject* sender)> removeNewsBackground;
    std::function<void(const QVariantList&, QObject* sender)> curveMend;
    std::function<void(const QVariantList&, QObject* sender)> editJpegCollection;
    std::function<void(const QVariantList&, QObject* window)> rawDataDelete;
    std::function<void(const QVariantList&)> revealFileInFinder;
    std::function<void(const QVariantList&)> dataSyncToISV;
    std::function<void(const QVariantList&)> dataSyncRemove;
    std::function<void(const QVariantList&)> showSyncedContentInPC;
    std::function<void(const QVariantList&)> saveSyncedFilesToFolder;
    std::function<void(QWidget* window, const QVariantList& files, qint64 toType)> docTypeChange;

    // ---- drag and drop ----
    std::function<bool()> tutorialRunning;
    std::function<bool()> validateBeforeDrag;
    std::function<bool(const QStringList&)> isFilesAllowedToDazu;
    std::function<bool(const QVariantList&, QMimeData*)> writeDragDataToPasteBoard;
    std::function<bool(const QMimeData*)> handleDragOrCopyPBoardInfo;
    // Shows a message (a text key) on the main window.
    std::function<void(const QString& messageKey)> showMessage;
    std::function<bool()> applicationActive;
    // Asks the window manager to activate the application.
    std::function<void()> activateApplication;

    // The application's services. The re-recognition is installed by the main window, which owns
    // it; until then it does nothing.
    static QVHContentCommandServices standard();
};

// The services the commands use (the standard ones until replaced).
const QVHContentCommandServices& contentCommandServices();
// Replaces the services; members left empty take the standard one.
void setContentCommandServices(QVHContentCommandServices services);

// The scan-to guard of the commands: true when a scan-to application holds a content of the
// selection (or the hold could not be checked); the command then ends, and an informational sheet
// on the main window, when there is one, tells why.
bool refusedByScanTo(const QVariantList& selection);

// The window `view` is in; null while it is in none.
QWidget* windowOfView(const QWidget* view);

// The receipt list and the detail list's document, card and photo tables are tables: their rows
// are the selection, and they edit no title in place.
enum class QVHCommandHostKind { summary, thumbnail, receiptList, detailTable };
inline bool isTableHost(QVHCommandHostKind kind) {
    return kind == QVHCommandHostKind::receiptList || kind == QVHCommandHostKind::detailTable;
}

// The view a command reaches, as the commands see it.
class QVHContentCommandHost {
public:
    virtual ~QVHContentCommandHost() = default;
    virtual QVHCommandHostKind hostKind() const = 0;
    // The view mode ("currentViewModeTag") the host shows.
    int viewMode() const;
    // The controller's weak reference to its view still holds.
    virtual bool hasView() const = 0;
    // The selected contents, and their object ids.
    virtual QVariantList viewSelection() const = 0;
    virtual QStringList selectedObjectIds() const = 0;
    // The window the view is in; null while it is in none.
    virtual QWidget* viewWindow() const = 0;
    // A number that changes whenever the selection or the contents behind it change.
    virtual quint64 selectionRevision() const = 0;
    // The controller, handed to the page editors as the command's sender.
    virtual QObject* commandSender() = 0;
    // Whether the business-card export items act here (not in the receipt list).
    virtual bool exportsCardData() const { return hostKind() != QVHCommandHostKind::receiptList; }

    // The view's own commands (the event view's, or the table's).
    virtual void openFiles() = 0;
    virtual void openTogglePreview() = 0;
    virtual void addTag() = 0;
    virtual void typeChange(int tag) = 0;
    virtual void rawDataDelete() = 0;
    virtual void writeFilesToPasteboard() = 0;
    virtual void backTrashFiles() = 0;
    virtual void deleteTrashFiles() = 0;
    virtual void selectAll() = 0;
    // Rows or items are selected in the view.
    virtual bool hasSelectedRow() const = 0;
    // The reload after a data-sync change, in the view's current mode.
    virtual void reloadForSync() = 0;
    // Starts the title editing of the selected item (summary and thumbnail views).
    virtual void rename() {}
};

// The command set of one host: the responder the host puts into the chain after its view.
class QVHContentCommands : public qv::appkit::Responder {
public:
    explicit QVHContentCommands(QVHContentCommandHost& host);

    static bool isContentCommand(const QString& action);
    // The action an item sends (its object name).
    static QString actionOf(const QAction* item);

    bool respondsToCommand(const QString& command) const override;
    void performCommand(const QString& command) override { performCommandFrom(command, nullptr); }
    void performCommandFrom(const QString& command, QAction* sender) override;
    bool validateCommand(const QString& command, QAction* item) override;
    // Whether the item is enabled now.
    bool validateUserInterfaceItem(QAction* item);
    // `selection`: the contents to judge in place of the view's or the window's selection.
    bool validate(const QString& action, QAction* item, const QVariantList* selection = nullptr);

    // Handlers of "SelecteAllFiles", "AddTag" and "PCDataReload".
    void NotificationSelectAll();
    void AddTagFromMetaInfoVC();
    void reloadDataForSync();

    // Whether a content of the selection has its property list and its raw and dat files: stops
    // at the first that has them, and answers again from the last look while the selection's
    // revision is the same.
    bool selectionHasRawData(const QVariantList& selection);
    // How often the folders were looked at (tests).
    int rawDataLooks() const { return rawDataLooks_; }

private:
    bool accessRefused(const QVariantList& selection) const;
    // The view's selection and what it holds, read again only when its revision changed.
    const QVariantList& currentSelection();
    const SelectedFileTypeFlag& selectionFlag();
    bool selectionInAIRecognition();
    QVHContentCommandHost& host_;
    std::optional<quint64> selectionRevision_;
    QVariantList selection_;
    std::optional<SelectedFileTypeFlag> flag_;
    std::optional<bool> aiRunning_;
    std::optional<quint64> rawDataRevision_;
    bool rawDataAnswer_ = false;
    int rawDataLooks_ = 0;
};

} // namespace qv::dazu
