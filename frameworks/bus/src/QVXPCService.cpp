// The message bus service: request and reply dictionaries between the suite's programs.
//
// Design
//   One service object per process (sharedXPCService). A program connects under its register name:
//   the name table (a defaults suite shared by all programs) maps the name to its pid, and the
//   app-event handler of class 'qvec', id 'qvek' receives. A send looks the destination up in the
//   name table, checks that the pid runs the destination's program, and goes out as one event from
//   the send queue, one at a time in call order; large messages travel as payload files.
//
// States
//   not connected --connect(name)--> connected(name, handler) --connect(other name)--> ...
//   connect() clears the name and handler and removes the event handler first, then installs the
//   event handler, then writes the name table, then keeps the name and handler, so a sender that
//   finds this pid in the table can deliver at once. An empty name is refused (code 1) and changes
//   nothing; a failed installation leaves the service not connected (code 7). Before it writes its
//   own entry, connect removes the entries whose pid no longer runs the program registered under the
//   name (a killed program leaves its entry behind, and its pid may be reused); a name whose entry
//   still runs its program is taken by another instance of the same executable only (a relaunch
//   while the last instance still ends), anyone else is refused (code 7) and logged. invalidate removes this
//   process's entry under its current name, so a program that quits leaves none.
//
// Callers
//   Every program of this user can write the table, so no entry is taken on its word: a pid counts
//   for a name only while /proc/<pid>/exe is the name's program inside the suite's program folders
//   (programFolders: the build's and the install's, whoever asks), never a copy of it elsewhere under
//   the same file name.
//
// Invariants
//   - every received message is acknowledged on the receiving thread at once, whatever becomes of
//     it; its handler runs later on the receive queue, one message at a time, in arrival order;
//   - SRC_NAME of a received message is the name the table gives the sender's pid (which comes from
//     the bus), or else a name nobody registered; never another process's registered name;
//   - the name, handler and sendDic change only under `fields`; connect runs inside `section`.

#include "QuvindraXPCFrw/QVXPCService.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appevents/PayloadFile.h"
#include "qv/appevents/WireData.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Processes.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <unistd.h>

using namespace qv::xpc;
namespace ae = qv::appevents;

bool LOG_OUT = false;

#define XPC_TRACE(...)                                                                                       \
    do {                                                                                                     \
        if (LOG_OUT) QVXPCLog(__VA_ARGS__);                                                                  \
    } while (0)
#define XPC_TRACE_ERROR(tag)                                                                                 \
    XPC_TRACE("QuvindraXPCFrw:FUN : %s,LINE : %d，ERROR : %s", __func__, __LINE__, tag)

namespace {

constexpr ae::FourCharCode kClass = ae::fourCharCode("qvec");
constexpr ae::FourCharCode kId = ae::fourCharCode("qvek");

std::mutex g_overrideMutex;
QMap<QString, QString>& overrides() {
    static QMap<QString, QString> map;
    return map;
}

// The program a register name stands for: its executable's file name, and whether a test named it
// (setProcessNameOverride), in which case the file name alone is compared.
struct ExpectedProgram {
    QString fileName;
    bool overridden = false;
};

ExpectedProgram expectedProgram(const QString& registerName) {
    {
        std::lock_guard lock(g_overrideMutex);
        auto it = overrides().constFind(registerName);
        if (it != overrides().constEnd()) return {*it, true};
    }
    return {QVXPCService::convertString(registerName), false};
}

QString expectedProcessName(const QString& registerName) {
    return expectedProgram(registerName).fileName;
}

// Whether `pid` runs `program`: an executable of that file name inside one of the suite's program
// folders. A copy of the program anywhere else is someone else's program.
bool runsProgram(pid_t pid, const ExpectedProgram& program) {
    if (!program.overridden) return qv::launch::runsSuiteProgram(pid, program.fileName);
    const QString path = QVXPCService::executablePathOfPid(pid);
    return !path.isEmpty() && path.mid(path.lastIndexOf(u'/') + 1) == program.fileName;
}

// Whether `pid` still runs the program registered under `registerName`. For a name without a known
// program only being alive counts.
bool entryIsLive(const QString& registerName, pid_t pid) {
    if (pid <= 0) return false;
    const ExpectedProgram expected = expectedProgram(registerName);
    if (expected.fileName.isEmpty()) return !QVXPCService::executablePathOfPid(pid).isEmpty();
    return runsProgram(pid, expected);
}

pid_t tablePid(const QVariant& value) {
    return qv::launch::nameTableEntryPid(value);
}

// Takes out the entries of programs that have ended. An entry goes only while it still names the
// ended pid, checked under the table's lock, so a program that registers meanwhile keeps its new
// entry.
void removeStaleEntries(qv::Defaults& table) {
    const QVariantMap entries = table.dictionaryRepresentation();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const pid_t pid = tablePid(it.value());
        if (pid == ::getpid() || entryIsLive(it.key(), pid)) continue;
        XPC_TRACE(">>>>>@@@@@connect: removing the stale entry %s (pid %d)", qUtf8Printable(it.key()),
                  int(pid));
        table.removeIfEqual(it.key(), it.value());
    }
}

