#pragma once

// Auto-connect timers that never fire: the test ticks the loop itself and reads what was started.

#include "WifiAutoConnect.h"

namespace qv::resident::connection::test {

class ManualTimers : public AutoConnectTimers {
public:
    void startMatching(double, std::function<void()>) override { matching = true; }
    void startBroadcast(double interval, std::function<void()>) override { broadcast = interval; }
    void stopMatching() override { matching = false; }
    void stopBroadcast() override { broadcast = 0; }
    bool matchingActive() const override { return matching; }
    double broadcastInterval() const override { return broadcast; }
    bool matching = false;
    double broadcast = 0;
};

} // namespace qv::resident::connection::test
