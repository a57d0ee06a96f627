/*
 * Runs the quick menu's life from start to end. A start with the two file arguments reads the scan
 * files, hands their paths on by signal and begins to watch two companion processes, whose end
 * closes the program. Meanwhile two event handlers answer a status query from the shared globals
 * and turn progress events into signals. Quit requests are swallowed until terminateNow has set
 * the shared flag, so every exit meant to succeed has to go through it.
 */
#include "QQMAppController.h"

#include "QQMCenter.h"

#include "QVLog/QVLog.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/Archive.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace qv::quickmenu {

// Set to 1 in terminateNow and read by applicationShouldTerminate; while it is 0 the event filter
// refuses quit requests.
unsigned char g_AppCanTerminate = 0;
unsigned char g_isAppActive = 0;
// 0 makes the status reply fall back to the quick menu's own name; with another value g_strAppName
// is sent as it was last set.
int g_nStatus = 0;
QString g_strAppName;

namespace {

using qv::appevents::fourCharCode;

// A handler is found by its class and id together, so the constructor and the destructor must use
// the same pairs.
constexpr auto kStatusClass = fourCharCode("qvcs");
constexpr auto kStatusId = fourCharCode("qmcs");
constexpr auto kProgressClass = fourCharCode("qmec");
constexpr auto kProgressId = fourCharCode("qmek");
// Tag of the archived records, used both to write replies and as the only one accepted when an
// event's data is read.
constexpr char kArchiveTag[] = "NSDictionary";

QString engineBundleId() {
    return QStringLiteral("jp.co.quelt.QvhRegister");
}
QString daemonBundleId() {
    return QStringLiteral("jp.co.quelt.QvhResident");
}

QByteArray archiveOf(const QString& rootKey, const QVariant& value) {
    return qv::plist::archiveRecord(QString::fromLatin1(kArchiveTag), {{rootKey, value}});
}

} // namespace

// Both handlers run on the main thread, because they use the unguarded globals and emit signals.
// qApp is null when no application object exists, and then no quit request can be filtered.
QQMAppController::QQMAppController(QObject* parent) : QObject(parent) {
    qv::appevents::installHandler(
        kStatusClass, kStatusId, [this](const qv::appevents::Event&) { return returnQMStatus(); },
        qv::appevents::Delivery::MainThread);
    qv::appevents::installHandler(
        kProgressClass, kProgressId,
        [this](const qv::appevents::Event& e) { return handleReviceEventCallBack(e.parameters); },
        qv::appevents::Delivery::MainThread);
    if (qApp) qApp->installEventFilter(this);
}

// The handlers hold a bare pointer to this object, so they must be gone before it is.
QQMAppController::~QQMAppController() {
    qv::appevents::removeHandler(kStatusClass, kStatusId);
    qv::appevents::removeHandler(kProgressClass, kProgressId);
}

// Exactly three arguments are accepted: the program path, the scan result and the scan info. Any
// other count shows an alert and leaves.
bool QQMAppController::applicationDidFinishLaunching(const QStringList& arguments) {
    if (arguments.size() != 3) {
        QVLOG_ERROR("start refused: %d arguments", int(arguments.size()) - 1);
        qv::appkit::Alert alert;
        alert.key = QStringLiteral("QQM_OPEN_ERR");
        alert.title = QStringLiteral("QUVINDRA_MANAGER");
        alert.message = QStringLiteral("QUVINDRA_MANAGER");
        alert.informative = QStringLiteral("QQM_OPEN_ERR");
        alert.buttons = {QStringLiteral("OK_BUTTON")};
        alert.style = 1;
        // The alert is modal, so the exit is asked for only after it has been answered.
        qv::appkit::AlertPresenter::current().runModal(alert);
        terminateNow();
        return false;
    }
    const QString scanResult = arguments.at(1), scanInfo = arguments.at(2);
    // The mode has to be read first, since loading the scan info needs it as its mask.
    const int mask = loadEscanModeFromScanResult(scanResult);
    loadScanInfoFromTmpFile(scanInfo, mask);
    loadScanFormatFromScanResult(scanResult);

    m_qmFiles = std::make_unique<QQMFiles>();
    m_qmFiles->setScanRstFile(scanResult);
    m_qmFiles->setTmpFile(scanInfo);
    const QString profile = getScanProfilePath(scanResult);
    // A missing profile does not stop the start; only the document type stays unread.
    if (!profile.isEmpty()) {
        m_qmFiles->setScanProfileSetFile(profile);
        loadDocTypeFromTmpFile(profile);
    } else {
        QVLOG_ERROR("err");
    }
    watchCompanions();
    // Emitted last, when all paths are set. The receiver gets a bare pointer; the controller keeps
    // ownership.
    emit initQMToMainController(m_qmFiles.get());
    return true;
}

