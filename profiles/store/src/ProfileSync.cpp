// The profile lists of the scanners that share their profiles (Harrier and Merlin).
#include "qv/profiles/store/QVProfileCommon.h"

namespace qv::profiles {

namespace {

// Type 51 is split further by AEDevice in the functions below, type 52 is not, which makes three
// kinds of list to keep in step.
constexpr qint64 kHarrier = 51, kMerlin = 52;

bool isShared(const QVDevice& d) {
    return d.DeviceType == kHarrier || d.DeviceType == kMerlin;
}
bool isAEOnlyApp(const QVProfile& p) {
    return p.ApplicationID == 401 || p.ApplicationID == 402;
}
// Lists from the other two kinds of scanner may lack these profiles, so mergeKeeping takes them
// from the AEDevice 1 scanner's own list.
bool isAEOnlyFolder(const QVProfile& p) {
    return p.Destination == 0 && isAEOnlyApp(p);
}

// Entries built here carry just the ID and LCDDisplay 1, so rebuilding a list does not carry over
// other values of its old entries.
QVProfileSimple shortEntry(const QVProfile& p) {
    QVProfileSimple e;
    e.ID = p.ProfileID;
    e.LCDDisplay = 1;
    return e;
}

template <class Keep> QList<QVProfileSimple> entriesOf(const QList<QVProfile>& list, Keep&& keep) {
    QList<QVProfileSimple> out;
    for (const QVProfile& p : list)
        if (keep(p)) out << shortEntry(p);
    return out;
}

// `mainTemp` with the profiles of `w` that pass `keep` at their own positions.
template <class Keep>
QList<QVProfileSimple> mergeKeeping(const QList<QVProfile>& mainTemp, const QList<QVProfile>& allTemp,
                                    const QVDevice& w, Keep&& keep) {
    // Kept profiles go in at the index they had in the scanner's own list. With mainTemp A, B, C
    // and an own list X, Y of which only Y passes, Y is inserted at 1 and gives A, Y, B, C. An
    // index past the end appends instead.
    const QList<QVProfile> resolved = toProfiles(w.Profiles, allTemp);
    QList<QVProfile> merged = mainTemp;
    for (qsizetype k = 0; k < resolved.size(); ++k) {
        if (!keep(resolved[k])) continue;
        if (merged.size() <= k)
            merged.append(resolved[k]);
        else
            merged.insert(k, resolved[k]);
    }
    return entriesOf(merged, [](const QVProfile&) { return true; });
}

} // namespace

QList<QVDevice> QVProfileCommon::profileCopyDeleteSaveForSync(const QVariantMap& state,
                                                              const QVDevice& selectDevice,
                                                              const QList<QVProfile>& mainTemp,
                                                              const QList<QVProfile>& allTemp,
                                                              const QList<QVDevice>& devices,
                                                              const QList<QVProfileSimple>& selDevProfiles) {
    // An empty state yields no settings and therefore no sharing.
    const auto common =
        state.isEmpty() ? std::nullopt : comSettingFrom(state.value(QLatin1String(COMMON_KEY_COMMON)));
    const bool sharing = common && common->ProfileSync == 1 && isShared(selectDevice);
    QList<QVDevice> out = devices;
    // Without sharing, the whole record of the selected scanner is replaced. The shared path below
    // changes only Profiles and leaves the other fields as they are in devices.
    if (!sharing) {
        for (QVDevice& d : out)
            if (d.DeviceSerialNo == selectDevice.DeviceSerialNo) d = selectDevice;
        return out;
    }
    const bool fromMerlin = selectDevice.DeviceType == kMerlin;
    const bool fromAE = !fromMerlin && selectDevice.AEDevice == 1;
    // Scanners of the selected one's kind take selDevProfiles as it is. For another kind, mainTemp
    // is filtered down to what that kind takes, or merged with those profiles of its own that the
    // source list does not govern.
    for (QVDevice& w : out) {
        if (!isShared(w)) continue;
        const bool toMerlin = w.DeviceType == kMerlin;
        const bool toAE = !toMerlin && w.AEDevice == 1;
        if (fromMerlin) {
            if (toMerlin)
                w.Profiles = selDevProfiles;
            else if (toAE)
                w.Profiles = mergeKeeping(mainTemp, allTemp, w, [](const QVProfile& p) {
                    // A type 52 list governs Destination 0 without applications 401 and 402, so
                    // the scanner's own profiles outside that set are kept here.
                    return p.Destination == 2 || p.Destination == 3 || p.Destination == 4 ||
                           isAEOnlyFolder(p);
                });
            else
                w.Profiles =
                    mergeKeeping(mainTemp, allTemp, w, [](const QVProfile& p) { return p.Destination != 0; });
        } else if (fromAE) {
            if (toMerlin)
                w.Profiles = entriesOf(
                    mainTemp, [](const QVProfile& p) { return p.Destination == 0 && !isAEOnlyApp(p); });
            else if (toAE)
                w.Profiles = selDevProfiles;
            else
                w.Profiles = entriesOf(mainTemp, [](const QVProfile& p) { return !isAEOnlyApp(p); });
        } else {
            // Seen from a plain type 51 scanner, type 52 takes the Destination 0 part, while an
            // AEDevice 1 scanner gets the full list plus its own folder profiles with 401 or 402.
            if (toMerlin)
                w.Profiles = entriesOf(mainTemp, [](const QVProfile& p) { return p.Destination == 0; });
            else if (toAE)
                w.Profiles = mergeKeeping(mainTemp, allTemp, w, isAEOnlyFolder);
            else
                w.Profiles = selDevProfiles;
        }
    }
    return out;
}

// Appends newly added profiles to the other sharing scanners. The selected one is skipped and
// keeps the list it came with. ProfileSync is not read here, so deciding whether to share is up to
// the caller.
QList<QVDevice> QVProfileCommon::updateDeviceInfoForSync(const QList<QVDevice>& devices,
                                                         const QList<QVProfile>& allProfiles,
                                                         const QVDevice& selectDevice,
                                                         const QList<QVProfile>& addProfiles,
                                                         const CreatedByUser& mine) {
    QList<QVDevice> out = devices;
    for (QVDevice& w : out) {
        if (w.DeviceSerialNo == selectDevice.DeviceSerialNo || !isShared(w)) continue;
        const bool merlin = w.DeviceType == kMerlin;
        if (!merlin && w.AEDevice != 0 && w.AEDevice != 1) continue;
        for (const QVProfile& p : addProfiles) {
            // A profile with Destination 0 and application 401 goes only to scanners with AEDevice
            // 1; with another application it goes to all three kinds.
            const bool fits =
                merlin ? p.Destination == 0 && !isAEOnlyApp(p) : w.AEDevice == 1 || !isAEOnlyApp(p);
            if (fits) w.Profiles << shortEntry(p);
        }
        // Sorting needs full profiles, so the IDs are resolved through allProfiles and then
        // shortened again. Other scanners keep the new entries at the end.
        if (merlin || w.DeviceMode == 2 || w.DeviceMode == 3)
            w.Profiles = entriesOf(sortProfile(toProfiles(w.Profiles, allProfiles), mine),
                                   [](const QVProfile&) { return true; });
    }
    return out;
}

} // namespace qv::profiles
