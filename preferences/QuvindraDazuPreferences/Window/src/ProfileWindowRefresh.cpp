/*
 * Turns a raw window number into that window's refresh action and dispatches it to the shared
 * store.
 */
#include "ProfileWindowRefresh.h"

#include "qv/profiles/edit/AddEditActions.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVLog/QVLog.h"

#include <exception>

namespace qv::preferences {

void refreshProfileWindowApplications(qint64 windowMode) {
    const auto id = qv::profiles::fromRaw<qv::profiles::QVProfileWndID>(windowMode);
    if (!id) return;
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    // The refresh is an extra for the caller, so a standard exception from building or dispatching
    // the action ends here in the log.
    try {
        store->dispatch(
            qv::profiles::AddEditActionCreator::forWindow(*id).updateDisplayObjectForUserAppSetting());
    } catch (const std::exception& e) {
        QVLOG_ERROR("updateDisplayObjectForUserAppSetting(windowMode:): %s", e.what());
    }
}

} // namespace qv::preferences
