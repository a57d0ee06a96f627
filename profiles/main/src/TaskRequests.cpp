// The task controller's requests, one method a row: action, destination, payload and converter.
#include "TaskControllerImpl.h"

namespace qv::profiles {

using IK = InformationKey;
using TC = QVTaskController;
using Impl = TC::Impl;

namespace {

QString k(IK key) {
    return infoKey(key);
}

// The converter of the requests that only report success or failure.
Impl::Convert onlyErrorCode(TC::Handler<qint64> handler) {
    // Any reply from the right process ends the request here, even one without a code, which
    // reaches the handler as 0.
    return Impl::deliver<qint64>(std::move(handler), &TC::handerOnlyErrorCode);
}

// The converters that read one integer: the handler gets it, or the reply handler is dropped.
Impl::Convert oneInteger(TC::Handler<qint64> handler, IK key) {
    // The integer must really be in the reply. If DeviceState holds 2 the handler gets 2; if it is
    // missing or holds the string "2", the handler is not called and the request ends later
    // through its error handler.
    return [handler = std::move(handler), key](const QVariantMap& r) {
        const auto value = reply::integer(r, k(key));
        // Both returns spell out std::function<void()> so that the lambda has one deduced return
        // type; a bare nullptr or lambda here would not compile.
        if (!value) return std::pair{Verdict::Drop, std::function<void()>()};
        return std::pair{Verdict::Deliver, std::function<void()>([handler, v = *value] {
                             if (handler) handler(v);
                         })};
    };
}

QVariantMap commonForSave(const QVComSetting& common) {
    // The one place that picks toSaveDict over toDict, used by both requests that save the common
    // settings, so the two send the same form.
    return common.toSaveDict();
}

} // namespace

// ---- profiles ----

void TC::XPCProfileOpen(Handler<ProfileOpenResult> handler, ErrorHandler errorHandler) {
    // Even a reply that lacks most keys ends the request, because profileOpenResult marks missing
    // parts as absent instead of refusing the message.
    d->request("ACTION_PROFILE_OPEN", Destination::Daemon, {},
               Impl::deliver<ProfileOpenResult>(std::move(handler), &TC::profileOpenResult),
               std::move(errorHandler));
}

// The device is named by the caller here, unlike the save requests that ask
// selectedDeviceSerialNo.
void TC::XPCProfileDeviceChange(const QString& deviceID, Handler<ProfileDeviceChangeResult> handler,
                                ErrorHandler errorHandler) {
    d->request("ACTION_PROFILE_DEVCHANGE", Destination::Daemon, {{k(IK::DeviceSerialNo), deviceID}},
               Impl::deliver<ProfileDeviceChangeResult>(std::move(handler), &TC::profileDeviceChangeResult),
               std::move(errorHandler));
}

// The device serial number comes from the selected-device source at the time of the call, not from
// the lists passed in. Both flags go through notZero, so leaving one out sends 1: absent gives 1,
// 0 gives 0, 5 gives 1.
void TC::XPCProfileSaveAll(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                           const std::optional<QString>& profileID, std::optional<qint64> IsForZQUse,
                           std::optional<qint64> IsCheckProfileCount, Handler<qint64> handler,
                           ErrorHandler errorHandler) {
    QVariantMap p{{k(IK::Profiles), payload::profiles(profiles)},
                  {k(IK::Devices), payload::devices(devices)},
                  {k(IK::DeviceSerialNo), selectedDeviceSerialNo()},
                  {k(IK::IsForZQUse), payload::notZero(IsForZQUse)},
                  {k(IK::IsCheckProfileCount), payload::notZero(IsCheckProfileCount)}};
    // Without a profile id the key is left out altogether, so the receiver sees no entry instead
    // of an empty string.
    if (profileID) p.insert(k(IK::ProfileID), *profileID);
    d->request("ACTION_PROFILE_SAVE_ALL", Destination::Daemon, p, onlyErrorCode(std::move(handler)),
               std::move(errorHandler));
}

// The index is sent unchanged and is not checked against the length of appList.
void TC::XPCProfileAppAdd(const QList<QVCustomApplication>& appList, qint64 index, Handler<qint64> handler,
                          ErrorHandler errorHandler) {
    d->request("ACTION_PROFILE_APPADD", Destination::Daemon,
               {{k(IK::ApplicationList), payload::applications(appList)},
                {k(IK::CustomAppIndex), payload::integer(index)}},
               onlyErrorCode(std::move(handler)), std::move(errorHandler));
}

// Sends one dictionary under Device, while the save-all requests send an array under Devices.
void TC::XPCDeviceSaveDevice(const QVDevice& device, Handler<qint64> handler, ErrorHandler errorHandler) {
    d->request("ACTION_DEVICE_SAVEDEVICE", Destination::Daemon, {{k(IK::Device), device.toDict()}},
               onlyErrorCode(std::move(handler)), std::move(errorHandler));
}

// The certificate's field table includes Password, so this payload must be kept out of any added
// logging.
void TC::XPCDeviceCertRegister(const QString& deviceSerialNo, const QVCertificate& certificate,
                               Handler<qint64> handler, ErrorHandler errorHandler) {
    d->request("ACTION_DEVICE_CERT_REGISTER", Destination::Daemon,
               {{k(IK::DeviceSerialNo), deviceSerialNo}, {k(IK::Certificate), certificate.toDict()}},
               onlyErrorCode(std::move(handler)), std::move(errorHandler));
}

// Besides the two numbers, the message names the device selected at the time of the call, or an
// empty serial number when none is selected.
void TC::XPCProfileWindowStatus(qint64 state, qint64 reLaunchFlag, Handler<qint64> handler,
                                ErrorHandler errorHandler) {
    d->request("ACTION_PROFILE_WINDOW_STATE", Destination::Daemon,
               {{k(IK::WindowState), payload::integer(state)},
                {k(IK::DeviceSerialNo), selectedDeviceSerialNo()},
                {k(IK::ReLaunchFlag), payload::integer(reLaunchFlag)}},
               onlyErrorCode(std::move(handler)), std::move(errorHandler));
}

// The whole profile travels in the message, not just its id, so the caller's current values are
// used. needSync goes out as given, without being reduced to 0 or 1.
void TC::XPCProfileScan(const QVProfile& profile, qint64 needSync, Handler<qint64> handler,
                        ErrorHandler errorHandler) {
    d->request("ACTION_PROFILE_SCAN", Destination::Daemon,
               {{k(IK::Profile), profile.toDict()}, {k(IK::NeedSync), payload::integer(needSync)}},
               onlyErrorCode(std::move(handler)), std::move(errorHandler));
}

// A new session id is created for the message but no entry is stored, so there is no time-out and
// the error handler hears of a failed send and nothing else.
void TC::XPCDeviceScan(const std::optional<QVProfile>& profile, Handler<QVariant>,
                       ErrorHandler errorHandler) {
    // An answer to the daemon: nothing replies to it, so nothing waits under its session.
    QVariantMap p;
    if (profile) p.insert(k(IK::Profile), profile->toDict());
    d->sendOnly("ACTION_DEVICE_SCAN_SAVE_PROFILE_RE", Destination::Daemon,
                qv::dazu::QVCommunicationClient::getSessionID(), p, std::move(errorHandler));
}

// ---- environment settings ----

void TC::XPCEnvsettingOpen(qint64 isOpenEnv, Handler<EnvsettingOpenResult> handler,
                           ErrorHandler errorHandler) {
    // isOpenEnv is sent as given. The result keeps each missing part of the reply absent, so the
    // handler has to check each before use.
    d->request("ACTION_ENVSETTING_OPEN", Destination::Daemon,
               {{k(IK::ISOPENENV), payload::integer(isOpenEnv)}},
               Impl::deliver<EnvsettingOpenResult>(std::move(handler), &TC::envsettingOpenResult),
               std::move(errorHandler));
}

// These flags use exactlyOne, not the notZero of XPCProfileSaveAll: for UpdateProfile, absent
// gives 0, 1 gives 1 and 2 gives 0. An omitted argument therefore means off here and on there.
void TC::XPCEnvsettingSave(const QVComSetting& common, std::optional<qint64> UpdateProfile,
                           std::optional<qint64> needDevice, std::optional<qint64> AccountChange,
                           const std::optional<QString>& DeviceSerialNo,
                           Handler<EnvsettingSaveResult> handler, ErrorHandler errorHandler) {
    QVariantMap p{{k(IK::Common), commonForSave(common)},
                  {k(IK::UpdateProfile), payload::exactlyOne(UpdateProfile)},
                  {k(IK::IsNeedDevice), payload::exactlyOne(needDevice)},
                  {k(IK::AccountChange), payload::exactlyOne(AccountChange)}};
    // An absent serial number leaves the key out; the selected device is not put in its place.
    if (DeviceSerialNo) p.insert(k(IK::DeviceSerialNo), *DeviceSerialNo);
    d->request("ACTION_ENVSETTING_SAVE", Destination::Daemon, p,
               Impl::deliver<EnvsettingSaveResult>(std::move(handler), &TC::envsettingSaveResult),
               std::move(errorHandler));
}

// ---- devices ----

void TC::XPCDeviceDetail(const QString& deviceSerialNo, Handler<DeviceDetailResult> handler,
                         ErrorHandler errorHandler) {
    // A reply without details still reaches the handler, with DeviceDetail left at its default and
    // ERROR_CODE read separately.
    d->request("ACTION_DEVICE_DETAIL", Destination::Daemon, {{k(IK::DeviceSerialNo), deviceSerialNo}},
               Impl::deliver<DeviceDetailResult>(std::move(handler), &TC::deviceDetailResult),
               std::move(errorHandler));
}

// The handler also learns which device is selected after the deletion; deviceDeleteResult fills
// that in when the reply names none.
void TC::XPCDeviceDelete(const QString& deviceSerialNo, Handler<DeviceDeleteResult> handler,
                         ErrorHandler errorHandler) {
    d->request("ACTION_DEVICE_DELETE", Destination::Daemon, {{k(IK::DeviceSerialNo), deviceSerialNo}},
               Impl::deliver<DeviceDeleteResult>(std::move(handler), &TC::deviceDeleteResult),
               std::move(errorHandler));
}

// The one request here that may see several messages before its answer. Waiting on does not extend
// the deadline, so if no message with a code arrives in time, the error handler gets the time-out.
void TC::XPCIPAddressDesign(const QString& IP, const QString& deviceSerialNo, qint64 forceConnect,
                            Handler<IPAddressDesignResult> handler, ErrorHandler errorHandler) {
    // Without an integer ERROR_CODE the message is not the answer yet: the request waits on.
    Impl::Convert convert = [handler = std::move(handler)](const QVariantMap& r) {
        const auto code = reply::errorCode(r);
        // Keep leaves both the entry and the bus client's block in place, so the next message of
        // the session comes through this converter again.
        if (!code) return std::pair{Verdict::Keep, std::function<void()>()};
        // The result holds either the integer code or a string. Code 0 reaches the handler as the
        // integer 0; code 3 with PcName "DESK" reaches it as the string "DESK", and the number 3
        // itself is not passed on.
        IPAddressDesignResult value = *code;
        // A missing PcName becomes an empty string, not the number, so the handler can still
        // recognise this case by the type it receives.
        if (*code == 3) value = reply::string(r, k(IK::PcName)).value_or(QString());
        return std::pair{Verdict::Deliver, std::function<void()>([handler, value] {
                             if (handler) handler(value);
                         })};
    };
    // ConnectType is fixed at 1 for this request. forceConnect is passed unchanged, whereas
    // XPCActionDeviceConnect reduces its own to 0 or 1.
    d->request("ACTION_DEVICE_IP_CONNECT", Destination::Daemon,
               {{k(IK::IP), IP},
                {k(IK::ConnectType), payload::integer(1)},
                {k(IK::DeviceSerialNo), deviceSerialNo},
                {k(IK::ForceConnect), payload::integer(forceConnect)}},
               std::move(convert), std::move(errorHandler));
}

// Uses the same action and payload as XPCFirmUpdateForZQ; they differ in the reading of the reply.
// Here a missing code is reported as 0.
void TC::XPCFirmUpdate(const QString& deviceSerialNo, Handler<qint64> handler, ErrorHandler errorHandler) {
    d->request("ACTION_DEVICE_FIRMUPDATE", Destination::Daemon, {{k(IK::DeviceSerialNo), deviceSerialNo}},
               onlyErrorCode(std::move(handler)), std::move(errorHandler));
}

// Keeps a missing ERROR_CODE absent in the result, so the handler can tell an explicit 0 from a
// reply without a code.
void TC::XPCFirmUpdateForZQ(const QString& deviceSerialNo, Handler<ErrorCodeResult> handler,
                            ErrorHandler errorHandler) {
    d->request(
        "ACTION_DEVICE_FIRMUPDATE", Destination::Daemon, {{k(IK::DeviceSerialNo), deviceSerialNo}},
        Impl::deliver<ErrorCodeResult>(
            std::move(handler), [](const QVariantMap& r) { return ErrorCodeResult{reply::errorCode(r)}; }),
        std::move(errorHandler));
}

// resetType is forwarded as the variant it is, so the caller decides the type that goes into the
// message.
void TC::XPCDeviceExpendReset(const QString& deviceSerialNo, const QVariant& resetType,
                              Handler<qint64> handler, ErrorHandler errorHandler) {
    d->request("ACTION_DEVICE_EXPEND_RESET", Destination::Daemon,
               {{k(IK::DeviceSerialNo), deviceSerialNo}, {k(IK::ResetType), resetType}},
               onlyErrorCode(std::move(handler)), std::move(errorHandler));
}

// A reply without an integer DeviceState calls no handler at once; the error handler reports it
// when the time-out expires. An ERROR_CODE in the reply is not looked at.
void TC::XPCDeviceState(const QString& deviceSerialNo, Handler<qint64> handler, ErrorHandler errorHandler) {
    d->request("ACTION_DEVICE_STATE", Destination::Daemon, {{k(IK::DeviceSerialNo), deviceSerialNo}},
               oneInteger(std::move(handler), IK::DeviceState), std::move(errorHandler));
}

// Both flags pass through notZero. IsRetry may be absent and then counts as 1; IsNTPOK is a plain
// integer, so it is 0 only when the caller passes 0.
void TC::XPCGetDeviceStateForZQ(const QString& deviceSerialNo, std::optional<qint64> IsRetry, qint64 IsNTPOK,
                                Handler<DeviceStateForZQResult> handler, ErrorHandler errorHandler) {
    d->request("ACTION_DAZU_GET_DEVICESTATE_FORNP", Destination::Daemon,
               {{k(IK::DeviceSerialNo), deviceSerialNo},
                {k(IK::IsRetry), payload::notZero(IsRetry)},
                {k(IK::IsNTPOK), payload::notZero(IsNTPOK)}},
               Impl::deliver<DeviceStateForZQResult>(std::move(handler), &TC::deviceStateForZQResult),
               std::move(errorHandler));
}

// Takes no arguments and sends no payload; the reply supplies the devices and the selection, each
// of which may be absent.
void TC::XPCDeviceChange(Handler<DeviceChangeResult> handler, ErrorHandler errorHandler) {
    d->request("ACTION_MANAGER_DEVCHANGE", Destination::Daemon, {},
               Impl::deliver<DeviceChangeResult>(std::move(handler), &TC::deviceChangeResult),
               std::move(errorHandler));
}

// Sends the id of the new current profile, and the profile's contents as well when the caller has
// them. Without them the Profile key is left out.
void TC::XPCDeviceProfileChange(const QString& deviceID, const QString& profileID,
                                const std::optional<QVProfile>& profileInfo, Handler<qint64> handler,
                                ErrorHandler errorHandler) {
    QVariantMap p{{k(IK::DeviceSerialNo), deviceID}, {k(IK::CurrentProfileID), profileID}};
    if (profileInfo) p.insert(k(IK::Profile), profileInfo->toDict());
    d->request("ACTION_DEVICE_PROFILECHANGE", Destination::Daemon, p, onlyErrorCode(std::move(handler)),
               std::move(errorHandler));
}

// ForceConnect is sent as 1 when the caller passes exactly 1; absent, 0 and 2 all send 0, so
// forcing needs an explicit request.
void TC::XPCActionDeviceConnect(std::optional<qint64> ForceConnect, Handler<DeviceConnectResult> handler,
                                ErrorHandler errorHandler) {
    d->request("ACTION_DEVICE_CONNECT", Destination::Daemon,
               {{k(IK::ForceConnect), payload::exactlyOne(ForceConnect)}},
               Impl::deliver<DeviceConnectResult>(std::move(handler), &TC::actionDeviceConnectResult),
               std::move(errorHandler));
}

// Reads the code with oneInteger instead of onlyErrorCode, so a reply without a code is not
// mistaken for 0. It ends in a time-out instead.
void TC::XPCUserNameCheck(const QString& UserName, Handler<qint64> handler, ErrorHandler errorHandler) {
    d->request("ACTION_USERNAME_CHECK", Destination::Daemon, {{k(IK::UserName), UserName}},
               oneInteger(std::move(handler), IK::ERROR_CODE), std::move(errorHandler));
}

// Server type and name are read independently, so the handler may get one without the other.
void TC::XPCGetNTPInfo(const QString& deviceSerialNo, Handler<NTPInfoResult> handler,
                       ErrorHandler errorHandler) {
    d->request("ACTION_DAZU_GET_NTPINFO", Destination::Daemon, {{k(IK::DeviceSerialNo), deviceSerialNo}},
               Impl::deliver<NTPInfoResult>(std::move(handler), &TC::ntpInfoResult), std::move(errorHandler));
}

// The bool is turned into the integer 1 or 0, in contrast to XPCRootChange, which puts its bools
// into the message as bools.
void TC::XPCSetNTPInfo(const QString& deviceSerialNo, qint64 serverType, const QString& serverName,
                       bool IsFromAddEdit, Handler<qint64> handler, ErrorHandler errorHandler) {
    d->request("ACTION_DAZU_SET_NTPINFO", Destination::Daemon,
               {{k(IK::DeviceSerialNo), deviceSerialNo},
                {k(IK::ServerType), payload::integer(serverType)},
                {k(IK::ServerName), serverName},
                {k(IK::IsFromAddEdit), payload::integer(IsFromAddEdit ? 1 : 0)}},
               onlyErrorCode(std::move(handler)), std::move(errorHandler));
}

// This is a request of its own with its own session and time-out; it does not end any other
// pending request in the table.
void TC::XPCDeviceAdmitCancel(Handler<qint64> handler, ErrorHandler errorHandler) {
    d->request("ACTION_DEVICE_ADMIT_CANCEL", Destination::Daemon, {}, onlyErrorCode(std::move(handler)),
               std::move(errorHandler));
}

// Any reply ends the request, even one without a device list; the handler then finds that part
// absent.
void TC::getDazuWizardDeviceConnect(Handler<WizardDeviceConnectResult> handler, ErrorHandler errorHandler) {
    d->request("ACTION_DAZU_WIZARD_DEVICE_CONNECT", Destination::Daemon, {},
               Impl::deliver<WizardDeviceConnectResult>(std::move(handler), &TC::wizardDeviceConnectResult),
               std::move(errorHandler));
}

// Combines the lists of XPCProfileSaveAll with the applications and index of XPCProfileAppAdd in
// one message, so one code answers for both. It sends neither a profile id nor the two flags of
// the former.
void TC::XPCProfileAndAppSave(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                              const QList<QVCustomApplication>& appList, qint64 cusIndex,
                              Handler<qint64> handler, ErrorHandler errorHandler) {
    d->request("ACTION_PROFILE_IMPORT_SAVE", Destination::Daemon,
               {{k(IK::Profiles), payload::profiles(profiles)},
                {k(IK::Devices), payload::devices(devices)},
                {k(IK::DeviceSerialNo), selectedDeviceSerialNo()},
                {k(IK::ApplicationList), payload::applications(appList)},
                {k(IK::CustomAppIndex), payload::integer(cusIndex)}},
               onlyErrorCode(std::move(handler)), std::move(errorHandler));
}

// Sends the caller's map as given, including any SESSIONID in it, and replaces just ACTION. It
// adds no session id and stores no entry, so the error handler can report a failed send but no
// time-out.
void TC::XPCGetEditingDeviceInfoRE(const QVariantMap& sendInfo, ErrorHandler errorHandler) {
    QVariantMap message = sendInfo;
    message.insert(k(IK::ACTION), QStringLiteral("ACTION_DAZU_GET_EDITING_DEVICE_INFO_RE"));
    d->send(Destination::Daemon, message, [errorHandler = std::move(errorHandler)](const QVXPCError& e) {
        if (errorHandler) errorHandler(e);
    });
}

// ---- network, cloud account and data folder ----

void TC::XPCGetScannerNetStatus(const QString& serialNo, Handler<StatusResult> handler,
                                ErrorHandler errorHandler) {
    // Wraps statusResult in a lambda because this reply has one more entry to read than the other
    // status requests.
    d->request("ACTION_DAZU_GET_SCANNER_NET_STATUS", Destination::Daemon, {{k(IK::DeviceSerialNo), serialNo}},
               Impl::deliver<StatusResult>(std::move(handler),
                                           [](const QVariantMap& r) {
                                               StatusResult s = statusResult(r);
                                               // Added after the shared conversion, which does not
                                               // read this key. It stays absent when the reply has
                                               // no integer there.
                                               s.DeviceStatus =
                                                   reply::integer(r, QStringLiteral("DeviceStatus"));
                                               return s;
                                           }),
               std::move(errorHandler));
}

// proxyInfo is nested whole under its own key, so its entries cannot collide with ACTION or
// SESSIONID.
void TC::XPCSetProxySetting(const QVariantMap& proxyInfo, Handler<StatusResult> handler,
                            ErrorHandler errorHandler) {
    d->request("ACTION_DAZU_SET_SCANNER_NET_PROXY", Destination::Daemon, {{k(IK::ProxyInfo), proxyInfo}},
               Impl::deliver<StatusResult>(std::move(handler), &TC::statusResult), std::move(errorHandler));
}

// The handler gets status and code, nothing else; other entries of the reply are not passed on.
void TC::XPCGetAccountInfo(Handler<StatusResult> handler, ErrorHandler errorHandler) {
    d->request("ACTION_DAZU_GET_QCLOUD_ACCOUNT_INFO", Destination::Daemon, {},
               Impl::deliver<StatusResult>(std::move(handler), &TC::statusResult), std::move(errorHandler));
}

// Like the proxy settings, the account entries travel nested under one key and are not inspected
// here.
void TC::XPCSetAccountInfo(const QVariantMap& accountInfo, Handler<StatusResult> handler,
                           ErrorHandler errorHandler) {
    d->request("ACTION_DAZU_SET_QCLOUD_ACCOUNT_INFO", Destination::Daemon,
               {{k(IK::AccountInfo), accountInfo}},
               Impl::deliver<StatusResult>(std::move(handler), &TC::statusResult), std::move(errorHandler));
}

// The answer to the question is in the status field, which is absent when the reply has no integer
// Status.
void TC::XPCGetScannerSupportQCloud(Handler<StatusResult> handler, ErrorHandler errorHandler) {
    d->request("ACTION_DAZU_GET_SCANNER_IS_SUPPORT_QCLOUD", Destination::Daemon, {},
               Impl::deliver<StatusResult>(std::move(handler), &TC::statusResult), std::move(errorHandler));
}

// Sends the mode as decimal text, so 2 becomes "2", while XPCScanCloudSync puts an integer under
// the same key. The two forms are not interchangeable for a reader that checks types as
// reply::integer does.
void TC::XPCSetQCloudMode(qint64 mode, ErrorHandler errorHandler) {
    d->sendOnly("ACTION_DAZU_NOTIFT_QCLOUD_MODE", Destination::Daemon,
                qv::dazu::QVCommunicationClient::getSessionID(), {{k(IK::Status), QString::number(mode)}},
                std::move(errorHandler));
}

// Unlike the mode notification above, this one waits for an answer, so the caller learns of a
// time-out too.
void TC::XPCScanCloudSync(qint64 state, Handler<qint64> handler, ErrorHandler errorHandler) {
    d->request("ACTION_DAZU_CLOUD_SYNC", Destination::Daemon, {{k(IK::Status), payload::integer(state)}},
               onlyErrorCode(std::move(handler)), std::move(errorHandler));
}

// An explicit selectDevice wins, and the selected-device source is then not asked at all; without
// it the serial number comes from that source and may be empty.
void TC::XPCQCloudProfileSaveAll(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                                 const std::optional<QVDevice>& selectDevice,
                                 const std::optional<QVComSetting>& commonSetting, Handler<qint64> handler,
                                 ErrorHandler errorHandler) {
    QVariantMap p{
        {k(IK::Profiles), payload::profiles(profiles)},
        {k(IK::Devices), payload::devices(devices)},
        {k(IK::DeviceSerialNo), selectDevice ? selectDevice->DeviceSerialNo : selectedDeviceSerialNo()}};
    // Absent settings leave the Common key out, so an omitted argument is not sent as an empty set
    // of settings.
    if (commonSetting) p.insert(k(IK::Common), commonForSave(*commonSetting));
    d->request("ACTION_PROFILE_SAVE_ALL_FOR_QCLOUD", Destination::Daemon, p,
               onlyErrorCode(std::move(handler)), std::move(errorHandler));
}

// Goes to the registration process, so request stores that name as destination and a reply from
// the daemon under this session is ignored.
void TC::XPCRootChangeCheck(const QString& path, Handler<qint64> handler, ErrorHandler errorHandler) {
    d->request("ACTION_ROOT_CHANGE_CHECK", Destination::Registration, {{QStringLiteral("PATH"), path}},
               onlyErrorCode(std::move(handler)), std::move(errorHandler));
}

namespace {

// A long operation of the registration engine: the caller's own handlers under both session ids.
QString longOperation(Impl& d, const QString& action, const QVariantMap& extra, TC::MessageHandler handler,
                      TC::MessageHandler progress, TC::ErrorHandler error) {
    // The failure callback below captures the client, not the controller, so it can clean up even
    // after the controller's state is gone; the client itself has to outlive it.
    auto& client = d.client;
    // Both handlers are registered before the message is built, because it has to carry both ids.
    // They bypass the pending table: there is no time-out, no converter and no check of the
    // sender, and the handlers receive the raw messages.
    const QString session = client.saveCommunBlockRetSessionID(std::move(handler));
    const QString processSession = client.saveProcessBlockRetSessionID(std::move(progress));
    QVariantMap message = extra;
    // Set after the extra entries, so the action and the two ids win over entries of the same
    // name.
    message.insert(k(IK::ACTION), action);
    message.insert(k(IK::SESSIONID), session);
    message.insert(QStringLiteral("PROCESSSESSIONID"), processSession);
    // A message that did not leave can get no answer: both registrations go with it.
    d.send(Destination::Registration, message,
           [&client, session, processSession, error = std::move(error)](const QVXPCError& e) {
               client.unRegisterNotice(session);
               client.unRegisterProcessNotice(processSession);
               if (error) error(e);
           });
    // This is the id of the final-answer registration, which the cancel methods expect; the
    // progress id is not returned. It is returned even if the send fails, since failure is
    // reported through the error handler.
    return session;
}

} // namespace

// Starts the operation and returns its session id at once; results come later through handler and
// progress. moveData keeps the caller's variant type, and the two bools are sent as bools.
QString TC::XPCRootChange(const QString& path, const QVariant& moveData, bool oldHomeAccess, bool delSyncData,
                          MessageHandler handler, MessageHandler progress, ErrorHandler communicateError) {
    return longOperation(*d, QStringLiteral("ACTION_ROOT_CHANGE"),
                         {{QStringLiteral("PATH"), path},
                          {QStringLiteral("MOVEDATA"), moveData},
                          {QStringLiteral("ISDELSYNCDATA"), delSyncData},
                          {QStringLiteral("OLDHOME_ACCESS"), oldHomeAccess}},
                         std::move(handler), std::move(progress), std::move(communicateError));
}

// Needs no payload beyond the action and ids, and returns an id for XPCRawDataDelCancel.
QString TC::XPCRawDataDel(MessageHandler handler, MessageHandler progress, ErrorHandler communicateError) {
    return longOperation(*d, QStringLiteral("ACTION_RAWDATA_DELETE"), {}, std::move(handler),
                         std::move(progress), std::move(communicateError));
}

// session must be the id returned by the operation to cancel, since the message goes out under it
// and names the operation in no other way. The handlers stay registered, so later messages of that
// session still reach them.
void TC::XPCRootChangeCancel(const QString& session, ErrorHandler communicateError) {
    d->sendOnly("ACTION_CONFIRM_CANCEL", Destination::Registration, session,
                {{QStringLiteral("CONFIRM_CANCEL"), payload::integer(1)}}, std::move(communicateError));
}

// Both long operations share one cancel message; the session id alone tells them apart.
void TC::XPCRawDataDelCancel(const QString& session, ErrorHandler communicateError) {
    XPCRootChangeCancel(session, std::move(communicateError));
}

// ---- converters ----

ProfileOpenResult TC::profileOpenResult(const QVariantMap& r) {
    ProfileOpenResult out;
    out.Profiles = reply::profiles(r);
    // The template part is optional. Without the Templates dictionary both fields keep their
    // defaults, and the rest of the reply is still read.
    if (const auto templates = reply::dictionary(r, k(IK::Templates))) {
        // Types and icons are read separately, so a malformed type array does not cost the caller
        // the icon list.
        if (auto types = reply::records<QVTemplateType>(*templates, k(IK::TemplateTypes)))
            out.Templates = *types;
        out.IconList = reply::list(*templates, k(IK::IconList));
    }
    out.Devices = reply::devices(r);
    // Selection and status are worked out only when there is a device list. Without one both keep
    // their defaults, even if the reply names a selected device.
    if (out.Devices) {
        if (const auto select = reply::selectDevice(r)) {
            // The selection in the reply gives a serial number, and the full record is taken from
            // the list. With devices A and B, and B selected with state 1, the result is B's
            // record and status 1; duplicates resolve to the first match.
            for (const QVDevice& device : *out.Devices)
                if (device.DeviceSerialNo == select->DeviceSerialNo) {
                    out.SelectDevice = device;
                    break;
                }
            // Taken from the reply even if no listed device matched, so a status can come without
            // a selected device.
            out.DeviceStatus = select->State;
        } else {
            // With no selection in the reply the first device stands in, with status 3. For an
            // empty list there is no device, but the status is still 3.
            if (!out.Devices->isEmpty()) out.SelectDevice = out.Devices->first();
            out.DeviceStatus = 3;
        }
    }
    out.ErrorCode = reply::errorCode(r);
    out.Common = reply::common(r);
    out.ReservedApp = reply::string(r, k(IK::ReservedApp));
    out.ConnectType = reply::integer(r, k(IK::ConnectionType));
    out.ExtAppSettings = reply::dictionary(r, k(IK::ExtAppSettings));
    return out;
}

ProfileDeviceChangeResult TC::profileDeviceChangeResult(const QVariantMap& r) {
    // Fills the result by position, so reordering the struct's fields would mix up the values.
    // Missing entries become 0 or empty, so the handler cannot tell them from real zeros or empty
    // lists.
    return {reply::errorCode(r).value_or(0), reply::string(r, k(IK::DeviceSerialNo)).value_or(QString()),
            reply::profiles(r).value_or(QList<QVProfile>()), reply::devices(r).value_or(QList<QVDevice>()),
            reply::integer(r, k(IK::CreateDefaultProfile)).value_or(0)};
}

EnvsettingOpenResult TC::envsettingOpenResult(const QVariantMap& r) {
    // Positional as well, but missing parts stay absent here instead of getting defaults. One icon
    // entry that is not a string makes the whole icon list absent.
    return {reply::devices(r),
            reply::selectDevice(r),
            reply::common(r),
            reply::profiles(r),
            reply::dictionary(r, k(IK::ExtAppSettings)),
            reply::strings(r, QStringLiteral("UserIconList")),
            reply::errorCode(r)};
}

// Picks one alternative by what the reply contains, in a fixed order: profiles, USB devices, bare
// code, nothing. The order matters because a reply may hold several of them, and the later ones
// are then not reported as such.
EnvsettingSaveResult TC::envsettingSaveResult(const QVariantMap& r) {
    const auto code = reply::errorCode(r);
    // An empty Profiles array still selects this alternative: a reply with [] and code 5 gives an
    // empty list together with 5, not the bare code.
    if (auto profiles = reply::profiles(r)) return EnvsettingSaveProfiles{*profiles, code};
    // Reached when there are no usable profiles. The array must consist of numbers; otherwise the
    // reply falls through to its code.
    if (auto usb = reply::numbers(r, k(IK::USBConnectDevice)))
        return EnvsettingSaveUSB{*usb, code, reply::number(r, k(IK::LCDStatus))};
    if (code) return *code;
    // Tells the handler that a reply came but held none of the known parts, which differs from a
    // code of 0.
    return std::monostate();
}

DeviceDetailResult TC::deviceDetailResult(const QVariantMap& r) {
    DeviceDetailResult out;
    // Uses the field table of QVDeviceInfo at the top of the frame, so a new detail needs an entry
    // there as well as a member.
    if (const auto detail = reply::dictionary(r, QStringLiteral("DeviceDetail")))
        out.DeviceDetail = QVDeviceInfo::from(*detail);
    out.ERROR_CODE = reply::errorCode(r);
    return out;
}

DeviceDeleteResult TC::deviceDeleteResult(const QVariantMap& r) {
    DeviceDeleteResult out;
    out.Profiles = reply::profiles(r);
    out.Devices = reply::devices(r);
    // The selection is tied to the device list: without Devices in the reply it stays absent, even
    // if SelectDevice was sent.
    if (out.Devices) {
        out.SelectDevice = reply::selectDevice(r);
        // Stands in for a selection the reply did not give. With devices A and B left, the result
        // is A's serial number and state 3; with no devices left the serial number keeps its
        // default and the state is still 3.
        if (!out.SelectDevice) {
            QVSelectDevice first;
            if (!out.Devices->isEmpty()) first.DeviceSerialNo = out.Devices->first().DeviceSerialNo;
            first.State = 3;
            out.SelectDevice = first;
        }
    }
    out.ERROR_CODE = reply::errorCode(r);
    return out;
}

DeviceChangeResult TC::deviceChangeResult(const QVariantMap& r) {
    // Passes on exactly what the reply holds; unlike deviceDeleteResult it does not choose a
    // device when the selection is missing.
    return {reply::devices(r), reply::selectDevice(r)};
}

DeviceConnectResult TC::actionDeviceConnectResult(const QVariantMap& r) {
    // SelectDevice is handed over as the raw dictionary, not as a QVSelectDevice, so the handler
    // has to read its entries itself.
    return {reply::errorCode(r), reply::string(r, k(IK::PcName)), reply::dictionary(r, k(IK::SelectDevice)),
            reply::integer(r, k(IK::ProfilesCountOver))};
}

DeviceStateForZQResult TC::deviceStateForZQResult(const QVariantMap& r) {
    // State and connection type stay absent when missing, while a missing WifiMode becomes 0, so
    // the handler cannot tell that case from a reported 0.
    return {reply::integer(r, k(IK::DeviceState)), reply::integer(r, k(IK::ConnectType)),
            reply::integer(r, k(IK::WifiMode)).value_or(0)};
}

NTPInfoResult TC::ntpInfoResult(const QVariantMap& r) {
    return {reply::integer(r, k(IK::ServerType)), reply::string(r, k(IK::ServerName))};
}

WizardDeviceConnectResult TC::wizardDeviceConnectResult(const QVariantMap& r) {
    // Reads the same device and LCD entries as the USB branch of envsettingSaveResult, but each
    // may be absent on its own. One device entry that is not a number makes the whole list absent.
    return {reply::numbers(r, k(IK::USBConnectDevice)), reply::number(r, k(IK::LCDStatus)),
            reply::errorCode(r)};
}

// Shared by the proxy, account and scanner status requests. It leaves DeviceStatus untouched;
// XPCGetScannerNetStatus fills that in afterwards.
StatusResult TC::statusResult(const QVariantMap& r) {
    StatusResult out;
    out.status = reply::integer(r, k(IK::Status));
    out.ERROR_CODE = reply::errorCode(r);
    return out;
}

} // namespace qv::profiles
