#pragma once

// Handing selected contents to the suite's page editors and saving what they leave behind: page
// merge (two halves, or the pages of one document, joined into spreads in the page viewer), JPEG
// collection editing, background removal and book correction.
//
// The commands and their selection validators, and the three result savers, are static operations
// of QVHFileListCommonCtl (declared in dazu/state/MainWindowServices.h, defined here). A command
// gates the selection, makes the send-info (its private working folder is made with mkdtemp in the
// per-user work folder), asks the user where work data would be replaced, launches the editor
// through QVHExternalAppManager and keeps the main window disabled while it runs. When the editor
// quits and left a result, the command's saver has the registration engine store it, with a busy
// sheet on the main window, and offers Retry for disk and file-access failures. Every run that
// ends without a stored result, or with a declined Retry, removes the send-info's folder.
//
// What the commands ask of the rest of the application goes through PageEditorContext; the
// selection facts they share with the other commands come from the CommandContext of
// dazu/contentlist/QVHSelectionChecks.h. Main thread only.

#include "dazu/contentlist/QVHSelectionChecks.h"

#include "QVHExchangeData/QVHSendInfo.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qv::dazu {

// Texts the page-editor commands and savers show (string-table keys).
namespace PageEditorText {
inline constexpr char kConfirmWithWorkData[] = "IDS_MSG_ConfirmWithWorkData";
inline constexpr char kConfirmWithCutPaper[] = "IDS_MSG_ConfirmWithCutPaper";
inline constexpr char kConfirmReplaceMerged[] = "IDS_MSG_ConfirmReplaceMerged";
inline constexpr char kConfirmDeleteMerged[] = "IDS_MSG_ConfirmDeleteMerged";
inline constexpr char kButtonYes[] = "IDS_Title_Button_YES";
inline constexpr char kButtonNo[] = "IDS_Title_Button_NO";
inline constexpr char kButtonDelete[] = "IDS_Title_Button_Delete";
inline constexpr char kButtonOK[] = "IDS_Title_Button_OK";
inline constexpr char kButtonRetry[] = "IDS_QCloudBTN_Retry";
inline constexpr char kButtonCancel[] = "IDS_Title_Button_Cancel";
inline constexpr char kUpdating[] = "IDS_Updating";
} // namespace PageEditorText

// The selection gates' failure texts and the send-info failure texts (carried inside the exchange
// errors for the trace; never shown).
namespace PageEditorPayload {
inline constexpr char kGateA3Merge[] = "validateBeforeA3Merge";
inline constexpr char kGateEditJpegCollection[] = "validateBeforEditJpegCollection";
inline constexpr char kGateRemoveNewsBackground[] = "validateBeforRemoveNewsBackgroundColor";
inline constexpr char kGateCurveMend[] = "validateBeforeCurveMend";
inline constexpr char kSendInfoA3Merge[] = "Make Send Info For A3Merge";
inline constexpr char kSendInfoEditJpegCollection[] = "Make Send Info For EditJpegCollection";
inline constexpr char kSendInfoArchiveBrowser[] = "Make Send Info For ArchiveBrowser";
inline constexpr char kSendInfoCurveMend[] = "Make Send Info For CurveMend";
} // namespace PageEditorPayload

// The editors' program names inside the home application's program folder, used when the launch
// registry does not name the editor's bundle identifier.
namespace PageEditorProgram {
inline constexpr char kViewer[] = "Quvindra Viewer";
inline constexpr char kJpegCollectionEditor[] = "QVHJpegCollectionEditor";
inline constexpr char kArchiveBrowser[] = "ArchiveBrowser";
inline constexpr char kCurveMend[] = "QVImgConfirmForDazuMain";
} // namespace PageEditorProgram

// The bit of the scan window's cover state that is set while an editor runs.
inline constexpr qint64 kCoverViewStateExtApp = 0x8;

// Everything the page-editor commands and savers ask of the application. Each member has a default
// that reads the application; tests replace members.
struct PageEditorContext {
    // The editor program of a bundle identifier (`name`: its program name): the launch registry's
    // executable, else the program of that name beside this one. Empty when neither is known.
    std::function<QString(const QString& bundleId, const QString& name)> editorExecutable;
    // The list is still fetching search results.
    std::function<bool()> isFileSearching;
    // Disables (false) or enables (true) the main window for the editor run `token`; false when
    // there is no main window controller. By default a token-counted enable of the main window.
    std::function<bool(const QString& token, bool enable)> setMainWindowEnabled;
    // The main profile controller's scan window, when the program has one: its run flag and its
    // cover state. Without `hasMainProfileController` (the default) nothing is set.
    std::function<bool()> hasMainProfileController;
    std::function<void(bool running)> setIsRunExtApp;
    std::function<qint64()> coverViewState;
    std::function<void(qint64 state)> setCoverViewState;
    // Asks the window manager to bring the home application to the front, ahead of other programs.
    std::function<void()> activateApplication;

    static PageEditorContext defaults();
};

PageEditorContext& pageEditorContext();
// Replaces the context; members left empty take the application's default.
void setPageEditorContext(PageEditorContext context);

} // namespace qv::dazu
