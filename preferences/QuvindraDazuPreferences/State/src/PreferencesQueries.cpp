/*
 * Reads settings out of a state snapshot and offers a few actions and checks around them. The
 * getters share one path: sliceOf finds the common slice, entry takes one key from it, and a typed
 * conversion turns the value into a record or a plain default. A null snapshot, a missing key or a
 * value of the wrong type therefore ends in that default and not in an error. The snapshot is
 * passed in, so several getters called with the same one see the same state. Folder comparison,
 * the window-opening check and the messages to the store and the daemon stand beside these
 * getters.
 */
#include "qv/preferences/state/PreferencesQueries.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"

#include "qv/profiles/Profile.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "qv/profiles/main/QVTaskController.h"

#include "QVLog/QVLog.h"
#include "QVReduxKit/Store.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>

namespace qv::preferences {

using qv::profiles::QVComSetting;
using qv::profiles::QVDevice;
using qv::profiles::QVSelectDevice;

namespace {

// Gives nothing both for a null snapshot and for a slice that is not a dictionary, so callers need
// just one test before they look up keys.
std::optional<QVariantMap> sliceOf(const StateSnapshot& state) {
    if (!state) return std::nullopt;
    const QVariant slice = state->value(QLatin1String(kPreferenceCommonKey));
    if (slice.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return slice.toMap();
}

// An invalid QVariant stands for a missing slice as well as a missing key. Callers test the type
// of the result, which covers both cases at once.
QVariant entry(const StateSnapshot& state, const char* key) {
    const auto slice = sliceOf(state);
    return slice ? slice->value(QLatin1String(key)) : QVariant();
}

// Joins two entries of the slice: the detail record supplies a serial number, and the device list
// supplies the full record with that number. The first match wins. Nothing is returned when the
// detail has neither accepted form, when the list cannot be converted, or when no device carries
// the serial.
std::optional<QVDevice> selectScanner(const StateSnapshot& state) {
    const QVariant detail = entry(state, PREFERENCESINFO_KEY_DEVICEINFO);
    // The detail record's serial number, as a record or as its dictionary form.
    QString serial;
    if (detail.userType() == qMetaTypeId<qv::profiles::QVDeviceInfo>())
        serial = detail.value<qv::profiles::QVDeviceInfo>().DeviceSerialNo;
    else if (detail.typeId() == QMetaType::QVariantMap)
        serial = detail.toMap().value(QStringLiteral("DeviceSerialNo")).toString();
    else
        return std::nullopt;
    const auto devices = qv::profiles::devicesFrom(entry(state, PREFERENCESINFO_KEY_DEVICES));
    if (!devices) return std::nullopt;
    for (const QVDevice& d : *devices)
        if (d.DeviceSerialNo == serial) return d;
    return std::nullopt;
}

// Brings a path into a form that can be compared as text. Relative paths are taken from the root,
// so "data" becomes "/data/". An existing path has its links resolved; canonicalFilePath gives an
// empty string for a missing one, hence the fallback to the cleaned absolute path.
QString folderForm(const QString& path) {
    const QFileInfo info(QDir::cleanPath(QDir(QDir::rootPath()).absoluteFilePath(path)));
    QString p = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    // The closing slash keeps prefix tests on whole folder names: "/data/new/" is not a prefix of
    // "/data/newer/". The root already ends in a slash and must not get a second one.
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

} // namespace

StateSnapshot preferencesSnapshot() {
    return qv::profiles::QVProfileCommon::currentState();
}

// The getters below call this afresh each time, so every one of them converts the record again.
// Take the record once when several of its fields are needed.
std::optional<QVComSetting> commonOf(const StateSnapshot& state) {
    return qv::profiles::comSettingFrom(entry(state, PREFERENCESINFO_KEY_COMMON));
}

QString getCommonUserName(const StateSnapshot& state) {
    const auto c = commonOf(state);
    return c ? c->UserName : QString();
}
// A missing record gives colour 1, the same value that getCommonAccountColor falls back to.
qint64 getCommonColor(const StateSnapshot& state) {
    const auto c = commonOf(state);
    return c ? c->UserColor : 1;
}
QString getCommonAccountName(const StateSnapshot& state) {
    const auto c = commonOf(state);
    return c ? c->AccountName : QString();
}
qint64 getCommonAccountColor(const StateSnapshot& state) {
    const auto c = commonOf(state);
    return c ? c->AccountColor : 1;
}
QList<qv::profiles::QVTaxSettings> getCommonTaxs(const StateSnapshot& state) {
    const auto c = commonOf(state);
    return c ? c->TaxSettings : QList<qv::profiles::QVTaxSettings>{};
}
QList<QVDevice> getDevices(const StateSnapshot& state) {
    return qv::profiles::devicesFrom(entry(state, PREFERENCESINFO_KEY_DEVICES)).value_or(QList<QVDevice>{});
}
// Accepts a string list or a generic list. The generic form is all or nothing: a single entry that
// is not a string makes the whole result empty, so callers never get a partial list.
QStringList getUserIconList(const StateSnapshot& state) {
    const QVariant v = entry(state, PREFERENCESINFO_KEY_ICONLIST);
    if (v.typeId() == QMetaType::QStringList) return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList) return {};
    QStringList out;
    for (const QVariant& s : v.toList()) {
        if (s.typeId() != QMetaType::QString) return {};
        out.append(s.toString());
    }
    return out;
}
QVariantMap getExtAppSettings(const StateSnapshot& state) {
    const QVariant v = entry(state, PREFERENCESINFO_KEY_EXTAPPSETTINGS);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}
// The stored value must hold the registered record type itself. A dictionary form is not converted
// here, unlike the detail record in selectScanner, and gives a default record.
QVSelectDevice getLastSelectDevice(const StateSnapshot& state) {
    const QVariant v = entry(state, PREFERENCESINFO_KEY_LAST_SELECT_DEVICE);
    return v.userType() == qMetaTypeId<QVSelectDevice>() ? v.value<QVSelectDevice>() : QVSelectDevice{};
}
// Looks up the last selected serial in the device list, since the type is taken from the device
// record. No selection, no list and an unknown serial all give 17, so a result of 17 does not
// prove that a device was found.
qint64 getLastSelectDeviceType(const StateSnapshot& state) {
    const QVariant v = entry(state, PREFERENCESINFO_KEY_LAST_SELECT_DEVICE);
    const auto devices = qv::profiles::devicesFrom(entry(state, PREFERENCESINFO_KEY_DEVICES));
    if (v.userType() != qMetaTypeId<QVSelectDevice>() || !devices) return 17;
    const QString serial = v.value<QVSelectDevice>().DeviceSerialNo;
    for (const QVDevice& d : *devices)
        if (d.DeviceSerialNo == serial) return d.DeviceType;
    return 17;
}
// A default record is returned when no scanner is selected. The type and AE getters below answer
// -1 in that case, which lets a caller notice the absence.
QVDevice getSelectScanner(const StateSnapshot& state) {
    return selectScanner(state).value_or(QVDevice{});
}
qint64 getSelectScannerType(const StateSnapshot& state) {
    const auto d = selectScanner(state);
    return d ? d->DeviceType : -1;
}
qint64 getSelectScannerIsAE(const StateSnapshot& state) {
    const auto d = selectScanner(state);
    return d ? d->AEDevice : -1;
}
QString getSelectScannerSerialNo(const StateSnapshot& state) {
    const auto d = selectScanner(state);
    return d ? d->DeviceSerialNo : QString();
}

// The listed types show their bare name; the others get the serial appended to tell devices of one
// name apart. A type 18 device named "Kestrel" with serial "HR0001" reads "Kestrel-HR0001".
QString getScannerName(const QVDevice& device) {
    switch (device.DeviceType) {
    case 16:
    case 17:
    case 19:
    case 32:
    case 50:
    case 51:
        return device.DeviceName;
    default:
        return device.DeviceName + QLatin1Char('-') + device.DeviceSerialNo;
    }
}

// Returns 1 for the same folder, 2 when the new one lies inside the old, 3 when the old one lies
// inside the new, and 0 otherwise. Old "/data" and new "/data/a" become "/data/" and "/data/a/",
// which gives 2. Equality has to be tested first because equal strings are also prefixes of each
// other.
qint64 getFolderRelationShip(const QString& oldPath, const QString& newPath) {
    const QString o = folderForm(oldPath), n = folderForm(newPath);
    if (o == n) return 1;
    if (n.startsWith(o)) return 2;
    if (o.startsWith(n)) return 3;
    return 0;
}

bool isExistInProfiles(const QVariant& keyValue, const QString& key, const StateSnapshot& state) {
    const auto common = commonOf(state);
    const auto profiles = qv::profiles::profilesFrom(entry(state, PREFERENCESINFO_KEY_PROFILES));
    if (!common || !profiles) return false;
    if (key == QLatin1String("ApplicationID")) {
        if (!qv::plist::variantIsInteger(keyValue)) return false;
        for (const auto& p : *profiles)
            if (p.ApplicationID == keyValue.toLongLong()) return p.UserID == common->UserID;
        return false;
    }
    if (key == QLatin1String("SaveFolder")) {
        if (keyValue.typeId() != QMetaType::QString) return false;
        for (const auto& p : *profiles) {
            const qint64 r = getFolderRelationShip(p.SaveFolder, keyValue.toString());
            // The profile's folder is the old path here, so 1 and 3 mean that it equals the given
            // folder or lies below it. For a given "/data", a profile saving to "/data/scans"
            // gives 3 and counts; for a given "/data/scans/x" it gives 2 and does not.
            if ((r == 1 || r == 3) && p.UserID == common->UserID) return true;
        }
        return false;
    }
    // A real profile field without a check of its own answers false silently. The log line is kept
    // for names that are no profile field at all.
    bool known = false;
    for (const auto& f : qv::profiles::QVProfile::fields())
        known = known || key == QLatin1String(f.name);
    if (!known) QVLOG_ERROR("Unsupport the key name.[%s]", qPrintable(key));
    return false;
}

// The first group of conditions refuses outright. The modal window and invalid scan flags are
// consulted just when a main window is given, and a known count of open profile windows must be
// below 2.
bool canOpenEnv(const OpenEnvConditions& c) {
    if (c.anyWindowHasSheet || c.scanning || c.wizardRunning || !c.isHomeApplication) return false;
    if (c.mainWindow) {
        const bool blocked = !c.mainWindow->enabled || c.applicationHasModalWindow || c.scanInvalid;
        if (c.mainWindow->contentWindowExists &&
            (c.mainWindow->contentWindowHasSheet || c.applicationHasModalWindow))
            return false;
        if (blocked) return false;
    }
    if (c.profileOpenWindows) return *c.profileOpenWindows < 2;
    return true;
}

// The recorded ID is both input and output. With "A" recorded and "B" from the cloud, the first
// call stores "B" and returns 1; a repeat with "B" returns 0, so one change is reported once. If
// either ID is absent, nothing is stored.
qint64 checkAccountChange(std::optional<QString>& recorded, const std::optional<QString>& cloudAccountID) {
    if (!cloudAccountID || !recorded) return 0;
    if (*cloudAccountID == *recorded) return 0;
    recorded = cloudAccountID;
    return 1;
}

// Reads the resident's own defaults domain instead of the state snapshot, so this answer does not
// depend on the slice. A value that is not a string gives an empty serial.
QString getMenuSelectDevice() {
    const qv::Defaults resident(QString::fromLatin1(qv::kSuitePrefix) + QStringLiteral(".QvhResident"));
    const QVariant serial = resident.value(QStringLiteral("SelectDevice"));
    return serial.typeId() == QMetaType::QString ? serial.toString() : QString();
}

bool checkRootFolderAccess(const StateSnapshot& state) {
    const auto common = commonOf(state);
    if (!common || common->Folder.RootFolder.isEmpty()) return false;
    const QFileInfo folder(common->Folder.RootFolder);
    return folder.isWritable() && folder.isReadable() && folder.exists();
}

// The outcome of the send is not passed back to the caller; a non-zero code ends in the log.
void sendToResidentForAccountChange() {
    qv::profiles::QVTaskController::shared().qvXPCClient().sendMessageToManager(
        QVariantMap{{QStringLiteral("ACTION"), QStringLiteral("ACTION_RESIDENT_ACCOUNTCHANGE")}},
        [](const QVXPCError& e) {
            if (e.code != 0) QVLOG_ERROR("the account change was not sent to the daemon (%d)", e.code);
        });
}

// Does nothing when there is no shared store. A standard exception from building or dispatching
// the action is logged and goes no further, so callers cannot tell from the call whether the
// update took place.
void updateCommon(const QVComSetting& common) {
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    try {
        store->dispatch(PreferencesMainActionCreator::updateCommonSetting(common));
    } catch (const std::exception& e) {
        QVLOG_ERROR("preference common update error:%s", e.what());
    }
}

} // namespace qv::preferences
