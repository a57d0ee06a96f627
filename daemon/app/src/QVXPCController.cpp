/*
 * Moves messages between the daemon and the bus across three contexts. Received messages hop from
 * the bus's receive queue to the main thread; outgoing ones run as tasks on m_sendQueue, so
 * waiting for a target does not hold up the caller. A SCAN message goes through keepScan into
 * m_queuedScans, deliverQueuedScans sends the front entry, and onScanSent removes it or asks for a
 * retry, while offerScan takes those given up. The queue and its flags are shared between threads
 * under m_scanMutex. Handlers, folders and the bound are read without a lock, so they are to be
 * set before connectXPCService.
 */
#include "QVXPCController.h"

#include "Alerts.h"
#include "ResidentUtils.h"
#include "UserNotify.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/fs/Fs.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace qv::resident {

using namespace qv::xpc;

namespace {

bool isTarget(const QString& target, const char* name) {
    return target == QLatin1String(name);
}

// The bundle identifier of the three targets whose sends are dropped while they do not run.
QString watchedBundleId(const QString& target) {
    if (isTarget(target, QVXPC_PROCESS_DBREGISTE)) return bundleIdRegister();
    if (isTarget(target, QVXPC_PROCESS_DAZU_WIZARD)) return bundleIdWizard();
    if (isTarget(target, QVXPC_PROCESS_DAZU)) return bundleIdHome();
    // Empty means the target is not watched: sendOnQueue then sends without asking whether it
    // runs.
    return {};
}

// Keys of the record in a kept message's file: the payload, and the time it was kept, from which
// loadKeptScans restores its age.
constexpr char kKeptMessageKey[] = "Message";
constexpr char kKeptAtKey[] = "KeptAt";
constexpr int kKeptScanNotificationType = 4;

// The PDF files a SCAN message names, directly or in the content file it hands over.
void collectPdfFiles(const QVariant& value, QStringList& out, int depth = 0) {
    // The outermost value has depth 0, so containers are followed eight levels down; the limit
    // bounds the recursion, as the data comes from messages and files.
    if (depth > 8) return;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // Text counts only when it names an existing file, the extension in either case. A path
        // found both in the message and in its content file is listed once, as offerScan could not
        // move it a second time.
        if (text.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) && QFileInfo(text).isFile() &&
            !out.contains(text))
            out << text;
    } else if (value.typeId() == QMetaType::QVariantMap) {
        // Keys are not looked at: a path is found under whatever name the message carries it.
        for (const QVariant& v : value.toMap())
            collectPdfFiles(v, out, depth + 1);
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant& v : value.toList())
            collectPdfFiles(v, out, depth + 1);
    }
}

// The default offer handler. offerScan posts it to the main thread; an empty list selects the text
// without a placeholder for file names.
void notifyOffered(const QStringList& offered) {
    QVUserNotificaton notification;
    notification.setTitle(localizedString(QStringLiteral("KeptScanNotStoredTitle")));
    notification.setInformativeText(
        offered.isEmpty()
            ? localizedString(QStringLiteral("KeptScanNotStoredNoFile"))
            : localizedString(QStringLiteral("KeptScanNotStoredMsg")).arg(offered.join(QLatin1String(", "))));
    notification.setType(kKeptScanNotificationType);
    QVNotificationContorller::sharedInstance()->showUserNotification(notification);
}

} // namespace

// The running checks start out as the process look-ups of ResidentUtils and can be replaced by
// setRunningChecks. The link gets its owner here, before a send can hand the link to a callback.
QVXPCController::QVXPCController(QObject* parent)
    : QObject(parent), m_isLaunched(isAppLaunchedByBundleID),
      m_isFinishedLaunching(isAppFinishedLaunchingByBundleID),
      m_offerHandler([](const QVariantMap&, const QStringList& offered) { notifyOffered(offered); }),
      m_sendQueue(std::make_unique<SerialQueue>("jp.co.quelt.QvhResident.send")) {
    m_link->owner = this;
}

