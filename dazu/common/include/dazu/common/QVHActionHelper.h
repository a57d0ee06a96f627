#pragma once

// Turns an asynchronous request into a call that waits for its answer while the application keeps
// running: the caller hands over a task that starts the request, and the request's reply handler
// calls leave(). Meanwhile, on the GUI thread, clicks and key presses reach no window (they are
// dropped, not replayed later), while timers, bus replies and painting go on. One wait at a time.

#include <functional>

namespace qv::dazu {

class QVHActionHelper {
public:
    enum class Result {
        Done,     // leave() ended the wait
        TimedOut, // no leave() within the bound
        Busy,     // another wait was in progress; the task did not run
    };
    // The longest wait when the caller gives none.
    static constexpr int kDefaultBoundMs = 60 * 1000;

    // Runs `task` on the calling thread, then waits in a local event loop for leave() or the end of
    // `boundMs`. Callers treat anything but Done as a failure of the request.
    static Result runBackgroundTaskAndWait(const std::function<void()>& task, int boundMs = kDefaultBoundMs);
    // Ends the wait in progress, from any thread, the waiting one included (also from inside the
    // task); a second call, or a call with nothing waiting, does nothing.
    static void leave();
    // A wait is in progress.
    static bool isWaiting();
};

} // namespace qv::dazu
