/*
 * Passes gather records, log events and the settings of a profile for an event on to the functions
 * that handle them, through one sink shared by the whole process.
 */
#include "qv/profiles/store/InfoGatherProfileLogSink.h"

#include "dazu/common/QVInfoGatherForDazuChange.h"

namespace qv::profiles {

void InfoGatherProfileLogSink::writeGatherInfo(const QVariantMap& record) {
    // Without a gatherer instance the record is dropped silently.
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

ProfileLogSink& InfoGatherProfileLogSink::shared() {
    // Built on first use, and only once even when several threads ask together.
    static InfoGatherProfileLogSink sink;
    return sink;
}

} // namespace qv::profiles
