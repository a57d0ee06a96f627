#pragma once

// The scan window's slice ("ScanView"): its key-value writes, its equality, its three actions and the
// reducer that applies them, and the rebuild of the slice from the common slice.

#include "qv/profiles/store/QVProfileCommon.h"
#include "qv/profiles/store/WindowStates.h"

#include "QVReduxKit/Action.h"
#include "QVReduxKit/Reducer.h"

#include <optional>

namespace qv::profiles {

inline constexpr char kScanViewSlice[] = "ScanView";

// The slice's properties by name, in the record's order.
enum class ScanViewKeyName {
    devices,
    profiles,
    displayObject,
    selectDeviceID,
    nDocType,
    deviceState,
    bWaitControllerShow,
    accountId,
    nHawthornType
};
std::optional<ScanViewKeyName> scanViewKeyName(const QString& key);

// Writes one property when `value` holds exactly its type; anything else is logged and ignored.
// Returns whether the property changed hands.
bool setScanViewValue(ScanViewState& state, const QVariant& value, const QString& key);

// The nine properties in order; display objects by content.
bool sameScanView(const ScanViewState& a, const ScanViewState& b);

// The slice a window without scanner data shows.
ScanViewState defaultScanViewState();

enum class ScanViewActionTypes { setAutoDocType, saveDisplayObject, setHawthornType };
QString rawString(ScanViewActionTypes type);
std::optional<ScanViewActionTypes> scanViewActionType(const QString& raw);
// An action of the slice, addressed to the "ScanView" reducer.
qv::redux::ActionPtr makeScanViewAction(ScanViewActionTypes type, const QVariant& payload);

// What the rebuild reads outside the tree.
struct ScanViewInputs {
    bool tutorialSwitch = false;
    std::optional<QString> accountID;
};

class ScanViewReducer {
public:
    static StateTree handleAction(const StateTree& state, const qv::redux::Action& action);
    // Rebuilds "ScanView" from "ProfileCommon"; the tutorial and the fallback to the first profile
    // also write the selected scanner's current profile back into "ProfileCommon".
    static qv::redux::StateDict initScanView(qv::redux::StateDict tree, const ScanViewInputs& inputs);
    // The store's reducer keyed "ScanView"; its Init leaves the state as it is.
    static qv::redux::ReducerPtr<qv::redux::StateDict> reducer();
};

} // namespace qv::profiles
