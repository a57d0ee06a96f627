/*
 * Exchanges events, keyed by a class and an id, between processes over the session bus and runs
 * the handlers registered for them here. A sender derives the target's bus name from its pid,
 * resolves it to a unique connection, checks that connection's pid and uid, then calls Send there
 * with the parameters as a binary property list. Send repeats the user check on the caller,
 * decodes, finds the handler and replies from the receiving thread or the main queue. Handlers sit
 * in one mutex-guarded map and outlast a stop. Failures cross the bus as error names, which the
 * sender turns into status codes.
 */
#include "qv/appevents/AppEvents.h"
#include "qv/appevents/BusReceiver.h"
#include "qv/appevents/WireData.h"

#include "Receiver.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/LogSink.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

namespace qv::appevents {

namespace {

// These names are part of the protocol: Receiver::Send replies with them and statusForError
// matches them in the sending process, so a change must reach both sides together.
constexpr char kErrorNotHandled[] = "jp.co.quelt.AppEvents.Error.NotHandled";
constexpr char kErrorBadParameters[] = "jp.co.quelt.AppEvents.Error.BadParameters";
constexpr char kErrorAccessDenied[] = "jp.co.quelt.AppEvents.Error.AccessDenied";
// Applies to a single question to the bus. The name lookup in sendEvent, and the identity lookups
// for an owner not seen before, come before the call itself and do not count towards the caller's
// timeoutMs.
constexpr int kBusQueryTimeoutMs = 5000;

// Events go out on a connection of their own, apart from the receiver's: QtDBus would otherwise
// short-cut a call to this process's own name past the bus and the receiving thread.
QDBusConnection sendConnection() {
    // connectToBus hands back the existing connection when the name is already in use, so senders
    // on different threads share one.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("qv-appevents-send"));
}

// Send copies an entry under the lock and runs it after unlocking; the shared pointer keeps the
// callable alive if it is removed or replaced meanwhile.
struct HandlerEntry {
    std::shared_ptr<Handler> handler;
    Delivery delivery;
};

struct State {
    std::mutex mutex; // guards the handlers
    // Keyed by handlerKey, so a class and id pair has at most one handler.
    std::map<quint64, HandlerEntry> handlers;
};

State& state() {
    static State* s = new State; // never destroyed: the receiving thread may outlive static destructors
    return *s;
}

// One cache serves both directions: the owners sendEvent looks up and the callers Send receives.
SenderIdentities& senders() {
    static auto* s = new SenderIdentities;
    return *s;
}

BusReceiver& receiver() {
    static auto* r = new BusReceiver(
        QStringLiteral("qv-appevents-receive"), QStringLiteral("appevents-receiver"),
        QStringLiteral("receive events"),
        [](QDBusConnection& conn, QObject* object, QString* error) {
            const QString busName = busNameForPid(::getpid());
            // The object is exported before the name is taken, so a sender that reacts to the
            // name's appearance finds something to call.
            if (conn.registerObject(QLatin1String(detail::kObjectPath), object,
                                    QDBusConnection::ExportAllSlots) &&
                conn.registerService(busName))
                return true;
            *error = QStringLiteral("cannot own %1: %2").arg(busName, conn.lastError().message());
            // Withdraws the object if only the name was refused. The error text is read first,
            // while it still describes the refusal.
            conn.unregisterObject(QLatin1String(detail::kObjectPath));
            return false;
        },
        [](QDBusConnection& conn, QObject*) {
            // The name goes first, so a new lookup finds no owner before the object disappears.
            conn.unregisterService(busNameForPid(::getpid()));
            conn.unregisterObject(QLatin1String(detail::kObjectPath));
        },
        stop);
    return *r;
}

// Atomic because sending threads and the receiving thread read these settings without taking the
// handlers' mutex.
std::atomic<qint64> g_maxMessageSize{kDefaultMaxMessageSize};
// Negative means no override; trustedUid then uses the effective uid of this process.
std::atomic<qint64> g_trustedUid{-1};
// Set by holdReceiverUntilStart, cleared by start().
std::atomic<bool> g_receiverHeld{false};

// Read again at each check, so a changed override applies from the next event in either direction.
uid_t trustedUid() {
    const qint64 uid = g_trustedUid;
    return uid < 0 ? ::geteuid() : uid_t(uid);
}

// Packs the class into the high half and the id into the low half: 0x61626364 and 0x65666768 give
// 0x6162636465666768. The cast must come before the shift, since shifting a 32-bit value by 32 is
// undefined.
quint64 handlerKey(FourCharCode cls, FourCharCode id) {
    return (quint64(cls) << 32) | id;
}

// Takes the highest byte first and shows non-printable ones as '?': 0x61620064 becomes "ab?d".
// Bytes from 0x80 up fail the range test whether char is signed or not.
QString codeText(FourCharCode code) {
    QString s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((code >> shift) & 0xff);
        s.append(c >= 0x20 && c < 0x7f ? QChar(c) : QChar(u'?'));
    }
    return s;
}

// An empty map becomes zero bytes, which decode turns back into an empty map. No value at all
// means the map cannot be encoded, so callers must test the optional and not the size.
std::optional<QByteArray> encode(const QVariantMap& map) {
    if (map.isEmpty()) return QByteArray();
    bool ok = false;
    QByteArray data = toWireData(map, &ok);
    if (!ok) return std::nullopt;
    return data;
}

std::optional<QVariantMap> decode(const QByteArray& data, QString* error) {
    if (data.isEmpty()) return QVariantMap();
    const QVariant v = plist::fromPlistData(data, error);
    if (v.typeId() != QMetaType::QVariantMap) {
        // Reached by a failed parse and by a valid list whose top level is something else, such as
        // an array; the parser's own message is kept if it gave one.
        if (error && error->isEmpty()) *error = QStringLiteral("the parameters are not a dictionary");
        return std::nullopt;
    }
    return v.toMap();
}

// The outputs are written only on success. The first question about a name blocks on the bus;
// later ones are answered from the cache.
bool identify(const QDBusConnection& conn, const QString& uniqueName, uint* pid, uint* uid) {
    SenderIdentities::Identity identity;
    if (!senders().identify(conn, uniqueName, &identity)) return false;
    *pid = identity.pid;
    *uid = identity.uid;
    return true;
}

int statusForError(const QString& name);

// The unique connection that owns a well-known name; empty, with the status set, when none does.
QString nameOwner(const QDBusConnection& conn, const QString& name, SendResult* result) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    call << name;
    const QDBusMessage reply = callAndWait(conn, call, kBusQueryTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        const QString owner = reply.arguments().constFirst().toString();
        if (!owner.isEmpty()) return owner;
    }
    // A name nobody owns becomes kProcessNotFound and a bus that is too slow becomes kTimeout; a
    // reply without a usable owner counts as kConnectionInvalid.
    result->status =
        reply.type() == QDBusMessage::ErrorMessage ? statusForError(reply.errorName()) : kConnectionInvalid;
    result->errorText = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    return {};
}

