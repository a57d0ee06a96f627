#pragma once

// For Qt test programs that use the session bus: including this header registers a GoogleTest
// environment that starts the program's private session bus and creates the
// QCoreApplication the bus layers need, before the first test. waitUntil() spins the event loop.

#include "qv/testing/DBusFixture.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qv::testing {

class BusTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ensureSessionBus(&error)) << error;
        static int argc = 1;
        static char name[] = "qvtest";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = new QCoreApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QCoreApplication* app_ = nullptr;
};

inline ::testing::Environment* const kBusTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new BusTestEnvironment);

} // namespace qv::testing
