/*
 * Talks to the scan daemon through events addressed to its process id. A request looks the process
 * up anew, sends a command with one argument and waits for a numeric reply, in which zero means
 * success. scan turns the outcome into a return value for its caller and has failures logged on
 * the way.
 */
#include "QuvindraController.h"

#include "WebSDKLog.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/appevents/AppEvents.h"
#include "qv/launch/Launch.h"

#include <QCoreApplication>

#include <atomic>
#include <cstring>

namespace qv::websdk {

namespace {

// Atomic because it can be changed while another thread is sending; each send reads it once.
std::atomic<int> g_timeoutMs{qv::appevents::kMaxTimeoutMs};

QString daemonBundleId() {
    return QString::fromLatin1(qv::kSuitePrefix) + QStringLiteral(".QvhResident");
}

// The daemon's process: the program the launch registry names for its bundle identifier.
pid_t daemonPid() {
    auto& registry = qv::launch::Registry::shared();
    std::optional<qv::launch::Program> program = registry.program(daemonBundleId());
    // With no registry entry, the daemon is assumed to be the program QvhResident beside this
    // executable.
    if (!program)
        program = qv::launch::Program{
            daemonBundleId(), QCoreApplication::applicationDirPath() + "/QvhResident", {}, {}};
    return qv::launch::runningPid(*program);
}

} // namespace

bool QuvindraController::isQuvindraLaunched() {
    // Only a daemon reachable on this session's bus counts.
    const pid_t pid = daemonPid();
    return pid > 0 && qv::appevents::isListening(pid);
}

// Returns the daemon's own code, or kLinkFailed when there is no process, the send fails or the
// reply holds no number.
qint32 QuvindraController::sendQVAssociatedAPPParamToQVDazu(qint32 command, qint32 second) {
    const pid_t pid = daemonPid();
    if (pid <= 0) {
        WS_LOG_ERROR("The scan daemon's process was not found.");
        return kLinkFailed;
    }
    // Two 32-bit integers in the machine's byte order, the command in bytes 0 to 3 and the second
    // value in bytes 4 to 7.
    QByteArray param(8, '\0');
    std::memcpy(param.data(), &command, 4);
    std::memcpy(param.data() + 4, &second, 4);
    const qv::appevents::SendResult r = qv::appevents::sendEvent(
        pid, qv::appevents::fourCharCode("qvec"), qv::appevents::fourCharCode("qvid"),
        {{QStringLiteral("aapk"), param}}, g_timeoutMs.load());
    if (r.status != qv::appevents::kNoError) {
        WS_LOG_ERROR(QStringLiteral("AESendMessage(appleEvent?.aeDesc, ...) returns %1").arg(r.status),
                     r.errorText);
        return kLinkFailed;
    }
    const QVariant reply = r.reply.value(QStringLiteral("rcpk"));
    bool ok = false;
    const qint64 code = reply.toLongLong(&ok);
    if (!reply.isValid() || !ok) {
        WS_LOG_ERROR("replyDesc!.paramDescriptor(forKeyword: kQuvindraEventReplyKey) returns nil.");
        return kLinkFailed;
    }
    return qint32(code);
}

// Logs the kind of failure named by theErr but returns replyValue, not theErr. Only NoError
// ignores replyValue and gives 0.
int QuvindraController::getQuvindraReturnValue(int theErr, int replyValue) {
    // The unsigned cast shows negative codes as their bit pattern: -1 prints as 0xFFFFFFFF.
    const auto hex = [](int v) { return QString::asprintf("0x%08X", unsigned(v)); };
    switch (theErr) {
    case NoError:
        return 0;
    case NotRunning:
        WS_LOG_WARN("Failed to launch Quvindra Zove.");
        break;
    case ReserveFailed:
        WS_LOG_WARN(QStringLiteral("Failed to reserve device. (%1)").arg(hex(replyValue)));
        break;
    case ReleaseFailed:
        WS_LOG_WARN(QStringLiteral("Failed to release device. (%1)").arg(hex(replyValue)));
        break;
    case ScanFailed:
        WS_LOG_WARN(QStringLiteral("Failed to start scan. (%1)").arg(hex(replyValue)));
        break;
    default:
        WS_LOG_WARN(QStringLiteral("Failed by unknown error. (%1)").arg(hex(theErr)));
        break;
    }
    return replyValue;
}

int QuvindraController::scan(bool eScan, int scanningSide) {
    const qint32 answer = sendQVAssociatedAPPParamToQVDazu(eScan ? EScan : Scan, scanningSide);
    if (answer == 0) return 0;
    // A broken link is reported as 99, while a daemon code passes through unchanged: an answer of
    // 5 is logged as 0x00000005 and returned as 5.
    return getQuvindraReturnValue(ScanFailed, answer == kLinkFailed ? 99 : answer);
}

// Takes effect from the next send; one already waiting keeps its old limit.
void QuvindraController::setSendTimeoutMsForTesting(int ms) {
    g_timeoutMs.store(ms);
}

} // namespace qv::websdk
