/*
 * Runs one support-log or inquiry-file collection: confirmation, authorisation, folder choice,
 * background work, result. The interface steps run as callbacks on the main thread, while the
 * authorisation request and the file work run on the global thread pool and post their outcome
 * back. The `running` flag admits one collection at a time, and finish() clears it on cancel,
 * error or completion. The collection folder passes from the worker to the result step through
 * savePath_, under its lock. Settings files are masked before they are written to that folder.
 */
#include "dazu/common/Modules/collectLog/QVHCollectLog.h"

#include "dazu/common/AlertofHelp.h"
#include "dazu/common/CLCollectLog.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qv::dazu {

namespace {

namespace T = CollectLogText;
using qv::authorization::errAuthorizationCanceled;
using qv::authorization::errAuthorizationDenied;
using qv::authorization::errAuthorizationInteractionNotAllowed;

QString localized(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

// The maker's older reverse-domain prefix, which the older settings files carry before ".Quvindra".
QString olderPrefix() {
    return QLatin1String(qv::kShortPrefix);
}

// The step the settings copy belongs to, as its log lines name it.
inline constexpr char kCollectFunction[] = "saveCollectLogStart(path:window:)";

// Made when first needed and kept for later collections until reset(). The worker uses it through
// a raw pointer in saveCollectLogStart(), so it must not be dropped while a collection runs.
std::shared_ptr<qv::authorization::Authorization> CLm_collectAuthorization;
// Set by the two starting methods with exchange() and cleared by finish().
std::atomic<bool> running{false};
// Guards savePath_, which the worker writes and the main thread reads.
QMutex savePathLock;
QString savePath_;

void setSavePath(const QString& path) {
    QMutexLocker lock(&savePathLock);
    savePath_ = path;
}

// Statuses for a request that was refused, cancelled or could not be shown. authorize() ends
// without an error alert on them, and saveCollectLogStart() carries on with its next pass.
bool isAuthorizationQuiet(int status) {
    return status == errAuthorizationDenied || status == errAuthorizationCanceled ||
           status == errAuthorizationInteractionNotAllowed;
}

// Entries whose key names one of these (in any case) are masked in the copied settings files.
const char* const kRedactedKeyParts[] = {"password", "passwd",   "token", "secret",      "account",
                                         "userid",   "username", "email", "mailaddress", "credential",
                                         "cookie",   "apikey",   "auth",  "session"};
inline constexpr char kRedactedValue[] = "********";

// Matches anywhere in the lower-cased key, so it masks broadly: "AuthorName" is masked because it
// contains "auth".
bool isRedactedKey(const QString& key) {
    const QString lower = key.toLower();
    for (const char* part : kRedactedKeyParts)
        if (lower.contains(QLatin1String(part))) return true;
    return false;
}

// Walks nested maps and lists and returns a masked copy. Keys decide, not contents: a map or list
// under a matching key is replaced whole, and other values are returned as they are.
QVariant redacted(const QVariant& value) {
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() =
                isRedactedKey(it.key()) ? QVariant(QLatin1String(kRedactedValue)) : redacted(it.value());
        return map;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        // List items have no key of their own, but maps inside them do, so each item is walked as
        // well.
        for (QVariant& item : list)
            item = redacted(item);
        return list;
    }
    return value;
}

// Writes all of `data` to `fd`; the errno of a failure, else 0.
int writeAll(int fd, const QByteArray& data) {
    // write() may take fewer bytes than asked, so the loop goes on from the count already written.
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        // A signal interrupted the call before anything was written; the same range is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno and would repeat forever, so it is reported as a full disk.
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

// Writes `data` as a new file; an existing name is left alone (true, nothing written).
bool writeNewFile(const QString& path, const QByteArray& data, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the existence test and the creation one step, O_NOFOLLOW refuses a symbolic
    // link as the final name, and O_CLOEXEC keeps the descriptor out of programs started
    // meanwhile.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return true;
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    int failure = writeAll(fd, data);
    // close() can report a write error that was delayed until then; an earlier failure takes
    // precedence.
    if (::close(fd) != 0 && !failure) failure = errno;
    if (!failure) return true;
    *error = QString::fromLocal8Bit(std::strerror(failure));
    ::unlink(name.constData());
    // The partial file is unlinked first, because a later call would find its name taken and
    // report success.
    return false;
}

// The inquiry file's failure, said on standard output.
int failedToAppend(const char* description) {
    std::printf("failed to append: %s\n", description);
    // Standard output is usually buffered when it is not a terminal, so the line is pushed out at
    // once.
    std::fflush(stdout);
    return int(collectLogErr::writErr);
}

// Falls back to the home folder when the desktop location is unset or is not an existing folder.
QString defaultPanelStart() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) return desktop;
    return QDir::homePath();
}

