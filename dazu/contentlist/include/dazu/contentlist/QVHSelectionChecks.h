#pragma once

// The command checks of the content lists: what the selected contents are (SelectedFileTypeFlag),
// what the sidebar shows (FolderType), whether type change and rename may run, whether modal work
// blocks a command, the language codes, and whether selected contents are busy (held by a running
// scan-to flow or in AI OCR processing). They are static operations of QVHFileListCommonCtl
// (declared with the state layer's operations in dazu/state/MainWindowServices.h and defined here)
// and read everything they look at through one CommandContext, which tests replace.
//
// How commands use them:
// - enable a menu item: getSelectedFilesTypeFlag + checkFolderType, or the validateBefore* checks;
// - before a command that changes or hands out contents: refuseForBusyContents(records) shows the
//   right notice and answers true when the command must not run (held by scan-to, the hold could
//   not be checked, or AI OCR running);
// - the engine's scan-to question answers Granted/Refused/Unknown (CheckAnswer); Unknown (no reply
//   within the bound, another wait in progress, a bus error) counts as held: the command fails
//   closed and kCheckNotMadeMessage explains it.
// Main thread only.

#include "dazu/state/MainWindowServices.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <functional>

namespace qv::dazu {

// What the selected contents are; fields as the menus read them.
struct SelectedFileTypeFlag {
    bool bDocument = false;       // some content has document type 1
    bool bBusinessCard = false;   // ... type 3
    bool bReceipt = false;        // ... type 4
    bool bPhoto = false;          // ... type 2
    int iKindCount = 0;           // how many of the four kinds occur
    bool bAllFinished = true;     // every content with a known process status has finished
    bool bOtherFileType = false;  // some content with a known process status has file type 4
    bool bNoFilePath = false;     // some content that is not a JPEG collection has no file
    bool bFeedbacking = false;    // some content is being fed back
    bool bInvoiceReceipt = false; // with CondorEZR: some receipt is an invoice
    bool bPlainReceipt = false;   // with CondorEZR: some receipt is a plain receipt
    bool operator==(const SelectedFileTypeFlag&) const = default;
};

// The kind of the sidebar's selected item.
struct FolderType {
    bool bScanHistory = false;
    bool bRecentOpen = false;
    bool bSmartView = false;
    bool bFolder = false;
    bool bIndexView = false;
    bool bInTrash = false;
    bool bCheckSuccess = false; // the sidebar selection could be read
    bool operator==(const FolderType&) const = default;
};

// The answer of a question put to the engine.
enum class CheckAnswer : int {
    Granted, // allowed / not held
    Refused, // not allowed / held
    Unknown, // no answer: counts as Refused
};

// Texts the checks show.
namespace SelectionCheckText {
inline constexpr char kScanEditFailed[] = "IDS_Scan_Edit_Failed";
inline constexpr char kAIOcrBusy[] = "IDS_OMBRA_AIOCR_DoubleClick_Msg";
// The engine could not be asked whether the contents may be used.
inline constexpr char kCheckNotMadeMessage[] = "IDS_Err_CommandCheckNotMade";
inline constexpr char kAlertButtonOK[] = "IDS_Title_Alert_Button_OK";
} // namespace SelectionCheckText

// Everything the checks read. Each member has a default that reads the application (the standard
// user defaults, the open windows, the engine through the bounded wait); tests replace members.
struct CommandContext {
    // The stored "SidebarSelectedItem" (any value; invalid when absent).
    std::function<QVariant()> sidebarSelectedItem;
    // The data-sync view is showing.
    std::function<bool()> isDataSync;
    // A scanner of the CondorEZR variant has been added: receipts may be invoices.
    std::function<bool()> isCondorEZR;
    // A search is in progress (the list shows search results).
    std::function<bool()> isSearching;
    // The main window (null when there is none).
    std::function<QObject*()> mainWindow;
    // The window shows a sheet.
    std::function<bool(QObject* window)> windowShowsSheet;
    // An application-modal window is open.
    std::function<bool()> hasModalWindow;
    // The outside-editor manager has a task in progress.
    std::function<bool()> externalEditorBusy;
    // A scan is running.
    std::function<bool()> isScanning;
    // The engine's scan-to hold: the held ids (object ids or content ids). Runs only while a scan
    // runs; waits at most `waitBoundMs`.
    std::function<CheckAnswer(QStringList& held, bool objectIds, int boundMs)> askScanToHeld;
    // The longest wait for an engine question.
    int waitBoundMs = 60 * 1000;
    // The preferred languages as tags ("zh-Hant-TW", "pt-BR"), most preferred first.
    std::function<QStringList()> preferredLanguages;
    // The time now.
    std::function<QDateTime()> now;
    // Whether a file exists.
    std::function<bool(const QString& path)> fileExists;
    // The folder kind of a content's "contentFolder": 0 local, 1 network, -1 unknown.
    std::function<int(const QString& contentFolder)> folderKindOf;
    // The content's file (every page of a collection) exists and opens.
    std::function<bool(const QVariantMap& record)> contentFileExisted;
    // The standard user defaults.
    std::function<QVariant(const QString& key)> userDefault;
    std::function<void(const QString& key, const QVariant& value)> setUserDefault;
    // Shows the encrypted-PDF notice (message key, with a "do not show again" box) as a sheet on
    // the main window; `confirmed` runs when its button is pressed, with the box's state.
    std::function<void(const QString& messageKey, std::function<void(bool dontShowAgain)> confirmed)>
        showPswPdfNotice;
    // The shared store's "qCloudExternalServices" slice (invalid when absent).
    std::function<QVariant()> cloudExternalServices;
    // The locale the cloud account recorded ("en_GB"; empty without an account), and the system's
    // territory code.
    std::function<QString()> cloudAccountLocale;
    std::function<QString()> systemTerritory;
    // Shows a notice (a text key, localised by the shower) as a sheet on the main window.
    std::function<void(const QString& messageKey)> showNotice;
    // Shows the suite's shared alert as a sheet of the informational style on `window`: the message
    // (already localised) with buttons titled by their text keys, each running its action when
    // pressed (an empty action only closes the alert).
    std::function<void(QObject* window, const QString& message, const QStringList& buttonKeys,
                       const QList<std::function<void()>>& actions)>
        showAlert;
    // The engine's answer whether it may use a file or folder (`isNetwork`: of a network volume);
    // waits at most `boundMs`.
    std::function<CheckAnswer(const QString& path, bool isDir, bool isNetwork, int boundMs)> askFolderAccess;
    // The user's Documents, Desktop and Downloads folders, each as a list (most preferred first).
    std::function<std::array<QStringList, 3>()> standardFolders;
    // The path lies on a network volume.
    std::function<bool(const QString& path)> isOnNetworkVolume;
    // The volume root a path lies below (empty for none), and the mounted USB drives' roots.
    std::function<QString(const QString& path)> volumeRootOf;
    std::function<QStringList()> usbVolumeRoots;

    // The application's context.
    static CommandContext defaults();
};

// The context the checks read (the application's until replaced).
CommandContext& commandContext();
// Replaces the context; members left empty take the application's default.
void setCommandContext(CommandContext context);

// The preferred languages of an environment: LANGUAGE's list, else the first of LC_ALL,
// LC_MESSAGES and LANG; "ll_CC.charset@mod" read as "ll-CC", Chinese given its script ("zh-Hant-TW",
// "zh-Hans-CN"); "C" and "POSIX" left out.
QStringList preferredLanguagesFromEnvironment(const std::function<QString(const char*)>& env);

} // namespace qv::dazu
