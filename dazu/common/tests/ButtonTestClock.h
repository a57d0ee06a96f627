/*
 * Lets button tests pass time by moving a number instead of waiting. installClock sets the
 * factory, whose timers join one shared list; start stores a due time and a callback, and advance
 * runs the callbacks that are due. Install it before a button asks for its timer.
 */
#pragma once
// The buttons' timers on a clock the test moves (shared by the button and control tests).

#include "dazu/common/UI/QVButtons.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace {

class TestClock {
public:
    static TestClock& shared() {
        static TestClock clock;
        return clock;
    }
    class Timer final : public qv::dazu::ButtonTimer {
    public:
        void start(int ms, std::function<void()> fire) override {
            due = TestClock::shared().now + ms;
            fire_ = std::move(fire);
        }
        void stop() override { fire_ = nullptr; }
        qint64 due = 0;
        std::function<void()> fire_;
    };
    // Moves the clock forward, firing every timer that falls due, in time order.
    void advance(qint64 ms) {
        const qint64 end = now + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : timers)
                if (t->fire_ && t->due <= end && (!next || t->due < next->due)) next = t;
            if (!next) break;
            now = next->due;
            // The callback is moved out and its slot cleared first, so one that restarts its own
            // timer is kept. As now equals the due time, a 100 ms restart at 500 falls due at 600
            // in the same advance.
            auto fire = std::move(next->fire_);
            next->fire_ = nullptr;
            fire();
        }
        now = end;
    }
    qint64 now = 0;
    std::vector<Timer*> timers;
};

void installClock() {
    qv::dazu::buttonTimerFactory() = [](QObject* owner) -> std::unique_ptr<qv::dazu::ButtonTimer> {
        auto timer = std::make_unique<TestClock::Timer>();
        TestClock::shared().timers.push_back(timer.get());
        // The list holds plain pointers without owning them. The erase merely compares raw, so it
        // works even if the timer is already gone when destroyed is emitted.
        QObject::connect(owner, &QObject::destroyed,
                         [raw = timer.get()] { std::erase(TestClock::shared().timers, raw); });
        return timer;
    };
}

} // namespace