// The order matters. Clearing the owner under the link's mutex means a bus callback has either
// posted its task already or finds null and returns. The queue goes next, while the members its
// tasks use still exist.
QVXPCController::~QVXPCController() {
    releaseCheckConnetTimer();
    {
        std::lock_guard lock(m_link->mutex);
        m_link->owner = nullptr;
    }
    m_sendQueue.reset();
}

QString QVXPCController::keptScanFolder() const {
    if (!m_keptFolder.isEmpty()) return m_keptFolder;
    return QString::fromStdString(
        qv::paths::joinPath(qv::paths::applicationSupportDir(), "QvhResident/Kept Scans"));
}

void QVXPCController::setMessageHandler(MessageHandler handler) {
    m_handler = std::move(handler);
}
void QVXPCController::setRetryIntervalMs(int ms) {
    // Zero or less selects the default of 1000 ms. The value also paces the SCAN retries; a
    // connect timer that already exists keeps the interval it was made with.
    m_retryIntervalMs = ms > 0 ? ms : kDefaultRetryIntervalMs;
}
// Both checks are called on the send queue, and deliverQueuedScans calls them with m_scanMutex
// held. A check must therefore not call queuedScanMessages or keptScanMessages, which lock the
// same mutex and would deadlock.
void QVXPCController::setRunningChecks(RunningCheck launched, RunningCheck finishedLaunching) {
    m_isLaunched = std::move(launched);
    m_isFinishedLaunching = std::move(finishedLaunching);
}

// Also called by checkConnectResult for each retry, so taking up kept messages and making the
// timer are guarded against repetition. The outcome arrives later in the second callback and is
// read at the next timer tick.
void QVXPCController::connectXPCService() {
    if (!m_keptLoaded) {
        // Set before the task is queued, as loading twice would queue each message twice. Queued
        // ahead of the sends that follow, loadKeptScans lists the folder before they add files of
        // this run to it.
        m_keptLoaded = true;
        m_sendQueue->async([this] { loadKeptScans(); });
    }
    QVXPCService::sharedXPCService()->connect(
        QLatin1String(QVXPC_PROCESS_DEVICE),
        [this](const std::optional<QVariantMap>& message) {
            // On the bus's receive queue: hand the message to the main thread without waiting.
            if (!message) {
                QVLOG_WARN("[XPC] dropped a message whose payload could not be read");
                return;
            }
            // A message without ACTION passes only when its source is the scan image process; from
            // other sources there is nothing to tell what it asks for.
            if (!message->contains(QLatin1String(ACTION)) &&
                message->value(QLatin1String(SRC_NAME)).toString() !=
                    QLatin1String(QVXPC_PROCESS_IMGPROCESS_SCAN)) {
                QVLOG_WARN("[XPC] dropped a message without ACTION from %s",
                           qUtf8Printable(message->value(QLatin1String(SRC_NAME)).toString()));
                return;
            }
            // The main-thread task runs after this callback has returned, so it needs a copy of
            // its own.
            const QVariantMap copy = *message;
            mainQueueAsync([this, copy] {
                if (m_handler) m_handler(copy);
            });
        },
        [this](const QVXPCError& error) {
            // Only the flag is set here; the timer is left to checkConnectResult, which releases
            // it at its next tick.
            if (error.code == kCodeSuccess)
                m_bIsXPCConnectSuccess = true;
            else
                QVLOG_ERROR("connect xpc failed, %s (%d)", qUtf8Printable(error.localizedFailureReason),
                            error.code);
        });
    if (!m_timerCheckXPCConnectStatus) {
        m_timerCheckXPCConnectStatus = new QTimer(this);
        m_timerCheckXPCConnectStatus->setInterval(m_retryIntervalMs);
        QObject::connect(m_timerCheckXPCConnectStatus, &QTimer::timeout, this,
                         &QVXPCController::checkConnectResult);
        m_timerCheckXPCConnectStatus->start();
    }
}

