/*
 * Sends the selected contents to another program through the communication client, and works out
 * which programs may be offered for a selection. An export starts in appExport, which drops
 * contents whose files are gone, tells the user about them and ends in sendExport; the reply is
 * then handled on the GUI thread. The exports share one wait state, which holds the progress
 * window up until the watched process terminates, the request fails or the user cancels. Outside
 * effects such as the window and the install lookup go through the replaceable callbacks of
 * extAppServices(). The remaining functions match configured programs to content types and keep
 * the history of opened files.
 */
#include "dazu/contentlist/QVHSendToApps.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"

#include "ContentValues.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/Models.h"
#include "dazu/state/SmallSlices.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/profiles/ProfileMethods.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

#include <climits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
using values::pagesOf;
using values::recordOf;
using values::stringOf;
// The history is stored oldest first, so reaching this limit costs the entries at the front.
constexpr int kMaxHistory = 30;

// The wait of the flow: one at a time; each has its own number, so a late answer to an earlier
// request cannot end a later wait.
struct WaitState {
    // True from the moment the progress window is asked for until
    // accordingToExtAppWaitState(false) has begun to take it down; the number below tells which
    // request the window now belongs to.
    bool waiting = false;
    quint64 generation = 0;
    std::unique_ptr<launch::TerminationWatcher> watcher;
};
// One instance for the whole process, made on first use. It has no lock, which is why the client's
// replies are posted to the GUI thread before they touch it.
WaitState& waitState() {
    static WaitState s;
    return s;
}

// Runs `task` on the GUI thread.
void onGui(std::function<void()> task) {
    qv::mainQueueAsync(std::move(task));
}

// Looks for the process's directory under /proc: it exists only while the process does, and its
// owner must be the user running this program. A pid of zero or below is refused before stat() is
// reached.
bool defaultIsOwnLiveProcess(pid_t pid) {
    struct stat st {};
    const QByteArray proc = QByteArrayLiteral("/proc/") + QByteArray::number(pid);
    return pid > 0 && ::stat(proc.constData(), &st) == 0 && st.st_uid == ::getuid();
}

// The callbacks used where nothing else was set. Disabling, enabling and the run flag do nothing
// here and the menu is null, so validateBeforeExtApp() stays false until a caller supplies a menu
// of its own.
ExtAppServices defaultExtAppServices() {
    ExtAppServices s;
    s.selectedFiles = [] { return currentlySelectedFiles(); };
    s.installedPath = [](const QString& bundleId) -> std::optional<QString> {
        const auto program = launch::Registry::shared().program(bundleId);
        // An entry in the registry is not enough: the program must still be there and be
        // executable for this user, or it counts as not installed.
        if (!program || program->executable.isEmpty() || !QFileInfo(program->executable).isExecutable())
            return std::nullopt;
        return program->executable;
    };
    s.beginDisable = [](const QString&) {};
    s.endDisable = [](const QString&) {};
    s.setRunExtApp = [](bool) {};
    s.showWait = [](std::function<void()> cancel) {
        QVProgressWndCtl* sheet = QVProgressWndCtl::shareWndCtl();
        // The cancel callback is in place before the window runs, so that a cancel has something
        // to call as soon as the window is up.
        sheet->extAppCancel = std::move(cancel);
        sheet->runProgressWindow(qint64(QVHProgressWndType::extensionAppOpening), 0);
    };
    s.endWait = [] {
        QVProgressWndCtl* sheet = QVProgressWndCtl::shareWndCtl();
        // Cleared before the window is ended, so the ending window no longer holds a callback into
        // a wait that is over.
        sheet->extAppCancel = nullptr;
        sheet->endProgressWindow();
    };
    s.isOwnLiveProcess = defaultIsOwnLiveProcess;
    s.extAppMenu = [] { return static_cast<QMenu*>(nullptr); };
    return s;
}

