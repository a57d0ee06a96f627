#pragma once

// The profile entry controller joined to the profile windows' store: the store's client with the
// common slice's reducer, the gate's answers (an invalid scan, the scan window to the front) and the
// effects of the reductions, all taken from the entry controller and the application's host. The
// application delegate makes one after the bus connection and keeps it for the whole run.

#include "qv/profiles/main/QVProfileMainController.h"
#include "qv/profiles/store/ProfileStoreClient.h"

#include <memory>

namespace qv::profiles {

class QVProfileStoreBinding {
public:
    QVProfileStoreBinding(QVProfileHost& host, QVTaskController& tasks,
                          qv::dazu::QVCommunicationClient& client);
    // The controller leaves the store first (its slices with it), then the gate forgets the host.
    ~QVProfileStoreBinding();
    QVProfileStoreBinding(const QVProfileStoreBinding&) = delete;
    QVProfileStoreBinding& operator=(const QVProfileStoreBinding&) = delete;

    QVProfileMainController* mainProfileController() const { return controller_.get(); }
    ProfileStoreClient& store() const { return *store_; }

private:
    class Environment;
    class Gate;
    // The host as the store's own threads ask it (the start's late follow-up among them): null once
    // the binding has gone, under its mutex.
    struct HostRef;
    std::shared_ptr<HostRef> hostRef_;
    std::shared_ptr<Environment> env_;
    std::shared_ptr<Gate> gate_;
    std::unique_ptr<ProfileStoreClient> store_;
    std::unique_ptr<QVProfileMainController> controller_;
};

} // namespace qv::profiles
