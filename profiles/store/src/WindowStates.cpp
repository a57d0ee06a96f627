#include "qv/profiles/store/WindowStates.h"

namespace qv::profiles {

qint64 initialDocType(const QVDisplayObject& displayObject) {
    const qint64 type = displayObject.DocType ? displayObject.DocType->value : 0;
    return type != 0 ? type : 1;
}

QList<QVProfile> deviceProfileList(const QVDevice& device, const QList<QVProfile>& profiles) {
    QList<QVProfile> list;
    for (const QVProfileSimple& entry : device.Profiles) {
        const auto found = std::find_if(profiles.begin(), profiles.end(),
                                        [&](const QVProfile& p) { return p.ProfileID == entry.ID; });
        if (found != profiles.end()) list << *found;
    }
    return list;
}

std::optional<QVProfile> selectProfileForDeleted(const QList<QVProfile>& mainProfile, qsizetype didIndex,
                                                 const std::function<bool(const QVProfile&)>& createdByUser) {
    if (didIndex < 0 || didIndex > mainProfile.size()) return std::nullopt;
    const auto qualifies = [&](const QVProfile& p) {
        const qint64 d = p.Destination;
        return d == 0 || d == 1 || d == 4 || !(createdByUser && createdByUser(p));
    };
    for (qsizetype i = didIndex; i < mainProfile.size(); ++i)
        if (qualifies(mainProfile[i])) return mainProfile[i];
    for (qsizetype i = didIndex - 1; i >= 0; --i)
        if (qualifies(mainProfile[i])) return mainProfile[i];
    // No qualifying profile: the one at the position, when there is one.
    if (didIndex < mainProfile.size()) return mainProfile[didIndex];
    return std::nullopt;
}

} // namespace qv::profiles