// Replaces only the callbacks left empty, so a caller of setExtAppServices() may set just the ones
// it cares about and the code here can call them without testing for null.
void fillDefaults(ExtAppServices& s) {
    const ExtAppServices d = defaultExtAppServices();
    if (!s.selectedFiles) s.selectedFiles = d.selectedFiles;
    if (!s.installedPath) s.installedPath = d.installedPath;
    if (!s.beginDisable) s.beginDisable = d.beginDisable;
    if (!s.endDisable) s.endDisable = d.endDisable;
    if (!s.setRunExtApp) s.setRunExtApp = d.setRunExtApp;
    if (!s.showWait) s.showWait = d.showWait;
    if (!s.endWait) s.endWait = d.endWait;
    if (!s.isOwnLiveProcess) s.isOwnLiveProcess = d.isOwnLiveProcess;
    if (!s.extAppMenu) s.extAppMenu = d.extAppMenu;
}

// Leaves the wait when it is still the one numbered `generation`.
void leaveWait(quint64 generation) {
    if (waitState().waiting && waitState().generation == generation)
        QVHFileListCommonCtl::accordingToExtAppWaitState(false);
}

// Waits for the process the engine started: only a live process of this user, watched through a
// pidfd taken before the check, so that the pid cannot be reused unseen.
void waitForProcess(const QVariant& value, quint64 generation) {
    const auto pid = asInteger(value);
    // The upper bound guards the cast to pid_t below. Without it 4294967297 would be narrowed to 1
    // and another process would be watched.
    if (!pid || *pid <= 0 || *pid > INT_MAX) {
        QVLOG_ERROR("The export reply names no process; the wait ends");
        return leaveWait(generation);
    }
    auto watcher = std::make_unique<launch::TerminationWatcher>(pid_t(*pid));
    if (!extAppServices().isOwnLiveProcess(pid_t(*pid))) {
        QVLOG_ERROR("The export reply names process %lld, which is not a live process of this user",
                    static_cast<long long>(*pid));
        return leaveWait(generation);
    }
    // Published only after the process has passed the check; accordingToExtAppWaitState(false)
    // takes it back when the wait ends.
    setExtAppProcessIdentifier(*pid);
    QObject::connect(watcher.get(), &launch::TerminationWatcher::terminated, qApp,
                     [generation](pid_t) { leaveWait(generation); });
    // The wait state owns the watcher from here on. Without this move it would be destroyed on
    // return and the end of the process would go unnoticed.
    waitState().watcher = std::move(watcher);
}

// The export reply, on the GUI thread. `waited`: the request entered the wait numbered
// `generation`; `mergeFiles`: the reply's changed contents go into the Files slice.
void handleExportReply(const QVariantMap& reply, bool waited, bool mergeFiles, quint64 generation) {
    const auto code = asInteger(reply.value(QLatin1String(ExtAppKey::ERROR_CODE)));
    if (!code) {
        // A reply that cannot be read holds nothing to wait for.
        if (waited) leaveWait(generation);
        return;
    }
    // Done before the error code is looked at, so contents the engine changed reach the slice even
    // when the export as a whole reports an error.
    if (mergeFiles) {
        const auto files = asListOfMaps(reply.value(QLatin1String(ExtAppKey::FILES)));
        if (files && !files->isEmpty()) dispatchToShared(QVFileActionCreator::extAppUpdate(*files));
    }
    if (*code != 0) {
        // The wait ends before the error is dispatched, so the progress window is no longer up
        // when the error is shown. Codes outside the known range end the wait without a message.
        if (waited) leaveWait(generation);
        if (isQVHErrorCode(*code)) dispatchTaskErrorAction(int(*code), QString());
        return;
    }
    if (waited) waitForProcess(reply.value(QLatin1String(ExtAppKey::PROCESS_ID)), generation);
}

