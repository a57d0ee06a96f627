/*
 * Filters the template catalogue for one scanner and region, and answers small questions about
 * mail, cloud profiles, profile limits and window titles. The group list is built by running each
 * template through the single visibility test, which combines the region and device lists with the
 * cloud, mail and AI switches of the filter. The functions keep no state: results depend on the
 * arguments and on the callbacks passed in.
 */
#include "qv/profiles/edit/TemplateCatalogue.h"

#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/Vocabulary.h"

namespace qv::profiles {

namespace {

bool among(qint64 v, std::initializer_list<qint64> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

// An empty list on the template, or a region or device missing from the filter, excludes nothing.
bool excluded(const QVTemplate& t, const TemplateFilter& f) {
    const bool byRegion =
        !t.SupportRegion.isEmpty() && !f.regionCode.isEmpty() && !t.SupportRegion.contains(f.regionCode);
    const bool byDevice =
        f.deviceType && !t.SupportDevice.isEmpty() && !t.SupportDevice.contains(*f.deviceType);
    return byRegion || byDevice;
}

} // namespace

bool isTemplateShown(const QVTemplate& t, const TemplateFilter& f) {
    const bool out = excluded(t, f);
    const QVDestination kind = NSProfileMethods::distinguishProfileType(t.Profile);
    if (!f.isAvailableQCloud &&
        (kind == QVDestination::Destination_Service || kind == QVDestination::Destination_QVCloud))
        return false;
    const qint64 id = t.TemplateID;
    if (id == TemplateID_QVMail && !f.isAvailableEmail) return false;
    // Id 50 is in both lists, so it is hidden for every scanner.
    if (f.deviceIsAE ? among(id, {1, 2, 7, 9, 50}) : among(id, {43, 44, 45, 46, 50})) return false;
    // Returns before `out` is consulted, so for this id the switch alone decides.
    if (id == TemplateID_USEAI) return f.showAIControl;
    return !out;
}

QList<TemplateGroupRows> visibleTemplateGroups(const QList<QVTemplateType>& groups, const TemplateFilter& f) {
    QList<TemplateGroupRows> out;
    for (const QVTemplateType& g : groups) {
        TemplateGroupRows rows{g, {}};
        for (const QVTemplate& t : g.Templates)
            if (isTemplateShown(t, f)) rows.templates << t;
        // A group whose templates are all hidden is dropped, so no bare heading remains.
        if (!rows.templates.isEmpty()) out << rows;
    }
    return out;
}

// Matches on TemplateID alone; the first group holding it wins, and -1 means none does.
qint64 templateGroupType(const QList<QVTemplateType>& groups, const QVTemplate& t) {
    for (const QVTemplateType& g : groups)
        for (const QVTemplate& member : g.Templates)
            if (member.TemplateID == t.TemplateID) return g.type;
    return -1;
}

bool isEmailAvailable(bool isAvailableQCloud, qint64 deviceType, const QVariant& useQcloud,
                      const std::function<QVariant()>& mailAvailable) {
    if (!isAvailableQCloud || !among(deviceType, {17, 19, 51})) return false;
    // The type check refuses values toBool() would convert, such as the number 1. The mail
    // callback runs only after the cheaper conditions hold.
    if (useQcloud.typeId() != QMetaType::Bool || !useQcloud.toBool()) return false;
    if (!mailAvailable) return false;
    const QVariant mail = mailAvailable();
    return mail.typeId() == QMetaType::Bool && mail.toBool();
}

bool hasLocalSP(const QVDevice& device, const QList<QVProfile>& profiles,
                const std::function<bool(const QVProfile&)>& mine) {
    for (const QVProfileSimple& entry : device.Profiles) {
        const auto found = std::find_if(profiles.begin(), profiles.end(),
                                        [&](const QVProfile& p) { return p.ProfileID == entry.ID; });
        // A device entry without a matching profile is skipped.
        if (found == profiles.end()) continue;
        if (NSProfileMethods::distinguishProfileType(*found) == QVDestination::Destination_QVCloud && mine &&
            mine(*found))
            return true;
    }
    return false;
}

// For types 51 and 52, 99 profiles pass and 100 gives 87; for others, 29 pass and 30 gives 21.
std::optional<qint64> profileCountError(qint64 deviceType, qsizetype profileCount) {
    const bool tamarack = deviceType == 51 || deviceType == 52;
    if (!tamarack && profileCount >= 30) return 21;
    if (tamarack && profileCount >= 100) return 87;
    return std::nullopt;
}

QString windowDeviceName(const QVDevice& d) {
    if (among(d.DeviceType, {16, 17, 19, 32, 50, 51})) return d.DeviceName;
    return d.DeviceName + QLatin1Char('-') + d.DeviceSerialNo;
}

} // namespace qv::profiles