QVXPCError makeError(int code, const char* reason) {
    return QVXPCError{QVXPCService::nameTableSuiteName(), code, QString::fromUtf8(reason)};
}

QVXPCError sendError(int code) {
    switch (code) {
    case kCodeSuccess:
        return makeError(code, kReasonSendOK);
    case kCodeParameterError:
        return makeError(code, kReasonSendParameter);
    case kCodeConnectionError:
        return makeError(code, kReasonSendConnection);
    default:
        return makeError(kCodeProcessNotFound, kReasonSendNotFound);
    }
}

QByteArray ackArchive() {
    static const QByteArray data =
        qv::plist::toPlistData(QVariantMap{{kReplyStatusDecode, 0}}, qv::plist::Format::Binary);
    return data;
}

} // namespace

// ---- exported functions ----

extern "C" bool IsArm(void) {
    static std::mutex mutex;
    static bool read = false;
    static int remembered = 0;
    std::lock_guard lock(mutex);
    if (!read) {
        read = true;
        remembered = 0; // Linux runs no translated processes
    }
    XPC_TRACE(">>>>>@@@@@IsArm is :%d", remembered);
    remembered = 1;
    return true;
}

extern "C" void QVXPCLog(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Written whenever tracing is on, whatever "LogLevel" says: the trace switch decides alone.
    qv::log::writeTraceLine(buffer);
}

