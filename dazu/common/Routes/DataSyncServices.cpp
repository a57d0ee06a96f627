/*
 * Holds the process-wide cloud client and answers questions about external sync services, from
 * that client or from the main store's state. The client's slot is guarded by a mutex and is
 * filled by an idle client at first and whenever null is set, so callers use it without a null
 * test. One function copies the account's sync setting into the client's stored values, another
 * finds one service in the client's list and passes it to an authorizer built by the replaceable
 * factory. Values read from maps count only when their type matches exactly.
 */
#include "dazu/common/Routes/DataSyncServices.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include "QVLog/QVLog.h"

#include <QMetaType>

#include <mutex>

namespace qv::dazu {

namespace {

namespace K = DataSyncKey;

// The idle client: no account, nothing answered, nothing stored.
class IdleCloudServices final : public QVHCloudServices {
public:
    bool hasAccount() override { return false; }
    // Callers accept only code 0, so -1 makes them return before they look at the empty result.
    std::pair<int, QVariantMap> getDataSyncSetting() override { return {-1, {}}; }
    std::pair<int, QVariantList> getListOfStorageServices() override { return {-1, {}}; }
    bool getThumbnail(const QString&, const QString&) override { return false; }
    std::optional<QVariant> getQCloudInfoPlist(const QString&) override { return std::nullopt; }
    bool setQCloudInfoPlist(const QVariantMap&) override { return false; }
    bool setQCloudInfoPlist(const QString&, const QVariant&) override { return false; }
};

// A local static is built on first use, so the lock is ready even for a call made while other
// statics are being initialised.
std::mutex& servicesMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<QVHCloudServices>& servicesSlot() {
    static std::shared_ptr<QVHCloudServices> services = std::make_shared<IdleCloudServices>();
    return services;
}

// Keeps the latest authorizer alive after dataSyncAuthorizeService has returned. The services
// mutex does not cover this slot.
std::unique_ptr<QVHExternalServiceAuthorizer>& authControllerSlot() {
    static std::unique_ptr<QVHExternalServiceAuthorizer> controller;
    return controller;
}

// Compares the stored type instead of asking whether it converts, so the number 5 is not taken as
// the text "5".
bool isType(const QVariant& v, QMetaType::Type type) {
    return v.metaType().id() == type;
}

// A missing key yields an invalid variant and so nullopt; an empty string is a present value and
// is returned.
std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!isType(v, QMetaType::QString)) return std::nullopt;
    return v.toString();
}

} // namespace

std::optional<QCExternalService> externalServiceWithName(const QVariantMap& dict) {
    if (!textOf(dict, K::name)) return std::nullopt;
    return QCExternalService(dict);
}

// Returns its own share of the client, so the caller can go on using it without the lock even if
// setCloudServices replaces it meanwhile.
std::shared_ptr<QVHCloudServices> cloudServices() {
    std::lock_guard lock(servicesMutex());
    return servicesSlot();
}

void setCloudServices(std::shared_ptr<QVHCloudServices> services) {
    std::lock_guard lock(servicesMutex());
    servicesSlot() = services ? std::move(services) : std::make_shared<IdleCloudServices>();
}

std::function<std::unique_ptr<QVHExternalServiceAuthorizer>()>& externalServiceAuthorizerFactory() {
    static std::function<std::unique_ptr<QVHExternalServiceAuthorizer>()> factory;
    return factory;
}

// Null until an authorizer has been made. The pointer is borrowed and dies when the next
// authorization replaces the slot's content.
QVHExternalServiceAuthorizer* appAuthCtrlForSyncRefreshToken() {
    return authControllerSlot().get();
}

bool isFileSupportSyncToIsv(qint64 fileType) {
    return fileType == 1 || fileType == 2 || fileType == 3;
}

void dataSyncAuthorizeService() {
    const auto [code, services] = cloudServices()->getListOfStorageServices();
    if (code != 0) return;
    for (const QVariant& entry : services) {
        if (!isType(entry, QMetaType::QVariantMap)) continue;
        const QVariantMap dict = entry.toMap();
        // An entry without a text name gives nullopt, which compares unequal to the wanted name,
        // so it is skipped like another service.
        if (textOf(dict, K::name) != QLatin1String(K::googleServiceName)) continue;
        const auto service = externalServiceWithName(dict);
        if (!service) return;
        auto& factory = externalServiceAuthorizerFactory();
        if (!factory) return; // not the home application
        authControllerSlot() = factory();
        if (authControllerSlot()) authControllerSlot()->authorizesExternalServiceForDataSync(*service);
        return;
    }
}

void updateSyncToISVValue(bool bUpdateAccountInfo) {
    const std::shared_ptr<QVHCloudServices> services = cloudServices();
    QVHCloudServices& cloud = *services;
    if (!cloud.hasAccount()) return;
    const auto [code, setting] = cloud.getDataSyncSetting();
    if (code != 0) return;
    const auto serviceName = textOf(setting, K::service_name);
    const auto accountInfo = textOf(setting, K::account_info);
    const QVariant enabled = setting.value(QLatin1String(K::is_datasync_enabled));
    // All three fields must be there with the right type; a partial answer leaves the stored
    // values as they were.
    if (!serviceName || !accountInfo || !isType(enabled, QMetaType::Bool)) return;

    // An enabled setting with an empty service name still counts as unavailable.
    const bool available = enabled.toBool() && !serviceName->isEmpty();
    if (!cloud.setQCloudInfoPlist(QVariantMap{{QLatin1String(K::AvailableSyncToISV), available}}))
        QV_LOG_ERROR("Write file failed");

    if (!bUpdateAccountInfo) return;
    QString stored;
    if (const auto v = cloud.getQCloudInfoPlist(QLatin1String(K::DataSyncAccountInfo));
        v && isType(*v, QMetaType::QString))
        stored = v->toString();
    // Writes only when exactly one side is empty: "" to "x" stores "x" and "x" to "" clears it,
    // while "x" to "y" leaves "x" stored. A stored value that is not text counts as empty.
    if (stored.isEmpty() != accountInfo->isEmpty() &&
        !cloud.setQCloudInfoPlist(QLatin1String(K::DataSyncAccountInfo), *accountInfo))
        QV_LOG_ERROR("Write file failed.(Key:DataSyncAccountInfo)");
}

// nullopt means the state, the slice or the list is missing or has another type; an empty list is
// a valid answer.
std::optional<QVariantList> getCloudExternalServicesInfo() {
    const auto state = mainStoreStateProvider()();
    if (!state) return std::nullopt;
    const QVariant slice = state->value(QLatin1String(K::qCloudExternalServices));
    if (!isType(slice, QMetaType::QVariantMap)) return std::nullopt;
    const QVariant list = slice.toMap().value(QLatin1String(K::external_services));
    if (!isType(list, QMetaType::QVariantList)) return std::nullopt;
    return list.toList();
}

std::optional<QCExternalService> getCurExternalServicesInfo(const QString& curServiceName) {
    if (curServiceName.isEmpty()) return std::nullopt;
    const auto list = getCloudExternalServicesInfo();
    if (!list) return std::nullopt;
    for (const QVariant& entry : *list) {
        if (!isType(entry, QMetaType::QVariantMap)) continue;
        const QVariantMap dict = entry.toMap();
        if (textOf(dict, K::name) == curServiceName) return externalServiceWithName(dict);
    }
    return std::nullopt;
}

bool isAuthorized(const QString& curServiceName) {
    const auto service = getCurExternalServicesInfo(curServiceName);
    // A service that is not in the list counts as not authorized.
    return service && service->authorized;
}

} // namespace qv::dazu
