#pragma once

// Scanner passwords in the user's keyring: the daemon's own items, the older manager's items it can
// read and copy, and a per-run cache of the passwords read. No password is ever logged.

#include <QString>

namespace qv::resident {

inline constexpr char kPasswordDescription[] = "Quvindra Zove Password";
inline constexpr char kPasswordService[] = "Quvindra Zove";
inline constexpr char kManagerPasswordDescription[] = "Quvindra Manager Password";

// 0 and the password; -50 for a missing argument; -19 when no item matches; else the keyring's status.
int copyPassword(QString* password, const QString& account, const QString& label);
int copyManagerPassword(QString* password, const QString& account, const QString& label);
// Adds or updates the daemon's item: 0, -50 for a missing argument, else the keyring's status.
int savePassword(const QString& password, const QString& label, const QString& account);
// Deletes the daemon's item and its cache entry: 0, -50 for a missing argument or no such item.
int deletePassword(const QString& label, const QString& account);
bool IsManagerKeychainItemExist();
// The lookup for a scanner (label and account both its MAC address): the daemon's item, else the
// older manager's item, which is then copied into a new item of the daemon.
int copyKeyChainPassword(QString* password, const QString& macAddress);
// Empties the per-run cache (tests).
void clearPasswordCache();

} // namespace qv::resident