void QVXPCController::checkConnectResult() {
    if (m_bIsXPCConnectSuccess) {
        releaseCheckConnetTimer();
        return;
    }
    // The first attempt is not counted: a count of 10 gives ten retries, eleven attempts in all,
    // and the tick after the last one finds 0 and gives up.
    if (m_iRetryCount > 0) {
        --m_iRetryCount;
        connectXPCService();
        return;
    }
    QVLOG_ERROR("connect failed after retry 10 times.");
    releaseCheckConnetTimer();
}

// Uses deleteLater because checkConnectResult calls this from within the timer's own timeout
// signal, where deleting the sender directly would be invalid. The null pointer makes a second
// call harmless and lets connectXPCService make a new timer.
void QVXPCController::releaseCheckConnetTimer() {
    if (!m_timerCheckXPCConnectStatus) return;
    m_timerCheckXPCConnectStatus->stop();
    m_timerCheckXPCConnectStatus->deleteLater();
    m_timerCheckXPCConnectStatus = nullptr;
}

void QVXPCController::disConnectXPCService() {
    QVXPCService* service = QVXPCService::sharedXPCService();
    service->invalidate(); // also takes this program's entry out of the name table
    m_bIsXPCConnectSuccess = false;
}

void QVXPCController::sendXPCMessage(int row, const std::optional<QVariantMap>& userInfo) {
    const SendRow r = sendRow(row);
    if (!r.target || !r.action) {
        QVLOG_WARN("para is not correct.");
        return;
    }
    QVariantMap message = userInfo.value_or(QVariantMap());
    // Replaces an ACTION the payload may already carry, so the row decides the action.
    message.insert(QLatin1String(ACTION), QLatin1String(r.action));
    m_sendQueue->async([this, row, message] { sendOnQueue(row, message); });
}

// Runs on the send queue. SCAN messages branch off into the kept queue; a message for a watched
// program that is not running is dropped without a log line; the rest go out through sendNow.
void QVXPCController::sendOnQueue(int row, QVariantMap message) {
    const QString target = targetNameForSend(row);
    const QString action = actionNameForSend(row);
    const QString bundleId = watchedBundleId(target);
    const bool isScan = row == ROW_SCAN;
    if (isScan) {
        // Written and queued before a send is tried, even when the engine runs, so that this
        // message cannot overtake older ones still waiting.
        keepScan(message);
        deliverQueuedScans();
        return;
    } else if (!bundleId.isEmpty() && !m_isLaunched(bundleId)) {
        return;
    }
    if (isTarget(target, QVXPC_PROCESS_DAZU)) {
        // Ten checks 500 ms apart hold the send queue for up to about 5 seconds, and later sends
        // wait behind it. After the last check the message goes out whether or not the program has
        // finished launching.
        for (int i = 0; i < kLaunchWaitChecks && !m_isFinishedLaunching(bundleId); ++i)
            QThread::msleep(kLaunchWaitIntervalMs);
    }
    sendNow(row, target, action, message);
}

// One attempt with no retry; a failure is only logged. The callbacks capture the two names and not
// this object, so they may run after it has gone.
void QVXPCController::sendNow(int row, const QString& target, const QString& action,
                              const QVariantMap& message) {
    QVXPCService* service = QVXPCService::sharedXPCService();
    if (isNeedUseSend4M1(row, message)) {
        service->sendInfo4M1(target, message, [target, action](const QVXPCError& e) {
            if (e.code != kCodeSuccess)
                QVLOG_WARN("[XPC] send xpc message for M1 to %s failed, action name is %s, error code is %d.",
                           qUtf8Printable(target), qUtf8Printable(action), e.code);
            else
                QVLOG_DEBUG("[XPC] send xpc message for M1 to %s success, action name is %s.",
                            qUtf8Printable(target), qUtf8Printable(action));
        });
    } else {
        service->sendInfo(target, message, [target, action](const QVXPCError& e) {
            if (e.code != kCodeSuccess)
                QVLOG_WARN("[XPC] send xpc message to %s failed, action name is %s, error code is %d.",
                           qUtf8Printable(target), qUtf8Printable(action), e.code);
            else
                QVLOG_DEBUG("[XPC] send xpc message to %s success, action name is %s.",
                            qUtf8Printable(target), qUtf8Printable(action));
        });
    }
}

