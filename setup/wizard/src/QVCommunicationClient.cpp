/*
 * Turns each wizard question into a message with an action name and a fresh session id, sends it
 * through the bus service, and routes what comes back. The XPC... methods only build a payload;
 * request() stores the answer closure, adds the two routing keys and sends. Incoming messages
 * enter through receive(), which looks up closures by session id and by broadcast action. One
 * mutex guards the closure table and the record of the last request, and it is never held while a
 * closure runs or a message is sent. connectXPC() must have been called for receive() to be fed by
 * the bus.
 */
#include "QVCommunicationClient.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"

#include <QTimer>
#include <QUuid>

#include <atomic>

namespace qv::wizard {

// The list is built once, on first use, and receive() tests every message's action against it. An
// action left out of it, such as DEVICE_WIFI_CONNECT_RE, can reach only the closure of its own
// session and never the broadcast handler.
const QStringList& actionNamesFromDevice() {
    static const QStringList names{
        QString::fromLatin1(action::DEVICE_SYNC),
        QString::fromLatin1(action::DEVICE_LETSUSE),
        QString::fromLatin1(action::DEVICE_ON_USB_CONNECT_RE),
        QString::fromLatin1(action::DEVICE_ON_USB_CABLE_REMOVE_RE),
        QString::fromLatin1(action::DEVICE_SCAN),
        QString::fromLatin1(action::DEVICE_LCD_STATUS_CHANGE),
        QString::fromLatin1(action::SCANER_SCAN_OR_CANCEL_CLICK),
    };
    return names;
}

// Constructed on the first call and kept until the process exits, so the `this` captured in
// connectXPC() stays valid for the receiving closure.
QVCommunicationClient& QVCommunicationClient::shared() {
    static QVCommunicationClient client(QVXPCService::sharedXPCService());
    return client;
}

// The service is held as a bare pointer and never deleted here, so it has to outlive the client.
// Null is accepted, and every use of it is checked first.
QVCommunicationClient::QVCommunicationClient(QVXPCService* service) : xpcService_(service) {}

// Without a service this returns and `error` is never called, so a caller must not wait for an
// outcome in that case. The receiving closure captures `this`; a client with a shorter life than
// its service connection would leave that closure pointing at a dead object.
void QVCommunicationClient::connectXPC(ErrorHandler error) {
    if (!xpcService_) return;
    xpcService_->connect(
        QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DAZU_WIZARD),
        [this](const std::optional<QVariantMap>& message) { receive(message); },
        [error](const QVXPCError& e) {
            // Calling an empty std::function throws, so a caller that passes no error closure is
            // covered by this test.
            if (error) error(e);
        });
}

// Only the service is told; the stored closures and the broadcast session remain, so a direct call
// of receive() still finds them.
void QVCommunicationClient::invalidate() {
    if (xpcService_) xpcService_->invalidate();
}

// Stores the closure under a new UUID and returns that id. The entry is not taken out after an
// answer, which is what lets one request be answered several times, for example with progress and
// then a result.
QString QVCommunicationClient::saveCommunBlockRetSessionID(Handler handler) {
    // Hash lookup is case-sensitive, so the answer has to carry the id back exactly as sent: upper
    // case, with hyphens and without braces.
    const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    std::lock_guard lock(mutex_);
    dicHandler_.insert(session, std::move(handler));
    // Registering the broadcast handler passes through here too, so after registerNotifacation()
    // this holds the broadcast session's id until the next request.
    lastSession_ = session;
    return session;
}

// This and the two getters below return copies made under the lock, so a caller never reads a
// value while another thread's request is replacing it.
QString QVCommunicationClient::lastSessionID() const {
    std::lock_guard lock(mutex_);
    return lastSession_;
}

QVariantMap QVCommunicationClient::lastRequest() const {
    std::lock_guard lock(mutex_);
    return lastRequest_;
}

QString QVCommunicationClient::lastDestination() const {
    std::lock_guard lock(mutex_);
    return lastDestination_;
}

// The handler is stored like any answer closure, and only notificationSession_ marks it as the
// broadcast one. A later registration moves that mark; the earlier handler stays in the table
// under its own id.
void QVCommunicationClient::registerNotifacation(Handler registerHandler) {
    const QString session = saveCommunBlockRetSessionID(std::move(registerHandler));
    // Taken only after saveCommunBlockRetSessionID() has returned and released it: std::mutex is
    // not recursive, so locking before that call would deadlock.
    std::lock_guard lock(mutex_);
    notificationSession_ = session;
}

