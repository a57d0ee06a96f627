/*
 * Decides whether the service may run, then keeps a server controller in step with signals, bus
 * events and login-session changes. The launch sequence checks the region and the instance lock
 * before it installs handlers, clears session folders and queues the first server start. Starts
 * and stops are blocks on cmdQueue_, so they run one after another, while the main thread reads
 * the current controller through a mutex-guarded shared pointer. A result file reaches openFiles
 * from the command line or an open event; once checked, its file list goes into the session's
 * context.
 */
#include "AppDelegate.h"

#include "PlistManager.h"
#include "SessionManager.h"
#include "WebSDKLog.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/appevents/AppEvents.h"
#include "qv/launch/Launch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QUrl>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::websdk {

namespace {

// Read end first, write end second; both stay -1 until the launch sequence creates the pipe, which
// it does before it installs the signal handlers.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where locks, allocation and Qt calls are forbidden, so it only passes
// the signal number on as one byte; onSignal does the work later on the main thread.
void onSignalCaught(int signal) {
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

constexpr char kLogin1[] = "org.freedesktop.login1";

// The region of a locale identifier such as "ja_JP" or "ja-Hira-jp"; empty without one.
QString regionOf(const QString& identifier) {
    // The dot and the at sign cut off encodings and modifiers too: "ja_JP.UTF-8" gives ja, JP,
    // UTF, 8 and returns JP at the second part. "C.UTF-8" stops at UTF, which is neither a region
    // nor four characters long, and returns empty.
    const QStringList parts = identifier.split(QRegularExpression(QStringLiteral("[-_@.]")));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& p = parts.at(i);
        const bool letters = p.size() == 2 && p.at(0).isLetter() && p.at(1).isLetter();
        // Three digits are the numeric form of a region, as in "es-419".
        const bool digits = p.size() == 3 && p.at(0).isDigit() && p.at(1).isDigit() && p.at(2).isDigit();
        if (letters || digits) return p.toUpper();
        if (p.size() != 4) break; // only a script may stand between language and region
    }
    return {};
}

// Whether a path is a regular file (not a link) directly inside `folder`.
bool isPlainFileIn(const QString& path, const QString& folder) {
    // lstat looks at the entry itself, so a symbolic link fails the S_ISREG test even when it
    // points to a regular file.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const QFileInfo info(path);
    // Comparing canonical paths lets two spellings of one folder match, for example with ".." or a
    // linked parent. The folder itself must still not be a link.
    return QFileInfo(info.absolutePath()).canonicalFilePath() == QFileInfo(folder).canonicalFilePath() &&
           !QFileInfo(folder).isSymLink();
}

} // namespace

AppDelegate::AppDelegate(QStringList arguments, QObject* parent)
    : QObject(parent), arguments_(std::move(arguments)),
      cmdQueue_(std::string(qv::kSuitePrefix) + ".QuvindraWebSDKService.CommandQueue") {}

AppDelegate::~AppDelegate() {
    // Waits its turn behind the blocks already queued, which capture this, and then drops the
    // controller on the same queue that starts and stops it.
    cmdQueue_.sync([this] { setController(nullptr); });
}

// Returns its own reference, so the caller can go on using the controller after another thread has
// replaced or cleared it. Call it once per task and keep the result; two calls may give different
// answers.
std::shared_ptr<WebServerController> AppDelegate::controller() const {
    QMutexLocker locker(&controllerMutex_);
    return webServerController_;
}

void AppDelegate::setController(std::shared_ptr<WebServerController> controller) {
    // Declared outside the locked scope so that a last reference is released after the mutex is
    // free; a controller's destructor then never runs under controllerMutex_.
    std::shared_ptr<WebServerController> old;
    {
        QMutexLocker locker(&controllerMutex_);
        old = std::exchange(webServerController_, std::move(controller));
    }
}

