#pragma once

// One send-to application's settings file: its information, launch, language and application
// sections, its scanning and template-scanning sections and its "others" section.

#include "QVOthers.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>

namespace qv::config {

class QVApplicationProfile {
public:
    // 0, or 0xF0000001 when there is no path, no such file or no dictionary in it. appType 1: a
    // settings file of the older manager's Extension folders.
    uint32_t openConfig(const QString& path, const QString& bundleId, int appType);
    void setData(const QVariantMap& dict, const QString& bundleId);
    QVariantMap getData() const;
    void verifyValid();

    // The interface version; the older manager's format has none or 1.
    qint64 ifVersion() const;
    bool isManagerVersion() const;
    QVariantMap info() const { return m_info; }
    QVariantMap launch() const { return m_launch; }
    QVariantMap languages() const { return m_languages; }
    QVariantMap application() const { return m_application; }
    QVariantMap scanning() const { return m_scanning; }
    QVariantMap templateScanning() const { return m_templateScanning; }
    const QVOthers& others() const { return m_others; }

private:
    void setScanningDataForManager(const QVariantMap& dict, const QString& bundleId);
    void setDataForManagerOld(const QVariantMap& dict);

    QVariantMap m_info;
    QVariantMap m_launch;
    QVariantMap m_languages;
    QVariantMap m_application;
    QVariantMap m_scanning;         // "Scanning", "ScanningCard", "ScanningReceipt", "ScanningPhoto"
    QVariantMap m_templateScanning; // the four "TemplateScanning" sections
    QVOthers m_others;
};

} // namespace qv::config
