/*
 * Reduces the actions for the common profile slice, the window status report and the edit and scan
 * window states into a new state dictionary. handleAction copies the incoming tree, picks a branch
 * by action type and request status, and passes the copy through helpers that each take and return
 * a whole tree. Work outside the state is mostly collected as ProfileEffect closures, which
 * reducer() hands to a sink once the tree is computed; a few environment calls, such as
 * initScanView, run inside the reduction because their result is needed there. Payloads are
 * loosely typed variants, so a helper checks shape and types first and returns the tree as it came
 * when they do not fit. Failures meet in handlerError, which turns a code into a window status
 * report.
 */
#include "qv/profiles/store/ProfileCommonReducer.h"

#include "SliceChanges.h"

#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/WindowStates.h"

#include "qv/profiles/Lookups.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QUuid>

#include "qv/Clock.h"

#include <thread>

#include <cerrno>
#include <cstdio>

namespace qv::profiles {

using qv::redux::Action;
using qv::redux::ActionStatus;
using qv::redux::StateDict;
using qv::redux::StatusChangedAction;
using T = ProfileCommonActionTypes;
using W = QVProfileWndID;

// Gives 36 characters, upper case and without braces. handlerError puts a new one in each report,
// so two reports of the same error code still differ as values.
QString ProfileReducerEnvironment::newUuid() const {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A null environment is replaced by a default one here. The other methods rely on this and
// dereference env_ without a check.
ProfileCommonReducer::ProfileCommonReducer(std::shared_ptr<ProfileReducerEnvironment> environment)
    : env_(environment ? std::move(environment) : std::make_shared<ProfileReducerEnvironment>()) {}

// Maps a device type to the scanner number that cloudUpdateDevice takes; for example 17 gives 3
// and 51 gives 11. The result 0 means the type has no such number, and initData then queues no
// cloud update.
qint64 ProfileCommonReducer::cloudScannerType(qint64 deviceType) {
    switch (deviceType) {
    case 17:
        return 3;
    case 19:
        return 9;
    case 51:
        return 11;
    default:
        return 0;
    }
}

namespace {

using slices::modifyCommon;

const QString kCommon = QString::fromLatin1(kProfileCommonKey);

// Yields no value for an action that is not a StatusChangedAction. Comparisons with Pending,
// Fulfilled or Rejected are then all false, so the branches that depend on a status leave the tree
// alone for a plain action.
std::optional<ActionStatus> statusOf(const Action& action) {
    if (const auto* s = dynamic_cast<const StatusChangedAction*>(&action)) return s->status();
    return std::nullopt;
}

// Changes the common slice when it is a dictionary; any other value stays.

StateDict updateWndStatus(StateDict tree, const WndActionParam& p) {
    // The whole previous report is replaced, not merged, so the caller has to fill in every field
    // that matters for the new one.
    return modifyCommon(std::move(tree), [&](QVariantMap& slice) {
        slice.insert(QLatin1String(COMMON_KEY_WINDOW_STATUS), QVariant::fromValue(p));
    });
}

StateDict setCommonValue(StateDict tree, const char* key, const QVariant& value) {
    return modifyCommon(std::move(tree),
                        [&](QVariantMap& slice) { slice.insert(QLatin1String(key), value); });
}

// The type test comes first because toLongLong also converts other types: the string "12" would
// become 12 and an unreadable one 0, and 0 counts as success in several callers.
std::optional<qint64> integerOf(const QVariant& v) {
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    return v.toLongLong();
}

bool isRejected(const std::optional<ActionStatus>& s) {
    return s == ActionStatus::Rejected;
}

} // namespace

// The returned check holds its own copies of the tree and the account ID. It stays usable after
// the caller's tree is moved or changed, but it answers from the moment it was made, so create it
// after the common slice it should consult is in place.
ProfileOwnerCheck ProfileCommonReducer::ownerCheck(const StateDict& tree) const {
    const auto account = env_->cloudAccountID();
    return [tree, account](const QString& user, qint64 destination) {
        return QVProfileCommon::isProfileCreateByUser(tree, user, destination, std::nullopt, account);
    };
}

// Starts from an empty dictionary when there is no state, and adds the common slice only if the
// key is absent. The empty map matters because modifyCommon changes nothing unless the slice is a
// dictionary.
StateTree ProfileCommonReducer::initialState(const StateTree& state, const Action&) const {
    StateDict tree = state.value_or(StateDict{});
    if (!tree.contains(kCommon)) tree.insert(kCommon, QVariantMap{});
    return tree;
}

// Builds a window status report from an error value. Integers and WndActionError values with code
// 0 count as no error and leave the tree untouched. A value of any other type still produces a
// report, with its error field left as constructed.
StateDict ProfileCommonReducer::handlerError(StateDict tree, const QVariant& error, bool isCloseWnd,
                                             QList<ProfileEffect>&) const {
    WndActionParam report;
    bool close = isCloseWnd;
    if (const auto n = integerOf(error)) {
        if (*n == 0) return tree;
        // A code that is a known QVManagerErrorCode value is reported as a manager error, and any
        // other nonzero integer as a platform error. The raw number is kept in both cases.
        if (fromRaw<QVManagerErrorCode>(*n))
            report.error = WndActionError{WndActionError::Kind::manager, *n};
        else
            report.error = WndActionError{WndActionError::Kind::platform, *n};
        // A plain integer code never asks for the window to be closed, whatever isCloseWnd says;
        // the flag counts only for the other kinds of error value.
        close = false;
    } else if (error.userType() == qMetaTypeId<WndActionError>()) {
        const auto e = error.value<WndActionError>();
        if (e.code == 0) return tree;
        // The wizard test sits in this branch alone. While the wizard runs, a WndActionError is
        // logged and the window status stays as it was, but a plain integer code is still
        // reported.
        if (env_->isWizardRunning()) {
            QVLOG_ERROR("wizard実行時、常駐と通信エラーは表示しない,error=[code %lld]",
                        static_cast<long long>(e.code));
            return tree;
        }
        report.error = e;
    }
    // The report names the windows already current and previous, so an error does not move the
    // user to another window. Both are read before the status is overwritten below.
    const auto [current, previous] = QVProfileCommon::getCurrentWindowID(tree);
    report.openID = current;
    report.closeID = previous;
    report.param = QVariantMap{{QStringLiteral("id"), env_->newUuid()},
                               {QString::fromLatin1(KeyErrorCloseWindow), close}};
    return updateWndStatus(std::move(tree), report);
}

// An unknown action type or an absent state returns the input as it is, with no effects. Otherwise
// all work is done on a copy, and out.state is replaced once at the end, so a break anywhere in
// the switch still passes on what the tree holds at that point.
ProfileReduction ProfileCommonReducer::handleAction(const StateTree& state, const Action& action) const {
    ProfileReduction out{state, {}};
    const auto type = fromRawString<ProfileCommonActionTypes>(action.type());
    if (!type || !state) return out;
    StateDict tree = *state;
    const auto status = statusOf(action);
    const QVariant payload = action.payload();
    QList<ProfileEffect>& effects = out.effects;

    switch (*type) {
    case T::initData:
        // The pending report carries the loaded data as a map, or a Bool when there is none to
        // merge. Both forms go on to open the scan window below.
        if (status == ActionStatus::Pending) {
            if (payload.typeId() == QMetaType::QVariantMap) {
                const QVariantMap data = payload.toMap();
                const bool useQcloud = env_->useQcloud();
                tree = modifyCommon(std::move(tree), [&](QVariantMap& slice) {
                    // Only keys present in the payload are copied, so a partial payload keeps the
                    // slice's other values instead of replacing them with invalid variants.
                    for (const char* key :
                         {COMMON_KEY_TEMPLATES, COMMON_KEY_ICONLIST, COMMON_KEY_DEVICES, COMMON_KEY_PROFILES})
                        if (data.contains(QLatin1String(key)))
                            slice.insert(QLatin1String(key), data.value(QLatin1String(key)));
                    if (data.contains(QLatin1String(COMMON_KEY_SELECTDEVICE))) {
                        const QVariant selectValue = data.value(QLatin1String(COMMON_KEY_SELECTDEVICE));
                        slice.insert(QLatin1String(COMMON_KEY_SELECTDEVICE), selectValue);
                        const auto device = deviceFrom(selectValue);
                        // A value that does not parse as a device counts as type 0 and queues no
                        // cloud update, although the raw value has already been stored in the
                        // slice.
                        const qint64 cloudType = device ? cloudScannerType(device->DeviceType) : 0;
                        if (device && cloudType != 0 && useQcloud) {
                            // Only scanner number 11, which comes from device type 51, passes on
                            // the device's own ModelColor; the others send the fixed "00".
                            const QString colour =
                                cloudType == 11 ? device->ModelColor : QStringLiteral("00");
                            // The effect captures a copy of the shared pointer, not this, so the
                            // environment stays alive until the closure has run, even if the
                            // reducer object is gone by then. The effects below follow the same
                            // pattern.
                            auto env = env_;
                            effects << ProfileEffect{QStringLiteral("cloudUpdateDevice"),
                                                     [env, d = *device, cloudType, colour] {
                                                         env->cloudUpdateDevice(d, cloudType, colour);
                                                     }};
                        }
                    }
                    for (const char* key : {COMMON_KEY_RESERVEDAPP, COMMON_KEY_COMMON,
                                            COMMON_KEY_DEVICE_STATUS, COMMON_KEY_EXTAPPSETTINGS})
                        if (data.contains(QLatin1String(key)))
                            slice.insert(QLatin1String(key), data.value(QLatin1String(key)));
                });
            }
            WndActionParam p;
            p.openID = W::Scan;
            // The window being left is read from the tree before updateWndStatus replaces the
            // report.
            p.closeID = QVProfileCommon::getCurrentWindowID(tree).first;
            p.activeID = W::none;
            p.action = QVProfileWndAction::open;
            p.modal = env_->tutorialSwitch();
            p.param = qint64(0);
            tree = updateWndStatus(std::move(tree), p);
            // The scan window's slice is dropped, so that it does not carry over from an earlier
            // session, unless the payload is the Bool true. A map payload or a false therefore
            // removes it.
            if (!(payload.typeId() == QMetaType::Bool && payload.toBool()))
                tree.remove(QStringLiteral("ScanView"));
        } else if (status == ActionStatus::Fulfilled) {
            // The fulfilled payload is an integer result. Anything else ends the branch before the
            // message flag or the scan view is touched.
            const auto n = integerOf(payload);
            if (!n) break;
            if (*n == 6) {
                auto env = env_;
                effects << ProfileEffect{QStringLiteral("setScanShowMessage"),
                                         [env] { env->setScanShowMessage(); }};
            }
            // The result 3 suppresses the scan message, as another window is opened over the scan
            // window further down; every other integer allows it.
            tree = setCommonValue(std::move(tree), COMMON_KEY_SHOULDSHOWSCANMESSAGE, *n != 3);
            // initScanView has to run before the result 3 is handled, since the edit or delete
            // window is then opened on top of the tree it returns.
            tree = env_->initScanView(std::move(tree));
            if (*n == 3) {
                const auto device = deviceFrom(QVProfileCommon::getCommonState(tree)
                                                   .value_or(QVariantMap{})
                                                   .value(QLatin1String(COMMON_KEY_SELECTDEVICE)));
                const qint64 mode = device ? device->DeviceMode : 0;
                WndActionParam p;
                p.closeID = W::none;
                p.activeID = W::Scan;
                p.action = QVProfileWndAction::open;
                p.modal = true;
                // With result 3 the device mode chooses the window. Modes 2 and 3 open the delete
                // window, with the scan window's ID as its parameter; any other mode, including 0
                // for an unreadable device, prepares the edit state and opens the edit window.
                if (mode == 2 || mode == 3) {
                    p.openID = W::DeleteProfileWnd;
                    p.param = qint64(W::Scan);
                } else {
                    tree = window_states::openEdit(std::move(tree), ownerCheck(tree));
                    p.openID = W::EditProfile;
                }
                tree = updateWndStatus(std::move(tree), p);
            }
        } else if (isRejected(status)) {
            tree = handlerError(std::move(tree), payload, false, effects);
        }
        break;
    case T::wndAction: {
        // Only a WndActionParam is accepted here; other payloads leave even the window status
        // unchanged.
        if (payload.userType() != qMetaTypeId<WndActionParam>()) break;
        const WndActionParam p = payload.value<WndActionParam>();
        switch (p.action) {
        case QVProfileWndAction::open:
            switch (p.openID) {
            case W::Detail:
            case W::DetailOther:
            case W::DetailTitle:
            case W::DetailFileFormat:
            case W::DetailNetworkInfoWnd:
            case W::OfficeDetailFileFormat:
                tree = window_states::openDetail(std::move(tree), p);
                break;
            case W::AddProfile:
                tree = window_states::openAdd(std::move(tree));
                break;
            case W::EditProfile:
                tree = window_states::openEdit(std::move(tree), ownerCheck(tree));
                break;
            // Windows without a state of their own in this list need no preparation. The report
            // stored after the inner switch is all that opens them.
            default:
                break;
            }
            break;
        case QVProfileWndAction::close:
            // Closing the delete window leads back into the edit state, so it has its own path;
            // every other window ID goes through closeDetail.
            if (p.closeID == W::DeleteProfileWnd)
                tree = window_states::editFromDeleteWnd(std::move(tree), ownerCheck(tree),
                                                        QVProfileCommon::getCommonData(tree));
            else
                tree = window_states::closeDetail(std::move(tree), p);
            break;
        case QVProfileWndAction::save:
            tree = window_states::detailOK(std::move(tree), p);
            break;
        default:
            break;
        }
        // Runs for every action kind, including those the switch ignores. It comes last, so the
        // window state changes above are made while the previous report is still in the tree.
        tree = updateWndStatus(std::move(tree), p);
    } break;
    case T::syncData:
    case T::syncSDKData: {
        // A synchronisation is taken over only while the scan window is current. In any other
        // window the data is dropped, which keeps lists in use there from changing underneath it.
        if (QVProfileCommon::getCurrentWindowID(tree).first != W::Scan) break;
        if (payload.typeId() != QMetaType::QVariantMap) break;
        const QVariantMap m = payload.toMap();
        const auto devices = devicesFrom(m.value(QLatin1String(COMMON_KEY_DEVICES)));
        const auto profiles = profilesFrom(m.value(QLatin1String(COMMON_KEY_PROFILES)));
        // Devices and profiles must both parse, or nothing is stored. The application settings and
        // common settings are optional and are simply skipped when missing or of the wrong type.
        if (!devices || !profiles) break;
        tree = modifyCommon(std::move(tree), [&](QVariantMap& slice) {
            if (m.value(QLatin1String(COMMON_KEY_EXTAPPSETTINGS)).typeId() == QMetaType::QVariantMap)
                slice.insert(QLatin1String(COMMON_KEY_EXTAPPSETTINGS),
                             m.value(QLatin1String(COMMON_KEY_EXTAPPSETTINGS)));
            if (const auto common = comSettingFrom(m.value(QLatin1String(COMMON_KEY_COMMON))))
                slice.insert(QLatin1String(COMMON_KEY_COMMON), QVariant::fromValue(*common));
            slice.insert(QLatin1String(COMMON_KEY_DEVICES), QVariant::fromValue(*devices));
            slice.insert(QLatin1String(COMMON_KEY_PROFILES), QVariant::fromValue(*profiles));
            // The selected device is a separate copy of a list entry, so it is refreshed from the
            // new list by serial number. If B was selected and the new list holds only A and C,
            // the selection is removed rather than left pointing at a device that is no longer
            // listed.
            if (const auto old = deviceFrom(slice.value(QLatin1String(COMMON_KEY_SELECTDEVICE)))) {
                const auto same = std::find_if(devices->begin(), devices->end(), [&](const QVDevice& d) {
                    return d.DeviceSerialNo == old->DeviceSerialNo;
                });
                if (same != devices->end())
                    slice.insert(QLatin1String(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(*same));
                else
                    slice.remove(QLatin1String(COMMON_KEY_SELECTDEVICE));
            }
        });
        // The scan window follows; the application-side synchronisation leaves it alone.
        if (*type == T::syncData)
            tree = window_states::syncScanView(std::move(tree), *devices, *profiles, env_->cloudAccountID(),
                                               m.value(QStringLiteral("Sync1")).toBool());
        break;
    }
    case T::syncCommonSetting: {
        // The setting arrives either wrapped in a map under COMMON_KEY_COMMON or as the bare
        // value. A map without that key is itself tried as the setting.
        const QVariant value = payload.typeId() == QMetaType::QVariantMap &&
                                       payload.toMap().contains(QLatin1String(COMMON_KEY_COMMON))
                                   ? payload.toMap().value(QLatin1String(COMMON_KEY_COMMON))
                                   : payload;
        if (const auto common = comSettingFrom(value))
            tree = setCommonValue(std::move(tree), COMMON_KEY_COMMON, QVariant::fromValue(*common));
        break;
    }
    case T::syncForMerge:
        tree = syncForMerge(std::move(tree), payload, effects);
        break;
    case T::syncForDeleteWnd: {
        // The payload is a list of exactly two: the device, then the profiles. Both must parse, so
        // the slice never gets the one without the other.
        if (payload.typeId() != QMetaType::QVariantList || payload.toList().size() != 2) break;
        const auto device = deviceFrom(payload.toList()[0]);
        const auto profiles = profilesFrom(payload.toList()[1]);
        if (!device || !profiles) break;
        tree = modifyCommon(std::move(tree), [&](QVariantMap& slice) {
            slice.insert(QLatin1String(COMMON_KEY_PROFILES), QVariant::fromValue(*profiles));
            slice.insert(QLatin1String(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(*device));
        });
        break;
    }
    case T::mergeCloudProfile: {
        if (status != ActionStatus::Fulfilled) break;
        // By default the merge works on the current slice with an empty device ID. The payload
        // shapes below override one or both; sign-in and opening the scan window keep the
        // defaults.
        const QVariantMap commonSlice = QVProfileCommon::getCommonState(tree).value_or(QVariantMap{});
        QString deviceID;
        QVariantMap data = commonSlice;
        const QVariantList parts =
            payload.typeId() == QMetaType::QVariantList ? payload.toList() : QVariantList{};
        // Two parts, an integer and then the device ID, stand for a device change. The integer is
        // checked for its type but not used.
        if (parts.size() == 2 && qv::plist::variantIsInteger(parts[0]) &&
            parts[1].typeId() == QMetaType::QString) {
            QVLOG_INFO("Merge Profile For Device Change...");
            deviceID = parts[1].toString();
        } else if (parts.size() == 3 && parts[0].typeId() == QMetaType::QString &&
                   qv::plist::variantIsInteger(parts[1]) && parts[2].typeId() == QMetaType::QVariantMap) {
            QVLOG_INFO("Merge Profile For Device On...");
            // This is the shape mergeCloudProfileAction resolves with: serial number, device
            // state, common state. The carried state replaces the slice read above, so the merge
            // sees the data as it was when that action was made.
            deviceID = parts[0].toString();
            data = parts[2].toMap();
        } else if (payload.typeId() == QMetaType::QString &&
                   payload.toString() == QLatin1String("MERGE_AT_SIGNIN")) {
            QVLOG_INFO("Merge Profile For Sign In...");
        } else {
            QVLOG_INFO("Merge Profile For Open Scan Window...");
        }
        auto env = env_;
        effects << ProfileEffect{QStringLiteral("startMerge"),
                                 [env, deviceID, data] { env->startMerge(deviceID, 1, data); }};
        // The wait state ends in this reduction, while the merge itself is only queued and starts
        // after it.
        tree = window_states::setScanWait(std::move(tree), false);
        break;
    }
    case T::showErrorMsg:
        tree = handlerError(std::move(tree), payload, false, effects);
        break;
    case T::applyEdit:
    case T::deleteProfile:
    case T::copyProfile:
        // The edit window waits from the request's pending report to its end.
        if (status == ActionStatus::Pending)
            tree = window_states::setEditWait(std::move(tree), true);
        else if (status == ActionStatus::Fulfilled) {
            // The wait is lifted before the result is applied, so it ends even when the helper
            // below rejects the payload and returns early.
            tree = window_states::setEditWait(std::move(tree), false);
            if (*type == T::deleteProfile)
                tree = updateCommonStateForDeleteProfile(std::move(tree), payload, effects);
            else if (*type == T::applyEdit)
                tree = updateCommonStateForApplyEdit(std::move(tree), payload, effects);
            else
                tree = updateCommonStateForCopyProfile(std::move(tree), payload, effects);
        } else if (isRejected(status)) {
            tree = window_states::setEditWait(std::move(tree), false);
            tree = handlerError(std::move(tree), payload, false, effects);
        }
        break;
    case T::saveScanDevice:
    case T::updateNewProfile:
        if (status == ActionStatus::Fulfilled)
            tree = *type == T::saveScanDevice
                       ? updateCommonStateForSaveScan(std::move(tree), payload, effects)
                       : updateCommonStateForNewProfile(std::move(tree), payload);
        else if (isRejected(status))
            tree = handlerError(std::move(tree), payload, false, effects);
        break;
    case T::saveToQCloud:
        if (status == ActionStatus::Fulfilled) {
            const QVariantList parts =
                payload.typeId() == QMetaType::QVariantList ? payload.toList() : QVariantList{};
            // The window ID is the fourth part of the payload. It may be a typed QVProfileWndID or
            // its integer value; a shorter list leaves it unset, and then neither the indicator
            // nor the state is touched.
            const QVariant window = parts.size() >= 4 ? parts[3] : QVariant();
            const auto w =
                window.userType() == qMetaTypeId<QVProfileWndID>()
                    ? std::optional(window.value<QVProfileWndID>())
                    : (integerOf(window) ? fromRaw<QVProfileWndID>(*integerOf(window)) : std::nullopt);
            if (w == W::Detail || w == W::EditProfile) {
                closeSaveIndicator(*w, effects);
                tree = updateCommonStateForSaveToQCloud(std::move(tree), payload, effects);
            }
            QVLOG_NOTICE("Update state finished.(Update State is %s)",
                         qPrintable(caseName(w.value_or(W::none))));
        } else if (isRejected(status)) {
            const QVariantList pair =
                payload.typeId() == QMetaType::QVariantList ? payload.toList() : QVariantList{};
            // A rejection may come as a pair of error and window ID. The pair is taken apart so
            // that the save indicator of that window closes and handlerError receives the bare
            // error; passing the list itself would give a report without a code.
            if (pair.size() == 2) {
                const QVariant window = pair[1];
                const auto w =
                    window.userType() == qMetaTypeId<QVProfileWndID>()
                        ? std::optional(window.value<QVProfileWndID>())
                        : (integerOf(window) ? fromRaw<QVProfileWndID>(*integerOf(window)) : std::nullopt);
                if (w == W::Detail || w == W::EditProfile) closeSaveIndicator(*w, effects);
            }
            tree = handlerError(std::move(tree), pair.size() == 2 ? pair[0] : payload, false, effects);
        }
        break;
    case T::importProfile:
        if (status == ActionStatus::Fulfilled)
            tree = updateCommonStateForImpProfile(std::move(tree), payload, effects);
        else if (isRejected(status))
            tree = errorForImpProfile(std::move(tree), payload, effects);
        break;
    case T::SyncForConvert:
        tree = updateForConvert(std::move(tree), payload, effects);
        break;
    case T::updateCloudProfile:
        if (status == ActionStatus::Pending) {
            const auto w = payload.userType() == qMetaTypeId<QVProfileWndID>()
                               ? std::optional(payload.value<QVProfileWndID>())
                               : (integerOf(payload) ? profileWndID(*integerOf(payload)) : std::nullopt);
            // Sets the wait state of the window that asked for the profile. The fulfilled branch
            // clears it inside updateCloudProfile, which finds the window again from its own
            // payload.
            if (w == W::EditProfile) tree = window_states::setEditWait(std::move(tree), true);
            if (w == W::Scan) tree = window_states::setScanWait(std::move(tree), true);
        } else if (status == ActionStatus::Fulfilled) {
            tree = updateCloudProfile(std::move(tree), payload);
        }
        break;
    case T::changeDevice:
        if (status == ActionStatus::Pending)
            tree = setCommonValue(std::move(tree), COMMON_KEY_CHANGEDEVICESTATE, qint64(1));
        else if (status == ActionStatus::Fulfilled) {
            // changedDevice returns early for several kinds of payload. Resetting the change state
            // here, after the call, covers all of those paths, so the state does not stay at 1.
            tree = changedDevice(std::move(tree), payload, effects);
            tree = setCommonValue(std::move(tree), COMMON_KEY_CHANGEDEVICESTATE, qint64(0));
        } else if (isRejected(status)) {
            tree = setCommonValue(std::move(tree), COMMON_KEY_CHANGEDEVICESTATE, qint64(0));
            tree = handlerError(std::move(tree), payload, false, effects);
        }
        break;
    case T::doScan:
        if (status == ActionStatus::Fulfilled)
            tree = updateCommonStateForDoScan(std::move(tree), payload, effects);
        // A failed scan both posts a notification through an effect and records the error in the
        // window status, so observers outside the store hear of it as well.
        if (isRejected(status)) {
            auto env = env_;
            effects << ProfileEffect{QStringLiteral("QVprofileScanFailed"), [env] {
                                         env->postNotification(QStringLiteral("QVprofileScanFailed"), {});
                                     }};
            tree = handlerError(std::move(tree), payload, false, effects);
        }
        break;
    case T::deviceStateChange:
        if (status == ActionStatus::Pending) {
            // The scan message is held back while the device state is changing and allowed again
            // once the change is fulfilled.
            tree = setCommonValue(std::move(tree), COMMON_KEY_SHOULDSHOWSCANMESSAGE, false);
            tree = updateDeviceStatusWithDevs(std::move(tree), payload);
        } else if (status == ActionStatus::Fulfilled)
            tree = setCommonValue(std::move(tree), COMMON_KEY_SHOULDSHOWSCANMESSAGE, true);
        break;
    case T::deviceOn:
        tree = updateDeviceOn(std::move(tree), payload, effects);
        break;
    case T::cloudSyncState: {
        if (payload.typeId() != QMetaType::QVariantList) break;
        const QVariantList pair = payload.toList();
        if (pair.size() != 2 || pair[0].typeId() != QMetaType::QString) break;
        const auto value = integerOf(pair[1]);
        if (!value) break;
        const QString id = pair[0].toString();
        tree = modifyCommon(std::move(tree), [&](QVariantMap& slice) {
            // The slice keeps a map from ID to a nonzero integer. With {A: 1, B: 2}, the payload
            // [A, 0] leaves {B: 2} and [A, 3] gives {A: 3, B: 2}. If the stored value is not a
            // map, or one of its values is not an integer, it is discarded and the map starts
            // again from this one pair.
            const QVariant current = slice.value(QLatin1String(COMMON_KEY_QCLOUDSYNCSTATE));
            bool allIntegers = current.typeId() == QMetaType::QVariantMap;
            QVariantMap states = current.toMap();
            for (const QVariant& v : std::as_const(states))
                allIntegers = allIntegers && qv::plist::variantIsInteger(v);
            if (allIntegers) {
                if (*value != 0)
                    states.insert(id, *value);
                else
                    states.remove(id);
            } else {
                states = QVariantMap{{id, *value}};
            }
            slice.insert(QLatin1String(COMMON_KEY_QCLOUDSYNCSTATE), states);
        });
        break;
    }
    case T::updateDefaultSP:
        // Called directly during the reduction, with the tree as it stands, and not queued as an
        // effect.
        if (status == ActionStatus::Fulfilled) env_->updateDefaultSP(tree, payload, 1);
        break;
    default:
        break;
    }
    out.state = std::move(tree);
    return out;
}

// Accepted codes let a deletion go through: 0 plainly, and the warning codes together with a
// notification. Every other code goes to handlerError.
bool ProfileCommonReducer::isAcceptedCode(qint64 code) {
    return code == 0 || isAcceptedWithWarning(code);
}

bool ProfileCommonReducer::isAcceptedWithWarning(qint64 code) {
    return code == 16 || code == 19 || code == 25;
}

// Takes a list of three or four parts: result code, new common slice, a triple of deleted ID, main
// profiles and all profiles, and optionally a map of cloud flags. Shape and types are checked
// before anything changes. The new slice is then stored, and the edit window, if it has a state,
// is moved to a neighbouring profile.
StateDict ProfileCommonReducer::updateCommonStateForDeleteProfile(StateDict tree, const QVariant& payload,
                                                                  QList<ProfileEffect>& effects) const {
    if (payload.typeId() != QMetaType::QVariantList) return tree;
    const QVariantList parts = payload.toList();
    if (parts.size() < 3 || parts.size() > 4 || parts[1].typeId() != QMetaType::QVariantMap ||
        parts[2].typeId() != QMetaType::QVariantList)
        return tree;
    const auto code = integerOf(parts[0]);
    const QVariantList triple = parts[2].toList();
    if (!code || triple.size() != 3 || triple[0].typeId() != QMetaType::QString) return tree;
    const QString deletedID = triple[0].toString();
    const auto mainProfiles = profilesFrom(triple[1]);
    const auto allProfiles = profilesFrom(triple[2]);
    if (!mainProfiles || !allProfiles) return tree;
    const QVariantMap cloud = parts.size() == 4 ? parts[3].toMap() : QVariantMap{};
    // Without the fourth part, or without the key, the cloud counts as usable and the mail address
    // as present.
    const bool cloudUsable = cloud.value(QStringLiteral("CloudUsable"), true).toBool();
    const bool mailEmpty = cloud.value(QStringLiteral("MailEmpty"), false).toBool();

    if (!isAcceptedCode(*code)) return handlerError(std::move(tree), *code, false, effects);
    const QVariantMap data = parts[1].toMap();
    const auto device = deviceFrom(data.value(QLatin1String(COMMON_KEY_SELECTDEVICE)));
    // A slice without a readable selected device is refused, because the device's type and serial
    // number decide the selection below.
    if (data.isEmpty() || !device) return tree;
    // The new slice goes in before ownerCheck, which copies the tree. The other way round,
    // ownership would be judged against the slice from before the deletion.
    tree.insert(kCommon, data);
    const auto mine = ownerCheck(tree);

    const QString kEdit = QStringLiteral("EditProfile");
    if (tree.value(kEdit).userType() == qMetaTypeId<EditProfileState>()) {
        EditProfileState e = tree.value(kEdit).value<EditProfileState>();
        const auto f = profileIndex(*mainProfiles, deletedID);
        const auto g = profileIndex(*allProfiles, deletedID);
        // Both lists passed in still contain the deleted profile. If it is missing from either
        // one, the edit state stays as it is.
        if (f && g) {
            // Picks the profile to select next, as an index into the list after removal. Of four
            // profiles, deleting index 1 keeps 1, where the former index 2 now sits; deleting the
            // last, index 3, gives 2. Deleting the only profile gives -1, and the selection block
            // below is skipped.
            qsizetype at = *f == mainProfiles->size() - 1 ? *f - 1 : *f;
            QList<QVProfile> main = *mainProfiles;
            main.removeAt(*f);
            const qint64 mode = QVProfileCommon::getDeviceMode(tree);
            const bool single = mode == 2 || mode == 3;
            // In modes 2 and 3, and for device type 51, a neighbour that the current user did not
            // create is passed over by one step back. The step is taken once, and it may reach -1,
            // so the range is tested again before use.
            if ((single || device->DeviceType == 51) && at >= 0 && at < main.size() &&
                !mine(main[at].UserID, main[at].Destination))
                --at;
            QList<QVProfile> all = *allProfiles;
            // The record leaves the full list only when checkProfileUsed no longer finds it in
            // use; the main list loses it in either case.
            if (!QVProfileCommon::checkProfileUsed(tree, deletedID, device->DeviceSerialNo)) all.removeAt(*g);
            e.mainProfile = main;
            e.qvAllProfiles = all;
            if (at >= 0 && at < main.size()) {
                QVProfile p = main[at];
                const QVDestination kind = NSProfileMethods::distinguishProfileType(p);
                const bool cloudKind =
                    kind == QVDestination::Destination_Service || kind == QVDestination::Destination_QVCloud;
                if (cloudKind && mine(p.UserID, qint64(kind))) {
                    if (device->DeviceType == 17 || device->DeviceType == 19 || device->DeviceType == 51) {
                        auto env = env_;
                        effects << ProfileEffect{QStringLiteral("setScanAddEditCheck"),
                                                 [env] { env->setScanAddEditCheck(); }};
                    }
                    // With the cloud out of reach, the user's own cloud profile is not kept as the
                    // selection if another can be found. In modes 2 and 3 the search covers just
                    // the filtered list; if it finds nothing, the first choice stands.
                    if (!cloudUsable) {
                        const QList<QVProfile> replacement =
                            single ? filterCurrentUserProfile(main, mine) : main;
                        const auto other = selectProfileForDeleted(replacement, at, [&](const QVProfile& q) {
                            return mine(q.UserID, q.Destination);
                        });
                        if (other) p = *other;
                    }
                }
                if (p.Destination == 2 && p.QCloudConfig.ExternalService == QLatin1String("Quvindra Mail"))
                    p.EmailAddressIsEmpty = mailEmpty ? 1 : 0;
                // Owner, ID and display object are all taken from p after the possible replacement
                // above, so they describe the same profile.
                e.bCreateByUser = mine(p.UserID, p.Destination);
                e.selectProfileID = p.ProfileID;
                auto shown = NSProfileMethods::shared().profileST2DisplayObject(e.qvDevice.DeviceType, p,
                                                                                false, false);
                // An empty display object stands in when the conversion gives none, because the
                // profile check and initialDocType below dereference it.
                if (!shown) shown = QSharedPointer<QVDisplayObject>::create();
                e.qvDisplayObject = shown;
                e.uiError = UIError{QVProfileCommon::checkProfileByApp(p, *shown), {}};
                if (auto copy = shown->copy()) e.qvDisplayObjectCopy = copy;
                e.nAutoDocType = initialDocType(*shown);
            }
            e.bProfileChanged = false;
            tree.insert(kEdit, QVariant::fromValue(e));
        }
    }
    if (isAcceptedWithWarning(*code)) {
        auto env = env_;
        // The code is copied into the closure because the local payload values are gone when the
        // effect runs.
        const qint64 n = *code;
        effects << ProfileEffect{QStringLiteral("QVprofileSyncFailed"), [env, n] {
                                     env->postNotification(QStringLiteral("QVprofileSyncFailed"),
                                                           {{QStringLiteral("Error Code"), n}});
                                 }};
    }
    auto env = env_;
    effects << ProfileEffect{QStringLiteral("setEditAutoSelAfterDelete"),
                             [env] { env->setEditAutoSelAfterDelete(); }};
    return tree;
}

// Writes the state number to both the common slice and the scan window state, so the two agree. A
// value that is not an integer changes neither.
StateDict ProfileCommonReducer::updateDeviceStatus(StateDict tree, const QVariant& state) {
    const auto n = integerOf(state);
    if (!n) return tree;
    tree = setCommonValue(std::move(tree), COMMON_KEY_DEVICE_STATUS, *n);
    return window_states::setScanDeviceState(std::move(tree), *n, std::nullopt);
}

// Accepts a map with named entries or a list of exactly three in the order state, devices, device.
// Only the state is required; without an integer there, nothing is changed.
StateDict ProfileCommonReducer::updateDeviceStatusWithDevs(StateDict tree, const QVariant& payload) {
    QVariant state, devicesValue, deviceValue;
    if (payload.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = payload.toMap();
        state = m.value(QStringLiteral("State"));
        devicesValue = m.value(QLatin1String(COMMON_KEY_DEVICES));
        deviceValue = m.value(QStringLiteral("Device"));
    } else if (payload.typeId() == QMetaType::QVariantList && payload.toList().size() == 3) {
        const QVariantList l = payload.toList();
        state = l[0];
        devicesValue = l[1];
        deviceValue = l[2];
    }
    const auto n = integerOf(state);
    if (!n) return tree;
    const auto devices = devicesValue.isValid() ? devicesFrom(devicesValue) : std::nullopt;
    const auto device = deviceValue.isValid() ? deviceFrom(deviceValue) : std::nullopt;
    tree = modifyCommon(std::move(tree), [&](QVariantMap& slice) {
        slice.insert(QLatin1String(COMMON_KEY_DEVICE_STATUS), *n);
        // The device list and the selected device are replaced together or not at all, so a new
        // list is not paired with an older selection. The scan window state still receives the
        // list when only the single device failed to parse.
        if (devices && device) {
            slice.insert(QLatin1String(COMMON_KEY_DEVICES), QVariant::fromValue(*devices));
            slice.insert(QLatin1String(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(*device));
        }
    });
    return window_states::setScanDeviceState(std::move(tree), *n, devices);
}

// Handles a scanner being switched on. The scan window gets the new slice and a rebuilt view, and
// with no window open only the slice is updated. The selected device arrives as a map that holds a
// serial number and a state, and the full record is looked up in the device list.
StateDict ProfileCommonReducer::updateDeviceOn(StateDict tree, const QVariant& payload,
                                               QList<ProfileEffect>& effects) const {
    if (payload.typeId() != QMetaType::QVariantMap) return tree;
    const QVariantMap m = payload.toMap();
    const auto devices = devicesFrom(m.value(QLatin1String(COMMON_KEY_DEVICES)));
    const QVariant selectValue = m.value(QLatin1String(COMMON_KEY_SELECTDEVICE));
    const auto window = integerOf(m.value(QStringLiteral("WindowID")));
    const QVariant profilesValue = m.value(QLatin1String(COMMON_KEY_PROFILES));
    // Profiles may be absent, but if they are present they must parse. An unreadable list is
    // treated as a bad payload, not as a missing one.
    const auto profiles = profilesValue.isValid() ? profilesFrom(profilesValue) : std::nullopt;
    if (!devices || !window || selectValue.typeId() != QMetaType::QVariantMap ||
        (profilesValue.isValid() && !profiles))
        return tree;
    const QVSelectDevice select = QVSelectDevice::from(selectValue.toMap());
    NSProfileMethods& engine = NSProfileMethods::shared();
    // Any other open window keeps its data. The engine's device is cleared as well, so nothing
    // from an earlier switch-on remains.
    if (*window != qint64(W::Scan) && *window != qint64(W::none)) {
        engine.selDeviceForDevOn.reset();
        return tree;
    }
    const auto on = std::find_if(devices->begin(), devices->end(), [&](const QVDevice& d) {
        return d.DeviceSerialNo == select.DeviceSerialNo;
    });
    if (on == devices->end()) return tree;
    // The engine answers for the scanner being switched on while the scan window's slice is rebuilt;
    // this runs on the store's queue only.
    engine.selDeviceForDevOn = *on;
    std::printf("$$$$ _updateDeviceOnToScanView:%s $$$$\n", qPrintable(on->DeviceSerialNo));
    std::fflush(stdout);
    tree = modifyCommon(std::move(tree), [&](QVariantMap& slice) {
        slice.insert(QLatin1String(COMMON_KEY_DEVICES), QVariant::fromValue(*devices));
        slice.insert(QLatin1String(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(*on));
        slice.insert(QLatin1String(COMMON_KEY_DEVICE_STATUS), select.State);
        if (profiles) slice.insert(QLatin1String(COMMON_KEY_PROFILES), QVariant::fromValue(*profiles));
        // For every state except 6 a merge is queued. Its closure copies the slice after the
        // insertions above, so it carries the new devices, selection, status and profiles.
        if (select.State != 6) {
            auto env = env_;
            effects << ProfileEffect{
                QStringLiteral("mergeForDeviceOn"),
                [env, w = *window, list = *devices, serial = on->DeviceSerialNo, state = select.State,
                 common = slice] { env->mergeForDeviceOn(w, list, serial, state, common); }};
        }
    });
    // Must stay between setting and resetting selDeviceForDevOn, since the view is built while the
    // engine answers for this scanner. The queued effects are handed over after the reset and
    // cannot rely on it.
    if (*window == qint64(W::Scan)) tree = env_->initScanView(std::move(tree));
    engine.selDeviceForDevOn.reset();
    return tree;
}

// True only when no window is open (window ID 0), the cloud is in use, neither the wizard nor the
// wifi tool is running, and the serial number belongs to a listed device of one of the types
// below. A serial number that is not in the list gives false.
bool ProfileCommonReducer::shouldMergeCloudProfiles(qint64 windowID, const QList<QVDevice>& devices,
                                                    const QString& serialNo, bool useQcloud,
                                                    bool wizardRunning, bool wifiToolRunning) {
    if (windowID != 0 || !useQcloud || wizardRunning || wifiToolRunning) return false;
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [&](const QVDevice& d) { return d.DeviceSerialNo == serialNo; });
    if (found == devices.end()) return false;
    for (qint64 type : {16, 17, 19, 32, 50, 51})
        if (found->DeviceType == type) return true;
    return false;
}

// Folds the result of a cloud merge into the selected scanner and the local profiles. The payload
// is the merged device, its profiles and optionally the common settings. All steps work on copies,
// which are written back together near the end, so an early return leaves the tree exactly as it
// came.
StateDict ProfileCommonReducer::syncForMerge(StateDict tree, const QVariant& payload,
                                             QList<ProfileEffect>& effects) const {
    if (payload.typeId() != QMetaType::QVariantList) return tree;
    const QVariantList parts = payload.toList();
    if (parts.size() < 2 || parts.size() > 3) return tree;
    const auto merged = deviceFrom(parts[0]);
    const auto mergedProfiles = profilesFrom(parts[1]);
    const std::optional<QVComSetting> common = parts.size() == 3 ? comSettingFrom(parts[2]) : std::nullopt;
    if (!merged || !mergedProfiles) return tree;
    if (QVProfileCommon::getCurrentWindowID(tree).first != W::Scan) return tree;
    auto slice = QVProfileCommon::getCommonState(tree);
    if (!slice) return tree;
    auto all = profilesFrom(slice->value(QLatin1String(COMMON_KEY_PROFILES)));
    auto selected = deviceFrom(slice->value(QLatin1String(COMMON_KEY_SELECTDEVICE)));
    // a, b: the selected scanner is the merged one.
    if (!all || !selected || selected->DeviceSerialNo != merged->DeviceSerialNo) return tree;
    const auto cloudKind = [](const QVProfile& p) {
        const QVDestination kind = NSProfileMethods::distinguishProfileType(p);
        return kind == QVDestination::Destination_Service || kind == QVDestination::Destination_QVCloud;
    };
    // c: the merged scanner's cloud entries the selected scanner lacks (same id and display flag).
    if (!mergedProfiles->isEmpty())
        for (const QVProfileSimple& entry : merged->Profiles) {
            // An entry whose profile is missing from the merged list, or is not of a cloud kind,
            // is skipped; entries for local profiles are not brought in from the merged device.
            const auto p = findProfile(*mergedProfiles, entry.ID);
            if (!p || !cloudKind(*p)) continue;
            const bool listed = std::any_of(selected->Profiles.begin(), selected->Profiles.end(),
                                            [&](const QVProfileSimple& e) {
                                                return e.ID == entry.ID && e.LCDDisplay == entry.LCDDisplay;
                                            });
            if (listed) continue;
            QVProfileSimple added;
            added.ID = entry.ID;
            added.LCDDisplay = 1;
            selected->Profiles << added;
        }
    // d: cloud entries the merged scanner no longer names.
    const QList<QVProfileSimple> entries = selected->Profiles;
    // Walks a copy, because erasing from selected->Profiles would invalidate an iterator into it.
    // The kind of each entry is read from the local records, so this has to come before the step
    // that removes those records; an entry with no record is kept.
    for (const QVProfileSimple& entry : entries) {
        const bool named = std::any_of(merged->Profiles.begin(), merged->Profiles.end(),
                                       [&](const QVProfileSimple& e) { return e.ID == entry.ID; });
        if (named) continue;
        const auto p = findProfile(*all, entry.ID);
        if (!p || !cloudKind(*p)) continue;
        const auto first = std::find_if(selected->Profiles.begin(), selected->Profiles.end(),
                                        [&](const QVProfileSimple& e) { return e.ID == entry.ID; });
        if (first != selected->Profiles.end()) selected->Profiles.erase(first);
    }
    // e: the merged cloud profiles replace or join the local records.
    for (const QVProfile& p : *mergedProfiles) {
        // Only cloud profiles are taken over. With local records L1 and C1 and merged profiles C1
        // and C2, C1 is overwritten in place, C2 is appended and L1 stays untouched.
        if (!cloudKind(p)) continue;
        if (const auto i = profileIndex(*all, p.ProfileID))
            (*all)[*i] = p;
        else
            all->append(p);
    }
    // f: cloud profiles the merge no longer has.
    const QList<QVProfile> before = *all;
    // The index is looked up anew for every removal, since each removeAt shifts the records behind
    // it; the loop itself runs over the copy.
    for (const QVProfile& p : before)
        if (cloudKind(p) && !findProfile(*mergedProfiles, p.ProfileID))
            if (const auto i = profileIndex(*all, p.ProfileID)) all->removeAt(*i);
    // g: single mode keeps the list sorted, every entry shown.
    if (merged->DeviceMode == 2 || merged->DeviceMode == 3) {
        const auto account = env_->cloudAccountID();
        const CreatedByUser mine = [&](const QString& user, qint64 destination) {
            return QVProfileCommon::isProfileCreateByUser(tree, user, destination, std::nullopt, account);
        };
        QList<QVProfileSimple> rebuilt;
        // Entries are resolved against the updated records, so this has to follow the replacement
        // and removal steps. The rebuilt list takes its order from sortProfile and sets LCDDisplay
        // to 1 on each entry.
        for (const QVProfile& p : sortProfile(toProfiles(selected->Profiles, *all), mine)) {
            QVProfileSimple e;
            e.ID = p.ProfileID;
            e.LCDDisplay = 1;
            rebuilt << e;
        }
        selected->Profiles = rebuilt;
    }
    // h, i: the scanner list with the selected scanner replaced.
    const auto devices = devicesFrom(slice->value(QLatin1String(COMMON_KEY_DEVICES)));
    // The last point at which the merge can be abandoned. Nothing has been written to the tree
    // yet, so an unreadable device list discards the whole result.
    if (!devices) return tree;
    QList<QVDevice> newDevices = *devices;
    for (QVDevice& d : newDevices)
        if (d.DeviceSerialNo == selected->DeviceSerialNo) d = *selected;
    // k, l.
    slice->insert(QLatin1String(COMMON_KEY_PROFILES), QVariant::fromValue(*all));
    slice->insert(QLatin1String(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(*selected));
    slice->insert(QLatin1String(COMMON_KEY_DEVICES), QVariant::fromValue(newDevices));
    if (common) slice->insert(QLatin1String(COMMON_KEY_COMMON), QVariant::fromValue(*common));
    tree.insert(kCommon, *slice);
    auto env = env_;
    // The effect saves copies of the same values that were just put in the slice, so what is
    // stored matches this state even if the tree changes before it runs.
    effects << ProfileEffect{QStringLiteral("saveAllForQCloud"), [env, profiles = *all, newDevices, common] {
                                 env->saveAllForQCloud(profiles, newDevices, common);
                             }};
    return tree;
}

// Applies the result of a device change: error code, devices, profiles and the serial number of
// the new selection. Code 0 and code 5 both go on to replace the slice and rebuild the scan view;
// any other code only leaves an error report.
StateDict ProfileCommonReducer::changedDevice(StateDict tree, const QVariant& payload,
                                              QList<ProfileEffect>& effects) const {
    if (payload.typeId() != QMetaType::QVariantMap) return tree;
    const QVariantMap r = payload.toMap();
    const auto code = integerOf(r.value(QStringLiteral("ErrorCode")));
    const auto devices = devicesFrom(r.value(QLatin1String(COMMON_KEY_DEVICES)));
    const auto profiles = profilesFrom(r.value(QLatin1String(COMMON_KEY_PROFILES)));
    if (!code || !devices || !profiles) return tree;
    // Queued before the error code is looked at, so the notice is posted even when the change
    // itself ends in an error.
    if (integerOf(r.value(QStringLiteral("NoProfileNotice"))).value_or(0) == 1) {
        auto env = env_;
        effects << ProfileEffect{QStringLiteral("QVScanWndShowNOProfileAEMsg"), [env] {
                                     env->postNotification(QStringLiteral("QVScanWndShowNOProfileAEMsg"), {});
                                 }};
    }
    // Code 5 is not treated as a failure: the device status is set to 4 and the new device is
    // still selected.
    if (*code == 5) {
        tree = updateDeviceStatus(std::move(tree), qint64(4));
    } else if (*code != 0) {
        return handlerError(std::move(tree), qint64(*code), false, effects);
    }
    const QString serial = r.value(QStringLiteral("DeviceSerialNo")).toString();
    tree = modifyCommon(std::move(tree), [&](QVariantMap& slice) {
        const auto found = std::find_if(devices->begin(), devices->end(),
                                        [&](const QVDevice& d) { return d.DeviceSerialNo == serial; });
        // A serial number that is not in the new list, including an empty one when the key is
        // missing, clears the selection instead of keeping the old device.
        if (found != devices->end())
            slice.insert(QLatin1String(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(*found));
        else
            slice.remove(QLatin1String(COMMON_KEY_SELECTDEVICE));
        slice.insert(QLatin1String(COMMON_KEY_DEVICES), QVariant::fromValue(*devices));
        slice.insert(QLatin1String(COMMON_KEY_PROFILES), QVariant::fromValue(*profiles));
    });
    // The view is built last, so that it sees the new selection, devices and profiles.
    return env_->initScanView(std::move(tree));
}

// Makes a promise action that reports progress at once and resolves half a second later. The
// resolved list of three parts is what the mergeCloudProfile branch reads as a device being
// switched on. A null clock is replaced by the shared one; passing another lets the caller control
// the pause.
qv::redux::ActionPtr ProfileCommonReducer::mergeCloudProfileAction(const QString& serialNo,
                                                                   qint64 deviceState,
                                                                   const QVariantMap& newCommonState,
                                                                   std::shared_ptr<qv::Clock> clock) {
    if (!clock) clock = qv::Clock::shared();
    return qv::redux::makeAction<qv::redux::PromiseAction>(
        QString::fromLatin1(ProfileActionType::MergeCloudProfile), kCommon, QVariant(), QVariant(), false,
        [serialNo, deviceState, newCommonState, clock](const auto& progress, const auto& resolve,
                                                       const auto&) {
            // An exception from the progress callback is swallowed so that the thread below still
            // starts and the action can reach its resolution.
            try {
                progress(qint64(0));
            } catch (...) {
            }
            // The pause runs on a thread of its own, so that no reduction waits for it.
            std::thread([serialNo, deviceState, newCommonState, clock, resolve] {
                clock->sleepMicros(500000);
                // An exception that left the thread function would end the whole process, so
                // whatever resolve throws stops here.
                try {
                    resolve(QVariantList{serialNo, deviceState, newCommonState});
                } catch (...) {
                }
            }).detach();
        });
}

qv::redux::ReducerPtr<StateDict> ProfileCommonReducer::reducer(EffectSink sink) const {
    // The closures hold a copy of the reducer, so they stay valid after this object is destroyed;
    // the copy shares the same environment.
    ProfileCommonReducer self = *this;
    return qv::redux::Reducer<StateDict>::make(
        kCommon,
        [self, sink](const StateTree& state, const Action& action) -> StateTree {
            ProfileReduction r = self.handleAction(state, action);
            // The sink receives the effects before the new state is returned from this call, so an
            // effect run directly inside the sink would come ahead of it. Without a sink the
            // effects are dropped and only the state changes.
            if (!r.effects.isEmpty() && sink) sink(std::move(r.effects));
            return r.state;
        },
        {},
        [self](const StateTree& state, const Action& action) { return self.initialState(state, action); });
}

namespace {

// Accepts the typed window ID or its integer value; an integer that profileWndID does not know
// gives no value.
std::optional<QVProfileWndID> windowOf(const QVariant& v) {
    if (v.userType() == qMetaTypeId<QVProfileWndID>()) return v.value<QVProfileWndID>();
    const auto n = integerOf(v);
    return n ? profileWndID(*n) : std::nullopt;
}

// A typed profile is taken as it is, and a map is loaded into a fresh QVProfile. Other types give
// no value, so the caller can refuse the payload.
std::optional<QVProfile> profileOf(const QVariant& v) {
    if (v.userType() == qMetaTypeId<QVProfile>()) return v.value<QVProfile>();
    if (v.typeId() == QMetaType::QVariantMap) return QVProfile().load(v.toMap());
    return std::nullopt;
}

} // namespace

// Finishes a single profile's cloud update. The payload is the profile, a string and the window
// that asked for it. The edit window merges and ends its wait; the scan window merges and then, on
// success, opens the edit window. Requests from other windows change nothing.
StateDict ProfileCommonReducer::updateCloudProfile(StateDict tree, const QVariant& payload) const {
    if (payload.typeId() != QMetaType::QVariantList) return tree;
    const QVariantList parts = payload.toList();
    if (parts.size() != 3 || parts[1].typeId() != QMetaType::QString) return tree;
    const auto profile = profileOf(parts[0]);
    const auto w = windowOf(parts[2]);
    if (!profile || !w) return tree;
    if (*w == W::EditProfile) {
        // The edit window passes the payload's string on, while the scan window passes an empty
        // one. The result is not looked at here: the wait ends either way.
        env_->mergeSingleCloudProfile(tree, *profile, parts[1].toString(), 1, W::EditProfile);
        return window_states::setEditWait(std::move(tree), false);
    }
    if (*w != W::Scan) return tree;
    const bool merged = env_->mergeSingleCloudProfile(tree, *profile, QString(), 1, W::Scan);
    // Lifted before the result is tested, so a merge that fails still frees the scan window.
    tree = window_states::setScanWait(std::move(tree), false);
    if (!merged) return tree;
    tree = window_states::openEdit(std::move(tree), ownerCheck(tree));
    // The scan window stays active underneath, so closeID is none and the edit window is opened as
    // modal, just as initData does for result 3.
    WndActionParam p;
    p.openID = W::EditProfile;
    p.closeID = W::none;
    p.activeID = W::Scan;
    p.action = QVProfileWndAction::open;
    p.modal = true;
    return updateWndStatus(std::move(tree), p);
}

} // namespace qv::profiles
