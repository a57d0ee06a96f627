#pragma once

// The product identifiers the updater compares items with, built on the update family's prefixes.

#include <QString>

// The suite identifier prefix of the update family, its lower-case form, the maker's prefix (the suite
// prefix without the brand word), the manager's prefix and the newer suite prefix.
inline const QString kRKXSuitePrefix = QStringLiteral("com.korvath.quelt.Quvindra");
inline const QString kRKXSuitePrefixLower = QStringLiteral("com.korvath.quelt.quvindra");
inline const QString kRKXMakerPrefix = QStringLiteral("com.korvath.quelt");
inline const QString kRKXManagerPrefix = QStringLiteral("com.korvath.quelt");
inline const QString kRKXNewerSuitePrefix = QStringLiteral("com.korvath.quelt.zove");

inline QString RKXUpdaterBundleID() {
    return kRKXSuitePrefix + QStringLiteral(".OnlineUpdate");
}
inline QString RKXHomeBundleID() {
    return kRKXSuitePrefixLower + QStringLiteral(".Zove");
}
// The older manager's soft identifier.
inline QString RKXManagerBundleID() {
    return kRKXManagerPrefix + QStringLiteral(".Quvindra.R10U10");
}
inline QString RKXEvernoteEditionBundleID() {
    return kRKXSuitePrefixLower + QStringLiteral(".ManagerEvernoteEdition");
}
inline QString RKXManualBundleID(int number) {
    return kRKXSuitePrefixLower + QStringLiteral(".Manual") + QString::number(number).rightJustified(2, u'0');
}