// Maps errors from the bus and from a remote Send alike. Any name not listed, such as that of a
// lost connection, ends as kConnectionInvalid.
int statusForError(const QString& name) {
    if (name == u"org.freedesktop.DBus.Error.ServiceUnknown" ||
        name == u"org.freedesktop.DBus.Error.NameHasNoOwner")
        return kProcessNotFound;
    if (name == u"org.freedesktop.DBus.Error.NoReply" || name == u"org.freedesktop.DBus.Error.Timeout" ||
        name == u"org.freedesktop.DBus.Error.TimedOut")
        return kTimeout;
    if (name == QLatin1String(kErrorNotHandled)) return kEventNotHandled;
    if (name == QLatin1String(kErrorBadParameters)) return kBadParameters;
    if (name == QLatin1String(kErrorAccessDenied)) return kAccessDenied;
    return kConnectionInvalid;
}

// The work a receiving-thread handler left for after its reply, while it runs (else null).
thread_local std::vector<std::function<void()>>* tAfterReply = nullptr;

// The factory runs only when the receiver is not yet running; BusReceiver then owns the object and
// deletes it on stop or on a failed attachment.
bool startReceiver(QString* error) {
    return receiver().start([] { return new detail::Receiver; }, error);
}

} // namespace

// Sender and receiver both compute the name, so no registry is needed; pid 4321 gives a name
// ending in "p4321". The letter is required because an element of a bus name may not begin with a
// digit.
QString busNameForPid(pid_t pid) {
    return QStringLiteral("jp.co.quelt.p%1").arg(qint64(pid));
}

