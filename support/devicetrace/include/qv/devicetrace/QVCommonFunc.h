#pragma once

// What the collector needs to be let in by a scanner: the suite's local user identifier, the
// device authentication codes of scanners in authenticated mode, the scanner passwords in the
// user's keyring (with the move of a password the older manager stored), and the host identifier
// the scan daemon shows to network scanners. Passwords and codes serve the connection only: none
// of them is ever logged.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>

namespace qv::devicetrace {

namespace QVCommonFunc {

// The home settings file (<preferences>/jp.co.quelt.QuvindraDazuSetting.plist); null when the
// preferences folder is not known.
QString getQVDazuSettingFilePath();
// `UserID` of `Common` in the home settings file: "" when the file cannot be read, a null string
// when it has no such entry.
QString getLocalId();
// {"local_id": getLocalId()}.
QVariantMap getconnectorId();
// The machine's authentication codes by serial number; empty when the file is missing.
QVariantMap readDeviceAuthCodePlist();
// The code of one scanner; null for a null serial number or when no code is stored.
QString getDeviceAuthCodeBySerialNo(const QString& serialNo);
// `count` bytes from the scanner's numbers beginning at `start` (0 where the array ends).
void ConvertNumArrayToChar(const QVariantList& array, int start, uint8_t* bytes, int count);

} // namespace QVCommonFunc

// The scanner password items of the suite and of the older manager product.
inline constexpr char kPasswordDescription[] = "Quvindra Zove Password";
inline constexpr char kPasswordService[] = "Quvindra Zove";
inline constexpr char kManagerPasswordDescription[] = "Quvindra Manager Password";

// 0 and the password; -50 for a missing argument; -19 when no item matches; -108 when no text
// could be made of the item; else the keyring's status.
int copyPassword(QString* password, const QString& label, const QString& account);
// Adds the suite's item or replaces its password; failures are logged (never the password).
void savePassword(const QString& password, const QString& label, const QString& account);
// The password of a scanner (label and account both its MAC address): the suite's item; when the
// keyring refuses access that refusal; otherwise the older manager's item, which is then stored as
// the suite's item so that later lookups find it there.
int copyKeyChainPassword(QString* password, const QString& macAddress);

// The host identifier the scan daemon reserves network scanners with: the identifier the Wi-Fi
// set-up recorded for this computer (hexadecimal), else a new one for this run. Computed once per
// process.
uint64_t getHostId();

} // namespace qv::devicetrace
