// The start checks of Update: the rules between the home application, its OCR package and the
// manager, the disk space, the confirmations, quitting the home application's programs, the update
// notices, the agreements and readme of new software, and the authorisation. They end by posting
// exactly one next step.

#include "RKXIdentifiers.h"
#include "RKXMainController.h"
#include "RKXUpdateListWndController.h"

#include "update/common/RKXCommon.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kBundle = QStringLiteral("RKXUpdater");

QString text(const char* key) {
    return RKXCommon::GetLocalString(kBundle, QString::fromLatin1(key));
}

// Returns the panel's answer, and the callers read 1 as the default button. A null filledMessage
// means the text is looked up from the message key; a text the caller has already filled in is
// shown as it is.
int ask(const char* message, const char* defaultButton, const char* otherButton,
        const QString& filledMessage = {}) {
    return RKXCommon::RKXRunAlertPanel(
        text("ALERT_TITLE"), text(defaultButton), otherButton ? text(otherButton) : QString(), QString(),
        filledMessage.isNull() ? text(message) : filledMessage, QString::fromLatin1(message));
}

// An invalid object is left out, so the receiver finds no "object" key at all. doUpdate() and
// dazuAppClose() read flags straight after some posts, so a receiver must have set them before
// this returns.
void post(const char* name, const QVariant& object = {}) {
    QVariantMap info;
    if (object.isValid()) info.insert(QStringLiteral("object"), object);
    qv::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, info);
}

const QString kOcr004 = kRKXSuitePrefixLower + QStringLiteral(".DazuOCRPackage004");
const QString kFineReaderSuffix = QStringLiteral("FineReader-for-Quvindra");

// The owner and the program (executable, or the first argument when the executable cannot be read)
// of every process.
struct ProcessEntry {
    uid_t uid = 0;
    QString program;
};

// Returns false when /proc is absent, so a caller can tell "no list" from "nothing runs". A
// process that ends between the listing and stat() is skipped.
bool listProcesses(std::vector<ProcessEntry>* out) {
    QDir proc(QStringLiteral("/proc"));
    if (!proc.exists()) return false;
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        entry.toInt(&numeric);
        if (!numeric) continue;
        struct stat st {};
        const QByteArray dir = "/proc/" + entry.toLatin1();
        if (::stat(dir.constData(), &st) != 0) continue;
        // The exe link of another user's process usually cannot be read, which leaves the target
        // empty. The arguments in cmdline are separated by NUL bytes, so the first piece is the
        // program as it was started. Kernel threads have neither and are left out below.
        QString program = QFileInfo(QString::fromLatin1(dir + "/exe")).symLinkTarget();
        if (program.isEmpty()) {
            QFile cmdline(QString::fromLatin1(dir + "/cmdline"));
            if (cmdline.open(QIODevice::ReadOnly))
                program = QString::fromLocal8Bit(cmdline.readAll().split('\0').value(0));
        }
        if (!program.isEmpty()) out->push_back({st.st_uid, program});
    }
    return true;
}

} // namespace

// In bytes: a fixed 50000000, then both sizes of each chosen item plus 120000. One item with
// numActualSize 10000000 and numInstallSize 30000000 needs 50000000 + 40000000 + 120000 =
// 90120000.
qint64 RKXUpdateListWndController::neededSpace() const {
    qint64 needed = 50000000;
    for (const auto& item : items_)
        if (item->isUpdate) needed += item->numActualSize + item->numInstallSize + 120000;
    return needed;
}