void QQMAppController::watchCompanions() {
    auto& registry = qv::launch::Registry::shared();
    // A program that is unknown or not running leaves the pid at 0 and gets no watcher. The
    // watcher is a child of the controller and is deleted with it.
    const auto watch = [this, &registry](const QString& bundleId, pid_t* watched) {
        const auto program = registry.program(bundleId);
        if (!program) return;
        const pid_t pid = qv::launch::runningPid(*program);
        if (pid <= 0) return;
        *watched = pid;
        auto* watcher = new qv::launch::TerminationWatcher(pid, this);
        connect(watcher, &qv::launch::TerminationWatcher::terminated, this, [this, bundleId](pid_t ended) {
            QVLOG_NOTICE("%s (%d) ended: the quick menu closes", qPrintable(bundleId), int(ended));
            terminateNow();
        });
    };
    watch(engineBundleId(), &engine_);
    watch(daemonBundleId(), &daemon_);
    if (!engine_ && !daemon_) QVLOG_NOTICE("neither the engine nor the daemon runs: nothing watched");
}

void QQMAppController::terminateNow() {
    // The flag is set before the exit is queued, so a quit request arriving in between passes. The
    // zero timer leaves the exit to the event loop, as calling exit before the loop runs would
    // have no effect.
    g_AppCanTerminate = 1;
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

bool QQMAppController::applicationShouldTerminate() const {
    return g_AppCanTerminate != 0;
}

bool QQMAppController::eventFilter(QObject* watched, QEvent* event) {
    // A quit request (the Quit shortcut, the session) passes only on the quick menu's own way out.
    if (event->type() == QEvent::Quit && !applicationShouldTerminate()) {
        QVLOG_NOTICE("quit refused");
        // Returning true ends the event here, so the application never handles the refused
        // request.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void QQMAppController::applicationWillTerminate() {
    qv::notify::postNotification(QStringLiteral("QMClose"));
    // The process is about to end, so the notification is pushed out now.
    qv::notify::flushPosted();
}

void QQMAppController::setApplicationActive(bool active) {
    g_isAppActive = active ? 1 : 0;
    if (active) emit appActive();
}

QVariantMap QQMAppController::returnQMStatus() {
    // Resets a name left over from an earlier activity once the status is back at 0.
    if (g_nStatus == 0) g_strAppName = QString::fromLatin1(kStatusName);
    const QVariantMap status{{QStringLiteral("QMStatus"), g_nStatus},
                             {QStringLiteral("ApplicationName"), g_strAppName}};
    const QByteArray archive = archiveOf(QStringLiteral("ActionPickerClassicStatus"), status);
    if (archive.isEmpty()) {
        QVLOG_ERROR("get QM status err, errCode:[%d]", -108);
        return {};
    }
    return {{QStringLiteral("qmpk"), archive}};
}

QVariantMap QQMAppController::handleReviceEventCallBack(const QVariantMap& parameters) {
    // Built first because every path returns it: the sender gets the same 0 whether or not its
    // data could be read.
    const QVariantMap reply{{QStringLiteral("qmrk"), archiveOf(QStringLiteral("kReplyStatusDecode"), 0)}};
    QVLOG_DEBUG("AI OCR progress: start");
    const QVariant data = parameters.value(QStringLiteral("qmed"));
    if (data.typeId() != QMetaType::QByteArray) {
        QVLOG_DEBUG("AI OCR progress: no qmed data");
        return reply;
    }
    const auto decoded = qv::plist::unarchiveRecord(data.toByteArray(), {QString::fromLatin1(kArchiveTag)});
    if (!decoded) {
        QVLOG_DEBUG("AI OCR progress: no unarchiver");
        return reply;
    }
    const QVariant message = decoded->value(QStringLiteral("kMessage"));
    if (message.typeId() != QMetaType::QVariantMap) {
        QVLOG_DEBUG("AI OCR progress: no kMessage");
        return reply;
    }
    const QVariantMap d = message.toMap();
    // Missing keys read as 0, so a message with neither key counts as progress to show. DonePages
    // 3, or any error code other than 0, makes it a result.
    if (d.value(QStringLiteral("DonePages")).toLongLong() == 0 &&
        d.value(QStringLiteral("ErrorCode")).toLongLong() == 0) {
        // Sent twice, for listeners of this object and for those of the shared center.
        emit aiOcrShow(d);
        emit QQMCenter::shared().aiOcrShow(d);
    } else {
        emit aiOcrResult(d);
        emit QQMCenter::shared().aiOcrResult(d);
    }
    QVLOG_DEBUG("AI OCR progress: end");
    return reply;
}

} // namespace qv::quickmenu
