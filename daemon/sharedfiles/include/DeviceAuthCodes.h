#pragma once

// The computer's device authentication codes ("DeviceAuthCode.plist" below the machine-wide data
// folder): one text per scanner serial number, read by the daemon, the home application and the
// firmware tool, written by the set-up wizard and the Wi-Fi set-up tool. Every write is a
// read-modify-write under the file's lock, renamed into place and readable by its owner only, so
// two programs never lose each other's codes. The codes themselves are never logged.

#include "LockedPlist.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>

namespace qv::config {

// Status of the helpers.
inline constexpr uint32_t kCommonFuncSuccess = 0;
inline constexpr uint32_t kCommonFuncFailure = 0xF0000001u;

namespace QVCommonFunc {

// Empty when there is no machine-wide data folder.
QString deviceAuthCodePlistPath();
// The whole list; empty when the file or its folder is missing.
QVariantMap readDeviceAuthCodePlist();
// Replaces the whole list. Success also when the file's folder cannot be made (nothing is
// written then).
uint32_t writeDeviceAuthCodePlist(const QVariantMap& codes);
// One scanner's code; empty when there is none or the serial number is empty.
QString getDeviceAuthCodeBySerialNo(const QString& serial);
// Stores one scanner's code beside the others, replacing its old one; false for an empty serial
// number or when the file could not be written.
bool setDeviceAuthCodeBySerialNo(const QString& serial, const QString& code);
// Removes one scanner's code; success when there was none.
uint32_t deleteDeviceAuthCodeBySerialNo(const QString& serial);

} // namespace QVCommonFunc

} // namespace qv::config