// The version and space checks and the confirmations come before any program is closed, so a
// refusal there leaves the home application running. The list is hidden just before the readme,
// the agreements or the download takes over; the other early returns do not hide it.
void RKXUpdateListWndController::doUpdate() {
    // 1. The survey.
    QString dazuTitle, ocrTitle;
    bool dazuChosen = false, ocrChosen = false;
    int updateCount = 0, nonDazuCount = 0;
    for (const auto& item : items_) {
        const bool dazu = item->bundleID == RKXHomeBundleID();
        // Noted before the isUpdate test, because step 2 needs this title exactly when the home
        // application is not chosen.
        if (dazu) dazuTitle = item->title;
        if (!item->isUpdate) continue;
        if (item->isFromUpdateXML) ++updateCount;
        if (dazu)
            dazuChosen = true;
        else
            ++nonDazuCount;
        if (item->bundleID == kOcr004) {
            ocrChosen = true;
            ocrTitle = item->title;
        }
    }
    // 2. The home application, its OCR package and the manager.
    bool closeHome = false;
    // A version that cannot be parsed counts as too old, like one below 2.10.0. With the home
    // application chosen as well, the installed version does not matter and the test is skipped.
    if (ocrChosen && !dazuChosen) {
        const QString version = RKXCommon::getVersionWithAppPath(homeApplicationFolder);
        if (!RKXCommon::checkVersionFormat(version) ||
            RKXCommon::compareVersion(version, QStringLiteral("2.10.0")) == -1) {
            QString message = text("MSG_DAZU_HOCR_004_UPDATE");
            // Each pass fills the first "%@" still left, so the OCR title takes the first place
            // and the home title the second. A translation with fewer places simply drops the
            // rest.
            for (const QString& value : {ocrTitle, dazuTitle}) {
                const qsizetype at = message.indexOf(QLatin1String("%@"));
                if (at >= 0) message.replace(at, 2, value);
            }
            ask("MSG_DAZU_HOCR_004_UPDATE", "ALERT_OK_BUTTON", nullptr, message);
            return;
        }
    }
    if (dazuChosen) {
        if (newManagerInstalled && newManagerInstalled()) {
            post("NOTIFICATION_SHOW_MANAGERUNINSTALLMSG_WND");
            return;
        }
        // Just remembered here; the programs are closed in step 6, after the questions that could
        // still end the update.
        closeHome = true;
    }
    // 3. The disk space.
    const qint64 free = freeBytes ? freeBytes() : QStorageInfo(homeApplicationFolder).bytesAvailable();
    // Exactly the needed amount is enough. Qt reports -1 for a volume it cannot determine, which
    // also ends here.
    if (free < neededSpace()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXUpdateListWndController::doUpdate: Local disk's size is not "
                                "enough for updater."));
        ask("MSG_ERR_NODISKSPACE", "ALERT_OK_BUTTON", nullptr);
        return;
    }
    // 4, 5. The confirmations.
    if (updateCount < common_.updateSoftCount &&
        ask("MSG_YESNO_CONFIRM_UPDATE_PART", "ALERT_YES_BUTTON", "ALERT_NO_BUTTON") == 1)
        return;
    // Here 1 goes on, while in the question above 1 goes back to the list. nonDazuCount holds
    // every chosen item but the home application, updates as well as new software.
    if (nonDazuCount > 0 && ask("MSG_YESNO_CONFIRM_INSTALL", "ALERT_OK_BUTTON", "ALERT_CANCEL_BUTTON") != 1)
        return;
    // 6. The home application's programs.
    if (closeHome) {
        // Starting at 1 gives the first failed attempt the plain message and the later ones the
        // restart message.
        _numDazuAPPCloseCount = 1;
        if (dazuAppClose() == 1) return;
    }
    // 7. The update notices.
    bool noticesShown = false;
    // Relies on the items from the update XML standing first: the first other item ends the
    // search. One chosen update with a notice is enough, since the whole list is posted once.
    for (const auto& item : items_) {
        if (!item->isFromUpdateXML) break;
        if (!item->isUpdate || item->notificationContentForShow.isEmpty()) continue;
        // Cleared before the post, so that a cancel from an earlier run does not end this one.
        _isNotificaionWndCanceled = false;
        post("NOTIFICATION_SHOW_UPDATENOTIFICATION_WND", QVariant::fromValue(items_));
        if (_isNotificaionWndCanceled) return;
        noticesShown = true;
        break;
    }
    // 8. The agreement and readme of new software: only the last chosen one carries the agreement.
    bool readmeSet = false, first = true, allFree = true;
    std::shared_ptr<RKXUpdateDetail> last;
    // Runs backwards over the new software at the end of the list, so the first chosen item met is
    // the last one in the list. The changes are made in the shared items and therefore travel with
    // the lists posted below.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        const auto& item = *it;
        if (item->isFromUpdateXML) break;
        if (!item->isUpdate) continue;
        if (item->bundleID.endsWith(kFineReaderSuffix) && !common_.readMe.isEmpty()) {
            item->readme = QString(common_.readMe).replace(QStringLiteral("http:"), QStringLiteral("https:"));
            readmeSet = true;
        }
        // With A and B chosen in that order, B is met first and keeps or receives the agreement,
        // then A's is cleared, so the user is not asked twice.
        if (first) {
            if (!common_.license.isEmpty()) item->license = common_.license;
            last = item;
            first = false;
        } else {
            item->license.clear();
        }
        const bool free = item->bundleID.endsWith(kFineReaderSuffix) ||
                          RKXMainController::getManualIndexInGroup(item->bundleID) > 0 ||
                          RKXMainController::isMajorOCRPackage(item->bundleID) || item->bundleID == kOcr004;
        allFree = allFree && free;
    }
    // One item outside the free kinds is enough to keep the agreement on the last item, even when
    // that last item is itself free.
    if (last && allFree) last->license.clear();
    // The readme goes before the agreements: step 9 is not reached in this run.
    if (readmeSet) {
        hide();
        post("NOTIFICATION_SHOW_README_WND", QVariant::fromValue(items_));
        return;
    }
    // 9. The agreements.
    for (const auto& item : items_) {
        // Updates are tested here too, since the loop above left their licenses untouched.
        if (item->isUpdate && (!item->license.isEmpty() || !item->apiResultKey.isEmpty())) {
            hide();
            post("showConsentWnd", QVariant::fromValue(items_));
            return;
        }
    }
    // 10. The notices' window is gone before the next prompt.
    if (noticesShown) {
        // Events are handled for at least 300 ms; a plain sleep would hold up the closing and
        // repainting this waits for.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // 11. The authorisation, then the download.
    if (!showAuthorization()) return;
    // Hidden after the authorisation, so a refusal leaves the list in view and nothing is posted.
    hide();
    post("saveHistory");
    const auto downloads = downloadInfoOf(items_);
    post("showDownloadWnd", QVariant::fromValue(downloads));
}