// Returns at once; `done` gets the folder later, or nullopt when the dialog is dismissed.
void defaultChooseFolder(QWidget* window, const QString& start, const QString& prompt,
                         std::function<void(std::optional<QString>)> done) {
    auto* dialog = new QFileDialog(window, QString(), start);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, prompt);
    // Window modality needs a parent window to block; without one the whole application is
    // blocked.
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared with the callback so that `done` runs at most once, even if finished is emitted
    // again.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done, answered](int result) {
        if (*answered) return;
        *answered = true;
        const QStringList files = dialog->selectedFiles();
        // A dismissed dialog can still have a selection, so the result code is tested as well as
        // the list.
        if (result == QDialog::Accepted && !files.isEmpty())
            done(files.front());
        else
            done(std::nullopt);
    });
    dialog->open();
}

// Leaves the delegate as Hooks constructs it; here only the manager message, the runner and the
// folder panel get working defaults.
QVHCollectLog::Hooks defaultHooks() {
    QVHCollectLog::Hooks hooks;
    hooks.sendWndState = [](qint64 state) { sendWndState2Manager(state); };
    hooks.makeRunner = []() -> std::shared_ptr<qv::authorization::PrivilegedRunner> {
        return std::make_shared<qv::authorization::PkexecRunner>(collectLogHelperPath().toStdString());
    };
    hooks.chooseFolder = defaultChooseFolder;
    hooks.panelStartFolder = defaultPanelStart;
    return hooks;
}

// Callers pass a guarded pointer, so a window closed in the meantime arrives here as null and the
// alert becomes application modal.
void showAlert(QWidget* window, const qv::appkit::Alert& alert, std::function<void(int)> done) {
    if (window)
        qv::appkit::AlertPresenter::current().showSheet(window, alert, std::move(done));
    else
        qv::appkit::AlertPresenter::current().showApplicationModal(nullptr, alert, std::move(done));
}

// `key` serves both as the alert's identifier and as the key of its message text. The single
// button has index 0, which the callbacks test for.
qv::appkit::Alert oneButtonAlert(const char* key, const char* button) {
    qv::appkit::Alert alert{};
    alert.key = QLatin1String(key);
    alert.title = localized("IDS_Default_Window_Name");
    alert.message = localized(key);
    alert.buttons = {localized(button)};
    alert.style = int(AlertStyle::warning);
    return alert;
}

} // namespace

// One changeable set shared by all callers; the reference lets a caller replace single hooks until
// reset() restores the defaults.
QVHCollectLog::Hooks& QVHCollectLog::hooks() {
    static Hooks hooks = defaultHooks();
    return hooks;
}

// Restores the hooks and drops the authorisation, but leaves the running flag and the save path as
// they are.
void QVHCollectLog::reset() {
    hooks() = defaultHooks();
    CLm_collectAuthorization.reset();
}

bool QVHCollectLog::isRunning() {
    return running.load();
}

QString QVHCollectLog::savePath() {
    QMutexLocker lock(&savePathLock);
    return savePath_;
}

// Without a reachable delegate, state 0 is sent unconditionally. With one, it is sent only if
// isScanInvalid reports true, and the delegate's mark is cleared first.
void QVHCollectLog::releaseScanBlock() {
    const CollectLogDelegate& d = hooks().delegate;
    if (!d.reachable) {
        hooks().sendWndState(0);
        return;
    }
    if (d.isScanInvalid && d.isScanInvalid()) {
        if (d.clearScanInvalid) d.clearScanInvalid();
        hooks().sendWndState(0);
    }
}

// Clears only the running flag. The scan block is separate, which is why the cancel paths call
// releaseScanBlock() as well.
void QVHCollectLog::finish() {
    running = false;
}

// ---- confirmations ------------------------------------------------------------------------------

void QVHCollectLog::collectInquiryData(QWidget* window, bool isNeedLog, const QString& troubleDetial,
                                       int messageType) {
    // `messageType` matters only for the log flow, where it selects the privacy text.
    if (isNeedLog)
        collectLog(window, troubleDetial, messageType);
    else
        collectInquiryFile(window, troubleDetial);
}