// Returns 0 to carry on, -1 when the region check fails and -2 when another instance holds the
// lock. Both refusals come before any handler is installed or any session folder is removed.
int AppDelegate::applicationDidFinishLaunching() {
    if (arguments_.size() > 1) {
        WS_LOG_NOTICE("Arguments: " + arguments_.join(u' '));
        // What follows the program is the result file handed over at the start.
        for (qsizetype i = 1; i < arguments_.size(); ++i) {
            const QUrl url(arguments_.at(i));
            filesToOpen_ << (url.isLocalFile() ? url.toLocalFile() : arguments_.at(i));
        }
        arguments_ = arguments_.mid(0, 1);
    }
    const QString version = QCoreApplication::applicationVersion();
    WS_LOG_NOTICE(
        "Server is starting. (Version: " + (version.isEmpty() ? QStringLiteral("UNKNOWN") : version) + ")");
    if (!isStartUpStatusOk(QStringLiteral("JP"))) {
        WS_LOG_NOTICE("The language of the current system is not supported.");
        return -1;
    }
    // Zero means this process now holds the lock. A positive value is the process id of the
    // running instance and can be sent an event; a negative one still ends the start, but with
    // nobody to hand the file to.
    if (const pid_t other = qv::launch::takeInstanceLock(QStringLiteral("QuvindraWebSDKService"));
        other != 0) {
        WS_LOG_WARN("Instance of current program already exists.");
        // A start with a result file hands it to the running instance.
        if (other > 0 && !filesToOpen_.isEmpty() && qv::appevents::start()) {
            QVariantList urls;
            // Made absolute here because the running instance may have another working directory,
            // against which a relative path would name a different file.
            for (const QString& file : filesToOpen_)
                urls << QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
            // The same event pair that the open handler below is registered for, so the running
            // instance treats the files as if they had been opened there. The wait for it is
            // limited to ten seconds.
            qv::appevents::sendEvent(other, qv::appevents::fourCharCode("aevt"),
                                     qv::appevents::fourCharCode("odoc"), {{QStringLiteral("----"), urls}},
                                     10000);
        }
        return -2;
    }

    // Non-blocking on both ends: the handler must not hang on a full pipe, and the read loop in
    // onSignal ends when the pipe is empty. If no pipe can be made, the signals keep their
    // previous handling.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        struct sigaction action = {};
        action.sa_handler = onSignalCaught;
        sigemptyset(&action.sa_mask);
        // Lets many system calls that a signal interrupts resume by themselves instead of failing
        // with EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
        signalSources_ = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        connect(signalSources_.get(), &QSocketNotifier::activated, this, &AppDelegate::onSignal);
    }
    watchConsoleSession();
    // Handlers are registered before the event bus is started below, so an early event already
    // finds its receiver. Main-thread delivery keeps them on the same thread as the other slots.
    qv::appevents::installHandler(
        qv::appevents::fourCharCode("wsec"), qv::appevents::fourCharCode("wsid"),
        [this](const qv::appevents::Event&) {
            methodScanCompletedEvent();
            return QVariantMap();
        },
        qv::appevents::Delivery::MainThread);
    qv::appevents::installHandler(
        qv::appevents::fourCharCode("aevt"), qv::appevents::fourCharCode("odoc"),
        [this](const qv::appevents::Event& event) {
            QStringList paths;
            for (const QVariant& item : event.parameters.value(QStringLiteral("----")).toList()) {
                const QUrl url(item.toString());
                paths << (url.isLocalFile() ? url.toLocalFile() : item.toString());
            }
            openFiles(paths);
            return QVariantMap();
        },
        qv::appevents::Delivery::MainThread);
    // Must stay after the instance lock: a second start has returned by now and so cannot remove
    // the folders of the running instance's sessions.
    SessionManager::removeAllSessionFolder();
    QString error;
    // A failure is only logged; the server is still started.
    if (!qv::appevents::start(&error)) WS_LOG_ERROR("The event bus is not reachable. " + error);
    watchSessionBus();
    startServerAsync(QStringLiteral("Normal"));
    if (!filesToOpen_.isEmpty()) {
        const QStringList files = std::exchange(filesToOpen_, {});
        // Queued, so the files are handled once the event loop runs, after this method has
        // returned.
        QMetaObject::invokeMethod(
            this, [this, files] { openFiles(files); }, Qt::QueuedConnection);
    }
    return 0;
}