// The one place where a request leaves for the engine. An empty list returns before anything is
// touched, so it neither opens a wait nor clears the process number of an earlier export.
void sendExport(const QVDisplayAppObject& app, const QVariantList& files, bool wait, bool mergeFiles) {
    if (files.isEmpty()) return;
    setExtAppProcessIdentifier(std::nullopt);
    if (wait) QVHFileListCommonCtl::accordingToExtAppWaitState(true);
    // Read after the wait was entered, because entering it raises the number; read earlier, it
    // would belong to the previous request and leaveWait() would ignore this request's own answer.
    const quint64 generation = waitState().generation;
    QStringList ids;
    for (const QVariant& f : files)
        if (const auto id = stringOf(recordOf(f), Key::objectIdKey)) ids << *id;
    // Third-party extensions get their own export option; the other application types, the print
    // launcher with its type 0 among them, use the default one.
    const int option =
        app.ApplicationType == kApplicationType3rdExtention ? kExportOptionThirdParty : kExportOptionDefault;
    // Both callbacks capture by value, as they run after this function has returned, and both hop
    // to the GUI thread before they touch the wait state or the store.
    qvCommunicateClient().exportFiles(
        ids, app.ApplicationLocation, option, int(app.SupportFormat),
        [wait, mergeFiles, generation](const QVariantMap& reply) {
            onGui([reply, wait, mergeFiles, generation] {
                handleExportReply(reply, wait, mergeFiles, generation);
            });
        },
        [wait, generation](const QVXPCError& error) {
            if (error.code == 0) return;
            onGui([error, wait, generation] {
                if (wait) leaveWait(generation);
                dispatchCommunicateError(error, contentMainWindow());
            });
        });
}

// A content's files are all there: every page of a JPEG collection with a page list (by its full
// path, else its bookmark), else its own file.
bool isPresent(const QVariantMap& record) {
    // The existence test comes from the command context, so the same check serves collections and
    // single files. The first page without a path or a file settles the answer for a whole
    // collection.
    const auto& exists = commandContext().fileExists;
    if (const auto pages = pagesOf(record)) {
        for (const QVariant& p : *pages) {
            const QVariantMap page = recordOf(p);
            std::optional<QString> path = stringOf(page, Key::fullPathKey);
            if (!path)
                if (const auto bookmark = stringOf(page, Key::bookmarkPathKey))
                    path = QVHContentRecords::bookmarkResolver()(*bookmark);
            if (!path || !exists(*path)) return false;
        }
        return true;
    }
    const auto path = QVHContentRecords::getFilePath(record);
    return path && exists(*path);
}

bool isPrintLauncher(const QVDisplayAppObject& app) {
    return app.ApplicationBundle == printLauncherBundleId();
}

// The export of a list, after the checks: the print launcher always waited for.
void exportChecked(const QVDisplayAppObject& app, const QVariantList& files) {
    // The two paths differ in more than the wait: the print launcher's reply leaves the Files
    // slice alone, while for other programs the settings decide about the wait and the reply's
    // changed contents are merged.
    if (isPrintLauncher(app))
        appExportFileIsNeedToWait(app, files, true);
    else
        appExportFile(app, files);
}

// Turns a value into a list of maps; a value that is not a list of maps gives an empty list, so
// the callers can loop without a check.
QList<QVariantMap> dictionaryList(const QVariant& v) {
    QList<QVariantMap> out;
    if (const auto list = asListOfMaps(v))
        for (const QVariant& m : *list)
            out << m.toMap();
    return out;
}

} // namespace

QString printLauncherBundleId() {
    return QLatin1String(qv::kPrintLauncherBundleId);
}

// Builds the launcher's entry by hand instead of taking it from the configured list. When it is
// not installed the location is empty, which is why validateBeforePrintFiles() looks for the
// program first.
QVDisplayAppObject printLauncherApp() {
    QVDisplayAppObject app;
    app.ApplicationBundle = printLauncherBundleId();
    app.ApplicationLocation = extAppServices().installedPath(app.ApplicationBundle).value_or(QString());
    app.SupportFormat = 0;
    app.ApplicationType = 0;
    return app;
}

// Gives out the live instance, so a set made by setExtAppServices() is seen by the next call made
// through it.
ExtAppServices& extAppServices() {
    static ExtAppServices s = defaultExtAppServices();
    return s;
}

void setExtAppServices(ExtAppServices services) {
    fillDefaults(services);
    extAppServices() = std::move(services);
}

bool isWaitingForExtApp() {
    return waitState().waiting;
}

