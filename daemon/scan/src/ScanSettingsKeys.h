#pragma once

// The typed reads the scan run makes of its scan settings (the stored profile's layout: common keys
// at the top, one sub-dictionary per document type).

#include "ConfigKeys.h"

#include <QString>
#include <QVariantMap>

namespace qv::resident::scan {

// Keys by their numbers in the configuration store's key tables (its one vocabulary of profile
// keys): common keys kPc..., document-type keys kPf....
using namespace qv::config;

// Typed reads of the scan settings.
class ScanSettingsView {
public:
    explicit ScanSettingsView(const QVariantMap& settings) : m_settings(settings) {}
    const QVariantMap& map() const { return m_settings; }
    int common(ProfileCommonKey k, int fallback = 0) const {
        const QVariant v = m_settings.value(pkey(k));
        return v.isValid() ? v.toInt() : fallback;
    }
    QVariant commonValue(ProfileCommonKey k) const { return m_settings.value(pkey(k)); }
    // Document type 1-4; empty for any other.
    QVariantMap group(int type) const {
        return type >= 1 && type <= 4 ? m_settings.value(getDocTypeKeyString(type)).toMap() : QVariantMap();
    }
    int value(int type, ProfileKey k, int fallback = 0) const {
        const QVariant v = group(type).value(fkey(k));
        return v.isValid() ? v.toInt() : fallback;
    }
    int docType() const { return common(kPcDocType); }
    // Any document type 1-4 has the value.
    bool anyType(ProfileKey k, int wanted) const {
        for (int t = 1; t <= 4; ++t)
            if (group(t).contains(fkey(k)) && value(t, k) == wanted) return true;
        return false;
    }

private:
    QVariantMap m_settings;
};

// Pages per file of a document type's settings: Word, Excel and PowerPoint (formats 7-9) use their
// own split flag and page number; 0 when the split flag is 0.
int splitPageNumber(const QVariantMap& group);
// The black-and-white level of a document type: 138 unless the brightness setting is on, then by
// "MMR2" from -5 to 5.
int monoLevel(const QVariantMap& group);

} // namespace qv::resident::scan