// The two lookups are independent, so one message can run both closures: ACTION_DEVICE_SYNC with a
// known SESSIONID goes to that session's closure and then to the broadcast handler. A message that
// matches neither is dropped silently.
void QVCommunicationClient::receive(const std::optional<QVariantMap>& message) {
    if (!message) return;
    Handler sessionHandler, broadcastHandler;
    {
        // The closures are copied out under the lock, so they stay callable even if the table
        // changes before they run.
        std::lock_guard lock(mutex_);
        const QVariant session = message->value(QString::fromLatin1(info::SESSIONID));
        // A missing or non-string SESSIONID fails the type test, and an unknown id yields an empty
        // closure; both end in no call.
        if (session.typeId() == QMetaType::QString) sessionHandler = dicHandler_.value(session.toString());
        const QVariant actionName = message->value(QString::fromLatin1(info::ACTION));
        if (actionName.typeId() == QMetaType::QString &&
            actionNamesFromDevice().contains(actionName.toString()))
            broadcastHandler = dicHandler_.value(notificationSession_);
    }
    // Outside the lock: a closure may send the next request.
    if (sessionHandler) sessionHandler(*message);
    // This was picked before the session closure ran, so if that closure registers a new broadcast
    // handler, the present message still goes to the old one.
    if (broadcastHandler) broadcastHandler(*message);
}

// Common path of all the XPC... methods. The closure is stored before the message leaves, so even
// an immediate answer finds its session.
void QVCommunicationClient::request(const char* destination, const char* actionName,
                                    const QVariantMap& payload, Handler handler,
                                    ErrorHandler communicateError) {
    const QString session = saveCommunBlockRetSessionID(std::move(handler));
    QVariantMap message = payload;
    // ACTION and SESSIONID go in after the payload is copied, so they replace any payload entries
    // of the same names and the routing keys are always the ones set here.
    message.insert(QString::fromLatin1(info::ACTION), QString::fromLatin1(actionName));
    message.insert(QString::fromLatin1(info::SESSIONID), session);
    {
        // Recorded before the service check, so lastRequest() and lastDestination() also work on a
        // client that has no service.
        std::lock_guard lock(mutex_);
        lastRequest_ = message;
        lastDestination_ = QString::fromLatin1(destination);
    }
    // Neither closure is called here when there is no service; a caller that needs an end in that
    // case can use startAnswerBound().
    if (!xpcService_) return;
    xpcService_->sendInfo(QString::fromLatin1(destination), message,
                          [communicateError](const QVXPCError& error) {
                              // Code 0 means the send succeeded and is filtered out, unlike in
                              // connectXPC(). Success is therefore seen only through `handler`,
                              // when an answer arrives.
                              if (error.code != 0 && communicateError) communicateError(error);
                          });
}

// The enums are scoped and do not convert to QVariant by themselves; the casts send them as plain
// 64-bit integers, State_LetsUseWindow as 2 for instance.
void QVCommunicationClient::XPCWizardWindowState(WindowState windowState, DeviceType deviceType,
                                                 qint64 setupType, Handler handler,
                                                 ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DAZU_WIZARD_STATE,
            {{info::WINDOWSTATE, qint64(windowState)},
             {info::DEVICETYPE, qint64(deviceType)},
             {info::SETUPTYPE, setupType}},
            std::move(handler), std::move(communicateError));
}

void QVCommunicationClient::XPCDeviceBrackenSearch(DeviceType deviceType, Handler handler,
                                                   ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_BRACKEN_SEARCH,
            {{info::DEVICETYPE, qint64(deviceType)}}, std::move(handler), std::move(communicateError));
}

// Builds the payload without sending, so it can be checked alone. A device with serial number
// "A1", no MAC address, DeviceType 50 and IsSkipFirmUpdate 2 gives DeviceSerialNo "A1", DeviceType
// 50 and IsSkipFirmUpdate 1, with no MacAddress key. Without a device, all the device keys are
// absent rather than empty or zero; the last three keys are set in every case.
QVariantMap QVCommunicationClient::connectPayload(const std::optional<QVDevice>& device,
                                                  const QString& ipAddress, ConnectMode connectMode,
                                                  qint64 syncProfile, bool wifiToolMode) {
    QVariantMap payload;
    if (device) {
        if (!device->DeviceSerialNo.isEmpty()) payload.insert(info::DEVICESERIALNO, device->DeviceSerialNo);
        if (!device->MacAddress.isEmpty()) payload.insert(info::MACADDRESS, device->MacAddress);
        payload.insert(info::DEVICETYPE, device->DeviceType);
    }
    // An address passed with any other connect mode is left out without notice, as is an empty one
    // in this mode.
    if (connectMode == ConnectMode::IpAddressConnectMode && !ipAddress.isEmpty())
        payload.insert(info::IPADDRESS, ipAddress);
    if (device) {
        // "Never update" goes to the daemon as a plain skip.
        payload.insert(info::ISSKIPFIRMUPDATE,
                       device->IsSkipFirmUpdate == 2 ? qint64(1) : device->IsSkipFirmUpdate);
        payload.insert(info::SEARCHTYPE, device->SearchType);
    }
    // The flag travels as the integer 0 or 1, not as a boolean.
    payload.insert(info::WIFITOOLMODE, qint64(wifiToolMode ? 1 : 0));
    payload.insert(info::CONNECTIONTYPE, qint64(connectMode));
    payload.insert(info::SYNCPROFILE, syncProfile);
    return payload;
}