// Compares the region in the locale file with the wanted one, ignoring case. With "JP", "ja_JP"
// passes, while "en_US" and a bare "ja" fail; a missing, unreadable or wrongly encoded file fails
// as well.
bool AppDelegate::isStartUpStatusOk(const QString& targetLang) {
    const std::optional<QString> path = getPathFor(AppSpecificPath::LOCATE_FILE);
    if (!path) {
        WS_LOG_ERROR("Can not get full path of locale file.");
        return false;
    }
    if (!QFileInfo::exists(*path)) {
        WS_LOG_ERROR("Locale file does not exist. (" + *path + ")");
        return false;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        WS_LOG_ERROR("Can not read locale file. (" + *path + ")");
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what performs the decoding; the decoder call alone returns a
    // deferred result, and hasError() below would have nothing to report yet.
    const QString text = QString(decoder(file.read(4096))).trimmed();
    if (decoder.hasError()) {
        WS_LOG_ERROR("Can not read locale file. (" + *path + ")");
        return false;
    }
    const QString region = regionOf(text);
    return !region.isEmpty() && region.compare(targetLang, Qt::CaseInsensitive) == 0;
}

void AppDelegate::onSignal() {
    char byte = 0;
    // One activation may stand for several signals, so the pipe is read until it is empty.
    while (::read(g_signalPipe[0], &byte, 1) == 1) {
        // SIGINT works as a switch: it stops a present server and starts an absent one. The queued
        // block checks the state again, since earlier blocks may have changed it.
        if (byte == SIGINT) {
            if (controller())
                shutdownServerAsync(QStringLiteral("SIGINT"), false);
            else
                startServerAsync(QStringLiteral("SIGINT"));
        } else if (byte == SIGTERM) {
            terminate(QStringLiteral("SIGTERM"));
        }
    }
}

void AppDelegate::terminate(const QString& from) {
    // A consent prompt on screen is refused, so that the request waiting for it can end.
    if (QWidget* prompt = QApplication::activeModalWidget()) prompt->close();
    shutdownServerAsync(from, true);
}

void AppDelegate::watchSessionBus() {
    // The service belongs to the session that started it: it holds one of the machine's few ports,
    // which the next session's service needs, and without the session's bus it cannot reach the
    // scan daemon any more. The bus connection tells its own end with a local signal.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                SLOT(onSessionBusGone()));
}

void AppDelegate::onSessionBusGone() {
    WS_LOG_NOTICE("The session bus has gone; the service ends with its session.");
    terminate(QStringLiteral("SessionEnd"));
}

// Tries the ports from kBasePort upwards, 45537 to 45551, and keeps the first controller that
// starts. When none does, the program ends with status -4.
void AppDelegate::startServerAsync(const QString& from) {
    cmdQueue_.async([this, from] {
        if (controller()) {
            WS_LOG_WARN("Server already started. (" + from + ")");
            return;
        }
        WS_LOG_NOTICE("Start the server. (" + from + ")");
        for (int i = 0; i < kTryPortCount; ++i) {
            auto candidate = std::make_shared<WebServerController>(kBasePort + i);
            // Set before the controller is published, so no other thread can fetch one that has
            // not yet taken over the session's state.
            candidate->outOfService.store(!sessionActive_.load());
            setController(candidate);
            try {
                candidate->startServer();
                return;
            } catch (const SdkError&) {
                // Withdraws the failed candidate; otherwise the next start request would take it
                // for a running server.
                setController(nullptr);
            }
        }
        WS_LOG_ERROR("Server start failed. (" + from + ")");
        // This block runs on the command queue, so the exit call is passed to the application
        // object's thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(-4); });
    });
}

// An ordinary shutdown is refused while a session is open. With beTerminated set, neither a
// session nor a missing server holds it back, and the program exits with status 0.
void AppDelegate::shutdownServerAsync(const QString& from, bool beTerminated) {
    cmdQueue_.async([this, from, beTerminated] {
        const std::shared_ptr<WebServerController> current = controller();
        if (!beTerminated) {
            if (!current) {
                WS_LOG_WARN("The server has already been shut down. (" + from + ")");
                return;
            }
            if (current->currentSessionId()) {
                WS_LOG_WARN("The server cannot be shut down because it is scanning. (" + from + ")");
                return;
            }
            WS_LOG_NOTICE("Shut down the server. (" + from + ")");
            current->shutdownServer();
            setController(nullptr);
            return;
        }
        WS_LOG_NOTICE("Shut down the server and terminate program. (" + from + ")");
        if (current) current->shutdownServer();
        setController(nullptr);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    });
}

// A controller that outlived the switch because a session was open is simply reopened, and the
// queued start then finds it and does nothing more. If the server had been shut down, the start
// creates a new one.
void AppDelegate::methodSessionDidBecomeActiveNotification() {
    if (const auto current = controller()) {
        current->outOfService.store(false);
        WS_LOG_NOTICE("Service has been reopened for the current user.");
    }
    startServerAsync(QStringLiteral("BecomeActive"));
}

void AppDelegate::methodSessionDidResignActiveNotification() {
    if (const auto current = controller()) {
        // Flagged at once rather than on the queue, because the shutdown below may be refused
        // during a scan and the controller then lives on, out of service.
        current->outOfService.store(true);
        WS_LOG_NOTICE("Service to the current user has been temporarily suspended.");
    }
    shutdownServerAsync(QStringLiteral("ResignActive"), false);
}

void AppDelegate::watchConsoleSession() {
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a system bus or a login session nothing is watched, and sessionActive_ keeps its
    // initial value of true.
    if (!bus.isConnected()) return;
    QDBusInterface manager(kLogin1, QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    const QDBusReply<QDBusObjectPath> session =
        manager.call(QStringLiteral("GetSessionByPID"), quint32(::getpid()));
    if (!session.isValid()) return;
    bus.connect(kLogin1, session.value().path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), this,
                SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void AppDelegate::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList&) {
    // The signal covers other interfaces and properties of the same object, and carries just the
    // values that changed.
    if (interface != QLatin1String("org.freedesktop.login1.Session") ||
        !changed.contains(QStringLiteral("Active")))
        return;
    const bool active = changed.value(QStringLiteral("Active")).toBool();
    if (active == sessionActive_) return;
    // Stored before the calls below, because the start they queue reads it to set the new
    // controller's outOfService.
    sessionActive_ = active;
    if (active)
        methodSessionDidBecomeActiveNotification();
    else
        methodSessionDidResignActiveNotification();
}

void AppDelegate::methodScanCompletedEvent() {
    WS_LOG_NOTICE("ScanCompletedEvent received.");
    // Releases the semaphore that the controller gives out, if there is one; without a controller
    // or a semaphore the event has no effect.
    if (const auto current = controller())
        if (const auto semaphore = current->waitForScanResults()) semaphore->release();
}

// Records a status before each step, so after an early return the controller still shows the step
// that was not passed. Nothing here wakes a waiting request; methodScanCompletedEvent releases the
// semaphore.
void AppDelegate::openFiles(const QStringList& paths) {
    const auto current = controller();
    if (!current) {
        WS_LOG_WARN("There is no server controller.");
        return;
    }
    current->setHandleScanResultStatus(HandleScanResult::GetCurrentSessionId);
    const std::optional<QString> sessionId = current->currentSessionId();
    if (!sessionId) {
        WS_LOG_WARN("Can't get current SessionId.");
        return;
    }
    current->setHandleScanResultStatus(HandleScanResult::GetFirstFilePath);
    if (paths.isEmpty()) {
        WS_LOG_WARN("The count of openFiles is zero.");
        return;
    }
    const QString path = QFileInfo(paths.first()).absoluteFilePath();
    current->setHandleScanResultStatus(HandleScanResult::GetSessionIdFromFilePath);
    const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    if (components.size() < 2) {
        WS_LOG_WARN("Can't get sessionId from filepath. (" + path + ")");
        return;
    }
    // The parent folder's name is taken as the session id: "/x/S1/r.plist" splits into x, S1,
    // r.plist, and index 3 - 2 = 1 gives S1.
    const QString fileSession = components.at(components.size() - 2);
    current->setHandleScanResultStatus(HandleScanResult::CheckSessionId);
    QString folder;
    try {
        // If this throws, folder stays empty and the check below rejects the file.
        folder = SessionManager::getSessionFolder(*sessionId);
    } catch (const SdkError&) {
    }
    // The file must lie directly in the waiting session's own folder, and be no link.
    if (fileSession != *sessionId || folder.isEmpty() || !isPlainFileIn(path, folder)) {
        WS_LOG_WARN("Invalid sessionId.");
        return;
    }
    current->setHandleScanResultStatus(HandleScanResult::GetUserContext);
    const UserContextRef context = SessionManager::getUserContext(*sessionId);
    if (!context) return;
    current->setHandleScanResultStatus(HandleScanResult::CheckFileIsPlist);
    const QString shown = QUrl::fromLocalFile(QFileInfo(path).path().section(u'/', 0, -2) + "/***/" +
                                              QFileInfo(path).fileName())
                              .toString();
    if (QFileInfo(path).suffix().toLower() != QLatin1String("plist")) {
        WS_LOG_WARN("The file is not a `.plist` file. (" + shown + ")");
        return;
    }
    current->setHandleScanResultStatus(HandleScanResult::GetContent);
    QStringList files;
    try {
        files = PlistManager::getScanFileInfo(path);
    } catch (const SdkError&) {
        WS_LOG_WARN("Plist file load failed. (" + shown + ")");
        return;
    }
    // The listed paths come from the file's content, so each has to pass the same folder test as
    // the file itself. One that fails is left out without rejecting the rest.
    QStringList inside;
    for (const QString& file : files) {
        if (isPlainFileIn(file, folder))
            inside << file;
        else
            WS_LOG_WARN("A listed file lies outside the session folder; it is ignored. (" +
                        QFileInfo(file).fileName() + ")");
    }
    WS_LOG_NOTICE(QStringLiteral("application(_:openFiles:) received %1 files.").arg(inside.size()));
    // The list is stored before the status turns to Completed, so that status is not shown without
    // its files.
    context->setCurrentScanFileInfos(inside);
    current->setHandleScanResultStatus(HandleScanResult::Completed);
}

} // namespace qv::websdk