void QVHCollectLog::collectLog(QWidget* window, const QString& detial, int msgType) {
    // exchange() tests and sets in one step, so two starts cannot both get through. A refused
    // start must not call finish(), which would clear the flag of the collection already running.
    if (running.exchange(true)) {
        QVLOG_WARN("a support-log collection runs already; this start is refused");
        return;
    }
    const CollectLogDelegate& d = hooks().delegate;
    if (!d.reachable) {
        releaseScanBlock();
        finish();
        return;
    }
    const QString country = d.localContryCode ? d.localContryCode() : QString();
    QWidget* accessory = d.updateViewCTLForLogPrivacy ? d.updateViewCTLForLogPrivacy(country) : nullptr;
    const QString message = QLatin1String(msgType == 0 ? T::privacy : T::privacyOtherDevice);
    // The window may be destroyed while the alert is open; the guard then turns null instead of
    // dangling.
    QPointer<QWidget> guard(window);
    applicationHelpAlert()->helpAlertForSync(
        window, message, localized(T::nextButton), localized(T::cancelButton), std::nullopt, false,
        [guard, detial](int response) {
            if (response != NSAlertFirstButtonReturn) {
                releaseScanBlock();
                finish();
                return;
            }
            // Posted to the main queue, so the alert's callback can return before the next step
            // opens its own interface.
            mainQueueAsync([guard, detial] { saveCollectLog(guard, detial); });
        },
        accessory, AlertStyle::informational, QString());
}

// Shares the running flag with collectLog() but goes ahead without a reachable delegate. Its alert
// answers with a button index, where 0 means continue.
void QVHCollectLog::collectInquiryFile(QWidget* window, const QString& detial) {
    if (running.exchange(true)) {
        QVLOG_WARN("a support-log collection runs already; this start is refused");
        return;
    }
    qv::appkit::Alert alert =
        confirmAlert(std::nullopt, QLatin1String(T::nextButton), QLatin1String(T::cancelButton),
                     QLatin1String(T::inquiryFileConfirm));
    alert.style = int(AlertStyle::warning); // a plain alert
    QPointer<QWidget> guard(window);
    showAlert(window, alert, [guard, detial](int index) {
        if (index != 0) {
            releaseScanBlock();
            finish();
            return;
        }
        mainQueueAsync([guard, detial] { saveCollectInquiryFile(guard, detial); });
    });
}

// ---- authorisation and folder ---------------------------------------------------------------------

void QVHCollectLog::saveCollectLog(QWidget* window, const QString& detial) {
    authorize(window, detial, true);
}

void QVHCollectLog::saveCollectInquiryFile(QWidget* window, const QString& detial) {
    authorize(window, detial, false);
}

// Common step of both flows; `logFlow` is only passed through to openPanel(). The authorisation
// object is made if there is none, the request waits on a pool thread, and the status is handled
// on the main thread.
void QVHCollectLog::authorize(QWidget* window, const QString& detial, bool logFlow) {
    QPointer<QWidget> guard(window);
    // The scan block is released by the alert's button, while finish() runs as soon as showAlert()
    // returns.
    auto failed = [guard] {
        showAlert(guard, oneButtonAlert(T::authorizationErr, T::yesButton), [](int index) {
            if (index == 0) releaseScanBlock();
        });
        finish();
    };
    if (!CLm_collectAuthorization) {
        auto runner = hooks().makeRunner ? hooks().makeRunner() : nullptr;
        if (!runner) {
            QVLOG_ERROR("the authorization reference cannot be made");
            failed();
            return;
        }
        CLm_collectAuthorization = std::make_shared<qv::authorization::Authorization>(std::move(runner));
    }
    // polkit asks in its own agent; the window keeps drawing while it waits.
    auto auth = CLm_collectAuthorization;
    // The task captures its own shared pointer, so the object outlives a reset() during the wait.
    QThreadPool::globalInstance()->start([auth, guard, detial, logFlow, failed] {
        const int status = preAuthorization(auth.get());
        mainQueueAsync([status, guard, detial, logFlow, failed] {
            if (status == 0) {
                openPanel(guard, detial, logFlow);
            } else if (isAuthorizationQuiet(status)) {
                // The user declined or could not be asked, so the collection ends without an error
                // alert.
                releaseScanBlock();
                finish();
            } else {
                QVLOG_ERROR("authorization failed: %d", status);
                failed();
            }
        });
    });
}