void QVCommunicationClient::XPCDeviceBrackenConnect(const std::optional<QVDevice>& device,
                                                    const QString& ipAddress, ConnectMode connectMode,
                                                    qint64 syncProfile, bool wifiToolMode, Handler handler,
                                                    ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_WIFI_CONNECT,
            connectPayload(device, ipAddress, connectMode, syncProfile, wifiToolMode), std::move(handler),
            std::move(communicateError));
}

// Only the connect mode is sent; the message does not name the scanner whose connection is being
// cancelled.
void QVCommunicationClient::XPCDeviceBrackenCancel(ConnectMode connectMode, Handler handler,
                                                   ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_WIFI_CANCEL,
            {{info::CONNECTIONTYPE, qint64(connectMode)}}, std::move(handler), std::move(communicateError));
}

void QVCommunicationClient::XPCDeviceBrackenInput(const std::optional<QVDevice>& device,
                                                  const std::optional<QString>& username,
                                                  const std::optional<QString>& password, Handler handler,
                                                  ErrorHandler communicateError) {
    // A user name of none leaves the key out, which differs from an empty one. The device only
    // adds its identity here; the firmware and search keys of connectPayload() are not part of
    // this message.
    QVariantMap payload;
    if (username) payload.insert(info::USERNAME, *username);
    if (password && !password->isEmpty()) payload.insert(info::PASSWORD, *password);
    if (device) {
        if (!device->DeviceSerialNo.isEmpty()) payload.insert(info::DEVICESERIALNO, device->DeviceSerialNo);
        if (!device->MacAddress.isEmpty()) payload.insert(info::MACADDRESS, device->MacAddress);
        payload.insert(info::DEVICETYPE, device->DeviceType);
    }
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_WIFI_INPUT, payload, std::move(handler),
            std::move(communicateError));
}

void QVCommunicationClient::XPCDeviceSelectStartupMode(qint64 startupMode, qint64 deviceType,
                                                       const QString& deviceSerialNo, Handler handler,
                                                       ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_SELECT_STARTUP_MODE,
            {{info::STARTUPMODE, startupMode},
             {info::DEVICETYPE, deviceType},
             {info::DEVICESERIALNO, deviceSerialNo}},
            std::move(handler), std::move(communicateError));
}

// The empty payload means the message holds just ACTION and SESSIONID; the other requests that
// pass {} work the same way.
void QVCommunicationClient::XPCDeviceIsUsbCableRemove(Handler handler, ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_IS_USB_CABLE_REMOVE, {}, std::move(handler),
            std::move(communicateError));
}

void QVCommunicationClient::XPCDevicePingNetworkAndGetWeChat(const std::optional<QString>& ipAddress,
                                                             bool isDeviceSetupSkip, bool isNeedPing,
                                                             Handler handler, ErrorHandler communicateError) {
    QVariantMap payload{{QStringLiteral("IsDeviceSetupSkip"), qint64(isDeviceSetupSkip ? 1 : 0)},
                        {QStringLiteral("IsNeedPing"), qint64(isNeedPing ? 1 : 0)}};
    // Only none drops the key: an empty address is still sent, unlike in connectPayload().
    if (ipAddress) payload.insert(info::IPADDRESS, *ipAddress);
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_PING_NETWORK, payload, std::move(handler),
            std::move(communicateError));
}

void QVCommunicationClient::XPCDeviceGetSsidAndWifiSignal(Handler handler, ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_GET_SSID, {}, std::move(handler),
            std::move(communicateError));
}

void QVCommunicationClient::XPCDeviceEnableWeChatProfile(Handler handler, ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_ENABLE_WECHAT_PROFILE, {}, std::move(handler),
            std::move(communicateError));
}

