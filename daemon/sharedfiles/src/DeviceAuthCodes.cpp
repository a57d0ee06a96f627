/*
 * Keeps a map from serial number to code in one property list below the first machine-wide data
 * folder, whose path is worked out anew on each call. Changes go through update(), which hands
 * them to updateLockedPlist as a function on the whole dictionary. Reads take no lock; they can do
 * without because writers rename a complete file into place.
 */
#include "DeviceAuthCodes.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace qv::config::QVCommonFunc {

namespace {

constexpr char kDeviceAuthCodeSubPath[] = "Quelt/Quvindra/Zove/Config/DeviceAuthCode.plist";
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The owner-only permissions are passed with each write, since a write puts a new file in place of
// the old. The null clock selects the shared one.
bool update(const QString& path, const std::function<bool(QVariantMap&)>& change) {
    return updateLockedPlist(path, change, nullptr, kPlistLockWaitMs, kOwnerOnly);
}

} // namespace

QString deviceAuthCodePlistPath() {
    const std::vector<std::string> dirs = qv::paths::dataDirs();
    if (dirs.empty()) return QString();
    return QString::fromStdString(qv::paths::joinPath(dirs.front(), kDeviceAuthCodeSubPath));
}

QVariantMap readDeviceAuthCodePlist() {
    const QString path = deviceAuthCodePlistPath();
    if (path.isEmpty() || !QFileInfo(path).dir().exists()) {
        QVLOG_WARN("strPlistPath is not exist.");
        return {};
    }
    return readDictionary(path);
}

uint32_t writeDeviceAuthCodePlist(const QVariantMap& codes) {
    const QString path = deviceAuthCodePlistPath();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        QVLOG_WARN("failed to create DeviceAuthCode path.");
        return kCommonFuncSuccess;
    }
    // The dictionary just read is discarded, but the lock is still needed to keep this write out
    // of another program's read-modify-write.
    if (!update(path, [&codes](QVariantMap& dict) {
            dict = codes;
            return true;
        })) {
        QVLOG_WARN("write DeviceAuthCode plist failed.");
        return kCommonFuncFailure;
    }
    return kCommonFuncSuccess;
}

QString getDeviceAuthCodeBySerialNo(const QString& serial) {
    if (serial.isEmpty()) {
        QVLOG_WARN("serialNo is nil");
        return QString();
    }
    return readDeviceAuthCodePlist().value(serial).toString();
}

bool setDeviceAuthCodeBySerialNo(const QString& serial, const QString& code) {
    const QString path = deviceAuthCodePlistPath();
    if (path.isEmpty() || serial.isEmpty()) {
        QVLOG_WARN("A device code needs the scanner's serial number and the data folder.");
        return false;
    }
    const bool ok = update(path, [&](QVariantMap& dict) {
        dict.insert(serial, code);
        return true;
    });
    if (!ok) QVLOG_WARN("The device code of %s could not be stored.", qUtf8Printable(serial));
    return ok;
}

uint32_t deleteDeviceAuthCodeBySerialNo(const QString& serial) {
    const QString path = deviceAuthCodePlistPath();
    // Checked before update(), which would otherwise create the folder and a lock file only to
    // remove nothing.
    if (serial.isEmpty() || path.isEmpty() || !QFileInfo::exists(path)) return kCommonFuncSuccess;
    // remove() gives the number of entries taken out. For an unknown serial that is 0, the change
    // answers false, and update() succeeds without writing.
    const bool ok = update(path, [&serial](QVariantMap& dict) { return dict.remove(serial) > 0; });
    if (!ok) {
        QVLOG_WARN("write DeviceAuthCode plist failed.");
        return kCommonFuncFailure;
    }
    return kCommonFuncSuccess;
}

} // namespace qv::config::QVCommonFunc