void QVHCollectLog::collectLogOpenPanel(QWidget* window, const QString& detial) {
    openPanel(window, detial, true);
}

void QVHCollectLog::collectInquiryFileOpenPanel(QWidget* window, const QString& detial) {
    openPanel(window, detial, false);
}

void QVHCollectLog::openPanel(QWidget* window, const QString& detial, bool logFlow) {
    QPointer<QWidget> guard(window);
    hooks().chooseFolder(window, hooks().panelStartFolder(), localized(T::panelPrompt),
                         [guard, detial, logFlow](std::optional<QString> folder) {
                             // nullopt means the panel was dismissed, which ends the collection as
                             // a cancel.
                             if (!folder) {
                                 releaseScanBlock();
                                 finish();
                                 return;
                             }
                             run(guard, *folder, detial, logFlow);
                         });
}

// ---- the work -----------------------------------------------------------------------------------

void QVHCollectLog::run(QWidget* window, const QString& folder, const QString& detial, bool logFlow) {
    // The observer call with true is paired with the one with false in showResult(); both belong
    // to the log flow only.
    if (logFlow) {
        const CollectLogDelegate& d = hooks().delegate;
        if (d.changeResidentAppObserverByCollectLog) d.changeResidentAppObserverByCollectLog(true);
    }
    QPointer<QWidget> guard(window);
    // The returned number identifies this progress sheet and travels with the work, so that
    // showResult() ends the right one.
    const quint64 sheet = QVHSpinProgressIndicator::shared().beginProgress(localized(T::progress), QString(),
                                                                           window, false, false, {});
    auto work = [guard, folder, detial, logFlow, sheet] {
        int finalCode = 0;
        if (logFlow) {
            const int collection = saveCollectLogStart(folder);
            // Read only after saveCollectLogStart(), which sets the path on success and otherwise
            // leaves it empty.
            const QString path = savePath();
            const int inquiry = writeInquiryFile(path, detial);
            const bool listed = collectInfosFromQVHDownloadToPath(path);
            // Archiving comes last, once the collected files, the inquiry text and the download
            // list have been dealt with.
            const bool archived = createAttachArchiveFile(path);
            // The first cause wins. If collection fails with dskFulErr, the path is empty and the
            // inquiry write fails too, but dskFulErr is still the code shown.
            finalCode =
                collection != 0 ? collection : (listed && archived ? inquiry : int(collectLogErr::writErr));
        } else {
            QString made;
            createCollectDirPath(folder, &made);
            setSavePath(made);
            // An empty `made` is caught here: the write fails with writErr, which becomes the
            // final code.
            const int inquiry = writeInquiryFile(made, detial);
            const bool archived = createAttachArchiveFile(made);
            finalCode = archived ? inquiry : int(collectLogErr::writErr);
        }
        mainQueueAsync([guard, finalCode, logFlow, sheet] { showResult(guard, finalCode, logFlow, sheet); });
    };
    QThreadPool::globalInstance()->start(work);
}

// Runs on the main thread and closes what run() opened, the progress sheet and the observer
// change, before it looks at the code.
void QVHCollectLog::showResult(QPointer<QWidget> window, int code, bool logFlow, quint64 sheet) {
    QVHSpinProgressIndicator::shared().endProgress(sheet);
    const CollectLogDelegate& d = hooks().delegate;
    if (logFlow && d.changeResidentAppObserverByCollectLog) d.changeResidentAppObserverByCollectLog(false);
    // The archive is looked for beside the collection folder, so a folder /tmp/a gives /tmp/a.zip.
    const QString archive = savePath() + QStringLiteral(".zip");
    if (code == 0) {
        // When the inquiry alert is shown, the scan block is not released here; without that alert
        // it is released at once.
        if (d.reachable && d.showInquiryAlert)
            d.showInquiryAlert(archive);
        else
            releaseScanBlock();
        finish();
        return;
    }
    // Only a vanished volume and a full disk have their own message; other codes, such as writErr,
    // get the general one.
    const char* key = code == int(collectLogErr::volGoneErr)  ? T::volGone
                      : code == int(collectLogErr::dskFulErr) ? T::outOfDisk
                                                              : T::failed;
    QVLOG_ERROR("the support-log collection ended with %d", code);
    showAlert(window, oneButtonAlert(key, T::okButton), [](int index) {
        if (index == 0) releaseScanBlock();
    });
    finish();
}

