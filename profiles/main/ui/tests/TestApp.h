#pragma once

// The one application object of the widget tests, made before the first test and deleted after the
// last one.

#include <QApplication>

#include <gtest/gtest.h>

namespace qv::profiles::testing {

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app(); }
    void TearDown() override {
        delete instance();
        instance() = nullptr;
    }
    static QApplication& app() {
        static int argc = 1;
        static char name[] = "qvtest";
        static char* argv[] = {name, nullptr};
        if (!instance()) instance() = new QApplication(argc, argv);
        return *instance();
    }

private:
    static QApplication*& instance() {
        static QApplication* a = nullptr;
        return a;
    }
};

inline ::testing::Environment* const kAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

inline QApplication& app() {
    return AppEnvironment::app();
}

} // namespace qv::profiles::testing
