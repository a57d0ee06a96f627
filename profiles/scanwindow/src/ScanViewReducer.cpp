/*
 * Maintains the scan window's slice of the store's state tree: the devices, the selected scanner's
 * profiles and the display object made from its current profile. A full rebuild reads the common
 * state and replaces the slice, and it may also write a newly chosen current profile back into
 * that common state. Actions, by contrast, change one field of a slice that must already be in the
 * tree. Both ways work on a copy of the tree and return it, so the tree passed in by the caller
 * stays as it was. Unusable common data gives a default slice, and an unusable action gives the
 * old state.
 */
#include "qv/profiles/scanwindow/ScanViewReducer.h"
#include "qv/profiles/scanwindow/ScanViewRebuild.h"

#include "qv/profiles/DestinationCodes.h"
#include "qv/profiles/DeviceCodes.h"
#include "qv/profiles/FileCodes.h"
#include "qv/profiles/PaperCodes.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/store/ProfileCommonTypes.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <array>

namespace qv::profiles {

namespace {

using qv::redux::Action;
using qv::redux::StateDict;

const QString kSlice = QString::fromLatin1(kScanViewSlice);
const QString kCommon = QString::fromLatin1(kProfileCommonKey);

// The index found here is cast straight to ScanViewKeyName, so the order must match the order of
// the enumerators; a new key needs its place in both.
constexpr std::array<const char*, 9> kKeyNames{
    "devices",      "profiles",    "displayObject",       "selectDeviceID",
    "nDocType",     "deviceState", "bWaitControllerShow", "accountId",
    "nHawthornType"};

// Indexed by ScanViewActionTypes in rawString and cast back in scanViewActionType, so the order
// must follow that enum in both directions.
constexpr std::array<const char*, 3> kActionTypes{"##QVReduxKit-ScanView-setAutoDocType##",
                                                  "##QVReduxKit-ScanView-saveDisplayObject##",
                                                  "##QVReduxKit-ScanView-setHawthornType##"};

// Asks for the exact stored type and allows no conversion: a variant holding an int does not hold
// a qint64, which is why the integer keys below test for both.
template <class T> bool holds(const QVariant& v) {
    return v.isValid() && v.metaType() == QMetaType::fromType<T>();
}

// Two null pointers are equal and a null never equals an object; two different objects are
// compared by content through isEqual.
bool sameObject(const QSharedPointer<QVDisplayObject>& a, const QSharedPointer<QVDisplayObject>& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->isEqual(b.get());
}

// A profile counts as the tutorial's when it saves to a folder of the current user.
bool isTutorialProfile(const QVProfile& p, const std::optional<QVComSetting>& common) {
    if (!common) return false;
    const QVDestination kind = NSProfileMethods::distinguishProfileType(p);
    return (kind == QVDestination::Destination_Folder || kind == QVDestination::Destination_SharedFolder) &&
           p.UserID == common->UserID;
}

// Lists the kinds that are ruled out, where isTutorialProfile lists the kinds that are accepted. A
// new kind of destination would therefore be replaceable by default without counting as a tutorial
// profile.
bool canReplaceForTutorial(const QVProfile& p, const std::optional<QVComSetting>& common) {
    if (!common) return false;
    const QVDestination kind = NSProfileMethods::distinguishProfileType(p);
    return kind != QVDestination::Destination_Service && kind != QVDestination::Destination_QVCloud &&
           kind != QVDestination::Destination_NetworkFolder && p.UserID == common->UserID;
}

// The result points into the caller's list and is valid only as long as that list is neither
// changed nor destroyed. It is null when the ID is absent.
const QVProfile* profileWithID(const QList<QVProfile>& list, const QString& id) {
    for (const QVProfile& p : list)
        if (p.ProfileID == id) return &p;
    return nullptr;
}

// The scanner's new current profile into "Devices" (every entry of its serial number) and
// "SelectDevice".
void writeBack(StateDict& tree, QList<QVDevice>& devices, const QVDevice& scanner) {
    // The list is the caller's own, taken by reference, so the slice later receives the same
    // updated entries that go into the common state.
    for (QVDevice& d : devices)
        if (d.DeviceSerialNo == scanner.DeviceSerialNo) d = scanner;
    // toMap gives a copy, so the changed map has to be inserted into the tree again for the change
    // to count.
    QVariantMap common = tree.value(kCommon).toMap();
    common.insert(QLatin1String(COMMON_KEY_DEVICES), QVariant::fromValue(devices));
    common.insert(QLatin1String(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(scanner));
    tree.insert(kCommon, common);
}

StateDict store(StateDict tree, ScanViewState s) {
    // Keeps the rule that a slice stored through here has a display object, which spares its
    // readers a null case.
    if (!s.displayObject) s.displayObject = QSharedPointer<QVDisplayObject>::create();
    tree.insert(kSlice, QVariant::fromValue(s));
    return tree;
}

} // namespace

std::optional<ScanViewKeyName> scanViewKeyName(const QString& key) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i)
        if (key == QLatin1String(kKeyNames[i])) return ScanViewKeyName(i);
    return std::nullopt;
}

