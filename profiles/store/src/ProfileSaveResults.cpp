// The common reducer's steps for the daemon's answers to saves, copies, cloud saves and imports, and
// for the scan window's scanner choice, a scan's profile, new profile lists and converted data.

#include "qv/profiles/store/ProfileCommonReducer.h"

#include "SliceChanges.h"
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/WindowStates.h"

#include "qv/profiles/Lookups.h"
#include "qv/profiles/ManagementCodes.h"

#include "QVMonitorConfigController.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace qv::profiles {

using qv::redux::StateDict;

namespace {

using slices::modifyCommon;
using slices::modifySlice;

const QString kCommon = QString::fromLatin1(kProfileCommonKey);
// Each key belongs to one state type in the modifySlice calls below: kEdit to EditProfileState,
// kScan to ScanViewState and kDetail to DetailProfileState. A mismatch would read a slice as the
// wrong type.
const QString kEdit = QStringLiteral("EditProfile");
const QString kScan = QStringLiteral("ScanView");
const QString kDetail = QStringLiteral("DetailWindow");

// The type is checked first because toLongLong turns unreadable text into 0, which the handlers
// below would take for the success code.
std::optional<qint64> integerOf(const QVariant& v) {
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    return v.toLongLong();
}

using DisplayPtr = QSharedPointer<QVDisplayObject>;

// A null pointer is refused like a wrong type, so a caller that gets a value may dereference it
// without another test.
std::optional<DisplayPtr> displayFrom(const QVariant& v) {
    if (v.userType() != qMetaTypeId<DisplayPtr>()) return std::nullopt;
    DisplayPtr d = v.value<DisplayPtr>();
    if (!d) return std::nullopt;
    return d;
}

// The object's own copy, or `fallback` when it gives none.
DisplayPtr copyOr(const DisplayPtr& object, const DisplayPtr& fallback) {
    DisplayPtr c = object ? object->copy() : DisplayPtr();
    return c ? c : fallback;
}

// A missing control gives nullopt and stays distinct from a control that holds an empty string.
std::optional<QString> strValueOf(const ControlPtr& control) {
    if (!control) return std::nullopt;
    return control->strValue;
}

qint64 valueOf(const ControlPtr& control) {
    return control ? control->value : 0;
}

// The main list (the selected scanner's profiles in its order) and the all list of saved common data.
std::pair<QList<QVProfile>, QList<QVProfile>> listsFrom(const QVariantMap& data) {
    // If either the profiles or the selected device cannot be read, both lists come back empty.
    const auto profiles = profilesFrom(data.value(QLatin1String(COMMON_KEY_PROFILES)));
    const auto device = deviceFrom(data.value(QLatin1String(COMMON_KEY_SELECTDEVICE)));
    if (!profiles || !device) return {};
    return {deviceProfileList(*device, *profiles), *profiles};
}

// The record of a payload: a list of exactly `size` entries whose first is an integer code and whose
// second the saved common data.
std::optional<QVariantList> recordOf(const QVariant& payload, qsizetype size) {
    if (payload.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList parts = payload.toList();
    // The size is tested first so that the indexing is in bounds. A record that passes has an
    // integer code, which is why the handlers dereference integerOf on its first entry without a
    // check.
    if (parts.size() != size || !integerOf(parts[0]) || parts[1].typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return parts;
}

// The current profile refresh of the scan window: its document type, display object and document
// strip after the scanner's current profile.
void refreshCurrentProfile(ScanViewState& s, const QVDevice& device, const QList<QVProfile>& list) {
    // When the scanner's current profile is not in the list, the window keeps what it shows.
    const auto current = findProfile(list, device.CurrentProfileID);
    if (!current) return;
    NSProfileMethods& engine = NSProfileMethods::shared();
    const bool arabic = engine.isArabicOC();
    // Document type 0 is automatic and has no page of its own, so the strip opens at 4 in an
    // Arabic setting and at 1 otherwise.
    s.nDocType = current->DocType != 0 ? current->DocType : (arabic ? 4 : 1);
    // If the engine makes no display object the previous one stays, so the field is not set to
    // null here.
    if (auto shown = engine.profileST2DisplayObject(device.DeviceType, *current, false, false))
        s.displayObject = shown;
    s.nHawthornType = arabic ? 2 : 1;
}

// With these codes updateCommonStateForApplyEdit warns but does not take over the returned data.
// The range includes both ends, so 4129 and 4134 belong to it and 4128 does not.
bool isApplyEditSyncOnly(qint64 code) {
    return code == 4099 || code == 4112 || code == 4115 || code == 4121 || (code >= 4129 && code <= 4134);
}

// With these codes the returned data is stored, 0 being plain success. The set shares no code with
// isApplyEditSyncOnly, and a code in neither goes to handlerError.
bool isApplyEditFolded(qint64 code) {
    for (qint64 c : {0, 16, 19, 25, 32, 39, 41, 48, 4137, 4144})
        if (code == c) return true;
    return false;
}

} // namespace

// Only queues the notification; it is sent when the effect runs. The environment is copied to a
// local first so that the lambda holds it directly and does not depend on this reducer.
void ProfileCommonReducer::postSyncWarning(qint64 code, QList<ProfileEffect>& effects) const {
    auto env = env_;
    effects << ProfileEffect{QStringLiteral("QVprofileSyncFailed"), [env, code] {
                                 env->postNotification(QStringLiteral("QVprofileSyncFailed"),
                                                       {{QStringLiteral("Error Code"), code}});
                             }};
}

void ProfileCommonReducer::closeSaveIndicator(QVProfileWndID window, QList<ProfileEffect>& effects) const {
    // The edit window's saves show the indicator of no window; the detail window's its own.
    const QVProfileWndID indicator = window == QVProfileWndID::Detail ? window : QVProfileWndID::none;
    auto env = env_;
    effects << ProfileEffect{QStringLiteral("closeIndicator"),
                             [env, indicator] { env->closeIndicator(indicator); }};
}

// The effect bears the notification's own name, and name and info are captured by value because
// the caller's arguments may be gone when it runs.
void ProfileCommonReducer::postNotice(const QString& name, const QVariantMap& info,
                                      QList<ProfileEffect>& effects) const {
    auto env = env_;
    effects << ProfileEffect{name, [env, name, info] { env->postNotification(name, info); }};
}

// Expects the code, the saved common data and the shown display object. The code selects one of
// three ways: an error, a warning with the state left alone, or the data stored and the edit
// window refreshed. A malformed payload returns the tree unchanged with no effect queued.
StateDict ProfileCommonReducer::updateCommonStateForApplyEdit(StateDict tree, const QVariant& payload,
                                                              QList<ProfileEffect>& effects) const {
    const auto parts = recordOf(payload, 3);
    if (!parts) return tree;
    const auto shown = displayFrom((*parts)[2]);
    if (!shown) return tree;
    const qint64 code = *integerOf((*parts)[0]);
    if (!isApplyEditFolded(code) && !isApplyEditSyncOnly(code))
        return handlerError(std::move(tree), code, false, effects);
    if (isApplyEditSyncOnly(code)) {
        postSyncWarning(code, effects);
        return tree;
    }
    const QVariantMap data = (*parts)[1].toMap();
    // The returned data replaces the whole common slice. The window's lists are derived from the
    // same data, so that slice and window agree.
    tree.insert(kCommon, data);
    const auto [main, all] = listsFrom(data);
    const bool networkFolder =
        valueOf((*shown)->Destination) == qint64(QVDestination::Destination_NetworkFolder);
    tree = modifySlice<EditProfileState>(std::move(tree), kEdit, [&](EditProfileState& e) {
        e.mainProfile = main;
        e.qvAllProfiles = all;
        e.qvDisplayObject = *shown;
        // The second field needs an object of its own: storing the same shared pointer twice would
        // make each edit show up in both. If no copy can be made, the earlier one is kept.
        e.qvDisplayObjectCopy = copyOr(*shown, e.qvDisplayObjectCopy);
        e.bProfileChanged = false;
        // False only when a network folder destination meets a nonzero code: code 16 gives false
        // for a network folder and true for another destination, and code 0 gives true for both.
        e.bChangeAndSaveProfile = code == 0 || !networkFolder;
        e.bProfileMoved = false;
    });
    // A network folder destination posts the notification even at code 0, so a receiver has to be
    // ready for an Error Code of 0.
    if (code != 0 || networkFolder) postSyncWarning(code, effects);
    return tree;
}

// The third entry is itself a pair, the copy first and its source second. The copy becomes the
// selected profile of the edit window; the source is needed just for its settings folder.
StateDict ProfileCommonReducer::updateCommonStateForCopyProfile(StateDict tree, const QVariant& payload,
                                                                QList<ProfileEffect>& effects) const {
    const auto parts = recordOf(payload, 3);
    if (!parts || (*parts)[2].typeId() != QMetaType::QVariantList || (*parts)[2].toList().size() != 2)
        return tree;
    const auto copy = displayFrom((*parts)[2].toList()[0]);
    const auto source = displayFrom((*parts)[2].toList()[1]);
    if (!copy || !source) return tree;
    const qint64 code = *integerOf((*parts)[0]);
    if (!isAcceptedCode(code)) return handlerError(std::move(tree), code, false, effects);
    const QVariantMap data = (*parts)[1].toMap();
    tree.insert(kCommon, data);
    const auto [main, all] = listsFrom(data);
    // Without an ID control on the copy there is nothing to select, so the edit window is left as
    // it is although the common slice has already been replaced.
    if (const auto id = strValueOf((*copy)->ProfileID)) {
        tree = modifySlice<EditProfileState>(std::move(tree), kEdit, [&](EditProfileState& e) {
            e.mainProfile = main;
            e.qvAllProfiles = all;
            e.bCreateByUser = true;
            e.bProfileChanged = false;
            e.bProfileMoved = false;
            e.selectProfileID = *id;
            e.qvDisplayObject = *copy;
            e.qvDisplayObjectCopy = copyOr(*copy, e.qvDisplayObjectCopy);
            // The document strip starts at the type that suits the copy, and not at the one last
            // shown for another profile.
            e.nAutoDocType = initialDocType(**copy);
        });
    }
    // A warning does not end the step: the copy exists by now, so its settings files are still
    // copied below.
    if (isAcceptedWithWarning(code)) postSyncWarning(code, effects);
    // The copy's own settings folder takes the source's settings files, on the GUI thread after the
    // reduction. The folder was reserved when the copy was made, so nothing is overwritten here.
    const auto from = strValueOf((*source)->AppSettingsFolder);
    const auto to = strValueOf((*copy)->AppSettingsFolder);
    // If either folder name is missing no copy is queued. The names are captured by value, so
    // later edits to the display objects cannot change which folders are used.
    if (from && to) {
        auto env = env_;
        effects << ProfileEffect{QStringLiteral("copyAppSettingsFolder"),
                                 [env, from = *from, to = *to] { env->copyAppSettingsFolder(from, to); }};
    }
    return tree;
}

// Expects the code, the common data, the display object and the window that saved, with an
// optional fifth entry that is not used here.
StateDict ProfileCommonReducer::updateCommonStateForSaveToQCloud(StateDict tree, const QVariant& payload,
                                                                 QList<ProfileEffect>& effects) const {
    // The fifth entry, when given, tells the mail pane its save ended; the window reads it.
    auto parts = recordOf(payload, 4);
    if (!parts) parts = recordOf(payload, 5);
    if (!parts) return tree;
    const auto shown = displayFrom((*parts)[2]);
    const QVariant windowValue = (*parts)[3];
    std::optional<QVProfileWndID> window;
    // The window may arrive as the enum or as a plain integer; if neither can be read, the whole
    // result is dropped.
    if (windowValue.userType() == qMetaTypeId<QVProfileWndID>())
        window = windowValue.value<QVProfileWndID>();
    else if (const auto n = integerOf(windowValue))
        window = fromRaw<QVProfileWndID>(*n);
    if (!shown || !window) return tree;
    const qint64 code = *integerOf((*parts)[0]);
    if (!isAcceptedCode(code)) return handlerError(std::move(tree), code, false, effects);
    const QVariantMap data = (*parts)[1].toMap();
    tree.insert(kCommon, data);
    const auto [main, all] = listsFrom(data);
    tree = modifySlice<EditProfileState>(std::move(tree), kEdit, [&](EditProfileState& e) {
        e.mainProfile = main;
        e.qvAllProfiles = all;
        e.qvDisplayObject = *shown;
        e.qvDisplayObjectCopy = copyOr(*shown, e.qvDisplayObjectCopy);
        e.bProfileChanged = false;
        // Cleared here whatever the code, unlike in updateCommonStateForApplyEdit, where it
        // depends on code and destination.
        e.bChangeAndSaveProfile = false;
        e.bProfileMoved = false;
    });
    // The edit slice above is refreshed whichever window saved. The detail window also takes the
    // shown object, with a second copy made for its own slice.
    if (*window == QVProfileWndID::Detail)
        tree = modifySlice<DetailProfileState>(std::move(tree), kDetail, [&](DetailProfileState& d) {
            d.displayObject = *shown;
            d.displayObjectCopy = copyOr(*shown, d.displayObjectCopy);
        });
    // For the detail window no notification is queued, even when the code carries a warning.
    if (isAcceptedWithWarning(code) && *window != QVProfileWndID::Detail) postSyncWarning(code, effects);
    return tree;
}

// The flag in the third entry tells which window started the import: true refreshes the scan
// window's list, false the two lists of the edit window.
StateDict ProfileCommonReducer::updateCommonStateForImpProfile(StateDict tree, const QVariant& payload,
                                                               QList<ProfileEffect>& effects) const {
    const auto parts = recordOf(payload, 3);
    if (!parts || (*parts)[2].typeId() != QMetaType::Bool) return tree;
    const qint64 code = *integerOf((*parts)[0]);
    // A refused code does not go to handlerError. The state stays as it is and the failure travels
    // in the notification below.
    if (isAcceptedCode(code)) {
        const QVariantMap data = (*parts)[1].toMap();
        tree.insert(kCommon, data);
        const auto [main, all] = listsFrom(data);
        if ((*parts)[2].toBool())
            tree = modifySlice<ScanViewState>(std::move(tree), kScan,
                                              [&](ScanViewState& s) { s.profiles = main; });
        else
            tree = modifySlice<EditProfileState>(std::move(tree), kEdit, [&](EditProfileState& e) {
                e.mainProfile = main;
                e.qvAllProfiles = all;
            });
    }
    // Queued for accepted and refused codes alike, so the receiver must read the code to tell them
    // apart.
    postNotice(QStringLiteral("QVImportProfileResult"), {{QStringLiteral("Error Code"), code}}, effects);
    return tree;
}

// Finds a nonzero code for a failed import. A WndActionError or an integer with a nonzero code
// gives that code; a zero code or another type ends at the general import failure.
qint64 ProfileCommonReducer::importRejectionCode(const QVariant& error) {
    if (error.userType() == qMetaTypeId<WndActionError>()) {
        const qint64 code = error.value<WndActionError>().code;
        if (code != 0) return code;
    } else if (const auto n = integerOf(error)) {
        if (*n != 0) return *n;
    }
    // Anything else is still a failure: the page must not take it for a success.
    return qint64(QVUIErrorCode::profileImpFailed);
}

// Uses the same notification as a finished import, so one listener hears of both outcomes. The
// tree is returned unchanged.
StateDict ProfileCommonReducer::errorForImpProfile(StateDict tree, const QVariant& error,
                                                   QList<ProfileEffect>& effects) const {
    postNotice(QStringLiteral("QVImportProfileResult"),
               {{QStringLiteral("Error Code"), importRejectionCode(error)}}, effects);
    return tree;
}

// Expects the code, the common data and a flag asking for the current profile to be refreshed. Any
// code but 0 is an error here, with no accepted warnings.
StateDict ProfileCommonReducer::updateCommonStateForSaveScan(StateDict tree, const QVariant& payload,
                                                             QList<ProfileEffect>& effects) const {
    const auto parts = recordOf(payload, 3);
    if (!parts || (*parts)[2].typeId() != QMetaType::Bool) return tree;
    const qint64 code = *integerOf((*parts)[0]);
    if (code != 0) return handlerError(std::move(tree), code, false, effects);
    const QVariantMap data = (*parts)[1].toMap();
    // With no common slice an empty map stands in, so the device is simply not found and its
    // serial number counts as empty below.
    const auto stored = deviceFrom(QVProfileCommon::getCommonState(tree)
                                       .value_or(QVariantMap{})
                                       .value(QLatin1String(COMMON_KEY_SELECTDEVICE)));
    auto sent = deviceFrom(data.value(QLatin1String(COMMON_KEY_SELECTDEVICE)));
    // A result for another scanner than the one now selected is stale.
    if ((stored ? stored->DeviceSerialNo : QString()) != (sent ? sent->DeviceSerialNo : QString()))
        return tree;
    // Needed after the comparison above, because two missing devices both give an empty serial
    // number and pass it as equal.
    if (!sent) return tree;
    // The result names the scanner's new current profile. The slice it carries was read when the
    // request was made, before the actions dispatched just ahead of it (a save's profile list) were
    // reduced: the choice is applied to the slice as it is now, so that those stay.
    const auto applied =
        ProfileCommonActionCreator::updateCommonStateForSaveScanDevice(tree, sent->CurrentProfileID);
    if (!applied.slice || !applied.device) return tree;
    tree.insert(kCommon, *applied.slice);
    const auto profiles = profilesFrom(applied.slice->value(QLatin1String(COMMON_KEY_PROFILES)));
    const auto devices = devicesFrom(applied.slice->value(QLatin1String(COMMON_KEY_DEVICES)));
    if (!profiles || !devices) return tree;
    // From here on the device is the one updated from the present slice and not the one the result
    // carried, so that the window matches what was just stored.
    sent = applied.device;
    // The shown profile is rebuilt only when the request asked for it and the chosen profile was
    // found; the lists and the selected device are refreshed in either case.
    const bool changed = (*parts)[2].toBool() && applied.found.value_or(false);
    const QList<QVProfile> list = deviceProfileList(*sent, *profiles);
    return modifySlice<ScanViewState>(std::move(tree), kScan, [&](ScanViewState& s) {
        if (changed) refreshCurrentProfile(s, *sent, list);
        s.devices = *devices;
        s.profiles = list;
        s.selectDeviceID = sent->DeviceSerialNo;
    });
}

// Expects the code and the profile that was scanned with, which on success replaces the stored
// profile of the same ID.
StateDict ProfileCommonReducer::updateCommonStateForDoScan(StateDict tree, const QVariant& payload,
                                                           QList<ProfileEffect>& effects) const {
    if (payload.typeId() != QMetaType::QVariantList || payload.toList().size() != 2) return tree;
    const QVariantList parts = payload.toList();
    const auto code = integerOf(parts[0]);
    if (!code || parts[1].userType() != qMetaTypeId<QVProfile>()) return tree;
    const QVProfile scanned = parts[1].value<QVProfile>();
    if (*code != 0) {
        // The scan notification is queued before handlerError adds its own handling, so a failed
        // scan goes through both.
        postNotice(QStringLiteral("QVprofileScanFailed"), {}, effects);
        return handlerError(std::move(tree), *code, false, effects);
    }
    return modifyCommon(std::move(tree), [&](QVariantMap& slice) {
        auto profiles = profilesFrom(slice.value(QLatin1String(COMMON_KEY_PROFILES)));
        if (!profiles) return;
        // The profile is replaced in place, which keeps the list's order. An ID that is not in the
        // list is not appended, so a profile deleted during the scan does not come back.
        if (const auto i = profileIndex(*profiles, scanned.ProfileID)) (*profiles)[*i] = scanned;
        slice.insert(QLatin1String(COMMON_KEY_PROFILES), QVariant::fromValue(*profiles));
    });
}

// Expects the profiles, the selected device, the devices and the window as an integer. The four
// are checked before the first change, so a bad entry cannot leave the slice half updated.
StateDict ProfileCommonReducer::updateCommonStateForNewProfile(StateDict tree, const QVariant& payload) {
    if (payload.typeId() != QMetaType::QVariantList || payload.toList().size() != 4) return tree;
    const QVariantList parts = payload.toList();
    const auto profiles = profilesFrom(parts[0]);
    const auto selected = deviceFrom(parts[1]);
    const auto devices = devicesFrom(parts[2]);
    const auto window = integerOf(parts[3]);
    if (!profiles || !selected || !devices || !window) return tree;
    tree = modifyCommon(std::move(tree), [&](QVariantMap& slice) {
        // Just these three keys are replaced; the other entries of the common slice stay, unlike
        // in the save steps, which swap the whole slice.
        slice.insert(QLatin1String(COMMON_KEY_PROFILES), QVariant::fromValue(*profiles));
        slice.insert(QLatin1String(COMMON_KEY_DEVICES), QVariant::fromValue(*devices));
        slice.insert(QLatin1String(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(*selected));
    });
    // The window's main list holds the selected scanner's profiles in its own order, while the
    // common slice keeps the full list.
    const QList<QVProfile> list = deviceProfileList(*selected, *profiles);
    // Only the scan and edit windows have lists to refresh; for another window the change stops at
    // the common slice.
    if (*window == qint64(QVProfileWndID::Scan))
        return modifySlice<ScanViewState>(std::move(tree), kScan, [&](ScanViewState& s) {
            s.devices = *devices;
            s.profiles = list;
        });
    if (*window == qint64(QVProfileWndID::EditProfile))
        return modifySlice<EditProfileState>(std::move(tree), kEdit, [&](EditProfileState& e) {
            e.mainProfile = list;
            e.qvAllProfiles = *profiles;
        });
    return tree;
}

StateDict ProfileCommonReducer::updateForConvert(StateDict tree, const QVariant& payload,
                                                 QList<ProfileEffect>& effects) const {
    if (payload.typeId() != QMetaType::QVariantList || payload.toList().size() != 3) return tree;
    const QVariantList parts = payload.toList();
    const auto devices = devicesFrom(parts[0]);
    const auto profiles = profilesFrom(parts[1]);
    const auto common = comSettingFrom(parts[2]);
    if (!devices || !profiles || !common) return tree;
    // The selection is kept across the conversion by serial number: it is read from the old tree
    // and looked up among the converted devices, so the slice gets the converted record of the
    // same scanner.
    const QString serial = QVProfileCommon::getSelectDeviceID(tree);
    const auto found = std::find_if(devices->begin(), devices->end(),
                                    [&](const QVDevice& d) { return d.DeviceSerialNo == serial; });
    // If the selected scanner is not among the converted devices, nothing is stored and no
    // notification is queued.
    if (found == devices->end()) return tree;
    tree = modifyCommon(std::move(tree), [&](QVariantMap& slice) {
        slice.insert(QLatin1String(COMMON_KEY_DEVICES), QVariant::fromValue(*devices));
        slice.insert(QLatin1String(COMMON_KEY_PROFILES), QVariant::fromValue(*profiles));
        slice.insert(QLatin1String(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(*found));
        // The four keys go in together, because the selected device and the profile lists must
        // come from the same conversion.
        slice.insert(QLatin1String(COMMON_KEY_COMMON), QVariant::fromValue(*common));
    });
    tree = modifySlice<EditProfileState>(std::move(tree), kEdit, [&](EditProfileState& e) {
        e.mainProfile = deviceProfileList(*found, *profiles);
        e.qvAllProfiles = *profiles;
    });
    postNotice(QStringLiteral("QVManagerConvert"), {}, effects);
    return tree;
}

// The result is dropped, so a failed copy shows only in the log and does not undo the copied
// profile.
void ProfileReducerEnvironment::copyAppSettingsFolder(const QString& from, const QString& to) {
    copyAppSettingsFiles(qv::config::QVMonitorConfigController::getAppSettingsFolderPrefix(), from, to);
}

// Copies the source folder's tree into the target and returns false if the names or the source are
// refused or if any single step fails. Files already copied stay in place after a failure.
bool copyAppSettingsFiles(const QString& root, const QString& from, const QString& to) {
    // Both names are the five-digit folders the settings are kept under; nothing else builds a path.
    const auto isFolderName = [](const QString& name) {
        // Length and digits are both needed: 00012 passes and 12 is too short, while ../12 has
        // five characters but fails at its first dot.
        return name.size() == 5 && std::all_of(name.begin(), name.end(), [](QChar c) { return c.isDigit(); });
    };
    if (root.isEmpty() || !isFolderName(from) || !isFolderName(to) || from == to) {
        QVLOG_ERROR("copy file to appSetting path failed");
        return false;
    }
    const QDir base(root);
    const QString source = base.filePath(from);
    const QString target = base.filePath(to);
    if (!QFileInfo(source).isDir()) {
        QVLOG_ERROR("folder is not exist");
        return false;
    }
    // Also succeeds when the folder already exists, which is the usual case for a reserved folder.
    if (!QDir().mkpath(target)) {
        QVLOG_ERROR("copy file to appSetting path failed");
        return false;
    }
    bool ok = true;
    // Hidden entries are asked for explicitly, as they would otherwise be left out without an
    // error. The target lies beside the source and not in it, so the walk does not meet its own
    // output.
    QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Links are skipped and do not count as failures, so nothing that lies outside the
        // settings folder is copied through them.
        if (info.isSymLink()) continue;
        // The path relative to the source is kept: a/b under the source becomes a/b under the
        // target.
        const QString out = QDir(target).filePath(QDir(source).relativeFilePath(path));
        if (info.isDir()) {
            // The call stands before ok on purpose: the other way round, one failure would
            // short-circuit the remaining steps and they would not be tried.
            ok = QDir().mkpath(out) && ok;
        } else if (!QFileInfo::exists(out)) {
            // Reached only for files the target lacks. Existing ones are kept and are no error, so
            // a second run just fills the gaps; QFile::copy would refuse to overwrite them and
            // return false.
            ok = QFile::copy(path, out) && ok;
        }
    }
    if (!ok) QVLOG_ERROR("copy file to appSetting path failed");
    return ok;
}

} // namespace qv::profiles
