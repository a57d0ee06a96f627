// The windows need a QApplication; it is made before the bus environment would make a plain one,
// so this header comes before the scan-run fixture's.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>

// What a test program needs before its application exists (a private X server); set at static
// initialisation.
inline std::function<void()>& beforeWidgetsApplication() {
    static std::function<void()> step;
    return step;
}

class WidgetsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (beforeWidgetsApplication()) beforeWidgetsApplication()();
        static int argc = 1;
        static char name[] = "qvtest";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};
inline ::testing::Environment* const kWidgetsEnvironment =
    ::testing::AddGlobalTestEnvironment(new WidgetsEnvironment);