// Queues the message even when its file cannot be written; the entry then has an empty file name
// and lasts as long as this process.
void QVXPCController::keepScan(const QVariantMap& message) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    KeptScan kept{QString(), message, now.toMSecsSinceEpoch()};
    std::lock_guard lock(m_scanMutex);
    if (m_queuedScans.size() >= kMaxQueuedScanMessages) {
        QVLOG_ERROR("[XPC] %zu SCAN messages wait for the registration engine; this one is offered at once",
                    m_queuedScans.size());
        // A time of 0 makes the age the whole span since the epoch, so deliverQueuedScans finds
        // the entry past its bound when it reaches the front. The record in the file still carries
        // the real time.
        kept.keptAtMs = 0;
    }
    const QString folder = keptScanFolder();
    // The result is an error value that tests true on failure. Mode 0700 leaves the folder to this
    // user alone.
    if (qv::fs::makeDirs(folder.toStdString(), 0700)) {
        QVLOG_ERROR("[XPC] cannot make %s; the SCAN message is kept in memory only", qUtf8Printable(folder));
    } else {
        // Names sort in the order the messages were kept.
        const QString file = QStringLiteral("%1/%2-%3.plist")
                                 .arg(folder)
                                 .arg(kept.keptAtMs, 13, 10, QLatin1Char('0'))
                                 .arg(++m_keptSequence, 8, 10, QLatin1Char('0'));
        QString error;
        if (qv::plist::writePlist(file, QVariantMap{{kKeptMessageKey, message}, {kKeptAtKey, now}},
                                  qv::plist::Format::Binary, &error))
            kept.file = file;
        else
            QVLOG_ERROR("[XPC] cannot keep the SCAN message in %s: %s; it is kept in memory only",
                        qUtf8Printable(file), qUtf8Printable(error));
    }
    m_queuedScans.push_back(std::move(kept));
}

// Runs on the send queue. The files are read into a local list without the lock, so that threads
// asking for counts do not wait for the disk, and the list is then put in front of the queue in
// one step.
void QVXPCController::loadKeptScans() {
    const QString folder = keptScanFolder();
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.plist")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    std::deque<KeptScan> loaded;
    for (const QString& name : names) {
        const QString file = folder + QLatin1Char('/') + name;
        QString error;
        const QVariantMap record = qv::plist::readPlist(file, &error).toMap();
        const QVariant message = record.value(kKeptMessageKey);
        if (message.typeId() != QMetaType::QVariantMap) {
            // Half a file cannot be: they are written whole and renamed. Anything else is left alone.
            QVLOG_ERROR("[XPC] ignored the unreadable kept SCAN message %s: %s", qUtf8Printable(file),
                        qUtf8Printable(error));
            continue;
        }
        const QDateTime at = record.value(kKeptAtKey).toDateTime();
        // The age carries over from the earlier run: with a bound of 120000 ms, a message kept
        // three minutes ago is offered now instead of sent. One without a valid time counts as
        // kept now and gets the full wait.
        loaded.push_back({file, message.toMap(),
                          at.isValid() ? at.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch()});
        // Continues the numbering above the highest one found: a name ending in -00000042.plist
        // yields 42, and the next file gets 43.
        m_keptSequence = std::max<uint64_t>(
            m_keptSequence, name.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toULongLong());
    }
    if (loaded.empty()) return;
    QVLOG_NOTICE("[XPC] %zu SCAN messages kept by an earlier run wait for the registration engine",
                 loaded.size());
    {
        std::lock_guard lock(m_scanMutex);
        // They were kept before anything this run sends.
        m_queuedScans.insert(m_queuedScans.begin(), loaded.begin(), loaded.end());
    }
    deliverQueuedScans();
}