void QVCommunicationClient::XPCDeviceIsNetworkAvailable(Handler handler, ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_IS_NETWORK_AVAILABLE, {}, std::move(handler),
            std::move(communicateError));
}

void QVCommunicationClient::XPCGetIsConnect(Handler handler, ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_IS_CONNECT, {}, std::move(handler),
            std::move(communicateError));
}

void QVCommunicationClient::XPCDeviceLCDStatus(DeviceType deviceType, Handler handler,
                                               ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_LCD_TYPE, {{info::DEVICETYPE, qint64(deviceType)}},
            std::move(handler), std::move(communicateError));
}

void QVCommunicationClient::XPCGetProfileList(const QString& currentDeviceSerialNo, Handler handler,
                                              ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_SCANNER_PROFILELIST,
            {{info::CURRENTDEVICESERIALNO, currentDeviceSerialNo}}, std::move(handler),
            std::move(communicateError));
}

// The two serial numbers are both strings under similar keys, so swapping the arguments would
// compile and send the wrong pair.
void QVCommunicationClient::XPCProfileImport(const QString& selectDeviceSerialNo,
                                             const QString& currentDeviceSerialNo, Handler handler,
                                             ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_PROFILE_IMPORT,
            {{info::SELECTDEVICESERIALNO, selectDeviceSerialNo},
             {info::CURRENTDEVICESERIALNO, currentDeviceSerialNo}},
            std::move(handler), std::move(communicateError));
}

// This request and the next go to QVXPC_PROCESS_DAZU; the others in this class go to
// QVXPC_PROCESS_DEVICE. HOMEACTION's key on the wire is "DazuAction".
void QVCommunicationClient::XPCDazuOpenScanWindow(Handler handler, ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DAZU, action::DAZU_OPEN_SCAN_WINDOW, {{info::HOMEACTION, qint64(0)}},
            std::move(handler), std::move(communicateError));
}

void QVCommunicationClient::XPCScanWindowSyncProfile(Handler handler, ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DAZU, action::SCAN_WINDOW_SYNC_CLOUDPROFILE, {}, std::move(handler),
            std::move(communicateError));
}

void QVCommunicationClient::XPCREDNoteCancelClick(Handler handler, ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::RED_WINDOW_CANCEL_CLICK, {}, std::move(handler),
            std::move(communicateError));
}

// IsPrivacyMode is sent as a real boolean, unlike the 0 or 1 flags of the connect and ping
// requests, so a reader of the message must expect that type.
void QVCommunicationClient::XPCRedModeSetClick(bool isPrivacyMode, DeviceType deviceType,
                                               const QString& serialNumber, Handler handler,
                                               ErrorHandler communicateError) {
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::RED_SETVIEW_NEXT_CLICK,
            {{QStringLiteral("IsPrivacyMode"), isPrivacyMode},
             {info::DEVICETYPE, qint64(deviceType)},
             {info::DEVICESERIALNO, serialNumber}},
            std::move(handler), std::move(communicateError));
}

// The certificate's entries are copied as they are, and the serial number is inserted last so that
// the argument wins over a DeviceSerialNo already in the map. The caller's map is unchanged.
void QVCommunicationClient::XPCDeviceCertRegister(const QString& deviceSerialNo,
                                                  const QVariantMap& certificate, Handler handler,
                                                  ErrorHandler communicateError) {
    QVariantMap payload = certificate;
    payload.insert(info::DEVICESERIALNO, deviceSerialNo);
    request(qv::xpc::QVXPC_PROCESS_DEVICE, action::DEVICE_CERT_REGISTER, payload, std::move(handler),
            std::move(communicateError));
}

// Both closures share one flag, and exchange() sets it and returns its old value in one atomic
// step, so a single caller sees false even across threads. With ms = 500 and an answer after 300
// ms, the answer's call returns true and the timer later finds the flag set and does nothing. With
// an answer after 700 ms, the timer has run `onTimeout` and the answer's call returns false. The
// timer needs a running event loop in the thread of `context`.
std::function<bool()> startAnswerBound(QObject* context, int ms, std::function<void()> onTimeout) {
    auto settled = std::make_shared<std::atomic_bool>(false);
    QTimer::singleShot(ms, context, [settled, onTimeout = std::move(onTimeout)] {
        if (!settled->exchange(true) && onTimeout) onTimeout();
    });
    // Each call settles the request, so the answer and error closures should call it once and go
    // on only when it returns true. The shared pointer keeps the flag alive for an answer that
    // comes long after the timer has gone.
    return [settled] { return !settled->exchange(true); };
}

} // namespace qv::wizard
