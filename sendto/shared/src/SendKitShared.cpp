/*
 * Each call here follows the same path: an info plist is read into a dictionary, typed values are
 * picked out of it, and these decide where a return code is written and who is told.
 * STOGetDictValue does the typed lookup on which the integer and string getters rest, and
 * WriteNewKVtoPlist does the write for the three STOHandle functions. Those functions branch on
 * the launch kind; where a code is both stored and announced, it is stored first. Announcements go
 * through the notification center inside the process, or through sendEvent to another process,
 * which must be running already. No function keeps a dictionary for the next call, so each one
 * sees the files as they are at that moment.
 */
#include "sendto/shared/SendKitShared.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appevents/AppEvents.h"
#include "qv/launch/Launch.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace qv::sendkit {

namespace {

// Longest wait for the reply of an event that asks for one.
constexpr int kReplyTimeoutMs = 60000;
// An event that wants no reply is still handed over once; only the receiver's answer is not awaited.
constexpr int kNoReplyTimeoutMs = 1000;

// The text is passed as an argument of "%s", so a percent sign in a path or error text is not
// taken as a format. File and line in the log are those of this helper, not of its caller.
void sendkitLog(const QString& line) {
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, "SendKitShared", __LINE__, "%s", qPrintable(line));
}

// The tail brings its own separator: ".ActionPickerClassic" starts with a dot, while "Organizer"
// is joined directly to the prefix.
QString suiteBundle(const char* tail) {
    return QString::fromLatin1(kSuitePrefix) + QString::fromLatin1(tail);
}

// A folder counts as missing here, which is why callers answer a folder path with their
// missing-file result.
bool isExistingFile(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

// The file's top-level dictionary, or nothing when it does not read as one.
std::optional<QVariantMap> readDictionary(const QString& path) {
    // An array or a lone string at the top level is refused like an unreadable file. An empty
    // dictionary is a valid result, so callers must test the optional and not whether the map is
    // empty.
    const QVariant value = plist::readPlist(path);
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return value.toMap();
}

// The output is XML whatever format the file had when it was read.
bool writeDictionary(const QString& path, const QVariantMap& dictionary) {
    // writePlist replaces the file through a temporary beside it.
    return plist::writePlist(path, dictionary, plist::Format::Xml);
}

// The process whose executable is named `name` and that belongs to this user, or 0.
pid_t pidByProcessName(const QString& name) {
    const QDir proc(QStringLiteral("/proc"));
    const uid_t me = geteuid();
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const pid_t pid = pid_t(entry.toLongLong(&ok));
        // Entries such as "self" or "sys" do not parse as numbers and are skipped; only process
        // folders remain.
        if (!ok || pid <= 0) continue;
        const QFileInfo exe(proc.filePath(entry + QStringLiteral("/exe")));
        if (exe.ownerId() != me) continue;
        // Only the last component of the link target is compared, and it must match in full and in
        // letter case. The first match in listing order wins.
        if (QFileInfo(exe.symLinkTarget()).fileName() == name) return pid;
    }
    return 0;
}

// An unregistered bundle gives 0, so callers need just one test, pid <= 0, for "cannot be
// reached".
pid_t runningPidOf(const QString& bundleId) {
    const auto program = launch::Registry::shared().program(bundleId);
    return program ? launch::runningPid(*program) : 0;
}

} // namespace

// Looks at the top level, or exactly one level down when `parentKey` is given. The stored type
// must match as it is: nothing is converted, so the string "7" does not pass as a number.
QVariant STOGetDictValue(const QString& key, int expectedType, const QString& parentKey,
                         const QVariant& defaultValue, const QVariantMap& dictionary) {
    if (key.isEmpty() || expectedType == QMetaType::UnknownType) return defaultValue;
    QVariantMap level = dictionary;
    if (!parentKey.isEmpty()) {
        const QVariant parent = dictionary.value(parentKey);
        // A missing parent gives an invalid variant and ends here too; the key is not then sought
        // at the top level.
        if (parent.typeId() != QMetaType::QVariantMap) return defaultValue;
        level = parent.toMap();
    }
    const auto found = level.constFind(key);
    if (found == level.constEnd()) return defaultValue;
    // kNumberType is negative and so no real meta type id; it selects the wider number test
    // instead of the exact comparison.
    const bool matches =
        expectedType == kNumberType ? plist::variantIsNumber(*found) : found->typeId() == expectedType;
    return matches ? *found : defaultValue;
}

