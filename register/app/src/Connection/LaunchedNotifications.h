#pragma once

// The notifications a companion the engine launched posts for the scan it was started for: only
// that process is heard, and only while its controller waits for it; anything else is logged and
// dropped.

#include "qv/notify/DistributedNotifications.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <sys/types.h>

namespace qv::reg {

// Observes `name` from the process `launched()` names while `heard()` holds; `whom` names the
// companion in the log. The observer's token, or 0 (logged) when the bus refused the observer.
qv::notify::ObserverToken observeLaunchedProgram(const QString& name, std::function<bool()> heard,
                                                 std::function<pid_t()> launched, const char* whom,
                                                 std::function<void(const QVariant&)> handler);

} // namespace qv::reg