// Sets one field by its key name. An unknown key or a value of the wrong type is logged, returns
// false and leaves the state unchanged.
bool setScanViewValue(ScanViewState& s, const QVariant& value, const QString& key) {
    const auto name = scanViewKeyName(key);
    if (!name) {
        QV_LOG_ERROR(QStringLiteral("Unsupport the key name.[%1]").arg(key));
        return false;
    }
    bool taken = true;
    switch (*name) {
    case ScanViewKeyName::devices:
        // The assignment inside the condition is intended: it records whether the type fits for
        // the check after the switch and guards the write at the same time.
        if ((taken = holds<QList<QVDevice>>(value))) s.devices = value.value<QList<QVDevice>>();
        break;
    case ScanViewKeyName::profiles:
        if ((taken = holds<QList<QVProfile>>(value))) s.profiles = value.value<QList<QVProfile>>();
        break;
    case ScanViewKeyName::displayObject:
        // The right pointer type can still carry null, so the pointer itself is tested too;
        // otherwise the slice could lose its display object.
        taken =
            holds<QSharedPointer<QVDisplayObject>>(value) && value.value<QSharedPointer<QVDisplayObject>>();
        if (taken) s.displayObject = value.value<QSharedPointer<QVDisplayObject>>();
        break;
    case ScanViewKeyName::selectDeviceID:
        if ((taken = holds<QString>(value))) s.selectDeviceID = value.toString();
        break;
    case ScanViewKeyName::nDocType:
        if ((taken = holds<qint64>(value) || holds<int>(value))) s.nDocType = value.toLongLong();
        break;
    case ScanViewKeyName::deviceState:
        if ((taken = holds<qint64>(value) || holds<int>(value))) s.deviceState = value.toLongLong();
        break;
    case ScanViewKeyName::bWaitControllerShow:
        if ((taken = holds<bool>(value))) s.bWaitControllerShow = value.toBool();
        break;
    case ScanViewKeyName::accountId:
        if ((taken = holds<QString>(value))) s.accountId = value.toString();
        break;
    case ScanViewKeyName::nHawthornType:
        if ((taken = holds<qint64>(value) || holds<int>(value))) s.nHawthornType = value.toLongLong();
        break;
    }
    if (!taken) QV_LOG_ERROR(QStringLiteral("Unsupport value type for the key name.[%1]").arg(key));
    return taken;
}

// Display objects are compared by content, so a rebuild that creates an equal object at a new
// address does not count as a change.
bool sameScanView(const ScanViewState& a, const ScanViewState& b) {
    return a.devices == b.devices && a.profiles == b.profiles &&
           sameObject(a.displayObject, b.displayObject) && a.selectDeviceID == b.selectDeviceID &&
           a.nDocType == b.nDocType && a.deviceState == b.deviceState &&
           a.bWaitControllerShow == b.bWaitControllerShow && a.accountId == b.accountId &&
           a.nHawthornType == b.nHawthornType;
}

ScanViewState defaultScanViewState() {
    ScanViewState s;
    s.displayObject = QSharedPointer<QVDisplayObject>::create();
    s.nDocType = 1;
    s.deviceState = qint64(QVDeviceStatus::DisConnect);
    s.nHawthornType = 1;
    return s;
}

QString rawString(ScanViewActionTypes type) {
    return QString::fromLatin1(kActionTypes[std::size_t(type)]);
}

std::optional<ScanViewActionTypes> scanViewActionType(const QString& raw) {
    for (std::size_t i = 0; i < kActionTypes.size(); ++i)
        if (raw == QLatin1String(kActionTypes[i])) return ScanViewActionTypes(i);
    return std::nullopt;
}

qv::redux::ActionPtr makeScanViewAction(ScanViewActionTypes type, const QVariant& payload) {
    return qv::redux::makeAction<qv::redux::BaseAction>(rawString(type), kSlice, payload);
}

StateTree ScanViewReducer::handleAction(const StateTree& state, const Action& action) {
    // The Init action and an absent state pass straight through: this reducer does not create its
    // slice, initScanView does.
    if (!state || action.type() == QLatin1String(qv::redux::ActionTypes::Init)) return state;
    const auto type = scanViewActionType(action.type());
    if (!type) return state;
    // An action without a reducer name goes to the usual slice; one with a name can address a
    // slice stored under another key.
    const QString key = action.reducerName().isEmpty() ? kSlice : action.reducerName();
    StateDict tree = *state;
    const QVariant slot = tree.value(key);
    // Without a ScanViewState in the slot there is nothing to change, so the old state is returned
    // and no slice is made up from an action.
    if (slot.userType() != qMetaTypeId<ScanViewState>()) return state;
    ScanViewState s = slot.value<ScanViewState>();
    const QVariant payload = action.payload();
    switch (*type) {
    case ScanViewActionTypes::setAutoDocType:
        // The payload must be the enum type itself. A plain integer of the same value is ignored,
        // as holds does not convert.
        if (!holds<QVDocType>(payload)) return state;
        s.nDocType = qint64(payload.value<QVDocType>());
        break;
    case ScanViewActionTypes::saveDisplayObject: {
        if (!holds<QSharedPointer<QVDisplayObject>>(payload)) return state;
        const auto object = payload.value<QSharedPointer<QVDisplayObject>>();
        if (!object) return state;
        // The slice takes the result of copy() and not the sender's pointer, so the two do not
        // share one object.
        s.displayObject = object->copy();
        break;
    }
    case ScanViewActionTypes::setHawthornType:
        if (!holds<QVHawthornStyle>(payload)) return state;
        s.nHawthornType = qint64(payload.value<QVHawthornStyle>());
        break;
    }
    tree.insert(key, QVariant::fromValue(s));
    return tree;
}