qint64 STOGetIntValue(const QString& key, const QString& parentKey, qint64 defaultValue,
                      const QVariantMap& dictionary) {
    // The invalid variant passed as default marks "absent or not a number", which no stored number
    // can be mistaken for.
    const QVariant value = STOGetDictValue(key, kNumberType, parentKey, QVariant(), dictionary);
    if (!value.isValid()) return defaultValue;
    // The integer form is tried first because a detour through a double would lose digits above
    // 2^53. A value available only as a real is cut toward zero, so 2.9 gives 2.
    if (const auto integer = plist::variantAsInteger(value)) return *integer;
    if (const auto real = plist::variantAsReal(value)) return qint64(*real);
    return defaultValue;
}

// An absent or wrongly typed entry gives a null string, which STOHandleCloseSetting uses to leave
// out the notification object.
QString STOGetStringValue(const QString& key, const QString& parentKey, const QVariantMap& dictionary) {
    return STOGetDictValue(key, QMetaType::QString, parentKey, QVariant(), dictionary).toString();
}

int32_t STOReadPlist(const QString& path, QVariantMap* dictionary) {
    if (path.isEmpty() || !dictionary) return paramErr;
    if (!isExistingFile(path)) return fnfErr;
    const auto read = readDictionary(path);
    if (!read) return readErr;
    // Entries already in `dictionary` stay unless the file has the same key, in which case the
    // file's value wins. Every error return comes before this loop, so a failed read leaves the
    // dictionary unchanged.
    for (auto it = read->constBegin(); it != read->constEnd(); ++it)
        dictionary->insert(it.key(), it.value());
    return noErr;
}

int32_t STOSavePlist(const QString& path, const QVariantMap& dictionary) {
    if (path.isEmpty()) return paramErr;
    // Only the parent folder is checked. Unlike WriteNewKVtoPlist, this function does not create
    // it.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.exists() || !folder.isDir()) return fnfErr;
    return writeDictionary(path, dictionary) ? noErr : writErr;
}

int STOGetLaunchMode(const QString& plistPath) {
    if (!isExistingFile(plistPath)) {
        sendkitLog(QStringLiteral("STOGetLaunchMode, strPlistPath param error."));
        return kModeUnreadable;
    }
    const auto dictionary = readDictionary(plistPath);
    if (!dictionary) {
        sendkitLog(QStringLiteral("STOGetLaunchMode, dictionary init failed."));
        return kModeUnreadable;
    }
    // A readable file without the entry gives 0, which keeps it apart from the -1 for a file that
    // cannot be read.
    return int(STOGetIntValue(QStringLiteral("LaunchMode"), QString(), 0, *dictionary));
}

// STOHandleFinishCheck acts only on the value 2, so for it an unreadable file (-1) and an absent
// entry (0) both mean that nothing is to be done.
int GetWaitMode(const QString& infoPlistPath) {
    if (!isExistingFile(infoPlistPath)) {
        sendkitLog(QStringLiteral("STOGetWaitMode, strPlistPath param error."));
        return kModeUnreadable;
    }
    const auto dictionary = readDictionary(infoPlistPath);
    if (!dictionary) {
        sendkitLog(QStringLiteral("STOGetWaitMode, dictionary init failed."));
        return kModeUnreadable;
    }
    return int(STOGetIntValue(QStringLiteral("Wait"), QStringLiteral("Application"), 0, *dictionary));
}

