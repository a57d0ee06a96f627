#pragma once

// SendKitShared: what the send-to programs, their plug-ins and their settings bundles share: where a
// program's settings file lies (named in its info plist), how a plug-in or settings bundle reports its
// end (a return code in that settings file, an in-process notification, an event to the quick menu
// after a finish check), and small property-list and dictionary functions.
//
// Every function runs on the caller's thread and keeps no state between calls. Results are the
// classic result codes below; nothing is shown to the user.

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>

#define QV_SENDKIT_EXPORT __attribute__((visibility("default")))

namespace qv::sendkit {

enum ResultCode : int32_t {
    noErr = 0,
    kModeUnreadable = -1, // launch mode or wait mode cannot be read
    readErr = -19,        // settings-file path not found, or a property list unreadable
    writErr = -20,        // a property list cannot be written
    fnfErr = -43,         // a file, folder or application bundle is missing
    paramErr = -50,       // an argument is missing or the target of an event is not running
    memFullErr = -108,    // no dictionary could be made from an existing settings file
};

// Launch kinds: the "LaunchMode" of the caller's own settings.
inline constexpr int kLaunchKindQuickMenu = 2;
inline constexpr int kLaunchKindOrganizer = 3;

// In-process notifications posted by STOHandleCloseSetting on qv::NotificationCenter::defaultCenter().
// The notification's object (a string from the info plist's "Launch" dictionary) travels in the
// userInfo under kNotificationObjectKey, absent when the info plist has none.
inline constexpr const char kNotificationFromSettingToQuickMenu[] = "NotificationFromSettingToZerevErer";
inline constexpr const char kNotificationFromSettingToOrganizer[] = "NotificationFromSettingToOrganizer";
inline constexpr const char kNotificationFromSetting[] = "NotificationFromSetting";
inline constexpr const char kNotificationObjectKey[] = "object";

// The finish-check event: class 'sfec'; ids 'qmid' (quick menu, archive under 'sfrc'), 'ofid'
// (organizer), 'sfid' (older manager). The archive's type tag is kFinishCheckArchiveType.
inline constexpr const char kFinishCheckArchiveType[] = "NSDictionary";

// Full path of the settings file named by the info plist ("Application"/"SettingFileForOrganizer" for
// kind 3, else "Application"/"SettingFile") in the user's Preferences folder; empty when there is none.
QV_SENDKIT_EXPORT QString GetSettingFilePathFromQVInfo(const QString& infoPlistPath, int launchKind);

// Sets one entry of a property-list file (created when missing), written atomically.
QV_SENDKIT_EXPORT int32_t WriteNewKVtoPlist(const QString& plistPath, const QVariant& value,
                                            const QString& key);

// "Application"/"Wait" of an info plist (0 when absent), -1 when the file cannot be read.
QV_SENDKIT_EXPORT int GetWaitMode(const QString& infoPlistPath);
// "LaunchMode" of a property list (0 when absent or not a number), -1 when it cannot be read.
QV_SENDKIT_EXPORT int STOGetLaunchMode(const QString& plistPath);

// A plug-in's work has ended: "ReturnCode" goes into the program's settings file.
QV_SENDKIT_EXPORT int32_t STOHandleCloseApp(const QString& infoPlistPath, int launchKind, int returnCode);
// A settings window has closed (1 after OK, 2 after Cancel): see the kinds in the source.
QV_SENDKIT_EXPORT int32_t STOHandleCloseSetting(const QString& infoPlistPath, int launchKind, int returnCode);
// A send-to program reports the result of a finish check to whoever started it.
QV_SENDKIT_EXPORT int32_t STOHandleFinishCheck(const QString& infoPlistPath, int launchKind, int checkResult);

// The value of `key` (below `parentKey` when one is given) when it has the expected type, else the
// default. Integers, reals and bools all count as QMetaType::Double-class numbers: pass
// kNumberType for "a number".
inline constexpr int kNumberType = -2;
QV_SENDKIT_EXPORT QVariant STOGetDictValue(const QString& key, int expectedType, const QString& parentKey,
                                           const QVariant& defaultValue, const QVariantMap& dictionary);
QV_SENDKIT_EXPORT qint64 STOGetIntValue(const QString& key, const QString& parentKey, qint64 defaultValue,
                                        const QVariantMap& dictionary);
QV_SENDKIT_EXPORT QString STOGetStringValue(const QString& key, const QString& parentKey,
                                            const QVariantMap& dictionary);

// Adds the entries of a property-list file to `dictionary`.
QV_SENDKIT_EXPORT int32_t STOReadPlist(const QString& path, QVariantMap* dictionary);
// Writes `dictionary` atomically; the folder must exist.
QV_SENDKIT_EXPORT int32_t STOSavePlist(const QString& path, const QVariantMap& dictionary);

// Sends one event to the running program of `targetBundleId` (the older manager's when empty). The
// quick menu is also found by its process name. With `reply`, waits for the reply and stores its
// parameters; without, it does not wait for the receiver's handler. paramErr when the target is not
// running, else the bus's status.
QV_SENDKIT_EXPORT int32_t sendEvent(uint32_t eventClass, uint32_t eventId, const QString& targetBundleId,
                                    uint32_t keyword, const QByteArray* data, QVariantMap* reply);

} // namespace qv::sendkit