std::optional<QVariantMap> qv::xpc::getQVLogPlistInfo() {
    const std::string dir = qv::paths::suiteSupportDir();
    if (dir.empty()) return std::nullopt;
    const QString path = QString::fromStdString(qv::paths::joinPath(dir, "QVLog.plist"));
    if (!QFile::exists(path)) return std::nullopt;
    const QVariant v = qv::plist::readPlist(path);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

// ---- service object ----

struct QVXPCService::Private {
    std::recursive_mutex section; // the service object's mutual-exclusion section
    mutable std::mutex fields;    // guards the four fields below
    QString registerName;
    XPCEventHandler handler;
    QVariantMap sendDic;
    std::atomic<bool> isAppleSilicon{false};
    std::atomic<int> timeoutMs{kDefaultSendTimeoutMs};
    std::atomic<qint64> inlineLimit{kDefaultInlineLimit};
    std::mutex filesMutex;
    std::set<QString> ownFiles; // payload files this process wrote and not yet handed over
    qv::SerialQueue receiveQueue{"receive_queue"};
    qv::SerialQueue sendQueue{"send_queue"};
};

QVXPCService::QVXPCService() : d(std::make_unique<Private>()) {
    const auto info = qv::xpc::getQVLogPlistInfo();
    LOG_OUT = info && qv::plist::variantAsBool(info->value(QStringLiteral("LogOutForXPC"))).value_or(false);
}

QVXPCService::~QVXPCService() {
    invalidate();
    std::lock_guard lock(d->fields);
    d->registerName.clear();
    d->handler = nullptr;
}

QVXPCService* QVXPCService::sharedXPCService() {
    static QVXPCService* service = new QVXPCService; // lives until the process ends
    return service;
}

QString QVXPCService::nameTableSuiteName() {
    return qv::launch::nameTableSuiteName();
}

pid_t QVXPCService::registeredProcessID(const QString& registerName) {
    // Anyone of this user can write the table: an entry counts only while its pid runs the program.
    const pid_t pid = qv::launch::nameTablePid(registerName);
    return entryIsLive(registerName, pid) ? pid : 0;
}

bool QVXPCService::hasEndedEntry(const QString& registerName) {
    if (registerName.isEmpty()) return false;
    qv::Defaults table(nameTableSuiteName());
    const pid_t pid = tablePid(table.value(registerName));
    // A live process that is no program of the suite has not ended: its entry counts for nobody.
    return pid > 0 && executablePathOfPid(pid).isEmpty();
}

QStringList QVXPCService::programFolders() {
    return qv::launch::programFolders();
}

QString QVXPCService::executablePathOfPid(pid_t pid) {
    return qv::launch::executablePathOfPid(pid);
}

QString QVXPCService::processNameOfPid(pid_t pid) {
    return qv::launch::processNameOfPid(pid);
}

pid_t QVXPCService::findProcessID(const QString& processName) {
    return qv::launch::findProcessID(processName);
}

void QVXPCService::setProcessNameOverride(const QString& registerName, const QString& processName) {
    std::lock_guard lock(g_overrideMutex);
    if (processName.isEmpty())
        overrides().remove(registerName);
    else
        overrides().insert(registerName, processName);
}

void QVXPCService::setSendTimeoutMs(int ms) {
    d->timeoutMs = std::clamp(ms, 1, ae::kMaxTimeoutMs);
}
int QVXPCService::sendTimeoutMs() const {
    return d->timeoutMs;
}
void QVXPCService::setInlineLimit(qint64 bytes) {
    d->inlineLimit = std::max<qint64>(bytes, 1024);
}
qint64 QVXPCService::inlineLimit() const {
    return d->inlineLimit;
}

QString QVXPCService::strRegisterName() const {
    std::lock_guard lock(d->fields);
    return d->registerName;
}

QVXPCService::XPCEventHandler QVXPCService::xpcEventHandler() const {
    std::lock_guard lock(d->fields);
    return d->handler;
}

QVariantMap QVXPCService::sendDic() const {
    std::lock_guard lock(d->fields);
    return d->sendDic;
}

bool QVXPCService::isAppleSilicon() const {
    return d->isAppleSilicon;
}

// ---- names ----

bool QVXPCService::isProcessBundlerID(const QString& bundleID) {
    if (bundleID.isEmpty()) return false;
    const QString p = QString::fromLatin1(qv::kSuitePrefix);
    const QString p2 = QString::fromLatin1(qv::kSecondPrefix);
    const QStringList ids = {p + ".QuvindraDazu",   p + ".QvhRegister",         p + ".QvhResident",
                             p + ".QvhImgMonitor",  p2 + ".QVDazuWizard",       p2 + ".QvhConverter",
                             p + ".QvhQCloudWatch", QStringLiteral("QVMenuBar")};
    return ids.contains(bundleID);
}

QString QVXPCService::convertString(const QString& registerName) {
    static const std::pair<const char*, const char*> table[] = {
        {QVXPC_PROCESS_DAZU, "QuvindraDazuMain"},     {QVXPC_PROCESS_DBREGISTE, "QvhRegister"},
        {QVXPC_PROCESS_DEVICE, "QvhResident"},        {QVXPC_PROCESS_DAZU_WIZARD, "QVDazuWizard"},
        {QVXPC_PROCESS_DATA_CONVERT, "QvhConverter"}, {QVXPC_PROCESS_QCLOUD, "QCloudWatch"},
        {QVXPC_PROCESS_MENUBAR, "QVMenuBar"},
    };
    for (const auto& [name, process] : table)
        if (registerName == QLatin1String(name)) return QString::fromLatin1(process);
    const QLatin1String imgPrefix(QVXPC_PROCESS_IMGPROCESS);
    if (registerName.size() >= imgPrefix.size() && registerName.startsWith(imgPrefix))
        return QStringLiteral("QvhImgMonitor");
    return {};
}

// ---- connect ----

void QVXPCService::connect(const QString& registerName, XPCEventHandler eventHandler,
                           XPCErrorHandler errorHandler) {
    IsArm();
    d->isAppleSilicon = true;
    if (registerName.isEmpty()) {
        XPC_TRACE_ERROR("PARAMETER ERROR");
        if (errorHandler) errorHandler(makeError(kCodeParameterError, kReasonConnectParameter));
        return;
    }
    QVXPCError outcome;
    {
        std::lock_guard section(d->section);
        {
            std::lock_guard lock(d->fields);
            d->registerName.clear();
            d->handler = nullptr;
        }
        invalidate(); // the name is cleared: an entry under an earlier name stays
        // The handlers go in before the table points here, so a sender that finds this process in
        // the table can deliver at once: the entry is visible to others as soon as its file is
        // renamed, well before the table's write returns here.
        {
            std::lock_guard lock(d->fields);
            d->registerName = registerName;
            d->handler = std::move(eventHandler);
        }
        auto refuse = [this] {
            ae::removeHandler(kClass, kId);
            std::lock_guard lock(d->fields);
            d->registerName.clear();
            d->handler = nullptr;
        };
        QString error;
        const bool installed = ae::installHandler(
            kClass, kId, [this](const ae::Event& event) { return handleReviceEventCallBack(event); },
            ae::Delivery::ReceiverThread, &error);
        if (!installed) {
            refuse();
            XPC_TRACE(">>>>>@@@@@connect: cannot receive events: %s", qUtf8Printable(error));
            QVLOG_ERROR("cannot connect as %s: %s", qUtf8Printable(registerName), qUtf8Printable(error));
            outcome = makeError(kCodeConnectionError, kReasonConnectNoBus);
        } else {
            qv::Defaults table(nameTableSuiteName());
            removeStaleEntries(table);
            const pid_t owner = tablePid(table.value(registerName));
            if (owner != ::getpid() && entryIsLive(registerName, owner) &&
                executablePathOfPid(owner) != executablePathOfPid(::getpid())) {
                // The name's program runs: only another instance of that very executable takes its
                // place, never a copy of it elsewhere (which trusts its own folder) nor another program.
                refuse();
                QVLOG_ERROR("cannot connect as %s: pid %d runs under that name", qUtf8Printable(registerName),
                            int(owner));
                outcome = makeError(kCodeConnectionError, kReasonConnectNameTaken);
            } else {
                if (!table.setValue(registerName, qint64(::getpid())))
                    QVLOG_ERROR("cannot write the name table: %s", qUtf8Printable(table.lastError()));
                XPC_TRACE(">>>>>@@@@@connect: registered pid %d as %s", int(::getpid()),
                          qUtf8Printable(registerName));
                outcome = makeError(kCodeSuccess, kReasonConnectOK);
            }
        }
    }
    if (errorHandler) errorHandler(outcome);
}

void QVXPCService::invalidate() {
    ae::removeHandler(kClass, kId);
    const QString name = strRegisterName();
    if (name.isEmpty()) return;
    qv::Defaults table(nameTableSuiteName());
    table.removeIfEqual(name, qint64(::getpid()));
}

// ---- send ----

void QVXPCService::sendInfo(const QString& destination, const std::optional<QVariantMap>& userInfo,
                            XPCErrorHandler errorHandler) {
    const pid_t pid = registeredProcessID(destination);
    const QString processName = expectedProcessName(destination);
    XPC_TRACE(">>>>>@@@@@sendInfo: %s -> pid %d, process %s", qUtf8Printable(destination), int(pid),
              qUtf8Printable(processName));
    d->sendQueue.async(
        [this, destination, userInfo, pid, processName, errorHandler = std::move(errorHandler)] {
            sendSecondStage(destination, userInfo, pid, processName, errorHandler);
        });
}

void QVXPCService::sendSecondStage(const QString& destination, const std::optional<QVariantMap>& userInfo,
                                   pid_t pid, const QString& processName,
                                   const XPCErrorHandler& errorHandler) {
    XPC_TRACE(">>>>>@@@@@sendInfo: start of the send to %s", qUtf8Printable(destination));
    QVariantMap message = userInfo.value_or(QVariantMap());
    // A payload file this process wrote for the message: removed again when the send fails.
    QString ownFile;
    {
        const QString form = message.value(QLatin1String(XPC_USERINFO_FORM1)).toString();
        std::lock_guard lock(d->filesMutex);
        if (!form.isEmpty() && d->ownFiles.erase(form)) ownFile = form;
    }
    auto finish = [&](int code) {
        if (code != kCodeSuccess && !ownFile.isEmpty()) ae::removePayloadFile(ownFile);
        XPC_TRACE(">>>>>@@@@@sendInfo: end of the send to %s, code %d", qUtf8Printable(destination), code);
        if (errorHandler) errorHandler(sendError(code));
    };
    if (destination.isEmpty()) {
        XPC_TRACE_ERROR("PARAMETER ERROR");
        finish(kCodeParameterError);
        return;
    }
    {
        std::lock_guard section(d->section);
        const QString name = strRegisterName();
        if (!name.isEmpty()) message.insert(QLatin1String(SRC_NAME), name);
    }
    bool ok = false;
    QByteArray archive = ae::toWireData(QVariantMap{{kMessage, message}}, &ok);
    if (!ok) {
        XPC_TRACE_ERROR("ENCODE FAILED");
        QVLOG_ERROR("message %s to %s cannot be archived", qUtf8Printable(message.value(ACTION).toString()),
                    qUtf8Printable(destination));
        finish(kCodeParameterError);
        return;
    }
    if (archive.size() > d->inlineLimit && ownFile.isEmpty()) {
        // Too large to travel in the event: the message goes in a file of its own.
        QString error;
        const QString path =
            ae::writePayloadFile(ae::toWireData(message), message.value(ACTION).toString(), &error);
        if (path.isEmpty()) {
            QVLOG_ERROR("message of %lld bytes to %s not sent: %s", static_cast<long long>(archive.size()),
                        qUtf8Printable(destination), qUtf8Printable(error));
            finish(kCodeParameterError);
            return;
        }
        ownFile = path;
        QVariantMap small{{XPC_USERINFO_FORM1, path}};
        if (message.contains(SRC_NAME)) small.insert(SRC_NAME, message.value(SRC_NAME));
        archive = ae::toWireData(QVariantMap{{kMessage, small}});
    }
    XPC_TRACE(">>>>>@@@@@sendInfo: %lld bytes, ACTION %s", static_cast<long long>(archive.size()),
              qUtf8Printable(message.value(ACTION).toString()));
    // The receiver must be alive under the registered pid: that process runs the destination's program.
    if (pid == 0 || processName.isEmpty() || !runsProgram(pid, expectedProgram(destination))) {
        XPC_TRACE_ERROR("APP PROCESS ID NOT EXIST");
        finish(kCodeProcessNotFound);
        return;
    }
    const int status = sendEventWithProcessID(pid, archive);
    if (status != 0) {
        XPC_TRACE(">>>>>@@@@@sendInfo: send status %d", status);
        XPC_TRACE_ERROR("APP EVENT SEND FAILED");
        finish(kCodeConnectionError);
        return;
    }
    finish(kCodeSuccess);
}

int QVXPCService::sendEventWithProcessID(pid_t pid, const QByteArray& data) {
    const ae::SendResult result =
        ae::sendEvent(pid, kClass, kId, QVariantMap{{kMessageParameter, data}}, d->timeoutMs);
    if (result.status != ae::kNoError) {
        XPC_TRACE(">>>>>@@@@@ QuvindraXPCFrw:FUN : %s,LINE : %d，ERROR : %s", __func__, __LINE__,
                  "AESendMessage EXCEPTION");
        QVLOG_NOTICE("Reason:[%s]", qUtf8Printable(result.errorText));
        return result.status;
    }
    const QVariant rpst = result.reply.value(QLatin1String(kReplyParameter));
    if (rpst.typeId() != QMetaType::QByteArray || rpst.toByteArray().isEmpty()) {
        XPC_TRACE(">>>>>@@@@@sendEventWithProcessID: reply without data");
        return -1;
    }
    const QVariant decoded = qv::plist::fromPlistData(rpst.toByteArray());
    if (decoded.typeId() != QMetaType::QVariantMap) {
        XPC_TRACE(">>>>>@@@@@sendEventWithProcessID: undecodable reply");
        return -1;
    }
    return result.status;
}

void QVXPCService::sendInfo4M1(const QString& destination, const std::optional<QVariantMap>& userInfo,
                               XPCErrorHandler errorHandler) {
    if (d->isAppleSilicon && userInfo) {
        const QString path = writeToTmpFile(*userInfo);
        if (!path.isEmpty()) {
            sendInfo(destination, QVariantMap{{XPC_USERINFO_FORM1, path}}, std::move(errorHandler));
            return;
        }
    }
    sendInfo(destination, userInfo, std::move(errorHandler));
}

void QVXPCService::broadcastInfo(const QVariantMap& userInfo, BroadcastHandler done) {
    qv::Defaults table(nameTableSuiteName());
    const QVariantMap entries = table.dictionaryRepresentation();
    auto codes = std::make_shared<QMap<QString, int>>();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const qint64 pid = qv::plist::variantAsInteger(it.value()).value_or(0);
        if (pid <= 0 || pid == ::getpid()) continue;
        const QString name = it.key();
        sendInfo(name, userInfo, [codes, name](const QVXPCError& e) { codes->insert(name, e.code); });
    }
    d->sendQueue.async([codes, done = std::move(done)] {
        if (done) done(*codes);
    });
}

