#pragma once
// The small slices of the main-window store: scan state, the error to show, the outside
// applications and the search candidates.

#include "dazu/state/Models.h"

#include "QVReduxKit/Action.h"
#include "QVReduxKit/Reducer.h"
#include "QVReduxKit/Store.h"

#include <QVariantMap>

#include <optional>
#include <utility>

namespace qv::dazu {

inline constexpr char kSetScanStateType[] = "##ActionTypv-OzavState-setScanState##";
inline constexpr char kSetErrorType[] = "##ActionType-Error-setError##";
inline constexpr char kGetExtAppListType[] = "##ActionType-ExtAppList-getExtAppList##";
inline constexpr char kUpdateExtAppListType[] = "##ActionType-ExtAppList-updateExtAppList##";
inline constexpr char kSearchCandidateType[] = "##ActionType-SearchCandidate-LoadInitState##";

using SlicePair = std::pair<QVariant, QVariant>;
using StatePair = std::pair<std::optional<redux::StateDict>, std::optional<redux::StateDict>>;

struct QVHScanStateReducer {
    static redux::ReducerPtr<redux::StateDict> reducer(const QString& name = QString());
};
SlicePair ScanStateSelector(const StatePair& states);

struct QVHErrorReducer {
    static redux::ReducerPtr<redux::StateDict> reducer(const QString& name = QString());
};
SlicePair QVHErrorSelector(const StatePair& states);

// The buttons an error alert can offer.
enum class ErrorBtn {
    NULL_ = 1,
    OK,
    Cancel,
    YES,
    NO,
    Delete,
    ScanHistory,
    Close,
    Save,
    Retry,
    NewExport,
    NewImport,
    Continue,
    Interrupt,
    Termination,
    Update,
    Openmail,
    Move,
    End,
};
std::optional<ErrorBtn> errorBtnFromRaw(int raw);
// The title's key in the string table; empty for NULL_.
QString titleKey(ErrorBtn button);

struct QVHExtAppListActionCreator {
    // Asks the scan daemon for the outside applications and stores the answer.
    static redux::ActionPtr loadInitState();
};
struct QVHEExtAppListReducer {
    static redux::ReducerPtr<redux::StateDict> reducer(const QString& name = QString());
};

struct QVHSearchCandidateActionCreator {
    // Candidates for the typed text; only the answer to the latest request is kept.
    static redux::ActionPtr
    loadInitState(const QString& content, bool isKeywordSearch,
                  const std::optional<db::QVContentQueryPredicate>& contentQueryPredicate);
};
struct QVHSearchCandidateReducer {
    static redux::ReducerPtr<redux::StateDict> reducer(const QString& name = QString());
};
SlicePair SearchCandidateSelector(const StatePair& states);

// The progress of a running document-type change: the last {"TotalCount", "CompletedCount"}.
inline constexpr char kDocTypeChangeSlice[] = "DocTypeChangeProgressInfo";
inline constexpr char kDocTypeChangeStartType[] = "##ActionType-DocTypeChange-start##";
struct QVHDocTypeChangeReducer {
    static redux::ReducerPtr<redux::StateDict> reducer(const QString& name = QString());
};
SlicePair DocTypeChangeSelector(const StatePair& states);

} // namespace qv::dazu