void setTrustedUidForTesting(qint64 uid) {
    g_trustedUid = uid;
}

// Values below 1024 are raised to it, so 100 becomes 1024. The limit covers encoded bytes:
// parameters on both sides, and the reply on the sending side.
void setMaxMessageSize(qint64 bytes) {
    g_maxMessageSize = std::max<qint64>(bytes, 1024);
}
qint64 maxMessageSize() {
    return g_maxMessageSize;
}

// The hold is lifted even if the start fails, so a later installHandler tries to start the
// receiver again.
bool start(QString* error) {
    g_receiverHeld = false;
    return startReceiver(error);
}

// While held, installHandler only records handlers, which lets a program register several before
// its name appears on the bus. A receiver already running is not stopped.
void holdReceiverUntilStart() {
    g_receiverHeld = true;
}

bool isStarted() {
    return receiver().isRunning();
}

// Handlers stay registered, so a later start serves them again. It waits for the receiving thread
// to end and so must not be called from a handler running there.
void stop() {
    receiver().stop();
}

bool installHandler(FourCharCode eventClass, FourCharCode eventId, Handler handler, Delivery delivery,
                    QString* error) {
    if (!handler) {
        if (error) *error = QStringLiteral("no handler");
        return false;
    }
    // The handler is in place before the receiver takes its name on the bus: an event sent as soon
    // as the name is seen finds it.
    State& s = state();
    {
        // An existing handler for the same pair is replaced; a call that already copied the old
        // one finishes with it.
        std::lock_guard lock(s.mutex);
        s.handlers[handlerKey(eventClass, eventId)] = {std::make_shared<Handler>(std::move(handler)),
                                                       delivery};
    }
    // The lock is released by now because Send needs it on the receiving thread, and a failed or
    // stopping receiver is joined. While the receiver is held this returns true without trying the
    // bus; a failure then shows up in start().
    if (g_receiverHeld || startReceiver(error)) return true;
    std::lock_guard lock(s.mutex);
    s.handlers.erase(handlerKey(eventClass, eventId));
    return false;
}

void afterReply(std::function<void()> work) {
    if (!work) return;
    // Set only on the receiving thread while one of its handlers runs. Everywhere else, in
    // main-queue handlers too, the pointer is null and the work runs at once.
    if (tAfterReply)
        tAfterReply->push_back(std::move(work));
    else
        work();
}

// A call that has already copied the entry still completes, possibly after this returns. The
// receiver keeps running even with no handlers left.
void removeHandler(FourCharCode eventClass, FourCharCode eventId) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.handlers.erase(handlerKey(eventClass, eventId));
}

// Asks only whether the name has an owner; sendEvent also checks who that owner is. It can block
// for the bus query timeout, and a failed query reads as false.
bool isListening(pid_t pid) {
    if (pid <= 0 || !QCoreApplication::instance()) return false;
    QDBusConnection conn = sendConnection();
    if (!conn.isConnected()) return false;
    SendResult unused;
    return !nameOwner(conn, busNameForPid(pid), &unused).isEmpty();
}

