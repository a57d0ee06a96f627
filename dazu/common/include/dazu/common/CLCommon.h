#pragma once

// Small shared readers and helpers of the home application: the object ids of a document-type change
// result, of change dictionaries and of selection files; the notices the application writes itself;
// the metadata date formats; two receipt checks; the scan daemon's and the setup wizard's status
// files; the read-only flag of documents opened from the cloud view; the one-time update page; and
// the profile-window state reported to the scan daemon. Nothing here shows anything; failures give
// the neutral answer (none, false, the empty list).

#include "QVReduxKit/Action.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>

namespace qv::dazu {

// ---- object ids ----

// A store object id as the store writes it ("x-qvstore://<store>/<Entity>/p<key>"); temporary ids
// and anything else are refused.
bool isValidStoreObjectId(const QString& text);
struct ResultObjectIds {
    QString oldObjectId;
    QStringList newObjectIds;
};
// The old and new object ids of one document-type change result; none without an old id.
std::optional<ResultObjectIds> resultObjectId(const QVariantMap& result);
// The object ids of the updated contents of the change dictionaries, in order, duplicates kept.
QStringList getFileObjectIds(const QVariantList& arrFilesInfo);
// "FILE_SELECTED_OBJECTIDS" of a selection file; empty unless it is a list of valid ids only.
QStringList getFileObjectIDFromPlist(const QString& path);

// ---- notices the application writes ----

// The application's folder: <data home>/Quelt/Quvindra Zove.
QString getQuvindraDazuFolderPath();
// Its "Notice" folder.
QString noticeFolderPath();
// Writes the dictionary as an XML property list, atomically; false when it cannot.
bool writeDataToPath(const QString& path, const QVariantMap& data);
void createDataConvertNotice();
// The path of the notice file written.
QString createAddUserFolderNotice();
// The notice action of the notice folder's files; none when it holds none.
redux::ActionPtr createNoticeAction();

// Waits on the GUI thread's timers (never blocking it) until the file is visible, checking every
// 0.2 s for up to 2 s (11 checks), then dispatches the notice action to the shared store.
class QVHNoticeWaiter {
public:
    struct Hooks {
        // Runs `next` after `ms` milliseconds (default: a single-shot timer on the GUI thread).
        std::function<void(int ms, std::function<void()> next)> schedule;
        // The notice action (default: createNoticeAction()).
        std::function<redux::ActionPtr()> noticeAction;
        // Dispatches it (default: to the shared store, when there is one).
        std::function<void(const redux::ActionPtr&)> dispatch;
        // Whether something exists at the path (default: the file system).
        std::function<bool(const QString&)> exists;
    };
    static Hooks& hooks();
    static void resetHooks();
};
void addNoticeToStore(const QString& filePath);
// Calls `done(seen)` once the path exists (true) or the limit has passed (false); an empty path is
// seen at once, a negative limit is not.
void canSeeDisappearanceFile(const QString& strFilePath, double timeRestricted,
                             std::function<void(bool)> done);

// ---- dates ----

QString CovnDateToString(const QDateTime& date);
QString CovnDateToStringWithTime(const QDateTime& date);
QString CovnDateToStringTimeNone(const QDateTime& date);
// "yyyyMMddHHmmss".
QString CovnDateToStringForFormatter(const QDateTime& date);
// "yyyy-MM-dd".
QString CovnDateToStringDashSeparator(const QDateTime& date);
// Seconds since 2001-01-01 00:00:00 UTC written in decimal, the whole text; none for any other text,
// for a value that is not finite and for one outside what a date holds.
std::optional<QDateTime> dateFromString(const QString& text);

// ---- receipts ----

// The text when it is one to three ASCII digits, else none.
std::optional<QString> isValidTerms(const std::optional<QString>& terms);
// isOSJPOrKorean() is in Routes/NumberHelpers.h.

// ---- status files and flags ----

QString getResidentStatusPlistPath();
QString getWizardStatusPlistPath();
// isScanningStatus(), the test of the daemon's "ScanStatus", is in dazu/state/MainWindowServices.h.
// "WizardLaunched" of the wizard's status file is the integer 1.
bool isWizardLaunched();

// What the helpers ask of the running application; each answer can be replaced (the application
// delegate and the cloud view set theirs, tests theirs).
struct HomeFlags {
    std::function<bool()> isCondorEZRAdd;                      // default: false
    std::function<bool()> isScanInvalid;                       // default: false
    std::function<std::optional<QVariantMap>()> cloudUserInfo; // default: none
    // The version of the update information the application ships ("UpdateVersion"); default none.
    std::function<std::optional<qint64>()> updateVersion;
    // Whether the cloud service answers; asked on a background queue (default: false).
    std::function<bool()> checkOnline;
    // Opens the update-history page (default: the desktop's browser).
    std::function<void(const QUrl&)> openPage;
};
HomeFlags& homeFlags();
void resetHomeFlags();
bool getIsCondorEXRAdd();
bool isScanInvalid();
bool isAvailableTargetArea();
// Posts "UpdateQcloudIcon" with {"isDisplayQcloudIcon": isDisplay}.
void updateQcloudIcon(bool isDisplay);

// ---- file flags of documents opened from the cloud view ----

// Clears the owner's write bit; false when nothing is there or it cannot be changed.
bool setFilePermissionReadOnly(const QString& filePath);
// Sets the owner's write bit; false when nothing is there or it cannot be changed.
bool setFilePermissionCanWrite(const QString& filePath);

// ---- update page and window state ----

// The update-history page (a setting of the home settings suite, "UpdateHistoryURL").
QUrl updateHistoryPageUrl();
// Opens the update page once per new "UpdateVersion", only while the cloud service answers.
void openUpdateBrowser();

// The profile entry controller's last reported window state; none while there is no controller.
// Read and written on the GUI thread only.
std::optional<qint64>& profileControllerWndState();
// Reports the state to the scan daemon unless the controller already reported it.
void sendWndState2Manager(qint64 wndState);

} // namespace qv::dazu