int QVHCollectLog::saveCollectLogStart(const QString& path) {
    // Cleared first, so that a failure below cannot leave the folder of an earlier collection for
    // run() to use.
    setSavePath(QString());
    QString folder;
    if (const int status = createCollectDirPath(path, &folder); status != 0) return status;
    // Returns 0 with the save path still empty; in run() the inquiry write then fails on the empty
    // path and the collection ends with writErr.
    if (!MakeDir(GetQuvindraTempFolderPath(QLatin1String(kSupportToolTempName)))) return 0;
    // The tool runs twice, first with privileges and then without. A quiet authorisation status
    // does not stop the sequence, but any other nonzero code does.
    for (const bool privileged : {true, false}) {
        const int code = callTool2CollectFiles(folder, CLm_collectAuthorization.get(), privileged);
        if (code != 0 && !isAuthorizationQuiet(code)) return code;
    }
    if (const int status = copyPreferenceFiles(folder); status != 0) return status;
    // Published only after the steps above succeeded, so a non-empty path means a completed
    // collection.
    setSavePath(folder);
    return 0;
}

// Copies the suite's settings files in masked form. An unreadable file is skipped, whereas a file
// that cannot be written ends the copy with paramErr.
int QVHCollectLog::copyPreferenceFiles(const QString& collectFolder) {
    const QString source = QString::fromStdString(qv::paths::preferencesDir());
    const QString target = collectFolder + u'/' + QLatin1String(kCollectConfigFolder);
    QDir dir(source);
    if (!dir.exists()) {
        qv::logError(__FILE__, kCollectFunction, __LINE__, "collecterr get Preferences Path 123123,",
                     QStringLiteral("no folder %1").arg(source));
        return int(collectLogErr::paramErr);
    }
    const QString older = olderPrefix() + QStringLiteral(".Quvindra");
    const QString suite = QLatin1String(qv::kSuitePrefix);
    // Hidden files are included and symbolic links are not; sorting by name gives a fixed order.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
        const bool isOlder = name.contains(older);
        // Either prefix may stand anywhere in the file name, not just at its start.
        if (!isOlder && !name.contains(suite)) continue;
        QString error;
        bool copied = false;
        QString readError;
        const QVariant settings = qv::plist::readPlist(dir.filePath(name), &readError);
        if (!settings.isValid()) {
            // Nothing unreadable is copied: it could not be masked.
            QVLOG_WARN("the settings file %s is not copied: %s", qPrintable(name), qPrintable(readError));
            continue;
        }
        bool ok = false;
        // The file is rebuilt from the masked values rather than copied byte for byte, and comes
        // out as XML.
        const QByteArray data = qv::plist::toPlistData(redacted(settings), qv::plist::Format::Xml, &ok);
        // A name already present in the target counts as copied, because writeNewFile() returns
        // true for it.
        copied = ok && writeNewFile(target + u'/' + name, data, &error);
        // When the conversion failed, writeNewFile() was not called and left no message, so one is
        // set here.
        if (!ok) error = QStringLiteral("the settings cannot be written");
        if (!copied) {
            // The branches differ only in the log text, which tells the older settings files from
            // the current ones.
            if (isOlder)
                qv::logError(__FILE__, kCollectFunction, __LINE__, "collecterr PreferenceJp.co.xxxxx 123123,",
                             error);
            else
                qv::logError(__FILE__, kCollectFunction, __LINE__,
                             "collecterr PreferenceCom.korvath.xxxxx 123123", error);
            return int(collectLogErr::paramErr);
        }
    }
    return 0;
}

QString QVHCollectLog::inquiryFilePath(const QString& folder) {
    return folder + u'/' + QLatin1String(qv::kSuitePrefix) + u'.' + QLatin1String(kInquiryFileName);
}

int QVHCollectLog::writeInquiryFile(const QString& path, const QString& detial) {
    // Without a folder the name would land at the file-system root.
    if (path.isEmpty()) return failedToAppend("no collection folder");
    const QByteArray file = QFile::encodeName(inquiryFilePath(path));
    // Unlike writeNewFile(), this opens an existing file too and adds the text at its end.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return failedToAppend(std::strerror(errno));
    int failure = writeAll(fd, detial.toUtf8());
    // As in writeNewFile(), an error reported by close() counts only if the write itself
    // succeeded.
    if (::close(fd) != 0 && !failure) failure = errno;
    return failure ? failedToAppend(std::strerror(failure)) : 0;
}

} // namespace qv::dazu