SendResult sendEvent(pid_t targetPid, FourCharCode eventClass, FourCharCode eventId,
                     const QVariantMap& parameters, int timeoutMs) {
    SendResult result;
    if (targetPid <= 0) {
        result.status = kProcessNotFound;
        result.errorText = QStringLiteral("no process id");
        return result;
    }
    if (!QCoreApplication::instance()) {
        result.status = kNoBus;
        result.errorText = QStringLiteral("no QCoreApplication");
        return result;
    }
    QDBusConnection conn = sendConnection();
    if (!conn.isConnected()) {
        result.status = kNoBus;
        result.errorText = conn.lastError().message();
        return result;
    }
    // Checked before any bus query, so parameters that cannot be sent cost no round trip.
    const auto data = encode(parameters);
    if (!data || data->size() > maxMessageSize()) {
        result.status = kBadParameters;
        result.errorText = data ? QStringLiteral("the parameters are too large (%1 bytes)").arg(data->size())
                                : QStringLiteral("the parameters cannot be encoded");
        return result;
    }
    // Any connection may own any well-known name: the event goes to the unique connection that
    // holds the target's name, and only when the bus says that connection is the target process
    // of the trusted user.
    const QString owner = nameOwner(conn, busNameForPid(targetPid), &result);
    // nameOwner has already filled in the status and text.
    if (owner.isEmpty()) return result;
    uint ownerPid = 0, ownerUid = 0;
    if (!identify(conn, owner, &ownerPid, &ownerUid)) {
        result.status = kProcessNotFound;
        result.errorText = QStringLiteral("the receiver of pid %1 cannot be identified").arg(targetPid);
        return result;
    }
    if (pid_t(ownerPid) != targetPid || ownerUid != trustedUid()) {
        QV_PLATFORM_LOG_ERROR("event %s/%s not sent: the bus name of pid %d is held by pid %u of uid %u",
                              qUtf8Printable(codeText(eventClass)), qUtf8Printable(codeText(eventId)),
                              int(targetPid), ownerPid, ownerUid);
        result.status = kAccessDenied;
        result.errorText = QStringLiteral("the bus name of pid %1 is held by another process").arg(targetPid);
        return result;
    }
    // Addressed to the unique name just checked, not the well-known one, so a change of owner
    // after the check cannot redirect the event.
    QDBusMessage call = QDBusMessage::createMethodCall(
        owner, QLatin1String(detail::kObjectPath), QLatin1String(detail::kInterface), QStringLiteral("Send"));
    // If the receiver has left the bus, the call should fail and not launch a service.
    call.setAutoStartService(false);
    call << uint(eventClass) << uint(eventId) << *data;
    // Zero and negative values become 1 ms; QtDBus would read -1 as its own default timeout.
    const int timeout = std::clamp(timeoutMs, 1, kMaxTimeoutMs);
    const QDBusMessage reply = callAndWait(conn, call, timeout);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        result.status = reply.type() == QDBusMessage::ErrorMessage ? statusForError(reply.errorName())
                                                                   : kConnectionInvalid;
        result.errorText = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        return result;
    }
    QString error;
    // A reply without arguments counts as zero bytes and so as an empty dictionary.
    const QByteArray bytes =
        reply.arguments().isEmpty() ? QByteArray() : reply.arguments().constFirst().toByteArray();
    const auto map = bytes.size() > maxMessageSize() ? std::nullopt : decode(bytes, &error);
    if (!map) {
        result.status = kBadParameters;
        result.errorText = QStringLiteral("undecodable reply: %1").arg(error);
        return result;
    }
    result.status = kNoError;
    result.reply = *map;
    return result;
}

