#pragma once

// Posting the daemon's internal notifications on the main thread from any thread. A notification
// waits in one main-thread queue and is delivered through the default notification centre by the
// main event loop. A notification without user information is merged with an equal one still
// waiting (by name and/or sender, as the mask says); one that carries user information is never
// merged, so no report (a scanner arriving, then leaving) is lost.

#include "QVDispatch/NotificationCenter.h"

namespace qv::resident {

enum PostingStyle : int {
    kPostWhenIdle = 1,
    kPostASAP = 2,
    kPostNow = 3, // from another thread: returns once the observers have run
};

enum CoalesceMask : unsigned {
    kCoalesceNone = 0,
    kCoalesceOnName = 1,
    kCoalesceOnSender = 2,
};

void enqueueNotificationOnMainThread(const Notification& notification, int postingStyle,
                                     unsigned coalesceMask = kCoalesceOnName | kCoalesceOnSender);
void enqueueNotificationOnMainThreadNoCoalescing(const Notification& notification, int postingStyle);

// Notifications waiting for the main thread (tests).
int pendingMainThreadNotifications();

} // namespace qv::resident
