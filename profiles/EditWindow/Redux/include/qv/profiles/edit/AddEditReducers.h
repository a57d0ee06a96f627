#pragma once

// The reducers of the add and edit windows' slices. The common part turns every form change of
// either window into its slice (the slice named by the action's reducer name); each window's reducer
// lets it run first and then handles its own group. The rules engine changes the action's own copy
// of the display object, which then becomes the slice's; a slice's object is never changed in place.

#include "qv/profiles/edit/AddEditActions.h"
#include "qv/profiles/edit/AddEditState.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVReduxKit/Reducer.h"

#include <functional>
#include <memory>

namespace qv::profiles {

class DetailCloudRules;

// Moves the element at `from` to position `to` counted without it; a negative `to` changes nothing,
// a `to` past the end appends, a `from` outside the list changes nothing.
template <class T> void move(QList<T>& list, qsizetype from, qsizetype to) {
    if (to < 0 || from < 0 || from >= list.size()) return;
    T element = list.takeAt(from);
    if (to < list.size())
        list.insert(to, std::move(element));
    else
        list.append(std::move(element));
}

class AddEditReducerCommon {
public:
    explicit AddEditReducerCommon(std::shared_ptr<DetailCloudRules> cloudRules = nullptr);
    virtual ~AddEditReducerCommon() = default;
    virtual StateTree handleAction(const StateTree& state, const qv::redux::Action& action) const;

protected:
    std::shared_ptr<DetailCloudRules> cloud_;
};

class EditWndProfileReducer : public AddEditReducerCommon {
public:
    // The cloud account the current user's cloud profiles belong to, if any.
    using AccountGetter = std::function<std::optional<QString>()>;
    explicit EditWndProfileReducer(AccountGetter account = {},
                                   std::shared_ptr<DetailCloudRules> cloudRules = nullptr);

    StateTree initialState(const StateTree& state, const qv::redux::Action& action) const;
    StateTree handleAction(const StateTree& state, const qv::redux::Action& action) const override;
    qv::redux::ReducerPtr<qv::redux::StateDict> reducer(const QString& name = kEditProfileSlice) const;

private:
    AccountGetter account_;
};

class AddProfileReducer : public AddEditReducerCommon {
public:
    explicit AddProfileReducer(std::shared_ptr<DetailCloudRules> cloudRules = nullptr);

    StateTree initialState(const StateTree& state, const qv::redux::Action& action) const;
    StateTree handleAction(const StateTree& state, const qv::redux::Action& action) const override;
    qv::redux::ReducerPtr<qv::redux::StateDict> reducer(const QString& name = kAddProfileSlice) const;
};

} // namespace qv::profiles