// What the progress window's cancel calls. It ends whichever wait is current, whatever its number,
// and does nothing when no wait is on, so a second cancel is harmless.
void cancelExtAppWait() {
    if (waitState().waiting) QVHFileListCommonCtl::accordingToExtAppWaitState(false);
}

// Enters or leaves the wait. The two halves mirror each other: window, disable token and run flag
// are set on entry and taken back on leaving, each once per wait however many requests shared it.
void QVHFileListCommonCtl::accordingToExtAppWaitState(bool isWait) {
    WaitState& s = waitState();
    const ExtAppServices& services = extAppServices();
    if (isWait) {
        // Raised even when a wait is already on. The newer request then takes over the open
        // window: no second one is shown, and answers to the older request no longer match.
        ++s.generation;
        if (s.waiting) return;
        s.waiting = true;
        services.showWait([] { cancelExtAppWait(); });
        services.beginDisable(QLatin1String(kExtAppWaitToken));
        services.setRunExtApp(true);
        return;
    }
    // Process number and watcher are dropped even when no wait is on, since an export that does
    // not wait may follow one that did.
    setExtAppProcessIdentifier(std::nullopt);
    s.watcher.reset();
    if (!s.waiting) return;
    // Lowered before the callbacks run: should ending the window call cancelExtAppWait(), it finds
    // no wait and returns instead of coming back in here.
    s.waiting = false;
    services.endWait();
    services.endDisable(QLatin1String(kExtAppWaitToken));
    services.setRunExtApp(false);
}

// Reads the path bundle, Application, Wait in the extension settings. A missing or unreadable step
// on the way means no waiting.
bool QVHFileListCommonCtl::isNeedToWait(const QString& strApplicationBundle) {
    const auto list = getExtAppList();
    const QVariantMap settings = list ? list->setting : QVariantMap();
    const auto entry = asStringMap(settings.value(strApplicationBundle));
    if (!entry) return false;
    const auto application = asStringMap(entry->value(QLatin1String(ExtAppKey::Application)));
    if (!application) return false;
    const QVariant wait = application->value(QLatin1String(ExtAppKey::Wait));
    // Only the number 1 asks for the wait; a boolean true is turned down by its type before its
    // value is looked at.
    return wait.typeId() != QMetaType::Bool && asInteger(wait) == 1;
}

// The usual export: the program's own settings decide about the wait, and the changed contents
// named in the reply are merged into the Files slice.
void appExportFile(const QVDisplayAppObject& extAppDisplay, const QVariantList& arrExportFiles) {
    sendExport(extAppDisplay, arrExportFiles,
               QVHFileListCommonCtl::isNeedToWait(extAppDisplay.ApplicationBundle), true);
}

// For callers that know whether to wait, as the print launcher does. The settings are not
// consulted and the reply's contents are not merged.
void appExportFileIsNeedToWait(const QVDisplayAppObject& extAppDisplay, const QVariantList& arrExportFiles,
                               bool isNeedToWait) {
    sendExport(extAppDisplay, arrExportFiles, isNeedToWait, false);
}

// Puts up an error whose OK button carries on with the files that are left. Nothing is exported
// before that, and without a shared store there is neither a message nor an export.
void fileNotExist_showErrorMessageForExtApp(const FileNotExistType& fileNotExistType,
                                            const QVDisplayAppObject& extAppDisplay,
                                            const QVariantList& arrExportFiles) {
    auto store = redux::QVStore::shared();
    if (!store) return;
    const QVDisplayAppObject app = extAppDisplay;
    // Holds its own copies of the program and the list, because it runs when the user answers,
    // long after the caller's references are gone.
    const RecoveryAttempter proceed = [app, arrExportFiles](const std::optional<QString>&) {
        exportChecked(app, arrExportFiles);
    };
    const auto& text = routesLocalizer();
    QVHErrorInfo info;
    info.parwindow = contentMainWindow();
    info.error = QVHError(getuserInfobystring(text(fileNotExistMessageKey(fileNotExistType)),
                                              {text(QLatin1String(ExtAppText::kButtonOK))}, {proceed}));
    info.alertStyle = QVHErrorInfo::AlertStyle::critical;
    dispatchToShared(QVHErrorActionCreator::setError(info));
}