// Each failure is logged and ends in an empty path. The settings file itself need not exist, since
// WriteNewKVtoPlist creates it.
QString GetSettingFilePathFromQVInfo(const QString& infoPlistPath, int launchKind) {
    if (!isExistingFile(infoPlistPath)) {
        sendkitLog(QStringLiteral("GetLaunchModeFromQVInfo, paramErr"));
        return {};
    }
    const auto info = readDictionary(infoPlistPath);
    // Kind 3 has no fallback: an info plist naming only "SettingFile" gives it an empty path.
    const QString key = launchKind == kLaunchKindOrganizer ? QStringLiteral("SettingFileForOrganizer")
                                                           : QStringLiteral("SettingFile");
    // An unreadable info plist becomes an empty name and is refused by the same test as a missing
    // entry.
    const QString name = info ? STOGetStringValue(key, QStringLiteral("Application"), *info) : QString();
    // The entry names a file in the Preferences folder: one component, never a path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        sendkitLog(QStringLiteral("GetLaunchModeFromQVInfo, readErr"));
        return {};
    }
    const QString preferences = QString::fromStdString(paths::preferencesDir());
    if (preferences.isEmpty()) {
        sendkitLog(QStringLiteral("GetLaunchModeFromQVInfo, dirNFErr"));
        return {};
    }
    return QDir(preferences).filePath(name);
}

int32_t WriteNewKVtoPlist(const QString& plistPath, const QVariant& value, const QString& key) {
    if (plistPath.isEmpty() || !value.isValid() || key.isEmpty()) return paramErr;
    QVariantMap dictionary;
    if (isExistingFile(plistPath)) {
        const auto read = readDictionary(plistPath);
        // An existing file that does not read as a dictionary is left alone. Going on with an
        // empty map would replace its whole content by this one entry.
        if (!read) return memFullErr;
        dictionary = *read;
    }
    dictionary.insert(key, value);
    // The result is not tested here; if the folder could not be made, the write below fails and
    // gives writErr.
    QDir().mkpath(QFileInfo(plistPath).absolutePath());
    return writeDictionary(plistPath, dictionary) ? noErr : writErr;
}

// Every kind but 3 shares "SettingFile", so kinds 2 and 4 write the same entry of the same file.
int32_t STOHandleCloseApp(const QString& infoPlistPath, int launchKind, int returnCode) {
    const QString settingFile = GetSettingFilePathFromQVInfo(infoPlistPath, launchKind);
    if (settingFile.isEmpty()) return readErr;
    return WriteNewKVtoPlist(settingFile, returnCode, QStringLiteral("ReturnCode"));
}

int32_t STOHandleCloseSetting(const QString& infoPlistPath, int launchKind, int returnCode) {
    // The info plist is read again for the object string. If it does not read as a dictionary,
    // nothing is posted.
    auto postFromInfo = [&](const char* name, const QString& objectKey) {
        const auto info = readDictionary(infoPlistPath);
        if (!info) return;
        QVariantMap userInfo;
        const QString object = STOGetStringValue(objectKey, QStringLiteral("Launch"), *info);
        if (!object.isNull()) userInfo.insert(QString::fromLatin1(kNotificationObjectKey), object);
        NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, userInfo);
    };
    if (launchKind == kLaunchKindQuickMenu) {
        const QString settingFile = GetSettingFilePathFromQVInfo(infoPlistPath, launchKind);
        // Without a settings file the quick menu is not notified at all, as there would be no
        // stored code to go with the notification.
        if (settingFile.isEmpty()) return readErr;
        // The code is written before the notification goes out, so an observer that opens the file
        // finds the new value. A failed write is logged and returned, but the notification is
        // still posted.
        const int32_t written = WriteNewKVtoPlist(settingFile, returnCode, QStringLiteral("ReturnCode"));
        if (written != noErr)
            sendkitLog(
                QStringLiteral("STOHandleCloseSetting, write ReturnCode failed, errCode:[%1]").arg(written));
        postFromInfo(kNotificationFromSettingToQuickMenu, QStringLiteral("Bundle"));
        return written;
    }
    // The organizer gets only the notification; `returnCode` is not stored for this kind.
    if (launchKind == kLaunchKindOrganizer) {
        postFromInfo(kNotificationFromSettingToOrganizer, QStringLiteral("BundleForOrganizer"));
        return noErr;
    }
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationFromSetting));
    return noErr;
}

