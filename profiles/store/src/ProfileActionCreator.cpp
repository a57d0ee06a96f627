/*
 * Builds the promise actions by which the profile windows edit, copy, delete and import profiles,
 * switch scanners and scan. A save takes the state tree, works out a changed common slice with one
 * of the updateCommonState steps and sends that slice's profiles and scanners to the daemon; the
 * promise then resolves with the reply code and the slice. Saves queue in a gate shared by the
 * whole process, and a queued one starts from the slice just accepted. Scanner changes and scans
 * do not pass through that gate. State, requests, cloud helper and clock come from a context whose
 * gaps are filled with defaults.
 */
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/WindowStates.h"

#include "qv/profiles/store/ProfileCommonReducer.h"
#include "qv/profiles/store/ProfileCommonTypes.h"

#include "qv/profiles/Lookups.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/main/QVTaskController.h"

#include "QVLog/QVLog.h"
#include "QVMonitorConfigController.h"
#include "qv/Clock.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/store/ProfileStore.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <deque>
#include <mutex>
#include <thread>

namespace qv::profiles {

using qv::redux::ActionPtr;
using qv::redux::PromiseAction;
using Callback = PromiseAction::Callback;
using DisplayPtr = ProfileCommonActionCreator::DisplayPtr;

namespace {

const QString kCommon = QString::fromLatin1(kProfileCommonKey);

QLatin1String key(const char* k) {
    return QLatin1String(k);
}

// A callback of the promise middleware; a dispatch that fails behind it is only logged.
void report(const Callback& callback, const QVariant& value) {
    // Swallowing the exception matters to the code after the call: in the save replies the gate's
    // `done` follows, and a throw would leave the later saves queued for good.
    try {
        callback(value);
    } catch (...) {
        QVLOG_ERROR("a profile action's result was not dispatched");
    }
}

// A failed request rejects with the bare code as a qint64, the same form as the codes reported
// here for missing parameters, so a handler can read both alike.
QVariant errorValue(const QVXPCError& error) {
    return qint64(error.code);
}

bool isCloud(QVDestination d) {
    return d == QVDestination::Destination_Service || d == QVDestination::Destination_QVCloud;
}

// The profile-changing requests, one at a time. A job queued behind another starts from the common
// slice that one saved, since the store may not have folded it yet.
class SaveGate {
public:
    using Job = std::function<void(const std::optional<QVariantMap>& previous,
                                   std::function<void(std::optional<QVariantMap> saved)> done)>;
    static SaveGate& shared() {
        static SaveGate gate;
        return gate;
    }
    // Runs the job at once on the caller's thread when the gate is free. Otherwise the job waits
    // its turn and runs on whichever thread ends the one before it. A job must call `done` on each
    // of its paths, since nothing else frees the gate.
    void run(Job job) {
        {
            std::lock_guard lock(mutex_);
            if (busy_) {
                queue_.push_back(std::move(job));
                return;
            }
            busy_ = true;
        }
        // The lock is released before the job starts: a job that fails early calls `done` from
        // inside itself, which comes back through next() to take this same non-recursive mutex.
        start(std::move(job), std::nullopt);
    }
    bool idle() {
        std::lock_guard lock(mutex_);
        // Not busy also means that nothing is queued, as next() clears the flag only under the
        // lock and with the queue empty.
        return !busy_;
    }

private:
    void start(Job job, std::optional<QVariantMap> previous) {
        // A second call of `done` could start two jobs at a time or free the gate under a running
        // one, so only the first call counts. The flag is shared by all copies of the callback.
        auto once = std::make_shared<std::once_flag>();
        job(previous, [this, once](std::optional<QVariantMap> saved) {
            std::call_once(*once, [&] { next(std::move(saved)); });
        });
    }
    // Hands the accepted slice to the next job. With the queue empty the slice is dropped, and a
    // later run() starts from the store alone. After a failed save `saved` is empty, so the next
    // job falls back to the store's state as well.
    void next(std::optional<QVariantMap> saved) {
        Job job;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                busy_ = false;
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        start(std::move(job), std::move(saved));
    }
    std::mutex mutex_;
    bool busy_ = false;
    std::deque<Job> queue_;
};

// The state a save starts from: the store's, with the slice of the save before it when there is one.
StateTree startState(const ProfileActionContext& c, const std::optional<QVariantMap>& previous) {
    StateTree state = c.state();
    // Only the common slice is replaced; the other slices, such as the scan window's, are the
    // store's current ones. Without a state there is nothing to lay the slice over, and the result
    // stays empty.
    if (state && previous) state->insert(kCommon, *previous);
    return state;
}

// An absent or mistyped slice comes back as an empty map, to which scannersOf and listsOf both
// answer with nothing.
QVariantMap commonSlice(const StateDict& tree) {
    const QVariant v = tree.value(kCommon);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

struct Lists {
    QList<QVProfile> profiles;
    QList<QVDevice> devices;
};

// "Profiles" and "Devices" of a slice that is not empty.
std::optional<Lists> listsOf(const QVariantMap& slice) {
    if (slice.isEmpty()) return std::nullopt;
    const auto profiles = profilesFrom(slice.value(key(COMMON_KEY_PROFILES)));
    const auto devices = devicesFrom(slice.value(key(COMMON_KEY_DEVICES)));
    // One unreadable list fails the pair, so a save never sends profiles without scanners or the
    // reverse.
    if (!profiles || !devices) return std::nullopt;
    return Lists{*profiles, *devices};
}

// The entries keep the order of `list`, which thereby becomes the scanner's own order. LCDDisplay
// is 1 for each of them, whatever an earlier entry held.
QList<QVProfileSimple> entriesFor(const QList<QVProfile>& list) {
    QList<QVProfileSimple> out;
    for (const QVProfile& p : list) {
        QVProfileSimple e;
        e.ID = p.ProfileID;
        e.LCDDisplay = 1;
        out << e;
    }
    return out;
}

// Matches by serial number; a scanner that the list does not hold is not added.
QList<QVDevice> replaceDevice(QList<QVDevice> devices, const QVDevice& device) {
    for (QVDevice& d : devices)
        if (d.DeviceSerialNo == device.DeviceSerialNo) d = device;
    return devices;
}

// The tree is captured by value, so the check can outlive the call that made it and keeps
// answering from the same state.
CreatedByUser ownerCheck(const StateDict& tree) {
    return [tree](const QString& user, qint64 destination) {
        return QVProfileCommon::isProfileCreateByUser(tree, user, destination, std::nullopt, std::nullopt);
    };
}

// An id that the list does not hold leaves it as it was, without any sign to the caller.
void replaceFirst(QList<QVProfile>& list, const QString& id, const QVProfile& p) {
    if (const auto i = profileIndex(list, id)) list[*i] = p;
}

// The slice's selected scanner and scanners, when it has both.
std::optional<std::pair<QVDevice, QList<QVDevice>>> scannersOf(const QVariantMap& slice) {
    if (slice.isEmpty()) return std::nullopt;
    const auto device = deviceFrom(slice.value(key(COMMON_KEY_SELECTDEVICE)));
    const auto devices = devicesFrom(slice.value(key(COMMON_KEY_DEVICES)));
    if (!device || !devices) return std::nullopt;
    return std::pair{*device, *devices};
}

// The save through the daemon of a changed slice; the promise settles with the reply.
void saveToManager(const ProfileActionContext& c, const QVariantMap& slice, const QVariant& payload,
                   qint64 isForNPUse, const Callback& resolve, const Callback& fail,
                   const std::function<void(std::optional<QVariantMap>)>& done) {
    const auto lists = listsOf(slice);
    if (!lists) {
        QVLOG_ERROR("param error!");
        // The promise must still end: the window waits for it.
        report(fail, qint64(QVManagerErrorCode::configSaveErr));
        return done(std::nullopt);
    }
    std::optional<QString> profileID;
    // Only a payload that is itself a display object names a profile. Of the saves that come
    // through here that is the edit; the payloads of copy and delete are lists and that of the
    // scanner import is a bool, so their requests go out without a profile ID.
    if (payload.userType() == qMetaTypeId<DisplayPtr>())
        if (const DisplayPtr d = payload.value<DisplayPtr>(); d && d->ProfileID)
            profileID = d->ProfileID->strValue;
    c.requests->saveAll(
        lists->profiles, lists->devices, profileID, isForNPUse,
        [resolve, slice, payload, done](qint64 code) {
            // The result is reported before `done`, so it reaches its callback before the next
            // save starts. Any code resolves the promise, but the slice is passed on to the next
            // save only when isAcceptedCode takes the code.
            report(resolve,
                   payload.isValid() ? QVariantList{code, slice, payload} : QVariantList{code, slice});
            done(ProfileCommonReducer::isAcceptedCode(code) ? std::optional(slice) : std::nullopt);
        },
        [fail, done](const QVariant& error) {
            report(fail, error);
            done(std::nullopt);
        });
}

ActionPtr promiseAction(const char* type, PromiseAction::PromiseFunction body) {
    return qv::redux::makeAction<PromiseAction>(QString::fromLatin1(type), kCommon, QVariant(), QVariant(),
                                                false, std::move(body));
}

} // namespace

// ---- the defaults

QVUpdateProfileType ProfileCloudUtility::checkProfileDestination(const QVDisplayObject& newData,
                                                                 const QVProfile& oldData) const {
    using K = QVUpdateProfileType;
    // Each side is reduced to cloud, network folder or everything else, and the two letters name
    // the change. A profile stored for a network folder and now shown with a cloud destination
    // goes from 'N' to 'C', which is NPtoCP; an edit that stays with a local destination is
    // LPtoLP.
    const auto kind = [](QVDestination d) {
        return isCloud(d) ? 'C' : d == QVDestination::Destination_NetworkFolder ? 'N' : 'L';
    };
    const char from = kind(NSProfileMethods::distinguishProfileType(oldData));
    const char to = kind(NSProfileMethods::distinguishProfileType(newData));
    if (from == 'C') return to == 'C' ? K::CPtoCP : to == 'N' ? K::CPtoNP : K::CPtoLP;
    if (from == 'N') return to == 'C' ? K::NPtoCP : to == 'N' ? K::NPtoNP : K::NPtoLP;
    return to == 'C' ? K::LPtoCP : to == 'N' ? K::LPtoNP : K::LPtoLP;
}

// The reply code goes to `done` unjudged, so the callers have to test it. `failed` gets the error
// of the request itself, reduced to its code.
void ProfileRequests::saveAll(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                              const std::optional<QString>& profileID, qint64 isForNPUse, Code done,
                              Failed failed) {
    QVTaskController::shared().XPCProfileSaveAll(profiles, devices, profileID, isForNPUse, qint64(0), done,
                                                 [failed](const QVXPCError& e) { failed(errorValue(e)); });
}

void ProfileRequests::profileAndAppSave(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                                        const QList<QVCustomApplication>& appList, qint64 cusIndex, Code done,
                                        Failed failed) {
    QVTaskController::shared().XPCProfileAndAppSave(profiles, devices, appList, cusIndex, done,
                                                    [failed](const QVXPCError& e) { failed(errorValue(e)); });
}

void ProfileRequests::deviceProfileChange(const QString& serialNo, const QString& profileID,
                                          const std::optional<QVProfile>& profile, Code done, Failed failed) {
    QVTaskController::shared().XPCDeviceProfileChange(
        serialNo, profileID, profile, done, [failed](const QVXPCError& e) { failed(errorValue(e)); });
}

void ProfileRequests::profileScan(const QVProfile& profile, qint64 needSync, Code done, Failed failed) {
    QVTaskController::shared().XPCProfileScan(profile, needSync, done,
                                              [failed](const QVXPCError& e) { failed(errorValue(e)); });
}

void ProfileRequests::profileDeviceChange(const QString& serialNo,
                                          std::function<void(const QVariantMap&)> done, Failed failed) {
    QVTaskController::shared().XPCProfileDeviceChange(
        serialNo,
        [done](const ProfileDeviceChangeResult& r) {
            // The reply is turned into a map because it becomes the action's result.
            // mergeAfterDeviceChange also reads the code, the serial number and the scanners from
            // it by key, so a renamed key would end the merge there.
            done(QVariantMap{{QStringLiteral("ErrorCode"), r.errorCode},
                             {QStringLiteral("DeviceSerialNo"), r.serialNo},
                             {QStringLiteral("Profiles"), QVariant::fromValue(r.profiles)},
                             {QStringLiteral("Devices"), QVariant::fromValue(r.devices)},
                             {QStringLiteral("NoProfileNotice"), r.createDefaultProfile}});
        },
        [failed](const QVXPCError& e) { failed(errorValue(e)); });
}

ProfileActionContext& ProfileActionContext::shared() {
    static ProfileActionContext context;
    return context;
}

// Fills a copy, so the shared context keeps its gaps and members that were set stay as they are.
// Each action captures such a copy when it is built; a later change to the shared context does not
// reach an action that already exists.
ProfileActionContext ProfileActionContext::completed() const {
    ProfileActionContext c = *this;
    // The default reads the state at each call, not here, so a save that waited in the gate sees
    // the store as it is when its turn comes.
    if (!c.state) c.state = [] { return QVProfileCommon::currentState(); };
    if (!c.requests) c.requests = std::make_shared<ProfileRequests>();
    if (!c.cloud) c.cloud = std::make_shared<ProfileCloudUtility>();
    if (!c.reserveSettingsFolder)
        c.reserveSettingsFolder = [](const QList<QVProfile>& profiles, const QString& userID) {
            QVariantList dicts;
            for (const QVProfile& p : profiles)
                dicts << p.toDict();
            // Reserved by creating it, so that two quick copies never share a folder.
            const QString path =
                qv::config::QVMonitorConfigController::getUnusedAppSettingsFolder(dicts, userID, true);
            // Only the last component is returned: a folder "/x/ab" gives "ab". An empty path,
            // when no folder was reserved, gives an empty name.
            return path.isEmpty() ? QString() : QFileInfo(path).fileName();
        };
    // An ID is 32 upper-case hexadecimal digits, without braces or hyphens.
    if (!c.newProfileID) c.newProfileID = [] { return QUuid::createUuid().toString(QUuid::Id128).toUpper(); };
    // Until a context supplies this, the cloud counts as unused and no merge follows a scanner
    // change.
    if (!c.useQcloud) c.useQcloud = [] { return false; };
    if (!c.dispatch)
        c.dispatch = [](const ActionPtr& action) {
            // Without a store the action is dropped.
            if (const auto store = ProfileStore::shared()) store->dispatch(action);
        };
    if (!c.clock) c.clock = qv::Clock::shared();
    return c;
}

// The answer holds for the moment of the call only; another thread may start a save right after
// it.
bool ProfileCommonActionCreator::saveGateIdle() {
    return SaveGate::shared().idle();
}

// ---- tree updates

QVariantMap ProfileCommonActionCreator::updateCommonStateForSaveEdit(const StateDict& tree, QVariantMap slice,
                                                                     QVDisplayObject& obj,
                                                                     const QList<QVProfile>& mainProfiles,
                                                                     const QList<QVProfile>& allProfiles,
                                                                     const ProfileCloudUtility& cloud) {
    // `obj` is written to below, so the caller passes a copy of the window's object. The slice
    // comes back unchanged when it lacks the selected scanner or the scanners, when the object has
    // no ID, or when `mainProfiles` has no such profile; applyEditProfileAction sends it all the
    // same.
    const auto scanners = scannersOf(slice);
    const auto id = obj.ProfileID ? obj.ProfileID->strValue : std::nullopt;
    if (!scanners || !id) return slice;
    const auto source = findProfile(mainProfiles, *id);
    if (!source) return slice;
    QVDevice device = scanners->first;
    const auto common = comSettingFrom(slice.value(key(COMMON_KEY_COMMON)));
    // A Merlin sharing its profiles keeps continuous scanning on in the mode the other scanners use.
    if (common && common->ProfileSync == 1 && device.DeviceType == 52 && source->ContinueScan == 2 &&
        obj.ContinueScan && obj.ContinueScan->value == 0)
        obj.ContinueScan->value = 2;
    const QVUpdateProfileType kind = cloud.checkProfileDestination(obj, *source);
    // Starts from the stored profile, so whatever the display object does not write keeps its
    // stored value.
    QVProfile changed = *source;
    NSProfileMethods::shared().DisplayObject2ProfileST(obj, changed);
    QString lookup = *id;
    using K = QVUpdateProfileType;
    // The owner follows the destination. Going to the cloud, the helper fills in the profile, and
    // one that was not there before gets Synchronized 0. Leaving the cloud, the profile takes the
    // name, ID and colour of the user in the common settings. A change between local and network
    // folder touches none of this.
    switch (kind) {
    case K::CPtoCP:
    case K::LPtoCP:
    case K::NPtoCP:
        cloud.setCloudProfileInfoToSave(changed, device);
        if (kind != K::CPtoCP) changed.Synchronized = 0;
        break;
    case K::CPtoLP:
    case K::CPtoNP:
        if (const auto settings = QVProfileCommon::getCommonData(tree)) {
            changed.UserName = settings->UserName;
            changed.UserID = settings->UserID;
            changed.UserColor = settings->UserColor;
        }
        break;
    case K::SP:
        cloud.setCloudProfileInfoToSave(changed, device);
        // From here on the lists are searched by the ID as the helper left it, not by the display
        // object's.
        lookup = changed.ProfileID;
        break;
    default:
        break;
    }
    // `main` decides the scanner's entries and `all` becomes the slice's profile list. Both come
    // from the caller and not from the slice, so they have to be complete: a profile missing from
    // `all` is gone from the slice after this.
    QList<QVProfile> main = mainProfiles, all = allProfiles;
    replaceFirst(main, lookup, changed);
    replaceFirst(all, lookup, changed);
    device.Profiles = entriesFor(main);
    slice.insert(key(COMMON_KEY_PROFILES), QVariant::fromValue(all));
    slice.insert(key(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(device));
    // Comes last because it is handed the slice, and so sees the profiles and the selected scanner
    // just put in.
    slice.insert(key(COMMON_KEY_DEVICES), QVariant::fromValue(QVProfileCommon::profileCopyDeleteSaveForSync(
                                              slice, device, main, all, scanners->second, device.Profiles)));
    return slice;
}

QVariantMap ProfileCommonActionCreator::updateCommonStateForServiceChange(
    QVariantMap slice, QVDisplayObject& obj, const QList<QVProfile>& mainProfiles,
    const QList<QVProfile>& allProfiles, const ProfileCloudUtility& cloud) {
    const auto scanners = scannersOf(slice);
    const auto id = obj.ProfileID ? obj.ProfileID->strValue : std::nullopt;
    if (!scanners || !id) return slice;
    const auto source = findProfile(mainProfiles, *id);
    if (!source) return slice;
    QVDevice device = scanners->first;
    QVProfile changed = *source;
    NSProfileMethods::shared().DisplayObject2ProfileST(obj, changed);
    // The stored destination is not compared here: the cloud helper is applied every time,
    // whatever the profile was before.
    cloud.setCloudProfileInfoToSave(changed, device);
    QList<QVProfile> main = mainProfiles, all = allProfiles;
    replaceFirst(main, *id, changed);
    replaceFirst(all, *id, changed);
    device.Profiles = entriesFor(main);
    slice.insert(key(COMMON_KEY_PROFILES), QVariant::fromValue(all));
    slice.insert(key(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(device));
    // Just the selected scanner's record is swapped. Unlike the edit and the copy, this step does
    // not go through profileCopyDeleteSaveForSync, so the other scanners keep their entries.
    slice.insert(key(COMMON_KEY_DEVICES), QVariant::fromValue(replaceDevice(scanners->second, device)));
    return slice;
}

QVariantMap ProfileCommonActionCreator::updateCommonStateForCopyProfile(
    const StateDict& tree, QVariantMap slice, QVDisplayObject& obj, const QList<QVProfile>& mainProfiles,
    const QList<QVProfile>& allProfiles, const QString& profileName, const QString& newCPID,
    qint64 profileRevision, const ProfileActionContext& context, std::optional<QVProfile>* newProfile) {
    // Changes nothing in a context that is complete already, and fills the gaps when a caller
    // passes one straight in.
    const ProfileActionContext c = context.completed();
    const auto scanners = scannersOf(slice);
    const auto id = obj.ProfileID ? obj.ProfileID->strValue : std::nullopt;
    if (!scanners || !id) return slice;
    const auto source = findProfile(mainProfiles, *id);
    if (!source) return slice;
    QVDevice device = scanners->first;
    QVProfile added = *source;
    const auto stored = profilesFrom(slice.value(key(COMMON_KEY_PROFILES)));
    const auto common = comSettingFrom(slice.value(key(COMMON_KEY_COMMON)));
    // The copy gets a settings folder of its own instead of sharing the source's. All stored
    // profiles are handed over, not only this scanner's, since a folder name may be in use by a
    // profile of another one.
    if (stored && common && obj.AppSettingsFolder)
        obj.AppSettingsFolder->strValue = c.reserveSettingsFolder(*stored, common->UserID);
    if (obj.SettingName) obj.SettingName->strValue = profileName;
    // Stored network credentials stay with the profile they were given for.
    if (NSProfileMethods::distinguishProfileType(obj) == QVDestination::Destination_NetworkFolder &&
        obj.SNetworkFolderInfo) {
        obj.SNetworkFolderInfo->User.clear();
        obj.SNetworkFolderInfo->Password.clear();
        obj.SNetworkFolderInfo->Domain.clear();
    }
    const QVUpdateProfileType kind = c.cloud->checkProfileDestination(obj, *source);
    // A copy for the service takes the ID and revision that the caller brings; any other,
    // including one for the second cloud destination, gets a fresh ID. Either way the ID is in
    // `obj` before the conversion, so `added` is not stored under the source's ID.
    if (NSProfileMethods::distinguishProfileType(obj) == QVDestination::Destination_Service) {
        if (obj.ProfileID) obj.ProfileID->strValue = newCPID;
        if (obj.QCloudCommon) obj.QCloudCommon->ProfileRevision = profileRevision;
    } else if (obj.ProfileID) {
        obj.ProfileID->strValue = c.newProfileID();
    }
    NSProfileMethods::shared().DisplayObject2ProfileST(obj, added);
    using K = QVUpdateProfileType;
    // A copy that leaves the cloud belongs to the user of the common settings. One that enters it
    // needs the cloud helper's consent: a refusal returns the slice as it came, with `newProfile`
    // left unset. A copy from cloud to cloud passes both branches and keeps what the source and
    // the conversion gave it.
    if (kind == K::CPtoLP || kind == K::CPtoNP) {
        if (const auto settings = QVProfileCommon::getCommonData(tree)) {
            added.UserName = settings->UserName;
            added.UserID = settings->UserID;
            added.UserColor = settings->UserColor;
        }
    } else if ((kind == K::LPtoCP || kind == K::NPtoCP) &&
               !c.cloud->setCloudProfileInfoToSave(added, device)) {
        return slice;
    }
    QList<QVProfile> main = mainProfiles;
    main << added;
    // For these scanners the new profile is sorted into place instead of staying last. The entries
    // built below follow that order, while `all` keeps the copy at its end.
    if (device.DeviceMode == 2 || device.DeviceMode == 3 || device.DeviceType == 51)
        main = sortProfile(main, ownerCheck(tree));
    QList<QVProfile> all = allProfiles;
    all << added;
    if (newProfile) *newProfile = added;
    device.Profiles = entriesFor(main);
    slice.insert(key(COMMON_KEY_PROFILES), QVariant::fromValue(all));
    slice.insert(key(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(device));
    slice.insert(key(COMMON_KEY_DEVICES), QVariant::fromValue(QVProfileCommon::profileCopyDeleteSaveForSync(
                                              slice, device, main, all, scanners->second, device.Profiles)));
    return slice;
}

QVariantMap
ProfileCommonActionCreator::updateCommonStateForDeleteProfile(const StateDict& tree, QVariantMap slice,
                                                              const QString& selectProfileID,
                                                              const QList<QVProfile>& mainProfiles) {
    const auto scanners = scannersOf(slice);
    if (!scanners) return slice;
    auto all = profilesFrom(slice.value(key(COMMON_KEY_PROFILES)));
    if (!all) return slice;
    const auto allIndex = profileIndex(*all, selectProfileID);
    if (!allIndex) return slice;
    QVDevice device = scanners->first;
    // Called while the lists still hold the profile. Its result is the base in which the selected
    // scanner's record, and the entries of the scanners sharing with it, are changed afterwards.
    const QList<QVDevice> synced = QVProfileCommon::profileCopyDeleteSaveForSync(
        slice, device, mainProfiles, *all, scanners->second, entriesFor(mainProfiles));
    // The profile has to be in the slice's profiles and in the window's list; when either lacks
    // it, the slice is returned unchanged.
    const auto mainIndex = profileIndex(mainProfiles, selectProfileID);
    if (!mainIndex) return slice;
    QList<QVProfile> main = mainProfiles;
    main.removeAt(*mainIndex);
    // The profile that moves into the gap becomes current, or the one before it when the last is
    // deleted. With A, B, C, deleting B leaves A, C and index 1 gives C; deleting C gives index 1
    // too, which is B. Deleting the only profile gives -1, and CurrentProfileID stays as it was,
    // as it also does when another profile was current.
    const qsizetype neighbour = *mainIndex == mainProfiles.size() - 1 ? *mainIndex - 1 : *mainIndex;
    if (neighbour >= 0 && neighbour < main.size() && device.CurrentProfileID == selectProfileID)
        device.CurrentProfileID = main[neighbour].ProfileID;
    device.Profiles = entriesFor(main);
    QList<QVDevice> devices = replaceDevice(synced, device);
    const auto common = comSettingFrom(slice.value(key(COMMON_KEY_COMMON)));
    // With ProfileSync at 1, a delete on a scanner of type 51 or 52 reaches every other scanner of
    // these two types; one without the entry is passed over. The selected scanner is skipped
    // because its entries were rebuilt above.
    if (common && common->ProfileSync == 1 && (device.DeviceType == 51 || device.DeviceType == 52))
        for (QVDevice& d : devices) {
            if ((d.DeviceType != 51 && d.DeviceType != 52) || d.DeviceSerialNo == device.DeviceSerialNo)
                continue;
            const auto e = std::find_if(d.Profiles.begin(), d.Profiles.end(),
                                        [&](const QVProfileSimple& s) { return s.ID == selectProfileID; });
            if (e != d.Profiles.end()) d.Profiles.erase(e);
        }
    // The record itself leaves the profile list only when no use of it is reported; otherwise just
    // the entries go. The index found earlier still fits, since `all` has not been altered in
    // between.
    if (!QVProfileCommon::checkProfileUsed(tree, selectProfileID, device.DeviceSerialNo)) {
        all->removeAt(*allIndex);
        slice.insert(key(COMMON_KEY_PROFILES), QVariant::fromValue(*all));
    }
    slice.insert(key(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(device));
    slice.insert(key(COMMON_KEY_DEVICES), QVariant::fromValue(devices));
    return slice;
}

QVariantMap ProfileCommonActionCreator::updateCommonStateForImpProfile(
    QVariantMap slice, const QList<QVProfile>& allProfiles, const QVDevice& selectDevice,
    const QList<QVDevice>& devices, const std::optional<QVComSetting>& comSetting) {
    slice.insert(key(COMMON_KEY_PROFILES), QVariant::fromValue(allProfiles));
    slice.insert(key(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(selectDevice));
    slice.insert(key(COMMON_KEY_DEVICES), QVariant::fromValue(devices));
    // Without settings the slice keeps its own, as in the import from a scanner. The import from a
    // file brings settings, whose application list is then saved together with the profiles.
    if (comSetting) slice.insert(key(COMMON_KEY_COMMON), QVariant::fromValue(*comSetting));
    return slice;
}

ProfileCommonActionCreator::SaveScanDevice
ProfileCommonActionCreator::updateCommonStateForSaveScanDevice(const StateDict& tree,
                                                               const std::optional<QString>& profileID) {
    // The fields fail separately: no slice when the tree has no common map, no scanner when the
    // slice lacks one, and `found` not set when the scanner's entries do not hold the ID.
    // saveScanDeviceAction goes on only with all three.
    SaveScanDevice out;
    const QVariant v = tree.value(kCommon);
    if (v.typeId() != QMetaType::QVariantMap) return out;
    QVariantMap slice = v.toMap();
    const auto scanners = scannersOf(slice);
    if (scanners) {
        QVDevice device = scanners->first;
        if (profileID && std::any_of(device.Profiles.begin(), device.Profiles.end(),
                                     [&](const QVProfileSimple& e) { return e.ID == *profileID; })) {
            out.found = true;
            device.CurrentProfileID = *profileID;
        }
        slice.insert(key(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(device));
        slice.insert(key(COMMON_KEY_DEVICES), QVariant::fromValue(replaceDevice(scanners->second, device)));
        out.device = device;
    }
    out.slice = slice;
    return out;
}

// The first value is the common slice, empty only when the tree has none. The second is the
// profile to scan with, empty unless the scan window's display object has an ID that the stored
// profiles hold.
std::pair<std::optional<QVariantMap>, std::optional<QVProfile>>
ProfileCommonActionCreator::updateCommonStateForSaveScanProfile(const StateDict& tree) {
    const QVariant scan = tree.value(QStringLiteral("ScanView"));
    const QVariant common = tree.value(kCommon);
    if (scan.userType() != qMetaTypeId<ScanViewState>() || common.typeId() != QMetaType::QVariantMap)
        return {common.typeId() == QMetaType::QVariantMap ? std::optional(common.toMap()) : std::nullopt,
                std::nullopt};
    QVariantMap slice = common.toMap();
    const ScanViewState s = scan.value<ScanViewState>();
    auto profiles = profilesFrom(slice.value(key(COMMON_KEY_PROFILES)));
    const auto id =
        s.displayObject && s.displayObject->ProfileID ? s.displayObject->ProfileID->strValue : std::nullopt;
    if (!profiles || !id) return {slice, std::nullopt};
    const auto i = profileIndex(*profiles, *id);
    if (!i) return {slice, std::nullopt};
    QVProfile saved = (*profiles)[*i];
    // What the scan window shows is laid over the stored profile, so the scan follows the window
    // and not the last save. The result is written to the returned slice alone.
    NSProfileMethods::shared().DisplayObject2ProfileST(*s.displayObject, saved);
    (*profiles)[*i] = saved;
    slice.insert(key(COMMON_KEY_PROFILES), QVariant::fromValue(*profiles));
    return {slice, saved};
}

// ---- the save actions

namespace {

// One save: the state to start from, the tree update and what the request sends. `update` answers
// the changed slice and the payload to resolve with, or nothing for a "param error!".
using Update = std::function<std::optional<std::pair<QVariantMap, QVariant>>(const StateDict& tree)>;
using Send = std::function<void(const ProfileActionContext& c, const QVariantMap& slice,
                                const QVariant& payload, const Callback& resolve, const Callback& fail,
                                const std::function<void(std::optional<QVariantMap>)>& done)>;

// The frame of a gated save. The context is captured when the action is built, but the state is
// read once the gate lets the job run, so `update` works on the slice that the save before it
// left. Progress comes before the update and the request after it. Each early exit rejects the
// promise and calls `done`, so that neither the window nor the queue is left waiting.
ActionPtr saveAction(const char* type, std::optional<QVariant> progressValue, Update update, Send send,
                     std::function<void()> onParamError = {}) {
    const ProfileActionContext c = ProfileActionContext::shared().completed();
    return promiseAction(type, [c, progressValue, update, send, onParamError](
                                   const Callback& progress, const Callback& resolve, const Callback& fail) {
        // Everything is captured by value, because a queued job runs after the promise body has
        // returned.
        SaveGate::shared().run([=](const std::optional<QVariantMap>& previous, auto done) {
            const StateTree state = startState(c, previous);
            if (!state) {
                if (onParamError) onParamError();
                QVLOG_ERROR("param error!");
                report(fail, qint64(QVManagerErrorCode::configSaveErr));
                return done(std::nullopt);
            }
            // Reported only when the job's turn has come; an action still waiting in the gate
            // gives no sign of progress.
            if (progressValue) report(progress, *progressValue);
            const auto changed = update(*state);
            if (!changed) {
                if (onParamError) onParamError();
                QVLOG_ERROR("param error!");
                report(fail, qint64(QVManagerErrorCode::configSaveErr));
                return done(std::nullopt);
            }
            send(c, changed->first, changed->second, resolve, fail, done);
        });
    });
}

Send plainSave(qint64 isForNPUse) {
    return [isForNPUse](const ProfileActionContext& c, const QVariantMap& slice, const QVariant& payload,
                        const Callback& resolve, const Callback& fail, const auto& done) {
        saveToManager(c, slice, payload, isForNPUse, resolve, fail, done);
    };
}

// The update steps write into the display object, so they work on a copy and the window's own
// object stays as it is. A null object and a copy that fails both give nothing, which saveAction
// turns into a rejection.
std::optional<DisplayPtr> copyOf(const DisplayPtr& d) {
    if (!d) return std::nullopt;
    DisplayPtr c = d->copy();
    if (!c) return std::nullopt;
    return c;
}

// The mail service's address check ends with the save of a profile whose service is the mail one.
bool isMailService(const DisplayPtr& d) {
    // A null object on the way counts as no match. The destination value does not decide alone:
    // the external service's name has to be this very text, case included.
    return d && d->Destination && d->Destination->value == 2 && d->QCloudConfig &&
           d->QCloudConfig->ExternalService &&
           d->QCloudConfig->ExternalService->strValue == QStringLiteral("Quvindra Mail");
}

} // namespace

// Resolves with the code, the changed slice and the edited copy. That copy includes what the
// update wrote back, such as a continuous-scan mode set from 0 to 2, so it can differ from the
// object the window passed in.
ActionPtr ProfileCommonActionCreator::applyEditProfileAction(const DisplayPtr& qvDisplayObject,
                                                             const QList<QVProfile>& mainProfiles,
                                                             const QList<QVProfile>& allProfiles,
                                                             qint64 isForNPUse) {
    const ProfileActionContext c = ProfileActionContext::shared().completed();
    return saveAction(
        ProfileActionType::ApplyEdit, QVariant(qint64(1)),
        [=](const StateDict& tree) -> std::optional<std::pair<QVariantMap, QVariant>> {
            const auto copy = copyOf(qvDisplayObject);
            if (!copy) return std::nullopt;
            const QVariantMap slice = updateCommonStateForSaveEdit(tree, commonSlice(tree), **copy,
                                                                   mainProfiles, allProfiles, *c.cloud);
            return std::pair{slice, QVariant::fromValue(*copy)};
        },
        plainSave(isForNPUse));
}

ActionPtr ProfileCommonActionCreator::saveProfileForServiceChange(const DisplayPtr& qvDisplayObject,
                                                                  const QList<QVProfile>& mainProfiles,
                                                                  const QList<QVProfile>& allProfiles,
                                                                  QVProfileWndID profileWndID) {
    const ProfileActionContext c = ProfileActionContext::shared().completed();
    const QVariant window = QVariant::fromValue(profileWndID);
    // Settled when the action is built, so a later change of the service in the window does not
    // alter the answer for this save.
    const bool mail = isMailService(qvDisplayObject);
    return saveAction(
        ProfileActionType::SaveToQCloud, window,
        [=](const StateDict& tree) -> std::optional<std::pair<QVariantMap, QVariant>> {
            const auto copy = copyOf(qvDisplayObject);
            if (!copy) return std::nullopt;
            const QVariantMap slice = updateCommonStateForServiceChange(commonSlice(tree), **copy,
                                                                        mainProfiles, allProfiles, *c.cloud);
            return std::pair{slice, QVariant::fromValue(*copy)};
        },
        [window, mail](const ProfileActionContext& ctx, const QVariantMap& slice, const QVariant& payload,
                       const Callback& resolve, const Callback& fail, const auto& done) {
            const auto lists = listsOf(slice);
            // The mail pane's wait for the end of the save is told in the result: "MailSaveEnd".
            if (!lists) {
                QVLOG_ERROR("param error!");
                report(fail, QVariantList{qint64(QVManagerErrorCode::configSaveErr), window});
                return done(std::nullopt);
            }
            // saveToManager does not fit here, because both outcomes have to carry the window:
            // [code, slice, payload, window, mail] for a reply and [error, window] for a failure.
            // The request names no profile.
            ctx.requests->saveAll(
                lists->profiles, lists->devices, std::nullopt, 0,
                [=](qint64 code) {
                    QVLOG_NOTICE("Profile save for service change is succeeded.");
                    report(resolve, QVariantList{code, slice, payload, window, mail});
                    done(ProfileCommonReducer::isAcceptedCode(code) ? std::optional(slice) : std::nullopt);
                },
                [=](const QVariant& error) {
                    QVLOG_ERROR("Profile save for service change is failed.");
                    report(fail, QVariantList{error, window});
                    done(std::nullopt);
                });
        });
}

ActionPtr ProfileCommonActionCreator::copyProfileAction(const DisplayPtr& qvDisplayObject,
                                                        const QList<QVProfile>& mainProfiles,
                                                        const QList<QVProfile>& allProfiles,
                                                        const QString& profileName, const QString& newCPID,
                                                        qint64 profileRevision) {
    const ProfileActionContext c = ProfileActionContext::shared().completed();
    return saveAction(
        ProfileActionType::CopyProfile, QVariant(qint64(1)),
        [=](const StateDict& tree) -> std::optional<std::pair<QVariantMap, QVariant>> {
            const auto copy = copyOf(qvDisplayObject);
            if (!copy) return std::nullopt;
            const QVariantMap slice =
                updateCommonStateForCopyProfile(tree, commonSlice(tree), **copy, mainProfiles, allProfiles,
                                                profileName, newCPID, profileRevision, c);
            // Both objects travel in the payload: the copy, which now has the new name and ID, and
            // the original as the window passed it in.
            return std::pair{slice, QVariant(QVariantList{QVariant::fromValue(*copy),
                                                          QVariant::fromValue(qvDisplayObject)})};
        },
        plainSave(0));
}

ActionPtr ProfileCommonActionCreator::deleteProfileAction(const QString& profileID,
                                                          const QList<QVProfile>& mainProfiles,
                                                          const QList<QVProfile>& allProfiles) {
    return saveAction(
        ProfileActionType::DeleteProfile, QVariant(qint64(1)),
        [=](const StateDict& tree) -> std::optional<std::pair<QVariantMap, QVariant>> {
            // The update deletes from the slice's own profile list, so what the save before it
            // changed there is kept. `allProfiles` is not used for the delete; it only travels in
            // the payload.
            const QVariantMap slice =
                updateCommonStateForDeleteProfile(tree, commonSlice(tree), profileID, mainProfiles);
            return std::pair{slice, QVariant(QVariantList{profileID, QVariant::fromValue(mainProfiles),
                                                          QVariant::fromValue(allProfiles)})};
        },
        plainSave(0));
}

ActionPtr ProfileCommonActionCreator::importProfileFromFileAction(const QList<QVProfile>& allProfiles,
                                                                  const QVDevice& selectDevice,
                                                                  const QList<QVDevice>& devices,
                                                                  const QVComSetting& comSetting,
                                                                  bool bFromScan) {
    return saveAction(
        ProfileActionType::ImportProfile, std::nullopt,
        [=](const StateDict& tree) -> std::optional<std::pair<QVariantMap, QVariant>> {
            return std::pair{updateCommonStateForImpProfile(commonSlice(tree), allProfiles, selectDevice,
                                                            devices, comSetting),
                             QVariant(bFromScan)};
        },
        [](const ProfileActionContext& c, const QVariantMap& slice, const QVariant& payload,
           const Callback& resolve, const Callback& fail, const auto& done) {
            const auto lists = listsOf(slice);
            const auto common = comSettingFrom(slice.value(key(COMMON_KEY_COMMON)));
            // The settings are required here, because the application list and its index go to the
            // daemon in the same request as the profiles. A slice without them ends as a failed
            // import, not as a failed save.
            if (!lists || !common) {
                QVLOG_ERROR("param error!");
                report(fail, qint64(QVUIErrorCode::profileImpFailed));
                return done(std::nullopt);
            }
            c.requests->profileAndAppSave(
                lists->profiles, lists->devices, common->ApplicationList, common->CustomAppIndex,
                [=](qint64 code) {
                    report(resolve, QVariantList{code, slice, payload});
                    done(ProfileCommonReducer::isAcceptedCode(code) ? std::optional(slice) : std::nullopt);
                },
                [=](const QVariant& error) {
                    report(fail, error);
                    done(std::nullopt);
                });
        });
}

ActionPtr ProfileCommonActionCreator::importProfileFromDeviceAction(const QList<QVProfile>& allProfiles,
                                                                    const QVDevice& selectDevice,
                                                                    const QList<QVDevice>& devices,
                                                                    bool bFromScan) {
    // No settings are passed, so the slice keeps its own and the plain save, which sends no
    // application list, is enough. There is no progress value either: the promise goes straight to
    // its result.
    return saveAction(
        ProfileActionType::ImportProfile, std::nullopt,
        [=](const StateDict& tree) -> std::optional<std::pair<QVariantMap, QVariant>> {
            return std::pair{updateCommonStateForImpProfile(commonSlice(tree), allProfiles, selectDevice,
                                                            devices, std::nullopt),
                             QVariant(bFromScan)};
        },
        plainSave(0));
}

// The slice of the save before is ignored. The caller has built its own, which is sent as given
// and must therefore hold the earlier changes already. The gate serves for the order alone, and
// for handing this slice to the save queued behind it.
void ProfileCommonActionCreator::saveEditedLists(const QVariantMap& slice,
                                                 const std::optional<QString>& profileID, qint64 isForNPUse,
                                                 ProfileRequests::Code done, ProfileRequests::Failed failed) {
    const ProfileActionContext c = ProfileActionContext::shared().completed();
    SaveGate::shared().run([=](const std::optional<QVariantMap>&, auto next) {
        const auto lists = listsOf(slice);
        if (!lists) {
            QVLOG_ERROR("param error!");
            failed(QVariant(qint64(QVManagerErrorCode::configSaveErr)));
            return next(std::nullopt);
        }
        c.requests->saveAll(
            lists->profiles, lists->devices, profileID, isForNPUse,
            [=](qint64 code) {
                // The caller's callbacks run unguarded before the gate moves on, so they must not
                // throw.
                done(code);
                next(ProfileCommonReducer::isAcceptedCode(code) ? std::optional(slice) : std::nullopt);
            },
            [=](const QVariant& error) {
                failed(error);
                next(std::nullopt);
            });
    });
}

// ---- the scan window

ActionPtr ProfileCommonActionCreator::saveScanDeviceAction(const std::optional<QString>& profileID,
                                                           const std::optional<QVProfile>& profile) {
    const ProfileActionContext c = ProfileActionContext::shared().completed();
    return promiseAction(ProfileActionType::SaveScanDevice,
                         [c, profileID, profile](const Callback&, const Callback& resolve, const Callback&) {
                             const StateTree state = c.state();
                             if (!state) {
                                 QVLOG_ERROR("param error!");
                                 return;
                             }
                             const SaveScanDevice r = updateCommonStateForSaveScanDevice(*state, profileID);
                             if (!r.slice || !r.device || !r.found) {
                                 QVLOG_ERROR("param error!");
                                 return;
                             }
                             // Resolved with code 0 before the daemon is asked, so the new
                             // selection does not wait for it. What the daemon answers is only
                             // logged and no longer changes the promise's result.
                             report(resolve, QVariantList{qint64(0), *r.slice, *r.found});
                             c.requests->deviceProfileChange(
                                 r.device->DeviceSerialNo, r.device->CurrentProfileID, profile,
                                 [](qint64 code) {
                                     QVLOG_ERROR("save profileID or autostart failed. errorCode = [%lld]",
                                                 static_cast<long long>(code));
                                 },
                                 [](const QVariant& error) {
                                     QVLOG_ERROR("save profileID failed: %s", qPrintable(error.toString()));
                                 });
                         });
}

namespace {

// The cloud profiles of the scanner switched to are merged when it can use the cloud and the cloud
// is in use: pending 0, then half a second later (code, serial number).
void mergeAfterDeviceChange(const ProfileActionContext& c, const QVariantMap& reply) {
    const QVariant code = reply.value(QStringLiteral("ErrorCode"));
    const QString serial = reply.value(QStringLiteral("DeviceSerialNo")).toString();
    const auto devices = devicesFrom(reply.value(QLatin1String(COMMON_KEY_DEVICES)));
    // A reply without a readable scanner list, or with a code that is no integer, starts no merge.
    // The code's value is not tested here, only passed on in the result.
    if (!devices || !qv::plist::variantIsInteger(code)) return;
    const auto found = std::find_if(devices->begin(), devices->end(),
                                    [&](const QVDevice& d) { return d.DeviceSerialNo == serial; });
    static constexpr qint64 kCloudCapable[] = {16, 17, 19, 32, 50, 51};
    if (found == devices->end() ||
        std::find(std::begin(kCloudCapable), std::end(kCloudCapable), found->DeviceType) ==
            std::end(kCloudCapable) ||
        !c.useQcloud())
        return;
    const auto clock = c.clock;
    const QVariantList result{code.toLongLong(), serial};
    try {
        // A second action, dispatched from inside the reply's callback. An exception is logged and
        // stops here, since the scanner change itself has been resolved by then.
        c.dispatch(promiseAction(
            ProfileActionType::MergeCloudProfile,
            [clock, result](const Callback& progress, const Callback& resolve, const Callback&) {
                report(progress, qint64(0));
                // The wait has a thread of its own, so the dispatch returns at once. The thread is
                // detached and outlives this call, hence its own copies of the clock, the result
                // and the callback.
                std::thread([clock, result, resolve] {
                    clock->sleepMicros(500000);
                    report(resolve, result);
                }).detach();
            }));
    } catch (...) {
        QVLOG_ERROR("the cloud merge after the scanner change did not start");
    }
}

} // namespace

ActionPtr ProfileCommonActionCreator::changeDeviceAction(const QString& serialNo) {
    const ProfileActionContext c = ProfileActionContext::shared().completed();
    return promiseAction(
        ProfileActionType::ChangeDevice,
        [c, serialNo](const Callback& progress, const Callback& resolve, const Callback& fail) {
            report(progress, qint64(1));
            c.requests->profileDeviceChange(
                serialNo,
                [c, resolve](const QVariantMap& reply) {
                    // The reply is resolved first, so the new scanner's data is on its way before
                    // the merge that builds on it starts.
                    report(resolve, reply);
                    mergeAfterDeviceChange(c, reply);
                },
                [fail](const QVariant& error) { report(fail, error); });
        });
}

ActionPtr ProfileCommonActionCreator::doScanAction(qint64 needSync) {
    const ProfileActionContext c = ProfileActionContext::shared().completed();
    return promiseAction(ProfileActionType::DoScan, [c, needSync](const Callback&, const Callback& resolve,
                                                                  const Callback& fail) {
        const StateTree state = c.state();
        // Without a state both values are empty, so the check below covers that case together with
        // a missing slice or profile.
        const auto [slice, saved] = state ? updateCommonStateForSaveScanProfile(*state)
                                          : std::pair<std::optional<QVariantMap>, std::optional<QVProfile>>{};
        if (!slice || !saved) {
            QVLOG_ERROR("param error!");
            // The scan window waits for the scan to start: the rejection tells it ("QVprofileScanFailed").
            report(fail, qint64(QVManagerErrorCode::scanFromProfileErr));
            return;
        }
        // Only the profile is sent; the slice serves for the check above and is not part of the
        // result. The profile comes back with the code, so the handler learns which settings the
        // scan was asked for with.
        c.requests->profileScan(
            *saved, needSync,
            [resolve, profile = *saved](qint64 code) {
                report(resolve, QVariantList{code, QVariant::fromValue(profile)});
            },
            [fail](const QVariant& error) { report(fail, error); });
    });
}

} // namespace qv::profiles
