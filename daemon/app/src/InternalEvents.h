#pragma once

// The daemon's internal events: a four-character code paired with a notification name, posted
// from any thread and delivered on the main thread through the default notification centre, with
// the application delegate as sender.

#include <QString>
#include <QVariantMap>

#include <cstdint>

namespace qv::resident {

// The sender of every internal notification (the application delegate); set at start-up.
extern const void* g_pMainController;

// A four-character code, first character in the most significant byte.
constexpr uint32_t fourCharCode(const char (&c)[5]) {
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

// Names of the three device error events and their user-information key.
inline constexpr char kNameMultiDeviceConnect[] = "MultiDeviceConnect";
inline constexpr char kNameDeviceTimeOut[] = "DeviceTimeOut";
inline constexpr char kNameDeviceIsUsed[] = "DeviceIsUsed";
inline constexpr char kKeyErrorCodeKeystring[] = "Error Code Keystring";
// Names observed beside the event table.
inline constexpr char kNameRefreshWifiItem[] = "Refresh Wifi Item";
inline constexpr char kNameUserLoginPopMessage[] = "User Login Pop Message";

// The table's name of a code (either column), or empty.
QString notificationNameForCode(uint32_t code);
// Every name of the event table.
QStringList internalEventNames();

// Posts the event of the code without user information: 0, or -50 when the code is not in the
// plain column (nothing posted). The second argument is the posting style.
int SendNotificationQueueToMonitor(int code, int postingStyle);
// Posts with user information: -50 for a null dictionary or a code not in that column.
int SendNotificationQueueToMonitorToUSerInfo(int code, int postingStyle, const QVariantMap* userInfo);
// Does nothing and returns 0.
int SendNotificationQueueToMonitorNoCoalescing(const QString& name, const QVariantMap* userInfo);
// The code of a name (exact, case-sensitive); 0 for any other name.
int GetCommandIDFromNotificationName(const QString& name);
// With a non-zero flag, posts the device error event of the code ("Error Code Keystring" = code);
// nothing for flag 0 or a code outside the list. Always 0.
int SendNotificationErrorCodeToMonitor(int64_t errorCode, int flag);
// The device error event's name of a code, or empty.
QString deviceErrorEventName(int64_t errorCode);

} // namespace qv::resident
