/*
 * Gives indexed access to one user-defaults domain through a copy loaded by openConfig. Reads come
 * from that copy, saves write the domain and then the copy, and setConfigValue changes the copy
 * alone until saveConfigToPlist. Before openConfig succeeds, or after closeConfig, reads give
 * nothing and writes are dropped without an error.
 */
#include "QVMainConfig.h"

#include "DaemonBundle.h"
#include "QVMonitorConfigController.h"

#include "qv/defaults/Defaults.h"

#include <array>

namespace qv::config {

namespace {

// Indexed by MainConfigKey, so the order must follow that enum. The texts are the stored keys:
// correcting the spelling of one would lose the values already saved under it.
constexpr std::array<const char*, kMainConfigKeyCount> kMainKeys = {
    "Status window left",
    "Status window top",
    "CropMode Selection Window Width",
    "CropMode Selection Window Height",
    "CropMode Selection Window X",
    "CropMode Selection Window Y",
    "FirmInfoList",
    "SelectDevice",
    "Progress Window X",
    "Progress Window Y",
    "ManagerInstalled",
    "isCondorEZRAdd",
    "isOtherDeciceAdd",
    "Progress Window AI X",
    "Progress Window AI Y",
    "isShowAddAIProfileWindow",
};

} // namespace

QVMainConfig::QVMainConfig(const QString& domain)
    : m_domainName(domain.isEmpty() ? daemonBundleIdentifier() : domain) {}

QVMainConfig::~QVMainConfig() = default;

QString QVMainConfig::createKeyString(int index) {
    if (index < 0 || index >= kMainConfigKeyCount) return QString();
    return QString::fromLatin1(kMainKeys[size_t(index)]);
}

uint32_t QVMainConfig::openConfig(int deviceType) {
    m_deviceType = deviceType;
    m_defaults = std::make_unique<qv::Defaults>(m_domainName);
    if (!m_defaults->isValid()) {
        // Both members are cleared, so a failed reopening does not leave the earlier copy
        // readable.
        m_defaults.reset();
        m_loaded.reset();
        return kMainConfigUnavailable;
    }
    m_loaded = m_defaults->dictionaryRepresentation();
    return 0;
}

void QVMainConfig::closeConfig() {
    m_loaded.reset();
    m_defaults.reset();
}

QVariant QVMainConfig::readObjectValueForKey(int index) const {
    const QString k = createKeyString(index);
    if (k.isNull() || !m_loaded) return {};
    return m_loaded->value(k);
}

int64_t QVMainConfig::readIntValueForKey(int index) const {
    return storedInteger(readObjectValueForKey(index)).value_or(-1);
}

void QVMainConfig::saveObjectConfigValue(const QVariant& value, int index) {
    const QString k = createKeyString(index);
    if (!value.isValid() || k.isNull() || !m_defaults) return;
    // The copy follows only when the domain took the value, so later reads do not show an object
    // that was not stored.
    if (m_defaults->setValue(k, value) && m_loaded) m_loaded->insert(k, value);
}

void QVMainConfig::removeObjectConfigValue(int index) {
    const QString k = createKeyString(index);
    if (k.isNull() || !m_defaults) return;
    if (m_defaults->remove(k) && m_loaded) m_loaded->remove(k);
}

void QVMainConfig::setConfigValue(int64_t value, int index) {
    const QString k = createKeyString(index);
    if (k.isNull() || !m_loaded) return;
    m_loaded->insert(k, qint64(value));
}

void QVMainConfig::saveConfigValue(int64_t value, int index) {
    const QString k = createKeyString(index);
    if (k.isNull() || !m_defaults) return;
    m_defaults->setValue(k, qint64(value));
    if (m_loaded) m_loaded->insert(k, qint64(value));
}

void QVMainConfig::saveConfigToPlist() {
    if (!m_loaded || !m_defaults) return;
    // Keys missing from the copy are removed, including those another writer added since
    // openConfig; values that already match are not written again.
    const QVariantMap stored = m_defaults->dictionaryRepresentation();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (!m_loaded->contains(it.key())) m_defaults->remove(it.key());
    for (auto it = m_loaded->begin(); it != m_loaded->end(); ++it)
        if (stored.value(it.key()) != it.value()) m_defaults->setValue(it.key(), it.value());
}

} // namespace qv::config
