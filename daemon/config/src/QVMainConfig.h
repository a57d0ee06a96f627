#pragma once

// The daemon's own user-defaults domain: window positions, the selected scanner, the firmware
// cache and a few start-up flags, addressed by index. Each caller opens, uses and closes its own.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

namespace qv {
class Defaults;
}

namespace qv::config {

inline constexpr uint32_t kMainConfigUnavailable = 0xC0000001u;

enum MainConfigKey : int {
    kMainStatusWindowLeft = 0,
    kMainStatusWindowTop = 1,
    kMainCropModeWindowWidth = 2,
    kMainCropModeWindowHeight = 3,
    kMainCropModeWindowX = 4,
    kMainCropModeWindowY = 5,
    kMainFirmInfoList = 6,
    kMainSelectDevice = 7,
    kMainProgressWindowX = 8,
    kMainProgressWindowY = 9,
    kMainManagerInstalled = 10,
    kMainIsCondorEZRAdd = 11,
    kMainIsOtherDeviceAdd = 12,
    kMainProgressWindowAIX = 13,
    kMainProgressWindowAIY = 14,
    kMainIsShowAddAIProfileWindow = 15,
    kMainConfigKeyCount = 16,
};

class QVMainConfig {
public:
    // The domain defaults to the daemon's bundle identifier.
    explicit QVMainConfig(const QString& domain = QString());
    ~QVMainConfig();

    uint32_t openConfig(int deviceType);
    void closeConfig();
    static QString createKeyString(int index);
    QVariant readObjectValueForKey(int index) const;
    // -1 when the key or the value is absent (or not a number).
    int64_t readIntValueForKey(int index) const;
    void saveObjectConfigValue(const QVariant& value, int index);
    void removeObjectConfigValue(int index);
    // The loaded copy only, until saveConfigToPlist.
    void setConfigValue(int64_t value, int index);
    void saveConfigValue(int64_t value, int index);
    // Replaces the whole domain with the loaded copy.
    void saveConfigToPlist();

private:
    QString m_domainName;
    std::unique_ptr<qv::Defaults> m_defaults;
    std::optional<QVariantMap> m_loaded;
    int m_deviceType = 0;
};

} // namespace qv::config
