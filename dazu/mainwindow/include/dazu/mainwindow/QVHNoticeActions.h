#pragma once

// What a notice's buttons do: each kind's first button (and the second button of the improvement
// programme and OCR error notices) calls a service of the application, then removes the notice or
// marks it read through the "Notices" slice. Everything the actions reach outside the slice is one
// replaceable set of services.

#include "dazu/mainwindow/QVHNoticeFile.h"

#include "QVReduxKit/Action.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <sys/types.h>

class QWidget;

namespace qv::dazu {

// Notifications the actions post on the default centre.
namespace NoticeNote {
inline constexpr char CloseNoticeView[] = "CloseNoticeView";
inline constexpr char ShouldSelectRecentScan[] = "ShouldSelectRecentScanNotification";
inline constexpr char OcrFailed[] = "OcrFailedNotification";
inline constexpr char ContentIds[] = "contentIds";
inline constexpr char ShouldCheckFiles[] = "shouldCheckFiles";
} // namespace NoticeNote

// The view-mode defaults the actions switch off.
namespace NoticeDefault {
inline constexpr char IsQcloud[] = "isQcloud";
inline constexpr char IsDataSync[] = "isDataSync";
} // namespace NoticeDefault

// The Wi-Fi setup tool's index for runningAppPid.
inline constexpr int kWifiToolAppIndex = 3;
// The firmware update tool's hand-over file below the application-support folder.
inline constexpr char kFirmwareHandOverSubPath[] =
    "/Quelt/Quvindra/Quvindra Zove/Wizard/QueltQvFirmwareUpdate.plist";

// The main menu's folder update without a menu: the progress window and the bus client ("" for
// every folder).
void updateFolders(const QString& folderId);

struct NoticeServices {
    // The process id of a helper program by its index, or -1 (default: QVHCommon::runningAppPid).
    std::function<pid_t(int index)> runningAppPid;
    // Starts the firmware update tool with the arguments (default: through the launch registry).
    std::function<bool(const QStringList& arguments)> launchFirmwareTool;
    // Starts the data converter (default: MainMenuController::launchConvertAPP).
    std::function<bool(const QString& argument, const QString& argument2)> launchConverter;
    // Updates the folders ("" for all) while the progress window shows (default: the main menu's
    // folder update over the home bus client).
    std::function<void(const QString& folderId)> updateFolder;
    // Dispatches to the profile store; false when there is none (default: the shared profile store).
    std::function<bool(const redux::ActionPtr& action)> dispatchProfile;
    // A scan runs (default: the scan daemon's status file).
    std::function<bool()> isScanning;
    // The older manager product is installed beside this one (default: false).
    std::function<bool()> newManagerInstalled;
    // Posts on the default notification centre.
    std::function<void(const QString& name, const QVariantMap& userInfo)> post;
    // Boolean user defaults of the standard domain; each write is synchronised.
    std::function<bool(const QString& key)> boolDefault;
    std::function<void(const QString& key, bool value)> setBoolDefault;
    // Runs `work` on the main queue after `ms` milliseconds (default: a single-shot timer).
    std::function<void(int ms, std::function<void()> work)> after;
    // The error sheet of code 87 on the main window (default: the error presenter, over the shared
    // progress window's window; nothing without that window).
    std::function<void()> showFirmwareHandOverError;
    // Shows a log as plain text (default: a read-only text window).
    std::function<void(const QString& path, const QString& text)> showLogText;
    // The application-support folder; empty when there is none (default: the data home).
    std::function<QString()> applicationSupportPath;
};
NoticeServices& noticeServices();
void resetNoticeServices();

// The buttons of a notice row. `popoverView` is a view of the popover (its window closes where an
// action asks for that); it may be null.
void noticeFirstButtonAction(const QVHNoticeFilePtr& notice, QWidget* popoverView = nullptr);
void noticeSecondButtonAction(const QVHNoticeFilePtr& notice, QWidget* popoverView = nullptr);

} // namespace qv::dazu