// ---- large payloads ----

QString QVXPCService::writeToTmpFile(const QVariantMap& message) {
    const QString action = message.value(QLatin1String(ACTION)).toString();
    if (action.isEmpty()) {
        XPC_TRACE(">>>>>@@@@@writeToTmpFile: the message has no ACTION");
        return {};
    }
    bool ok = false;
    const QByteArray data = ae::toWireData(message, &ok);
    if (!ok) {
        XPC_TRACE(">>>>>@@@@@writeToTmpFile: the message cannot be written as a property list");
        return {};
    }
    QString error;
    QString path;
    for (int attempt = 0; attempt < 5 && path.isEmpty(); ++attempt) {
        if (attempt > 0) QThread::msleep(100);
        path = ae::writePayloadFile(data, action, &error);
    }
    if (path.isEmpty()) {
        XPC_TRACE(">>>>>@@@@@writeToTmpFile: %s", qUtf8Printable(error));
        QVLOG_ERROR("cannot write the large-payload file: %s", qUtf8Printable(error));
        return {};
    }
    std::lock_guard lock(d->filesMutex);
    d->ownFiles.insert(path);
    return path;
}

std::optional<QVariantMap> QVXPCService::findKey(const QString& key, const QVariantMap& dictionary) {
    if (!dictionary.contains(key)) return dictionary;
    const QString path = dictionary.value(key).toString();
    QString error;
    const auto data = ae::takePayloadFile(path, ae::kDefaultMaxPayloadFileSize, &error);
    if (!data) {
        XPC_TRACE(">>>>>@@@@@findKey: %s", qUtf8Printable(error));
        QVLOG_ERROR("large-payload message dropped: %s", qUtf8Printable(error));
        return std::nullopt;
    }
    const QVariant v = qv::plist::fromPlistData(*data, &error);
    if (v.typeId() != QMetaType::QVariantMap) {
        XPC_TRACE(">>>>>@@@@@findKey: unreadable large-payload file");
        QVLOG_ERROR("large-payload message dropped: %s", qUtf8Printable(error));
        return std::nullopt;
    }
    QVariantMap message = v.toMap();
    message.remove(QLatin1String(XPC_USERINFO_FORM1));
    if (dictionary.contains(SRC_NAME))
        message.insert(SRC_NAME, dictionary.value(SRC_NAME));
    else
        message.remove(SRC_NAME);
    return message;
}

