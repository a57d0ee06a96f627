/*
 * Reduces preference-window actions onto one dictionary, the slice stored under
 * kPreferenceCommonKey in a shared state tree, and copies some results into the profile windows'
 * slice too. The function built by reducer() takes a snapshot of outside inputs through
 * withInputsFor, then handleAction edits a copy of the tree and returns it with a list of
 * notifications to post later. Opening, closing and error windows are not driven directly: a
 * PreWndActionParam record goes into the slice, and currentWndState reads it back once the state
 * is published. Answers to asynchronous requests arrive as StatusChangedAction, whose status picks
 * the branch. The slice has to exist first, which initialState sees to, because editSlice leaves a
 * tree without it untouched.
 */
#include "qv/preferences/state/PreferencesMainReducer.h"

#include "qv/preferences/state/PreferenceChoices.h"
#include "qv/preferences/state/ScannerTypes.h"
#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QUuid>

#include <algorithm>

namespace qv::preferences {

using qv::profiles::ProfileCommonActionCreator;
using qv::profiles::QVDevice;
using qv::profiles::QVSelectDevice;
using qv::profiles::WndActionError;
using qv::redux::Action;
using qv::redux::ActionStatus;
using qv::redux::StatusChangedAction;
using T = PreferencesMainActionTypes;
using S = PreferenceState;

// The result is a random 36-character identifier in capitals, hyphens kept. Records in the slice
// carry one as "id", so two results with the same content, such as the same error twice in a row,
// still compare as different.
QString PreferencesReducerEnvironment::newUuid() const {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// This reads the published state, not the tree being reduced, so a request stored earlier in the
// same reduction is not seen here. A missing state, slice or record gives nullopt, which
// handlerError turns into window S::none.
std::optional<PreWndActionParam> PreferencesReducerEnvironment::currentWndState() const {
    const auto state = qv::profiles::QVProfileCommon::currentState();
    if (!state) return std::nullopt;
    const QVariant slice = state->value(QLatin1String(kPreferenceCommonKey));
    if (slice.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant record = slice.toMap().value(QLatin1String(PREFERENCESINFO_KEY_PREFERENCES_STATUS));
    // The exact type is checked because value<PreWndActionParam>() on another type would hand back
    // a default-built record that looks like a real request.
    if (record.userType() != qMetaTypeId<PreWndActionParam>()) return std::nullopt;
    return record.value<PreWndActionParam>();
}

// An empty result has a meaning of its own: addOrChangeCustomApp then treats the window as opened
// from the preferences and updates their application list.
std::optional<qint64> PreferencesReducerEnvironment::currentAddOrRemoveWindowMode() const {
    const auto state = qv::profiles::QVProfileCommon::currentState();
    if (!state) return std::nullopt;
    // No separate check of the slice is needed, as toMap() on a missing or foreign value gives an
    // empty map and the lookup then finds nothing.
    const QVariant mode = state->value(QLatin1String(kPreferenceCommonKey))
                              .toMap()
                              .value(QLatin1String(PREFERENCESINFO_KEY_ADDORREMOVEWINDOWMODE));
    if (!qv::plist::variantIsInteger(mode)) return std::nullopt;
    return mode.toLongLong();
}

namespace {

// The same string is the tree key for editSlice and the name under which reducer() registers, so
// both refer to one slice.
const QString kSlice = QString::fromLatin1(kPreferenceCommonKey);

// Keeps "no number" apart from zero. QVariant::toLongLong alone gives 0 for a value it cannot
// convert, and 0 is read as success when the value is a reply code.
std::optional<qint64> integerOf(const QVariant& v) {
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    return v.toLongLong();
}

QString key(const char* k) {
    return QString::fromLatin1(k);
}

// The code of a reply: an integer, or the integer "ERROR_CODE" of a dictionary.
std::optional<qint64> replyCode(const QVariant& reply) {
    // For example, a plain 20 and the dictionary {"ERROR_CODE": 20} both give 20. A dictionary
    // without an integer there gives nullopt, which the callers treat as an unusable reply and
    // drop.
    if (const auto n = integerOf(reply)) return n;
    if (reply.typeId() == QMetaType::QVariantMap)
        return integerOf(reply.toMap().value(QStringLiteral("ERROR_CODE")));
    return std::nullopt;
}

// Edits the slice when it is a dictionary; a missing or foreign slice is left alone.
template <class F> StateDict editSlice(StateDict tree, F&& edit) {
    const auto it = tree.find(kSlice);
    if (it == tree.end() || it->typeId() != QMetaType::QVariantMap) return tree;
    // The map inside the QVariant is copied out, edited and put back, since changing the copy
    // alone would not reach the tree. The tree itself is passed by value, so a caller has to
    // assign the result back or the edit is lost.
    QVariantMap slice = it->toMap();
    edit(slice);
    tree.insert(kSlice, slice);
    return tree;
}

// param and error stay invalid unless given, so a plain open or close can be told from one that
// carries data or an outcome.
PreWndActionParam request(S window, S before, PreWndAction action, bool modal, QVariant param = {},
                          QVariant error = {}) {
    PreWndActionParam p;
    p.windowID = window;
    p.beforeWindowID = before;
    p.action = action;
    p.modal = modal;
    p.param = std::move(param);
    p.error = std::move(error);
    return p;
}

// There is one slot for window requests, so a second request in the same reduction replaces the
// first. Callers rely on the order: the last one stored is the one that gets published.
StateDict storeRequest(StateDict tree, const PreWndActionParam& p) {
    return editSlice(std::move(tree), [&](QVariantMap& s) {
        s.insert(key(PREFERENCESINFO_KEY_PREFERENCES_STATUS), QVariant::fromValue(p));
    });
}

// A page that treats the first listed scanner as the active one finds it changed when the account
// page waits on the scanner choice (state 5): the account page goes back to its first state.
void activateDevice(QVariantMap& s, const QString& serialNo, const QString& uuid) {
    // The old serial number has to be read before the insert below overwrites it, or the
    // comparison further down would find no change.
    const QString previous = s.value(key(PREFERENCESINFO_KEY_ACTIVATE_DEVICE)).toString();
    s.insert(key(PREFERENCESINFO_KEY_ACTIVATE_DEVICE), serialNo);
    const QVariantMap account = s.value(key(PREFERENCESINFO_KEY_ACCOUNT_STATE)).toMap();
    // With the previous scanner "A", the new one "B" and activeState 5, the account entry becomes
    // activeState 1 with the given id and isDeviceSelect true. With "A" again, or with any other
    // activeState, the account entry stays as it is and just the active serial number is written.
    if (serialNo != previous && integerOf(account.value(QStringLiteral("activeState"))) == 5)
        s.insert(key(PREFERENCESINFO_KEY_ACCOUNT_STATE),
                 QVariantMap{{QStringLiteral("activeState"), 1},
                             {QStringLiteral("id"), uuid},
                             {QStringLiteral("isDeviceSelect"), true}});
}

// Both entries must already exist with the right type before a scanner can be made active. An
// empty string still counts as a QString, so activation works again after deviceDelete has removed
// the last scanner.
bool canActivate(const QVariantMap& s) {
    return s.value(key(PREFERENCESINFO_KEY_ACTIVATE_DEVICE)).typeId() == QMetaType::QString &&
           s.value(key(PREFERENCESINFO_KEY_ACCOUNT_STATE)).typeId() == QMetaType::QVariantMap;
}

} // namespace

// A null environment is replaced by the default one, so the methods can use env_ without checking
// it.
PreferencesMainReducer::PreferencesMainReducer(std::shared_ptr<PreferencesReducerEnvironment> environment)
    : env_(environment ? std::move(environment) : std::make_shared<PreferencesReducerEnvironment>()) {}

// saveData asks this before it stores settings, and tests for a non-zero code separately when it
// logs. A listed code other than zero would therefore be logged and have its settings stored as
// well.
bool PreferencesMainReducer::isSuccessCode(qint64 code) {
    return std::find(std::begin(successCodes), std::end(successCodes), code) != std::end(successCodes);
}

// Adds an empty dictionary under the reducer's name when the tree has no such entry. An existing
// entry is kept whatever its type, and a null state stays null, so calling this again does no harm
// to stored data.
StateTree PreferencesMainReducer::initialState(const StateTree& state, const Action& action) const {
    if (!state) return state;
    const QString name = action.reducerName().isEmpty() ? kSlice : action.reducerName();
    StateDict tree = *state;
    if (!tree.contains(name)) tree.insert(name, QVariantMap{});
    return tree;
}

// Turns an error into a modal error request placed over the window named in the last published
// request. Zero, as a plain integer or inside a WndActionError, means no error and returns the
// tree unchanged. The request goes through storeRequest, so it replaces a window request stored
// before it in the same reduction.
StateDict PreferencesMainReducer::handlerError(StateDict tree, const QVariant& error) const {
    PreWndActionParam report = request(S::none, S::none, PreWndAction::error, true);
    if (const auto current = env_->currentWndState()) {
        report.windowID = current->windowID;
        report.beforeWindowID = current->beforeWindowID;
    }
    // The flag stays true for a payload that is neither an integer nor a WndActionError. Such a
    // report has no error value, just the request to close the window, while a recognised error
    // clears the flag and carries its code.
    bool close = true;
    if (const auto n = integerOf(error)) {
        if (*n == 0) return tree;
        // A number that maps to a QVManagerErrorCode is marked as a manager error, and any other
        // non-zero number as a platform error. The code itself is kept unchanged in both cases.
        const auto kind = qv::profiles::fromRaw<qv::profiles::QVManagerErrorCode>(*n)
                              ? WndActionError::Kind::manager
                              : WndActionError::Kind::platform;
        report.error = QVariant::fromValue(WndActionError{kind, *n});
        close = false;
    } else if (error.userType() == qMetaTypeId<WndActionError>()) {
        const auto e = error.value<WndActionError>();
        if (e.code == 0) return tree;
        // Only errors that arrive as a WndActionError are held back while a helper program runs. A
        // plain integer code takes the branch above and is reported regardless.
        if (env_->isHelperRunning()) {
            QVLOG_ERROR("helper program running: communication error not shown, error=[code %lld]",
                        static_cast<long long>(e.code));
            return tree;
        }
        report.error = error;
        close = false;
    }
    // The fresh id makes a repeated error a new record, even when window and code are the same as
    // last time.
    report.param = QVariantMap{{QStringLiteral("id"), env_->newUuid()},
                               {QString::fromLatin1(qv::profiles::KeyErrorCloseWindow), close}};
    return storeRequest(std::move(tree), report);
}

// tree is both input and output. The result is 0 when the reply was stored, -1 when the reply is
// no dictionary and nothing was recorded, and otherwise an error code whose error request is
// already in tree. A caller that gets a non-zero result should not store another window request,
// or that error would be overwritten.
qint64 PreferencesMainReducer::initCommonData(StateDict& tree, const QVariant& reply, bool fromMenu) const {
    if (reply.typeId() != QMetaType::QVariantMap) return -1;
    const QVariantMap m = reply.toMap();
    // A missing or non-integer ERROR_CODE passes as success, because the test needs a code that is
    // present and not zero.
    if (const auto code = integerOf(m.value(QStringLiteral("ERROR_CODE"))); code && *code != 0) {
        tree = handlerError(std::move(tree), *code);
        return *code;
    }
    // Settings that do not decode are not stored: the slice keeps the last good ones.
    const QVariant commonValue = m.value(QStringLiteral("Common"));
    std::optional<qv::profiles::QVComSetting> common;
    // A reply without "Common" is accepted and leaves the stored settings alone. One that is
    // present but cannot be decoded ends the method before the slice is edited, so devices and
    // profiles from the same reply are not stored either.
    if (commonValue.isValid()) {
        common = qv::profiles::comSettingFrom(commonValue);
        if (!common) {
            QVLOG_ERROR("the daemon's common settings cannot be read (%s)", commonValue.typeName());
            tree = handlerError(std::move(tree), qint64(qv::profiles::QVManagerErrorCode::configReadErr));
            return qint64(qv::profiles::QVManagerErrorCode::configReadErr);
        }
    }
    const auto devices = qv::profiles::devicesFrom(m.value(QStringLiteral("Devices")));
    const QVariant select = m.value(QStringLiteral("SelectDevice"));
    const auto profiles = qv::profiles::profilesFrom(m.value(QStringLiteral("Profiles")));
    const QVariant extApps = m.value(QStringLiteral("ExtAppSettings"));
    const QVariant icons = m.value(QStringLiteral("UserIconList"));
    const QString uuid = env_->newUuid();
    tree = editSlice(std::move(tree), [&](QVariantMap& s) {
        // The parts of the reply are independent: one that is absent or of the wrong type is
        // skipped and its old entry in the slice remains.
        if (devices) s.insert(key(PREFERENCESINFO_KEY_DEVICES), QVariant::fromValue(*devices));
        if (select.userType() == qMetaTypeId<QVSelectDevice>()) {
            const QString serial = select.value<QVSelectDevice>().DeviceSerialNo;
            bool unsupported = false;
            // The selected scanner counts as unsupported only when it is found in the list with a
            // type that isDazuSupportDevice refuses. A serial number that is not listed, or a
            // reply without a list, leaves the flag false and the selection is stored as received.
            if (devices)
                for (const QVDevice& d : *devices)
                    if (d.DeviceSerialNo == serial) {
                        unsupported = !isDazuSupportDevice(d.DeviceType);
                        break;
                    }
            if (unsupported) {
                // The stored selection becomes a record with no serial number and State 3. The
                // device list is emptied too, which has to come after the insert above, since that
                // one has just stored the full list.
                QVSelectDevice none;
                none.DeviceSerialNo = QString();
                none.State = 3;
                s.insert(key(PREFERENCESINFO_KEY_DEVICES), QVariant::fromValue(QList<QVDevice>{}));
                s.insert(key(PREFERENCESINFO_KEY_LAST_SELECT_DEVICE), QVariant::fromValue(none));
            } else {
                s.insert(key(PREFERENCESINFO_KEY_LAST_SELECT_DEVICE), select);
            }
            // The active scanner is filled in only while the key is absent, so loading the
            // settings again does not move the pages away from the scanner chosen since.
            if (!s.contains(key(PREFERENCESINFO_KEY_ACTIVATE_DEVICE)))
                s.insert(key(PREFERENCESINFO_KEY_ACTIVATE_DEVICE), serial);
        }
        if (common) s.insert(key(PREFERENCESINFO_KEY_COMMON), QVariant::fromValue(*common));
        if (profiles) s.insert(key(PREFERENCESINFO_KEY_PROFILES), QVariant::fromValue(*profiles));
        if (extApps.typeId() == QMetaType::QVariantMap)
            s.insert(key(PREFERENCESINFO_KEY_EXTAPPSETTINGS), extApps);
        if (icons.typeId() == QMetaType::QStringList) s.insert(key(PREFERENCESINFO_KEY_ICONLIST), icons);
        s.insert(key(PREFERENCESINFO_KEY_OPENFROMMENU),
                 QVariantMap{{QStringLiteral("id"), uuid}, {QStringLiteral("fromMenu"), fromMenu}});
    });
    return 0;
}

// Follows the return convention of initCommonData, with one difference: a reply whose settings
// cannot be decoded, or that has no "Profiles", returns 0 and stores nothing, so the caller goes
// on to open the window with the old list.
qint64 PreferencesMainReducer::initApplist(StateDict& tree, const QVariant& reply) const {
    if (reply.typeId() != QMetaType::QVariantMap) return -1;
    const QVariantMap m = reply.toMap();
    if (const auto code = integerOf(m.value(QStringLiteral("ERROR_CODE"))); code && *code != 0) {
        tree = handlerError(std::move(tree), *code);
        return *code;
    }
    const auto common = qv::profiles::comSettingFrom(m.value(QStringLiteral("Common")));
    // List, index and profiles are stored together or not at all, so the three come from the same
    // reply.
    if (!common || !m.contains(QStringLiteral("Profiles"))) return 0;
    tree = editSlice(std::move(tree), [&](QVariantMap& s) {
        s.insert(key(PREFERENCESINFO_KEY_APPLIST), QVariant::fromValue(common->ApplicationList));
        s.insert(key(PREFERENCESINFO_KEY_APPLISTINDEX), common->CustomAppIndex);
        s.insert(key(PREFERENCESINFO_KEY_PROFILES), m.value(QStringLiteral("Profiles")));
    });
    return 0;
}

// Works on a copy and returns it along with the effects; notifications are queued here and not
// posted. A break inside a case does not undo anything: edits already made to tree, such as an
// error request, are still returned.
ProfileReduction PreferencesMainReducer::handleAction(const StateTree& state, const Action& action) const {
    ProfileReduction out{state, {}};
    if (!state || action.type() == QLatin1String(qv::redux::ActionTypes::Init)) {
        out.state = initialState(state, action);
        return out;
    }
    // Action types outside PreferencesMainActionTypes leave with the incoming state and no
    // effects, which lets this reducer share a store with others.
    const auto type = qv::profiles::fromRawString<T>(action.type());
    if (!type) return out;
    StateDict tree = *state;
    const QVariant payload = action.payload();
    // A plain action has no status, so fulfilled and rejected are both false for it. A request
    // type that is dispatched without a status therefore changes nothing in the cases that test
    // one.
    const auto* changed = dynamic_cast<const StatusChangedAction*>(&action);
    const std::optional<ActionStatus> status = changed ? std::optional(changed->status()) : std::nullopt;
    const bool fulfilled = status == ActionStatus::Fulfilled;
    const bool rejected = status == ActionStatus::Rejected;
    // The effect holds its own copies of the name and the data and a shared pointer to the
    // environment, because it may run after handleAction has returned and the reducer object is
    // gone.
    auto post = [&](const char* name, QVariantMap info) {
        auto env = env_;
        out.effects.append({QString::fromLatin1(name),
                            [env, n = QString::fromLatin1(name), info] { env->postNotification(n, info); }});
    };
    // Closes a dialog and hands over the outcome in the error field, success included. When
    // setNTPInfo is answered with 0, for instance, networkTimeSetWindow gets a close request whose
    // error is the integer 0, not an invalid value.
    auto dialogResult = [&](S window, const QVariant& error) {
        tree = storeRequest(std::move(tree),
                            request(window, S::preferenceWindow, PreWndAction::close, true,
                                    QVariantMap{{QStringLiteral("id"), env_->newUuid()}}, error));
    };

    switch (*type) {
    case T::windowAction:
        if (payload.userType() == qMetaTypeId<PreWndActionParam>())
            tree = storeRequest(std::move(tree), payload.value<PreWndActionParam>());
        break;
    case T::showSetAddOrChangeCustomAppWindow:
        // The selection and the open request are written in the same reduction, so the published
        // state that asks for the window already holds what it was opened for.
        tree = editSlice(std::move(tree), [&](QVariantMap& s) {
            s.insert(key(PREFERENCESINFO_KEY_SELECT_CUSTOMAPP), payload);
        });
        tree = storeRequest(std::move(tree), request(S::setAddOrRemoveAppWindow, S::addOrRemoveAppWindow,
                                                     PreWndAction::open, true));
        break;
    case T::showAutoPowerOffWindow:
        tree = editSlice(std::move(tree),
                         [&](QVariantMap& s) { s.insert(key(PREFERENCESINFO_KEY_SELECT_DEVICE), payload); });
        tree = storeRequest(std::move(tree),
                            request(S::autoPowerOffWindow, S::preferenceWindow, PreWndAction::open, true));
        break;
    case T::deviceAdd:
        tree = editSlice(std::move(tree), [&](QVariantMap& s) {
            const auto old = qv::profiles::devicesFrom(s.value(key(PREFERENCESINFO_KEY_DEVICES)));
            const auto added = qv::profiles::devicesFrom(payload);
            // The payload is the complete new list and replaces the old one; nothing is merged. If
            // either side does not decode as a device list, the slice keeps what it had.
            if (!old || !added) return;
            s.insert(key(PREFERENCESINFO_KEY_DEVICES), QVariant::fromValue(*added));
            // Going from no scanners to [A, B] makes A active. Going from [A] to [A, B] leaves the
            // active scanner alone.
            if (old->isEmpty() && !added->isEmpty())
                s.insert(key(PREFERENCESINFO_KEY_ACTIVATE_DEVICE), added->first().DeviceSerialNo);
        });
        break;
    case T::updateSelectDevice:
        tree = editSlice(std::move(tree), [&](QVariantMap& s) {
            s.insert(key(PREFERENCESINFO_KEY_LAST_SELECT_DEVICE), payload);
        });
        break;
    case T::changeDeviceIp:
        if (payload.userType() != qMetaTypeId<QVDevice>()) break;
        tree = editSlice(std::move(tree), [&](QVariantMap& s) {
            auto devices = qv::profiles::devicesFrom(s.value(key(PREFERENCESINFO_KEY_DEVICES)));
            if (!devices) return;
            const auto device = payload.value<QVDevice>();
            // The whole record is replaced where the serial number matches, not just the address.
            // A scanner that is not listed is not added.
            for (QVDevice& d : *devices)
                if (d.DeviceSerialNo == device.DeviceSerialNo) d = device;
            s.insert(key(PREFERENCESINFO_KEY_DEVICES), QVariant::fromValue(*devices));
        });
        break;
    case T::updateActivateDevice:
        if (payload.typeId() != QMetaType::QString) break;
        tree = editSlice(std::move(tree), [&](QVariantMap& s) {
            if (canActivate(s)) activateDevice(s, payload.toString(), env_->newUuid());
        });
        break;
    case T::updateDevicesAndActiveDevice: {
        const QVariantList pair = payload.toList();
        if (pair.size() != 2 || pair[0].userType() != qMetaTypeId<QVSelectDevice>()) break;
        const auto devices = qv::profiles::devicesFrom(pair[1]);
        if (!devices) break;
        tree = editSlice(std::move(tree), [&](QVariantMap& s) {
            // The check comes before the inserts so that selection, list and active scanner change
            // together or not at all.
            if (!canActivate(s)) return;
            s.insert(key(PREFERENCESINFO_KEY_LAST_SELECT_DEVICE), pair[0]);
            s.insert(key(PREFERENCESINFO_KEY_DEVICES), QVariant::fromValue(*devices));
            activateDevice(s, pair[0].value<QVSelectDevice>().DeviceSerialNo, env_->newUuid());
        });
        break;
    }
    case T::updateAccountState:
    case T::updateAccountStateForHere: {
        const auto n = integerOf(payload);
        if (!n) break;
        // The account entry is built anew each time, so an isDeviceSelect left from an earlier
        // update disappears unless this action is updateAccountStateForHere.
        QVariantMap account{{QStringLiteral("activeState"), *n}, {QStringLiteral("id"), env_->newUuid()}};
        if (*type == T::updateAccountStateForHere) account.insert(QStringLiteral("isDeviceSelect"), true);
        tree = editSlice(std::move(tree),
                         [&](QVariantMap& s) { s.insert(key(PREFERENCESINFO_KEY_ACCOUNT_STATE), account); });
        break;
    }
    case T::initData:
        if (fulfilled) {
            // The opening resolves with (settings, (page, from menu)), or with the settings alone;
            // an opener that did not ask the daemon resolves with nothing, and the window asks.
            const QVariantList pair = payload.toList();
            // A payload of (settings, (2, true)) gives the settings as reply, page 2 and fromMenu
            // true. A lone settings dictionary turns into an empty list here, so it is used as the
            // reply itself, with no page and fromMenu false.
            const bool withArgs = pair.size() == 2 && pair[1].typeId() == QMetaType::QVariantList;
            const QVariantList args = withArgs ? pair[1].toList() : QVariantList{};
            const QVariant reply = withArgs ? pair[0] : payload;
            const QVariant page = args.value(0);
            // An invalid reply skips the loading and still opens the window. When loading fails,
            // the break keeps the open request below from replacing the error request that
            // initCommonData has just stored.
            if (reply.isValid() && initCommonData(tree, reply, args.value(1).toBool()) != 0) break;
            tree = storeRequest(std::move(tree),
                                request(S::preferenceWindow, S::none, PreWndAction::open, true,
                                        integerOf(page) ? QVariant(*integerOf(page)) : QVariant()));
        } else if (rejected) {
            tree = handlerError(std::move(tree), payload);
        }
        break;
    case T::changeOpenFromMenu:
        if (payload.typeId() != QMetaType::Bool) break;
        tree = editSlice(std::move(tree), [&](QVariantMap& s) {
            s.insert(key(PREFERENCESINFO_KEY_OPENFROMMENU),
                     QVariantMap{{QStringLiteral("id"), env_->newUuid()},
                                 {QStringLiteral("fromMenu"), payload.toBool()}});
        });
        break;
    case T::updateCommonSetting:
        // The payload is decoded here as a test because the result is dereferenced below. What
        // goes into the slice is the payload as received.
        if (!qv::profiles::comSettingFrom(payload)) break;
        tree = editSlice(std::move(tree),
                         [&](QVariantMap& s) { s.insert(key(PREFERENCESINFO_KEY_COMMON), payload); });
        // The profile windows follow the new settings.
        tree = ProfileCommonActionCreator::updateCommonStateForComSetting(
            std::move(tree), *qv::profiles::comSettingFrom(payload));
        break;
    case T::saveData:
        if (fulfilled) {
            const QVariantList parts = payload.toList();
            // A fulfilled save carries (reply, settings, mode), while a rejected one carries
            // (error, mode). Any other size ends the case without a notification.
            if (parts.size() != 3) break;
            const QVariant& reply = parts[0];
            const QVariant& mode = parts[2];
            const auto code = replyCode(reply);
            // The settings are taken over only when the code is on the success list and they
            // decode. The profile windows' slice is updated under the same condition, so both
            // slices follow the same save.
            if (code && isSuccessCode(*code) && qv::profiles::comSettingFrom(parts[1])) {
                tree = editSlice(std::move(tree), [&](QVariantMap& s) {
                    s.insert(key(PREFERENCESINFO_KEY_COMMON), parts[1]);
                });
                tree = ProfileCommonActionCreator::updateCommonStateForComSetting(
                    std::move(tree), *qv::profiles::comSettingFrom(parts[1]));
            }
            // Without a code the outcome is unknown, so the scanner list is not stored and no
            // notification is queued.
            if (!code) break;
            // The error is logged by its code only: the record holds user and account names.
            if (*code != 0) QVLOG_ERROR("preference save data error:%lld", static_cast<long long>(*code));
            if (reply.typeId() == QMetaType::QVariantMap) {
                const QVariantMap m = reply.toMap();
                const QVariant usb = m.value(key(kUSBConnectDeviceKey));
                // A save that asked for no scanners still answers its page, which waits for it.
                if (usb.typeId() == QMetaType::QVariantList) {
                    tree = editSlice(std::move(tree), [&](QVariantMap& s) {
                        s.insert(key(kUSBConnectDeviceKey), usb);
                        // The LCD status is stored only along with a scanner list; a reply with
                        // the status alone leaves the old value in the slice.
                        if (const auto lcd = m.value(key(kLCDStatusKey)); qv::plist::variantIsInteger(lcd))
                            s.insert(key(kLCDStatusKey), lcd);
                    });
                }
            }
            // This is queued for failure codes as well, with the code in "err". The rejected
            // branch below sends the same notification without "err", which is how a listener can
            // tell a coded answer from a request that failed outright.
            post(QVUserSettingChange, {{QStringLiteral("mode"), mode}, {QStringLiteral("err"), *code}});
        } else if (rejected) {
            const QVariantList parts = payload.toList();
            QVLOG_ERROR("preference save data error:%s",
                        parts.isEmpty() ? payload.typeName() : parts[0].typeName());
            if (parts.size() == 2) post(QVUserSettingChange, {{QStringLiteral("mode"), parts[1]}});
        }
        break;
    case T::rootChangeCheck:
        if (fulfilled) {
            // The result of the folder check goes into an entry of its own, zero included, and a
            // non-zero code raises no error request here. A rejected check does go through
            // handlerError.
            if (const auto n = integerOf(payload))
                tree = editSlice(std::move(tree), [&](QVariantMap& s) {
                    s.insert(key(PREFERENCESINFO_KEY_FOLDERCHECK_ERRORCODE),
                             QVariantMap{{QStringLiteral("id"), env_->newUuid()},
                                         {QStringLiteral("errorcode"), *n}});
                });
        } else if (rejected) {
            tree = handlerError(std::move(tree), payload);
        }
        break;
    case T::rootChange:
    case T::rawDataDel: {
        // Both requests follow the same course: Initializing opens a window that is not modal, and
        // Fulfilled or Rejected closes it. Progress counts and the payload handed to the window on
        // opening belong to rootChange alone.
        const S window = *type == T::rootChange ? S::folderChangingWindow : S::delRawDataWindow;
        if (status == ActionStatus::Initializing) {
            tree =
                storeRequest(std::move(tree), request(window, S::preferenceWindow, PreWndAction::open, false,
                                                      *type == T::rootChange ? payload : QVariant()));
            // The counters of an earlier run are removed at the start, so the window does not show
            // old progress before the first Pending report comes in.
            if (*type == T::rootChange)
                tree = editSlice(std::move(tree), [](QVariantMap& s) {
                    s.remove(key(PREFERENCESINFO_KEY_PROGRESS_COMPLETE_COUNT));
                    s.remove(key(PREFERENCESINFO_KEY_PROGRESS_TOTAL_COUNT));
                });
        } else if (status == ActionStatus::Pending && *type == T::rootChange) {
            // The two counters are taken separately. A report with just one of them updates that
            // one and leaves the other at its last value.
            const QVariantMap progress = payload.toMap();
            tree = editSlice(std::move(tree), [&](QVariantMap& s) {
                for (const char* k :
                     {PREFERENCESINFO_KEY_PROGRESS_COMPLETE_COUNT, PREFERENCESINFO_KEY_PROGRESS_TOTAL_COUNT})
                    if (const auto n = integerOf(progress.value(key(k)))) s.insert(key(k), *n);
            });
        } else if (fulfilled) {
            // error stays invalid for code 0 or a missing code, so a close request with a valid
            // error means that the operation reported a failure.
            QVariant error;
            if (const auto code = integerOf(payload.toMap().value(QStringLiteral("ERROR_CODE")));
                code && *code != 0)
                error = *code;
            tree = storeRequest(std::move(tree),
                                request(window, S::preferenceWindow, PreWndAction::close, false, {}, error));
        } else if (rejected) {
            // A rejection is passed on in the close request and does not go through handlerError:
            // there is one request slot, and an error request in it would leave the progress
            // window without its close.
            tree = storeRequest(std::move(tree), request(window, S::preferenceWindow, PreWndAction::close,
                                                         false, {}, payload));
        }
        break;
    }
    case T::deviceCertRegister:
    case T::setNTPInfo:
    case T::IPAddressDesign: {
        const S window = *type == T::deviceCertRegister ? S::certificateEntryWindow
                         : *type == T::setNTPInfo       ? S::networkTimeSetWindow
                                                        : S::IPAddressWindow;
        // A fulfilled answer closes the dialog for any integer, and for IPAddressDesign also for a
        // string. The same action hands a rejection to its own dialog, while the other two report
        // it through handlerError and store no close request.
        if (fulfilled &&
            (integerOf(payload) || (*type == T::IPAddressDesign && payload.typeId() == QMetaType::QString)))
            dialogResult(window, payload);
        else if (rejected && *type == T::IPAddressDesign)
            dialogResult(window, payload);
        else if (rejected)
            tree = handlerError(std::move(tree), payload);
        break;
    }
    case T::firmUpdate:
        if (fulfilled) {
            if (const auto n = integerOf(payload))
                post(QVDeviceFirmUpdate, {{QStringLiteral("errorcode"), *n}});
        } else if (rejected) {
            tree = handlerError(std::move(tree), payload);
            // The notification is queued on failure too, with no "errorcode", so a listener
            // waiting for the update to end still hears about it.
            post(QVDeviceFirmUpdate, {});
        }
        break;
    case T::changeCommon:
        if (fulfilled) {
            const QVariantList parts = payload.toList();
            // The payload is (code, settings). Unlike updateCommonSetting, this case writes the
            // settings to the preferences slice only and leaves the profile windows' slice as it
            // is.
            const auto code = parts.size() == 2 ? integerOf(parts[0]) : std::nullopt;
            if (!code) break;
            if (*code != 0)
                tree = handlerError(std::move(tree), *code);
            else if (qv::profiles::comSettingFrom(parts[1]))
                tree = editSlice(std::move(tree), [&](QVariantMap& s) {
                    s.insert(key(PREFERENCESINFO_KEY_COMMON), parts[1]);
                });
        } else if (rejected) {
            tree = handlerError(std::move(tree), payload);
        }
        break;
    case T::deviceDelete:
        if (fulfilled) {
            const QVariantList parts = payload.toList();
            if (parts.size() != 2) break;
            const QVariantMap reply = parts[0].toMap();
            const QString serial = parts[1].toString();
            const auto devices = qv::profiles::devicesFrom(reply.value(QStringLiteral("Devices")));
            const QVariant select = reply.value(QStringLiteral("SelectDevice"));
            const auto profiles = qv::profiles::profilesFrom(reply.value(QStringLiteral("Profiles")));
            const auto code = integerOf(reply.value(QStringLiteral("ERROR_CODE")));
            // The reply must have devices, selection, profiles and code, all of the expected
            // kinds. An incomplete one changes nothing, even when it does contain an error code.
            if (!devices || select.userType() != qMetaTypeId<QVSelectDevice>() || !profiles || !code) break;
            // Code 20 is kept out of the general error request. It is recorded in a separate entry
            // with a fresh id, and the scanner stays in the list.
            if (*code == 20) {
                tree = editSlice(std::move(tree), [&](QVariantMap& s) {
                    s.insert(key(PREFERENCESINFO_KEY_DEL_PROFILESONSCANNER),
                             QVariantMap{{QStringLiteral("id"), env_->newUuid()},
                                         {QStringLiteral("error"), true}});
                });
                break;
            }
            if (*code != 0) {
                tree = handlerError(std::move(tree), *code);
                break;
            }
            // Although queued first, the notification does not run here: reducer() passes the
            // effects on after handleAction has returned, when the edits below are complete.
            post(QVDeleteDevice, {});
            // The profile windows' state takes the lists from the reply, whereas the preferences
            // slice below keeps its own list and removes just the deleted scanner from it.
            tree = ProfileCommonActionCreator::updateStateForDeviceSetting(
                std::move(tree), *devices, select.value<QVSelectDevice>(), *profiles);
            tree = editSlice(std::move(tree), [&](QVariantMap& s) {
                auto own = qv::profiles::devicesFrom(s.value(key(PREFERENCESINFO_KEY_DEVICES)));
                const QVariant active = s.value(key(PREFERENCESINFO_KEY_ACTIVATE_DEVICE));
                if (!own || active.typeId() != QMetaType::QString) return;
                // The loop stops right after the removal, since removeAt shifts the later entries
                // down and the index would no longer fit.
                for (qsizetype i = 0; i < own->size(); ++i)
                    if ((*own)[i].DeviceSerialNo == serial) {
                        own->removeAt(i);
                        break;
                    }
                s.insert(key(PREFERENCESINFO_KEY_DEVICES), QVariant::fromValue(*own));
                s.insert(key(PREFERENCESINFO_KEY_LAST_SELECT_DEVICE), select);
                // This has to follow the removal, because the first scanner that remains becomes
                // active. With [A, B] and A active, deleting A activates B; deleting the only
                // scanner stores an empty string. Deleting one that is not active leaves the
                // choice alone.
                if (active.toString() == serial)
                    s.insert(key(PREFERENCESINFO_KEY_ACTIVATE_DEVICE),
                             own->isEmpty() ? QString() : own->first().DeviceSerialNo);
            });
        } else if (rejected) {
            tree = handlerError(std::move(tree), payload);
        }
        break;
    case T::getDeviceDetailInfo:
        if (fulfilled) {
            const QVariant detail = payload.toMap().value(QStringLiteral("DeviceDetail"));
            if (detail.userType() != qMetaTypeId<qv::profiles::QVDeviceInfo>()) break;
            const auto info = detail.value<qv::profiles::QVDeviceInfo>();
            // The notification takes five fields from the record, while the slice below gets the
            // record whole, which deviceExpendReset later needs to reset a counter in it.
            post(QVSelectDeviceState, {{QStringLiteral("deviceState"), info.DeviceState},
                                       {QStringLiteral("FirmwareVersion"), info.FirmwareVersion},
                                       {QStringLiteral("ConnectType"), info.ConnectType},
                                       {QStringLiteral("WifiDisableMode"), info.WifiDisableMode},
                                       {QStringLiteral("DeviceSerialNo"), info.DeviceSerialNo}});
            tree = editSlice(std::move(tree),
                             [&](QVariantMap& s) { s.insert(key(PREFERENCESINFO_KEY_DEVICEINFO), detail); });
        } else if (rejected) {
            tree = handlerError(std::move(tree), payload);
        }
        break;
    case T::deviceExpendReset:
        if (fulfilled) {
            const QVariantList parts = payload.toList();
            const auto code = parts.size() == 2 ? integerOf(parts[0]) : std::nullopt;
            if (!code) break;
            if (*code != 0) {
                tree = handlerError(std::move(tree), *code);
                break;
            }
            // The counter of the part that was replaced starts again.
            tree = editSlice(std::move(tree), [&](QVariantMap& s) {
                const QVariant detail = s.value(key(PREFERENCESINFO_KEY_DEVICEINFO));
                if (detail.userType() != qMetaTypeId<qv::profiles::QVDeviceInfo>()) return;
                // The second part of the payload selects the counter: 0 clears RollerSetCount, and
                // any other integer clears PadAssyCount. A value that is not an integer is taken
                // as 1 and so clears PadAssyCount as well.
                auto info = detail.value<qv::profiles::QVDeviceInfo>();
                (integerOf(parts[1]).value_or(1) == 0 ? info.RollerSetCount : info.PadAssyCount) = 0;
                s.insert(key(PREFERENCESINFO_KEY_DEVICEINFO), QVariant::fromValue(info));
            });
        } else if (rejected) {
            tree = handlerError(std::move(tree), payload);
        }
        break;
    case T::changeAutoSleepWaitTime:
        if (fulfilled) {
            // The close request is stored before the code is looked at, so the window closes even
            // when the answer has an unexpected shape. With a non-zero code, handlerError writes
            // its request to the same slot afterwards and the error takes the place of the close.
            tree = storeRequest(std::move(tree), request(S::autoPowerOffWindow, S::preferenceWindow,
                                                         PreWndAction::close, true));
            const QVariantList parts = payload.toList();
            const auto code = parts.size() == 2 ? integerOf(parts[0]) : std::nullopt;
            if (!code) break;
            if (*code != 0) {
                tree = handlerError(std::move(tree), *code);
                break;
            }
            if (parts[1].userType() != qMetaTypeId<QVDevice>()) break;
            const QVDevice changed = parts[1].value<QVDevice>();
            // The scanner's record is replaced where it is listed, in the profile windows' slice too.
            const auto replace = [&](QVariantMap& s) {
                // The helper works on either slice because both keep their devices under the same
                // key. It returns false when there is no readable list, and the caller then skips
                // its own write.
                const auto devices = qv::profiles::devicesFrom(s.value(key(PREFERENCESINFO_KEY_DEVICES)));
                if (!devices) return false;
                QList<QVDevice> list = *devices;
                for (QVDevice& d : list)
                    if (d.DeviceSerialNo == changed.DeviceSerialNo) d = changed;
                s.insert(key(PREFERENCESINFO_KEY_DEVICES), QVariant::fromValue(list));
                return true;
            };
            if (const auto common = tree.find(QStringLiteral("ProfileCommon"));
                common != tree.end() && common->typeId() == QMetaType::QVariantMap) {
                QVariantMap c = common->toMap();
                if (replace(c)) tree.insert(QStringLiteral("ProfileCommon"), c);
            }
            tree = editSlice(std::move(tree), [&](QVariantMap& s) {
                // The record shown in the power-off window is refreshed only if the list could be
                // updated, which keeps the two in step.
                if (replace(s)) s.insert(key(PREFERENCESINFO_KEY_SELECT_DEVICE), parts[1]);
            });
        } else if (rejected) {
            tree = handlerError(std::move(tree), payload);
        }
        break;
    case T::changeExtensionAppSettingsforDazu:
        if (fulfilled) {
            const QVariantList parts = payload.toList();
            const auto code = parts.size() == 3 ? replyCode(parts[0]) : std::nullopt;
            if (!code) break;
            if (*code != 0) {
                tree = handlerError(std::move(tree), *code);
                break;
            }
            tree = editSlice(std::move(tree), [&](QVariantMap& s) {
                auto common = qv::profiles::comSettingFrom(s.value(key(PREFERENCESINFO_KEY_COMMON)));
                if (!common) return;
                // parts[2] is the key and parts[1] the value. The settings are decoded, changed
                // and stored again as a whole, so the other common settings are carried over
                // unchanged.
                common->ExtensionAppSettingsforDazu.insert(parts[2].toString(), parts[1]);
                s.insert(key(PREFERENCESINFO_KEY_COMMON), QVariant::fromValue(*common));
            });
        } else if (rejected) {
            tree = handlerError(std::move(tree), payload);
        }
        break;
    case T::showAddOrChangeCustomAppWindow:
        if (fulfilled) {
            const QVariantList parts = payload.toList();
            // A non-zero result means no window is opened. If it came from an error code,
            // initApplist has already put the error request in tree, and the break keeps it there.
            if (parts.size() != 2 || initApplist(tree, parts[0]) != 0) break;
            const auto mode = integerOf(parts[1]);
            tree = editSlice(std::move(tree), [&](QVariantMap& s) {
                // The mode is removed when none was given. If one from an earlier opening stayed
                // behind, addOrChangeCustomApp would take the window as opened from a profile
                // window and leave the preferences' list out of date.
                if (mode)
                    s.insert(key(PREFERENCESINFO_KEY_ADDORREMOVEWINDOWMODE), *mode);
                else
                    s.remove(key(PREFERENCESINFO_KEY_ADDORREMOVEWINDOWMODE));
            });
            tree = storeRequest(std::move(tree), request(S::addOrRemoveAppWindow, S::preferenceWindow,
                                                         PreWndAction::open, true));
        } else if (rejected) {
            tree = handlerError(std::move(tree), payload);
        }
        break;
    case T::changeCommonData:
    case T::changeCustomCurrency:
        if (fulfilled) {
            const QVariantList parts = payload.toList();
            if (parts.size() != 3) break;
            const QString name = parts[1].toString();
            const QVariant& value = parts[2];
            // Changes one named setting in whichever slice and key it is given. If the settings
            // there do not decode, that slice is left as it was.
            auto setCommon = [&](QVariantMap& slice, const char* commonKey) {
                auto common = qv::profiles::comSettingFrom(slice.value(key(commonKey)));
                if (!common) return;
                common->setValue(value, name);
                slice.insert(key(commonKey), QVariant::fromValue(*common));
            };
            const bool sync = *type == T::changeCommonData && name == QLatin1String("ProfileSync");
            QVariant profiles;
            // There are two forms of answer: a plain code, or, for changeCommonData, a dictionary
            // with the code and the rewritten profiles. In the second form the profiles have to
            // decode before anything is stored, because they are dereferenced further down.
            std::optional<qint64> code = integerOf(parts[0]);
            if (!code && *type == T::changeCommonData && parts[0].typeId() == QMetaType::QVariantMap) {
                // The answer of a change that also rewrote the profiles.
                const QVariantMap reply = parts[0].toMap();
                code = integerOf(reply.value(QStringLiteral("ERROR_CODE")));
                profiles = reply.value(QStringLiteral("Profiles"));
                if (!qv::profiles::profilesFrom(profiles)) break;
            }
            if (!code) break;
            if (*code != 0) {
                // The error request is stored first in either case. For "ProfileSync" answered
                // with a plain 16, the case then goes on and applies the setting, so error and new
                // value are published together. The same 16 inside a dictionary with profiles
                // stops here, as does any non-zero code for changeCustomCurrency, whose window
                // then gets no close request.
                tree = handlerError(std::move(tree), *code);
                // A profile synchronisation switched on still takes effect when the daemon only warns.
                if (!(sync && profiles.isNull() && (*code == 16 || *code == 19 || *code == 25))) break;
            }
            tree = editSlice(std::move(tree), [&](QVariantMap& s) {
                setCommon(s, PREFERENCESINFO_KEY_COMMON);
                if (profiles.isValid()) s.insert(key(PREFERENCESINFO_KEY_PROFILES), profiles);
            });
            if (profiles.isValid() && *code == 0)
                tree = ProfileCommonActionCreator::updateCommonStateForPreferencesProfiles(
                    std::move(tree), *qv::profiles::profilesFrom(profiles));
            // ProfileSync is kept in the profile windows' own settings too, so it is written to
            // both slices. Other settings changed through this case go to the preferences slice
            // alone.
            if (sync) {
                const QString common = QString::fromLatin1(qv::profiles::kProfileCommonKey);
                if (tree.value(common).typeId() == QMetaType::QVariantMap) {
                    QVariantMap slice = tree.value(common).toMap();
                    setCommon(slice, qv::profiles::COMMON_KEY_COMMON);
                    tree.insert(common, slice);
                }
            }
            if (*type == T::changeCustomCurrency)
                tree = storeRequest(std::move(tree), request(S::customCurrencyWindow, S::preferenceWindow,
                                                             PreWndAction::close, true));
        } else if (rejected) {
            tree = handlerError(std::move(tree), payload);
        }
        break;
    case T::addOrChangeCustomApp:
        if (fulfilled) {
            const QVariantList parts = payload.toList();
            const auto code = parts.size() == 2 ? integerOf(parts[0]) : std::nullopt;
            if (!code || parts[1].userType() != qMetaTypeId<QList<qv::profiles::QVCustomApplication>>())
                break;
            if (*code != 0) {
                tree = handlerError(std::move(tree), *code);
                break;
            }
            const auto apps = parts[1].value<QList<qv::profiles::QVCustomApplication>>();
            // The same edit serves two slices. The profile windows' slice gets the new list
            // wherever the window was opened from; the preferences slice gets it only when no mode
            // is set.
            auto setApps = [&](QVariantMap& slice, const char* commonKey) {
                auto common = qv::profiles::comSettingFrom(slice.value(key(commonKey)));
                if (!common) return;
                common->ApplicationList = apps;
                slice.insert(key(commonKey), QVariant::fromValue(*common));
            };
            const QString profileCommon = QString::fromLatin1(qv::profiles::kProfileCommonKey);
            if (tree.value(profileCommon).typeId() == QMetaType::QVariantMap) {
                QVariantMap slice = tree.value(profileCommon).toMap();
                setApps(slice, qv::profiles::COMMON_KEY_COMMON);
                tree.insert(profileCommon, slice);
            }
            // The mode comes from the environment and not from tree. When there is one, it travels
            // in param of the close request, so the receiver can see which opening the answer
            // belongs to.
            PreWndActionParam close =
                request(S::addOrRemoveAppWindow, S::preferenceWindow, PreWndAction::close, true);
            // Opened from a profile window: that window takes the list; the preferences keep theirs.
            if (const auto mode = env_->currentAddOrRemoveWindowMode())
                close.param = *mode;
            else
                tree = editSlice(std::move(tree),
                                 [&](QVariantMap& s) { setApps(s, PREFERENCESINFO_KEY_COMMON); });
            tree = storeRequest(std::move(tree), close);
        } else if (rejected) {
            tree = handlerError(std::move(tree), payload);
        }
        break;
    // Cancelling changes no state here. The progress window is closed when the rootChange or
    // rawDataDel request itself arrives as Fulfilled or Rejected.
    case T::cancelRootChange:
    case T::cancelRawDataDel:
        break;
    default:
        // The remaining requests report their failures the one way.
        if (rejected) tree = handlerError(std::move(tree), payload);
        break;
    }
    out.state = std::move(tree);
    return out;
}

namespace {

// What a reduction reads outside the state it reduces, taken once before it runs: the published
// window request, the custom-application window's mode and whether a helper program runs (asked only
// for a failed request that reports an error object, the one case the error handler keeps quiet
// for). Identifiers and notifications still come from the live environment.
class FixedInputs final : public PreferencesReducerEnvironment {
public:
    FixedInputs(std::shared_ptr<PreferencesReducerEnvironment> live, const Action& action)
        : live_(std::move(live)) {
        // Both values are read once, so handleAction gets the same answer however often it asks,
        // even if the published state changes while it runs.
        wndState_ = live_->currentWndState();
        windowMode_ = live_->currentAddOrRemoveWindowMode();
        const auto* changed = dynamic_cast<const StatusChangedAction*>(&action);
        // The order of the conditions matters: the cast result is tested before it is used, and
        // the live check for a helper program comes last, so it runs only for the rejected
        // requests that need it.
        helperRunning_ = changed && changed->status() == ActionStatus::Rejected &&
                         action.payload().userType() == qMetaTypeId<WndActionError>() &&
                         live_->isHelperRunning();
    }
    QString newUuid() const override { return live_->newUuid(); }
    std::optional<PreWndActionParam> currentWndState() const override { return wndState_; }
    std::optional<qint64> currentAddOrRemoveWindowMode() const override { return windowMode_; }
    bool isHelperRunning() const override { return helperRunning_; }
    void postNotification(const QString& name, const QVariantMap& info) override {
        live_->postNotification(name, info);
    }

private:
    std::shared_ptr<PreferencesReducerEnvironment> live_;
    std::optional<PreWndActionParam> wndState_;
    std::optional<qint64> windowMode_;
    bool helperRunning_ = false;
};

} // namespace

// Returns a reducer whose environment is the snapshot for this one action, so it should not be
// kept for a later one. Queued effects share ownership of that snapshot, which in turn holds the
// live environment, so notifications still get through after the temporary reducer is gone.
PreferencesMainReducer PreferencesMainReducer::withInputsFor(const Action& action) const {
    // For an action this reducer does not handle, a plain copy is returned and the live
    // environment is not queried.
    if (!qv::profiles::fromRawString<T>(action.type())) return *this;
    return PreferencesMainReducer(std::make_shared<FixedInputs>(env_, action));
}

qv::redux::ReducerPtr<StateDict> PreferencesMainReducer::reducer(EffectSink sink) const {
    // The lambdas below capture a copy and not this, because the reducer they belong to may be a
    // temporary, as it is in registerPreferencesReducer.
    PreferencesMainReducer self = *this;
    return qv::redux::Reducer<StateDict>::make(
        kSlice,
        [self, sink](const StateTree& state, const Action& action) -> StateTree {
            ProfileReduction r = self.withInputsFor(action).handleAction(state, action);
            if (!r.effects.isEmpty()) {
                // A sink takes over the whole list and decides when it runs. Without one, the
                // effects run at once and in order, before the new state has been returned, so a
                // listener that reads the published state at that moment should not count on this
                // reduction being in it.
                if (sink)
                    sink(std::move(r.effects));
                else
                    for (const ProfileEffect& e : r.effects)
                        e.run();
            }
            return r.state;
        },
        {},
        [self](const StateTree& state, const Action& action) { return self.initialState(state, action); });
}

// A null environment is allowed and selects the default one, and an empty sink makes the effects
// run inside the reducer call.
bool registerPreferencesReducer(std::shared_ptr<PreferencesReducerEnvironment> environment,
                                PreferencesMainReducer::EffectSink sink) {
    const auto store = qv::profiles::ProfileStore::shared();
    // Without a shared store nothing is registered and the result is false, so the store has to be
    // set up before this is called.
    if (!store) return false;
    return qv::profiles::ProfileStore::appendProfileReducers(
        store.get(), {PreferencesMainReducer(std::move(environment)).reducer(std::move(sink))});
}

} // namespace qv::preferences