void QVHFileListCommonCtl::appExport(const QVDisplayAppObject& extAppDisplay) {
    const QVariantList selected = extAppServices().selectedFiles();
    // A second list to remove from, so the loop below can walk the selection without its positions
    // shifting.
    QVariantList exportList = selected;
    FileNotExistType missing;
    for (const QVariant& item : selected) {
        const QVariantMap record = recordOf(item);
        if (isPresent(record)) continue;
        const FileNotExistType kind = FileNotExistType::ofFolderKind(getNoExistFolderType(record));
        // The flags add up over the selection, so one message covers, say, two contents missing
        // from a local folder and one from a network folder.
        missing.bLocalFolder |= kind.bLocalFolder;
        missing.bNetworkFolder |= kind.bNetworkFolder;
        missing.bOtherFolder |= kind.bOtherFolder;
        // Matched by id, one entry for each missing record: the inner loop stops after a removal,
        // since the positions behind it have moved. A content selected twice is met twice and so
        // removed twice.
        if (const auto id = stringOf(record, Key::objectIdKey))
            for (qsizetype i = 0; i < exportList.size(); ++i)
                if (stringOf(recordOf(exportList[i]), Key::objectIdKey) == id) {
                    exportList.removeAt(i);
                    break;
                }
    }
    // The message gets the shortened list. If everything was missing that list is empty, and
    // pressing OK ends in sendExport(), which returns at once.
    if (missing.bLocalFolder || missing.bNetworkFolder || missing.bOtherFolder)
        return fileNotExist_showErrorMessageForExtApp(missing, extAppDisplay, exportList);
    exportChecked(extAppDisplay, exportList);
}

void QVHFileListCommonCtl::printSendLauncher() {
    appExport(printLauncherApp());
}

// Joins two sources into display entries: the user's own programs from the preferences and the
// extensions from the store. Either may be missing, in which case the other is still listed.
QList<QVDisplayAppObjectPtr> getApplicationFileList() {
    QList<profiles::QVCustomApplication> custom;
    if (const auto settings = getPreferencesForQuvindraDazuSetting())
        if (const auto common = asStringMap(settings->value(QLatin1String(ExtAppKey::Common))))
            for (const QVariantMap& d :
                 dictionaryList(common->value(QLatin1String(ExtAppKey::ApplicationList))))
                custom << profiles::QVCustomApplication().load(d);
    QList<profiles::QVExtApplication> extensions;
    QVariantMap settings;
    if (const auto slice = getExtAppList()) {
        const QVariant list = slice->common.value(QLatin1String(ExtAppKey::ExtensionAppList));
        // The settings are taken along only with a readable extension list; otherwise both stay
        // empty and the result rests on the user's own programs.
        if (asListOfMaps(list)) {
            for (const QVariantMap& d : dictionaryList(list))
                extensions << profiles::QVExtApplication().load(d);
            settings = slice->setting;
        }
    }
    return profiles::NSProfileMethods::shared().AppListAll2DisplayAppObject(extensions, custom, settings,
                                                                            false, {}, {});
}

