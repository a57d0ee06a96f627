#pragma once

// What the engine remembers of a quick-menu choice in the quick menu's settings file
// (<Preferences>/jp.co.quelt.NEWQMSetting.plist, which the quick menu owns): the last connected
// application and a per-kind launch history of at most 15 entries.

#include <QString>
#include <QVariantMap>

namespace qv::reg {

QString quickMenuSettingsPath();
// "LastConnect App Info" built from the quick menu's dictionary.
QVariantMap lastConnectAppInfo(const QVariantMap& scanInfoFromQM);
// The history of the kind ("Document", "Card", "Receipt", "Photo", else "Auto") with the bundle
// appended, its oldest entry dropped first when it holds 15 or more.
QVariantMap updateAppLaunchInfo(QVariantMap appLaunchInfo, int64_t contentType, const QString& bundleID);
// Writes both entries into the settings file when it exists; nothing when it does not.
void updateNewQMSetPlist(const QVariantMap& scanInfoFromQM);

} // namespace qv::reg
