#pragma once

// The product identifiers the updater compares items with.

#include <QString>

// The older manager's soft identifier (the manager identifier prefix with ".Quvindra.R10U10").
inline QString RKXManagerBundleID() {
    return QStringLiteral("com.korvath.quelt.Quvindra.R10U10");
}
