#pragma once

// The message bus between the suite's programs. Each program holds one QVXPCService, connects under
// its register name (QVXPC_PROCESS_*) with one handler for incoming messages, and sends string-keyed
// dictionaries to another program by its register name. A register name is turned into a process id
// through a name table in a user-defaults suite shared by all programs; one message is one event
// (qv::appevents) to that process, acknowledged by the receiver on receipt.
//
// Sends leave one at a time, in call order, from the serial "send_queue", each waiting (bounded) for
// its acknowledgement; the error handler reports 0, 1, 7 or 8. Received messages reach the handler
// one at a time, in arrival order, on the serial "receive_queue". The bus does not pair replies with
// requests: a reply is a new message to the register name in SRC_NAME.
//
// The receiver sets SRC_NAME from the sender's bus identity and its registration, never trusting the
// message; large messages travel as one-time files in the per-user runtime folder.

#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/appevents/AppEvents.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

#define QVXPC_EXPORT __attribute__((visibility("default")))

extern "C" {
// Trace switch: set from "LogOutForXPC" of the logging settings when the service is made.
QVXPC_EXPORT extern bool LOG_OUT;
// Whether the process runs natively; always true here.
QVXPC_EXPORT bool IsArm(void);
// The library's trace output: one printf-style line to the log.
QVXPC_EXPORT void QVXPCLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
}

namespace qv::xpc {
// The logging settings dictionary, read without ever creating the file; absent when the suite's
// settings folder is unknown or the file is missing or not a dictionary.
QVXPC_EXPORT std::optional<QVariantMap> getQVLogPlistInfo();
} // namespace qv::xpc

// The outcome of connect and send: code 0 is success; callers test the code.
struct QVXPC_EXPORT QVXPCError {
    QString domain; // "jp.co.quelt.QuvindraXPCService"
    int code = 0;
    QString localizedFailureReason;
};

class QVXPC_EXPORT QVXPCService {
public:
    // The message, or absent when a large-payload file could not be read.
    using XPCEventHandler = std::function<void(const std::optional<QVariantMap>& message)>;
    using XPCErrorHandler = std::function<void(const QVXPCError& error)>;
    using BroadcastHandler = std::function<void(const QMap<QString, int>& codes)>;

    static constexpr int kDefaultSendTimeoutMs = 10000;
    static constexpr qint64 kDefaultInlineLimit = 1024 * 1024;

    static QVXPCService* sharedXPCService();

    // Registers this process under the name and installs the handler; the error handler is called
    // once, on this thread, with 0 (connected), 1 (empty name) or 7 (the bus is not available, or
    // the name's program already runs under another pid: a running program's name is never taken).
    void connect(const QString& registerName, XPCEventHandler eventHandler, XPCErrorHandler errorHandler);
    // Queues a message; the error handler is called once on the send queue with 0, 1, 7 or 8.
    void sendInfo(const QString& destination, const std::optional<QVariantMap>& userInfo,
                  XPCErrorHandler errorHandler);
    // The large-payload send: the message goes in a file and the event carries only its path.
    void sendInfo4M1(const QString& destination, const std::optional<QVariantMap>& userInfo,
                     XPCErrorHandler errorHandler);
    // Sends the message to every registered program but this one; `done` gets each name's code.
    void broadcastInfo(const QVariantMap& userInfo, BroadcastHandler done);
    // Removes the event handler and this process's name-table entry under its register name; the
    // register name and message handler stay.
    void invalidate();

    static bool isProcessBundlerID(const QString& bundleID);
    // Register name -> process name (the executable's file name), or empty.
    static QString convertString(const QString& registerName);
    // The last running process of this user whose executable has this name, 0 when none; one on this
    // process's own session bus comes before those of other sessions.
    static pid_t findProcessID(const QString& processName);
    // Sends one event with the archive and waits (bounded) for the acknowledgement; 0 on success.
    int sendEventWithProcessID(pid_t pid, const QByteArray& data);
    // The event handler: acknowledges, checks and decodes, and queues the message for the handler.
    QVariantMap handleReviceEventCallBack(const qv::appevents::Event& event);

    // Writes the message to a new large-payload file; its path, or empty.
    QString writeToTmpFile(const QVariantMap& message);
    // Resolves the large-payload form: the dictionary itself when it has no `key`, else the file's
    // message with the received SRC_NAME, or absent when the file cannot be taken.
    std::optional<QVariantMap> findKey(const QString& key, const QVariantMap& dictionary);
    // Appends to <documents>/test/test_log.txt; failures are ignored.
    static void writeLogToFile(const QString& text);

    QString strRegisterName() const;
    XPCEventHandler xpcEventHandler() const;
    QVariantMap sendDic() const;
    bool isAppleSilicon() const;

    // The name table.
    static QString nameTableSuiteName();
    // The pid registered under the name while it runs the name's program, else 0.
    static pid_t registeredProcessID(const QString& registerName);
    // Whether the name's entry names a process that has ended (or is not this user's): its program
    // left without invalidating (killed or crashed), and no connect has cleared the entry since.
    static bool hasEndedEntry(const QString& registerName);
    // The file name of a process's executable (from /proc/<pid>/exe), empty when unknown.
    static QString processNameOfPid(pid_t pid);
    // The full path of a process's executable, empty when unknown.
    static QString executablePathOfPid(pid_t pid);
    // The folders the suite's programs run from: this program's own folder, the build's and the
    // install's program folders, and the absolute folders QV_PROGRAM_DIRS names, separated by ':'.
    // A registration counts only for a process whose executable is its program in one of them.
    static QStringList programFolders();
    // Makes the liveness check expect `processName` for a register name (tools and tests that run
    // under another executable name); an empty name removes the override.
    static void setProcessNameOverride(const QString& registerName, const QString& processName);

    // Longest wait for one acknowledgement (clamped to 1 ms .. 120 s).
    void setSendTimeoutMs(int ms);
    int sendTimeoutMs() const;
    // Archived messages above this size travel as large-payload files.
    void setInlineLimit(qint64 bytes);
    qint64 inlineLimit() const;

    QVXPCService(const QVXPCService&) = delete;
    QVXPCService& operator=(const QVXPCService&) = delete;

private:
    QVXPCService();
    ~QVXPCService();
    struct Private;
    void sendSecondStage(const QString& destination, const std::optional<QVariantMap>& userInfo, pid_t pid,
                         const QString& processName, const XPCErrorHandler& errorHandler);
    QString resolveSender(const QString& claimed, pid_t senderPid) const;
    std::unique_ptr<Private> d;
};
