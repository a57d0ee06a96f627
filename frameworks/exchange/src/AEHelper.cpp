#include "QVHExchangeData/AEHelper.h"

#include "Internal.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/appevents/AppEvents.h"

#include <QRunnable>
#include <QThreadPool>

#include <cstring>

namespace {
// Bounded even though the receiver answers on receipt, from its own thread.
constexpr int kSendTimeoutMs = 10000;
} // namespace

quint32 AEHelper::fourCharCode(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    if (text.size() != 4 || bytes.size() != 4) return 0;
    return (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) |
           (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3]));
}

quint32 AEHelper::kECExtApp() {
    static const quint32 code = fourCharCode(QStringLiteral("hmea"));
    return code;
}

quint32 AEHelper::kAEShowHelp() {
    static const quint32 code = fourCharCode(QStringLiteral("aesh"));
    return code;
}

AEHelper::ProcessSerialNumber AEHelper::processSerialNumber(pid_t pid) {
    ProcessSerialNumber psn;
    psn.lowLongOfPSN = pid > 0 ? quint32(pid) : 0;
    return psn;
}

std::optional<AEHelper::TargetDescriptor> AEHelper::targetEventDescriptor(ProcessSerialNumber psn) {
    if (psn.highLongOfPSN == 0 && psn.lowLongOfPSN == 0) return std::nullopt;
    TargetDescriptor d;
    d.descriptorType = typeProcessSerialNumber;
    d.data = QByteArray(reinterpret_cast<const char*>(&psn), sizeof(psn));
    return d;
}

std::optional<AEHelper::TargetDescriptor> AEHelper::targetEventDescriptor(pid_t pid) {
    const qint32 value = qint32(pid);
    TargetDescriptor d;
    d.descriptorType = typeKernelProcessID;
    d.data = QByteArray(reinterpret_cast<const char*>(&value), sizeof(value));
    return d;
}

bool AEHelper::registerShowHelpHandler(ShowHelpHandler handler, QString* error) {
    if (!handler) {
        removeShowHelpHandler();
        return true;
    }
    auto shared = std::make_shared<ShowHelpHandler>(std::move(handler));
    // Taken on the receiving thread, so the sender is answered at once; the handler runs on the
    // main thread.
    return qv::appevents::installHandler(
        kECExtApp(), kAEShowHelp(),
        [shared](const qv::appevents::Event& event) {
            ShowHelpEvent e{event.eventClass, event.eventId, event.senderPid};
            qv::mainQueueAsync([shared, e]() { (*shared)(e); });
            return QVariantMap();
        },
        qv::appevents::Delivery::ReceiverThread, error);
}

void AEHelper::removeShowHelpHandler() {
    qv::appevents::removeHandler(kECExtApp(), kAEShowHelp());
}

void AEHelper::sendShowHelpEvent(const TargetDescriptor& target, std::function<void(int status)> done) {
    pid_t pid = 0;
    if (target.descriptorType == typeKernelProcessID && target.data.size() == sizeof(qint32)) {
        qint32 value = 0;
        std::memcpy(&value, target.data.constData(), sizeof(value));
        pid = pid_t(value);
    } else if (target.descriptorType == typeProcessSerialNumber &&
               target.data.size() == sizeof(ProcessSerialNumber)) {
        ProcessSerialNumber psn;
        std::memcpy(&psn, target.data.constData(), sizeof(psn));
        pid = psn.highLongOfPSN == 0 ? pid_t(psn.lowLongOfPSN) : 0;
    }
    const quint32 eventClass = kECExtApp();
    const quint32 eventId = kAEShowHelp();
    QThreadPool::globalInstance()->start([pid, eventClass, eventId, done = std::move(done)]() {
        const qv::appevents::SendResult result =
            pid > 0
                ? qv::appevents::sendEvent(pid, eventClass, eventId, QVariantMap(), kSendTimeoutMs)
                : qv::appevents::SendResult{qv::appevents::kProcessNotFound, {}, QStringLiteral("no target")};
        if (result.status != qv::appevents::kNoError)
            qvh::detail::diagnostic(
                QStringLiteral("Send Error! %1 %2").arg(result.status).arg(result.errorText));
        if (done) done(result.status);
    });
}