// Must run on the main thread, whose event loop fires the timer. As this object is the timer's
// context, nothing fires once it has been destroyed.
void QVXPCController::scheduleScanRetry() {
    QTimer::singleShot(m_retryIntervalMs, this, [this] {
        {
            std::lock_guard lock(m_scanMutex);
            // Cleared before the delivery is queued, so that a delivery which still finds no
            // engine can ask for the next retry.
            m_scanRetryScheduled = false;
        }
        m_sendQueue->async([this] { deliverQueuedScans(); });
    });
}

// Each turn of the loop returns, gives up an overdue front entry and looks at the next, or leaves
// the loop to send. The entry being sent stays in the queue until onScanSent, so a failed send or
// a restart does not lose it.
void QVXPCController::deliverQueuedScans() {
    KeptScan head;
    for (;;) {
        {
            std::lock_guard lock(m_scanMutex);
            // One send at a time keeps the order; onScanSent calls this again after a delivery.
            if (m_scanInFlight || m_queuedScans.empty()) return;
            head = m_queuedScans.front();
            // With a bound of 120000, a message kept at 1000000 is due from 1120000 on. The age is
            // tested before the engine, so an overdue message is offered even while the engine
            // runs.
            const bool due = QDateTime::currentMSecsSinceEpoch() - head.keptAtMs >= m_keptBoundMs;
            if (!due) {
                // The engine takes messages once it is registered on the bus.
                if (m_isLaunched(bundleIdRegister()) && m_isFinishedLaunching(bundleIdRegister())) {
                    // Set under the same lock as the look at the front entry; from here on
                    // offerKeptScan leaves that entry in place.
                    m_scanInFlight = true;
                    break;
                }
                // Logged when the number waiting has changed; otherwise each retry would repeat
                // the line.
                if (m_queuedScans.size() != m_loggedWaiting) {
                    m_loggedWaiting = m_queuedScans.size();
                    QVLOG_NOTICE(
                        "[XPC] the registration engine is not running; SCAN message kept (%zu waiting)",
                        m_queuedScans.size());
                }
                if (!m_scanRetryScheduled) {
                    m_scanRetryScheduled = true;
                    // The object may be gone by the time the main thread gets here, so the task
                    // tests a QPointer instead of relying on this.
                    mainQueueAsync([self = QPointer<QVXPCController>(this)] {
                        if (self) self->scheduleScanRetry();
                    });
                }
                return;
            }
            m_queuedScans.pop_front();
        }
        // Called after the lock is released, because offerScan takes m_scanMutex itself and the
        // mutex is not recursive.
        offerScan(head);
    }
    const QString target = targetNameForSend(ROW_SCAN);
    QVXPCService::sharedXPCService()->sendInfo(target, head.message, [link = m_link](const QVXPCError& e) {
        // Held until the task is queued, so the destructor cannot clear the owner and drop the
        // queue halfway through.
        std::lock_guard lock(link->mutex);
        if (!link->owner) return;
        if (e.code != kCodeSuccess)
            QVLOG_WARN(
                "[XPC] send xpc message to %s failed, action name is SCAN, error code is %d; it is kept.",
                QVXPC_PROCESS_DBREGISTE, e.code);
        QVXPCController* owner = link->owner;
        const bool delivered = e.code == kCodeSuccess;
        owner->m_sendQueue->async([owner, delivered] { owner->onScanSent(delivered); });
    });
}