StateDict ScanViewReducer::initScanView(StateDict tree, const ScanViewInputs& inputs) {
    const auto commonState = QVProfileCommon::getCommonState(tree);
    const QVariant status =
        commonState ? commonState->value(QLatin1String(COMMON_KEY_DEVICE_STATUS)) : QVariant();
    const auto listed =
        commonState ? devicesFrom(commonState->value(QLatin1String(COMMON_KEY_DEVICES))) : std::nullopt;
    const auto all =
        commonState ? profilesFrom(commonState->value(QLatin1String(COMMON_KEY_PROFILES))) : std::nullopt;
    // The device list, the profile list and an integer status are all required. If one is missing,
    // the old slice is replaced by the defaults, not kept.
    if (!listed || !all || !qv::plist::variantIsInteger(status)) {
        QV_LOG_WARN(QStringLiteral("ScanView Warning : Wrong commonData!"));
        return store(std::move(tree), defaultScanViewState());
    }
    QList<QVDevice> devices = *listed;
    ScanViewState s = defaultScanViewState();
    s.deviceState = status.toLongLong();
    s.accountId = inputs.accountID.value_or(QString());

    const auto selected = deviceFrom(commonState->value(QLatin1String(COMMON_KEY_SELECTDEVICE)));
    const bool found = selected && std::find(devices.begin(), devices.end(), *selected) != devices.end();
    // Without a selected scanner in the list, the slice still gets the devices, status and
    // account, but no profiles, no selected ID and an empty display object.
    if (!found) {
        s.devices = devices;
        return store(std::move(tree), s);
    }
    QVDevice scanner = *selected;
    QList<QVProfile> list;
    // The list follows the order of the scanner's own entries, and an entry whose ID is not among
    // the stored profiles is left out.
    for (const QVProfileSimple& entry : scanner.Profiles)
        if (const QVProfile* p = profileWithID(*all, entry.ID)) list << *p;

    if (inputs.tutorialSwitch) {
        const auto common = QVProfileCommon::getCommonData(tree);
        const QVProfile* current = profileWithID(list, scanner.CurrentProfileID);
        // An existing but unsuitable current profile is exchanged for the first replaceable one.
        // With none to be found it stays; a missing current profile is left to the fallback below.
        if (current && !isTutorialProfile(*current, common)) {
            const auto replacement = std::find_if(list.begin(), list.end(), [&](const QVProfile& p) {
                return canReplaceForTutorial(p, common);
            });
            if (replacement != list.end()) {
                scanner.CurrentProfileID = replacement->ProfileID;
                writeBack(tree, devices, scanner);
            }
        }
    }
    // Looked up again because the tutorial branch may have changed CurrentProfileID.
    const QVProfile* current = profileWithID(list, scanner.CurrentProfileID);
    // With an unknown current ID the first profile takes over, and this is written back too, so
    // that the common state and the slice name the same profile.
    if (!current && !list.isEmpty()) {
        scanner.CurrentProfileID = list.first().ProfileID;
        writeBack(tree, devices, scanner);
        current = &list.first();
    }
    if (current) {
        auto shown =
            NSProfileMethods::shared().profileST2DisplayObject(scanner.DeviceType, *current, false, false);
        if (shown) {
            s.displayObject = shown;
            // An absent or zero document type becomes 1, the same value defaultScanViewState
            // starts with.
            const qint64 type = shown->DocType ? shown->DocType->value : 0;
            s.nDocType = type != 0 ? type : 1;
        }
    }
    s.devices = devices;
    s.profiles = list;
    s.selectDeviceID = scanner.DeviceSerialNo;
    return store(std::move(tree), s);
}

StateDict rebuildScanView(StateDict tree, bool tutorialSwitch, const std::optional<QString>& accountID) {
    return ScanViewReducer::initScanView(std::move(tree), ScanViewInputs{tutorialSwitch, accountID});
}

qv::redux::ReducerPtr<StateDict> ScanViewReducer::reducer() {
    return qv::redux::Reducer<StateDict>::make(
        kSlice, [](const StateTree& state, const Action& action) { return handleAction(state, action); }, {},
        [](const StateTree& state, const Action&) { return state; });
}

} // namespace qv::profiles
