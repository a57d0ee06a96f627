#pragma once
// The reducer of the Files slice: the content list of the main window and its busy flags.

#include "dazu/state/Models.h"

#include "QVReduxKit/Reducer.h"
#include "QVReduxKit/Store.h"

#include <optional>

namespace qv::dazu {

enum class QVFileActionType {
    search,
    add,
    move,
    copy,
    remove,
    removetrash,
    rename,
    back,
    favorite,
    registerNotice,
    editMeta,
    emptyfilesstate,
    UpdateProShowStatus,
    UpdatefetchingStatus,
    reRecogniseStatus,
    deleteFiles,
    updateStatus,
    updateOCRFinished,
    extAppUpdate,
    ReceiptTypeChange,
    datasync,
    getSyncfiles,
    getSyncfilesError,
    removeSyncfiles,
};

std::optional<QVFileActionType> fileActionTypeFromString(const QString& type);
QString toString(QVFileActionType type);

inline constexpr char kUpdateScannedDataType[] = "##ActionType-DazuMain-updateScannedData##";

struct QVFileReducer {
    // Keyed `name`, "Files" when empty.
    static redux::ReducerPtr<redux::StateDict> reducer(const QString& name = QString());
    static std::optional<redux::StateDict> handleAction(const std::optional<redux::StateDict>& state,
                                                        const redux::Action& action);
    static std::optional<redux::StateDict> initialState(const std::optional<redux::StateDict>& state,
                                                        const redux::Action& action);
    // Merges the option lists of a payload ({kind: change set}) into the option-kind slices that
    // the state holds.
    static redux::StateDict fanOutOptionKinds(const QVariantMap& kinds, redux::StateDict state);
};

} // namespace qv::dazu
