// The store-bound bases over the real profile store: subscription rules and the two threads.
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include "QVReduxKit/Action.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QThread>

#include <mutex>

using namespace qv::profiles;
using qv::redux::Action;
using qv::redux::BaseAction;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "qvprofiles_state_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A "Counter" slice that "bump" raises by one.
void installCounter() {
    const auto store = ProfileStore::shared();
    ProfileStore::appendProfileReducers(
        store.get(),
        {qv::redux::Reducer<StateDict>::make(
            "Counter", [](const std::optional<StateDict>& s, const Action& a) -> std::optional<StateDict> {
                StateDict d = s.value_or(StateDict{});
                if (a.type() == "bump") d["Counter"] = d.value("Counter").toInt() + 1;
                return d;
            })});
    ProfileStore::registry().queue()->sync([] {}); // the new reducer and its init are in
    QCoreApplication::processEvents();
}

void bump() {
    ProfileStore::shared()->dispatch(qv::redux::makeAction<BaseAction>(QString("bump"), QString("Counter")));
}

int counterOf(const QVariant& state) {
    return state.toMap().value("Counter").toInt();
}

// Records the thread of each step and the counter values the GUI step saw.
template <class Base> struct Probe : Base {
    using Base::Base;
    void handleChange(const QVariant& o, const QVariant& n) override {
        {
            std::lock_guard lock(mutex);
            changeOffGui = changeOffGui || QThread::currentThread() != qApp->thread();
        }
        Base::handleChange(o, n);
    }
    void updateOnMain(const QVariant&, const QVariant& n) override {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        seen << counterOf(n);
    }
    std::mutex mutex;
    bool changeOffGui = false;
    QList<int> seen;
};

using ViewProbe = Probe<QVProfileBaseViewController>;
using WindowProbe = Probe<QVProfileBaseWindowController>;

} // namespace

TEST(ProfileBaseControllers, ViewSubscribesFromItsLoadAndSwitchesOffAndOn) {
    app();
    installCounter();
    const size_t before = ProfileStore::shared()->listeners().size();
    ViewProbe view;
    view.addReduxListener(); // not loaded: nothing
    view.removeReduxListener();
    EXPECT_FALSE(view.isSubscribed());
    view.loadViewIfNeeded();
    EXPECT_TRUE(view.isLoaded() && view.isSubscribed());
    view.addReduxListener(); // already subscribed: no second listener
    EXPECT_EQ(ProfileStore::shared()->listeners().size(), before + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.seen.size() == 1; }, 10000)); // the state at once

    bump();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.seen.size() == 2; }, 10000));
    EXPECT_TRUE(view.changeOffGui);
    EXPECT_EQ(view.seen.last(), view.seen.first() + 1);

    // A change already on its way is dropped by the removal; nothing follows until it is added again,
    // and then the current state comes at once.
    view.handleChange({}, StateDict{{"Counter", -5}});
    view.removeReduxListener();
    bump();
    ProfileStore::registry().queue()->sync([] {});
    QCoreApplication::processEvents();
    EXPECT_EQ(view.seen.size(), 2);
    EXPECT_EQ(ProfileStore::shared()->listeners().size(), before);
    view.addReduxListener();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.seen.size() == 3; }, 10000));
    EXPECT_EQ(view.seen.last(), view.seen[1] + 1);
}

TEST(ProfileBaseControllers, WindowControllerStopsAtRemovalAndDeletion) {
    app();
    installCounter();
    const size_t before = ProfileStore::shared()->listeners().size();
    auto* window = new WindowProbe;
    window->addReduxListener();
    window->windowDidLoad(); // once only
    EXPECT_EQ(ProfileStore::shared()->listeners().size(), before + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->seen.size() == 1; }, 10000));
    bump();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->seen.size() == 2; }, 10000));

    // Sendable by name.
    EXPECT_TRUE(QMetaObject::invokeMethod(window, "removeReduxListener"));
    EXPECT_FALSE(window->isSubscribed());
    EXPECT_TRUE(QMetaObject::invokeMethod(window, "addReduxListener"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->seen.size() == 3; }, 10000));

    // Deleted with a change on its way: nothing is called, and the store forgets it.
    window->handleChange({}, StateDict{{"Counter", -5}});
    delete window;
    QCoreApplication::processEvents();
    bump();
    ProfileStore::registry().queue()->sync([] {});
    EXPECT_EQ(ProfileStore::shared()->listeners().size(), before);
}

namespace {
struct WithWindow : QVProfileBaseWindowController {
    QWidget* window() const override { return w; }
    QWidget* w = nullptr;
};
} // namespace

TEST(ProfileBaseControllers, SheetTurnsTheCloseButtonOff) {
    app();
    WithWindow controller;
    controller.windowWillBeginSheet(); // no window: nothing
    QWidget w;
    w.setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
    controller.w = &w;
    w.show();
    controller.windowWillBeginSheet();
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(w.isVisible());
    controller.windowDidEndSheet();
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}
