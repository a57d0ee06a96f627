/*
 * Maps cloud-mode calls to a Defaults domain whose writes give up after kLockTimeoutMs. Reads go
 * through integer(), which accepts stored integers only; the setters create a missing file first,
 * so a file begun by setReady() also holds a mode. That creation and the write after it are two
 * separate locked steps.
 */
#include "qv/defaults/CloudModeFile.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>

namespace qv {

namespace {

const QString kMode = QStringLiteral("qCloudMode");
const QString kReady = QStringLiteral("qCloudReady");

} // namespace

QString CloudModeFile::domainName() {
    return QString::fromLatin1(kSuitePrefix) + QStringLiteral(".QuvindraCloudMode");
}

CloudModeFile::CloudModeFile() : m_defaults(domainName()) {
    m_defaults.setLockTimeout(kLockTimeoutMs);
}

QString CloudModeFile::filePath() const {
    return m_defaults.filePath();
}

bool CloudModeFile::exists() const {
    return QFileInfo::exists(filePath());
}

bool CloudModeFile::create(qint64 mode, bool withReady) {
    QVariantMap values{{kMode, mode}};
    if (withReady) values.insert(kReady, qint64(0));
    return m_defaults.addIfAbsent(values);
}

std::optional<qint64> CloudModeFile::integer(const QString& key) const {
    // Asked first because value() would otherwise answer with a registered default for a key the
    // file lacks.
    if (!m_defaults.isStored(key)) return std::nullopt;
    const QVariant v = m_defaults.value(key);
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    return v.toLongLong();
}

std::optional<qint64> CloudModeFile::mode() const {
    return integer(kMode);
}

std::optional<qint64> CloudModeFile::ready() const {
    return integer(kReady);
}

bool CloudModeFile::setMode(qint64 mode) {
    if (!exists() && !create(0)) return false;
    return m_defaults.setValue(kMode, mode);
}

bool CloudModeFile::setReady(bool ready) {
    if (!exists() && !create(0)) return false;
    return m_defaults.setValue(kReady, qint64(ready ? 1 : 0));
}

bool CloudModeFile::resetToLocalIfCloud(bool resetReady) {
    QVariantMap values{{kMode, qint64(0)}};
    if (resetReady) values.insert(kReady, qint64(0));
    // True means only that nothing failed: a stored 0 or 2, or a missing mode, also returns true,
    // unchanged.
    return m_defaults.setValuesIfEqual(values, kMode, qint64(1));
}

} // namespace qv
