#pragma once

// Sending the selected contents to an outside application: the application menu's applications and
// the print launcher. The home application checks that the contents' files are there (and, after the
// user's OK, sends the others when some are gone), then asks the registration engine to export them
// for the application ("ACTION_EXTER_EXPORT"); the engine prepares the files and starts it. For an
// application that is waited for (the print launcher always, others when their "Wait" setting is 1)
// the main window takes no input until the application's process ends, the engine reports an
// error, or the user presses Cancel.
//
// The wait for a process: the engine's "PROCESS_ID" is taken on trust only for a live process of
// the user's own uid, and a pidfd of it is taken at once, so a pid reused later cannot hold the
// window; a dead or foreign pid, a reply that cannot be read, and a success reply without a process
// end the wait at once.
//
// The operations are static operations of QVHFileListCommonCtl (dazu/state/MainWindowServices.h).
// Everything runs on the GUI thread; the engine's replies are handed there.

#include "dazu/contentlist/QVHMissingFileChecks.h"

#include "qv/profiles/Applications.h"

#include <QList>
#include <QMenu>
#include <QSharedPointer>

#include <functional>
#include <optional>
#include <sys/types.h>

Q_DECLARE_METATYPE(QSharedPointer<qv::profiles::QVDisplayAppObject>)

namespace qv::dazu {

using QVDisplayAppObject = profiles::QVDisplayAppObject;
using QVDisplayAppObjectPtr = QSharedPointer<profiles::QVDisplayAppObject>;

// Keys of the export request's reply and of the application settings.
namespace ExtAppKey {
inline constexpr char ERROR_CODE[] = "ERROR_CODE";
inline constexpr char FILES[] = "FILES";
inline constexpr char PROCESS_ID[] = "PROCESS_ID";
inline constexpr char Application[] = "Application";
inline constexpr char Wait[] = "Wait";
inline constexpr char Common[] = "Common";
inline constexpr char ApplicationList[] = "Application List";
inline constexpr char ExtensionAppList[] = "Extension App List";
} // namespace ExtAppKey

namespace ExtAppText {
inline constexpr char kButtonOK[] = "IDS_Title_Button_OK";
} // namespace ExtAppText

// Export options of the request: 2 for the extension applications of other makers, else 1.
inline constexpr int kExportOptionThirdParty = 2;
inline constexpr int kExportOptionDefault = 1;
inline constexpr qint64 kApplicationType3rdExtention = 3;
inline constexpr qint64 kFileTypeOther = 4;
// The main window's disable reason while the home application waits for an application.
inline constexpr char kExtAppWaitToken[] = "extAppExport";
// The print launcher's bundle identifier after the suite prefix.
inline constexpr char kPrintLauncherBundleSuffix[] = ".Quvindra.VEZUvo";

// The print launcher's bundle identifier; where it is installed is a launch-registry look-up.
QString printLauncherBundleId();
// The print launcher's record: its installed path (empty when it is not installed), format 0
// (all), type 0.
QVDisplayAppObject printLauncherApp();

// What the flow reaches of the rest of the application; each member has a working default (the
// main window's disable set has none: the application connects it).
struct ExtAppServices {
    // The selected content records.
    std::function<QVariantList()> selectedFiles;
    // The installed executable of a bundle identifier (a launch-registry look-up); none when
    // it is not installed.
    std::function<std::optional<QString>(const QString& bundleId)> installedPath;
    // The main window's disable reasons.
    std::function<void(const QString& token)> beginDisable;
    std::function<void(const QString& token)> endDisable;
    // The profile window's "an outside application runs" state and the scan window's cover.
    std::function<void(bool running)> setRunExtApp;
    // The modal wait window (the shared progress window for the opening application); Cancel in it
    // runs `cancel`.
    std::function<void(std::function<void()> cancel)> showWait;
    std::function<void()> endWait;
    // A live process of this user.
    std::function<bool(pid_t pid)> isOwnLiveProcess;
    // The application menu to fill (null when the main menu has none).
    std::function<QMenu*()> extAppMenu;
};
ExtAppServices& extAppServices();
// Replaces the services; members left empty take the default.
void setExtAppServices(ExtAppServices services);

// The wait in progress, and the process it waits for.
bool isWaitingForExtApp();
// Cancel of the wait window: leaves the wait.
void cancelExtAppWait();

// The applications the menu offers: the user's own ("Application List" of the home settings' "Common")
// and the extension applications of the ExtAppList slice (none without the slice or its list).
QList<QVDisplayAppObjectPtr> getApplicationFileList();
// The application list holds exactly the outside OCR product's four applications.
bool isOutsideOcrValid(const QList<QVDisplayAppObjectPtr>& apps);
// The application takes every selected content: the suite's send-to, drag-to and storage entries
// and type-3 extensions never; the PDF conversions only for PDF documents (the outside product's
// while it is valid, the suite's otherwise); nothing takes a content of file type 4; then by its
// format (0 all, 1 PDF, 2 anything but a PDF, other: business cards only). A content without a
// file type passes the format checks.
bool isAppSupportingAll(const QVDisplayAppObject& app, const QVariantList& arrSelectedFiles,
                        bool outsideOcrValid);
// The applications of the list that take every selected content, in list order (none for none).
QList<QVDisplayAppObjectPtr> applicationsSupportingAll(const QVariantList& arrSelectedFiles);
// Fills the menu with one item per application that supports every selected content: its name,
// its icon at 16 by 16 when the file is a valid image, its description as tool tip and the record
// as the item's data (a QVDisplayAppObjectPtr). The number of items.
int setExtAppMenu(QMenu* appMenu, const QVariantList& arrSelectedFiles);

// The steps of the flow, exposed for the menu and for tests.
void appExportFile(const QVDisplayAppObject& extAppDisplay, const QVariantList& arrExportFiles);
void appExportFileIsNeedToWait(const QVDisplayAppObject& extAppDisplay, const QVariantList& arrExportFiles,
                               bool isNeedToWait);
void fileNotExist_showErrorMessageForExtApp(const FileNotExistType& fileNotExistType,
                                            const QVDisplayAppObject& extAppDisplay,
                                            const QVariantList& arrExportFiles);

} // namespace qv::dazu
