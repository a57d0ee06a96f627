#pragma once

// The operation log's sink in the home application: usage records and events go to its information
// gathering, which writes them only with the user's consent.

#include "qv/profiles/store/ProfileOperationLog.h"

namespace qv::profiles {

class InfoGatherProfileLogSink : public ProfileLogSink {
public:
    void writeGatherInfo(const QVariantMap& record) override;
    void sendProfileDatalog(const QString& eventName, const QVariantMap& event) override;
    // The event with the profile's per-document-type values.
    QVariantMap profileSettingsForEvent(const QVProfile& profile, const QVariantMap& event,
                                        qint64 deviceType) override;
    // The one the profile windows log through.
    static ProfileLogSink& shared();
};

} // namespace qv::profiles