std::vector<std::shared_ptr<RKXDownloadInfo>>
RKXUpdateListWndController::downloadInfoOf(const RKXUpdateList& items) {
    std::vector<std::shared_ptr<RKXDownloadInfo>> downloads;
    RKXMainController builder;
    for (const auto& item : items) {
        if (!item->isUpdate) continue;
        builder.setOneMoreUpdateDetail(downloads, *item);
        // back() must be the entry the call above added for this item; on an empty list it would
        // be undefined.
        downloads.back()->moreThanOneArrary = item->moreThanOneArrary; // the versions of a group
    }
    return downloads;
}

bool RKXUpdateListWndController::showAuthorization() {
    return showAuthorizationFor(homeApplicationFolder, authorize);
}

bool RKXUpdateListWndController::showAuthorizationFor(const QString& homeApplicationFolder,
                                                      const std::function<bool()>& authorize) {
    QString folder = QFileInfo(homeApplicationFolder).absolutePath();
    // Climbs to the nearest existing ancestor and stops at the root, whose parent is itself. For
    // /opt/a/b with only /opt present it goes from /opt/a to /opt.
    while (!QFileInfo::exists(folder) && QFileInfo(folder).absolutePath() != folder)
        folder = QFileInfo(folder).absolutePath();
    // An empty application folder does not pass on write access and needs authorize; an unset
    // authorize counts as a refusal.
    if (!homeApplicationFolder.isEmpty() && QFileInfo(folder).isWritable()) return true;
    if (authorize && authorize()) return true;
    RKX_ULOG(RKX_LOG_ERROR,
             QStringLiteral(
                 "Error:RKXUpdateListWndController::showAuthorization:AuthorizationCopyRights failed."));
    return false;
}

