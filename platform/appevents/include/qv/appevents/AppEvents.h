#pragma once

// Events between the suite's programs on the D-Bus session bus.
//
// Each program that takes part owns the bus name jp.co.quelt.p<pid> and exports one object that
// receives events: a method call carrying the event class, the event id and the keyword parameters
// as a binary property list, answered with the reply parameters (again a binary property list).
// An event is addressed to a process id. The receiving object lives on a thread of its own, so a
// busy or waiting main thread never stalls a sender; a handler chooses whether it runs on that
// thread (it must then be quick) or on the main thread (the reply waits for it).
//
// The sender's pid and uid come from the bus, never from the message; events from another user are
// refused. Every wait is bounded.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <sys/types.h>

#define QV_APPEVENTS_EXPORT __attribute__((visibility("default")))

namespace qv::appevents {

using FourCharCode = quint32;

// 'qvec' -> 0x71766563.
constexpr FourCharCode fourCharCode(const char (&code)[5]) {
    return (FourCharCode(quint8(code[0])) << 24) | (FourCharCode(quint8(code[1])) << 16) |
           (FourCharCode(quint8(code[2])) << 8) | FourCharCode(quint8(code[3]));
}

// Outcome of a send.
enum Status : int {
    kNoError = 0,
    kNoBus = -1,               // no session bus (or no QCoreApplication)
    kProcessNotFound = -600,   // nobody owns the target's bus name
    kConnectionInvalid = -609, // the bus failed to deliver, or the target's receiver is gone
    kBadParameters = -1700,    // the parameters could not be encoded, or the peer could not decode them
    kEventNotHandled = -1708,  // the target has no handler for this class and id
    kTimeout = -1712,          // no reply within the time-out
    kAccessDenied = -5000,     // the target refused the sender
};

// Longest wait for a reply, whatever a caller asks for.
inline constexpr int kMaxTimeoutMs = 120000;
// Encoded parameters above this size are refused on both ends (see setMaxMessageSize).
inline constexpr qint64 kDefaultMaxMessageSize = 8 * 1024 * 1024;

struct Event {
    FourCharCode eventClass = 0;
    FourCharCode eventId = 0;
    QVariantMap parameters;
    pid_t senderPid = 0;   // from the bus
    uid_t senderUid = 0;   // from the bus
    QString senderBusName; // the sender's unique connection name
};

struct SendResult {
    int status = kNoBus;
    QVariantMap reply; // the reply parameters when status is kNoError
    QString errorText; // what went wrong, for logs
};

enum class Delivery {
    ReceiverThread, // on the receiving thread, before anything else is received: keep it short
    MainThread,     // on the main thread (the Qt event loop); the reply is sent when it returns
};

// Returns the reply parameters.
using Handler = std::function<QVariantMap(const Event&)>;

// Owns this process's bus name and starts the receiving thread (done by installHandler as needed).
// Needs a QCoreApplication. False, with `error`, when the bus is not reachable or the name is taken.
QV_APPEVENTS_EXPORT bool start(QString* error = nullptr);
QV_APPEVENTS_EXPORT bool isStarted();
// From now on installHandler only puts its handler in place: the receiver takes the bus name at
// the next start(). For a program that must finish its launch before anyone can reach it (whoever
// sees the name may send at once, and a main-thread handler can run before a queued launch step).
QV_APPEVENTS_EXPORT void holdReceiverUntilStart();
// Releases the bus name and stops the receiving thread (also done when the QCoreApplication goes).
QV_APPEVENTS_EXPORT void stop();

// Installs (or replaces) the handler of one class and id. Starts the receiver when needed (unless
// it is held until start()).
QV_APPEVENTS_EXPORT bool installHandler(FourCharCode eventClass, FourCharCode eventId, Handler handler,
                                        Delivery delivery, QString* error = nullptr);
QV_APPEVENTS_EXPORT void removeHandler(FourCharCode eventClass, FourCharCode eventId);

// From a receiving-thread handler: runs `work` on that thread once the handler's reply has been
// handed to the bus, before the next event is received. For work that acts on what the event asks
// (whatever it does, even ending the process, the sender has its reply first). Elsewhere `work`
// runs at once.
QV_APPEVENTS_EXPORT void afterReply(std::function<void()> work);

// Sends one event to a process and waits for its reply, at most `timeoutMs` (clamped to 1 ..
// kMaxTimeoutMs). May be called from any thread; on the main thread it blocks the event loop.
QV_APPEVENTS_EXPORT SendResult sendEvent(pid_t targetPid, FourCharCode eventClass, FourCharCode eventId,
                                         const QVariantMap& parameters, int timeoutMs);

// Whether a process holds its bus name, so that an event sent to it now reaches its receiver (a
// process takes the name once it has a handler installed). A cheap question to the bus, for a
// sender waiting for a process it started to come up; false without a bus.
QV_APPEVENTS_EXPORT bool isListening(pid_t pid);

// "jp.co.quelt.p<pid>".
QV_APPEVENTS_EXPORT QString busNameForPid(pid_t pid);

// The user whose events are accepted: this process's effective uid unless a test names another
// (-1 restores the default).
QV_APPEVENTS_EXPORT void setTrustedUidForTesting(qint64 uid);

QV_APPEVENTS_EXPORT void setMaxMessageSize(qint64 bytes);
QV_APPEVENTS_EXPORT qint64 maxMessageSize();

} // namespace qv::appevents
