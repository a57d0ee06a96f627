#pragma once

// The "Notices" slice of the main-window store: the notices the popover lists, oldest first, at
// most 99. The creators do the file work and give the action (none when there is nothing to do or
// the file work failed); the reducer rearranges the list and deletes the files of notices it
// drops. Records are told apart by identity, never by file name.

#include "dazu/mainwindow/QVHNoticeFile.h"

#include "QVReduxKit/Action.h"
#include "QVReduxKit/Reducer.h"
#include "QVReduxKit/Store.h"

#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace qv::dazu {

inline constexpr char kNoticesSlice[] = "Notices";

enum class QVHNoticeActionType { LoadInitState, Create, Remove, Empty, Read };
// "##ActionType-Notice-LoadInitState##" and so on.
QString rawValue(QVHNoticeActionType type);
std::optional<QVHNoticeActionType> noticeActionTypeFromRawValue(const QString& raw);

// How a creator's dispatch ended.
enum class NoticeDispatch { NoAction, Dispatched, Failed };

struct QVHNoticeActionCreator {
    // Converts the new input notices and loads the notice folder; none when it cannot be listed.
    static redux::ActionPtr loadInitState();
    // Converts the new input notices; none when there were none.
    static redux::ActionPtr create();
    // Deletes the notice's file and the log it names; none when the notice file cannot be deleted.
    static redux::ActionPtr remove(const QVHNoticeFilePtr& noticeFile);
    // Deletes the notice folder and the OcrError folder; none when the notice folder cannot be.
    static redux::ActionPtr empty();
    // Marks the notice read on disk and in the record; none when its file cannot be rewritten.
    static redux::ActionPtr read(const QVHNoticeFilePtr& noticeFile);

    // Runs the creator and dispatches its action to the store in one turn of the notice queue, so
    // that actions reach the store in the order their file work was done. NoAction when the
    // creator gave nothing or there is no store; Failed when the dispatch threw.
    static NoticeDispatch dispatch(const std::function<redux::ActionPtr()>& creator,
                                   const redux::StorePtr<redux::StateDict>& store);
    // The same to the shared store.
    static NoticeDispatch dispatch(const std::function<redux::ActionPtr()>& creator);
};

struct QVHNoticeReducer {
    // The slice's reducer under `name` ("Notices" when empty).
    static redux::ReducerPtr<redux::StateDict> reducer(const QString& name = QString());
    static std::optional<redux::StateDict> initialState(const std::optional<redux::StateDict>& state,
                                                        const redux::Action& action);
    static std::optional<redux::StateDict> handleAction(const std::optional<redux::StateDict>& state,
                                                        const redux::Action& action);
};

// Makes the notices this application writes itself (addNoticeToStore) reach the slice through
// create(). Run once the slice is installed.
void installNoticeCreators();

// The old and the new "Notices" entries of two store states (invalid for a side without one).
std::pair<QVariant, QVariant> NoticesSelector(const QVariant& oldState, const QVariant& newState);
// The notices of a "Notices" entry; empty for anything else.
QVHNoticeFileList noticesOf(const QVariant& slice);

} // namespace qv::dazu