// Ends the send that set m_scanInFlight. New messages join at the back and offerKeptScan passes
// over an entry on its way, so the front is the one acknowledged.
void QVXPCController::onScanSent(bool delivered) {
    KeptScan done;
    {
        std::lock_guard lock(m_scanMutex);
        m_scanInFlight = false;
        if (delivered && !m_queuedScans.empty()) {
            done = m_queuedScans.front();
            m_queuedScans.pop_front();
            // Makes the next wait log its count even when it equals the last one logged.
            m_loggedWaiting = 0;
        } else if (!delivered && !m_scanRetryScheduled) {
            // A failed message stays at the front and is tried again after the retry interval,
            // until it is delivered or due.
            m_scanRetryScheduled = true;
            mainQueueAsync([self = QPointer<QVXPCController>(this)] {
                if (self) self->scheduleScanRetry();
            });
        }
    }
    if (delivered) {
        QVLOG_DEBUG("[XPC] send xpc message to %s success, action name is SCAN.", QVXPC_PROCESS_DBREGISTE);
        // Removed only after the acknowledgement. If the program stops between the two, the next
        // run finds the file and sends the message again.
        if (!done.file.isEmpty()) {
            if (const qv::fs::Error e = qv::fs::removeFile(done.file.toStdString()))
                QVLOG_ERROR("[XPC] cannot remove the delivered SCAN message: %s", e.message().c_str());
        }
        deliverQueuedScans();
    }
}

// Gives up one message: moves its PDF files, removes its record, closes the scan's work folder
// when this was its last message, and posts the notice. The caller must not hold m_scanMutex.
void QVXPCController::offerScan(const KeptScan& kept) {
    QStringList files;
    collectPdfFiles(kept.message, files);
    const QString content = kept.message.value(QStringLiteral("ContentFilePath")).toString();
    // The content file is a plist that can name further PDF files; those already found in the
    // message are not added again.
    if (!content.isEmpty()) collectPdfFiles(qv::plist::readPlist(content), files);
    QString folder = m_offerFolder;
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QStringList offered;
    if (!files.isEmpty()) {
        if (const qv::fs::Error e = qv::fs::makeDirs(folder.toStdString()))
            QVLOG_ERROR("[XPC] cannot make %s: %s", qUtf8Printable(folder), e.message().c_str());
    }
    for (const QString& file : files) {
        std::string to;
        if (const qv::fs::Error e = qv::fs::moveToFreeName(file.toStdString(), folder.toStdString(), &to)) {
            QVLOG_ERROR("[XPC] cannot move %s to %s: %s", qUtf8Printable(file), qUtf8Printable(folder),
                        e.message().c_str());
            offered << file; // it stays where it is, and the notice names it there
        } else {
            offered << QString::fromStdString(to);
        }
    }
    QVLOG_ERROR("[XPC] the registration engine did not take the SCAN message of scan %s in time; its files "
                "are offered: %s",
                qUtf8Printable(kept.message.value(QStringLiteral("ScanID")).toString()),
                qUtf8Printable(offered.join(QLatin1String(", "))));
    // Removed after the moves, so that a stop in the middle leaves the record for the next run to
    // offer again.
    if (!kept.file.isEmpty()) qv::fs::removeFile(kept.file.toStdString());
    // Once the scan's closing message is given up too, nothing of it is kept any longer: its work
    // folder is the engine's to clear at its next start (with what an engine took of the scan and
    // did not store, offered again).
    const QString scanId = kept.message.value(QStringLiteral("ScanID")).toString();
    QString work;
    {
        std::lock_guard lock(m_scanMutex);
        // A message may carry the work folder without being the last, so the folder is remembered
        // by scan. The message with LastContent 1 takes it out again; if none was remembered, work
        // stays empty and nothing is marked.
        if (const QString w = kept.message.value(QStringLiteral("WorkingPath")).toString(); !w.isEmpty())
            m_offeredWorkFolders.insert(scanId, w);
        if (kept.message.value(QStringLiteral("LastContent")).toInt() == 1)
            work = m_offeredWorkFolders.take(scanId);
    }
    // The mark is written before the engine is told, since the mark is what it acts on. While
    // another message of this scan is still queued, neither happens.
    if (!work.isEmpty() && keptScanMessages(scanId) == 0 &&
        markScanEnded(work, QString::fromStdString(qv::paths::workDir()), scanId, true))
        tellScanEnded(scanId);
    const QVariantMap message = kept.message;
    mainQueueAsync([self = QPointer<QVXPCController>(this), message, offered] {
        if (self && self->m_offerHandler) self->m_offerHandler(message, offered);
    });
}

