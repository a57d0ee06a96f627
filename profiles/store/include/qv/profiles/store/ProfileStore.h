#pragma once

// The profile windows' store: one process-wide store of its own beside the home window's, its reducer
// list (the registry of the state-store library), the placeholder slice that keeps it valid with no
// window slice registered, and the gate every action passes first (FilterScanInit), which arbitrates
// between the profile windows and the preferences window and holds the opening of the profile windows
// back while the menu-bar program switches the cloud mode.

#include "qv/profiles/store/ProfileCommonTypes.h"

#include "QVReduxKit/SharedStore.h"

#include <atomic>
#include <functional>
#include <memory>

namespace qv {
class Clock;
class Defaults;
} // namespace qv

namespace qv::profiles {

using qv::redux::ReducerPtr;
using qv::redux::StateDict;
using qv::redux::StorePtr;

// Process-wide flags of the profile windows. Atomics: the gate reads them on every dispatching thread.
struct ProfileStoreFlags {
    // A profile window other than the scan window is open or being opened (written by the gate only).
    static std::atomic<bool> bProfileOpen;
    // The preferences window's init request is under way.
    static std::atomic<bool> bPreOpen;
    // The profile-open request started from the menu is under way.
    static std::atomic<bool> bProfileFromMenu;
    // The profile-open request of the ordinary init action is under way.
    static std::atomic<bool> bScanFromDazu;
};

// What the gate asks of the application; the defaults are an application without windows.
class FilterScanInitHost {
public:
    virtual ~FilterScanInitHost() = default;
    virtual bool isScanInvalid() const { return false; }
    // Brings the scan window to the front.
    virtual void raiseScanWindow() {}
    // Closes the scan window's wait opened for the preferences window.
    virtual void closeWaitingWindowForPre() {}
    // The menu-bar program's suite ("ChangeQcloudStatus"); null when it cannot be opened.
    virtual std::shared_ptr<qv::Defaults> menuBarDefaults() const;
    // The clock the wait for the menu-bar program runs on.
    virtual std::shared_ptr<qv::Clock> clock() const;
};

struct FilterScanInit {
    // The middleware named "FilterScanInit" over `host` (the defaults when null). The Init action held
    // back for the menu-bar program is handed on from the Qt event loop.
    static qv::redux::Middleware<StateDict> middleware(std::shared_ptr<FilterScanInitHost> host);
};

struct ProfileDummyReducer {
    // Key "ProfileDummy"; every state stays as it is.
    ReducerPtr<StateDict> reducer() const;
};

class ProfileStore {
public:
    // The store, made on first use, or null when it could not be made.
    static StorePtr<StateDict> shared();
    // Its registry (queue prefix + ".QuvindraDazuProfile.Redux.SerialQueue").
    static qv::redux::ReducerRegistry& registry();
    // The gate's host; to be set before the first dispatch (the defaults until then).
    static void setFilterHost(std::shared_ptr<FilterScanInitHost> host);
    // Dispatches `action` to the shared store, if there is one; a reducer's failure is logged under
    // `operation` and goes no further (a window's command must not take the window down). False
    // when there is no store or the dispatch failed.
    static bool dispatchLogged(const qv::redux::ActionPtr& action, const QString& operation);
    // Runs `then` on the store's queue once every action dispatched before this call has been
    // reduced (at once without a store): a reader there sees their changes in currentState().
    static void afterQueuedReductions(std::function<void()> then);

    // The registry operations on `store`; any store but the profile store is refused ("Not Support!").
    static bool appendProfileReducers(const qv::redux::Store<StateDict>* store,
                                      const std::vector<ReducerPtr<StateDict>>& reducers);
    static bool removeProfileReducers(const qv::redux::Store<StateDict>* store, const QStringList& keys);
    static bool removeAllProfileReducers(const qv::redux::Store<StateDict>* store);
};

} // namespace qv::profiles
