#pragma once

// The engine's one door to the message bus: it registers the engine, receives every message of the
// suite's programs, routes it by its verified sender and its action, and sends every message of the
// engine through one serial queue labelled "XPC".

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qv::reg {

class NotificationController {
public:
    // Registers as QVXPC_PROCESS_DBREGISTE; the handler runs once when the registration succeeded.
    // Returns false when it failed.
    static bool connectXPCService(const std::function<void()>& connectSuccessHandler);

    // The intake of one received message (any thread): logs it and posts its dispatch to the main
    // thread.
    static void receive(const std::optional<QVariantMap>& userInfo);
    // Routes one message by SRC_NAME and ACTION (main thread).
    static void dispatch(const QVariantMap& userInfo);

    static void receiveScanNotification(const QVariantMap& scanInfo);
    static void receiveDazuNotification(const QVariantMap& userInfo);
    static void receiveDataConvertNotification(const QVariantMap& userInfo);

    static void sendMessage(const QStringList& targetNames, const QVariantMap& userInfo);
    static void sendErrorMessage(const QStringList& targetNames, const QVariantMap& userInfo);
    static void sendProgressMessage(const QVariantMap& progressInfo);

    // Where the queued sends go; the bus service unless replaced (tests of the task machinery).
    using Sender = std::function<void(const QString& target, const QVariantMap& message)>;
    static void setSender(Sender sender);
    // Waits until every message queued so far has been handed to the sender.
    static void flush();
};

// The error reply to a received request for a task error's raw value.
QVariantMap convertReceivedInfoToErrorInfo(int64_t code, const QVariantMap& receivedInfo);

} // namespace qv::reg