namespace {

// The outside OCR product made for the suite: its main application and its three conversions.
constexpr char kOutsideOcr[] = "com.abbyy.FineReader for Quvindra";
constexpr const char* kConversionTails[] = {".WordBridge", ".ExcelBridge", ".PowerPointBridge"};

QString suiteId(const char* prefix, const char* tail) {
    return QLatin1String(prefix) + QLatin1String(tail);
}

// The suite's send-to, drag-to and cloud-storage entries: never offered to open a content with.
bool isNeverListed(const QString& bundle) {
    static const QStringList ids = [] {
        QStringList out{QLatin1String(kOutsideOcr), QStringLiteral("iCloud Drive")};
        for (const char* tail :
             {".ScanToQVDazu", ".QBOBridge", ".HandOffTeams", ".HandOffSlack", ".HandOffApp",
              ".HandOffOneNote", ".HandOffSharePointOnline", ".HandOffNotion"})
            out << suiteId(qv::kSuitePrefix, tail);
        for (const char* tail : {".PrintSendApp", ".MailSendApp", ".DirSaveLauncher", ".SalesforceBridge"})
            out << suiteId(qv::kSecondPrefix, tail);
        return out;
    }();
    return ids.contains(bundle);
}

bool isOutsideConversion(const QString& bundle) {
    for (const char* tail : kConversionTails)
        if (bundle == suiteId(kOutsideOcr, tail)) return true;
    return false;
}

bool isSuiteConversion(const QString& bundle) {
    for (const char* tail : kConversionTails)
        if (bundle == suiteId(qv::kSuitePrefix, tail)) return true;
    return false;
}

} // namespace

// Holds only for a list of exactly four entries, one for each wanted id in any order. Each match
// is struck off, so a repeated id finds nothing the second time and fails the check.
bool isOutsideOcrValid(const QList<QVDisplayAppObjectPtr>& apps) {
    if (apps.size() != 4) return false;
    QStringList wanted{QLatin1String(kOutsideOcr)};
    for (const char* tail : kConversionTails)
        wanted << suiteId(kOutsideOcr, tail);
    for (const QVDisplayAppObjectPtr& app : apps)
        if (!app || !wanted.removeOne(app->ApplicationBundle)) return false;
    return wanted.isEmpty();
}

// One content that does not fit refuses the program for the whole selection. An empty selection is
// accepted here, so callers must deal with it first, as applicationsSupportingAll() does.
bool isAppSupportingAll(const QVDisplayAppObject& app, const QVariantList& arrSelectedFiles,
                        bool outsideOcrValid) {
    const QString& bundle = app.ApplicationBundle;
    // Entries that are never offered are refused first, so that contents without a file type do
    // not let them through.
    if (!arrSelectedFiles.isEmpty() && (isNeverListed(bundle) || app.ApplicationType == 3)) return false;
    for (const QVariant& item : arrSelectedFiles) {
        const QVariantMap record = recordOf(item);
        const std::optional<qint64> fileType = asInteger(record.value(QLatin1String(Key::fileTypeKey)));
        // A content without a file type puts no limit on the program; the others in the selection
        // still decide.
        if (!fileType) continue;
        const std::optional<qint64> docType = asInteger(record.value(QLatin1String(Key::docTypeKey)));
        const bool pdfDocument = *fileType == 1 && docType == 1;
        // Both families of conversions need file type 1 with document type 1, and outsideOcrValid
        // picks between them, so they are never offered together. Programs outside both families
        // refuse file type 4 whatever format they support.
        if (isOutsideConversion(bundle)) {
            if (!pdfDocument || !outsideOcrValid) return false;
        } else if (isSuiteConversion(bundle)) {
            if (!pdfDocument || outsideOcrValid) return false;
        } else if (*fileType == 4) {
            return false;
        }
        // Runs after the checks above, for conversions too. With format 1, a selection of file
        // types 1 and 2 fails on the second; with format 2 it fails on the first.
        switch (app.SupportFormat) {
        case 0: // all
        case 6: // all and the office formats
            break;
        case 1: // PDF
            if (*fileType != 1) return false;
            break;
        case 2: // JPEG: anything but a PDF
            if (*fileType == 1) return false;
            break;
        default: // the card formats
            if (docType != 3) return false;
            break;
        }
    }
    return true;
}

QList<QVDisplayAppObjectPtr> applicationsSupportingAll(const QVariantList& arrSelectedFiles) {
    QList<QVDisplayAppObjectPtr> out;
    // Needed because isAppSupportingAll() would accept each program for an empty selection.
    if (arrSelectedFiles.isEmpty()) return out;
    const QList<QVDisplayAppObjectPtr> apps = getApplicationFileList();
    const bool valid = isOutsideOcrValid(apps);
    for (const QVDisplayAppObjectPtr& app : apps)
        if (app && isAppSupportingAll(*app, arrSelectedFiles, valid)) out << app;
    return out;
}