// ---- receive ----

QString QVXPCService::resolveSender(const QString& claimed, pid_t senderPid) const {
    qv::Defaults table(nameTableSuiteName());
    // An entry names the sender only while the sender runs that name's program: a pid that once
    // belonged to a program that has ended carries nothing over.
    if (!claimed.isEmpty() && tablePid(table.value(claimed)) == senderPid && entryIsLive(claimed, senderPid))
        return claimed;
    const QVariantMap entries = table.dictionaryRepresentation();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        if (tablePid(it.value()) == senderPid && entryIsLive(it.key(), senderPid)) return it.key();
    // The cloud watcher never connects and names itself; no other program may: a claim of another
    // program's name while that program is away would let anyone speak for it. Its claim too holds
    // only from its own program.
    if (claimed == QLatin1String(qv::xpc::QVXPC_PROCESS_QCLOUD) && tablePid(table.value(claimed)) == 0 &&
        runsProgram(senderPid, expectedProgram(claimed)))
        return claimed;
    if (!claimed.isEmpty())
        QVLOG_WARN("pid %d claimed SRC_NAME %s registered by another process", int(senderPid),
                   qUtf8Printable(claimed));
    return {};
}

QVariantMap QVXPCService::handleReviceEventCallBack(const ae::Event& event) {
    // The acknowledgement goes back whatever becomes of the message.
    const QVariantMap reply{{kReplyParameter, ackArchive()}};
    if (!event.parameters.contains(QLatin1String(kMessageParameter))) {
        XPC_TRACE_ERROR("DATA GET FAILED");
        QVLOG_ERROR("message from pid %d without data dropped", int(event.senderPid));
        return reply;
    }
    const QVariant parameter = event.parameters.value(QLatin1String(kMessageParameter));
    if (parameter.typeId() != QMetaType::QByteArray || parameter.toByteArray().isEmpty()) {
        XPC_TRACE_ERROR("DATA TRANSFORM FAILED");
        QVLOG_ERROR("message from pid %d with empty data dropped", int(event.senderPid));
        return reply;
    }
    QString error;
    const QVariant root = qv::plist::fromPlistData(parameter.toByteArray(), &error);
    const QVariant inner =
        root.typeId() == QMetaType::QVariantMap ? root.toMap().value(kMessage) : QVariant();
    if (inner.typeId() != QMetaType::QVariantMap) {
        XPC_TRACE_ERROR("DATA DECODER FAILED");
        QVLOG_ERROR("undecodable message from pid %d dropped %s", int(event.senderPid),
                    qUtf8Printable(error));
        return reply;
    }
    QVariantMap message = inner.toMap();
    const QString sender = resolveSender(message.value(SRC_NAME).toString(), event.senderPid);
    if (sender.isEmpty())
        message.remove(SRC_NAME);
    else
        message.insert(SRC_NAME, sender);
    // Handed on once the acknowledgement is on its way: a receiver that ends while it handles the
    // message has acknowledged it, so that its sender knows it arrived.
    ae::afterReply([this, message] {
        d->receiveQueue.async([this, message] {
            const auto resolved = findKey(QLatin1String(XPC_USERINFO_FORM1), message);
            if (const XPCEventHandler handler = xpcEventHandler()) handler(resolved);
        });
    });
    return reply;
}

// ---- debugging ----

void QVXPCService::writeLogToFile(const QString& text) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) return;
    const QString folder = documents + QStringLiteral("/test");
    if (!QDir().mkpath(folder)) return;
    const QString path = folder + QStringLiteral("/test_log.txt");
    QByteArray content;
    {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly)) content = in.readAll();
    }
    content += text.toUtf8();
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(content) == content.size()) out.commit();
}
