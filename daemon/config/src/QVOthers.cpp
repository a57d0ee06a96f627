// The "others" section of a send-to application's settings file.

#include "QVOthers.h"

#include "QVMonitorConfigController.h"

namespace qv::config {

namespace {

constexpr char kOCRValidity[] = "OCRValidity";
constexpr char kLaunchBundle[] = "LaunchBundle";
constexpr char kLaunchBundleID[] = "LaunchBundleID";
constexpr char kNeedManagerPlist[] = "NeedManagerPlist";

std::optional<qint64> numberOf(const QVariantMap& dict, const char* key) {
    const QString k = QString::fromLatin1(key);
    if (!dict.contains(k)) return std::nullopt;
    // A value that is not a number reads as 0, as the settings files' readers always did.
    return storedInteger(dict.value(k)).value_or(0);
}

void flag(std::optional<qint64>& value) {
    if (value && *value != 0 && *value != 1) value = 0;
}

} // namespace

QString QVOthers::getLaunchBundleKey(int number) {
    if (number <= 1) return QString::fromLatin1(kLaunchBundleID);
    return QString::fromLatin1(kLaunchBundleID) + QString::number(number);
}

void QVOthers::setData(const QVariantMap& dict) {
    m_ocrValidity = numberOf(dict, kOCRValidity);
    m_launchBundle = numberOf(dict, kLaunchBundle);
    m_launchBundleID.clear();
    if (m_launchBundle) {
        // The first key is read even when the count is 0.
        const qint64 count = qMax<qint64>(1, *m_launchBundle);
        for (int n = 1; n <= count; ++n) {
            const QString key = getLaunchBundleKey(n);
            if (dict.contains(key)) m_launchBundleID.insert(key, dict.value(key).toString());
        }
    }
    m_needManagerPlist = numberOf(dict, kNeedManagerPlist);
}

void QVOthers::getData(QVariantMap& dict) const {
    if (m_ocrValidity) dict.insert(QString::fromLatin1(kOCRValidity), *m_ocrValidity);
    if (m_launchBundle) dict.insert(QString::fromLatin1(kLaunchBundle), *m_launchBundle);
    for (auto it = m_launchBundleID.cbegin(); it != m_launchBundleID.cend(); ++it)
        dict.insert(it.key(), it.value());
    if (m_needManagerPlist) dict.insert(QString::fromLatin1(kNeedManagerPlist), *m_needManagerPlist);
}

void QVOthers::verifyValid() {
    flag(m_ocrValidity);
    if (m_launchBundle && *m_launchBundle < 0) m_launchBundle = 0;
    flag(m_needManagerPlist);
}

} // namespace qv::config
