/*
 * Turns the requests of the preferences pages into redux actions. Plain actions just carry a
 * payload, while promise actions hold a body that calls the shared task controller and reports
 * through pending, fulfilled and rejected callbacks. Settings changes mostly follow one path: take
 * the current common settings, edit a copy, send it through the local save helper, and fulfil with
 * the reply plus the data the reducer needs. An error code inside an answer still fulfils, so
 * receivers must check it; rejection covers failed requests, missing settings and answers without
 * a value. A mutex guards the session identifiers, the recorded account and the installed hooks,
 * which outlive any single action.
 */
#include "qv/preferences/state/PreferencesMainActionCreator.h"

#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"

#include "qv/Clock.h"
#include "qv/plist/QtPlist.h"
#include <string>

#include <mutex>
#include <thread>

namespace qv::preferences {

namespace {

using Callback = qv::redux::PromiseAction::Callback;
using qv::profiles::QVComSetting;
using qv::profiles::QVTaskController;
using T = PreferencesMainActionTypes;

// The session of the last data-folder change and raw-data deletion started, kept to cancel them;
// the account recorded at the last save, the source of the signed-in one, the opening's hook.
std::mutex stateMutex;
QString rootChangeSessionID;
QString rawDataDelSessionID;
// Empty means both that nothing has been recorded yet and that no account was signed in when it
// was looked up.
std::optional<QString> recordedAccountID;
PreferencesMainActionCreator::CloudAccountSource cloudAccountSource;
std::function<void()> beforeOpen;

// Gives every promise action here the raw string of its type and the common preferences key. The
// body is only stored at this point; the request goes out when the action is run, so bodies must
// capture their arguments by value.
qv::redux::ActionPtr promise(T type, QVariant payload, qv::redux::PromiseAction::PromiseFunction body) {
    return qv::redux::makeAction<qv::redux::PromiseAction>(
        qv::profiles::rawString(type), QString::fromLatin1(kPreferenceCommonKey), std::move(payload),
        QVariant(), false, std::move(body));
}

// The error handler of every request: the promise rejects with the error's code.
auto rejectWith(const Callback& rejected) {
    // The callback is copied into the handler because the error can arrive after the action body
    // has returned.
    return [rejected](const QVXPCError& e) { rejected(qint64(e.code)); };
}

// The account-change flag of a save: the signed-in account against the one recorded at the last.
qint64 accountChange() {
    std::optional<QString> account;
    PreferencesMainActionCreator::CloudAccountSource source;
    {
        std::lock_guard lock(stateMutex);
        source = cloudAccountSource;
    }
    // The source runs with the mutex released. It is foreign code, and if it called back into one
    // of the setters here while the lock was held, the non-recursive mutex would deadlock.
    if (source) account = source();
    std::lock_guard lock(stateMutex);
    if (!recordedAccountID) {
        recordedAccountID = account;
        return 0;
    }
    return checkAccountChange(recordedAccountID, account);
}

// A save of `common` whose answer resolves with `fulfilledWith(answer)`; an answer without a value
// rejects, so that the page that saved is never left waiting.
void save(const QVComSetting& common, std::optional<qint64> updateProfile, std::optional<qint64> needDevice,
          std::optional<qint64> account, const std::optional<QString>& serial,
          std::function<QVariant(const QVariant&)> fulfilledWith, const Callback& fulfilled,
          std::function<void(const QVariant&)> rejected) {
    // The lambdas copy everything they use, because the answer can come after this function has
    // returned. The error handler is spelled out rather than taken from rejectWith because
    // `rejected` may be a wrapper that adds data to the code, as saveAction's is.
    QVTaskController::shared().XPCEnvsettingSave(
        common, updateProfile, needDevice, account, serial,
        [=](const qv::profiles::EnvsettingSaveResult& r) {
            // An answer that is just a number also counts as a reply, whatever the number: a code
            // of 5 reaches fulfilledWith as 5 and the promise fulfils.
            const auto reply = saveReply(r);
            if (!reply) return rejected(kNoAnswerValueCode);
            fulfilled(fulfilledWith(*reply));
        },
        [rejected](const QVXPCError& e) { rejected(qint64(e.code)); });
}

// The engine's answer to a long operation, handed on a second later so that its last progress
// stays shown a moment; the wait runs on the process clock, off the reply thread.
qv::profiles::QVTaskController::MessageHandler resolveLater(const Callback& fulfilled) {
    return [fulfilled](const QVariantMap& reply) {
        // The thread is detached, so it owns copies of the callback, the reply and the clock
        // instead of referring to this frame. The fulfilled callback therefore runs on this
        // thread. Errors do not pass through here and reject without the delay.
        std::thread([fulfilled, reply, clock = qv::Clock::shared()] {
            clock->sleepMillis(1000);
            fulfilled(reply);
        }).detach();
    };
}

// Wraps a change that starts from the current common settings. If there are none it rejects with
// -1 and sends nothing. The bodies passed in take the settings by value, so their edits stay in a
// private copy until the reducer handles the fulfilled action.
template <class F> qv::redux::ActionPtr withCommon(T type, F&& body) {
    return promise(
        type, {},
        [body = std::forward<F>(body)](const Callback&, const Callback& fulfilled, const Callback& rejected) {
            auto common = commonOf();
            if (!common) return rejected(qint64(-1));
            body(*common, fulfilled, rejected);
        });
}

} // namespace

// A key is inserted only when the answer holds that field, so a reader can tell a missing part
// from an empty one. ERROR_CODE follows the same rule here: its absence is not turned into 0.
QVariantMap settingsReply(const qv::profiles::EnvsettingOpenResult& r) {
    QVariantMap m;
    if (r.ERROR_CODE) m.insert(QStringLiteral("ERROR_CODE"), *r.ERROR_CODE);
    if (r.Devices) m.insert(QStringLiteral("Devices"), QVariant::fromValue(*r.Devices));
    if (r.SelectDevice) m.insert(QStringLiteral("SelectDevice"), QVariant::fromValue(*r.SelectDevice));
    if (r.Common) m.insert(QStringLiteral("Common"), QVariant::fromValue(*r.Common));
    if (r.Profiles) m.insert(QStringLiteral("Profiles"), QVariant::fromValue(*r.Profiles));
    if (r.ExtAppSettings) m.insert(QStringLiteral("ExtAppSettings"), *r.ExtAppSettings);
    if (r.UserIconList) m.insert(QStringLiteral("UserIconList"), *r.UserIconList);
    return m;
}

// Flattens the alternatives of a save answer into one value: a bare code stays a number, and the
// profile and USB answers become maps. In those maps a missing ERROR_CODE is written as 0, so that
// key is present in both. An answer of any other kind gives no value, which the save helper turns
// into a rejection.
std::optional<QVariant> saveReply(const qv::profiles::EnvsettingSaveResult& r) {
    using namespace qv::profiles;
    if (const auto* code = std::get_if<qint64>(&r)) return QVariant(*code);
    if (const auto* p = std::get_if<EnvsettingSaveProfiles>(&r))
        return QVariantMap{{QStringLiteral("ERROR_CODE"), p->ERROR_CODE.value_or(0)},
                           {QStringLiteral("Profiles"), QVariant::fromValue(p->Profiles)}};
    if (const auto* u = std::get_if<EnvsettingSaveUSB>(&r)) {
        QVariantMap m{{QStringLiteral("ERROR_CODE"), u->ERROR_CODE.value_or(0)},
                      {QString::fromLatin1(kUSBConnectDeviceKey), u->USBConnectDevice}};
        // The status key is left out when the answer has none, so receivers must test for it
        // before reading.
        if (u->LCDStatus) m.insert(QString::fromLatin1(kLCDStatusKey), *u->LCDStatus);
        return m;
    }
    return std::nullopt;
}

// Saves for a page without going through an action, so no reducer sees the result; the page learns
// it through `done`. The callback gets the answer's code, or no value if the request itself
// failed. It sends 0 for the profile update and names no scanner.
void PreferencesMainActionCreator::saveCommonOfPage(const qv::profiles::QVComSetting& common,
                                                    std::optional<qint64> needDevice,
                                                    std::optional<qint64> account,
                                                    std::function<void(std::optional<qint64> result)> done,
                                                    const char* what) {
    using namespace qv::profiles;
    QVTaskController::shared().XPCEnvsettingSave(
        common, 0, needDevice, account, std::nullopt,
        [done](const EnvsettingSaveResult& r) {
            if (const auto* code = std::get_if<qint64>(&r)) return done(*code);
            if (const auto* p = std::get_if<EnvsettingSaveProfiles>(&r))
                return done(p->ERROR_CODE.value_or(0));
            if (const auto* u = std::get_if<EnvsettingSaveUSB>(&r)) return done(u->ERROR_CODE.value_or(0));
            // An answer without a value counts as success with code 0 here, whereas the
            // promise-based save rejects it.
            done(0);
        },
        [done, what = std::string(what)](const QVXPCError& error) {
            // The label was copied into a std::string by the capture, since the caller's character
            // pointer need not stay valid until the error arrives.
            QVLOG_ERROR("the %s could not be sent to the daemon (%d)", what.c_str(), error.code);
            done(std::nullopt);
        });
}

// Asking for the flag has an effect: if no account is recorded yet, this call records the current
// one and returns 0, and later saves are compared with it.
qint64 PreferencesMainActionCreator::accountChangeFlag() {
    return accountChange();
}

// The source is read afresh at each account check, so a replacement takes effect from the next
// one. An empty function is allowed and means that no account is known.
void PreferencesMainActionCreator::setCloudAccountSource(CloudAccountSource source) {
    std::lock_guard lock(stateMutex);
    cloudAccountSource = std::move(source);
}

// The hook is looked up when an opening action runs, not when it is created, so one installed in
// between is still used.
void PreferencesMainActionCreator::setBeforeOpen(std::function<void()> hook) {
    std::lock_guard lock(stateMutex);
    beforeOpen = std::move(hook);
}

qv::redux::ActionPtr PreferencesMainActionCreator::plain(PreferencesMainActionTypes type, QVariant payload) {
    return qv::redux::makeAction<qv::redux::BaseAction>(
        qv::profiles::rawString(type), QString::fromLatin1(kPreferenceCommonKey), std::move(payload));
}

qv::redux::ActionPtr
PreferencesMainActionCreator::updateCommonSetting(const qv::profiles::QVComSetting& common) {
    return plain(PreferencesMainActionTypes::updateCommonSetting, QVariant::fromValue(common));
}

qv::redux::ActionPtr
PreferencesMainActionCreator::updateDevicesAndActiveDevice(const qv::profiles::QVSelectDevice& selectDevice,
                                                           const QList<qv::profiles::QVDevice>& devices) {
    // The order is part of the contract with the reader of the payload: the selected device first,
    // then the full device list.
    return plain(PreferencesMainActionTypes::updateDevicesAndActiveDevice,
                 QVariantList{QVariant::fromValue(selectDevice), QVariant::fromValue(devices)});
}

qv::redux::ActionPtr PreferencesMainActionCreator::windowAction(const PreWndActionParam& request) {
    return plain(PreferencesMainActionTypes::windowAction, QVariant::fromValue(request));
}

// ---- opening and settings ----

qv::redux::ActionPtr PreferencesMainActionCreator::initAction(std::optional<qint64> selectItem,
                                                              bool fromMenu) {
    // The order of the steps matters: the opening flag is raised, the hook runs to its end, and
    // only then is the request sent, so whatever the hook prepares is in place before the settings
    // are asked for.
    return promise(T::initData, {},
                   [=](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       // This action lowers the flag again only when the request fails; after a
                       // successful answer it is still set.
                       qv::profiles::ProfileStoreFlags::bPreOpen = true;
                       std::function<void()> hook;
                       {
                           std::lock_guard lock(stateMutex);
                           hook = beforeOpen;
                       }
                       // Called on a copy with the mutex released, so the hook may itself use the
                       // setters of this class without deadlocking.
                       if (hook) hook();
                       // A null variant stands for no chosen page, which keeps it distinct from
                       // page 0.
                       const QVariant page = selectItem ? QVariant(*selectItem) : QVariant();
                       const auto fail = [rejected](qint64 code) {
                           qv::profiles::ProfileStoreFlags::bPreOpen = false;
                           rejected(code);
                       };
                       QVTaskController::shared().XPCEnvsettingOpen(
                           1,
                           [=](const qv::profiles::EnvsettingOpenResult& r) {
                               // The payload is nested: the settings map, then a pair of page and
                               // menu flag. Opening page 2 from the menu gives [settings, [2,
                               // true]].
                               fulfilled(QVariantList{settingsReply(r), QVariantList{page, fromMenu}});
                           },
                           [fail](const QVXPCError& e) { fail(e.code); });
                   });
}

qv::redux::ActionPtr PreferencesMainActionCreator::saveAction(
    std::optional<qint64> receptionPort, const std::optional<QString>& userName,
    std::optional<qint64> userColor, const std::optional<QString>& accountName,
    std::optional<qint64> accountColor, qv::profiles::SyncFromVC mode, std::optional<qint64> isNeedDevice,
    const std::optional<QList<qv::profiles::QVTaxSettings>>& taxSettings) {
    // The mode is attached to both outcomes, so a receiver can tell which kind of save ended even
    // when it failed.
    const QVariant modeValue = qint64(mode);
    return promise(T::saveData, {},
                   [=](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       auto common = commonOf();
                       // Rejections here are pairs, unlike the bare codes of most other actions:
                       // without current settings the payload is [-1, mode], and a failed save
                       // likewise gives [code, mode].
                       if (!common) return rejected(QVariantList{qint64(-1), modeValue});
                       // Only arguments that hold a value overwrite a setting; the others keep the
                       // current one. An empty name that is present is still written, so clearing
                       // a name and leaving it alone are different calls.
                       if (receptionPort) common->setValue(*receptionPort, QStringLiteral("ReceptionPort"));
                       if (userName) common->setValue(*userName, QStringLiteral("UserName"));
                       if (userColor) common->setValue(*userColor, QStringLiteral("UserColor"));
                       if (accountName) common->setValue(*accountName, QStringLiteral("AccountName"));
                       if (accountColor) common->setValue(*accountColor, QStringLiteral("AccountColor"));
                       if (taxSettings) common->TaxSettings = *taxSettings;
                       // Frozen after the edits so that the object sent and the one returned in
                       // the fulfilled payload are the same settings.
                       const QVComSetting saved = *common;
                       // The account flag is worked out when the action runs, not when it is
                       // created. The change actions below pass 0 instead and leave the recorded
                       // account untouched.
                       save(
                           saved, 0, isNeedDevice, accountChange(), std::nullopt,
                           [saved, modeValue](const QVariant& reply) {
                               return QVariantList{reply, QVariant::fromValue(saved), modeValue};
                           },
                           fulfilled,
                           [rejected, modeValue](const QVariant& e) {
                               rejected(QVariantList{e, modeValue});
                           });
                   });
}

qv::redux::ActionPtr PreferencesMainActionCreator::changeCommonData(const QString& keyName,
                                                                    const QVariant& value,
                                                                    std::optional<qint64> updateProfile) {
    // Handles a single key in one of two ways. An ordinary key is stored with its value as given
    // and no scanner is named; "ProfileSync" expects a map holding both the switch value and the
    // serial number of the scanner.
    return withCommon(T::changeCommonData,
                      [=](QVComSetting common, const Callback& fulfilled, const Callback& rejected) {
                          if (keyName != QLatin1String("ProfileSync")) {
                              common.setValue(value, keyName);
                              return save(
                                  common, updateProfile, 0, 0, std::nullopt,
                                  [=](const QVariant& reply) {
                                      return QVariantList{reply, keyName, value};
                                  },
                                  fulfilled, rejected);
                          }
                          // The synchronisation switch names the scanner it concerns.
                          const QVariantMap m = value.toMap();
                          const QVariant sync = m.value(QStringLiteral("ProfileSyncValue"));
                          const QVariant serial = m.value(QStringLiteral("DeviceSerialNo"));
                          // All three conditions must hold before anything is changed or sent. A
                          // map without DeviceSerialNo yields an invalid variant, whose type is
                          // not a string, so the request is rejected with -1; a plain number
                          // passed as the value fails in the same way.
                          if (value.typeId() != QMetaType::QVariantMap ||
                              !qv::plist::variantIsInteger(sync) || serial.typeId() != QMetaType::QString)
                              return rejected(qint64(-1));
                          // Only the number goes into the settings; the serial number travels as a
                          // separate argument of the save. The fulfilled payload also carries the
                          // number, not the map that came in.
                          common.setValue(sync.toLongLong(), keyName);
                          save(
                              common, updateProfile, 0, 0, serial.toString(),
                              [=](const QVariant& reply) {
                                  return QVariantList{reply, keyName, sync.toLongLong()};
                              },
                              fulfilled, rejected);
                      });
}

// The caller supplies the complete settings, so the current ones are not looked up and the -1
// rejection of the keyed changes cannot occur. Whatever the caller's copy holds is sent whole, so
// it should be based on up-to-date settings.
qv::redux::ActionPtr PreferencesMainActionCreator::changeCommon(const QVComSetting& common) {
    return promise(T::changeCommon, {},
                   [common](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       save(
                           common, 0, 0, 0, std::nullopt,
                           [common](const QVariant& reply) {
                               return QVariantList{reply, QVariant::fromValue(common)};
                           },
                           fulfilled, rejected);
                   });
}

qv::redux::ActionPtr
PreferencesMainActionCreator::changeExtensionAppSettingsforDazu(const QVariantMap& settingInfo,
                                                                const QString& bundleId) {
    return withCommon(T::changeExtensionAppSettingsforDazu,
                      [=](QVComSetting common, const Callback& fulfilled, const Callback& rejected) {
                          // Replaces the whole entry of this bundle identifier instead of merging
                          // into it, so settingInfo must contain the values that are to be kept as
                          // well.
                          common.ExtensionAppSettingsforDazu.insert(bundleId, settingInfo);
                          save(
                              common, 0, 0, 0, std::nullopt,
                              [=](const QVariant& reply) {
                                  return QVariantList{reply, settingInfo, bundleId};
                              },
                              fulfilled, rejected);
                      });
}

qv::redux::ActionPtr PreferencesMainActionCreator::changeCustomCurrency(const QString& keyName,
                                                                        const QVariant& value) {
    // Works like the ordinary-key branch of changeCommonData, with its own action type so reducers
    // can tell the two apart, and with the profile update fixed at 0.
    return withCommon(T::changeCustomCurrency,
                      [=](QVComSetting common, const Callback& fulfilled, const Callback& rejected) {
                          common.setValue(value, keyName);
                          save(
                              common, 0, 0, 0, std::nullopt,
                              [=](const QVariant& reply) {
                                  return QVariantList{reply, keyName, value};
                              },
                              fulfilled, rejected);
                      });
}

qv::redux::ActionPtr
PreferencesMainActionCreator::showAddOrChangeCustomAppWindow(std::optional<qint64> windowMode) {
    return promise(T::showAddOrChangeCustomAppWindow, {},
                   [=](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       const QVariant mode = windowMode ? QVariant(*windowMode) : QVariant();
                       // The first argument depends on whether a mode was given, not on its value:
                       // no mode sends 1, as the opening action does, while mode 0 and mode 3 both
                       // send 0. The mode itself is passed on only in the payload.
                       QVTaskController::shared().XPCEnvsettingOpen(
                           windowMode ? 0 : 1,
                           [=](const qv::profiles::EnvsettingOpenResult& r) {
                               fulfilled(QVariantList{settingsReply(r), mode});
                           },
                           rejectWith(rejected));
                   });
}

qv::redux::ActionPtr
PreferencesMainActionCreator::addOrChangeCustomApp(const QList<qv::profiles::QVCustomApplication>& applist,
                                                   qint64 customAppIndex) {
    return promise(T::addOrChangeCustomApp, {},
                   [=](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       // The fulfilled payload repeats the list that was sent, because the answer
                       // is only a code. Since a failure code fulfils too, the receiver must check
                       // it before adopting the list.
                       QVTaskController::shared().XPCProfileAppAdd(
                           applist, customAppIndex,
                           [=](qint64 code) {
                               fulfilled(QVariantList{code, QVariant::fromValue(applist)});
                           },
                           rejectWith(rejected));
                   });
}

// ---- scanners ----

qv::redux::ActionPtr PreferencesMainActionCreator::getDeviceDetailInfo(const QString& deviceSerialNo) {
    return promise(T::getDeviceDetailInfo, {},
                   [=](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       QVTaskController::shared().XPCDeviceDetail(
                           deviceSerialNo,
                           [=](const qv::profiles::DeviceDetailResult& r) {
                               // Both keys are optional, and an answer with neither field fulfils
                               // with an empty map.
                               QVariantMap m;
                               if (r.ERROR_CODE) m.insert(QStringLiteral("ERROR_CODE"), *r.ERROR_CODE);
                               if (r.DeviceDetail)
                                   m.insert(QStringLiteral("DeviceDetail"),
                                            QVariant::fromValue(*r.DeviceDetail));
                               fulfilled(m);
                           },
                           rejectWith(rejected));
                   });
}

qv::redux::ActionPtr PreferencesMainActionCreator::deviceDelete(const QString& deviceSerialNo) {
    return promise(
        T::deviceDelete, {}, [=](const Callback&, const Callback& fulfilled, const Callback& rejected) {
            QVTaskController::shared().XPCDeviceDelete(
                deviceSerialNo,
                [=](const qv::profiles::DeviceDeleteResult& r) {
                    // Copies just the parts the answer holds, so a missing list means that nothing
                    // was reported, not that the list is empty. The serial number is added beside
                    // the map because the answer does not name the scanner it was about.
                    QVariantMap m;
                    if (r.ERROR_CODE) m.insert(QStringLiteral("ERROR_CODE"), *r.ERROR_CODE);
                    if (r.Devices) m.insert(QStringLiteral("Devices"), QVariant::fromValue(*r.Devices));
                    if (r.SelectDevice)
                        m.insert(QStringLiteral("SelectDevice"), QVariant::fromValue(*r.SelectDevice));
                    if (r.Profiles) m.insert(QStringLiteral("Profiles"), QVariant::fromValue(*r.Profiles));
                    fulfilled(QVariantList{m, deviceSerialNo});
                },
                rejectWith(rejected));
        });
}

qv::redux::ActionPtr
PreferencesMainActionCreator::changeAutoSleepWaitTime(const qv::profiles::QVDevice& device) {
    return promise(T::changeAutoSleepWaitTime, {},
                   [=](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       // Sends the complete device, not just the waiting time, so the caller must
                       // start from a current device and change the one field. The same object
                       // comes back in the payload beside the code.
                       QVTaskController::shared().XPCDeviceSaveDevice(
                           device,
                           [=](qint64 code) {
                               fulfilled(QVariantList{code, QVariant::fromValue(device)});
                           },
                           rejectWith(rejected));
                   });
}

qv::redux::ActionPtr PreferencesMainActionCreator::deviceExpendReset(const QString& deviceSerialNo,
                                                                     qint64 resetType) {
    return promise(T::deviceExpendReset, {},
                   [=](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       // The reset type is returned with the code so that the receiver knows which
                       // counter the answer concerns; the serial number is not repeated.
                       QVTaskController::shared().XPCDeviceExpendReset(
                           deviceSerialNo, resetType,
                           [=](qint64 code) {
                               fulfilled(QVariantList{code, resetType});
                           },
                           rejectWith(rejected));
                   });
}

qv::redux::ActionPtr
PreferencesMainActionCreator::deviceCertRegister(const QString& deviceSerialNo,
                                                 const qv::profiles::QVCertificate& certificate) {
    return promise(T::deviceCertRegister, {},
                   [=](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       QVTaskController::shared().XPCDeviceCertRegister(
                           deviceSerialNo, certificate, [fulfilled](qint64 code) { fulfilled(code); },
                           rejectWith(rejected));
                   });
}

qv::redux::ActionPtr PreferencesMainActionCreator::IPAddressDesign(const QString& IPAddress,
                                                                   const QString& deviceSerialNo,
                                                                   qint64 forceConnect) {
    return promise(T::IPAddressDesign, {},
                   [=](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       QVTaskController::shared().XPCIPAddressDesign(
                           IPAddress, deviceSerialNo, forceConnect,
                           [fulfilled](const qv::profiles::IPAddressDesignResult& r) {
                               // The payload is either an integer code or a string, depending on
                               // which the answer holds, so the receiver must look at the
                               // variant's type before reading it.
                               if (const auto* code = std::get_if<qint64>(&r))
                                   fulfilled(*code);
                               else
                                   fulfilled(std::get<QString>(r));
                           },
                           rejectWith(rejected));
                   });
}

qv::redux::ActionPtr PreferencesMainActionCreator::firmUpdate(const QString& deviceSerialNo) {
    return promise(
        T::firmUpdate, {}, [=](const Callback&, const Callback& fulfilled, const Callback& rejected) {
            // Fulfils with the bare code of the answer; no progress is reported through the
            // pending callback.
            QVTaskController::shared().XPCFirmUpdate(
                deviceSerialNo, [fulfilled](qint64 code) { fulfilled(code); }, rejectWith(rejected));
        });
}

qv::redux::ActionPtr PreferencesMainActionCreator::setNTPInfo(const QString& deviceSerialNo,
                                                              qint64 serverType, const QString& serverName,
                                                              bool isFromAddEdit) {
    return promise(T::setNTPInfo, {},
                   [=](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       // All four values go to the engine unchanged and none is checked here; the
                       // fulfilled payload is the code alone, so a receiver that needs the server
                       // must keep it itself.
                       QVTaskController::shared().XPCSetNTPInfo(
                           deviceSerialNo, serverType, serverName, isFromAddEdit,
                           [fulfilled](qint64 code) { fulfilled(code); }, rejectWith(rejected));
                   });
}

// ---- data folder and raw data ----

qv::redux::ActionPtr PreferencesMainActionCreator::rootChangeCheck(const QString& rootFolder) {
    return promise(T::rootChangeCheck, {},
                   [rootFolder](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       // Asks about the folder without starting a change: the stored session
                       // identifier is not touched, so a running change can still be cancelled.
                       QVTaskController::shared().XPCRootChangeCheck(
                           rootFolder, [fulfilled](qint64 code) { fulfilled(code); }, rejectWith(rejected));
                   });
}

qv::redux::ActionPtr PreferencesMainActionCreator::rootChange(const QString& rootFolder, qint64 moveData,
                                                              bool isHaveAccess,
                                                              std::optional<bool> bDelSyncFiles) {
    // The move choice is also the action's own payload, so it is available before any answer.
    // Progress goes to the pending callback, possibly many times, and the final answer is held
    // back for a second by resolveLater.
    return promise(
        T::rootChange, moveData,
        [=](const Callback& pending, const Callback& fulfilled, const Callback& rejected) {
            const QString session = QVTaskController::shared().XPCRootChange(
                rootFolder, moveData, isHaveAccess, bDelSyncFiles.value_or(false), resolveLater(fulfilled),
                [pending](const QVariantMap& progress) { pending(progress); }, rejectWith(rejected));
            // The mutex is taken after the request has returned its identifier, so it is not held
            // during the call. Only the latest identifier is kept; starting a second change
            // overwrites the first, which can then no longer be cancelled from here.
            std::lock_guard lock(stateMutex);
            rootChangeSessionID = session;
        });
}

qv::redux::ActionPtr PreferencesMainActionCreator::cancelRootChange() {
    // The fulfilled callback is unused, so this promise settles only if the cancel request fails.
    // The end of the change itself is reported through the callbacks of the rootChange action that
    // started it.
    return promise(T::cancelRootChange, {}, [](const Callback&, const Callback&, const Callback& rejected) {
        QString session;
        {
            std::lock_guard lock(stateMutex);
            // Copied out so that the request runs without the mutex. If no change was started, the
            // identifier is an empty string and is sent as it is.
            session = rootChangeSessionID;
        }
        QVTaskController::shared().XPCRootChangeCancel(session, rejectWith(rejected));
    });
}

qv::redux::ActionPtr PreferencesMainActionCreator::rawDataDel() {
    return promise(
        T::rawDataDel, {}, [](const Callback& pending, const Callback& fulfilled, const Callback& rejected) {
            // Follows the same pattern as rootChange, with progress through pending and a delayed
            // final answer, but keeps its identifier in a separate variable so that each operation
            // can be cancelled without affecting the other.
            const QString session = QVTaskController::shared().XPCRawDataDel(
                resolveLater(fulfilled), [pending](const QVariantMap& progress) { pending(progress); },
                rejectWith(rejected));
            std::lock_guard lock(stateMutex);
            rawDataDelSessionID = session;
        });
}

qv::redux::ActionPtr PreferencesMainActionCreator::cancelRawDataDel() {
    // Mirrors cancelRootChange for the deletion: it reads the last stored identifier when the
    // action runs and reports nothing but a failure of the request.
    return promise(T::cancelRawDataDel, {}, [](const Callback&, const Callback&, const Callback& rejected) {
        QString session;
        {
            std::lock_guard lock(stateMutex);
            session = rawDataDelSessionID;
        }
        QVTaskController::shared().XPCRawDataDelCancel(session, rejectWith(rejected));
    });
}

} // namespace qv::preferences
