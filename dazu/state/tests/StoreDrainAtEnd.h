#pragma once
// Test programs whose code dispatches to the shared store end only once its queue has reduced what
// was dispatched. The store lives to the end of the program, and a reducer still running on its
// queue would meet the program's objects while they are destroyed at exit.

#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace storetest {

class StoreDrainAtEnd : public ::testing::Environment {
public:
    void TearDown() override {
        auto reached = std::make_shared<std::promise<void>>();
        std::future<void> done = reached->get_future();
        qv::redux::QVStore::SharedStoreInfo::queue()->async([reached] { reached->set_value(); });
        // Bounded: a queue that never gets there is a test's fault, reported by its own checks.
        done.wait_for(std::chrono::seconds(30));
    }
};

// Registered once per program, before its tests run.
inline ::testing::Environment* const kStoreDrainAtEnd =
    ::testing::AddGlobalTestEnvironment(new StoreDrainAtEnd);

} // namespace storetest