int32_t STOHandleFinishCheck(const QString& infoPlistPath, int launchKind, int checkResult) {
    // Any wait mode but 2 counts as success, with no file written and no event sent.
    if (GetWaitMode(infoPlistPath) != 2) return noErr;
    // This process's identity for the receiver: its pid stands in for the process serial number.
    const quint64 serial = quint64(getpid());
    // The number is split into 32-bit halves: pid 4321 gives low 4321 and high 0.
    const QVariantMap result{
        {QStringLiteral("CheckResult"), checkResult},
        {QStringLiteral("NSApplicationProcessSerialNumberLow"), qint64(serial & 0xffffffffu)},
        {QStringLiteral("NSApplicationProcessSerialNumberHigh"), qint64(serial >> 32)},
    };
    int32_t sent = noErr;
    if (launchKind == kLaunchKindQuickMenu) {
        const QString settingFile = GetSettingFilePathFromQVInfo(infoPlistPath, launchKind);
        if (settingFile.isEmpty()) return readErr;
        // A failed write is only logged. The event is still sent, and its status is what the
        // caller gets.
        const int32_t written = WriteNewKVtoPlist(settingFile, checkResult, QStringLiteral("ReturnCode"));
        if (written != noErr)
            sendkitLog(
                QStringLiteral("STOHandleCloseSetting, write checkCode failed, errCode:[%1]").arg(written));
        const QByteArray archive = plist::archiveRecord(QString::fromLatin1(kFinishCheckArchiveType), result);
        sent = sendEvent(appevents::fourCharCode("sfec"), appevents::fourCharCode("qmid"),
                         suiteBundle(".ActionPickerClassic"), appevents::fourCharCode("sfrc"), &archive,
                         nullptr);
    } else if (launchKind == kLaunchKindOrganizer) {
        sent = sendEvent(appevents::fourCharCode("sfec"), appevents::fourCharCode("ofid"),
                         suiteBundle("Organizer"), 0, nullptr, nullptr);
    } else {
        // The empty bundle id makes sendEvent choose its default target.
        sent = sendEvent(appevents::fourCharCode("sfec"), appevents::fourCharCode("sfid"), QString(), 0,
                         nullptr, nullptr);
    }
    if (sent != noErr)
        sendkitLog(QStringLiteral("STOHandleFinishCheck, send applevent failed, errCode:[%1]").arg(sent));
    return sent;
}

int32_t sendEvent(uint32_t eventClass, uint32_t eventId, const QString& targetBundleId, uint32_t keyword,
                  const QByteArray* data, QVariantMap* reply) {
    const QString quickMenu = suiteBundle(".ActionPickerClassic");
    const QString target = targetBundleId.isEmpty() ? suiteBundle(".R10U10") : targetBundleId;
    pid_t pid = runningPidOf(target);
    // The process list is searched only for the quick menu and only after the registry gave no
    // pid; other targets must be known to the registry.
    if (pid <= 0 && target == quickMenu) pid = pidByProcessName(QStringLiteral("ActionPickerClassic"));
    if (pid <= 0) return paramErr;
    QVariantMap parameters;
    if (data && keyword != 0) {
        // The code is unpacked from the highest byte down, so 0x73667263 becomes the parameter
        // name "sfrc".
        const char code[4] = {char(keyword >> 24), char(keyword >> 16), char(keyword >> 8), char(keyword)};
        parameters.insert(QString::fromLatin1(code, 4), *data);
    }
    const appevents::SendResult result = appevents::sendEvent(pid, eventClass, eventId, parameters,
                                                              reply ? kReplyTimeoutMs : kNoReplyTimeoutMs);
    // `reply` is filled only on success; after an error it keeps what the caller had in it.
    if (reply && result.status == appevents::kNoError) *reply = result.reply;
    // Without `reply`, running out of the 1000 ms means only that the receiver has not answered
    // yet, so it counts as sent. With `reply`, the same timeout is returned as an error.
    if (!reply && result.status == appevents::kTimeout) return noErr;
    if (result.status != appevents::kNoError && !result.errorText.isEmpty())
        sendkitLog(QStringLiteral("Exception:[%1]").arg(result.errorText));
    return result.status;
}

} // namespace qv::sendkit
