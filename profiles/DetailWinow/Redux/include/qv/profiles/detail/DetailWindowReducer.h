#pragma once

// The reducer of the detail-settings slice ("DetailWindow"). It is pure: the working display object
// is a copy of the payload's, so nothing a window reads changes on the store's queue, and the undo
// points (the snapshot and the error copy) live in the slice as deep copies.

#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVReduxKit/Reducer.h"

#include <memory>

namespace qv::profiles {

class QVDisplayModeDetail;

// The most characters the custom file-name field takes with `digits` index digits: 250 less the
// digits for the Office formats (Word, Excel, PowerPoint), 251 less them for every other format.
qint64 fileNameLimit(const QVDisplayModeDetail& detail, qint64 digits);

// The rules of profiles kept in a cloud service, which change the given detail or object in place.
// The default changes nothing and reports no error; the cloud synchronisation plugs in its own.
class DetailCloudRules {
public:
    virtual ~DetailCloudRules() = default;
    virtual qint64 controlAction(QVControlID /*control*/, QVDisplayModeDetail& /*detail*/,
                                 const QString& /*serviceName*/, QVDisplayObject* /*object*/) {
        return 0;
    }
    virtual UIError controlValueChange(QVControlID /*control*/, qint64 /*value*/, qint64 /*docType*/,
                                       QVDisplayObject& /*object*/, qint64 /*deviceType*/) {
        return {};
    }
};

class DetailWindowReducer {
public:
    explicit DetailWindowReducer(std::shared_ptr<DetailCloudRules> cloudRules = nullptr);

    // Adds a fresh slice under the action's reducer name ("DetailWindow" when it is empty) to a tree
    // without one; a tree with one, or none, comes back as it is.
    StateTree initialState(const StateTree& state, const qv::redux::Action& action) const;
    StateTree handleAction(const StateTree& state, const qv::redux::Action& action) const;
    // The store's reducer under `name`, without a predicate.
    qv::redux::ReducerPtr<qv::redux::StateDict> reducer(const QString& name = kDetailWindowSlice) const;

    // Whether a confirmed change that gave `docType` its first OCR language also switched on
    // searchable PDF (52 unregistered, 51 registered) or automatic file naming (31).
    static UIError searchPDFAndFileNamingMethodCheck(qint64 docType, const QVDisplayObject* oldObject,
                                                     const QVDisplayObject* newObject);

private:
    std::shared_ptr<DetailCloudRules> cloud_;
};

} // namespace qv::profiles
