/*
 * Carries message dictionaries between the engine and one companion process per link, each message
 * as a binary property list in a single event parameter. Outgoing messages pass through send() and
 * sendEventWithProcessID(), which wait for the reply. Incoming events reach receive(), which
 * checks the sender, answers at once and leaves the handler call to the link's serial queue. Until
 * setPeerPid() has named a process, neither direction carries messages. The peer, timeout, handler
 * and queue pointer are shared between threads under lock_.
 */
#include "AppEventLinks.h"

#include "ProcessController.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appevents/AppEvents.h"
#include "qv/plist/QtPlist.h"

namespace qv::reg {

namespace {

// Spells a four-byte code as text, high byte first, for use as a parameter name: 0x71626564 gives
// "qbed".
QString keyword(quint32 code) {
    QByteArray text(4, '\0');
    for (int i = 0; i < 4; ++i)
        text[i] = char((code >> (24 - 8 * i)) & 0xff);
    return QString::fromLatin1(text);
}

// An empty array stands for a failed conversion; send() relies on that to report -1.
QByteArray archive(const char* rootKey, const QVariant& value) {
    bool ok = false;
    const QByteArray data =
        qv::plist::toPlistData(QVariantMap{{QLatin1String(rootKey), value}}, qv::plist::Format::Binary, &ok);
    return ok ? data : QByteArray();
}

// Absent when the bytes are missing, hold no dictionary or lack the root key, so callers need just
// one check for malformed input.
std::optional<QVariant> unarchive(const QVariant& data, const char* rootKey) {
    if (data.typeId() != QMetaType::QByteArray) return std::nullopt;
    const QVariant root = qv::plist::fromPlistData(data.toByteArray());
    if (root.typeId() != QMetaType::QVariantMap || !root.toMap().contains(QLatin1String(rootKey)))
        return std::nullopt;
    return root.toMap().value(QLatin1String(rootKey));
}

} // namespace

AppEventLink::AppEventLink(const Codes& codes) : codes_(codes) {}

AppEventLink::~AppEventLink() = default;

void AppEventLink::setPeerPid(pid_t pid) {
    std::lock_guard g(lock_);
    peer_ = pid;
}

pid_t AppEventLink::peerPid() const {
    std::lock_guard g(lock_);
    return peer_;
}

void AppEventLink::setSendTimeoutMs(int ms) {
    std::lock_guard g(lock_);
    timeoutMs_ = std::clamp(ms, 1, qv::appevents::kMaxTimeoutMs);
}

void AppEventLink::notifiRegister(EventHandler handler) {
    {
        std::lock_guard g(lock_);
        // Held by shared pointer so that a queued message which has copied it can finish its call
        // while the handler is being replaced or removed.
        handler_ = std::make_shared<EventHandler>(std::move(handler));
        // One queue for the link's life: messages keep their order across registrations.
        if (!queue_) queue_ = std::make_unique<qv::SerialQueue>(codes_.queueLabel);
    }
    QString error;
    // lock_ is free again here, so an event arriving during the installation can take it in
    // receive(). The callback captures this link, which must therefore outlive the registration.
    if (!qv::appevents::installHandler(
            codes_.eventClass, codes_.eventId,
            [this](const qv::appevents::Event& e) { return receive(e.senderPid, e.parameters); },
            qv::appevents::Delivery::ReceiverThread, &error))
        QVLOG_ERROR("the %s link cannot listen: %s", codes_.queueLabel, qUtf8Printable(error));
}

void AppEventLink::notifiUnregister() {
    qv::appevents::removeHandler(codes_.eventClass, codes_.eventId);
    std::lock_guard g(lock_);
    // Messages already queued find no handler and are dropped.
    handler_.reset();
}

QVariantMap AppEventLink::receive(pid_t sender, const QVariantMap& parameters) {
    // Every event is answered, whatever follows.
    const QVariantMap reply{{keyword(codes_.replyKeyword), archive("kReplyStatusDecode", qint32(0))}};
    std::lock_guard g(lock_);
    // peer_ is 0 until a companion is set; the test for a positive sender keeps a sender of 0 from
    // matching that unset value.
    if (sender <= 0 || sender != peer_) {
        QVLOG_WARN("the %s link refuses an event of process %d", codes_.queueLabel, int(sender));
        return reply;
    }
    const auto message = unarchive(parameters.value(keyword(codes_.messageKeyword)), "kMessage");
    if (!message || message->typeId() != QMetaType::QVariantMap || !handler_ || !queue_) return reply;
    // The handler is looked up when the job runs, not when it is queued, so messages still waiting
    // go to the handler registered by then.
    queue_->async([this, m = message->toMap()] {
        std::shared_ptr<EventHandler> handler;
        {
            std::lock_guard g(lock_);
            handler = handler_;
        }
        // Called without lock_, which is not recursive: the handler may itself call send() or
        // notifiUnregister().
        if (handler && *handler) (*handler)(m);
    });
    return reply;
}

int AppEventLink::send(const std::optional<QVariantMap>& message) {
    const pid_t pid = peerPid();
    if (pid <= 0 || !ChildTerminations::isRunning(pid)) return 0;
    // An absent message still travels as an empty dictionary under "kMessage", because receive()
    // ignores events without that key.
    const QByteArray data = archive("kMessage", message.value_or(QVariantMap()));
    const int status = data.isEmpty() ? -1 : sendEventWithProcessID(pid, data);
    if (status != 0) QVLOG_ERROR(">>>>>@@@@@ AppEvent发送失败");
    return status;
}

int AppEventLink::sendEventWithProcessID(pid_t pid, const QByteArray& data) {
    int timeout;
    {
        // The timeout is copied so that lock_ is not held while waiting for the answer; receive()
        // needs the same lock.
        std::lock_guard g(lock_);
        timeout = timeoutMs_;
    }
    const auto result = qv::appevents::sendEvent(pid, codes_.eventClass, codes_.eventId,
                                                 {{keyword(codes_.messageKeyword), data}}, timeout);
    if (result.status != qv::appevents::kNoError) {
        QVLOG_ERROR("Reason:[%s]", qUtf8Printable(result.errorText));
        return result.status;
    }
    // The reply must contain the status entry, but its value is not read.
    if (!unarchive(result.reply.value(keyword(codes_.replyKeyword)), "kReplyStatusDecode")) return -1;
    return 0;
}

AppEventLink& NotificationToQBO::shared() {
    static AppEventLink link({".QBOBridge", qv::appevents::fourCharCode("qbec"),
                              qv::appevents::fourCharCode("qbek"), qv::appevents::fourCharCode("qbed"),
                              qv::appevents::fourCharCode("qbrk"), "receive_queue"});
    return link;
}

AppEventLink& NotificationToNQM::shared() {
    static AppEventLink link({".ActionPicker", qv::appevents::fourCharCode("qmec"),
                              qv::appevents::fourCharCode("qmek"), qv::appevents::fourCharCode("qmed"),
                              qv::appevents::fourCharCode("qmrk"), "receive_queue_NQM"});
    return link;
}

} // namespace qv::reg
