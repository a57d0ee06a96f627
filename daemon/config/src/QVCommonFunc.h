#pragma once

// The small property-list files the daemon keeps for itself and shares with the home application
// (notices, scan status, device codes, host information), network-folder credentials in the keyring,
// time texts and the byte and hexadecimal conversions of the JSON-speaking scanners.

#include "DeviceAuthCodes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

#include <cstdint>

namespace qv::config {

// The highest notice number.
inline constexpr int kMaxNoticeNumber = 9999;

// Host-information keys.
enum HostInfoKey : int { kHostID = 0, kHostUserName = 1, kHostHasModifiedUserName = 2 };

namespace QVCommonFunc {

QString noticeFolder();
QString scanStatusPlistPath();
QString tpSettingPlistPath();
QString getHostInfoPlistPath();

// Writes the next notice, one above the highest number present (the first is 0001); fails once
// 9999 is taken rather than overwrite a notice nobody has read.
uint32_t writeNoticePlist(const QVariantMap& notice);
// The scan-status file is shared with the other programs: both writes take its lock.
uint32_t writeScanStatusPlist(const QVariantMap& status);
// Changes the scan-status file's dictionary under its lock; written when `change` answers true.
uint32_t updateScanStatusPlist(const std::function<bool(QVariantMap&)>& change);
QVariantMap readScanStatusPlist();
QVariantMap readTPSettingPlist();
// The device authentication codes: DeviceAuthCodes.h.

QString getHostInfoKeyName(int key);
QVariantMap readHostInfoPlist();
QVariant readHostInfoForKey(int key);
uint32_t writeHostInfoPlist(const QVariantMap& info);
uint32_t updateHostInfoForKey(int key, const QVariant& value);

// Network-folder credentials of a profile, kept in the user's keyring.
bool saveNPAccountData(const QString& profileId, const QString& user, const QString& password,
                       const QString& domain);
bool getNPAccountData(const QString& profileId, QString* user, QString* password, QString* domain);
// True when nothing is stored or it was removed.
bool delNPAccountData(const QString& profileId);

// "+09:00", "-03:30".
QString getCurrentOSTimezone();
QString getTimeWithFormatAndInterval(const QString& format, double seconds);
bool copyFolder(const QString& from, const QString& to);

void ConvertNumArrayToChar(const QVariantList& array, int start, uint8_t* bytes, int count);
void ConvertCharToNumArray(QVariantList& array, const uint8_t* bytes, int count);
uint32_t ConvertDictionarytoChar(const QVariantMap& dict, QByteArray* out, int option);
uint32_t ConvertCharToDictionary(QVariantMap& dict, const char* bytes, int count);
uint32_t AddModeSelectValueForTamarack(const uint8_t* bytes, int count, const QString& key,
                                       QVariantMap& info);
uint64_t getHexFromString(const QString& text, int location, int length);
uint64_t convertIDToUInt64(const QString& hex);
QByteArray hexStringToByteArray(const QString& hex);
QString createChallengeResponse(const QString& challengeHex, const QString& localIdHex);

} // namespace QVCommonFunc

} // namespace qv::config