// Returns 0 when the programs are gone and 1 when the user gives up. OK in the alert starts a
// fresh check, so the user can close programs by hand in between.
int RKXUpdateListWndController::dazuAppClose() {
    for (;;) {
        const int code = checkUserRuningAppByAppFolder(homeApplicationFolder);
        if (code == 0) return 0;
        if (code == 2) {
            // Set to true before the post; unless it is cleared while the post runs, the programs
            // count as closed without another look at the process list.
            _isTerminateDazuAppSuc = true;
            post("NOTIFICATION_SHOW_HOMEAPPCLOSEWAITING_WND", true);
            if (_isTerminateDazuAppSuc) return 0;
        } else {
            post("NOTIFICATION_SHOW_HOMEAPPCLOSEWAITING_WND", false);
        }
        const char* message =
            _numDazuAPPCloseCount < 2 ? "MSG_HOMECLOSE_FAILED" : "MSG_HOMECLOSE_FAILED_NEEDRESTARTPC";
        ++_numDazuAPPCloseCount;
        if (ask(message, "ALERT_OK_BUTTON", "ALERT_CANCEL_BUTTON") != 1) return 1;
    }
}

// Returns 0 when none of the programs runs, 1 when one belongs to another user, 2 when they run
// for this user alone, 3 when it cannot tell, and 4 when a protected program runs.
int RKXUpdateListWndController::checkUserRuningAppByAppFolder(const QString& folder) const {
    if (folder.isEmpty()) return 3;
    // Programs are compared as whole strings, so a trailing slash or ".." in the folder would
    // prevent a match.
    const QString home = QDir::cleanPath(homeApplicationFolder);
    const QStringList programs{
        home + QStringLiteral("/bin/QVDazuWizard"), home + QStringLiteral("/bin/QueltQvFirmwareUpdate"),
        home + QStringLiteral("/bin/QuvindraDazuMain"), home + QStringLiteral("/bin/QvhResident"),
        home + QStringLiteral("/bin/QuvindraWebSDKService")};
    std::vector<ProcessEntry> processes;
    if (!listProcesses(&processes)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral(
                     "Error:RKXUpdateListWndController::checkUserRuningAppByAppFolder:no process list."));
        return 3;
    }
    const QStringList protectedPrograms = getNotDoColseAppPath();
    // Tested in a loop of its own, so a protected program wins over codes 1 and 2, whoever owns
    // it.
    for (const auto& p : processes)
        if (protectedPrograms.contains(p.program)) return 4;
    int code = 0;
    for (const auto& p : processes) {
        if (!programs.contains(p.program)) continue;
        // Another user's program decides at once, even after 2 was set for one of this user's own.
        if (p.uid != ::getuid()) {
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error:RKXUpdateListWndController::checkUserRuningAppByAppFolder:"
                                    "the home application runs for another user."));
            return 1;
        }
        code = 2;
    }
    return code;
}

// No file, or one without the expected entries, gives an empty list, and then nothing is
// protected.
QStringList RKXUpdateListWndController::getNotDoColseAppPath() const {
    if (notDoCloseListPath.isEmpty() || !QFileInfo::exists(notDoCloseListPath)) return {};
    QStringList paths;
    for (const QVariant& entry :
         qv::plist::readPlist(notDoCloseListPath).toMap().value("NotDoCloseApps").toList()) {
        const QString path = entry.toMap().value("AppPath").toString();
        if (!path.isEmpty()) paths << path;
    }
    return paths;
}