// Rebuilds the menu from scratch and returns the number of entries, which validateBeforeExtApp()
// uses as its answer. A null menu counts as zero entries.
int setExtAppMenu(QMenu* appMenu, const QVariantList& arrSelectedFiles) {
    if (!appMenu) return 0;
    appMenu->clear();
    int count = 0;
    for (const QVDisplayAppObjectPtr& app : applicationsSupportingAll(arrSelectedFiles)) {
        QAction* item = appMenu->addAction(app->ApplicationName);
        if (!app->ApplicationIcon.isEmpty() && QFileInfo::exists(app->ApplicationIcon)) {
            QImageReader reader(app->ApplicationIcon);
            const QImage image = reader.read();
            // An icon that cannot be read leaves the entry without a picture but still usable.
            // Scaling keeps the proportions, so a 64 by 32 icon becomes 16 by 8.
            if (!image.isNull())
                item->setIcon(QIcon(
                    QPixmap::fromImage(image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
        }
        item->setToolTip(app->ApplicationDescription);
        // The entry carries its program, so whoever handles the action can export without looking
        // it up by name.
        item->setData(QVariant::fromValue(app));
        ++count;
    }
    return count;
}

// More than a check: it refills the menu as it goes, and the command is available only if an entry
// came out. The early refusals leave the menu as it was.
bool QVHFileListCommonCtl::validateBeforeExtApp(const QVariantList& arrSelectedFiles) {
    if (checkFolderType().bInTrash || isHasAIOcrContent(arrSelectedFiles) || arrSelectedFiles.isEmpty())
        return false;
    return setExtAppMenu(extAppServices().extAppMenu(), arrSelectedFiles) > 0;
}

// Unlike the check above it touches no menu. Besides the common refusals it needs the launcher
// installed, and a single content of the type kFileTypeOther rules out the whole selection.
bool QVHFileListCommonCtl::validateBeforePrintFiles(const QVariantList& arrSelectedFiles) {
    if (checkFolderType().bInTrash || !extAppServices().installedPath(printLauncherBundleId()) ||
        isHasAIOcrContent(arrSelectedFiles) || arrSelectedFiles.isEmpty())
        return false;
    for (const QVariant& item : arrSelectedFiles)
        if (asInteger(recordOf(item).value(QLatin1String(Key::fileTypeKey))) == kFileTypeOther) return false;
    return true;
}

// Moves the opened files to the end of the history, newest last, then stores and returns it.
// Without a readable stored list it returns an empty one and writes nothing.
QVariantList QVHFileListCommonCtl::updateRecentOpenWith(const QVariantList& arrOpenfiles) {
    const QString key = QLatin1String(ContentRecordKey::openFileHistorys);
    const auto stored = asListOfMaps(Defaults::standard()->value(key));
    if (!stored) return {};
    QVariantList history = *stored;
    const QString idKey = QLatin1String(Key::objectIdKey);
    for (const QVariant& v : arrOpenfiles) {
        const QVariantMap record = recordOf(v);
        const auto id = stringOf(record, Key::objectIdKey);
        bool found = false;
        if (id)
            for (qsizetype i = 0; i < history.size(); ++i) {
                // Only a stored id that is text can match; a value of another type is passed over
                // instead of being converted.
                const QVariant other = history[i].toMap().value(idKey);
                if (other.typeId() == QMetaType::QString && other.toString() == *id) {
                    history.removeAt(i);
                    found = true;
                    break;
                }
            }
        // Room is made only for a new entry. With 30 stored, a new file drops the oldest and the
        // count stays 30; a file already listed was just taken out, so 29 become 30 again.
        if (!found && history.size() >= kMaxHistory) history.removeFirst();
        history.append(record);
    }
    // Catches a stored list that was too long to begin with: 35 entries and one new file give 35
    // after the loop above, and the five oldest go here.
    while (history.size() > kMaxHistory)
        history.removeFirst();
    Defaults::standard()->setValue(key, history);
    return history;
}

} // namespace qv::dazu
