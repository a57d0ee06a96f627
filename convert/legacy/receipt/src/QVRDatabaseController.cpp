/*
 * Upgrades a receipt database behind a modal progress dialog and turns status codes into alerts.
 * migrationDataBaseIfNeeded checks the given folder, duplicates it when an upgrade is due, and
 * queues the dialog on the main thread. The dialog starts a worker that runs migrationDataBase on
 * the duplicate and sends its progress back to the main thread. Cancelling sets
 * g_bStopDBMigration, which the upgrade polls. A failure travels back in the controller's
 * operation error, which is read after the worker has been joined.
 */
#include "convert/legacy/receipt/QVRDatabaseController.h"

#include "convert/engine/QVRLog.h"
#include "convert/legacy/receipt/QVRCommon.h"
#include "convert/legacy/receipt/QVRDBManager.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/AppKit.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <semaphore>
#include <thread>

namespace qv::convert::receipt {

namespace {

// Copies the folder's tree to `to` (which must not exist); links are not followed. False, with
// nothing left at `to`, when any item cannot be copied.
bool copyFolder(const QString& from, const QString& to) {
    // mkdir fails on an existing folder, so a copy is not merged into one.
    if (!QDir().mkdir(to)) return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir source(from);
    bool ok = true;
    while (ok && it.hasNext()) {
        const QString item = it.next();
        const QFileInfo info = it.fileInfo();
        // The iterator gives a folder before its contents, so the parent of each target already
        // exists.
        const QString target = QDir(to).filePath(source.relativeFilePath(item));
        // Links are tested first because isDir() follows them and would take a link to a folder
        // for a folder.
        if (info.isSymLink())
            ok = QFile::link(info.symLinkTarget(), target);
        else if (info.isDir())
            ok = QDir().mkdir(target);
        else
            ok = QFile::copy(item, target);
    }
    if (!ok) QDir(to).removeRecursively();
    return ok;
}

// Runs the work on the main thread for the object and waits until it has run or been dropped
// with the object.
void onMainAndWait(QObject* context, std::function<void()> work) {
    // Must not be called on the main thread, which would then wait for itself. The semaphore is
    // signalled when the last reference to Release goes: after the work has run, or when the
    // queued closure is destroyed without running.
    auto done = std::make_shared<std::binary_semaphore>(0);
    struct Release {
        std::shared_ptr<std::binary_semaphore> done;
        ~Release() { done->release(); }
    };
    // Made in place: a temporary Release would signal as it is destroyed.
    std::shared_ptr<Release> release(new Release{done});
    if (!qv::mainQueueAsync(context, [work = std::move(work), release]() mutable {
            work();
            release.reset();
        }))
        return;
    // The local reference has to go before the wait; otherwise a dropped closure would not be the
    // last owner and the wait would not end.
    release.reset();
    done->acquire();
}

QString lookup(const QString& key) {
    return QVRgetLocalString(key);
}

} // namespace

// Builds the text from the code's magnitude, so -72 looks up "IDS_MSG_ERR_0072". The code is
// passed by reference because 9000 with the number -1 is changed to 9139, and the caller has to
// see that.
QString QVRMessage::messageText(int& code, const QStringList& arguments, std::optional<int> number) {
    const long magnitude = std::labs(long(code));
    auto undefined = [&] { return QString::asprintf("Undefined Err:%4ld", magnitude); };
    if (code == 0 || magnitude >= 10000) return undefined();
    const QString key = QString::asprintf("IDS_MSG_ERR_%04ld", magnitude);
    QString format = lookup(key);
    if (format.isEmpty()) return undefined();
    if (magnitude == 9000) {
        if (number && *number == -1) {
            code = 9139;
            return lookup(QStringLiteral("IDS_MSG_ERR_9139"));
        }
        return format.arg(number.value_or(0));
    }
    for (const QString& a : arguments)
        format = format.arg(a);
    return format;
}

void QVRMessage::ShowQVRMessage(QWidget* window, bool haveHelp, int code, const QStringList& arguments,
                                std::optional<int> number) {
    qv::appkit::Alert alert;
    // Has to come before the key is built, since messageText may change the code.
    const QString text = messageText(code, arguments, number);
    alert.key = QString::asprintf("IDS_MSG_ERR_%04d", std::abs(code));
    alert.message = text;
    alert.buttons = {lookup(QStringLiteral("IDS_MSG_BUTTON_OK"))};
    alert.style = 2;
    alert.showsHelp = haveHelp;
    if (window && window->isVisible())
        qv::appkit::AlertPresenter::current().showSheet(window, alert, [](int) {});
    else
        qv::appkit::AlertPresenter::current().runModal(alert);
}

QVRProgressWindowController* QVRProgressWindowController::sharedController() {
    // The dialog can be destroyed along with the window it was parented to. The QPointer then
    // becomes null and the next call makes a new one.
    static QPointer<QVRProgressWindowController> shared;
    if (!shared) shared = new QVRProgressWindowController;
    return shared;
}

QVRProgressWindowController::QVRProgressWindowController() {
    setObjectName(QStringLiteral("QVRProgressWindow"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    txtProgressMessage = new QLabel(lookup(QStringLiteral("IDS_INDICATOR_PROCESSING")), this);
    txtProgressMessage->setObjectName(QStringLiteral("txtProgressMessage"));
    progressMigration = new QProgressBar(this);
    progressMigration->setObjectName(QStringLiteral("progressMigration"));
    progressMigration->setRange(0, 1);
    btnStopMigration = new QPushButton(lookup(QStringLiteral("BTN_CANCEL")), this);
    btnStopMigration->setObjectName(QStringLiteral("btnStopMigration"));
    btnStopMigration->setToolTip(btnStopMigration->text());
    layout->addWidget(txtProgressMessage);
    layout->addWidget(progressMigration);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStopMigration);
    layout->addLayout(buttons);
    connect(btnStopMigration, &QPushButton::clicked, this, [this] { doCancelOperation(); });
}

// Starts the operation on a worker and holds the main thread in exec(). The operation has to end
// the dialog through updateMigrationProgress(true), which runs inside exec()'s event loop. After
// that it must not wait for the main thread again, which is then blocked in join().
bool QVRProgressWindowController::startModalIndicatorForWindow(QWidget* parent,
                                                               std::function<void()> operation,
                                                               std::function<void(bool)> cancel) {
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    m_cancel = std::move(cancel);
    setParent(parent && parent->isVisible() ? parent : nullptr, Qt::Dialog);
    if (parent && parent->isVisible()) setWindowModality(Qt::WindowModal);
    std::thread worker(std::move(operation));
    exec();
    worker.join();
    close();
    m_cancel = nullptr;
    return true;
}

void QVRProgressWindowController::updateMigrationProgress(bool finished) {
    btnStopMigration->setEnabled(true);
    if (!finished) {
        g_bStopDBMigration = false;
        setWindowTitle(lookup(QStringLiteral("DB_MIGRATE_WINDOW_TITLE")));
        txtProgressMessage->setText(lookup(QStringLiteral("IDS_INDICATOR_PROCESSING")));
        // An empty range makes the bar show activity without a percentage.
        progressMigration->setRange(0, 0);
        emit migrationStarted();
    } else {
        progressMigration->setRange(0, 1);
        done(QDialog::Accepted);
    }
}

// The dialog stays open after a cancel until the worker notices the flag and reports the end. The
// disabled button prevents a second click and is enabled again by updateMigrationProgress.
void QVRProgressWindowController::doCancelOperation() {
    btnStopMigration->setEnabled(false);
    g_bStopDBMigration = true;
    if (m_cancel) m_cancel(true);
}

QVRDatabaseController::QVRDatabaseController() {
    g_bStopDBMigration = false;
    setCurrentDBFolder(QString());
}

void QVRDatabaseController::onMain(std::function<void()> work) {
    qv::mainQueueAsync(std::move(work));
}

void QVRDatabaseController::setStopRunning(std::optional<bool> stop) {
    g_bStopDBMigration = stop.value_or(true);
}

// Copies the current folder beside itself under the first free name: "/a/Box.ext/" gives
// "/a/Box_verup.ext", then "/a/Box_verup_1.ext". Trailing slashes are cut first, because with them
// the path has no suffix. Gives no value without a current folder or when the copying fails.
std::optional<QString> QVRDatabaseController::_generateVersionupDBPath() {
    const QString current = currentDBFolder();
    if (current.isEmpty()) return std::nullopt;
    QString path = current;
    while (path.endsWith('/') && path.size() > 1)
        path.chop(1);
    const QFileInfo info(path);
    const QString ext = info.suffix();
    const QString base = ext.isEmpty() ? path : path.left(path.size() - ext.size() - 1);
    const QString verup = base + QStringLiteral("_verup");
    auto candidate = [&](int n) {
        const QString stem = n == 0 ? verup : QStringLiteral("%1_%2").arg(verup).arg(n);
        return ext.isEmpty() ? stem : stem + '.' + ext;
    };
    for (int n = 0; n < 10000; ++n) {
        const QString c = candidate(n);
        if (QFileInfo::exists(c) || QFileInfo(c).isSymLink()) continue;
        if (!copyFolder(path, c)) return std::nullopt;
        return c;
    }
    return std::nullopt;
}

// Status 0 reports entries that were renamed and shows nothing if there are none. Each kind forms
// a block such as "<heading>" followed by lines of "old : new". Other statuses map to a message,
// and only the general one, 9135, offers help.
void QVRDatabaseController::showErrMessage(int status) {
    if (status == 0) {
        const QList<QVariantMap> changes = QVRDBManager::sharedDBManager().uniqueData();
        if (changes.isEmpty()) return;
        QStringList groups;
        const std::pair<const char*, const char*> kinds[] = {{"Inbox", "IDS_MENU_INBOX"},
                                                             {"Filter", "IDS_MENU_INBOX_FILTER"},
                                                             {"PaymentMethod", "PaymentMethod"}};
        for (const auto& [entity, heading] : kinds) {
            QString group;
            for (const QVariantMap& c : changes)
                if (c.value("EntityName").toString() == QLatin1String(entity))
                    group += '\n' + QStringLiteral("%1 : %2").arg(c.value("OldName").toString(),
                                                                  c.value("NewName").toString());
            if (!group.isEmpty()) groups << QStringLiteral("<%1>").arg(lookup(heading)) + group;
        }
        QVRMessage::ShowQVRMessage(nullptr, false, 9149, {groups.join(QStringLiteral("\n\n"))});
        return;
    }
    int code = 9135;
    bool help = false;
    if (status == -72)
        code = 9153;
    else if (status == -17)
        code = 9105;
    else if (status == -16)
        code = 9143;
    else
        help = true;
    QVRMessage::ShowQVRMessage(nullptr, help, code);
}

void QVRDatabaseController::migrationDataBase() {
    auto* progress = QVRProgressWindowController::sharedController();
    // Waiting here matters: the call clears the stop flag, which is read just below, so a cancel
    // from an earlier run cannot end this one.
    onMainAndWait(progress, [progress] { progress->updateMigrationProgress(false); });
    // The working copy may hold an interrupted earlier upgrade: the check recovers it first.
    QVRDBManager& manager = QVRDBManager::sharedDBManager();
    int status = g_bStopDBMigration ? -19 : manager.checkDBVersion();
    if (status == -71) status = manager.updateDBData();
    onMainAndWait(progress, [progress] { progress->updateMigrationProgress(true); });
    // Written after the dialog was told to close, yet still before it is read, because
    // startModalIndicatorForWindow joins this thread first.
    if (status != 0) m_operationError = status;
}

// Returns true when the database is current or was upgraded, and workDBFullPath then names the
// folder to use. A current database calls none of the callbacks. Otherwise skip or resume ends the
// work queued on the main thread, and wait is called after queueing it.
bool QVRDatabaseController::migrationDataBaseIfNeeded(const QString& path, QString* workDBFullPath,
                                                      std::function<void()> skip,
                                                      std::function<void()> resume,
                                                      std::function<void()> wait, QWidget* mainWin) {
    QVRDebugScope scope(
        "-[QVRDatabaseController migrationDataBaseIfNeeded:workDBFullPath:skip:resume:wait:mainWin:]");
    auto errorWork = [&](int status) {
        onMain([this, status, skip] {
            showErrMessage(status);
            skip();
        });
        wait();
    };
    if (path.isEmpty()) {
        errorWork(1);
        if (workDBFullPath) *workDBFullPath = currentDBFolder();
        return false;
    }
    if (workDBFullPath) *workDBFullPath = path;
    setCurrentDBFolder(path);
    // An interrupted earlier upgrade is recovered in the working copy, never in the given folder.
    const QString data = QDir(path).filePath(QStringLiteral("qvrdat/"));
    // The file name has to match kCopyName in the migration code, or a cut-off upgrade would go
    // unnoticed here.
    const bool interrupted = QFileInfo::exists(data + QStringLiteral("receipt_copy.qvrd"));
    const int check = interrupted ? -71 : QVRDBManager::sharedDBManager().checkDBVersion();
    bool result = false;
    if (check == 0) {
        result = true;
    } else if (check == -71) {
        const auto copy = _generateVersionupDBPath();
        if (!copy) {
            m_operationError = -26;
            errorWork(-71);
            return false;
        }
        // From here the current folder is the duplicate, so the upgrade leaves the given folder
        // alone and workDBFullPath ends up naming the duplicate, even after a failure.
        setCurrentDBFolder(*copy);
        // The window may be gone by the time the queued work runs; the pointer is then null and
        // the dialog opens without a parent.
        QPointer<QWidget> parent = mainWin;
        onMain([this, parent, skip, resume] {
            QVRProgressWindowController::sharedController()->startModalIndicatorForWindow(
                parent, [this] { migrationDataBase(); }, [this](bool stop) { setStopRunning(stop); });
            if (operationError() != 0)
                skip();
            else
                resume();
        });
        wait();
        // A stop, -19, ends without a message. Other errors are shown through errorWork, which
        // calls skip and wait once more.
        const int error = operationError();
        if (error == 0)
            result = true;
        else if (error != -19)
            errorWork(error);
    } else if (check != -19) {
        errorWork(check);
    }
    if (workDBFullPath) *workDBFullPath = currentDBFolder();
    return result;
}

} // namespace qv::convert::receipt