namespace detail {

// Runs on the receiving thread, one call at a time. Once an error reply is sent or the reply is
// marked as delayed, QtDBus ignores the return value, hence the empty returns.
QByteArray Receiver::Send(uint eventClass, uint eventId, const QByteArray& parameters) {
    const QDBusMessage msg = message();
    QDBusConnection conn = connection();
    Event event;
    event.eventClass = eventClass;
    event.eventId = eventId;
    event.senderBusName = msg.service();
    uint pid = 0, uid = 0;
    if (!identify(conn, msg.service(), &pid, &uid)) {
        QV_PLATFORM_LOG_ERROR("event %s/%s refused: the sender %s cannot be identified",
                              qUtf8Printable(codeText(eventClass)), qUtf8Printable(codeText(eventId)),
                              qUtf8Printable(msg.service()));
        sendErrorReply(QLatin1String(kErrorAccessDenied), QStringLiteral("sender unknown"));
        return {};
    }
    if (uid != trustedUid()) {
        QV_PLATFORM_LOG_ERROR("event %s/%s refused: the sender (pid %u) runs as uid %u",
                              qUtf8Printable(codeText(eventClass)), qUtf8Printable(codeText(eventId)), pid,
                              uid);
        sendErrorReply(QLatin1String(kErrorAccessDenied), QStringLiteral("sender of another user"));
        return {};
    }
    event.senderPid = pid_t(pid);
    event.senderUid = uid_t(uid);
    // The sender applied the limit of its own process, which may differ from this one.
    if (parameters.size() > maxMessageSize()) {
        QV_PLATFORM_LOG_ERROR("event %s/%s from pid %u dropped: %lld bytes is too large",
                              qUtf8Printable(codeText(eventClass)), qUtf8Printable(codeText(eventId)), pid,
                              static_cast<long long>(parameters.size()));
        sendErrorReply(QLatin1String(kErrorBadParameters), QStringLiteral("too large"));
        return {};
    }
    QString error;
    const auto decoded = decode(parameters, &error);
    if (!decoded) {
        QV_PLATFORM_LOG_ERROR("event %s/%s from pid %u dropped: %s", qUtf8Printable(codeText(eventClass)),
                              qUtf8Printable(codeText(eventId)), pid, qUtf8Printable(error));
        sendErrorReply(QLatin1String(kErrorBadParameters), error);
        return {};
    }
    event.parameters = *decoded;

    // Only the copy is made under the lock. The handler runs without it, so it may install or
    // remove handlers itself without deadlocking.
    HandlerEntry entry;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        auto it = s.handlers.find(handlerKey(eventClass, eventId));
        if (it != s.handlers.end()) entry = it->second;
    }
    if (!entry.handler) {
        sendErrorReply(QLatin1String(kErrorNotHandled),
                       QStringLiteral("no handler for %1/%2").arg(codeText(eventClass), codeText(eventId)));
        return {};
    }
    if (entry.delivery == Delivery::ReceiverThread) {
        // Lives on this call's stack, so the thread-local pointer to it must be cleared before
        // returning.
        std::vector<std::function<void()>> after;
        tAfterReply = &after;
        const auto reply = encode((*entry.handler)(event));
        // Cleared before the deferred work runs: an afterReply call made by that work then
        // executes directly and does not grow the vector while it is being iterated.
        tAfterReply = nullptr;
        // The reply goes out before the work the handler left for after it, so that the sender
        // has it even if that work ends this process.
        setDelayedReply(true);
        if (reply)
            conn.send(msg.createReply(QVariant(*reply)));
        else
            conn.send(msg.createErrorReply(QLatin1String(kErrorBadParameters),
                                           QStringLiteral("the reply cannot be encoded")));
        for (auto& work : after)
            work();
        return {};
    }
    // Frees the receiving thread to take the next event while this one waits for the main queue.
    setDelayedReply(true);
    auto handler = entry.handler;
    // Captured by value because Send returns before the work runs; the message is needed to
    // address the reply and the shared pointer keeps the handler alive.
    const bool queued = mainQueueAsync([handler, event, msg, conn]() {
        const auto reply = encode((*handler)(event));
        if (reply)
            conn.send(msg.createReply(QVariant(*reply)));
        else
            conn.send(msg.createErrorReply(QLatin1String(kErrorBadParameters),
                                           QStringLiteral("the reply cannot be encoded")));
    });
    // Answers at once when nothing will run the work, so the sender does not wait out its timeout.
    if (!queued)
        conn.send(
            msg.createErrorReply(QLatin1String(kErrorNotHandled), QStringLiteral("no main event loop")));
    return {};
}

} // namespace detail

} // namespace qv::appevents
