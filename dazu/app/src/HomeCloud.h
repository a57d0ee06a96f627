#pragma once

// The home application's cloud client behind the interfaces its windows use: the data-sync
// helpers' cloud side, and the profile and preference windows' named requests. Installed once at
// start (`installHomeCloud`), which also readies the client off the GUI thread.

#include "dazu/common/Routes/DataSyncServices.h"
#include "qv/profiles/settingform/CloudRequestService.h"

namespace qv::dazu {

// The data-sync helpers' cloud side over the cloud client and the cloud-information store. Its
// calls wait for the service's answer; callers run them off the GUI thread.
class HomeCloudServices final : public QVHCloudServices {
public:
    bool hasAccount() override;
    std::pair<int, QVariantMap> getDataSyncSetting() override;
    std::pair<int, QVariantList> getListOfStorageServices() override;
    bool getThumbnail(const QString& filePath, const QString& syncDataId) override;
    std::optional<QVariant> getQCloudInfoPlist(const QString& key) override;
    bool setQCloudInfoPlist(const QVariantMap& dict) override;
    bool setQCloudInfoPlist(const QString& key, const QVariant& value) override;
};

// The windows' named requests, each the cloud client's request of that name, sent from the
// account pages' queue so that no wait for a region look-up lands on the GUI thread. The checks
// made of several requests ("checkAccountInfo", "getCloudProfiles", "checkUsePolicyVersion") run
// there too and answer their outcome as "code". Any other name is not issued.
class HomeCloudRequestService final : public qv::profiles::settingform::QVCloudRequestService {
protected:
    bool issue(const QString& name, const QVariantMap& parameters,
               std::function<void(qv::profiles::settingform::CloudReply)> done) override;
};

// Chooses the client's home build, installs both services and readies the client with the
// installation's options.
void installHomeCloud();

} // namespace qv::dazu
