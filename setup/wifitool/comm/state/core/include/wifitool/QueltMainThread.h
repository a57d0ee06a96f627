#pragma once

// Work of the tool's worker threads that must run on the main thread (the USB driver's start and
// its device notifications, the waiting and busy windows) goes there through the main queue.

#include <functional>

class QueltMainThread {
public:
    // Runs `fn` on the main thread: at once when this is the main thread or there is no
    // application, otherwise queued, waiting for it to have run when `wait` is set.
    static void run(std::function<void()> fn, bool wait);
};
