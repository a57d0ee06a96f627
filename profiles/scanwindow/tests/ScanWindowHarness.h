#pragma once

// The scan window's test harness (ScanWindowHarness.cpp): kept apart from the window's own headers.

#include <QString>

#include <functional>

namespace qv::profiles {
class QVScanViewWndController;
}

namespace scanwindow_test {

inline constexpr int kDaemonWaitMs = 60000;

// Starts the private bus, the daemon on its fixture and the entry controller; "" or what failed.
QString start();
void stop();
// The entry controller's scan window controller.
qv::profiles::QVScanViewWndController* scanController();
// What the menu-bar program sends to open the scan window.
void openFromMenu();
// A notice of the daemon to the home application (`action` with no further keys), as the bus hands
// it to the entry controller.
void daemonNotice(const char* action);
QString settingFile();
// Runs the event loop until `done` or the (machine-scaled) time is up. The default bound is a
// minute: a store round trip of the full test run on a busy machine has taken more than ten seconds.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000);

} // namespace scanwindow_test
