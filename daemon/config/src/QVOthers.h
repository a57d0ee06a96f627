#pragma once

// The "others" section of a send-to application's settings file: OCR validity, the applications
// it needs (launch bundles) and whether it needs the older manager's settings file.

#include <QString>
#include <QVariantMap>

#include <optional>

namespace qv::config {

class QVOthers {
public:
    // "LaunchBundleID" for 1 and below, "LaunchBundleID2", "LaunchBundleID3" ... above.
    static QString getLaunchBundleKey(int number);

    void setData(const QVariantMap& dict);
    // Writes the present fields into dict.
    void getData(QVariantMap& dict) const;
    // Out-of-range values take their defaults: 0 for the flags, 0 for a negative count.
    void verifyValid();

    std::optional<qint64> ocrValidity() const { return m_ocrValidity; }
    std::optional<qint64> launchBundle() const { return m_launchBundle; }
    QVariantMap launchBundleID() const { return m_launchBundleID; }
    std::optional<qint64> needManagerPlist() const { return m_needManagerPlist; }

private:
    std::optional<qint64> m_ocrValidity;
    std::optional<qint64> m_launchBundle;
    QVariantMap m_launchBundleID;
    std::optional<qint64> m_needManagerPlist;
};

} // namespace qv::config
