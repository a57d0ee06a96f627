#include "qv/profiles/store/InfoGatherProfileLogSink.h"

#include "dazu/common/QVInfoGatherForDazuChange.h"
#include "qv/profiles/store/ProfileSettingsForOutput.h"

namespace qv::profiles {

void InfoGatherProfileLogSink::writeGatherInfo(const QVariantMap& record) {
    if (const auto gatherer = qv::dazu::QVInfoGatherForDazuChange::shareInstance())
        gatherer->writeGatherInfo(record);
}

void InfoGatherProfileLogSink::sendProfileDatalog(const QString& eventName, const QVariantMap& event) {
    qv::dazu::QVProfileCommon::sendProfileDatalog(eventName, event);
}

QVariantMap InfoGatherProfileLogSink::profileSettingsForEvent(const QVProfile& profile,
                                                              const QVariantMap& event, qint64 deviceType) {
    return profile_log::getProfileSettingsDict(profile, event, deviceType);
}

std::optional<QVariantMap> InfoGatherProfileLogSink::profileSettingsForDelete(qint64 deviceType,
                                                                            const QVProfile& old,
                                                                            const QVProfile& deleted) {
    const QList<QVariantMap> dicts = getProfileSettingDict(deviceType, old, deleted);
    if (dicts.isEmpty()) return std::nullopt;
    return dicts.last();
}

ProfileLogSink& InfoGatherProfileLogSink::shared() {
    static InfoGatherProfileLogSink sink;
    return sink;
}

} // namespace qv::profiles
