#pragma once

// What the data-sync helpers need of the cloud account client, the cloud profile synchronisation and
// the cloud document view, behind one small interface each, and the module-wide helpers about the
// outside storage services: which file types can be synced, the re-authorisation of the data-sync
// storage service, the cloud-info flag "AvailableSyncToISV" and the look-up of an outside service of
// the cloud service by name.
//
// Until the cloud subsystems are installed the interfaces answer as an idle client would: no account,
// every request failed, nothing stored; tests install fakes.

#include "qv/cloud/account/QCRecords.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace qv::dazu {

// Keys and values of the cloud replies and the cloud-info list read here.
namespace DataSyncKey {
inline constexpr char service_name[] = "service_name";
inline constexpr char account_info[] = "account_info";
inline constexpr char is_datasync_enabled[] = "is_datasync_enabled";
inline constexpr char name[] = "name";
inline constexpr char authorized[] = "authorized";
inline constexpr char AvailableSyncToISV[] = "AvailableSyncToISV";
inline constexpr char DataSyncAccountInfo[] = "DataSyncAccountInfo";
inline constexpr char qCloudExternalServices[] = "qCloudExternalServices";
inline constexpr char external_services[] = "external_services";
inline constexpr char syncdata_id[] = "syncdata_id";
inline constexpr char googleServiceName[] = "google";
} // namespace DataSyncKey

// One outside-service entry of the cloud service: the cloud dialogs' record.
using QCExternalService = qv::cloud::account::QCExternalService;
// The record of an entry; none when the entry has no text "name".
std::optional<QCExternalService> externalServiceWithName(const QVariantMap& dict);

// The cloud side the helpers call.
class QVHCloudServices {
public:
    virtual ~QVHCloudServices() = default;
    // A cloud-service account is registered.
    virtual bool hasAccount() = 0;
    // The account's data-sync setting: 0 and the setting, or a non-zero code.
    virtual std::pair<int, QVariantMap> getDataSyncSetting() = 0;
    // The cloud service's storage services: 0 and the entries, or a non-zero code.
    virtual std::pair<int, QVariantList> getListOfStorageServices() = 0;
    // Fetches the thumbnail of a synced content into the file; true when the file was written.
    virtual bool getThumbnail(const QString& filePath, const QString& syncDataId) = 0;
    // The cloud-info property list: one value, none when absent.
    virtual std::optional<QVariant> getQCloudInfoPlist(const QString& key) = 0;
    virtual bool setQCloudInfoPlist(const QVariantMap& dict) = 0;
    virtual bool setQCloudInfoPlist(const QString& key, const QVariant& value) = 0;
};

// The browser authorisation of an outside service for data sync.
class QVHExternalServiceAuthorizer {
public:
    virtual ~QVHExternalServiceAuthorizer() = default;
    virtual void authorizesExternalServiceForDataSync(const QCExternalService& service) = 0;
};

// The services in use (an idle client by default). Install before the helpers are first used.
std::shared_ptr<QVHCloudServices> cloudServices();
void setCloudServices(std::shared_ptr<QVHCloudServices> services);
// Makes the authorisation controller; unset while the home application's delegate has not installed
// one, and then nothing is started.
std::function<std::unique_ptr<QVHExternalServiceAuthorizer>()>& externalServiceAuthorizerFactory();
// The controller kept for the re-authorisation after an invalid token (replaced by each start).
QVHExternalServiceAuthorizer* appAuthCtrlForSyncRefreshToken();

// PDF file, JPEG and JPEG collection can be synced to an outside service.
bool isFileSupportSyncToIsv(qint64 fileType);
void dataSyncAuthorizeService();
void updateSyncToISVValue(bool bUpdateAccountInfo);
std::optional<QVariantList> getCloudExternalServicesInfo();
std::optional<QCExternalService> getCurExternalServicesInfo(const QString& curServiceName);
bool isAuthorized(const QString& curServiceName);

} // namespace qv::dazu