size_t QVXPCController::queuedScanMessages() const {
    std::lock_guard lock(m_scanMutex);
    return m_queuedScans.size();
}

// A message on its way is counted too, as it stays queued until it is acknowledged.
size_t QVXPCController::keptScanMessages(const QString& scanId) const {
    std::lock_guard lock(m_scanMutex);
    size_t n = 0;
    for (const KeptScan& kept : m_queuedScans)
        if (kept.message.value(QStringLiteral("ScanID")).toString() == scanId) ++n;
    return n;
}

// Only asks; the answer comes back as a received message through the message handler. The question
// is neither kept nor repeated, and a failure is only logged.
void QVXPCController::askScanStored(const QString& scanId, const QStringList& contentIds) {
    const QVariantMap message{{QLatin1String(ACTION), QStringLiteral("SCAN_REGISTER_CHECK")},
                              {QStringLiteral("ScanID"), scanId},
                              {QStringLiteral("ContentIDs"), contentIds}};
    m_sendQueue->async([message] {
        QVXPCService::sharedXPCService()->sendInfo(
            QLatin1String(QVXPC_PROCESS_DBREGISTE), message, [](const QVXPCError& e) {
                if (e.code != kCodeSuccess)
                    QVLOG_WARN(
                        "[XPC] asking the registration engine for a stored scan failed, error code is %d.",
                        e.code);
            });
    });
}

// Takes the scan's entries out under the lock and offers them after releasing it, on the caller's
// thread rather than the send queue.
void QVXPCController::offerKeptScan(const QString& scanId) {
    std::vector<KeptScan> given;
    {
        std::lock_guard lock(m_scanMutex);
        // A message on its way stays: its send ends first.
        for (auto it = m_queuedScans.begin() + (m_scanInFlight && !m_queuedScans.empty() ? 1 : 0);
             it != m_queuedScans.end();) {
            if (it->message.value(QStringLiteral("ScanID")).toString() == scanId) {
                given.push_back(*it);
                // Erasing from a deque invalidates its iterators, so the loop goes on from the one
                // returned.
                it = m_queuedScans.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const KeptScan& kept : given)
        offerScan(kept);
}

void QVXPCController::tellScanEnded(const QString& scanId) {
    const QVariantMap message{{QLatin1String(ACTION), QStringLiteral("SCAN_ENDED")},
                              {QStringLiteral("ScanID"), scanId}};
    m_sendQueue->async([message] {
        QVXPCService::sharedXPCService()->sendInfo(
            QLatin1String(QVXPC_PROCESS_DBREGISTE), message, [](const QVXPCError& e) {
                // An engine that is not running clears the folder at its start.
                if (e.code != kCodeSuccess)
                    QVLOG_NOTICE("[XPC] the ended scan is left to the registration engine's next start (%d).",
                                 e.code);
            });
    });
}

// The empty task runs after those queued before it. It says nothing of acknowledgements, and SCAN
// messages may still wait in m_queuedScans.
void QVXPCController::flushSends() {
    m_sendQueue->sync([] {});
}

void QVXPCController::sendFirmUpdateMessage(int deviceType,
                                            const std::function<int(const QVariantMap&)>& writeNotice) {
    // Types outside this list have no notice and end here; type 17, for example, is stored as
    // DeviceType17.
    static const int types[] = {16, 17, 18, 19, 32, 40, 50, 51, 52};
    if (std::find(std::begin(types), std::end(types), deviceType) == std::end(types)) {
        QVLOG_WARN("strUpdateID is nil.");
        return;
    }
    const QVariantMap notice{
        {QStringLiteral("Firm_Update_ID"), QStringLiteral("DeviceType%1").arg(deviceType)}};
    // The message carries only its ACTION, so the notice has to be stored first; without a writer,
    // or when it fails, nothing is sent.
    if (writeNotice && writeNotice(notice) == 0) sendXPCMessage(ROW_DAZU_FIRMUPDATE, std::nullopt);
}

} // namespace qv::resident
